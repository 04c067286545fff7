#pragma once
// Matrices of 32-bit floats for row vectors, left-handed: a point p maps to
// p.x*X + p.y*Y + p.z*Z + T, and a world matrix is the local matrix times the
// parent's world matrix. Element m[r][c] is row r, column c.

#include "core/Vector.h"

#include <type_traits>

struct float3x3 {
    float m[3][3] = {};

    constexpr float3x3() = default;
    constexpr float3x3(const float3& x, const float3& y, const float3& z)
        : m{{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}} {}

    static constexpr float3x3 Identity() { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }

    constexpr float3 Row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
    constexpr void SetRow(int r, const float3& v) { m[r][0] = v.x; m[r][1] = v.y; m[r][2] = v.z; }

    friend constexpr bool operator==(const float3x3&, const float3x3&) = default;
};

// Rows X, Y, Z (rotation and scale), then the translation row T.
struct float4x3 {
    float m[4][3] = {};

    constexpr float4x3() = default;
    constexpr float4x3(const float3& x, const float3& y, const float3& z, const float3& t)
        : m{{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}, {t.x, t.y, t.z}} {}
    constexpr float4x3(const float3x3& r, const float3& t)
        : float4x3(r.Row(0), r.Row(1), r.Row(2), t) {}

    static constexpr float4x3 Identity() { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}; }

    constexpr float3 Row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
    constexpr void SetRow(int r, const float3& v) { m[r][0] = v.x; m[r][1] = v.y; m[r][2] = v.z; }
    constexpr float3 Translation() const { return Row(3); }
    constexpr void SetTranslation(const float3& t) { SetRow(3, t); }
    constexpr float3x3 Rotation() const { return {Row(0), Row(1), Row(2)}; }

    // The twelve values row by row, as shaders and files take them.
    float* Data() { return &m[0][0]; }
    const float* Data() const { return &m[0][0]; }

    friend constexpr bool operator==(const float4x3&, const float4x3&) = default;
};

struct float4x4 {
    float m[4][4] = {};

    constexpr float4x4() = default;
    // The affine matrix with the fourth column (0, 0, 0, 1).
    explicit constexpr float4x4(const float4x3& a)
        : m{{a.m[0][0], a.m[0][1], a.m[0][2], 0},
            {a.m[1][0], a.m[1][1], a.m[1][2], 0},
            {a.m[2][0], a.m[2][1], a.m[2][2], 0},
            {a.m[3][0], a.m[3][1], a.m[3][2], 1}} {}

    static constexpr float4x4 Identity() { return float4x4(float4x3::Identity()); }

    friend constexpr bool operator==(const float4x4&, const float4x4&) = default;
};

// A 2D affine transform: the two rows of a 2x2 matrix, then the translation row.
struct float3x2 {
    float m[3][2] = {};

    constexpr float3x2() = default;
    constexpr float3x2(const float2& x, const float2& y, const float2& t)
        : m{{x.x, x.y}, {y.x, y.y}, {t.x, t.y}} {}

    static constexpr float3x2 Identity() { return {{1, 0}, {0, 1}, {0, 0}}; }

    friend constexpr bool operator==(const float3x2&, const float3x2&) = default;
};

static_assert(sizeof(float3x3) == 36 && std::is_trivially_copyable_v<float3x3>);
static_assert(sizeof(float4x3) == 48 && std::is_trivially_copyable_v<float4x3>);
static_assert(sizeof(float4x4) == 64 && std::is_trivially_copyable_v<float4x4>);
static_assert(sizeof(float3x2) == 24 && std::is_trivially_copyable_v<float3x2>);
static_assert(std::is_standard_layout_v<float4x3>);

// Concatenation, left to right: (a * b) applies a first.
float3x3 operator*(const float3x3& a, const float3x3& b);
float4x3 operator*(const float4x3& a, const float4x3& b);
float4x4 operator*(const float4x4& a, const float4x4& b);
float3x2 operator*(const float3x2& a, const float3x2& b);

float3x3 Transpose(const float3x3& a);
float4x4 Transpose(const float4x4& a);

// Inverse of an affine matrix. A singular or non-finite matrix has none: the
// result is false and out becomes the identity, so callers never see a NaN.
bool Inverse(const float3x3& a, float3x3& out);
bool Inverse(const float4x3& a, float4x3& out);
float4x3 Inverse(const float4x3& a);
// Inverse by the adjugate over SafeReciprocal of the determinant: a singular
// matrix gives a zero 3x3 part (and a zero translation) instead of the
// identity, so offsets and box tests built on it vanish rather than lie.
float4x3 InverseAdjugate(const float4x3& a);

// Row-vector transforms: a point takes the translation, a direction does not.
float3 TransformPoint(const float3& p, const float4x3& m);
float3 TransformDirection(const float3& v, const float4x3& m);
float3 Transform(const float3& v, const float3x3& m);
float4 Transform(const float4& v, const float4x4& m);
float2 TransformPoint(const float2& p, const float3x2& m);

float3x3 MatrixRotationX3x3(float angle);
float3x3 MatrixRotationY3x3(float angle);
float3x3 MatrixRotationZ3x3(float angle);

// Rotation about Z by roll, then about X by pitch, then about Y by yaw.
float3x3 RotationMatrixFromAngles(float yaw, float pitch, float roll);
float4x3 MatrixFromAngles(float yaw, float pitch, float roll, const float3& position);
float4x3 MakeYRotation(const float3& position, float angle);
// The axis must be of unit length.
float3x3 MakeAxisRotation(const float3& axis, float angle);

// Places a frame at target whose Z axis points away from source.
float4x3 BuildDirectionMatrix(const float3& source, const float3& target, const float3& up);
// The inverse of BuildDirectionMatrix(p, q, up): world space into that frame.
float4x3 BuildLookAtMatrix(const float3& p, const float3& q, const float3& up);

// Left-handed projections onto x, y in -1..1 and depth near..far onto 0..1.
// A zero extent gives 0 where its reciprocal belongs, never an infinity.
float4x4 OrthoOffCenterLH(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar);
float4x4 OrthoLH(float fWidth, float fHeight, float fNear, float fFar);
// Width and height are those of the view at the near plane.
float4x4 PerspectiveLH(float fWidth, float fHeight, float fNear, float fFar);
