#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <algorithm>
#include <cmath>

// The script classes "float2", "float3" and "float4": values with
// arithmetic, the usual vector operations and a fixed text form.
void RegisterVectorClasses();

// The script side of the vector operations, shared with engine code that
// must give scripts the same results.
namespace scriptvector {

// a * sign(f) / max(|f|, 1e-20): a zero or NaN divisor gives the zero vector.
template <class V>
V DivideByNumber(const V& a, double f) {
    const double s = f > 0.0 ? 1.0 : (f < 0.0 ? -1.0 : 0.0);
    const double q = s == 0.0 ? 0.0 : s / std::max(std::fabs(f), 1e-20);
    return a * static_cast<float>(q);
}

// Smooth Hermite step from a (t = 0) to b (t = 1), not clamped.
float3 Splerp(const float3& a, const float3& b, double t);
// a / |a|, or the zero vector for a zero length.
float3 NormalizeOrZero(const float3& a);
// Rotated by the angle in radians.
float2 Rotate(const float2& a, double fAngle);

StringA Text(const float2& v);
StringA Text(const float3& v);
StringA Text(const float4& v);

} // namespace scriptvector
