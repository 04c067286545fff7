// The torpedo sight's firing solution: which launcher fires next, where
// torpedo and target meet, whether the torpedo is predicted to hit, what
// goes into the launcher's launch record, and what the player is told.
#include "weapons/CTorpedoSight.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "config/GameOptions.h"
#include "config/ICamera.h"
#include "naval/CNavalObject.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponObject.h"
#include "weapons/TorpedoSightSeam.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace torpedosolution {

constexpr float kDegreesPerRadian = 57.295826f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool IsZero(const float3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float Sign(float f)
{
    return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f);
}

// An angle in [-pi, pi].
float Wrapped(float fAngle)
{
    if (!std::isfinite(fAngle))
        return 0.0f;
    // An angle of 6.0 becomes 6.0 - 6.283 = -0.283, the short way round.
    fAngle = std::remainder(fAngle, 2.0f * kPi);
    return fAngle;
}

// A count summed over the weapon's clips.
int32_t SumOverClips(const CWeaponObject& weapon, int32_t CWeaponAmmoClip::*pCount)
{
    int32_t n = 0;
    for (uint32_t i = 0; i < weapon.GetClipCount(); ++i)
        if (const CWeaponAmmoClip* pClip = weapon.GetClip(i))
            n += pClip->*pCount;
    return n;
}

int32_t LoadedRounds(const CWeaponObject& weapon)
{
    return SumOverClips(weapon, &CWeaponAmmoClip::ammo_count);
}

// A running count that UpdateSolution compares with an earlier reading to notice that the launcher
// has fired.
int32_t RoundsTaken(const CWeaponObject& weapon)
{
    return SumOverClips(weapon, &CWeaponAmmoClip::m_nShotCounter);
}

// The ammunition type of the first clip that names one (or that still holds
// rounds); null when none does.
const CWeaponAmmoClip* FirstClip(const CWeaponObject& weapon, bool bLoaded)
{
    for (uint32_t i = 0; i < weapon.GetClipCount(); ++i) {
        const CWeaponAmmoClip* pClip = weapon.GetClip(i);
        // With bLoaded false an empty clip counts too, so a launcher that has fired everything
        // still tells its ammunition type.
        if (pClip && !pClip->ammo_type.IsEmpty() && (!bLoaded || pClip->ammo_count != 0))
            return pClip;
    }
    return nullptr;
}

const CAmmoTypeManager::AMMO_TTX& AmmoType(const StringA& sName)
{
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    // The table is loaded on first use, so callers need not care about the order of start-up.
    if (!pManager->IsLoaded())
        pManager->Load();
    return pManager->GetAmmoType(sName);
}

StringA Translated(const char* pszKey)
{
    return Gui::Dictionary::Instance().Translate(pszKey);
}

bool IsVessel(const CAbstract3DObject& object)
{
    return object.GetTypeId() == WorldTypeIds::kNaval || object.GetTypeId() == WorldTypeIds::kSubmarine;
}

} // namespace torpedosolution

void CTorpedoSight::PostMessage(const StringA& sText)
{
    // Only stores the text: UpdateMessages shows it on its next run. A second message posted
    // before that replaces the first, and the display time counts from the posting.
    m_sMessage = sText;
    m_fMessageHideTime = CurrentFrame().fGameTime + kMessageSeconds;
}

void CTorpedoSight::trackTarget(CAbstractInteractiveObject* pTarget)
{
    const bool bChanged = pTarget != GetTarget();
    // No object has address 1, so this makes UpdateMessages look at the target again even if the
    // same one was set.
    m_pLastTarget = 1;
    m_target.Reset(pTarget);
    if (!pTarget) {
        // The target is already null here, so UpdateSolution cannot call back into this method a
        // second time.
        UpdateSolution();
        if (bChanged)
            PostMessage(torpedosolution::Translated("Torpedo target cleared"));
        return;
    }
    // Only a new target of the naval type is announced; a submarine is tracked without a message.
    if (!bChanged || pTarget->GetTypeId() != WorldTypeIds::kNaval)
        return;
    const auto* pVessel = dynamic_cast<const CNavalObject*>(pTarget);
    StringA sName = pVessel ? pVessel->GetDisplayName() : StringA();
    if (sName.IsEmpty())
        sName = pTarget->GetName();
    StringA sText;
    sText.Format("%s: %s", torpedosolution::Translated("Torpedo target").c_str(), sName.c_str());
    PostMessage(sText);
}

void CTorpedoSight::UpdateSolution()
{
    if (CAbstractInteractiveObject* pTarget = GetTarget(); pTarget && !torpedosolution::IsVessel(*pTarget)) {
        // Clearing the target runs UpdateSolution again without one, so the work is already done
        // when this returns.
        trackTarget(nullptr);
        return;
    }
    const CAbstract3DObject::TypeId pKind = CWeaponObject::TYPEID_TORPEDO_LAUNCHER;
    const int32_t n = m_pOwnerNaval ? int32_t(m_pOwnerNaval->CountComponents(pKind)) : 0;
    // A launcher index past the count (a division, a removed socket) would
    // never pick again.
    if (m_iLauncher >= n) {
        m_iLauncher = -1;
        m_iLauncherShots = -1;
    }
    const CWeaponObject* pCurrent = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        auto* pSocket = dynamic_cast<CNavalWeaponSocket*>(m_pOwnerNaval->GetComponent(pKind, uint32_t(i)));
        CWeaponObject* pWeapon = pSocket ? pSocket->GetWeapon() : nullptr;
        if (!pWeapon)
            continue;
        // With no launcher chosen, the first one that holds rounds is taken.
        if (torpedosolution::LoadedRounds(*pWeapon) != 0 && m_iLauncher == -1) {
            m_iLauncher = i;
            m_iLauncherShots = -1;
        } else if (m_iLauncher == i && m_iLauncherShots >= 0 &&
                   torpedosolution::RoundsTaken(*pWeapon) != m_iLauncherShots) {
            // It has fired since it was chosen: the next one.
            m_iLauncherShots = -1;
            // With three launchers, going from 1 to 2 is picked up later in this same pass. Going
            // from 2 to 0 wraps behind the loop, so no launcher is aimed until the next call and
            // the dials fall back on the vessel's own direction.
            m_iLauncher = (m_iLauncher + 1) % n;
        }
        if (i != m_iLauncher) {
            // The launchers not chosen get the same zero that AimLauncher writes when no hit is
            // predicted.
            pWeapon->GetLaunchRecord().fGuidanceTime = 0.0f;
            continue;
        }
        AimLauncher(*pWeapon, i);
        pCurrent = pWeapon;
    }
    UpdateDialsFromLauncher(pCurrent);
}

void CTorpedoSight::AimLauncher(CWeaponObject& weapon, int32_t nIndex)
{
    m_pLauncher = &weapon;
    // Read anew on each aiming; a different count on the next pass means that the launcher has
    // fired in between.
    m_iLauncherShots = torpedosolution::RoundsTaken(weapon);
    torpedo_pointer.SetTargetSeed(nIndex % 2 == 0 ? -90.0f : 90.0f);
    // Only the aim point, the guidance time and the running depth change, so
    // they are written in place: a copy of the record would track its
    // objects anew every frame.
    CAmmoTypeManager::AMMO_PARAMS& record = weapon.GetLaunchRecord();
    const CWeaponAmmoClip* pLoadedType = torpedosolution::FirstClip(weapon, false);
    m_bHitPredicted = false;
    // The plain meeting point stands unless the zoomed view below turns it with the player's gaze.
    record.vcGuidancePoint = m_vInterceptPoint;
    CAbstractInteractiveObject* pTarget = GetTarget();
    const ICamera* pCamera = CurrentFrame().pCamera;
    if (!torpedosolution::IsZero(m_vInterceptPoint) && pTarget && m_bZoomMode && pCamera) {
        const float3 E = pCamera->GetEyePosition();
        const float3 V = pCamera->GetLookVector();
        const float3 d = pTarget->GetPosition() - E;
        const float fLength = std::sqrt(LengthSq(d));
        const float3 t = fLength > 0.0f ? d * (1.0f / fLength) : float3{};
        // Looking to one side of the target turns the aim point about the
        // eye by as much; wrapped, so a gaze across the rear stays small.
        const float fDelta = torpedosolution::Wrapped(std::atan2(V.z, V.x) - std::atan2(t.z, t.x));
        const float3 r = m_vInterceptPoint - E;
        const float c = std::cos(fDelta);
        const float s = std::sin(fDelta);
        // Turns the eye-to-meeting vector about the vertical and keeps its height: (100, 0) in x
        // and z turned by 0.1 becomes about (99.5, 10.0).
        record.vcGuidancePoint = E + float3{r.x * c - r.z * s, r.y, r.x * s + r.z * c};
        m_bHitPredicted = std::fabs(fDelta) < pCamera->GetFieldOfView();
        // A meeting point closer to the eye than the minimum distance is no hit, however well it
        // is aimed.
        if (LengthSq(E - m_vInterceptPoint) < kMinHitDistance * kMinHitDistance)
            m_bHitPredicted = false;
        const auto* pVessel = dynamic_cast<const CNavalObject*>(pTarget);
        if (m_bHitPredicted && pVessel && pTarget->GetTypeId() == WorldTypeIds::kNaval) {
            const float fDraft = std::fabs(pVessel->water_draft);
            const float fDepth = pLoadedType ? std::fabs(torpedosolution::AmmoType(pLoadedType->ammo_type).deepness)
                                             : 0.0f;
            // With the realistic option the torpedo is set to run at 0.45 of the draft but at
            // least 1 deep: a draft of 8 gives -3.6, a draft of 2 gives -1. Otherwise the type's
            // own depth counts, and one greater than the draft passes under the hull.
            if ((CWeaponObject::CurrentOptions().dwComplexity & kRealisticTorpedoes) && fDraft > 1.0f)
                record.fRunDepth = -std::max(0.45f * fDraft, 1.0f);
            else if (fDepth > fDraft)
                m_bHitPredicted = false;
        }
    }
    // m_vAimDirection.y is not a direction but the time to the meeting, as ComputeIntercept stores
    // it. Guidance lasts 0.8 of it, so 50 seconds give 40; without a time it is 1.11.
    if (!m_bHitPredicted)
        record.fGuidanceTime = 0.0f;
    else
        record.fGuidanceTime = m_vAimDirection.y > 0.0f ? m_vAimDirection.y * 0.8f : 1.11f;
    // ComputeIntercept takes the torpedo's speed from this same dial, but from current_seed and
    // not from the target set here. With no loaded clip the dial keeps its earlier target.
    if (const CWeaponAmmoClip* pLoaded = torpedosolution::FirstClip(weapon, true))
        torpedo_velocity.SetTargetSeed(torpedosolution::AmmoType(pLoaded->ammo_type).underwater_speed);
}

// Feeds the dials from the vessel and its launcher, not from the tracked target: target_course
// gets the launcher's angle off the vessel's heading, target_velocity the vessel's own horizontal
// speed, and target_distance 100 times the horizontal length of the launcher's direction. A null
// pCurrent makes the vessel's heading stand in for the launcher's.
void CTorpedoSight::UpdateDialsFromLauncher(const CWeaponObject* pCurrent)
{
    if (!m_pOwnerNaval)
        return;
    const float3 F = m_pOwnerNaval->GetDirection();
    const float3 D = pCurrent ? pCurrent->GetDirection() : F;
    // Rounding can push the product of two unit vectors just past 1, where acos gives no number.
    const float fDot = std::clamp(F.x * D.x + F.y * D.y + F.z * D.z, -1.0f, 1.0f);
    // Tells the two sides apart, which acos cannot: heading along +z with the launcher along +x
    // gives 1, and so -90 on the dial.
    const float s = torpedosolution::Sign(F.z * D.x - F.x * D.z);
    target_course.SetTargetSeed(-(std::acos(fDot) * torpedosolution::kDegreesPerRadian * s));
    const float3 v = m_pOwnerNaval->GetAvgVelocity();
    target_velocity.SetTargetSeed(std::sqrt(v.x * v.x + v.z * v.z));
    target_distance.SetTargetSeed(100.0f * std::sqrt(D.x * D.x + D.z * D.z));
}

// Finds the time t at which the target, going on at its average velocity, is as far from the
// vessel as the torpedo has run: |d + v·t| = s·t, squared into a·t² + b·t + c = 0. The early
// returns write neither m_vInterceptPoint nor m_vAimDirection, so both keep what they held before
// the call.
void CTorpedoSight::ComputeIntercept()
{
    CAbstractInteractiveObject* pTarget = GetTarget();
    if (!pTarget) {
        g_pTorpedoSightTarget.Reset();
        return;
    }
    // Published before the owner is checked, since UpdateMessages compares this pointer to notice
    // a change of target.
    g_pTorpedoSightTarget.Reset(pTarget);
    if (!m_pOwnerNaval)
        return;
    const float3 O = m_pOwnerNaval->GetPosition();
    const float3 T = pTarget->GetPosition();
    const float2 d{T.x - O.x, T.z - O.z};
    const float3 vTarget = pTarget->GetAvgVelocity();
    const float2 v{vTarget.x, vTarget.z};
    const float s = torpedo_velocity.current_seed;
    const float a = v.x * v.x + v.y * v.y - s * s;
    const float b = 2.0f * (v.x * d.x + v.y * d.y);
    const float c = d.x * d.x + d.y * d.y;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return;
    float t = 0.0f;
    if (a == 0.0f) {
        // As fast as the torpedo: only a target closing in is reached.
        if (!(b < 0.0f))
            return;
        t = -c / b;
    } else {
        const float r = std::sqrt(disc);
        // A torpedo faster than its target makes a negative and the two roots opposite in sign, so
        // the second formula gives the positive one. A target at rest 1000 away and a torpedo at
        // 20 give a = -400, b = 0, r = 40000: first -50, then 50.
        t = (r - b) / (2.0f * a);
        if (!(t > 0.0f))
            t = (-b - r) / (2.0f * a);
    }
    // A meeting in the past is none.
    if (!(t > 0.0f) || !std::isfinite(t))
        return;
    m_vInterceptPoint = float3{T.x + v.x * t, 0.0f, T.z + v.y * t};
    // The way from the vessel to the meeting point; its unit direction goes into x and z, and y
    // carries the time for AimLauncher.
    const float2 w{v.x * t + d.x, v.y * t + d.y};
    const float fLength = std::sqrt(w.x * w.x + w.y * w.y);
    const float fInverse = fLength > 0.0f ? 1.0f / std::max(fLength, 1e-20f) : 0.0f;
    m_vAimDirection = float3{w.x * fInverse, t, w.y * fInverse};
}

void CTorpedoSight::UpdateMessages()
{
    TorpedoSightSeam& seam = TorpedoSightSeam::Get();
    const float fNow = CurrentFrame().fGameTime;
    // Compared as a number because m_pLastTarget may also hold the marker value 1.
    const auto published = reinterpret_cast<uintptr_t>(g_pTorpedoSightTarget.Get());
    if (published != m_pLastTarget || m_pLastTarget == 1) {
        if (m_bFocus && m_bZoomMode && torpedosolution::IsZero(m_vAimDirection))
            PostMessage(torpedosolution::Translated("No target selected"));
        m_pLastTarget = published;
    }
    // A hide time above zero means that a message is waiting or on show.
    if (m_fMessageHideTime > 0.0f) {
        if (fNow > m_fMessageHideTime) {
            seam.HideMessageLine();
            m_fMessageHideTime = 0.0f;
        } else if (!m_sMessage.IsEmpty()) {
            seam.ShowMessageLine(m_sMessage, torpedosolution::kWhite);
            // Emptied once handed over, so the line is set only once and then stays until its time
            // is up.
            m_sMessage = StringA();
        }
    }
    // Losing the focus ends a message at once, even one shown just above.
    if (!m_bFocus && m_fMessageHideTime > 0.0f) {
        m_fMessageHideTime = 0.0f;
        seam.HideMessageLine();
    }
    CAbstractInteractiveObject* pTarget = GetTarget();
    if (pTarget && m_bFocus && m_bZoomMode && seam.GetHudMode() == TorpedoSightSeam::kViewNormal) {
        // The pointer has to come within 2 of the side AimLauncher chose, -90 or 90, before the
        // hit image may appear.
        const bool bOnSide = std::fabs(torpedo_pointer.current_seed - torpedo_pointer.target_seed) < 2.0f;
        const char* pszImage = m_bHitPredicted && bOnSide ? "TorpedoSprite" : "TorpedoMissSprite";
        // The seam is called only when something changed. The image is compared by address, which
        // works because it points at one of the two literals above.
        if (!m_bMarkerShown || pszImage != m_pszMarkerImage || pTarget != m_pMarkerTarget)
            seam.ShowTargetMarker(*this, *pTarget, pszImage);
        m_bMarkerShown = true;
        m_pszMarkerImage = pszImage;
        m_pMarkerTarget = pTarget;
    } else if (m_bMarkerShown) {
        seam.HideTargetMarker(*this);
        m_bMarkerShown = false;
    }
}
