#pragma once
// Axis-aligned box: minimum and maximum corner. A default box is all zero; a
// box grown point by point starts from Empty(), whose inverted corners let the
// first point set both (within the engine's +-20000 world).

#include "core/Matrix.h"
#include "core/Vector.h"

#include <type_traits>

struct AABB {
    float3 m_vcMin;
    float3 m_vcMax;

    constexpr AABB() = default;
    constexpr AABB(const float3& vcMin, const float3& vcMax) : m_vcMin(vcMin), m_vcMax(vcMax) {}

    static constexpr AABB Empty() { return {{20000, 20000, 20000}, {-20000, -20000, -20000}}; }
    static constexpr AABB World() { return {{-20000, -20000, -20000}, {20000, 20000, 20000}}; }
    static constexpr AABB Unit() { return {{-1, -1, -1}, {1, 1, 1}}; }
    // The box spanned by two points, ordered per axis.
    static AABB FromPoints(const float3& p, const float3& q);

    void AddPoint(const float3& p);
    void Union(const AABB& box);

    // True when minimum <= maximum on every axis (the empty box is not).
    bool IsValid() const;
    bool Contains(const float3& p) const;
    bool Intersects(const AABB& box) const;
    float3 Center() const { return (m_vcMin + m_vcMax) * 0.5f; }
    float3 Size() const { return m_vcMax - m_vcMin; }

    friend constexpr bool operator==(const AABB&, const AABB&) = default;
};

static_assert(sizeof(AABB) == 24 && std::is_trivially_copyable_v<AABB> && std::is_standard_layout_v<AABB>);

// The box bounding the eight corners of box transformed by m.
AABB TransformAABB(const AABB& box, const float4x3& m);
inline AABB TransformAABB(const float4x3& m, const AABB& box) { return TransformAABB(box, m); }
