/*
 * Steers a vessel's searchlight turret and marks the vessels its beam falls on. The machine in
 * control of the light picks an aim point each frame, from the player's camera, the AI's target,
 * the vessel's tracked target or an idle sweep. A network client instead takes the replicated aim
 * point for lights it doesn't control. Automatic and replicated aim both pass through
 * SetTargetPosition, which filters bad points, and lighting comes after aiming. m_fFlickerTime
 * serves two purposes: the next toggle of a dying light, and the moment of manual aim that delays
 * the automatic one.
 */
#include "weapons/CSearchlightObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "naval/CNavalObject.h"
#include "naval/INavalSearchlightAI.h"
#include "naval/NavalServices.h"
#include "platform/os/Random.h"
#include "view/CSpotLight.h"
#include "weapons/WeaponServices.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace searchlightupdate {

constexpr float kDegToRad = 0.01745328f;
// Farther than this a peer's aim point is garbage, not a place at sea.
constexpr float kMaxAimDistance = 1.0e6f;
constexpr float kSweepReach = 50.0f;
constexpr float kManualReach = 1000.0f;
// A dying light goes out for good below this height.
constexpr float kSunkHeight = 1.0f;

bool IsZero(const float3& v)
{
    return std::fabs(v.x) < 0.000001f && std::fabs(v.y) < 0.000001f && std::fabs(v.z) < 0.000001f;
}

bool IsSanePoint(const float3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) < kMaxAimDistance &&
           std::fabs(v.y) < kMaxAimDistance && std::fabs(v.z) < kMaxAimDistance;
}

// Zero stays zero here, so a sweep phase of exactly 0 gives no turn at all.
float Sign(float f)
{
    return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f);
}

} // namespace searchlightupdate

// In single play every light is steered locally. In a network game only the light owned by this
// player's unit is, and a light without an owner never is.
bool CSearchlightObject::IsControlledHere() const
{
    if (WeaponServices::Get().GetNetworkMode() == WeaponServices::kSinglePlay)
        return true;
    const CAbstractInteractiveObject* pOwner = GetOwner();
    return pOwner && pOwner == WorldServices::Get().GetPlayerUnit();
}

bool CSearchlightObject::Update(const float4x3& mParentWorld)
{
    if (IsControlledHere()) {
        UpdateLocal();
    } else if (WeaponServices::Get().GetNetworkMode() == WeaponServices::kClient && m_pSync) {
        ApplyReplicatedAim(m_pSync->GetAimPoint());
        LightVessels();
    }
    return CAbstractInteractiveObject::Update(mParentWorld);
}

void CSearchlightObject::UpdateLocal()
{
    if (IsDead())
        return;
    m_turret.Update();
    const float fNow = CurrentFrame().fGameTime;
    // A dying light is neither aimed nor allowed to light vessels, even while its flicker has it
    // switched on.
    if (UpdateDying(fNow) || !m_bEnabled)
        return;
    auto* pVessel = dynamic_cast<CNavalObject*>(GetOwner());
    if (!pVessel)
        return;
    // The player looks through a part of the vessel (not at the vessel
    // itself): the light follows the camera.
    const CAbstract3DObject* pViewed = pVessel->GetSubfocusedObject();
    if (pVessel->IsInFocus() && pViewed && pViewed != pVessel)
        AimByHand(fNow);
    else
        AimAutomatically(fNow);
    LightVessels();
}

// Returns true for as long as the light is dying, which tells UpdateLocal to stop there. A
// burn-out time of zero or less means that it isn't dying.
bool CSearchlightObject::UpdateDying(float fNow)
{
    if (m_fBurnOutTime <= 0.0f)
        return false;
    if (fNow > m_fBurnOutTime || GetPosition().y < searchlightupdate::kSunkHeight) {
        Disable();
        SetDead(true);
        return true;
    }
    if (m_fFlickerTime > 0.0f && fNow > m_fFlickerTime) {
        // The random gap makes the flicker irregular: a draw of 10000 puts the next toggle about
        // 2.14 after now.
        m_fFlickerTime = fNow + static_cast<float>(os::Random::Next()) * 0.00021363f;
        Toggle();
    }
    return true;
}

void CSearchlightObject::AimByHand(float fNow)
{
    // The point lies far out along the view, so the offset between eye and lamp hardly changes the
    // direction. Without a camera the turret keeps its last aim point.
    if (const ICamera* pCamera = CurrentFrame().pCamera)
        m_turret.AimAt(pCamera->GetEyePosition() + pCamera->GetLookVector() * searchlightupdate::kManualReach);
    if (m_turret.GetMode() == CTurettObject::kHold) {
        m_turret.SetMode(CTurettObject::kFollow);
        // AimAutomatically counts kManualHold from this stamp, so the light stays where the player
        // left it for a while.
        m_fFlickerTime = fNow;
    } else {
        m_turret.SetMode(CTurettObject::kHold);
    }
}

void CSearchlightObject::AimAutomatically(float fNow)
{
    const float T = m_fFlickerTime;
    const float d = fNow - (T + kManualHold);
    // While the hold lasts d is not positive and the manual aim stands. A turret with no target
    // direction yet has nothing to keep, so it goes on to find a point at once.
    if (d <= 0.0f && !searchlightupdate::IsZero(m_turret.GetTargetDirection()))
        return;
    auto* pVessel = dynamic_cast<CNavalObject*>(GetOwner());
    auto* pAI = pVessel ? dynamic_cast<INavalSearchlightAI*>(pVessel->GetAI()) : nullptr;
    float3 vcPoint;
    if (CAbstractInteractiveObject* pTarget = pAI ? pAI->GetSearchlightTarget() : nullptr)
        vcPoint = pTarget->GetPosition();
    else if (CAbstract3DObject* pTracked = pVessel ? pVessel->GetTrackedTarget() : nullptr)
        vcPoint = pTracked->GetPosition();
    else
        vcPoint = SweepPoint(d, T);
    // Points below the sea are raised to its surface: a target at y = -20 is aimed at as y = 0.
    if (vcPoint.y < 0.1f)
        vcPoint.y = 0.0f;
    SetTargetPosition(vcPoint);
}

// Turns the present aim a little about the vertical axis and returns a point kSweepReach from the
// pivot. Because each call starts from the direction the last one left, the small turns add up to
// a sweep. An unset aim, or a turret at its limit, starts again from the pivot's forward row.
float3 CSearchlightObject::SweepPoint(float d, float T) const
{
    const float4x3 mPivot = m_turret.GetPivotMatrix();
    const float3& vcAim = m_turret.GetTargetDirection();
    const float3 vcOffset = searchlightupdate::IsZero(vcAim) || m_turret.IsStuckToBorder()
                                ? mPivot.Row(2) * searchlightupdate::kSweepReach
                                : vcAim * searchlightupdate::kSweepReach;
    const float a = m_fSweepA;
    const float b = m_fSweepB;
    // The sign of s sets the sweep's direction. With a = 0.5 and b = 0 the period is 26, so s runs
    // from -5 to 21: the light turns one way for 5, then the other way for 21.
    const float s = std::fmod(d, 32.0f * a + 10.0f) - 5.0f - 1.5f * b;
    const float fTurn = std::fabs(std::sin(a * d + T) * std::cos(s * (d + T) + a)) * searchlightupdate::Sign(s) *
                        CurrentFrame().fStep;
    const float c = std::cos(fTurn);
    const float n = std::sin(fTurn);
    const float3 vcTurned{vcOffset.x * c + vcOffset.z * n, vcOffset.y, vcOffset.z * c - vcOffset.x * n};
    return mPivot.Translation() + vcTurned;
}

void CSearchlightObject::SetTargetPosition(const float3& vcPoint)
{
    // A script's or a peer's garbage must not turn the turret into NaN.
    if (!searchlightupdate::IsSanePoint(vcPoint))
        return;
    m_turret.SetMode(CTurettObject::kFollow);
    m_turret.AimAt(vcPoint);
}

void CSearchlightObject::ApplyReplicatedAim(const float3& vcPoint)
{
    SetTargetPosition(vcPoint);
}

// ---- lighting ----------------------------------------------------------------------

float CSearchlightObject::GetLightRange() const
{
    if (!m_pLight)
        return 0.0f;
    const float fRange = m_pLight->m_world.Range;
    return std::isfinite(fRange) && fRange > 0.0f ? fRange : 0.0f;
}

float CSearchlightObject::GetLightAngle() const
{
    if (!m_pLight)
        return 0.0f;
    const float fAngle = m_pLight->m_world.Phi;
    return std::isfinite(fAngle) ? fAngle : 0.0f;
}

// Without a light, or with a matrix row too short or not finite to normalise, the direction falls
// back to +Z, so callers get a usable unit vector.
float3 CSearchlightObject::GetLightDirection() const
{
    const float3 vcForward{0.0f, 0.0f, 1.0f};
    if (!m_pLight)
        return vcForward;
    const float3 z = m_pLight->GetWorldMatrixRelative().Row(2);
    const float fLength = std::sqrt(LengthSq(z));
    return fLength > 1e-6f && std::isfinite(fLength) ? z * (1.0f / fLength) : vcForward;
}

// Narrows the candidates in three steps: a box query, the true distance, then the cone. With R =
// 500 a vessel at offset (400, 0, 400) is inside the box but 566 away, so it stays dark. A missing
// light has range 0, which rejects every vessel.
void CSearchlightObject::LightVessels()
{
    if (!m_bEnabled)
        return;
    const float R = GetLightRange();
    const float3 D = GetLightDirection();
    const float fCos = std::cos(GetLightAngle() * searchlightupdate::kDegToRad);
    const float3 O = m_turret.GetCurrentObject() ? m_turret.GetOwnerPosition() : GetMeshPosition();
    const CAbstractInteractiveObject* pOwner = GetOwner();
    const int32_t nSide = pOwner ? pOwner->GetRelation() : RELATION_NEUTRAL;
    m_lit.clear();
    const float3 vcReach{R, R, R};
    CollectObjectsInBox(WorldTypeIds::kNaval, O - vcReach, O + vcReach, m_lit, kMaxLitVessels);
    for (CAbstractInteractiveObject* pVessel : m_lit) {
        // An enemy light skips its own side; lights of other sides mark vessels of any relation.
        if (pVessel->IsDead() || (nSide == RELATION_ENEMY && pVessel->GetRelation() == RELATION_ENEMY))
            continue;
        const float3 v = pVessel->GetPosition() - O;
        const float fDistance = std::sqrt(LengthSq(v));
        // The lower bound also keeps the division below away from zero.
        if (fDistance < 0.01f || fDistance > R)
            continue;
        if (Dot(v * (1.0f / fDistance), D) > fCos)
            pVessel->SetSearchLighted();
    }
}
