// How a vessel's AI steers to fight: the movement primitives of the
// handlers, ramming, the depth-charge run, the three phases of the attack
// manoeuvre, and the judgements of a stronger enemy and of need of repair.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/ObjectKinds.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "naval/NavalKinds.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace navalaimanoeuvre {

constexpr float kArrival = 20.0f;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kLineOfSightMask = 0x1000;
using namespace objectkind;

float3 Flat(const float3& v)
{
    return {v.x, 0.0f, v.z};
}

// A vector shorter than 1e-6 gives +z instead of a division by zero, so a ship standing exactly on
// its target or aim point still gets a usable direction.
float3 Unit(const float3& v)
{
    const float l = Length(v);
    return l > 1e-6f ? v * (1.0f / l) : float3(0.0f, 0.0f, 1.0f);
}

// A horizontal vector turned by an angle about the vertical.
float3 Turn(const float3& v, float a)
{
    // A positive angle turns +z towards +x: (0, 0, 1) turned by 90 degrees gives (1, 0, 0). The
    // height of the input is dropped.
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, 0.0f, -v.x * s + v.z * c};
}

// A null pointer and a vessel that is no submarine both fail the cast and count as not submerged.
bool IsSubmerged(const CAbstractInteractiveObject* p)
{
    const auto* pSubmarine = dynamic_cast<const CSubmarine*>(p);
    return pSubmarine && pSubmarine->IsSubmerged();
}

} // namespace navalaimanoeuvre

// The other manoeuvres in this file that steer for a point end here. A point that is not finite is
// refused before anything is touched, so the move under way goes on.
void CNavalAI::MoveToPoint(float x, float z, float fSpeed)
{
    CNavalBaseControl* pControl = GetActiveControl();
    if (!pControl || !std::isfinite(x) || !std::isfinite(z))
        return;
    // The stop comes before the new point is handed over, so that it ends the old move and not the
    // one being set up.
    StopControl();
    pControl->MoveToPoint(float3(x, 0.0f, z), false, navalaimanoeuvre::kArrival, 0.0f);
    SetActiveMove(CNavalControl::kRoute, nullptr);
    // A speed below 0.1 means that no speed was asked for, not that the ship should stand still.
    // The manoeuvres in this file pass 0 and so run at free speed.
    if (fSpeed < 0.1f)
        SetFreeSpeed(pControl);
    else
        SetDefaultSpeed(fSpeed);
}

// The control keeps the distance to the target; at distance 0 it closes in.
void CNavalAI::StartTargetManoeuvre(CAbstractInteractiveObject* pTarget, float fDistance)
{
    MoveBehaviorParams record;
    record.m_pTargetObject.Reset(pTarget);
    if (fDistance > 0.0f) {
        record.m_fMinDistance = fDistance;
        SetActiveMove(CNavalControl::kRetreat, &record);
    } else {
        record.m_fMaxDistance = 0.0f;
        SetActiveMove(CNavalControl::kFollow, &record);
    }
    using namespace navalaimanoeuvre;
    const int32_t nTarget = pTarget ? pTarget->GetObjectType() : 0;
    // Only a torpedo boat with m_bSmokeInAttack set lays smoke, and not against another torpedo
    // boat or a kSkerrow. A null target does not prevent the smoke.
    if (m_bSmokeInAttack && m_pNavalObject && m_pNavalObject->GetObjectType() == kTorpedoBoat &&
        (!pTarget || (nTarget != kTorpedoBoat && nTarget != kSkerrow)))
        Smoke(10.0f);
    // The zigzag setting is applied only outside a group; leaders and children keep whatever they
    // had.
    if (m_eAIStatus == StatusCommon)
        SetZigZag(m_bZigZagInAttack);
}

// An unarmed ship runs at where the target will be.
void CNavalAI::RamTarget(CAbstractInteractiveObject* pTarget)
{
    CNavalBaseControl* pControl = GetActiveControl();
    if (!pTarget || !m_pNavalObject || !pControl)
        return;
    const float3 P = m_pNavalObject->GetPosition();
    const float3 T = pTarget->GetPosition();
    const float fSpeed = m_pNavalObject->GetMaxPhysicalSpeed();
    float3 aim = T;
    // The lead is found by repetition: each pass takes the time to the last aim point and moves
    // the target on by that time. With the target 1000 ahead, fleeing at 5 against our 10, the aim
    // goes 1500, 1750, 1875, 1937.5 towards the true meeting at 2000. A target heading within 60
    // degrees of straight at us is aimed at where it is, and so is any target when our top speed
    // is 1 or less, which also keeps the division sound.
    if (fSpeed > 1.0f && Dot(pTarget->GetDirection(), navalaimanoeuvre::Unit(T - P)) > -0.5f)
        for (int i = 0; i < 4; ++i)
            aim = T + pTarget->GetVelocity() * (Length(aim - P) / fSpeed);
    if (Length(T - P) < 200.0f)
        m_pNavalObject->NotifyCrew();
    // The victim must be exempt from obstacle avoidance, or the control would steer round the very
    // ship it should hit. Clearing first leaves the present target as the only exemption.
    pControl->ClearExcludedObstacles();
    pControl->AddExcludedObstacle(pTarget);
    MoveToPoint(aim.x, aim.z, 0.0f);
}

// The first free point from the wanted one back towards the other end.
float3 CNavalAI::FindFreePoint(const float3& vFrom, const float3& vTo, bool bSnap) const
{
    const CNavalBaseControl* pControl = GetActiveControl();
    if (!pControl)
        return navalaimanoeuvre::Flat(vFrom);
    // Snapping asks the control for a point clear of land and skips the search along the line. The
    // y of the float2 it returns is the world z.
    if (bSnap) {
        const float2 p = pControl->ClearPointFromLand(vFrom.x, vFrom.z);
        return {p.x, 0.0f, p.y};
    }
    // With vFrom 1000 ahead and vTo at the ship, the points tried lie 1000, 750, 500 and 250
    // ahead.
    for (const float f : {0.0f, 0.25f, 0.5f, 0.75f}) {
        const float3 q = vFrom + (vTo - vFrom) * f;
        if (pControl->IsPointFree(true, q.x, q.z))
            return navalaimanoeuvre::Flat(q);
    }
    // When all four points are blocked the answer lies beyond vTo, on the side away from vFrom: in
    // the same example 250 behind the ship. This last point is not tested itself.
    return navalaimanoeuvre::Flat(vTo + (vTo - vFrom) * 0.25f);
}

// Does nothing for any vessel but a cutter, so callers need not check the kind first.
void CNavalAI::ForceTorpedoLaunch()
{
    if (!m_pNavalObject || m_pNavalObject->GetNavalType() != NAVAL_TYPE_CUTTER || !m_pAttackControl)
        return;
    // A salvo of zero is raised to one so that there is something to launch; a salvo already
    // ordered keeps its size.
    if (m_pAttackControl->GetTorpedoShots() == 0)
        m_pAttackControl->SetTorpedoShots(1);
    m_pAttackControl->ForceTorpedoLaunch();
}

// The tests by kind come before the test by size and their order matters: a base outclasses every
// ship and an aircraft none, so both must be settled before the torpedo boat rule, which would
// otherwise yield to an aircraft too.
bool CNavalAI::IsOutclassedBy(const CAbstractInteractiveObject* pOther) const
{
    using namespace navalaimanoeuvre;
    if (!pOther || !m_pNavalObject)
        return false;
    const int32_t nOther = pOther->GetObjectType();
    const int32_t nOwn = m_pNavalObject->GetObjectType();
    if (nOther == kIslandBase)
        return true;
    if (nOther == kAirPlane)
        return false;
    if (nOwn == kTorpedoBoat && nOther != kTorpedoBoat)
        return true;
    if (nOwn != kCruiser && nOther == kCruiser)
        return true;
    if (nOwn == kTransport && (nOther == kCruiser || nOther == kDestroyer))
        return true;
    const float r = m_pNavalObject->GetBoundingRadius(), R = pOther->GetBoundingRadius();
    // Two torpedo boats within 2 percent of each other in size are compared by speed instead. A
    // top speed of 30 against 40 is outclassed, since 30 is below 32, while 33 is not.
    if (nOwn == kTorpedoBoat && nOther == kTorpedoBoat && std::fabs(r - R) <= 0.02f * std::max(r, R))
        return m_pNavalObject->GetMaxPhysicalSpeed() < 0.8f * pOther->GetMaxPhysicalSpeed();
    // The margin of 1 percent keeps ships of nearly equal size from fearing each other: a radius
    // of 50 is outclassed by 51 (50.49) but not by 50.3 (49.8).
    return r < 0.99f * R;
}

bool CNavalAI::NeedsRepair() const
{
    CNavalObject* pVessel = m_pNavalObject;
    if (!pVessel)
        return false;
    const auto machines = NavalKind::FromCode(NavalKind::kMachineSection);
    const auto tanks = NavalKind::FromCode(NavalKind::kFuelTank);
    const float I = pVessel->GetInitialHP();
    // The slightest real damage counts: 994 of 1000 hit points asks for repair, 996 does not. A
    // vessel without initial hit points skips this test.
    if (I > 0.0f && pVessel->GetHP() / I < 0.995f)
        return true;
    const float fAverage = pVessel->GetComponentsAverageMaxHP(machines);
    // The weakest machine section is held against the average full strength, so damage to one
    // section is enough even when the hull as a whole passes the test above.
    if (fAverage > 0.001f && pVessel->GetComponentsMinHP(machines) / fAverage < 0.995f)
        return true;
    // A fire in the tanks or machines needs repair even while the hit points are still full.
    return pVessel->IsComponentBurning(tanks) || pVessel->IsComponentBurning(machines);
}

// One drop over a point: the ship passes it and drops when within reach.
void CNavalAI::DepthChargeStep(const float2& vPoint, bool bAgainstTarget)
{
    CNavalBaseControl* pControl = GetActiveControl();
    if (!m_pNavalObject || !pControl)
        return;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    const float3 P = m_pNavalObject->GetPosition();
    const float r = m_pNavalObject->GetBoundingRadius();
    // Without charges, a run against a target ends at once. A run over plain points ends only
    // within two radii of its final position; until then no new move is given and the last one
    // carries on. The y of m_vFinalPosition is the world z.
    if (GetAmmoCount(AttackBomb) <= 0 || m_pNavalObject->IsDead()) {
        const float fToEnd = std::hypot(p.m_vFinalPosition.x - P.x, p.m_vFinalPosition.y - P.z);
        if (fToEnd < 2.0f * r || bAgainstTarget)
            RestoreBehaviorFromMind();
        return;
    }
    // The step is armed either by the start flag or by drops the attack control still wants. Only
    // an armed ship drops, and a drop clears the flag, so one pass does not release a charge on
    // every step.
    const bool bArmed = p.m_bStart || (m_pAttackControl && m_pAttackControl->GetNeedShots(AttackBomb) >= 1);
    const float3 X(vPoint.x, 0.0f, vPoint.y);
    const float d = Length(navalaimanoeuvre::Flat(X - P));
    // The reach is 80 percent of the bounding radius: a ship of radius 50 drops within 40 of the
    // point.
    if (d < 0.8f * r && bArmed) {
        RequestBombDrop();
        p.m_bStart = false;
        return;
    }
    // An armed ship aims one radius past the point so that it runs over it rather than stopping
    // short: 300 away with a radius of 50, it steers for 350. An unarmed one steers for the point
    // itself, and is armed again once it is more than two stop distances away, which gives it room
    // for a new run.
    float3 S = X;
    if (bArmed)
        S = X + navalaimanoeuvre::Unit(navalaimanoeuvre::Flat(X - P)) * r;
    else if (d > 2.0f * m_pNavalObject->stop_distance)
        p.m_bStart = true;
    MoveToPoint(S.x, S.z, 0.0f);
}

// Works in three rings round the target. Beyond the outer one the ship approaches, between the two
// it holds with its weapons bearing, and inside the inner one it runs in or breaks away. Each call
// chooses a fresh point from the present positions, so the phase can change from one call to the
// next.
void CNavalAI::AttackManoeuvre(CAbstractInteractiveObject* pTarget, int32_t eType)
{
    using namespace navalaimanoeuvre;
    if (!pTarget || !m_pNavalObject || !IsAttackTypeIndex(eType == AttackAll ? AttackNone : eType) ||
        eType == AttackNone)
        return;
    const float3 T = pTarget->GetPosition();
    // Depth charges have their own run and use neither ranges nor angles. An order for all weapons
    // also goes this way when the target is submerged and charges are left.
    if (eType == AttackBomb || (eType == AttackAll && IsSubmerged(pTarget) && GetAmmoCount(AttackBomb) > 0)) {
        DepthChargeStep({T.x, T.z}, true);
        return;
    }
    const int32_t nTarget = pTarget->GetObjectType();
    // AttackAll is narrowed to a single type here because the range and the angle below are looked
    // up by type.
    if (eType == AttackAll)
        eType = nTarget == kTorpedoBoat ? AttackLightGun : ChooseBestAttackType(pTarget);
    const NavalType eOwn = m_pNavalObject->GetNavalType();
    float R = GetEngagementRange(eType, nTarget);
    // A cutter does not plan to fight from farther than three quarters of its own look distance.
    if (eOwn == NAVAL_TYPE_CUTTER && m_pFilter)
        R = std::min(R, 0.75f * m_pFilter->GetLookDistance());
    const float theta = IsAttackTypeIndex(eType) ? m_fOptimumAttackAngleTable[eType] : kPi / 2.0f;
    // fi and fo scale the range R into the inner and outer ring. A cruiser against a destroyer
    // with R at 10000 approaches beyond 12000, holds down to 2000 and breaks off below that.
    float fi = 0.5f, fo = 1.0f;
    const bool bBig = nTarget == kDestroyer || nTarget == kCruiser;
    if (eOwn == NAVAL_TYPE_CRUISER) {
        fi = 0.2f;
        fo = bBig ? 1.2f : 1.0f;
    } else if (eOwn == NAVAL_TYPE_DESTROYER && bBig) {
        fo = 1.2f;
    } else if (eOwn == NAVAL_TYPE_CUTTER && nTarget == kTorpedoBoat) {
        fi = 0.4f;
        fo = 1.4f;
    }
    const float3 P = m_pNavalObject->GetPosition();
    const float3 F = Flat(m_pNavalObject->GetDirection());
    const float r = m_pNavalObject->GetBoundingRadius();
    const float d = Length(Flat(T - P));
    const float3 u = Unit(Flat(T - P));
    float3 A = Flat(T);
    const bool bRun = eType == AttackTorpedo && (eOwn == NAVAL_TYPE_CUTTER || eOwn == NAVAL_TYPE_SUBMARINE);
    if (bRun && m_pAttackControl) {
        const float3 lead = Flat(m_pAttackControl->GetTorpedoLeadPoint(pTarget));
        // The aim point weaves along the line from the target to the lead point. The swing is a
        // fifth of the distance, so it is up to 200 either way at 1000 and dies away as the run
        // closes.
        A = lead + Unit(lead - Flat(T)) * (std::sin(CurrentFrame().fGameTime) * d * 0.2f);
        // A player's torpedo run goes on much closer: with R at 2000 the inner ring lies at 100
        // instead of 1000.
        if (IsPlayerVessel())
            fi = 0.05f;
        const float I = m_pNavalObject->GetInitialHP();
        // A vessel below a fifth of its hit points launches at once if its bow is within about 18
        // degrees of the aim point and the line is open. ForceTorpedoLaunch limits this to
        // cutters.
        if (!IsPlayerVessel() && Dot(F, Unit(A - P)) > 0.95f && I > 0.0f && m_pNavalObject->GetHP() / I < 0.2f &&
            m_pNavalObject->HasLineOfSight(A, kLineOfSightMask))
            ForceTorpedoLaunch();
    }
    const float Ro = fo * R, Ri = fi * R;
    // With no torpedo shots ordered, a torpedo attack by a cutter or a player's ship skips
    // approach and hold at any distance and goes straight to the close phase.
    const bool bPending = eType == AttackTorpedo && m_pAttackControl && m_pAttackControl->GetTorpedoShots() == 0 &&
                          (IsPlayerVessel() || eOwn == NAVAL_TYPE_CUTTER);
    const bool bVessel = dynamic_cast<const CNavalObject*>(pTarget) != nullptr;
    const float3 H = Flat(pTarget->GetDirection());
    if (d > Ro && !bPending) {
        // Approach: at the target's bow from the side the kind prefers.
        float fSide = 0.0f;
        const bool bGun = eType == AttackLightGun || eType == AttackFlakGun || eType == AttackHeavyGun;
        if (bGun && (eOwn == NAVAL_TYPE_CRUISER || eOwn == NAVAL_TYPE_DESTROYER))
            fSide = kPi / 3.0f;
        else if (bGun && eOwn == NAVAL_TYPE_TRANSPORT)
            fSide = kPi / 4.0f;
        else if ((eType == AttackTorpedo || eType == AttackAll) && eOwn == NAVAL_TYPE_CRUISER)
            fSide = kPi / 3.0f;
        else if ((eType == AttackTorpedo || eType == AttackAll) && eOwn == NAVAL_TYPE_DESTROYER)
            fSide = kPi / 6.0f;
        float3 S = A;
        const bool bSmall = eOwn == NAVAL_TYPE_CUTTER || eOwn == NAVAL_TYPE_TRAWLER;
        const NavalType eTargetNaval = bVessel ? static_cast<const CNavalObject*>(pTarget)->GetNavalType() : NAVAL_TYPE_ALL;
        // Yields the nearer of two points on either side of the aim, so the ship does not cross
        // the target's path to reach the far one.
        const auto nearerSide = [&](const float3& axis, float fBy) {
            const float3 a = A + axis * fBy, b = A - axis * fBy;
            return Length(a - P) <= Length(b - P) ? a : b;
        };
        // The sideways offset grows with distance: with Ro at 1000 it is about 400 at the outer
        // ring and 600 at 3000, and it stays below 0.8 Ro. The next case serves kinds without a
        // preferred side when the target heads at them within about 26 degrees; they pass 0.7 Ro
        // off its track.
        if (bVessel && bSmall && eTargetNaval == NAVAL_TYPE_CUTTER)
            S = nearerSide(Turn(u, kPi / 2.0f), 0.8f * Ro * d / (Ro + d + 1.0f));
        else if (bVessel && Dot(H, u) < -0.9f && fSide == 0.0f)
            S = nearerSide(Turn(H, kPi / 2.0f), 0.7f * Ro);
        else if (bVessel && fSide != 0.0f) {
            // The line to the target is turned to both sides at full length and the end lying
            // further along the target's heading wins, which puts the ship ahead of it. At 60
            // degrees the point is as far from the target as the ship is now.
            const float3 toTarget = Flat(T - P);
            const float3 a = Turn(toTarget, fSide), b = Turn(toTarget, -fSide);
            S = P + (Dot(a, H) >= Dot(b, H) ? a : b);
        }
        // Tested only once a move is about to be given, because a true answer also resets the
        // control mode.
        if (IsOrderPaused())
            return;
        // The point for a base is pushed clear of land; for any other target the search goes back
        // from the point towards the ship.
        S = FindFreePoint(S, P, pTarget->GetTypeId() == WorldTypeIds::kBase);
        MoveToPoint(S.x, S.z, 0.0f);
        return;
    }
    if (d > Ri && !bPending) {
        // Hold at range with the weapons' best angle to the target.
        float3 V = Turn(u, -theta);
        // For torpedoes the side is taken that runs with the target's heading rather than against
        // it. A destroyer measures its angle from the lead point instead of from the target's
        // present place.
        if (eType == AttackTorpedo) {
            float3 base = u;
            if (eOwn == NAVAL_TYPE_DESTROYER && m_pAttackControl)
                base = Unit(Flat(m_pAttackControl->GetTorpedoLeadPoint(pTarget) - P));
            V = Turn(base, -theta);
            if (Dot(H, V) < 0.0f)
                V = Turn(base, theta);
        } else if (std::cos(theta) < 0.1f) {
            // For weapons that bear roughly abeam (an angle above about 84 degrees) both opposite
            // courses present the target almost alike, so the choice is free. With a clear line of
            // fire the ship keeps the course nearer its bow; with a blocked one it takes the other
            // and turns round.
            const bool bClear = !m_pAttackControl || m_pAttackControl->IsLineOfFireClear(P, T, 0.0f);
            if ((Dot(V, F) >= 0.0f) != bClear)
                V = V * -1.0f;
        }
        // The leg is only six radii long, 300 for a radius of 50, since it sets a heading rather
        // than a destination. Torpedo runs and cutters with rockets steer at the aim point
        // instead.
        float3 S = P + V * (6.0f * r);
        if (bRun || (eOwn == NAVAL_TYPE_CUTTER && eType == AttackRocket))
            S = A;
        if (IsOrderPaused())
            return;
        S = FindFreePoint(S, P, false);
        MoveToPoint(S.x, S.z, 0.0f);
        return;
    }
    if (IsOrderPaused())
        return;
    // Close: a smaller ship or any ship against a transport runs in; a
    // larger one breaks away 45 degrees off its course.
    const float R0 = std::max(1.0f, pTarget->GetBoundingRadius());
    if (nTarget == kTransport || r < 0.99f * R0) {
        StartTargetManoeuvre(pTarget, 0.0f);
        return;
    }
    // Breaking away normally means heading off from the target. A faster target cannot be outrun,
    // so the ship goes past it instead.
    float3 E = u * -1.0f;
    if (pTarget->GetMaxPhysicalSpeed() > m_pNavalObject->GetMaxPhysicalSpeed())
        E = u;
    // Of the two courses 45 degrees to either side, the one nearer the present bow is taken, which
    // keeps the turn small.
    const float3 e1 = Turn(E, -kPi / 4.0f), e2 = Turn(E, kPi / 4.0f);
    E = Dot(e1, F) >= Dot(e2, F) ? e1 : e2;
    const float3 S = FindFreePoint(P + E * 2500.0f, P, false);
    MoveToPoint(S.x, S.z, 0.0f);
}

// While the weapons fire the ship holds its course.
bool CNavalAI::IsOrderPaused()
{
    if (!m_pAttackControl || m_pAttackControl->GetAimingDelay() <= 0.001f)
        return false;
    // This is no mere question: a true answer has already reset the control mode, so the caller
    // must return without giving a move.
    ResetControlMode();
    return true;
}

} // namespace NAI
