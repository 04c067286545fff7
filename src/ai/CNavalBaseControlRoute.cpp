// The route: adding and reaching way nodes, following them frame by frame,
// the course check that re-plans around islands, trimming, and the point
// tests used to place waypoints in free water.
#include "ai/CNavalBaseControl.h"

#include "ai/CObstacleMap.h"
#include "ai/CWavePathFinder.h"
#include "naval/CNavalObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

float HorizontalDistance(const float3& a, const float3& b) { return Length(float2(a.x - b.x, a.z - b.z)); }
float3 Flat(const float3& v) { return float3(v.x, 0.0f, v.z); }

// Distance of a point from the line through a and b, in the horizontal plane.
float DistanceFromLine(const float3& p, const float3& a, const float3& b)
{
    const float2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float l = Length(ab);
    // When both points coincide there is no line, so the distance to that point is returned.
    if (l < 1e-6f)
        return Length(ap);
    // The line is endless in both directions, so PruneWayNodes tests separately that the point
    // lies between the ends. For (0,0) to (100,0) and point (40,15) this is 1500 / 100, or 15.
    return std::fabs(ab.x * ap.y - ab.y * ap.x) / l;
}

} // namespace

void CNavalBaseControl::AddWayNode(const float3& vPosition, const float3& vDirection, float fTolerance, float fTime)
{
    WayNode node = WayNode::WayNodeAt(vPosition, WayNode::kOrdinary, fTime);
    node.m_fMaxError = fTolerance;
    node.m_vDirection = vDirection;
    AI::CWavePathFinder::AppendNode(m_dWayNodes, node);
    m_eMoveType = kMoveNormal;
    // A new leg is checked against the islands in the very next frame.
    if (EnvironmentHasIslands())
        m_fCourseCheckTime = 1.01f;
}

void CNavalBaseControl::MoveToPoint(const float3& vPosition, bool bExact, float fTolerance, float fTime)
{
    WayNode node = WayNode::WayNodeAt(vPosition, bExact ? WayNode::kExact : WayNode::kOrdinary, fTime);
    node.m_fMaxError = fTolerance;
    AI::CWavePathFinder::AppendNode(m_dWayNodes, node);
    // A turn on the spot is left for UpdateMoveType to end, which also resets its timer;
    // AddWayNode overrides it at once.
    if (m_eMoveType != kMoveTurnOnSpot)
        m_eMoveType = kMoveNormal;
    if (EnvironmentHasIslands())
        m_fCourseCheckTime = 1.01f;
}

void CNavalBaseControl::SetCourse(const float3& vPosition, float fTolerance, float fTime)
{
    // As a point to move to, for the control's kind, but of state 0.
    const uint32_t dwBefore = m_dWayNodes.GetSize();
    MoveToPoint(vPosition, false, fTolerance, fTime);
    // Relabels only if the list really grew; otherwise the state of an older node would be
    // overwritten.
    if (m_dWayNodes.GetSize() > dwBefore)
        m_dWayNodes[m_dWayNodes.GetSize() - 1].m_eState = WayNode::kIntermediate;
}

void CNavalBaseControl::CopyWayNodes(const ARRAY<WayNode>* pNodes)
{
    if (!pNodes)
        return;
    // Built aside and moved in afterwards, so the source may even be the control's own list. An
    // empty source clears the route, while null leaves it alone.
    ARRAY<WayNode> copy;
    for (const WayNode& node : *pNodes)
        AI::CWavePathFinder::AppendNode(copy, node);
    m_dWayNodes = std::move(copy);
}

bool CNavalBaseControl::IsPointReached(const float2& vPoint, float fRadius) const
{
    if (!m_pOwner)
        return false;
    // A tolerance of about zero means the default: the bounding radius, but at least 20.
    if (fRadius < 0.01f)
        fRadius = std::max(20.0f, m_pOwner->GetBoundingRadius());
    const float3 p = m_pOwner->GetPosition();
    return Length(float2(p.x - vPoint.x, p.z - vPoint.y)) < fRadius;
}

// With a route, each frame checks the course when due, steers toward the first node and drops it
// once finished. The route is discarded last if the check failed. Without nodes the ship holds its
// position.
void CNavalBaseControl::FollowWayNodes(float fStep)
{
    if (m_dWayNodes.IsEmpty()) {
        HoldPosition();
        return;
    }
    bool bOk = true;
    // A fast ship backing away from land is not given a new plan in the middle of the manoeuvre.
    const bool bFastAsternNearLand =
        m_bLandDanger && IsMovingBackwards() && m_pOwner && m_pOwner->GetMaxPhysicalSpeed() > 27.0f;
    if (m_fCourseCheckTime > 1.0f && !bFastAsternNearLand) {
        // Planned points go stale as the ship moves. They are dropped before CheckCourse, so that
        // any new plan leads to the real nodes; groups refresh twice as often.
        if ((m_fCourseRefreshTime > 3.0f && IsGroupControl()) || m_fCourseRefreshTime > 6.0f) {
            DropPathPoints();
            m_fCourseRefreshTime = 0.0f;
        }
        bOk = CheckCourse();
        PruneWayNodes();
        m_fCourseCheckTime = 0.0f;
    }
    m_fCourseCheckTime += fStep;
    m_fCourseRefreshTime += fStep;
    if (!m_dWayNodes.IsEmpty()) {
        // A copy, so the node handed to SteerToNode does not depend on the list.
        const WayNode first = m_dWayNodes[0];
        if (SteerToNode(first))
            RemoveFirstWayNode();
    }
    // Done after steering, so the ship still takes one step toward the old node; the next frame
    // holds position.
    if (!bOk)
        ClearWayNodes();
}

// Samples the straight leg to the first node and, if it is blocked, re-plans to the first node
// that is free and can be reached. False makes FollowWayNodes discard the whole route.
bool CNavalBaseControl::CheckCourse()
{
    if (m_dWayNodes.IsEmpty() || !m_pOwner)
        return false;
    const float3 p = m_pOwner->GetPosition();
    const float3& goal = m_dWayNodes[0].m_vPosition;
    const float L = HorizontalDistance(goal, p);
    if (!(L >= 0.001f))
        return false;
    const uint32_t n = CourseSampleCount(L);
    const float2 u((goal.x - p.x) / L, (goal.z - p.z) / L);
    bool bFree = true;
    for (uint32_t i = 0; i < n && bFree; ++i) {
        // Samples start at the ship and stop one interval short of the goal; the goal itself is
        // tested only in the loop below.
        const float s = float(i) * (L / float(n));
        bFree = IsPointFree(false, p.x + u.x * s, p.z + u.y * s);
    }
    if (bFree)
        return true;
    for (uint32_t i = 0; i < m_dWayNodes.GetSize(); ++i) {
        const float3& node = m_dWayNodes[i].m_vPosition;
        if (IsPointFree(false, node.x, node.z) && ReplanTo(i, p))
            return true;
    }
    return false;
}

uint32_t CNavalBaseControl::CourseSampleCount(float fLength)
{
    // One sample per 50 of length, rounded up: 1230 gives 25. A NaN length fails the comparison
    // below and yields 1.
    const float n = std::ceil(fLength * 0.02f);
    // The island map is 100000 across: a longer leg (a damaged saved node)
    // gains nothing from finer samples.
    constexpr float kMostSamples = 4096.0f;
    return n >= 1.0f ? static_cast<uint32_t>(std::min(n, kMostSamples)) : 1u;
}

float CNavalBaseControl::ReplanClearance(uint32_t k, uint32_t m, float r) const
{
    // ReplanTo keeps m between 4 and 8, so the divisor is at least 2. With r 200 and m 5 the steps
    // are 200, 153, 107, 60 and, for the last k, 0.
    const float f = float(k) / float(m - 2);
    return f > 1.001f ? 0.0f : (1.0f - f) * r + f * 60.0f;
}

bool CNavalBaseControl::ReplanTo(uint32_t dwNode, const float3& vFrom)
{
    AI::CObstacleMap* pMap = GetObstacleMap();
    if (!pMap)
        return false;
    const float r = GetSafeDistance();
    const float3& goal = m_dWayNodes[dwNode].m_vPosition;
    ARRAY<WayNode> path;
    const auto plan = [&](float fClearance) {
        // Emptied before each attempt, so that nothing from a failed one ends up in the route.
        path.SetSize(0);
        return pMap->FindPath(path, fClearance, vFrom.x, vFrom.z, goal.x, goal.z);
    };
    bool bFound = plan(r);
    // Narrow the clearance step by step, down to 60 and at last to none.
    const uint32_t m = static_cast<uint32_t>(std::clamp(std::floor(r * 0.025f), 4.0f, 8.0f));
    for (uint32_t k = 0; k < m && !bFound; ++k)
        bFound = plan(ReplanClearance(k, m, r));
    if (!bFound)
        return false;
    // Nodes from dwNode on are kept behind the planned path and the ones before it are given up.
    // On failure the function has already returned with the route untouched.
    for (uint32_t i = dwNode; i < m_dWayNodes.GetSize(); ++i)
        AI::CWavePathFinder::AppendNode(path, m_dWayNodes[i]);
    // The reference goal points into the old list, so it must not be used after this move.
    m_dWayNodes = std::move(path);
    return true;
}

void CNavalBaseControl::DropPathPoints()
{
    // In place: the route is trimmed every few seconds and need not allocate.
    for (uint32_t i = m_dWayNodes.GetSize(); i-- > 0;)
        if (m_dWayNodes[i].m_bPathPoint)
            m_dWayNodes.RemoveAt(i);
}

bool CNavalBaseControl::PruneWayNodes()
{
    if (m_dWayNodes.GetSize() < 2 || !m_pOwner)
        return false;
    bool bRemoved = false;
    const float3 p = m_pOwner->GetPosition();
    // Smoothing: path points that lie nearly on the line from the previous
    // kept point to the next one are dropped.
    float3 q = p;
    for (uint32_t i = 0; i < m_dWayNodes.GetSize();) {
        const WayNode& node = m_dWayNodes[i];
        const bool bLast = i + 1 == m_dWayNodes.GetSize();
        if ((i == 0 || node.m_eState == WayNode::kIntermediate) && !bLast) {
            const float3& a = node.m_vPosition;
            const float3& b = m_dWayNodes[i + 1].m_vPosition;
            const float2 ab(b.x - a.x, b.z - a.z), aq(q.x - a.x, q.z - a.z);
            // The dot product is negative only if the point lies between its neighbours rather
            // than at a turn back. From (0,0) by (100,10) to (200,0) the offset is 10, so the
            // middle point goes.
            if (HorizontalDistance(q, b) >= 0.01f && Dot(ab, aq) < 0.0f && DistanceFromLine(a, q, b) < 20.0f) {
                // The references into the list are stale after this, hence the direct continue; i
                // now names the next node and q stays the last kept point.
                m_dWayNodes.RemoveAt(i);
                bRemoved = true;
                continue;
            }
        }
        q = node.m_vPosition;
        ++i;
    }
    if (m_dWayNodes.GetSize() >= 2 && Length(m_dWayNodes[1].m_vPosition - m_dWayNodes[0].m_vPosition) < 1.0f) {
        RemoveFirstWayNode();
        bRemoved = true;
    }
    if (m_dWayNodes.GetSize() >= 2) {
        const WayNode a = m_dWayNodes[0];
        const float3 A = Flat(a.m_vPosition), B = Flat(m_dWayNodes[1].m_vPosition), P = Flat(p);
        const float fAB = Length(B - A), fAP = Length(A - P);
        const float H = IsGroupControl() ? GetSafeDistance() : 100.0f;
        // Considers passing the first node when the ship is nearer to the second than the first
        // is, or is close to the first. Exact nodes are exempt.
        if ((fAB > Length(B - P) || H > fAP) && a.m_eState != WayNode::kExact) {
            const float c = Dot(A - P, B - A) / (fAB * fAP + 0.001f);
            // K is the ship's distance from the line of the next leg. With the ship 50 away at 30
            // degrees to the leg, K is 25, which is under a fifth of a 200 leg, so the first node
            // is dropped.
            const float K = fAP * std::sqrt(std::max(0.0f, 1.0f - c * c));
            if (K < 0.2f * fAB || K < 20.0f) {
                RemoveFirstWayNode();
                bRemoved = true;
            }
            if (fAP < 0.5f * fAB && IsGroupControl() && a.m_eState == WayNode::kIntermediate && !m_dWayNodes.IsEmpty()) {
                RemoveFirstWayNode();
                bRemoved = true;
            }
        }
    }
    // Skip ahead past path points the ship has already come level with.
    int32_t nLast = -1;
    for (uint32_t i = 0; i < m_dWayNodes.GetSize(); ++i) {
        const float3& v = m_dWayNodes[i].m_vPosition;
        if (m_dWayNodes[i].m_eState != WayNode::kIntermediate)
            continue;
        // The ship counts as level with a point once it is nearer to it than the node before it
        // is.
        const bool bBehind = i > 0 && HorizontalDistance(m_dWayNodes[i - 1].m_vPosition, v) >
                                          Length(float3(v.x, 0.0f, v.z) - p);
        if (IsPointReached(float2(v.x, v.z), 0.0f) || bBehind)
            nLast = int32_t(i);
    }
    // Removes everything up to the farthest passed point; with nLast still -1 the loop does
    // nothing.
    for (int32_t i = 0; i <= nLast; ++i) {
        RemoveFirstWayNode();
        bRemoved = true;
    }
    return bRemoved;
}

float2 CNavalBaseControl::GetTargetPoint() const
{
    if (!m_dWayNodes.IsEmpty()) {
        const float3& last = m_dWayNodes[m_dWayNodes.GetSize() - 1].m_vPosition;
        return {last.x, last.z};
    }
    // Without a route the target is the ship's own position, or the origin when there is no owner.
    const float3 p = m_pOwner ? m_pOwner->GetPosition() : float3();
    return {p.x, p.z};
}

bool CNavalBaseControl::IsPointFree(bool bProbeLand, float x, float z) const
{
    AI::CObstacleMap* pMap = GetObstacleMap();
    // The map is asked only when the environment has islands; with neither map nor land probes a
    // point counts as free.
    if (pMap && EnvironmentHasIslands() && pMap->IsPointBlocked(GetSafeDistance(), x, z))
        return false;
    if (bProbeLand && IslandsOrIcebergsRegistered()) {
        for (int i = 0; i < 4; ++i) {
            // The signs run through the four corners of a square reaching 60 to each side, and
            // each is probed straight down from height 200 to 0.
            const float s1 = (i % 2) ? -1.0f : 1.0f, s2 = ((i / 2) % 2) ? -1.0f : 1.0f;
            if (ProbeLand(float3(x + s1 * 60.0f, 200.0f, z + s2 * 60.0f), float3(0.0f, -1.0f, 0.0f), 200.0f))
                return false;
        }
    }
    return true;
}

bool CNavalBaseControl::IsPointOnLand(float x, float z) const
{
    return ProbeLand(float3(x, 200.0f, z), float3(0.0f, -1.0f, 0.0f), 200.0f);
}

float2 CNavalBaseControl::ClearPointFromLand(float x, float z) const
{
    float2 point(x, z);
    if (AI::CObstacleMap* pMap = GetObstacleMap())
        point = pMap->FindFreePoint(GetSafeDistance(), x, z);
    if (!m_pOwner)
        return point;
    const float fStop = m_pOwner->stop_distance;
    // Gap to keep from the shore: half the stop distance, or 0.7 of it for a torpedo boat.
    const float S = fStop * (m_pOwner->GetObjectType() == kObjectTypeTorpedoBoat ? 0.7f : 0.5f);
    const float3 ship = Flat(m_pOwner->GetPosition());
    WorldObjectRegistry::ObjectArray islands;
    CollectObjectsOfType(WorldTypeIds::kIsland, islands, 20);
    for (CAbstractInteractiveObject* pIsland : islands) {
        const float3 c = Flat(pIsland->GetPosition());
        const float R = pIsland->GetBoundingRadius();
        float3 p(point.x, 0.0f, point.y);
        if (Length(c - p) < 0.01f) {
            // A point at the very centre is first put on the island's circle
            // on the ship's side.
            const float fToShip = Length(c - ship);
            if (fToShip < 1e-6f)
                continue;
            // With the ship 1000 from the centre and a radius of 300 the factor is 0.7, which puts
            // the point 300 from the centre on the line to the ship.
            p = ship + (c - ship) * ((fToShip - R) / fToShip);
        }
        const float fToCentre = Length(c - p);
        // Islands whose circle is at least a stop distance away are skipped, as are points too
        // close to the centre to give a direction.
        if (!(fToCentre < R + fStop) || fToCentre < 1e-6f)
            continue;
        const float3 toward = (c - p) * (1.0f / fToCentre);
        float g = 0.0f;
        if (ProbeLand(p, toward, fToCentre, &g) && g < S) {
            // Backs the point off by just the missing gap: with S 200 and shore 50 away it moves
            // 150 from the island. The first island that needs this ends the search.
            const float3 moved = p - toward * (S - g);
            return {moved.x, moved.z};
        }
    }
    return point;
}

} // namespace NAI
