/*
 * Builds a tight sphere around one triangle and reports that triangle when a query reaches the
 * sphere. Both walks test only the sphere, so a reported triangle is a candidate, not a proven
 * hit.
 */
#include "scene/SphereLeaf.h"

#include <algorithm>
#include <cmath>

SphereLeaf::SphereLeaf(const float3& vCentre, float fRadius, uint32_t nTriangle)
    : SphereNode(vCentre, fRadius), m_nTriangle(nTriangle)
{
}

std::unique_ptr<SphereLeaf> SphereLeaf::FromTriangle(const float3& a, const float3& b, const float3& c,
                                                     uint32_t nTriangle)
{
    // Edges opposite each corner, the longest first.
    struct Edge {
        float fLengthSq;
        float3 p, q;
    };
    Edge edges[3] = {{LengthSq(b - a), a, b}, {LengthSq(c - b), b, c}, {LengthSq(a - c), c, a}};
    std::sort(std::begin(edges), std::end(edges), [](const Edge& x, const Edge& y) { return x.fLengthSq > y.fLengthSq; });
    // Law of cosines: not positive means a right or obtuse angle, as in 3-4-5, where 9 + 16 - 25 =
    // 0 gives radius 2.5. Collinear corners belong here too, as the divisor below would be zero
    // for them.
    if (edges[1].fLengthSq + edges[2].fLengthSq - edges[0].fLengthSq <= 0.0f)
        return std::make_unique<SphereLeaf>((edges[0].p + edges[0].q) * 0.5f, std::sqrt(edges[0].fLengthSq) * 0.5f,
                                            nTriangle);
    // The circumcentre of an acute triangle.
    const float3 e1 = b - a, e2 = c - a;
    const float3 n = Cross(e1, e2);
    const float fDenominator = 2.0f * LengthSq(n);
    // Relative to corner a, so its length is the radius.
    const float3 offset = (Cross(n, e1) * LengthSq(e2) + Cross(e2, n) * LengthSq(e1)) / fDenominator;
    return std::make_unique<SphereLeaf>(a + offset, Length(offset), nTriangle);
}

bool SphereLeaf::CollectAlongLine(SphereTreeQuery& query) const
{
    if (!PassesLine(query))
        return false;
    query.aTriangles.Add(m_nTriangle);
    return true;
}

bool SphereLeaf::CollectInSphere(SphereTreeQuery& query) const
{
    if (!PassesSphere(query))
        return false;
    query.aTriangles.Add(m_nTriangle);
    return true;
}
