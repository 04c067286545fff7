/*
 * Multiplies, inverts and applies the row-vector matrices, and builds rotations, direction frames
 * and projections. The 4x3 and 3x2 forms store no last column, so their products and point
 * transforms supply its 0 or 1 themselves. A matrix without an inverse is answered in two ways:
 * Inverse falls back to the identity, while InverseAdjugate lets the result collapse to zero. The
 * angle builders combine the single-axis rotations and the direction builders share
 * DirectionFrame, so a changed sign there reaches all of them. Nothing here keeps state between
 * calls.
 */
#include "core/Matrix.h"

#include <cmath>

namespace {

// Reads count floats in a row from v, so callers pass the first element and the full size, 9 or
// 12. One NaN or infinity is enough for false.
bool AllFinite(const float* v, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(v[i]))
            return false;
    }
    return true;
}

// The rows x, y, z of the frame whose Z axis is the direction from..to.
// Degenerate input (equal points, up parallel to the direction) gives zero rows.
float3x3 DirectionFrame(const float3& from, const float3& to, const float3& up)
{
    const float3 z = Normalize(to - from);
    // The operand order sets the direction of x: up (0,1,0) and z (0,0,1) give (1,0,0). Swapping
    // them would negate x, and y with it.
    const float3 x = Normalize(Cross(up, z));
    // Unit vectors at right angles have a unit cross product, so y needs no normalizing. It is y,
    // not z, that departs from up when up is not perpendicular to the direction.
    return {x, Cross(z, x), z};
}

} // namespace

float3x3 operator*(const float3x3& a, const float3x3& b)
{
    float3x3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
    return r;
}

float4x3 operator*(const float4x3& a, const float4x3& b)
{
    float4x3 r;
    // Only the last row of a picks up b's translation. With identity rotations, translations
    // (1,0,0) and (0,2,0) combine to (1,2,0).
    for (int i = 0; i < 4; ++i) {
        const float w = i == 3 ? 1.0f : 0.0f;  // the implicit fourth column
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + w * b.m[3][j];
    }
    return r;
}

float4x4 operator*(const float4x4& a, const float4x4& b)
{
    float4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j]
                + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

float3x2 operator*(const float3x2& a, const float3x2& b)
{
    float3x2 r;
    for (int i = 0; i < 3; ++i) {
        // As in the 4x3 product: the rows of the 2x2 part are directions and take no translation,
        // the third row is a point and does.
        const float w = i == 2 ? 1.0f : 0.0f;
        for (int j = 0; j < 2; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + w * b.m[2][j];
    }
    return r;
}

float3x3 Transpose(const float3x3& a)
{
    float3x3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[j][i];
    }
    return r;
}

float4x4 Transpose(const float4x4& a)
{
    float4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[j][i];
    }
    return r;
}

bool Inverse(const float3x3& a, float3x3& out)
{
    // Cofactors in double: a nearly singular matrix loses less on the way.
    const auto e = [&a](int r, int c) { return static_cast<double>(a.m[r][c]); };
    // These three cofactors serve twice: along the first row they give the determinant, and scaled
    // they become the first column of the inverse. For a diagonal of 2, 4, 5, c00 is 20 and det is
    // 40, so r.m[0][0] becomes 0.5.
    const double c00 = e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1);
    const double c01 = e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2);
    const double c02 = e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0);
    const double det = e(0, 0) * c00 + e(0, 1) * c01 + e(0, 2) * c02;
    // Only an exact zero counts as singular here; a tiny determinant goes on and is judged by the
    // size of its result below.
    if (det == 0.0 || !std::isfinite(det)) {
        out = float3x3::Identity();
        return false;
    }
    const double inv = 1.0 / det;
    float3x3 r;
    r.m[0][0] = static_cast<float>(c00 * inv);
    r.m[1][0] = static_cast<float>(c01 * inv);
    r.m[2][0] = static_cast<float>(c02 * inv);
    r.m[0][1] = static_cast<float>((e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2)) * inv);
    r.m[1][1] = static_cast<float>((e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0)) * inv);
    r.m[2][1] = static_cast<float>((e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1)) * inv);
    r.m[0][2] = static_cast<float>((e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1)) * inv);
    r.m[1][2] = static_cast<float>((e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2)) * inv);
    r.m[2][2] = static_cast<float>((e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0)) * inv);
    if (!AllFinite(&r.m[0][0], 9)) {  // overflow to float of a near-singular inverse
        out = float3x3::Identity();
        return false;
    }
    // Nothing is written to out before a has been read in full, so both may be the same matrix.
    out = r;
    return true;
}

bool Inverse(const float4x3& a, float4x3& out)
{
    float3x3 rot;
    // The translation row needs its own check, since the 3x3 inverse never sees it.
    if (!AllFinite(a.Data(), 12) || !Inverse(a.Rotation(), rot)) {
        out = float4x3::Identity();
        return false;
    }
    // From p = q * R + T follows q = p * inv(R) - T * inv(R), hence the negated, transformed
    // translation. A scale of 2 with translation (4,0,0) inverts to a scale of 0.5 with
    // translation (-2,0,0).
    const float4x3 r(rot, -Transform(a.Translation(), rot));
    // Finite inputs can still overflow when the translation is multiplied by a large inverse.
    if (!AllFinite(r.Data(), 12)) {
        out = float4x3::Identity();
        return false;
    }
    out = r;
    return true;
}

float4x3 Inverse(const float4x3& a)
{
    float4x3 r;
    // The success flag is dropped, so the caller cannot tell a failed inverse from that of the
    // identity.
    Inverse(a, r);
    return r;
}

float3 Transform(const float3& v, const float3x3& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

float3 TransformDirection(const float3& v, const float4x3& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

float3 TransformPoint(const float3& p, const float4x3& m)
{
    return TransformDirection(p, m) + m.Translation();
}

float4 Transform(const float4& v, const float4x4& m)
{
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + v.w * m.m[3][j];
    return {r[0], r[1], r[2], r[3]};
}

float2 TransformPoint(const float2& p, const float3x2& m)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]};
}

// Angles are in radians. A positive quarter turn takes Y to Z here, Z to X in the Y rotation and X
// to Y in the Z rotation.
float3x3 MatrixRotationX3x3(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {{1, 0, 0}, {0, c, s}, {0, -s, c}};
}

float3x3 MatrixRotationY3x3(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

float3x3 MatrixRotationZ3x3(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

float3x3 RotationMatrixFromAngles(float yaw, float pitch, float roll)
{
    // The leftmost factor acts first. Roll leaves the Z axis alone and yaw leaves Y alone, so a
    // pitch of 90 degrees sends Z to (0,-1,0) whatever the other two angles are.
    return MatrixRotationZ3x3(roll) * MatrixRotationX3x3(pitch) * MatrixRotationY3x3(yaw);
}

float4x3 MatrixFromAngles(float yaw, float pitch, float roll, const float3& position)
{
    return {RotationMatrixFromAngles(yaw, pitch, roll), position};
}

float4x3 MakeYRotation(const float3& position, float angle)
{
    return {MatrixRotationY3x3(angle), position};
}

// Uses the same turning sense as the single-axis functions: for the axis (1,0,0) the terms reduce
// to MatrixRotationX3x3.
float3x3 MakeAxisRotation(const float3& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    return {{x * x * t + c, x * y * t + z * s, x * z * t - y * s},
            {x * y * t - z * s, y * y * t + c, y * z * t + x * s},
            {x * z * t + y * s, y * z * t - x * s, z * z * t + c}};
}

float4x3 BuildDirectionMatrix(const float3& source, const float3& target, const float3& up)
{
    return {DirectionFrame(source, target, up), target};
}

float4x3 BuildLookAtMatrix(const float3& p, const float3& q, const float3& up)
{
    const float3x3 f = DirectionFrame(p, q, up);
    const float3 x = f.Row(0), y = f.Row(1), z = f.Row(2);
    // Transposing inverts the rotation only because the rows are orthonormal, and the dot products
    // are the translation -q taken through it. So q maps to the origin and p to the negative Z
    // axis: p (0,0,0) and q (0,0,5) put p at z = -5.
    return {Transpose(f), {-Dot(x, q), -Dot(y, q), -Dot(z, q)}};
}

float4x3 InverseAdjugate(const float4x3& a)
{
    const auto& m = a.m;
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    // This one factor scales all nine elements below, and the translation is then computed from
    // them, so a zero here clears the whole result without a branch.
    const float r = SafeReciprocal(m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02);
    float3x3 inv;
    inv.m[0][0] = c00 * r;
    inv.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r;
    inv.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
    inv.m[1][0] = c01 * r;
    inv.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
    inv.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r;
    inv.m[2][0] = c02 * r;
    inv.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r;
    inv.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
    return float4x3(inv, -Transform(a.Translation(), inv));
}

float4x4 OrthoOffCenterLH(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar)
{
    const float rx = SafeReciprocal(fRight - fLeft);
    const float ry = SafeReciprocal(fTop - fBottom);
    const float rz = SafeReciprocal(fFar - fNear);
    float4x4 o;
    o.m[0][0] = 2.0f * rx;
    o.m[1][1] = 2.0f * ry;
    o.m[2][2] = rz;
    // Centres the range: for left 0 and right 800, x is scaled by 1/400 and shifted by -1, so 0
    // maps to -1 and 800 to 1.
    o.m[3][0] = -(fLeft + fRight) * rx;
    o.m[3][1] = -(fTop + fBottom) * ry;
    // With near 1 and far 5, rz is 0.25, and depth 1 gives 0.25 - 0.25 = 0 while depth 5 gives
    // 1.25 - 0.25 = 1.
    o.m[3][2] = -fNear * rz;
    o.m[3][3] = 1.0f;
    return o;
}

float4x4 OrthoLH(float fWidth, float fHeight, float fNear, float fFar)
{
    return OrthoOffCenterLH(-0.5f * fWidth, 0.5f * fWidth, -0.5f * fHeight, 0.5f * fHeight, fNear, fFar);
}

float4x4 PerspectiveLH(float fWidth, float fHeight, float fNear, float fFar)
{
    const float rz = SafeReciprocal(fFar - fNear);
    float4x4 o;
    o.m[0][0] = 2.0f * fNear * SafeReciprocal(fWidth);
    o.m[1][1] = 2.0f * fNear * SafeReciprocal(fHeight);
    o.m[2][2] = fFar * rz;
    // Copies the view depth into w, so the later division by w shrinks distant things. m[3][3] has
    // to stay 0 for this.
    o.m[2][3] = 1.0f;
    // With near 1 and far 5, z becomes 1.25 * depth - 1.25. Divided by w, depth 1 gives 0 and
    // depth 5 gives 5 / 5 = 1.
    o.m[3][2] = -fNear * fFar * rz;
    return o;
}
