// The obstacle avoidance of one steering step: land ahead, other ships
// (predicted ahead in time), giving way, islands, icebergs and coast
// batteries become a correction of the wanted direction, a speed limit and
// the avoidance flags.
#include "ai/AvoidGeometry.h"
#include "ai/CNavalBaseControl.h"

#include "config/ProfileManager.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "platform/os/Random.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace NAI {

using namespace avoid;

namespace {

// The timers here advance by this fixed amount on each call, not by elapsed time, so their limits
// count calls: a limit of 10 is passed on the 34th call (34 * 0.3 = 10.2).
constexpr float kCounterStep = 0.3f;
constexpr uint32_t kMaxExamined = 50;
constexpr float k45Degrees = 0.78539816f;

} // namespace

// What one call gathers and carries between its stages.
struct CNavalBaseControl::AvoidStep {
    // Own position, velocity, heading and wanted direction, in world space.
    float3 P, V, F, D;
    // Own speed, sign of travel (1 ahead, -1 astern), bounding radius, half width and half length.
    float s = 0.0f, g = 1.0f, r = 0.0f, w = 0.0f, l = 0.0f;
    int32_t nType = 0;
    float fTargetDistance = 0.0f;
    // Both keep kNoDistance when land was not probed towards a target, which the later stages read
    // as open water.
    float fLandMin = kNoDistance, fDirect = kNoDistance;
    float fNearest = kNoDistance, fNearestShip = kNoDistance;
    float fLimit = 0.0f, fGiveSpeed = 0.0f;
    float fHister = 1.0f;
    bool bBlocked = false, bDecided = false, bDive = false;
};

// The stages run in a fixed order because they feed each other: the land probe supplies the
// distances and the danger flag AvoidIslands reads, and AvoidShips makes the decision
// UpdateGivingWay acts on. Without an owner it returns at once and leaves the previous step's
// results standing.
bool CNavalBaseControl::ComputeObstacleInfluence(const float3* pTarget)
{
    if (!m_pOwner)
        return false;
    // The weakest computer opponents now and then forget to dodge ships.
    if (CurrentGameOptions().dwAiComplexity == 0 && m_pOwner->GetRelation() == RELATION_ENEMY) {
        m_fAvoidShipsTimer += kCounterStep;
        if (m_fAvoidShipsTimer > 10.0f) {
            // A draw below one half keeps ship avoidance on; the outcome then holds until the
            // timer runs out again. Land and islands are handled either way.
            m_bAvoidShips = float(os::Random::Next()) / float(os::Random::kMax) < 0.5f;
            m_fAvoidShipsTimer = 0.0f;
        }
    }
    AvoidStep step;
    step.P = m_pOwner->GetPosition();
    step.V = m_pOwner->GetVelocity();
    step.F = m_pOwner->GetDirection();
    step.s = Length(step.V);
    // A ship at rest counts as moving ahead.
    step.g = Dot(step.V, step.F) >= 0.0f ? 1.0f : -1.0f;
    step.r = m_pOwner->GetBoundingRadius();
    const float3 half = HalfSizes(*m_pOwner);
    step.w = half.x;
    step.l = half.z;
    step.nType = m_pOwner->GetObjectType();
    step.D = pTarget ? NormalizedOr(Horizontal(*pTarget - step.P), step.F) : step.F;
    step.fTargetDistance = pTarget ? Length(*pTarget - step.P) : 0.0f;
    // Distances are divided by this time to get speed limits, so it must not be zero.
    step.fHister = std::max(m_fRotatingHisterTime, 0.001f);

    ProbeLandAhead(pTarget, step);

    // The stages work on this copy; m_fCurrMaximumSpeed keeps the incoming limit until the end,
    // because AvoidShip derives its speed floor from it.
    step.fLimit = m_fCurrMaximumSpeed;
    m_vObstaclesInfluence = float3(0.0f, 0.0f, 0.0f);
    m_fMinCollisionTime = 1000.0f;
    m_bShipTooClose = false;
    step.fGiveSpeed = m_fNavalMaximumSpeed * 0.3f;

    if (m_bAvoidShips)
        AvoidShips(pTarget, step);
    // Set on every call, so the offset returns to 0 as soon as no ship asks for a dive.
    if (step.nType == kTypeSubmarine)
        if (auto* pSubmarine = dynamic_cast<CSubmarine*>(m_pOwner))
            pSubmarine->SetDepthOffset(step.bDive ? 3.0f : 0.0f);
    UpdateGivingWay(step);
    AvoidIslands(pTarget, step);

    m_fCurrMaximumSpeed = step.fLimit;
    m_fNearestObstacleDist = step.fNearest;
    UpdateObstacleNear(step.fNearest);
    return step.bBlocked;
}

// Distances towards a target are measured on every call, but the danger flag is renewed only once
// its timer has passed 1, which at 0.3 a call means every fourth call. In between, the flag keeps
// its last value.
void CNavalBaseControl::ProbeLandAhead(const float3* pTarget, AvoidStep& step)
{
    const bool bLandAny = EnvironmentHasIslands() || IslandsOrIcebergsRegistered();
    const float fStop = m_pOwner->stop_distance;
    const float fStopD = fStop * 1.5f;
    float fFirst = kNoDistance;
    if (bLandAny && pTarget) {
        const float fRay = GetLandDistance(*pTarget, 0.0f, false);
        step.fDirect = GetLandDistance(*pTarget, 0.0f, true);
        step.fLandMin = std::min({kNoDistance, fRay, step.fDirect});
        if (m_fLandDangerEstimateTime > 1.0f) {
            m_bLandDanger = false;
            // With a stop distance of 200 the danger zone is 300 by default, 400 for the large
            // types and destroyers, and 600 for torpedo boats.
            float fDanger = fStopD;
            if (step.nType == kTypeCruiser || step.nType == kTypeDestroyer || step.nType == kTypeAuxiliaryCruiser ||
                step.nType == kTypeTransport)
                fDanger = fStop * 2.0f;
            else if (step.nType == kTypeTorpedoBoat)
                fDanger = fStop * 3.0f;
            if (GetLandDistance(*pTarget, fDanger, false) < fDanger)
                m_bLandDanger = true;
            m_fLandDangerEstimateTime = 0.0f;
        }
        fFirst = fRay;
    } else if (m_fLandDangerEstimateTime > 1.0f) {
        m_bLandDanger = false;
        // Without a target, or with no land registered, the probe starts from the ship's own
        // position and runs only when the timer is due; on the other calls no land distance enters
        // fNearest.
        const float d = GetLandDistance(step.P, fStopD, false);
        if (d < fStopD)
            m_bLandDanger = true;
        m_fLandDangerEstimateTime = 0.0f;
        fFirst = d;
    }
    m_fLandDangerEstimateTime += kCounterStep;
    step.fNearest = std::min(kNoDistance, fFirst);
}

void CNavalBaseControl::AvoidShips(const float3* pTarget, AvoidStep& step)
{
    // Kept between calls (per thread: the AI may run on the physics task),
    // so a step allocates nothing once it has seen its busiest waters.
    thread_local WorldObjectRegistry::ObjectArray ships;
    ships.clear();
    // Half the edge of the search box: with a pass distance of 100, no enemy distance and a half
    // length of 75 it is 400 + 750 + 200 = 1350.
    const float h = m_fGlobalObstaclesPassDistance * 4.0f + m_fEnemyAvoidingDist + step.l * 10.0f + 200.0f;
    CollectObjectsInBox(WorldTypeIds::kNaval, step.P - float3(h, h, h), step.P + float3(h, h, h), ships, kMaxExamined);
    for (CAbstractInteractiveObject* pObject : ships) {
        auto* pShip = dynamic_cast<CNavalObject*>(pObject);
        if (!pShip || pShip == m_pOwner || IsExcludedObstacle(pShip) || IgnoresSmallEnemy(pShip))
            continue;
        AvoidShip(pTarget, *pShip, step);
    }
}

// Works in the other ship's frame, where its hull is a rectangle along z, and builds a push away
// from it. The push reaches the influence only if contact is near or we already give way; the
// proximity flags and nearest distances are updated before those exits.
void CNavalBaseControl::AvoidShip(const float3* pTarget, CNavalObject& other, AvoidStep& step)
{
    const float3 Q = other.GetPosition(), Vo = other.GetVelocity(), Fo = other.GetDirection();
    if (!std::isfinite(Q.x) || !std::isfinite(Q.y) || !std::isfinite(Q.z))
        return;
    const float so = Length(Vo), ro = other.GetBoundingRadius();
    const float3 halfO = HalfSizes(other);
    const float wo = halfO.x, lo = halfO.z, ho = 2.0f * halfO.y;
    const float dist = Length(step.P - Q);
    if (dist < 2.0f * step.r)
        m_bShipTooClose = true;
    // The other moves on for half the time we need to cover the distance.
    float4x3 M = other.GetWorldMatrix();
    // At 600 units and a speed of 10 we need 60 seconds, so the other is moved on by 30 seconds of
    // its velocity. Below 0.01 the division would explode, and the present position is used.
    if (step.s >= 0.01f)
        M.SetTranslation(M.Translation() + Vo * (dist / step.s * 0.5f));
    // Must come before the height test: once the submarine is deep enough to be skipped there, the
    // dive request would otherwise lapse and bring it up again.
    if (step.nType == kTypeSubmarine && lo + 100.0f > dist)
        step.bDive = true;
    if (std::fabs(step.P.y - Q.y) > ho * 0.5f)
        return;

    const float fPass = GetPassDistanceFor(&other);
    // A ship adds this push only if it is nearer than those that pushed before it, so the sum
    // depends on the order of the list. A pass distance of 300 at 150 units gives a strength of
    // about 2.
    if (lo < fPass && dist < step.fNearestShip) {
        m_vObstaclesInfluence +=
            NormalizedOr(NormalizedOr(step.P - Q, float3(0.0f, 0.0f, 0.0f)) + step.F, float3(0.0f, 0.0f, 0.0f)) *
            (fPass / (dist + 0.001f));
        step.fNearestShip = dist;
    }

    const float3 p = LocalPoint(M, step.P);
    const float lx = p.x, lz = p.z;
    bool bInside = false;
    if (pTarget) {
        const float3 t = LocalPoint(M, *pTarget);
        // The target counts as inside when it lies in the other's rectangle widened by our half
        // length and lengthened by our half width.
        bInside = std::fabs(t.x) < wo + step.l && std::fabs(t.z) < lo + step.w;
    }
    if (m_bDebugDraw) {
        DebugObstacleShape shape;
        shape.eKind = DebugObstacleShape::kRectangle;
        shape.vCenter = Q;
        shape.vSize = float2(2.0f * wo, 2.0f * lo);
        shape.mPlacement = M;
        RecordDebugShape(shape);
    }

    // Signed distance beyond the hull's side, 0 between the sides: with a half width of 10, lx =
    // 25 gives 15, lx = -25 gives -15 and lx = 4 gives 0. ez does the same for the ends.
    const float ex = lx > wo ? lx - wo : (lx < -wo ? lx + wo : 0.0f);
    const float ez = lz > lo ? lz - lo : (lz < -lo ? lz + lo : 0.0f);
    const float B = (step.nType == kTypeCruiser || step.nType == kTypeAuxiliaryCruiser || step.nType == kTypeTransport)
                        ? 360.0f
                        : (step.nType == kTypeDestroyer ? 240.0f : 100.0f);
    const float fz = LocalDirection(M, step.F).z;
    float c = 1.0f, dEdge = 0.0f, cosBearing = 0.0f;
    // The bearing of the nearest point of the other's hull weighs the push.
    const auto bearing = [&](const float3& W) {
        cosBearing = std::cos(GetBearingOfPoint(W));
        c = cosBearing * step.g;
        // A moving ship close by keeps at least half weight even when it is abaft. This reads
        // dEdge by reference, so dEdge must be set before the call.
        if (so > 3.0f && lo + step.l > dEdge)
            c = std::max(c, 0.5f);
    };

    // Stays zero when our centre lies within the other's rectangle and the crossing case does not
    // apply.
    float3 rep(0.0f, 0.0f, 0.0f);
    bool bCrossing = false;
    if (pTarget && so < 9.0f && std::fabs(lx) < 1.7f * (ro + step.r) && std::fabs(lz) < ro + step.r) {
        // Running along a slow ship's axis without having cleared its far end counts as crossing;
        // lying straight off its bow or stern does not.
        bCrossing = (lz < ro && fz > 0.15f) || (lz > -ro && fz < -0.15f);
        if (std::fabs(lz) > ro && std::fabs(lx) < wo + step.w)
            bCrossing = false;
    }
    if (bCrossing) {
        // The cube makes this push rise much faster than the squared ones below. cosBearing stays
        // 0 in this branch, so a crossing ship neither starts giving way nor lowers the speed
        // limit.
        const float v = (B + lo + step.l) * 0.55f / (ex + SignOf(ex));
        const float m = 2.0f * std::fabs(v * v * v);
        rep = float3(0.0f, 0.0f, m * SignOf(fz)) - LocalDirection(M, step.D);
        dEdge = std::fabs(ex);
    } else if (std::fabs(ex) > 0.001f && std::fabs(ez) <= 0.001f) {
        dEdge = std::fabs(ex);
        bearing(WorldPoint(M, float3(wo * SignOf(ex), 0.0f, lz)));
        const float H = std::max(step.l, step.l + c * B + 2.0f * lo);
        // The square falls off quickly and keeps the sign of ex, so the push points outwards on
        // either side: H = 420 gives 231 / 21 = 11 and a push of 121 at ex = 20, and -121 at ex =
        // -20.
        const float v = H * 0.55f / (ex + SignOf(ex));
        const float m = v * std::fabs(v);
        rep = float3(m, 0.0f, 0.0f);
        // The push leans up to 45 degrees towards the nearer end of the hull, except when meeting
        // a moving ship nearly head-on, where it stays square to the side.
        if (!(Dot(Fo, step.F) <= -0.75f && so >= 5.0f)) {
            const float theta = lo > 1e-3f ? SignOf(ex) * (lz / lo) * -k45Degrees : 0.0f;
            rep = float3(std::cos(theta), 0.0f, -std::sin(theta)) * m;
        }
    } else if (std::fabs(ez) > 0.001f && std::fabs(ex) <= 0.001f) {
        dEdge = std::fabs(ez);
        bearing(WorldPoint(M, float3(lx, 0.0f, lo * SignOf(ez))));
        // A ship behind our motion has a negative c, which can shrink the reach to nothing: B =
        // 360, lo = 60 and l = 30 give 510 dead ahead but 0 dead astern.
        const float H = std::max(0.0f, c * B + 2.0f * lo + step.l);
        const float v = H * 0.55f / (ez + SignOf(ez));
        const float m = v * std::fabs(v);
        const float theta = wo > 1e-3f ? SignOf(ez) * (lx / wo) * -k45Degrees : 0.0f;
        rep = float3(std::sin(theta), 0.0f, std::cos(theta)) * m;
    } else if (std::fabs(ex) > 0.001f && std::fabs(ez) > 0.001f) {
        const float dd = std::sqrt(ex * ex + ez * ez);
        dEdge = dd;
        bearing(WorldPoint(M, float3(wo * SignOf(ex), 0.0f, lo * SignOf(ez))));
        const float H = std::max(0.0f, c * B + 2.0f * lo + step.l);
        // Off a corner the push runs along the line from it with length q squared: H = 200 at
        // offsets 6 and 8 gives q = 110 / 11 = 10, so a push of (60, 0, 80).
        const float q = H * 0.55f / (dd + 1.0f);
        rep = float3(ex, 0.0f, ez);
        if (dd > 0.001f)
            rep = rep * (q * q / dd);
    }

    float fScale = 1.25f;
    if (step.nType == kTypeTorpedoBoat)
        fScale = 1.0f;
    // Tested last, so a cutter's scale also overrides the torpedo boat's.
    if (other.GetNavalType() == NAVAL_TYPE_CUTTER)
        fScale = 2.0f;
    const Encounter enc = PredictEncounter(&other, fScale, true);
    // An imminent contact allows reversing again even if it was switched off; nothing in this step
    // takes that back.
    if (enc.fTime < 10.0f)
        m_bReversEnable = true;
    m_fMinCollisionTime = std::min(m_fMinCollisionTime, enc.fTime);
    if ((so < 3.0f || Dot(Fo, step.F) < -0.75f) && m_fGlobalObstaclesPassDistance < 1.0f)
        step.fNearest = std::min(step.fNearest, enc.fClosest);

    if (pTarget) {
        // With no predicted contact a stronger push is needed before the target counts as blocked.
        const float fThreshold = enc.fClosest > 100000.0f ? 2.5f : 1.0f;
        if (bInside && Length(rep) > fThreshold)
            step.bBlocked = true;
        float qd = step.fTargetDistance;
        if (step.nType == kTypeTorpedoBoat)
            qd += step.r;
        // Both additions can apply: a fast torpedo boat of radius 20 with 200 units to go compares
        // 240 with the distance to the hull. This holds only for the last node of a route.
        if (m_pOwner->GetMaxPhysicalSpeed() > 27.0f)
            qd += step.r;
        // The target is reached before this ship matters.
        if (!step.bBlocked && m_dWayNodes.GetSize() < 2 && qd < dEdge)
            rep = float3(0.0f, 0.0f, 0.0f);
    }

    // The first ship forward of the beam that demands it decides for the whole step, and its speed
    // sets the pace we drop to.
    if (!step.bDecided && cosBearing > 0.0f) {
        step.bDecided = NeedGiveWay(&other, m_bGivingWay, dist);
        if (step.bDecided)
            step.fGiveSpeed = so * 0.3f;
    }

    if (!(enc.fTime <= m_fRotatingHisterTime || m_bGivingWay))
        return;
    // Reached without a near contact only while giving way; with no target, ships more than about
    // 53 degrees off the bow are then left out.
    if (enc.fTime > m_fRotatingHisterTime && !pTarget && GetNavalType() != NAVAL_TYPE_CUTTER && cosBearing < 0.6f)
        return;
    if (enc.fClosest > 100000.0f) {
        rep = rep * 0.7f;
        const float L = Length(rep);
        // Compresses strong pushes when no contact is predicted: a length of 1.2 becomes 0.6 and
        // 30 becomes 3. At 0.3 both formulas agree, so there is no jump.
        if (L > 0.3f)
            rep = rep * (1.0f / L) * (std::sqrt(L * 3.3333333f) * 0.3f);
    }
    const float3 world = WorldDirection(M, rep);
    m_vObstaclesInfluence += world;
    if (cosBearing * step.g > 0.0f && Length(world) > 0.2f) {
        // Clear water between our bow and the hull. With 200 to the hull, dead ahead, and a half
        // length of 60 it is 140; over 20 seconds that allows a speed of 7.
        const float cs = dEdge - cosBearing * step.l;
        float fLimit = std::min(step.fLimit, cs / step.fHister);
        const bool bStop = cs < 50.0f || (GetNavalType() != NAVAL_TYPE_CUTTER && enc.fTime < m_fRotatingHisterTime);
        if (!(ro + step.r > step.fNearest))
            fLimit = std::max(fLimit, m_fCurrMaximumSpeed * 0.5f);
        fLimit = std::max(fLimit, 1.5f);
        // Comes after the floors, which would otherwise lift the full stop again.
        if (so > 5.0f && bStop)
            fLimit = 0.0f;
        step.fLimit = fLimit;
    }
}

void CNavalBaseControl::UpdateGivingWay(AvoidStep& step)
{
    if (step.bDecided) {
        // The speed is taken only on entering the state, so later decisions do not change it while
        // it lasts.
        if (!m_bGivingWay)
            m_fGivingWaySpeed = step.fGiveSpeed;
        m_bGivingWay = true;
        m_fGivingWayTimer = 0.0f;
    } else {
        m_fGivingWayTimer += kCounterStep;
        // Giving way outlasts its cause to avoid flickering: with a hold time of 2 it ends on the
        // seventh call without a new decision.
        if (m_fGivingWayTimer > m_fGivingWayHisterTime)
            m_bGivingWay = false;
    }
    if (m_bGivingWay)
        step.fLimit = std::min(step.fLimit, m_fGivingWaySpeed);
}

void CNavalBaseControl::AvoidIslands(const float3* pTarget, AvoidStep& step)
{
    thread_local WorldObjectRegistry::ObjectArray objects;
    objects.clear();
    const float h = m_fGlobalObstaclesPassDistance * 4.0f + step.l * 10.0f + 500.0f;
    const float3 lo = step.P - float3(h, h, h), hi = step.P + float3(h, h, h);
    uint32_t n = CollectObjectsInBox(WorldTypeIds::kIsland, lo, hi, objects, kMaxExamined);
    // Objects below this index are islands; the later calls append, so the index tells them apart
    // in the loop. The three kinds share one budget of kMaxExamined.
    const size_t nIslands = objects.size();
    n += CollectObjectsInBox(WorldTypeIds::kIceberg, lo, hi, objects, kMaxExamined - n);
    const float fBatteryDistance = m_fEnemyAvoidDistanceTable[OBJECT_TYPE_COAST_ARTILLERY];
    if (fBatteryDistance > 60.0f && !m_bLandDanger)
        CollectCoastArtillery(objects, kMaxExamined - n);
    const float fToTarget = pTarget ? Length(*pTarget - step.P) : 0.0f;
    for (size_t i = 0; i < objects.size(); ++i) {
        const CAbstractInteractiveObject* pObject = objects[i];
        if (IsExcludedObstacle(pObject))
            continue;
        const float3 ck = pObject->GetPosition();
        if (!std::isfinite(ck.x) || !std::isfinite(ck.z))
            continue;
        const bool bBattery = pObject->GetObjectType() == OBJECT_TYPE_COAST_ARTILLERY;
        const bool bIsland = i < nIslands;
        const float R = bBattery ? fBatteryDistance
                                 : pObject->GetBoundingRadius() + m_fGlobalObstaclesPassDistance * 0.5f;
        const float3 away = Horizontal(step.P - ck);
        const float dk = std::max(Length(away), 0.001f);
        const float3 n = NormalizedOr(away, step.F * -1.0f);
        // Land acts out to four times its radius, a battery only within its avoid distance.
        if (dk > 4.0f * R || (bBattery && dk > R))
            continue;
        bool bPushOff = false;
        if (pTarget) {
            // The target comes first; an island no land ray strikes lies off our way.
            if (fToTarget < dk - R)
                continue;
            if (step.r > m_fGlobalObstaclesPassDistance && step.fLandMin > 100000.0f && bIsland)
                continue;
            // When set, the object's centre lies beyond a target with a clear line to it, and the
            // sideways push is left out; the speed limit below can still apply.
            bPushOff = step.fDirect > 100000.0f && dk > fToTarget;
        }
        const float cf = std::max(0.0f, Dot(step.F, n * -1.0f));
        // An object dead ahead weighs half as much again as one abeam: R = 400 at 600 units gives
        // 0.9 ahead and 0.6 abeam.
        float I = (1.0f + cf * 0.5f) * (1.0f / dk) * R * 0.9f;
        // Land struck within ten own radii raises the push up to tenfold: radius 50 and land at
        // 200 multiply it by 2.5.
        if (step.fLandMin < 10.0f * step.r)
            I = I * 10.0f * step.r / std::max(step.fLandMin, step.r);
        // Squaring only above 1 sharpens strong pushes without weakening the faint ones.
        if (I > 1.0f)
            I = I * I;
        if (!bPushOff) {
            // The push halves the angle between our heading and straight away from the object.
            // Dead ahead the two cancel, and it points straight back instead.
            const float3 sum = step.F + n;
            m_vObstaclesInfluence += (Length(sum) < 0.001f ? n : Normalize(sum)) * I;
        }
        // Slows only when the bow points into the object's angular width: R = 400 at 600 units,
        // with no pass distance, gives about 34 degrees to either side. The min keeps rounding
        // from pushing acos out of its range.
        if (I > 1.0f && !bBattery &&
            std::acos(std::min(cf, 1.0f)) < std::atan((m_fGlobalObstaclesPassDistance * 0.5f + R) / dk))
            step.fLimit = std::min(step.fLimit, dk / step.fHister);
    }
}

} // namespace NAI
