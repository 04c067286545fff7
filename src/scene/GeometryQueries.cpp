/*
 * Tests rays, segments and spheres against triangles and placed boxes. The sphere test relies on
 * the normal from ComputeTrianglePlane and goes from the plane distance to corners, interior and
 * edges, while the segment tests against a box all end in IntersectRayBox. The functions keep no
 * state; results come back through the return value and the output arguments.
 */
#include "scene/GeometryQueries.h"

#include <algorithm>
#include <cmath>

TRIANGLEPLANE ComputeTrianglePlane(const float3& a, const float3& b, const float3& c)
{
    TRIANGLEPLANE plane;
    float3 n = Cross(c - a, b - a);
    const float fLength = Length(n);
    // The length of the cross product is twice the area. One that is tiny or not finite leaves a
    // zero normal, which the distance functions below answer with -1.
    n = fLength >= 1e-6f && std::isfinite(fLength) ? n / fLength : float3();
    plane.vNormal = n;
    plane.fD = -Dot(n, b);
    plane.fEdge01 = Length(b - a);
    plane.fEdge12 = Length(b - c);
    plane.fEdge20 = Length(c - a);
    // Heron's formula: edges 3, 4 and 5 give s = 6, q = 6 * 3 * 2 * 1 = 36 and area 6. For a
    // sliver, rounding can push q below zero, hence the test before the root.
    const float s = (plane.fEdge01 + plane.fEdge12 + plane.fEdge20) * 0.5f;
    const float q = s * (s - plane.fEdge01) * (s - plane.fEdge12) * (s - plane.fEdge20);
    plane.fArea = q > 0.0f ? std::sqrt(q) : 0.0f;
    return plane;
}

bool IntersectRayTriangle(const float3& a, const float3& b, const float3& c, const float3& origin, const float3& dir,
                          float& u, float& v, float& t, float3& point)
{
    const float3 e1 = b - a, e2 = c - a;
    if (Dot(dir, Cross(e2, e1)) > 0.0f)
        return false;
    const float3 p = Cross(dir, e2);
    // det is dir . (e2 x e1), so past the facing test it is normally negative, or zero for a ray
    // parallel to the plane. Negating s and det together keeps the quotients. u, v and t stay
    // multiplied by det until the range tests have passed.
    float det = Dot(p, e1);
    float3 s;
    if (det > 0.0f) {
        s = origin - a;
    } else {
        s = a - origin;
        det = -det;
    }
    if (det <= 0.0f)
        return false;
    const float fu = Dot(s, p);
    if (fu < 0.0f || fu > det)
        return false;
    const float3 q = Cross(s, e1);
    const float fv = Dot(dir, q);
    if (fv < 0.0f || fu + fv > det)
        return false;
    const float ft = Dot(e2, q);
    if (ft < 0.0f)
        return false;
    u = fu / det;
    v = fv / det;
    t = ft / det;
    point = a + e1 * u + e2 * v;
    return t > 0.0f;
}

float DistanceToPlane(const TRIANGLEPLANE& plane, const float3& point, const float3& corner)
{
    if (plane.vNormal == float3())
        return -1.0f;
    return std::fabs(Dot(plane.vNormal, point) - Dot(plane.vNormal, corner));
}

float SignedDistanceToPlane(const float3& normal, const float3& point, const float3& onPlane)
{
    if (normal == float3())
        return -1.0f;
    return Dot(normal, point) - Dot(normal, onPlane);
}

bool IsPointInTriangle(const float3& point, const float3& a, const float3& b, const float3& c, const float3& normal)
{
    // Drop the axis of the normal's first non-zero component.
    auto project = [&normal](const float3& p) {
        // Projecting along an axis in which the normal has no part would flatten the triangle to a
        // line.
        if (normal.x != 0.0f)
            return float2(p.y, p.z);
        if (normal.y != 0.0f)
            return float2(p.x, p.z);
        return float2(p.x, p.y);
    };
    const float2 p = project(point), pa = project(a), pb = project(b), pc = project(c);
    auto area = [](const float2& from, const float2& to, const float2& q) {
        return (to.x - from.x) * (q.y - from.y) - (to.y - from.y) * (q.x - from.x);
    };
    const float s0 = area(pa, pb, p), s1 = area(pb, pc, p), s2 = area(pc, pa, p);
    // Equal signs accept both windings. For (0, 0), (4, 0), (0, 4) and the point (1, 1) the values
    // are 4, 8 and 4; a point on an edge makes one of them 0 and counts as outside.
    return (s0 > 0.0f && s1 > 0.0f && s2 > 0.0f) || (s0 < 0.0f && s1 < 0.0f && s2 < 0.0f);
}

bool SegmentTouchesSphere(const float3& s0, const float3& s1, const float3& centre, float fRadiusSq)
{
    const float3 seg = s1 - s0;
    const float l = LengthSq(seg);
    if (!(l > 0.0f))
        return LengthSq(centre - s0) <= fRadiusSq;
    const float s = Dot(centre - s0, seg) / l;
    const float h2 = LengthSq(centre - (s0 + seg * s));
    if (h2 > fRadiusSq)
        return false;
    if (h2 == fRadiusSq)
        return s >= 0.0f && s <= 1.0f;
    // w is half the chord in units of the segment, so the line is inside the sphere from s - w to
    // s + w, and that span must overlap 0..1. With s = 1.2 and w = 0.4 the span 0.8..1.6 does,
    // though the nearest point lies past the end.
    const float w = std::sqrt((fRadiusSq - h2) / l);
    return !((s - w < 0.0f && s + w < 0.0f) || (s - w > 1.0f && s + w > 1.0f));
}

bool IntersectSphereTriangle(const TRIANGLEPLANE& plane, const float3& centre, const float3& a, const float3& b,
                             const float3& c, float fRadius, float fRadiusSq)
{
    const float fDistance = DistanceToPlane(plane, centre, a);
    if (fDistance < 0.0f || fDistance > fRadius)
        return false;
    for (const float3* p : {&a, &b, &c})
        if (fRadiusSq >= LengthSq(*p - centre))
            return true;
    // The distance test above has already refused a degenerate plane, so -1 here can only be a
    // true distance.
    const float fSigned = SignedDistanceToPlane(plane.vNormal, centre, a);
    const float3 onPlane = centre - plane.vNormal * fSigned;
    if (IsPointInTriangle(onPlane, a, b, c, plane.vNormal))
        return true;
    return SegmentTouchesSphere(a, b, centre, fRadiusSq) || SegmentTouchesSphere(b, c, centre, fRadiusSq)
        || SegmentTouchesSphere(c, a, centre, fRadiusSq);
}

bool IntersectRayBox(const AABB& box, const float4x3& placement, const float3& origin, const float3& dir,
                     float3* pHit)
{
    // In box space the faces are axis-aligned. d is not normalised after the transform, so t means
    // the same along both rays.
    const float4x3 toBox = InverseAdjugate(placement);
    const float3 o = TransformPoint(origin, toBox);
    const float3 d = TransformDirection(dir, toBox);
    const float lo[3] = {box.m_vcMin.x, box.m_vcMin.y, box.m_vcMin.z};
    const float hi[3] = {box.m_vcMax.x, box.m_vcMax.y, box.m_vcMax.z};
    const float po[3] = {o.x, o.y, o.z};
    const float pd[3] = {d.x, d.y, d.z};
    // Every face is tried and the nearest crossing wins: that is where the
    // ray enters (a fixed face order would report the far side).
    float fBest = -1.0f;
    float3 best;
    for (int axis = 0; axis < 3; ++axis) {
        if (pd[axis] == 0.0f)
            continue;
        for (float face : {lo[axis], hi[axis]}) {
            const float t = (face - po[axis]) / pd[axis];
            if (!(t > 0.0f) || (fBest >= 0.0f && t >= fBest))
                continue;
            const float p[3] = {po[0] + pd[0] * t, po[1] + pd[1] * t, po[2] + pd[2] * t};
            const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            if (p[a1] > lo[a1] && p[a1] < hi[a1] && p[a2] > lo[a2] && p[a2] < hi[a2]) {
                fBest = t;
                best = {p[0], p[1], p[2]};
            }
        }
    }
    if (fBest < 0.0f)
        return false;
    if (pHit)
        *pHit = TransformPoint(best, placement);
    return true;
}

bool IntersectSegmentBox(const AABB& box, const float4x3& placement, const float3& end, const float3& start,
                         float3* pHit)
{
    const float3 seg = end - start;
    const float fLength = Length(seg);
    const float3 dir = seg * SafeReciprocal(fLength);
    float3 hit;
    if (!IntersectRayBox(box, placement, start, dir, &hit))
        return false;
    // Strict, so an entry exactly at the end is a miss. So are a zero-length segment and one
    // wholly inside the box, whose first face ahead lies beyond its end.
    if (!(Length(hit - start) < fLength))
        return false;
    if (pHit)
        *pHit = hit;
    return true;
}

bool SegmentIntersectsBox(const float3& start, const float3& end, const AABB& box, const float4x3& world,
                          float3* pEntry)
{
    return IntersectSegmentBox(box, world, end, start, pEntry);
}
