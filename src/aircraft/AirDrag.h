#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"

#include <cmath>

namespace airdrag {

// -(v / |v|) |v|^2 per axis, scaled by k: quadratic drag; none at rest.
inline float3 Quadratic(const float3& v, const float3& k)
{
    const float q = LengthSq(v);
    if (!(q > 0.0f))
        return {};
    const float3 u = v * (1.0f / std::sqrt(q));
    return {-u.x * k.x * q, -u.y * k.y * q, -u.z * k.z * q};
}

// A world vector in a pose's axes (its rows).
inline float3 InAxes(const float3& v, const float4x3& mx)
{
    return {Dot(v, mx.Row(0)), Dot(v, mx.Row(1)), Dot(v, mx.Row(2))};
}

} // namespace airdrag
