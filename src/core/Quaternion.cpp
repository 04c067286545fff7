/*
 * Interpolates, combines and converts rotations held as quaternions with the scalar part in w.
 * Products and matrices follow the row-vector convention, so multiplying a by b matches the matrix
 * product a * b. The conversions and the rotation of vectors expect unit length and do not
 * normalize their input.
 */
#include "core/Quaternion.h"

#include <cmath>

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t)
{
    float fDot = QuaternionDot(a, b);
    float fSign = 1.0f;
    // q and -q are the same rotation. Flipping the sign of b when the dot product is negative
    // takes the shorter of the two arcs.
    if (fDot < 0.0f) {
        fDot = -fDot;
        fSign = -1.0f;
    }
    float fFrom = 1.0f - t;
    float fTo = t;
    // Below this angle sin(theta) loses precision; the chord is the arc.
    if (1.0f - fDot > 0.001f) {
        // fDot lies between 0 and 0.999 here for unit inputs, so acos is defined and the sine is
        // well away from zero. At a dot of 0 and t = 0.5 both weights are about 0.707.
        const float fTheta = std::acos(fDot);
        const float fInvSin = 1.0f / std::sin(fTheta);
        fFrom = std::sin((1.0f - t) * fTheta) * fInvSin;
        fTo = std::sin(t * fTheta) * fInvSin;
    }
    fTo *= fSign;
    return {fFrom * a.x + fTo * b.x, fFrom * a.y + fTo * b.y, fFrom * a.z + fTo * b.z, fFrom * a.w + fTo * b.w};
}

Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b)
{
    // b * a in Hamilton order: applying a, then b.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
            b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
            b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

// This is the inverse rotation only for a unit quaternion.
Quaternion QuaternionConjugate(const Quaternion& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

Quaternion QuaternionNormalize(const Quaternion& q)
{
    const float4 n = Normalize(float4(q.x, q.y, q.z, q.w));
    // An all-zero result has no rotation to offer, so the identity takes its place.
    if (n == float4())
        return Quaternion::Identity();
    return {n.x, n.y, n.z, n.w};
}

Quaternion QuaternionRotationAxis(const float3& axis, float angle)
{
    const float3 n = Normalize(axis);
    // The half angle is doubled again by the products in QuaternionToMatrix. A quarter turn about
    // Z gives (0, 0, 0.707, 0.707), whose first matrix row is (0,1,0).
    const float s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

float3x3 QuaternionToMatrix(const Quaternion& q)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    return {{1.0f - 2.0f * (yy + zz), 2.0f * (xy + zw), 2.0f * (xz - yw)},
            {2.0f * (xy - zw), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + xw)},
            {2.0f * (xz + yw), 2.0f * (yz - xw), 1.0f - 2.0f * (xx + yy)}};
}

Quaternion QuaternionFromMatrix(const float3x3& mx)
{
    const auto& m = mx.m;
    const float fTrace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    // Each branch divides by a component known to be large enough, here w, otherwise the one with
    // the largest diagonal element. A half turn about X has diagonal 1, -1, -1 and trace -1, so s
    // is 4 and the result (1,0,0,0).
    if (fTrace > 0.0f) {
        const float s = 2.0f * std::sqrt(fTrace + 1.0f);  // 4w
        q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s};
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        const float s = 2.0f * std::sqrt(std::max(0.0f, 1.0f + m[0][0] - m[1][1] - m[2][2]));  // 4x
        // A NaN on the diagonal ends up here or in a matching test below: std::max then returns
        // its first argument, 0, and the identity is the answer.
        if (!(s > 0.0f))
            return Quaternion::Identity();
        q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s};
    } else if (m[1][1] >= m[2][2]) {
        const float s = 2.0f * std::sqrt(std::max(0.0f, 1.0f + m[1][1] - m[0][0] - m[2][2]));  // 4y
        if (!(s > 0.0f))
            return Quaternion::Identity();
        q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
    } else {
        const float s = 2.0f * std::sqrt(std::max(0.0f, 1.0f + m[2][2] - m[0][0] - m[1][1]));  // 4z
        if (!(s > 0.0f))
            return Quaternion::Identity();
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s};
    }
    return q;
}

float3 QuaternionRotate(const float3& v, const Quaternion& q)
{
    // Builds the whole matrix on each call; for many vectors, convert once and use Transform.
    return Transform(v, QuaternionToMatrix(q));
}
