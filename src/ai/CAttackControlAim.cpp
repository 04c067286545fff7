// Fire solutions of an attack control: the aim point with its hit-or-miss
// scatter, the torpedo lead point and the aiming tests.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"

#include "core/Matrix.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "scene/GeometryQueries.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CArmedInteractiveObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

constexpr float kAimTwoPi = 6.2831853f;
constexpr float kAimPi = 3.14159265f;
// Land and solid scenery block a torpedo's run and a heavy gun's look.
constexpr uint32_t kRunBlockers = (1u << PhysicsAPI::GROUP_LAND) | (1u << 26);

// Dividing by 32767 makes a random number of 32767 exactly 1, so both ends of the range have to be
// allowed for where a draw picks an index.
float AimDraw() { return static_cast<float>(os::Random::Next()) / 32767.0f; }

float Length3(const float3& v) { return std::sqrt(LengthSq(v)); }

// The world position shots leave from: the weapon's current mesh.
float3 FirePosition(const CAbstractInteractiveObject& weapon)
{
    // A weapon without a current mesh reports the world origin, not its own position.
    if (const auto* pWeapon = dynamic_cast<const CWeaponObject*>(&weapon)) {
        const CGameObject* pMesh = pWeapon->GetCurrentMesh();
        return pMesh ? pMesh->GetWorldMatrix().Translation() : float3{0.0f, 0.0f, 0.0f};
    }
    return weapon.GetPosition();
}

// A random part of the target that can be aimed at, or null.
CAbstractInteractiveObject* RandomPart(const CAbstractInteractiveObject& target)
{
    const uint32_t n = target.GetChildCount();
    if (n == 0)
        return nullptr;
    // The empty case has returned above because the remainder by 0 is undefined. A child that is
    // not an interactive object fails the cast and also gives null.
    return dynamic_cast<CAbstractInteractiveObject*>(target.GetChild(uint32_t(os::Random::Next()) % n));
}

} // namespace

bool CAttackControl::IsLargeTarget(float fRadius, float fDistance, int32_t nKind)
{
    // A radius of 50 at distance 500 gives 0.1 and counts as large; at 1000 it gives 0.05, which
    // is only wide. The floor of 1 avoids a division by zero, and a submarine is not large at any
    // distance.
    return nKind != kKindSubmarine && fRadius / std::max(fDistance, 1.0f) > kLargeShare;
}

bool CAttackControl::IsWideTarget(float fRadius, float fDistance)
{
    return fRadius / std::max(fDistance, 1.0f) > kWideShare;
}

CAbstractInteractiveObject* CAttackControl::NearestBaseWeapon(const CWeaponState& state,
                                                              CAbstractInteractiveObject& base) const
{
    const auto* pArmed = dynamic_cast<const CArmedInteractiveObject*>(&base);
    const CWeaponObject* pWeapon = state.GetWeapon();
    if (!pArmed || !pWeapon)
        return nullptr;
    const float3 p = pWeapon->GetPosition();
    const CAbstractInteractiveObject* pOwner = state.GetOwner();
    CAbstractInteractiveObject* pBest = nullptr;
    float fBest = 0.0f;
    for (uint32_t i = 0; i < pArmed->GetWeaponCount(); ++i) {
        CAbstractInteractiveObject* pCandidate = pArmed->GetWeapon(i);
        if (!pCandidate || pCandidate->IsDead())
            continue;
        const float3 q = FirePosition(*pCandidate);
        // For a heavy gun the view is tested from the owner, not from the gun, and a state without
        // an owner finds no candidate at all.
        if (state.GetAttackType() == AttackHeavyGun && (!pOwner || !pOwner->HasLineOfSight(q, kRunBlockers)))
            continue;
        // Squared distances order the candidates just as true distances would, so no root is
        // needed.
        const float fDistance = LengthSq(q - p);
        if (!pBest || fDistance < fBest) {
            pBest = pCandidate;
            fBest = fDistance;
        }
    }
    return pBest;
}

// One draw decides hit or miss, then the aim is narrowed down. A hit on a large target, or on a
// vessel by light guns or most flak guns, goes to a crew member, else to a part of the target.
// Whatever finds neither, and every miss, gets a point from Scatter.
void CAttackControl::ComputeAimPoint(CWeaponState& state, CAbstractInteractiveObject*& pAimObject, float3& vOffset)
{
    CAbstractInteractiveObject* pTarget = state.GetTarget();
    // Both outputs are set before the first return, so without a weapon the caller still gets the
    // target itself with no offset, and without a target a null object.
    pAimObject = pTarget;
    vOffset = float3{0.0f, 0.0f, 0.0f};
    const CWeaponObject* pWeapon = state.GetWeapon();
    if (!pTarget || !pWeapon)
        return;
    const float r = pTarget->GetBoundingRadius();
    const float d = std::max(Length3(pTarget->GetPosition() - pWeapon->GetPosition()), 1.0f);
    const int32_t nKind = CFilter::KindOf(*pTarget);
    const bool bLarge = IsLargeTarget(r, d, nKind);
    const bool bWide = IsWideTarget(r, d);
    // The draw is made once and handed on to Scatter, so the choice of object and the choice of
    // offset agree on hit or miss.
    const bool bHit = pWeapon->GetHitChance(pTarget) > AimDraw();
    const AttackType eType = state.GetAttackType();

    CAbstractInteractiveObject* pBaseWeapon = nullptr;
    if (pTarget->GetTypeId() == WorldTypeIds::kBase && bLarge && eType != AttackRocket)
        pBaseWeapon = NearestBaseWeapon(state, *pTarget);
    if (pBaseWeapon) {
        pAimObject = pBaseWeapon;
        vOffset = float3{0.0f, -1.0f, 0.0f};
    }
    if (bHit) {
        const bool bVessel = pTarget->GetTypeId() == WorldTypeIds::kNaval;
        // Light guns aim at parts of any vessel, flak guns at those of any vessel but a torpedo
        // boat. Other weapons do so only when the target is large: a heavy gun at a ship of radius
        // 50 does at distance 500, but at 1000 it uses Scatter.
        const bool bAtParts = (bVessel && (eType == AttackLightGun || (eType == AttackFlakGun && nKind != kKindTorpedoBoat))) ||
                              bLarge;
        if (bAtParts) {
            // The men on deck are aimed at first.
            if (CAbstractInteractiveObject* pMember = DrawCrewMember(*pTarget)) {
                pAimObject = pMember;
                return;
            }
            // The chosen part is kept between calls so that the aim does not jump about. It is
            // drawn again when there is none, when the target changed, or in about one call out of
            // ten.
            if (!state.GetSubTarget() || state.HasTargetChanged() || AimDraw() < 0.1f)
                state.SetSubTarget(RandomPart(*pTarget));
            // A target without usable parts leaves this null, and the shot falls through to
            // Scatter although it counts as a hit.
            if (CAbstractInteractiveObject* pPart = state.GetSubTarget()) {
                pAimObject = pPart;
                const float y = dynamic_cast<CNavalFuelTank*>(pPart)         ? 0.5f
                                : dynamic_cast<CNavalMachineSection*>(pPart) ? 1.0f
                                                                             : -2.0f;
                vOffset = float3{0.0f, y, 0.0f};
                return;
            }
        } else if (pBaseWeapon) {
            return;
        }
    }
    pAimObject = pAimObject ? pAimObject : pTarget;
    vOffset = Scatter(state, *pTarget, *pAimObject, bHit, bLarge, bWide, d);
}

CAbstractInteractiveObject* CAttackControl::DrawCrewMember(const CAbstractInteractiveObject& target)
{
    const auto* pVessel = dynamic_cast<const CNavalObject*>(&target);
    const auto* pCrew = pVessel ? dynamic_cast<const INavalCrewDuties*>(pVessel->GetCrewManager()) : nullptr;
    if (!pCrew)
        return nullptr;
    // The list is a member reused by every call, so its contents hold only until the next draw.
    m_crewMembers.clear();
    pCrew->ListMembersForAttack(m_crewMembers);
    const size_t n = m_crewMembers.size();
    if (n == 0)
        return nullptr;
    // A draw of 0 lands past the last member: none.
    const auto k = static_cast<size_t>((1.0f - AimDraw()) * static_cast<float>(n));
    // With 4 members a draw of 0.3 gives 0.7 * 4 = 2.8 and picks index 2, a draw of 1 picks index
    // 0, and a draw of 0 gives 4 and so null.
    return k < n ? m_crewMembers[k] : nullptr;
}

// Picks a point as fractions of the aim object's box: near the middle for a hit, above or below it
// for a miss. The kind is taken from the target but the box from the aim object, which may be a
// weapon of a base.
float3 CAttackControl::Scatter(CWeaponState& state, const CAbstractInteractiveObject& target,
                               const CAbstractInteractiveObject& aim, bool bHit, bool bLarge, bool bWide,
                               float fDistance) const
{
    const int32_t nKind = CFilter::KindOf(target);
    AABB box = aim.GetPhysicsBounds();
    // For these two kinds a fixed cube of 40 a side replaces the physics bounds, so the scatter
    // does not depend on the object's real size.
    if (nKind == kKindAirPlane || nKind == kKindIslandBase)
        box = AABB(float3{-20.0f, -20.0f, -20.0f}, float3{20.0f, 20.0f, 20.0f});
    const float3 size = box.m_vcMax - box.m_vcMin;
    const AttackType eType = state.GetAttackType();
    // Against a large target, weapons other than heavy guns move their lengthwise point in only
    // about one call out of ten. In between, a miss reuses the stored spread and a hit takes the
    // middle.
    const bool bRedraw = !bLarge || eType == AttackHeavyGun || AimDraw() < 0.1f;
    float fx = 0.5f, fy = 0.0f, fz = 0.5f;
    if (bHit) {
        // A target too narrow to count as wide is aimed at in the middle of its width and length.
        // A wide one spreads hits over 0.2 to 0.8 of the width and, on a redraw, 0.1 to 0.9 of the
        // length.
        if (bWide) {
            fx = 0.2f + AimDraw() * 0.6f;
            fz = bRedraw ? 0.1f + AimDraw() * 0.8f : 0.5f;
        }
    } else {
        fx = AimDraw();
        const float a = fDistance * 0.001f;
        const float u = AimDraw();
        float hi = 0.3f, lo = -0.05f;
        if (nKind == kKindTorpedoBoat) {
            hi = 0.8f;
            lo = -0.4f;
        } else if (nKind == kKindAirPlane) {
            hi = 1.0f;
            lo = -1.0f;
        } else if (eType == AttackHeavyGun) {
            hi = 0.5f;
        }
        // The gap between lo and hi is skipped, so a miss passes over or under, and further off at
        // longer range. With the default band at distance 2000, u = 0.75 gives 0.25 * 2 * 0.5 +
        // 0.3 = 0.55 and u = 0.25 gives -0.15 - 0.05 = -0.2.
        fy = u > 0.5f ? (u - 0.5f) * a * 0.5f + hi : (u - 0.5f) * a * 0.3f + lo;
        fz = state.GetAimSpread();
        if (bRedraw) {
            float s = 1.2f * AimDraw() - 0.1f;
            // Only the part beyond the ends of the hull grows with distance: a draw of 1 gives
            // 1.1, which at 3000 becomes 0.1 * 3 + 1 = 1.3. Below 1000 the overshoot shrinks
            // instead.
            if (s < 0.0f)
                s *= a;
            if (s > 1.0f)
                s = (s - 1.0f) * a + 1.0f;
            fz = s;
        }
    }
    // Stored before the aircraft case returns, so the next call without a redraw finds the value
    // of this one.
    state.SetAimSpread(fz);
    if (bHit && nKind == kKindAirPlane)
        return float3{0.0f, 0.0f, 0.0f};
    const float h = nKind == kKindSubmarine ? 1.5f : 0.5f;
    // Width and length are measured from the low side of the box, but height from the object's
    // origin raised by h. A hit has a height fraction of 0 and so lies exactly at h.
    const float3 local{box.m_vcMin.x + fx * size.x, fy * size.y + h, box.m_vcMin.z + fz * size.z};
    // Only the rotation is applied: the result is an offset to add to the aim object's position,
    // not a position itself.
    return Transform(local, aim.GetWorldMatrixRelative().Rotation());
}

float3 CAttackControl::ComputeTorpedoLead(CWeaponState& state, CAbstractInteractiveObject* pTarget)
{
    const CAbstractInteractiveObject* pOwner = state.GetOwner();
    const CWeaponObject* pWeapon = state.GetWeapon();
    if (!pTarget || !pOwner)
        return float3{0.0f, 0.0f, 0.0f};
    const float3 P = pTarget->GetPosition(), V = pTarget->GetVelocity(), Q = pOwner->GetPosition();
    float s = pWeapon ? pWeapon->GetProjectileSpeed() : 0.0f;
    const float fSpeed = Length3(V), fApart = Length3(P - Q);
    // A torpedo boat facing a target that moves faster than 10 and closes in counts on a torpedo 4
    // percent faster. The two tests above zero also protect the divisions that follow.
    if (pOwner->GetObjectType() == kKindTorpedoBoat && fSpeed > 10.0f && fApart > 0.0f &&
        Dot(V / fSpeed, (P - Q) / fApart) < 0.0f)
        s *= 1.04f;
    // Written as a negation so that a speed that is not a number takes the fallback too; the
    // divisions below need a positive speed.
    if (!(s >= kMinProjectileSpeed))
        s = kFallbackProjectileSpeed;
    float t = fApart / s;
    float3 X = P + V * t;
    // Each pass takes the run time to the last guess and moves the target on by it. A target 580
    // away that flees at 5 from a torpedo of 29 gives 680, then 697.2, 700.2 and 700.7, against an
    // exact 700.8.
    for (int i = 0; i < 3; ++i) {
        t = Length3(X - Q) / s;
        X = P + V * t;
    }
    return X;
}

float3 CAttackControl::GetTorpedoLeadPoint(CAbstractInteractiveObject* pTarget)
{
    CWeaponState* pState = GetWeaponState(AttackTorpedo, 0);
    return pState ? ComputeTorpedoLead(*pState, pTarget) : float3{0.0f, 0.0f, 0.0f};
}

// The order of the tests matters. A heavy gun answers by its lock even without a target, and any
// other weapon without one counts as aimed, which lets a shot at a bare position go ahead. Both
// helpers rely on the weapon having been checked here.
bool CAttackControl::IsAimed(CWeaponState& state, float fTolerance)
{
    CWeaponObject* pWeapon = state.GetWeapon();
    if (!pWeapon)
        return false;
    if (pWeapon->isHeavyGun())
        return pWeapon->IsTargetLocked();
    CAbstractInteractiveObject* pTarget = state.GetTarget();
    if (!pTarget)
        return true;
    if (pWeapon->isTorpedoLauncher())
        return IsTorpedoAimed(state, *pTarget);
    return IsGunAimed(state, *pTarget, fTolerance);
}

bool CAttackControl::IsGunAimed(const CWeaponState& state, const CAbstractInteractiveObject& target,
                                float fTolerance) const
{
    CWeaponObject* pWeapon = state.GetWeapon();
    const CAbstractInteractiveObject* pOwner = state.GetOwner();
    float3 u = target.GetPosition() - pWeapon->GetPosition();
    if (pOwner) {
        float3x3 mInverse;
        // The turret's yaw is compared with a bearing in the owner's frame, so the direction is
        // turned into it first. If the rotation cannot be inverted, the world direction is used as
        // it is.
        if (Inverse(pOwner->GetWorldMatrixRelative().Rotation(), mInverse))
            u = Transform(u, mInverse);
    }
    // The bearing is 0 along z and grows towards x; a target straight along negative x gives -90
    // degrees, which becomes 270. Height plays no part, so elevation is not tested.
    float a = std::atan2(u.x, u.z);
    if (a < 0.0f)
        a += kAimTwoPi;
    const float fYaw = pWeapon->GetTurret()->GetYaw() * (kAimPi / 180.0f);
    float fOff = std::fabs(fYaw - a);
    // Takes the shorter way round: a yaw of 350 degrees and a bearing of 10 differ by 340, which
    // becomes 20.
    if (fOff > kAimPi)
        fOff = kAimTwoPi - fOff;
    // A tolerance of about 0 asks for the default, which is roughly 20 degrees.
    if (std::fabs(fTolerance) < 0.0001f)
        fTolerance = kDefaultYawTolerance;
    return fOff < fTolerance;
}

// Follows a straight, level run from the launcher and checks where it crosses the target's box
// once the target has reached its lead point. Fires when the crossing is near the middle of the
// hull, or when it has swept past the lead point since the last stored value.
bool CAttackControl::IsTorpedoAimed(CWeaponState& state, CAbstractInteractiveObject& target)
{
    CWeaponObject* pWeapon = state.GetWeapon();
    const CAbstractInteractiveObject* pOwner = state.GetOwner();
    float3 vDirection = pWeapon->GetFireDirection();
    // A torpedo boat aims with its whole hull, so its heading replaces the launcher's direction.
    if (pOwner && pOwner->GetObjectType() == kKindTorpedoBoat)
        vDirection = pOwner->GetDirection();
    vDirection.y = 0.0f;
    const float d = Length3(target.GetPosition() - pWeapon->GetPosition());
    float3 vStart = FirePosition(*pWeapon);
    vStart.y = 0.0f;
    // The run is five times the present distance, so that it can still reach the lead point of a
    // target that draws away.
    const float3 vEnd = vStart + vDirection * (5.0f * d);
    const float3 vPath = vEnd - vStart;
    const float fPath = Length3(vPath);
    // A direction that points straight up or down leaves no level run; returning here also keeps
    // the later division by the length valid.
    if (!(fPath > 0.0f))
        return false;

    const float3 vLead = ComputeTorpedoLead(state, &target);
    AABB box = target.GetPhysicsBounds();
    // Doubling the length lets a run that passes ahead or astern still give a crossing, so the
    // miss can be followed while the aim swings towards the hull.
    box.m_vcMin.z *= 2.0f;
    box.m_vcMax.z *= 2.0f;
    float4x3 placement(target.GetWorldMatrixRelative().Rotation(), vLead);
    float3 vEntry{};
    const bool bMeets = SegmentIntersectsBox(vStart, vEnd, box, placement, &vEntry);
    float3 vFlatLead = vLead;
    vFlatLead.y = 0.0f;
    const bool bClear = !pOwner || pOwner->HasLineOfSight(vFlatLead, kRunBlockers);
    // Returning here leaves the stored miss untouched, so the next sweep test compares with the
    // last run that did meet the box.
    if (!bMeets || !bClear)
        return false;
    float3x3 mInverse;
    if (!Inverse(target.GetWorldMatrixRelative().Rotation(), mInverse))
        return false;
    const float M = Transform(vEntry - vLead, mInverse).z;
    const float fPrevious = state.GetTorpedoMiss();
    // Stored before the turret is asked, so the sweep is followed even while the launcher cannot
    // fire in this direction.
    state.SetTorpedoMiss(M);
    if (!pWeapon->GetTurret()->CanFireAt(vPath / fPath))
        return false;
    // The box is already doubled: a hull reaching 50 each way has limits of -100 and 100, so M
    // must lie between -25 and 30.
    const bool bInside = 0.25f * box.m_vcMin.z < M && M < 0.3f * box.m_vcMax.z;
    // A change of sign means the aim crossed the lead point between two calls: 40 and then -35
    // give -1400 and fire, although both lie outside the window.
    return bInside || M * fPrevious < -0.001f;
}

} // namespace NAI
