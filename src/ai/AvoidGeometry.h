#pragma once
// Small pieces of geometry the obstacle avoidance shares: half sizes of a
// hull from its physics bounds, and points and directions carried into and
// out of an object's own frame (rows: side, up, length, translation).
#include "core/AABB.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace NAI::avoid {

// A distance that stands for nothing found.
inline constexpr float kNoDistance = 1000000.0f;
// Object kinds the avoidance tells apart.
inline constexpr int32_t kTypeCruiser = 3, kTypeDestroyer = 4, kTypeAuxiliaryCruiser = 5, kTypeTransport = 7;
inline constexpr int32_t kTypeTrawler = 8, kTypeTorpedoBoat = 9, kTypeAirPlane = 11, kTypeSubmarine = 14;

// Half width (x), half height (y) and half length (z) of an object's
// physics bounds; 0 on an axis the bounds do not span (no bounds at all).
inline float3 HalfSizes(const CAbstractInteractiveObject& object)
{
    const AABB box = object.GetPhysicsBounds();
    const auto half = [](float lo, float hi) {
        const float h = (hi - lo) * 0.5f;
        return std::isfinite(h) && h > 0.0f ? h : 0.0f;
    };
    return {half(box.m_vcMin.x, box.m_vcMax.x), half(box.m_vcMin.y, box.m_vcMax.y), half(box.m_vcMin.z, box.m_vcMax.z)};
}

// The front of the bounds on the length axis (0 without bounds).
inline float BowOffset(const CAbstractInteractiveObject& object)
{
    const float z = object.GetPhysicsBounds().m_vcMax.z;
    return std::isfinite(z) && z > -10000.0f ? z : 0.0f;
}

inline float AxisDot(const float3& v, const float3& axis)
{
    const float l = LengthSq(axis);
    return l > 1e-12f ? Dot(v, axis) / l : 0.0f;
}

// A direction in the frame of a placement matrix (rows orthogonal).
inline float3 LocalDirection(const float4x3& m, const float3& v)
{
    return {AxisDot(v, m.Row(0)), AxisDot(v, m.Row(1)), AxisDot(v, m.Row(2))};
}
inline float3 LocalPoint(const float4x3& m, const float3& p) { return LocalDirection(m, p - m.Translation()); }

// A direction of the matrix's frame in the world.
inline float3 WorldDirection(const float4x3& m, const float3& v)
{
    return m.Row(0) * v.x + m.Row(1) * v.y + m.Row(2) * v.z;
}
inline float3 WorldPoint(const float4x3& m, const float3& p) { return WorldDirection(m, p) + m.Translation(); }

inline float3 Horizontal(const float3& v) { return {v.x, 0.0f, v.z}; }

// Unit length, or the fallback for a vector too short to have a direction.
inline float3 NormalizedOr(const float3& v, const float3& fallback)
{
    const float l = Length(v);
    return l > 1e-6f && std::isfinite(l) ? v * (1.0f / l) : fallback;
}

// The sign with 0 counted as positive.
inline float SignOf(float f) { return f < 0.0f ? -1.0f : 1.0f; }

} // namespace NAI::avoid
