/*
 * Holds one weapon on an aircraft part and turns the pilot's requests into shots. LoadXml resets
 * the bay, AttachToPart mounts the weapon, and each Update then steps the bay, reports readiness
 * into the part's own state and serves the gun, bomb or torpedo. Bomb and torpedo requests are
 * counters in the control record, so a socket that takes one lowers the number left for the
 * others. Fire is stopped when the controls are gone, the part has no hit points left or it
 * separates.
 */
#include "aircraft/CAirWeaponSocket.h"

#include "aircraft/CAirPlanePart.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxObjectRef.h"
#include "edax/MemberKey.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/CArmor.h"
#include "world/CGameObject.h"

#include <cmath>
#include <cstring>

const char CAirWeaponSocket::TYPEID[] = "CAirPlane::CPart::CAirWeaponSocket::TYPEID";

namespace {

constexpr char kSocketLog[] = "aircraft\\weapon socket";
// The index is the socket's kind in both KindOfClass and ClassOfKind, so the order has to agree
// with kGun, kBomb and kTorpedo.
constexpr const char* kClassOfKind[] = {"CAirGunSocket", "CAirBombSocket", "CAirTorpedoSocket"};
// The reference classes an aircraft's weapon may have; the weapons' own
// table knows more words (ships' flak), which an aircraft does not carry.
constexpr const char* kWeaponClasses[] = {"light_gun",        "heavy_gun",       "torpedo_launcher",
                                          "depth_charge_launcher", "rocket_launcher", "airbomb_launcher"};

bool IsAircraftWeaponClass(const StringA& sLower)
{
    for (const char* psz : kWeaponClasses)
        if (sLower == psz)
            return true;
    return false;
}

// An aircraft drops its torpedoes along whatever heading it flies: the
// launcher's owner takes the full circle as its launch sector.
void OpenTorpedoSector(CWeaponObject& weapon)
{
    auto* pOwner = dynamic_cast<CAbstractInteractiveObject*>(weapon.GetOwnerObject());
    if (!pOwner || !pOwner->TorpedoAngleRanges().IsEmpty())
        return;
    CAngleRange& range = pOwner->TorpedoAngleRanges().AddTail(CAngleRange())->value;
    // One degree beyond the circle at both ends keeps headings of exactly 0 and 360 inside. An
    // owner that already has ranges keeps them.
    range.min_angle = -1.0f;
    range.max_angle = 361.0f;
}

} // namespace

// Compares the case as well, unlike CreateItem, which lowers its word first; an unknown class
// gives -1.
int32_t CAirWeaponSocket::KindOfClass(const StringA& sClassId)
{
    for (int32_t i = 0; i < 3; ++i)
        if (std::strcmp(sClassId.c_str(), kClassOfKind[i]) == 0)
            return i;
    return -1;
}

const char* CAirWeaponSocket::ClassOfKind(int32_t nKind)
{
    return nKind >= 0 && nKind < 3 ? kClassOfKind[nKind] : "";
}

CAirWeaponSocket::CAirWeaponSocket(int32_t nKind) : m_nKind(nKind)
{
    m_pTypeId = TYPEID;
}

CAirWeaponSocket::~CAirWeaponSocket()
{
    // Mounted, the weapon belongs to the part's mesh; until then to us.
    if (!m_bAttached && m_pWeaponObject)
        m_pWeaponObject->Release();
}

CWeaponObject* CAirWeaponSocket::GetWeapon() const
{
    return dynamic_cast<CWeaponObject*>(m_weaponKept.Get());
}

// Null for guns and torpedoes, which is how the aircraft's accuracy setting and bomb count pass
// over them.
CWeaponObject* CAirWeaponSocket::GetBombWeapon() const
{
    return m_nKind == kBomb ? GetWeapon() : nullptr;
}

void CAirWeaponSocket::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_pWeaponObject, "m_pWeaponObject");
    MemberField(ar, m_sPrepareAnimation, "m_sPrepareAnimation");
    MemberField(ar, m_fPrepareAnimationPeriod, "m_fPrepareAnimationPeriod");
    MemberField(ar, m_movementLimit, "m_movementLimit");
    MemberField(ar, m_firingLimit, "m_firingLimit");
    MemberField(ar, m_minYaw, "m_minYaw");
    MemberField(ar, m_maxYaw, "m_maxYaw");
    MemberField(ar, m_bNeedYawParking, "m_bNeedYawParking");
    MemberField(ar, m_bNeedPitchParking, "m_bNeedPitchParking");
    MemberField(ar, m_fParkYaw, "m_fParkYaw");
    MemberField(ar, m_fParkPitch, "m_fParkPitch");
}

// The word must pass the aircraft's own list and then be known to the weapons' table; failing
// either, the error is logged and null returned.
EdaxStruct* CAirWeaponSocket::CreateItem(const StringA& sClassId)
{
    StringA sLower = sClassId;
    sLower.MakeLower();
    if (IsAircraftWeaponClass(sLower))
        if (const CAbstract3DObject::TypeId pKind = CWeaponObject::KindFromCarrierWord(sLower))
            return new CWeaponObject(pKind);
    Logger::Instance().Log(Logger::Error, kSocketLog, __LINE__, "Weapon socket '%s': no aircraft weapon of class '%s'",
                           m_sName.c_str(), sClassId.c_str());
    return nullptr;
}

void CAirWeaponSocket::LoadXml(XmlDocument& doc)
{
    CAirPlaneComponent::LoadXml(doc);
    m_weaponKept.Reset(m_pWeaponObject);
    if (!m_pWeaponObject)
        Logger::Instance().Log(Logger::Error, kSocketLog, __LINE__,
                               "Weapon socket '%s' carries no weapon: it stays inert", m_sName.c_str());
    // The bay would never open (or divide by nothing): such a bay is open.
    if (!std::isfinite(m_fPrepareAnimationPeriod) || m_fPrepareAnimationPeriod < 0.0f) {
        Logger::Instance().Log(Logger::Error, kSocketLog, __LINE__,
                               "Weapon socket '%s': bay period %g is no time; the bay is always open",
                               m_sName.c_str(), double(m_fPrepareAnimationPeriod));
        m_fPrepareAnimationPeriod = 0.0f;
    }
    // A freshly loaded bay is closed and not ready; a socket without a bay becomes ready on its
    // first StepBay.
    m_fBayPosition = 0.0f;
    m_fBayFraction = 0.0f;
    m_bReady = false;
    m_nBayRequest = kBayNone;
    m_fFireTimer = 0.0f;
}

void CAirWeaponSocket::AttachToPart(CAirPlane::CPart& part)
{
    CAirPlaneComponent::AttachToPart(part);
    // From here on the destructor leaves the weapon alone.
    m_bAttached = true;
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon)
        return;
    if (pWeapon->GetParent())
        pWeapon->DetachFromParent();
    if (CGameObject* pMesh = part.GetMesh()) {
        if (m_nLocatorNode >= 0)
            pMesh->AttachChildToLocatorId(pWeapon, m_nLocatorNode);
        else
            pMesh->AttachChild(pWeapon);
    } else {
        part.AttachChild(pWeapon);
    }
    pWeapon->GetTurret()->SetupAiming(m_movementLimit, m_firingLimit, m_minYaw, m_maxYaw, m_bNeedYawParking != 0,
                                      m_bNeedPitchParking != 0, m_fParkYaw, m_fParkPitch);
    pWeapon->SetParkingYaw(m_fParkYaw);
    pWeapon->SetAmmoSources(&part.GetAmmoSources());
    // The starting value for the ammunition comparison in ServeBomb and ServeTorpedo, so that the
    // first update does not mistake the load for a shot.
    m_nLastAmmo = pWeapon->GetAmmoCount();
    if (IsActive())
        ReportLoaded(part, pWeapon->HasAmmo());
}

// Bombs and torpedoes are counted per socket, not per round: a socket with six bombs adds one. The
// part clears its counters on each update, so this has to be reported again every time.
void CAirWeaponSocket::ReportLoaded(CAirPlane::CPart& part, bool bAmmoReady) const
{
    if (!bAmmoReady)
        return;
    CAirPlane::CPart::SPartState& own = part.OwnState();
    if (m_nKind == kGun)
        own.m_bGunsLoaded = 1;
    else if (m_nKind == kBomb)
        ++own.m_nBombsReady;
    else
        ++own.m_nTorpedoesReady;
}

bool CAirWeaponSocket::IsFiring(const CWeaponObject& weapon)
{
    for (uint32_t i = 0; i < weapon.GetDeviceCount(); ++i)
        if (weapon.GetDevice(i)->GetRequest() != 0)
            return true;
    return false;
}

// The position runs in seconds from 0 to the period. The bay is ready only once it has passed the
// end: with a period of 2 and steps of 0.5, the fourth step lands on 2.0 and the fifth is cut back
// to 2.0 and sets m_bReady. A request to close withdraws readiness at its first step, and without
// a request the last state stands.
void CAirWeaponSocket::StepBay(float fStep)
{
    if (!HasBay()) {
        m_bReady = true;
        return;
    }
    if (m_nBayRequest == kBayNone)
        return;
    m_fBayPosition += m_nBayRequest == kBayOpen ? fStep : -fStep;
    m_bReady = false;
    if (m_fBayPosition > m_fPrepareAnimationPeriod) {
        m_fBayPosition = m_fPrepareAnimationPeriod;
        m_bReady = true;
        m_nBayRequest = kBayNone;
    } else if (m_fBayPosition < 0.0f) {
        m_fBayPosition = 0.0f;
        m_nBayRequest = kBayNone;
    }
    m_fBayFraction = m_fBayPosition / m_fPrepareAnimationPeriod;
    if (CGameObject* pMesh = m_pPart ? m_pPart->GetMesh() : nullptr)
        pMesh->SetAnimationPosition(m_fBayFraction, m_sPrepareAnimation.c_str(), -1);
}

bool CAirWeaponSocket::Update(const float4x3& mxPartWorld)
{
    (void)mxPartWorld;
    CWeaponObject* pWeapon = GetWeapon();
    if (!pWeapon || !m_pPart)
        return true;
    SPlaneControls* pControls = m_pPart->GetControls();
    // Without controls nobody would end a burst, so it is stopped here; the socket itself stays in
    // the part's list.
    if (!pControls) {
        if (IsFiring(*pWeapon))
            pWeapon->StopFire(-1);
        return true;
    }
    if (IsDead())
        return true;
    const float fStep = CurrentFrame().fStep;
    StepBay(fStep);
    const bool bAmmoReady = pWeapon->HasAmmo();
    CAirPlane::CPart::SPartState& own = m_pPart->OwnState();
    if (IsActive())
        ReportLoaded(*m_pPart, bAmmoReady);
    if (m_nKind == kTorpedo) {
        if (m_bReady)
            ++own.m_nTorpedoBaysOpen;
        ServeTorpedo(*pControls, *pWeapon, bAmmoReady);
    } else if (m_nKind == kBomb) {
        if (m_bReady)
            ++own.m_nBombBaysOpen;
        ServeBomb(*pControls, *pWeapon, bAmmoReady, fStep);
    } else {
        ServeGun(*pWeapon, fStep);
    }
    // Stored after serving, so that the next update sees a round leave as a drop in the count.
    m_nLastAmmo = pWeapon->GetAmmoCount();
    return true;
}

void CAirWeaponSocket::Release(SPlaneControls& controls, CWeaponObject& weapon)
{
    // The whole record is copied on each release, so the dive velocity set below does not linger
    // into a later level drop. Both must be in place before StartFire.
    weapon.GetLaunchRecord() = controls.m_LaunchParams;
    // A dive bomber throws its bombs straight down at its speed.
    CAirPlane* pAirPlane = m_pPart ? m_pPart->GetAirPlane() : nullptr;
    if (m_nKind == kBomb && pAirPlane && pAirPlane->IsCurrentManeuverDiving())
        weapon.GetLaunchRecord().vcInitialVelocity = {0.0f, -pAirPlane->GetManualSpeed(), 0.0f};
    if (m_nKind == kTorpedo)
        OpenTorpedoSector(weapon);
    weapon.StartFire(-1);
}

void CAirWeaponSocket::ServeTorpedo(SPlaneControls& controls, CWeaponObject& weapon, bool bAmmoReady)
{
    const bool bFiring = IsFiring(weapon);
    // The request is used up as fire starts, and a weapon still firing takes no further one. With
    // 4 aboard, the stop below comes on the update that finds 3, before a second torpedo follows.
    if (controls.m_nTorpedoRequest != 0 && bAmmoReady && !bFiring) {
        --controls.m_nTorpedoRequest;
        Release(controls, weapon);
        return;
    }
    // One request, one torpedo.
    if (bFiring && weapon.GetAmmoCount() < m_nLastAmmo)
        weapon.StopFire(-1);
}

void CAirWeaponSocket::ServeBomb(SPlaneControls& controls, CWeaponObject& weapon, bool bAmmoReady, float fStep)
{
    // A positive timer holds the next bomb back; it may run on below zero without effect.
    m_fFireTimer -= fStep;
    const bool bFiring = IsFiring(weapon);
    // An empty name lets any bomb socket answer; otherwise only the weapon so named does.
    const bool bMine = controls.m_sBombWeapon.IsEmpty() || controls.m_sBombWeapon == weapon.GetName();
    if (controls.m_nBombRequest != 0 && bAmmoReady && !bFiring && bMine && m_fFireTimer <= 0.0f) {
        // The name lasts for the whole order: going from 2 to 1 keeps it, and the last bomb clears
        // it so that the next order is open to every socket again.
        if (--controls.m_nBombRequest == 0)
            controls.m_sBombWeapon = StringA();
        Release(controls, weapon);
        return;
    }
    if (bFiring && weapon.GetAmmoCount() < m_nLastAmmo)
        weapon.StopFire(-1);
}

// Fires for as long as the timer is positive. With 0.5 left and steps of 0.25, two updates fire
// and the third stops the gun.
void CAirWeaponSocket::ServeGun(CWeaponObject& weapon, float fStep)
{
    if (m_fFireTimer > 0.0f) {
        m_fFireTimer -= fStep;
        if (!IsFiring(weapon))
            weapon.StartFire(-1);
    } else if (IsFiring(weapon)) {
        weapon.StopFire(-1);
    }
}

void CAirWeaponSocket::OnPartDamaged(float fAmount)
{
    (void)fAmount;
    CWeaponObject* pWeapon = GetWeapon();
    if (pWeapon && m_pPart && m_pPart->GetHP() <= 0.0f && IsFiring(*pWeapon))
        pWeapon->StopFire(-1);
}

// Once marked dead, the socket returns early from Update while controls remain, so the weapon has
// to be silenced here.
void CAirWeaponSocket::OnSeparated()
{
    if (CWeaponObject* pWeapon = GetWeapon()) {
        pWeapon->DisableAutoAttack();
        pWeapon->StopFire(-1);
    }
}
