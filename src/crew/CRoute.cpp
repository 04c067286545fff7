/*
 * Holds the points of a walking route and shapes them for the walker. MakePoint builds a point
 * from a map node, the trim methods drop or move a corner next to a post, and PrepareTangents
 * gives the plain points their directions. Tangents are computed from positions, so trimming has
 * to come first. Holders are counted, and an auto-delete route must live on the heap.
 */
#include "crew/CRoute.h"

#include "crew/CPathMap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTangentScale = 0.6f;
constexpr float kStationMerge = 0.4f;
constexpr float kCornerCut = 1.5f;

float2 Flat(const float3& v) { return {v.x, v.z}; }

} // namespace

CRoute::CRoute(CPathMap* pMap, const StringA& sName) : m_sName(sName), m_pMap(pMap) {}

ROUTE_POINT CRoute::MakePoint(int32_t nNode) const
{
    ROUTE_POINT point;
    const PATH_NODE* pNode = m_pMap ? m_pMap->GetNode(nNode) : nullptr;
    if (!pNode)
        return point;
    point.name = pNode->name;
    point.node = nNode;
    point.kind = pNode->kind;
    point.position = pNode->transform.Translation();
    point.direction = pNode->transform.Row(2);
    return point;
}

int32_t CRoute::Release()
{
    // Kept in a local because no member may be read after the delete. A new route has 0 holders,
    // so releasing an auto-delete one that was never held gives -1 and deletes it too.
    const int32_t nLeft = --m_nHolders;
    // Deleted only when no one holds it any more: another holder may still walk it.
    if (m_bAutoDelete && nLeft <= 0)
        delete this;
    return nLeft;
}

void CRoute::ErasePoint(size_t nIndex)
{
    if (nIndex < m_points.size())
        m_points.erase(m_points.begin() + std::ptrdiff_t(nIndex));
}

bool CRoute::TrimCorner(const ROUTE_POINT& t, ROUTE_POINT& r, const ROUTE_POINT& q)
{
    if (!r.action.IsEmpty() || !q.action.IsEmpty())
        return false;
    if (Length(t.position - r.position) < kStationMerge)
        return true;
    const float3 vcLeg = q.position - r.position;
    const float fLeg = Length(vcLeg);
    if (fLeg <= 0.0f)
        return false;
    const float3 u = vcLeg / fLeg;
    // How far along the leg from R to Q the post lies. With R (0,0,0), Q (10,0,0) and T (4,0,3) it
    // is 4; T is 3 off the leg, so R moves to (4,0,0). With T (4,0,1) the offset is under
    // kCornerCut and R is dropped.
    const float s = Dot(u, t.position - r.position);
    if (s < 0.0f)
        return false;
    if (Length(Cross(t.position - r.position, vcLeg)) / fLeg < kCornerCut)
        return true;
    r.position = r.position + u * s;
    return false;
}

void CRoute::TrimBeforeStation()
{
    const size_t n = m_points.size();
    if (n < 3)
        return;
    if (TrimCorner(m_points[n - 1], m_points[n - 2], m_points[n - 3]))
        ErasePoint(n - 2);
}

void CRoute::TrimAfterStation()
{
    if (m_points.size() < 3)
        return;
    if (TrimCorner(m_points[0], m_points[1], m_points[2]))
        ErasePoint(1);
}

void CRoute::PrepareTangents(const float2& vcFacing, const float2& vcStart)
{
    if (m_points.size() < 2)
        return;
    float2 vcPrev = vcStart;
    for (size_t i = 0; i < m_points.size(); ++i) {
        ROUTE_POINT& p = m_points[i];
        // Points with an action get no tangent and leave vcPrev alone, so the next plain point
        // measures from the plain one before them.
        if (!p.action.IsEmpty())
            continue;
        size_t nNext = i + 1;
        if (nNext < m_points.size() && !m_points[nNext].action.IsEmpty() &&
            (m_points[nNext].kind & ROUTE_POINT::kClimb) && (p.kind & ROUTE_POINT::kClimb))
            ++nNext;
        const float2 vcAt = Flat(p.position);
        if (nNext >= m_points.size()) {
            p.tangent = (vcAt - vcPrev) * kTangentScale;
        } else {
            const ROUTE_POINT& next = m_points[nNext];
            const float2 vcNext = Flat(next.position);
            if (LengthSq(vcNext - vcAt) < 1e-5f) {
                p.tangent = Flat(next.direction);
            } else if (i == 0) {
                const float2 t = vcNext - vcAt;
                p.tangent = Dot(t, vcFacing) < 0.707f ? t * kTangentScale : vcFacing;
            } else {
                const float a = Length(vcAt - vcPrev);
                const float b = Length(vcNext - vcAt);
                // Both legs are cut to the shorter length so that the longer one does not
                // dominate. Previous (0,0), here (4,0), next (4,2): m is 2, x is (2,0), y is
                // (4,2), and the tangent is (1.2,1.2).
                const float m = std::min(a, b);
                const float2 x = vcAt - (a > 0.0f ? (vcAt - vcPrev) * (m / a) : float2{});
                const float2 y = vcAt + (b > 0.0f ? (vcNext - vcAt) * (m / b) : float2{});
                p.tangent = (y - x) * kTangentScale;
            }
        }
        vcPrev = vcAt;
    }
}
