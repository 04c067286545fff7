// What the obstacle avoidance asks of one other object or of the land: the
// encounter prediction between two ships, the land probes, the give-way
// test, pass distances, the per-type danger distance, whether the engines
// may go astern, bearings and the debug shapes.
#include "ai/AvoidGeometry.h"
#include "ai/CNavalBaseControl.h"
#include "ai/NavalAIAccess.h"

#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace NAI {

using namespace avoid;

namespace {

struct Segment {
    float2 a, b;
};

// Where segment p crosses segment q; false when they do not meet.
bool Intersect(const Segment& p, const Segment& q, float2& hit)
{
    const float2 r = p.b - p.a, s = q.b - q.a;
    // Both crossings come from 2D cross products, and near-parallel segments count as not meeting,
    // even when they overlap. For p from (0,0) to (0,100) and q from (-10,40) to (10,40), denom is
    // -2000, t is 0.4, u is 0.5 and the hit is (0,40).
    const float denom = r.x * s.y - r.y * s.x;
    if (std::fabs(denom) < 1e-9f)
        return false;
    const float2 qp = q.a - p.a;
    const float t = (qp.x * s.y - qp.y * s.x) / denom;
    const float u = (qp.x * r.y - qp.y * r.x) / denom;
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f)
        return false;
    hit = p.a + r * t;
    return true;
}

// Drops the height; the y of the result holds world or local z, so in our own frame y means ahead.
float2 Flat2(const float3& v) { return {v.x, v.z}; }

} // namespace

// Works in our ship's frame: probe segments run out from the ship and are crossed with the outline
// of the other object. Crossings of the outline give the time and the side code, and crossings of
// its swept bow line give the closest distance. A missing object or owner yields the struct's
// defaults.
CNavalBaseControl::Encounter CNavalBaseControl::PredictEncounter(const CAbstractInteractiveObject* pOther, float fScale,
                                                                 bool bOwnLimits) const
{
    Encounter result;
    if (!pOther || !m_pOwner)
        return result;
    const float4x3 own = m_pOwner->GetWorldMatrix();
    const float3 P = m_pOwner->GetPosition(), V = m_pOwner->GetVelocity();
    const float3 half = HalfSizes(*m_pOwner);
    const float L = 2.0f * half.z, Wd = 2.0f * half.x;
    // Without way nodes the route end falls on the ship itself, so E is about zero and the route
    // probe further down is left out.
    const float3 E3 = m_dWayNodes.IsEmpty() ? P : m_dWayNodes[m_dWayNodes.GetSize() - 1].m_vPosition;
    const float2 E = Flat2(LocalPoint(own, float3(E3.x, P.y, E3.z)));

    const float3 Q = pOther->GetPosition();
    const float2 q = Flat2(LocalPoint(own, Q));
    const float ro = pOther->GetBoundingRadius();
    // Skips an object whose centre lies astern by more than half our length and more than its own
    // radius. With L 100 and ro 30 the limit is 50 behind our centre.
    if (q.y < -0.5f * L && q.y < -ro)
        return result;

    const float s = Length(V);
    float S = std::max(50.0f, 60.0f * s);
    const float3 Vo = pOther->GetVelocity();
    const float3 Vr = Vo - V;
    float t0 = 0.0f;
    if (bOwnLimits) {
        // Keeps a slow ship looking far enough ahead: at speed 2 the reach would be 120, but a
        // current maximum of 20 raises it to 600.
        S = std::max(S, m_fCurrMaximumSpeed * 30.0f);
        const float fRel = Length(Vr);
        // With no relative motion there is no time to predict, and the division by fRel below
        // would fail.
        if (fRel < 0.001f)
            return result;
        // The time guess is set only while the two are closing; otherwise it stays 0 and the swept
        // bow line coincides with the front edge. A gap of 600 closed at 10 gives 60.
        if (Dot(Vr, Q - P) < 0.0f)
            t0 = Length(Q - P) / fRel;
    }

    // The other's footprint, widened, with its bow swept ahead by its run
    // in the time guess; carried into our own frame.
    const AABB box = pOther->GetPhysicsBounds();
    const float3 halfO = HalfSizes(*pOther);
    // At least a fifth of the half size is added on each side, however small fScale is. A scale of
    // 1.5 widens a half width of 10 to 15.
    const float k = std::max(fScale, 1.2f) - 1.0f;
    // Inverted bounds mean no usable box; the outline then shrinks to the object's origin plus the
    // margin.
    const bool bHasBox = box.m_vcMax.x >= box.m_vcMin.x && box.m_vcMax.z >= box.m_vcMin.z;
    const float x0 = (bHasBox ? box.m_vcMin.x : 0.0f) - k * halfO.x, x1 = (bHasBox ? box.m_vcMax.x : 0.0f) + k * halfO.x;
    const float z0 = (bHasBox ? box.m_vcMin.z : 0.0f) - k * halfO.z, z1 = (bHasBox ? box.m_vcMax.z : 0.0f) + k * halfO.z;
    const float zf = z1 + t0 * Length(Vo);
    const float4x3 other = pOther->GetWorldMatrix();
    const auto corner = [&](float x, float z) { return Flat2(LocalPoint(own, WorldPoint(other, float3(x, 0.0f, z)))); };
    const float2 c00 = corner(x0, z0), c10 = corner(x1, z0), c11 = corner(x1, z1), c01 = corner(x0, z1);
    // The first four edges close the outline. The fifth is only the front edge pushed ahead, and
    // the loop below treats it differently.
    const Segment edges[5] = {{c00, c10}, {c10, c11}, {c11, c01}, {c01, c00}, {corner(x0, zf), corner(x1, zf)}};

    Segment probes[4];
    int nProbes = 0;
    if (Length(E) >= 1.0f)
        probes[nProbes++] = {{0.0f, 0.0f}, E};
    // Taken before the hull probes are appended, because the index of the route probe is what
    // tells it apart later.
    const bool bFirstIsRoute = nProbes == 1;
    const float fReach = 0.5f * L + S;
    if (bOwnLimits) {
        // Two sides and the centre line make three probes, which with the route probe just fill
        // the array of four.
        for (float x : {-0.5f * Wd, 0.0f, 0.5f * Wd})
            probes[nProbes++] = {{x, 0.0f}, {x, fReach}};
    } else {
        // One probe stands in for three by sweeping across the beam every 0.1 of game time. At
        // 12.34 the fraction is 0.4, so the probe lies 0.1 of the width off centre.
        const float fNow = CurrentFrame().fGameTime * 10.0f;
        const float x = (fNow - std::floor(fNow) - 0.5f) * Wd;
        probes[nProbes++] = {{x, 0.0f}, {x, fReach}};
    }

    const float2 vr = Flat2(LocalDirection(own, Vr));
    const float fBow = BowOffset(*m_pOwner);
    // A ceiling as well as a start value: crossings can only lower it, so an encounter farther off
    // than 60 reads the same as none.
    result.fTime = 60.0f;
    for (int i = 0; i < nProbes; ++i) {
        for (int e = 0; e < 5; ++e) {
            float2 hit;
            if (!Intersect(probes[i], edges[e], hit))
                continue;
            // The swept line feeds only the distance from our bow; it sets neither side nor time.
            if (e == 4) {
                result.fClosest = std::min(result.fClosest, Length(hit - float2(0.0f, fBow)));
                continue;
            }
            // Later probes overwrite earlier ones, so 2 survives only when the route probe alone
            // crosses the outline; a crossing by a hull probe ends as 1.
            result.nSide = (i == 0 && bFirstIsRoute) ? 2 : 1;
            const float2 along = hit - probes[i].a;
            const float fDist = Length(along);
            // Relative speed along the probe; negative means the other comes toward us. A hit 300
            // out at a rate of -10 gives a time of 30.
            const float fRate = fDist > 1e-6f ? Dot(vr, along * (1.0f / fDist)) : 0.0f;
            if (fRate < -0.001f)
                result.fTime = std::min(result.fTime, fDist / -fRate);
        }
    }
    return result;
}

float CNavalBaseControl::GetLandDistance(const float3& vPoint, float fMinLength, bool bDirect) const
{
    if (!m_pOwner)
        return kNoDistance;
    const float3 P = m_pOwner->GetPosition();
    const float3 toPoint = Horizontal(vPoint - P);
    const float fHorizontal = Length(toPoint);
    const float Lh = std::max(fHorizontal, fMinLength);
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(Lh >= 0.001f))
        return kNoDistance;
    float fNearest = kNoDistance;
    const auto probe = [&fNearest](const float3& vFrom, const float3& vDir, float fLength) {
        float d = 0.0f;
        // A direction that could not be normalized arrives as the zero vector and is skipped here,
        // as are very short rays.
        if (fLength >= 0.01f && LengthSq(vDir) > 0.5f && ProbeLand(vFrom, vDir, fLength, &d))
            fNearest = std::min(fNearest, d);
    };
    // The direct form casts one ray that ends at the point, so land beyond it does not count and
    // fMinLength does not lengthen it.
    if (bDirect) {
        probe(P, NormalizedOr(toPoint, float3(0.0f, 0.0f, 0.0f)), fHorizontal);
        return fNearest;
    }
    const float4x3 m = m_pOwner->GetWorldMatrix();
    const int32_t eType = GetNavalType();
    // Sideways offset of the outer rays. A cruiser or destroyer with half width 8 probes 12 to
    // each side; other types use the bounding radius.
    const float a = (eType == NAVAL_TYPE_CRUISER || eType == NAVAL_TYPE_DESTROYER) ? 0.75f * 2.0f * HalfSizes(*m_pOwner).x
                                                                                  : m_pOwner->GetBoundingRadius();
    const float3 ahead = NormalizedOr(Horizontal(m.Row(2)), float3(0.0f, 0.0f, 0.0f));
    const float3 side = NormalizedOr(Horizontal(m.Row(0)), float3(0.0f, 0.0f, 0.0f));
    // The three rays run parallel along the heading, not toward vPoint, which here sets only their
    // length.
    probe(P, ahead, Lh);
    probe(P + side * a, ahead, Lh);
    probe(P - side * a, ahead, Lh);
    return fNearest;
}

bool CNavalBaseControl::NeedGiveWay(const CAbstractInteractiveObject* pOther, bool bAlready, float d) const
{
    const auto* pShip = dynamic_cast<const CNavalObject*>(pOther);
    if (!pShip || !m_pOwner)
        return false;
    // A negative distance asks for it to be measured here.
    if (d < 0.0f)
        d = Length(m_pOwner->GetPosition() - pShip->GetPosition());
    const float r = m_pOwner->GetBoundingRadius(), ro = pShip->GetBoundingRadius();
    if (r < 0.01f)
        return false;
    // With ro 80 and r 40 the range is 220. A torpedo boat already giving way holds on to 340,
    // which keeps it from flickering at the edge, and a nearly opposite course stretches that to
    // 578.
    float R = ro + r + 100.0f;
    if (bAlready && m_pOwner->GetObjectType() == kTypeTorpedoBoat)
        R += 1.5f * ro;
    if (Dot(m_pOwner->GetDirection(), pShip->GetDirection()) < -0.85f)
        R *= 1.7f;
    if (!((!AreEnemies(pShip, m_pOwner) || ro > 0.5f * r) && R > d && Length(pShip->GetVelocity()) > 1.25f))
        return false;
    // Passing the range test is not enough: our own AI decides, and it may be handed null for the
    // other ship's AI.
    const auto* pOwnAI = dynamic_cast<const INavalAIAccess*>(m_pOwner->GetAI());
    return pOwnAI && pOwnAI->ShouldGiveWay(*m_pOwner, dynamic_cast<const INavalAIAccess*>(pShip->GetAI()));
}

float CNavalBaseControl::GetPassDistanceFor(const CAbstractInteractiveObject* pOther) const
{
    if (!pOther)
        return 0.0f;
    const float p = IgnoresPassDistanceFor(pOther) ? 0.0f : m_fGlobalObstaclesPassDistance;
    const int32_t nType = pOther->GetObjectType();
    // The type indexes the table, so it is range-checked first. The enemy distance still applies
    // when the general pass distance is ignored.
    const float e = (AreEnemies(pOther, m_pOwner) && nType >= 0 && static_cast<uint32_t>(nType) < kObjectTypeCount)
                        ? m_fEnemyAvoidDistanceTable[nType]
                        : 0.0f;
    return std::max(p, e);
}

bool CNavalBaseControl::IgnoresSmallEnemy(const CAbstractInteractiveObject* pOther) const
{
    if (!pOther || !m_pOwner || !AreEnemies(pOther, m_pOwner))
        return false;
    const int32_t nOther = pOther->GetObjectType();
    switch (m_pOwner->GetObjectType()) {
    case kTypeCruiser:
    case kTypeAuxiliaryCruiser: return nOther == kTypeTorpedoBoat || nOther == kTypeAirPlane || nOther == kTypeTrawler;
    case kTypeDestroyer: return nOther == kTypeTorpedoBoat || nOther == kTypeAirPlane;
    default: return false;
    }
}

bool CNavalBaseControl::UpdateObstacleNear(float d)
{
    struct Row {
        float fBase, k1, k2;
    };
    const float r = m_pOwner ? m_pOwner->GetBoundingRadius() : 0.0f;
    Row row{100.0f, 1.0f, 2.0f};
    switch (GetNavalType()) {
    case NAVAL_TYPE_CRUISER: row = {600.0f, 0.5f, 0.75f}; break;
    case NAVAL_TYPE_DESTROYER: row = {300.0f, 0.65f, 0.95f}; break;
    case NAVAL_TYPE_TRAWLER: row = {150.0f, 1.0f, 2.0f}; break;
    case NAVAL_TYPE_CUTTER: row = {2.0f * r, 2.0f, 3.0f}; break;
    case NAVAL_TYPE_TRANSPORT: row = {500.0f, 0.6f, 0.9f}; break;
    default: break;
    }
    const float fMax = m_pOwner ? m_pOwner->GetMaxPhysicalSpeed() : 0.0f;
    // Speed widens the limits only above 20: a cruiser with maximum 30 gets 2.25, so its 300
    // becomes 675 and its astern limit of 450 becomes 1012.5.
    const float f = std::max(1.0f, (0.05f * fMax) * (0.05f * fMax));
    const bool bNear = d < f * row.k1 * row.fBase;
    // The wider second limit applies only while going astern, so a ship that has begun to back
    // keeps on until it has gained real room.
    m_bObstacleNear = bNear || (m_eMoveType == kMoveAstern && d <= f * row.k2 * row.fBase);
    return m_bObstacleNear;
}

bool CNavalBaseControl::CanReverse(bool bForce)
{
    // Land danger permits backing even where reverse is switched off.
    if (!m_bReversEnable && !m_bLandDanger)
        return false;
    // A forced request skips the land and ship checks below.
    if (bForce)
        return true;
    if (!m_pOwner)
        return m_bLandDanger;
    const float3 P = m_pOwner->GetPosition();
    const float r = m_pOwner->GetBoundingRadius();
    if (EnvironmentHasIslands() || IslandsOrIcebergsRegistered()) {
        const float3 vBack = Horizontal(m_pOwner->GetDirection() * -1.0f);
        if (LengthSq(vBack) > 1e-12f && ProbeLand(P, Normalize(vBack), 2.0f * r))
            return false;
    }
    if (m_bLandDanger)
        return true;
    // A ship close astern, in line or overlapping our track, keeps us from backing.
    thread_local WorldObjectRegistry::ObjectArray ships;
    // The array outlives the call, so ships from the previous query have to be cleared out first.
    ships.clear();
    const float h = 10.0f * r + 200.0f;
    CollectObjectsInBox(WorldTypeIds::kNaval, P - float3(h, h, h), P + float3(h, h, h), ships, 50);
    const float4x3 own = m_pOwner->GetWorldMatrix();
    for (const CAbstractInteractiveObject* pShip : ships) {
        if (pShip == m_pOwner || Length(pShip->GetPosition() - P) > m_fNearestObstacleDist)
            continue;
        const float3 local = LocalPoint(own, pShip->GetPosition());
        const float ro = pShip->GetBoundingRadius();
        // Blocks when the ship is within 45 degrees of dead astern or its radius reaches across
        // our centre line. With ro 40 and r 50 the range is 290, so a ship at x 100, z -200
        // blocks.
        if (local.z < 0.0f && ro + r + 200.0f > std::fabs(local.z) &&
            (std::fabs(local.x) < -local.z || ro > std::fabs(local.x)))
            return false;
    }
    return true;
}

float CNavalBaseControl::GetBearingOfPoint(const float3& vPoint) const
{
    if (!m_pOwner)
        return 0.0f;
    const float3 local = LocalPoint(m_pOwner->GetWorldMatrix(), vPoint);
    // Zero is dead ahead, positive lies toward the local x axis, and dead astern is pi in size.
    // Local (10, 10) gives a quarter of pi.
    return std::atan2(local.x, local.z);
}

void CNavalBaseControl::RecordDebugShape(const DebugObstacleShape& shape)
{
    ARRAY<DebugObstacleShape>& shapes = DebugShapes();
    // Shapes within 5 of a recorded one are dropped, so the first one recorded at a spot stays.
    for (const DebugObstacleShape& known : shapes)
        if (Length(known.vCenter - shape.vCenter) <= 5.0f)
            return;
    shapes.Add(shape);
}

} // namespace NAI
