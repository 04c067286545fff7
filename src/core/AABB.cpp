/*
 * Grows, tests and transforms axis-aligned boxes, treating each axis on its own. Bounds are
 * inclusive throughout, so points on a face are contained and boxes that merely touch intersect.
 */
#include "core/AABB.h"

#include <algorithm>

namespace {

float3 Min(const float3& a, const float3& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

float3 Max(const float3& a, const float3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Bits 0, 1 and 2 of i pick the maximum on x, y and z: corner 5 (binary 101) is max x, min y, max
// z.
float3 Corner(const AABB& box, int i)
{
    return {(i & 1) ? box.m_vcMax.x : box.m_vcMin.x, (i & 2) ? box.m_vcMax.y : box.m_vcMin.y,
            (i & 4) ? box.m_vcMax.z : box.m_vcMin.z};
}

} // namespace

AABB AABB::FromPoints(const float3& p, const float3& q)
{
    return {Min(p, q), Max(p, q)};
}

void AABB::AddPoint(const float3& p)
{
    m_vcMin = Min(m_vcMin, p);
    m_vcMax = Max(m_vcMax, p);
}

void AABB::Union(const AABB& box)
{
    m_vcMin = Min(m_vcMin, box.m_vcMin);
    m_vcMax = Max(m_vcMax, box.m_vcMax);
}

bool AABB::IsValid() const
{
    return m_vcMin.x <= m_vcMax.x && m_vcMin.y <= m_vcMax.y && m_vcMin.z <= m_vcMax.z;
}

bool AABB::Contains(const float3& p) const
{
    return p.x >= m_vcMin.x && p.x <= m_vcMax.x && p.y >= m_vcMin.y && p.y <= m_vcMax.y && p.z >= m_vcMin.z
        && p.z <= m_vcMax.z;
}

bool AABB::Intersects(const AABB& box) const
{
    return m_vcMin.x <= box.m_vcMax.x && box.m_vcMin.x <= m_vcMax.x && m_vcMin.y <= box.m_vcMax.y
        && box.m_vcMin.y <= m_vcMax.y && m_vcMin.z <= box.m_vcMax.z && box.m_vcMin.z <= m_vcMax.z;
}

AABB TransformAABB(const AABB& box, const float4x3& m)
{
    // Corners 0 and 1 seed the box, because growing a default box would pull in the origin. All
    // eight are needed, since a rotation can make any of them an extreme.
    AABB r = AABB::FromPoints(TransformPoint(Corner(box, 0), m), TransformPoint(Corner(box, 1), m));
    for (int i = 2; i < 8; ++i)
        r.AddPoint(TransformPoint(Corner(box, i), m));
    return r;
}
