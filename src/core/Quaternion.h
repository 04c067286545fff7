#pragma once
// Rotation quaternions (x, y, z, w) for the row-vector matrices of Matrix.h:
// a unit quaternion q and the matrix QuaternionToMatrix(q) rotate a row
// vector the same way. Quaternions here need not be unit length; the matrix
// of a zero quaternion is the identity.

#include "core/Matrix.h"
#include "core/Vector.h"

#include <type_traits>

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

static_assert(sizeof(Quaternion) == 16 && std::is_trivially_copyable_v<Quaternion>);

constexpr float QuaternionDot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Spherical interpolation along the shorter arc (b is negated when the two
// point apart); t is not clamped and the result is not renormalised. Nearly
// equal rotations interpolate linearly.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// The product that applies a first, then b (the order of matrix products).
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);
Quaternion QuaternionConjugate(const Quaternion& q);
// A zero or non-finite quaternion normalises to the identity.
Quaternion QuaternionNormalize(const Quaternion& q);
// Rotation by angle (radians) about an axis, which is normalised first.
Quaternion QuaternionRotationAxis(const float3& axis, float angle);

// The rotation matrix, exact for unit quaternions (2/|q|² scaling is not
// applied: a non-unit quaternion gives a scaled, sheared matrix).
float3x3 QuaternionToMatrix(const Quaternion& q);
// The quaternion of a rotation matrix (largest-diagonal method, so every
// rotation converts accurately); a degenerate matrix gives the identity.
Quaternion QuaternionFromMatrix(const float3x3& m);

float3 QuaternionRotate(const float3& v, const Quaternion& q);
