/*
 * Runs an explosion as a sphere that grows in the physics world and pushes each body it touches,
 * with a short flash of light, and answers how strong it is at a point. Construction places the
 * explosion and its light; the first Update builds the sphere, sends the explosion signal and
 * starts the light's clock. From then on the physics step calls Expand and OnContact, until Expand
 * sets the finished flag and Update returns false. Strength comes in two forms, chosen by the
 * constructor: inverse-square from a power, or a fixed damage with an inner and an outer radius.
 */
#include "weapons/CExplosion.h"

#include "config/ExplosionSignal.h"
#include "config/FrameValues.h"
#include "config/MissionNavalStats.h"
#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Callbacks.h"
#include "platform/rigid/Shape.h"
#include "view/CPointLight.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

const char CExplosion::TYPEID[] = "CExplosion::TYPEID";

namespace {

// Shared by all explosions and not owned. While it is null the mass multiplier counts as 0, so
// explosions push nothing.
const GameSettings::sGame* s_pGameSettings = nullptr;

// A flooded hull below this share of its mass is pushed as if it had this
// much water in it: the push divides by the share.
constexpr float kMinFloodShare = 0.01f;

// Reduces a contact of several points to one place, from which the push gets its direction,
// strength and lever.
float3 AverageContactPoint(const rigid::ContactPair* pPair)
{
    if (!pPair || pPair->pointCount == 0)
        return {};
    float3 vcSum{};
    for (uint32_t i = 0; i < pPair->pointCount; ++i) {
        const rigid::Vec3& p = pPair->points[i].position;
        vcSum = vcSum + float3{p.x, p.y, p.z};
    }
    return vcSum * (1.0f / static_cast<float>(pPair->pointCount));
}

float CurrentGameTime()
{
    return CurrentFrame().fGameTime;
}

} // namespace

// The reach is the cube root of the strength: a strength of 1000 gives a radius of 10, where the
// inverse-square intensity has dropped to 1000 / 100 = 10.
CExplosion::CExplosion(const float3& vcCentre, float fPower, int32_t nKind, uint32_t dwPlayerShot,
                       CAbstractInteractiveObject* pTarget)
    : CAbstractInteractiveObject(PhysicsAPI::GROUP_EXPLOSION)
    , m_fPower(fPower)
    , m_dwPlayerShot(dwPlayerShot)
    , m_pTarget(pTarget)
    , m_nKind(nKind)
{
    m_fStrength = fPower * kStrengthPerPower;
    m_fMaxRadius = std::cbrt(m_fStrength);
    Construct(vcCentre);
}

// Here power and strength are constants: the power still shapes the light and the emitted event,
// while damage comes only from the fixed value and the two radii.
CExplosion::CExplosion(const float3& vcCentre, float fInnerRadius, float fOuterRadius, float fFixedDamage,
                       int32_t nKind, uint32_t dwPlayerShot, CAbstractInteractiveObject* pTarget)
    : CAbstractInteractiveObject(PhysicsAPI::GROUP_EXPLOSION)
    , m_fStrength(kFixedFormPower)
    , m_fPower(kFixedFormPower)
    , m_dwPlayerShot(dwPlayerShot)
    , m_pTarget(pTarget)
    , m_fFixedDamage(fFixedDamage)
    , m_fInnerRadius(fInnerRadius)
    , m_fMaxRadius(fOuterRadius)
    , m_nKind(nKind)
    , m_nFixedForm(1)
{
    m_hitObjects.Reserve(2);
    Construct(vcCentre);
}

// The constructor has already attached the explosion to the current root, so it is detached first
// if another root is wanted.
CAbstractInteractiveObject* CExplosion::MakeInRoot(CRootObject& root, const float3& vcCentre, float fPower,
                                                   int32_t nKind)
{
    auto* pExplosion = new CExplosion(vcCentre, fPower, nKind);
    if (pExplosion->GetParent() != &root) {
        if (CAbstract3DObject* pParent = pExplosion->GetParent())
            pParent->DetachChild(pExplosion);
        root.AttachChild(pExplosion);
    }
    return pExplosion;
}

// Shared end of both constructors. It reads m_fPower, which must be set by then. No physics body
// is made yet, so the caller can still set relation or attacker before the first contact.
void CExplosion::Construct(const float3& vcCentre)
{
    m_pTypeId = TYPEID;
    m_vcCentre = vcCentre;
    m_mxLocal = float4x3::Identity();
    m_mxLocal.SetTranslation(vcCentre);
    CRootObject* pRoot = CRootObject::Current();
    if (pRoot)
        pRoot->AttachChild(this);

    auto* pLight = new CPointLight();
    // The eighth root keeps large explosions from blinding: a power of 256 gives a brightness of
    // 2, a light duration of 0.08 and a range of about 102.
    const float fBrightness = std::pow(m_fPower, 0.125f);
    API3DPOINTLIGHT& record = pLight->m_world;
    SetLightColour(record, 1.0f);
    record.Color[3] = m_vcLightColor.w * fBrightness * 1.3f;
    record.AttenuationStart = 0.0f;
    record.Range = std::cbrt(m_fPower) * 16.0f;
    pLight->GetLocalMatrix().SetTranslation(vcCentre);
    m_fLightDuration = fBrightness * 0.04f;
    m_pLight.Reset(pLight);
    // The light hangs on the root beside the explosion, not below it, so the destructor has to
    // take it out itself.
    if (pRoot)
        pRoot->AttachChild(pLight);
}

CExplosion::~CExplosion()
{
    // The local pointer is needed because the member is cleared before the reference is released.
    if (CAbstract3DObject* pLight = m_pLight.Get()) {
        static_cast<CPointLight*>(pLight)->RemoveFromScene();
        m_pLight.Reset();
        pLight->Release();
    }
    m_hitObjects.SetSize(0);
}

// The cast holds because Construct is the only place that fills m_pLight, and it stores a
// CPointLight.
CPointLight* CExplosion::GetLight() const
{
    return static_cast<CPointLight*>(m_pLight.Get());
}

CPhysActor* CExplosion::GetActor() const
{
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

// Keeps the pointer, not a copy, so the settings must stay alive while explosions use them.
void CExplosion::SetGameSettings(const GameSettings::sGame* pSettings) noexcept
{
    s_pGameSettings = pSettings;
}

// Does the one-time work on its first call. The light's end time is set before FadeLight runs,
// which would otherwise see an expired light and remove it at once.
bool CExplosion::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    if (m_nFirstUpdate) {
        BuildSphere();
        m_nFirstUpdate = 0;
        if (CPointLight* pLight = GetLight(); pLight && HasLight())
            pLight->Enable();
        ExplosionEvent event;
        event.vcPosition = m_vcCentre;
        event.fEnergy = m_fPower;
        event.fRadius = m_fMaxRadius;
        ExplosionSignal().emit(event);
        // The light's time counts from the first update, not from construction, so a delay between
        // the two does not shorten the flash.
        m_fLightEndTime = CurrentGameTime() + m_fLightDuration;
    }
    FadeLight();
    if (const CPhysActor* pActor = GetActor())
        m_mxWorld = pActor->GetGlobalPose();
    return !IsFinished();
}

// Other kinds still own a light but never enable it, among them the kDepthCharge explosions of
// drift mines.
bool CExplosion::HasLight() const noexcept
{
    return m_nKind == kAirBomb || m_nKind == kTorpedo || m_nKind == kRocket || m_nKind == kBullet;
}

void CExplosion::BuildSphere()
{
    CPhysActor* pActor = m_physModel->AddActor(false);
    if (!pActor)
        return;
    pActor->SetGlobalPosition(m_vcCentre);
    // With the response off the sphere reports its contacts but does not shove bodies aside; the
    // push comes from OnContact alone.
    pActor->SetResponse(false);
    pActor->CreateSphereShape(float3{}, kStartRadius);
    PhysicsAPI::Instance().m_sigPreStep.connect(sigc::mem_fun(*this, &CExplosion::Expand));
    pActor->m_sigContact.connect(sigc::mem_fun(*this, &CExplosion::OnContact));
}

// Leaves the fourth colour component alone, so the brightness stored there at construction
// survives the fading.
void CExplosion::SetLightColour(API3DPOINTLIGHT& record, float f) const
{
    const float rgb[3] = {m_vcLightColor.x * f, m_vcLightColor.y * f, m_vcLightColor.z * f};
    for (int i = 0; i < 3; ++i) {
        record.Color[i] = rgb[i];
        record.Specular[i] = rgb[i];
    }
}

// Dims the colour linearly: with a duration of 0.08 and 0.02 left, a quarter of it remains. A
// duration of 0 counts as expired, which avoids a division by zero.
void CExplosion::FadeLight()
{
    CPointLight* pLight = GetLight();
    if (!pLight)
        return;
    const float f = m_fLightDuration > 0.0f ? (m_fLightEndTime - CurrentGameTime()) / m_fLightDuration : 0.0f;
    if (f > 0.0f)
        SetLightColour(pLight->m_world, f);
    else if (pLight->IsEnabled()) {
        pLight->RemoveFromScene();
    }
}

// Runs in each physics step and grows the radius by speed times step. The last step may carry it a
// little past the maximum.
void CExplosion::Expand(float fStep)
{
    CPhysActor* pActor = GetActor();
    CPhysShape* pShape = pActor ? pActor->GetShape(0) : nullptr;
    if (!pShape || !pShape->GetSDKShape())
        return;
    pActor->AddForce(float3{0.0f, 9.81f, 0.0f}, rigid::ForceMode::Force);
    m_fRadius = pShape->GetSDKShape()->getRadius() + m_fGrowthSpeed * fStep;
    pShape->GetSDKShape()->setRadius(m_fRadius);
    // The flag is atomic because the physics step sets it while Update reads it to end the
    // explosion.
    if (m_fRadius >= m_fMaxRadius)
        m_nFinished.store(1, std::memory_order_release);
}

// Scales with the body's mass, so that as an impulse it changes the speed of light and heavy
// bodies alike. For vessels the intensity is divided by the flooded share of the initial mass: an
// intensity of 2 becomes 20 at a share of 0.1, and 200 at 0.005, which is raised to 0.01. A dry
// hull is not pushed.
float CExplosion::GetPushMagnitude(const CAbstractInteractiveObject& owner, const CPhysActor& other,
                                   float fIntensity) const
{
    const float fMassMul = s_pGameSettings ? s_pGameSettings->ExplosionOnNaval_MassMul : 0.0f;
    float fEffect = fIntensity;
    if (const auto* pVessel = dynamic_cast<const CNavalObject*>(&owner)) {
        const float fInitialMass = pVessel->GetInitialMass();
        const float q = fInitialMass < 0.001f ? 0.0f : pVessel->GetMassOffset() / fInitialMass;
        fEffect = q > 0.000001f ? fIntensity / std::max(q, kMinFloodShare) : 0.0f;
    }
    return fMassMul * owner.GetExplosionModifier() * other.GetMass() * fEffect;
}

// Pushes a body once, when the growing sphere first touches it; later contact events are ignored.
// Immovable bodies and those without an interactive owner are left out.
void CExplosion::OnContact(const PhysContactInfo& info)
{
    if (!(info.dwEvents & rigid::ContactOnStartTouch) || !info.pOther || info.pOther->IsImmovable())
        return;
    auto* pOwner = dynamic_cast<CAbstractInteractiveObject*>(info.pOther->GetOwner());
    if (!pOwner)
        return;
    const float3 vcContact = AverageContactPoint(info.pStream);
    const float3 d = vcContact - m_vcCentre;
    const float fDistance = Length(d);
    // Used when the contact lies at the centre itself, where no direction can be computed: a weak
    // downward push at full intensity.
    float3 vcDirection{0.0f, -0.1f, 0.0f};
    float fIntensity = 1.0f;
    if (fDistance > 0.000001f) {
        vcDirection = d * (1.0f / fDistance);
        fIntensity = GetIntensityAt(vcContact);
    }
    const float fMagnitude = GetPushMagnitude(*pOwner, *info.pOther, fIntensity);
    const float3 vcMassCentre = info.pOther->GetCMassGlobalPosition();
    float3 q = vcContact - vcMassCentre;
    const float fLeverSq = LengthSq(q);
    // Adjusts how far from the mass centre the push acts, and with it the spin. With a minimum of
    // 2, a lever of 0.5 is stretched four times to 2, while one above kMaxLever is shortened to
    // it. Levers of 0.1 or less stay as they are, since their direction means little.
    if (fLeverSq > 0.01f) {
        const float fLever = std::sqrt(fLeverSq);
        const float fMinEffect = s_pGameSettings ? s_pGameSettings->ExplosionOnNaval_MinEffect : 0.0f;
        if (fLever < fMinEffect)
            q = q * (fMinEffect / fLever);
        else if (fLever > kMaxLever)
            q = q * (kMaxLever / fLever);
    }
    info.pOther->AddForceAtPos(vcDirection * fMagnitude, vcMassCentre + q, rigid::ForceMode::Impulse);
}

// This and GetDamageAt call each other, but m_nFixedForm lets only one of them compute, so they
// never recurse.
float CExplosion::GetIntensityAt(const float3& vcPoint) const
{
    if (m_nFixedForm)
        return GetDamageAt(vcPoint) / (m_fDamageFactor * 10.0f);
    float fDistanceSq = LengthSq(vcPoint - m_vcCentre);
    if (fDistanceSq > kReach * kReach)
        return 0.0f;
    // Caps the intensity near the centre at half the strength. A strength of 1000 gives 500 there,
    // 40 at a distance of 5, and 0 from its radius of 10 outwards.
    fDistanceSq = std::max(fDistanceSq, 2.0f);
    return fDistanceSq < m_fMaxRadius * m_fMaxRadius ? std::fabs(m_fStrength / fDistanceSq) : 0.0f;
}

// The fixed form deals full damage up to the inner radius and then falls linearly to 0 at the
// outer one. With radii 5 and 15, a damage of 200 and a factor of 1, a point at 10 takes 200 * 5 /
// 10 = 100.
float CExplosion::GetDamageAt(const float3& vcPoint) const
{
    if (!m_nFixedForm)
        return std::fabs(GetIntensityAt(vcPoint) * m_fDamageFactor * 10.0f);
    const float d = Length(vcPoint - m_vcCentre);
    if (d > m_fMaxRadius)
        return 0.0f;
    const float fFull = m_fFixedDamage * m_fDamageFactor;
    const float fSpan = m_fMaxRadius - m_fInnerRadius;
    if (d < m_fInnerRadius)
        return fFull;
    // Equal radii leave no fall-off: full damage up to the edge, none beyond.
    if (fSpan <= 0.0f)
        return d < m_fMaxRadius ? fFull : 0.0f;
    return fFull * (m_fMaxRadius - d) / fSpan;
}

float CExplosion::GetDirectHitDamage(const float3& vcPoint) const
{
    if (Length(vcPoint - m_vcCentre) > kDirectHitReach)
        return 0.0f;
    if (m_nFixedForm)
        return m_fFixedDamage;
    // Half the strength is the same peak that GetIntensityAt reaches through its distance floor.
    return std::fabs(std::fabs(m_fStrength * 0.5f) * m_fDamageFactor * 10.0f);
}

bool CExplosion::WasObjectHit(const CAbstractInteractiveObject* pObject) const
{
    for (uint32_t i = 0; i < m_hitObjects.GetSize(); ++i)
        if (m_hitObjects[i] == pObject)
            return true;
    return false;
}

// Null and objects already listed are skipped, so each object appears once.
void CExplosion::AddHitObject(CAbstractInteractiveObject* pObject)
{
    if (pObject && !WasObjectHit(pObject))
        m_hitObjects.Add(pObject);
}

// Every kind but the torpedo counts as a mine. The size check guards against statistics with fewer
// categories. Each call adds one, so the caller decides what counts as a single hit.
void CExplosion::CountHit()
{
    if (!m_pStats)
        return;
    const uint32_t nCategory = m_nKind == kTorpedo ? WEAPON_CATEGORY_TORPEDOES : WEAPON_CATEGORY_MINES;
    if (nCategory < m_pStats->bulletsHit.GetSize())
        ++m_pStats->bulletsHit[nCategory];
}

void CExplosion::SetAttacker(CAbstractInteractiveObject* pAttacker)
{
    m_pAttacker.Reset(pAttacker);
}

// An attacker may be gone before its explosion ends. A dead one is dropped from the pointer, so
// callers get either a living object or null.
CAbstractInteractiveObject* CExplosion::GetAttacker()
{
    auto* pAttacker = static_cast<CAbstractInteractiveObject*>(m_pAttacker.Get());
    if (pAttacker && !IsWorldObjectAlive(pAttacker)) {
        m_pAttacker.Reset();
        return nullptr;
    }
    return pAttacker;
}

// Follows the same rule as GetAttacker, for the target given at construction.
CAbstractInteractiveObject* CExplosion::GetTarget()
{
    auto* pTarget = static_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
    if (pTarget && !IsWorldObjectAlive(pTarget)) {
        m_pTarget.Reset();
        return nullptr;
    }
    return pTarget;
}
