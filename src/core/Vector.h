#pragma once
// Vectors of 32-bit floats. They are plain values stored in records, binary
// files and state trees, so they stay trivially copyable with a fixed layout.

#include <algorithm>
#include <cmath>
#include <type_traits>

// 1 for positive, -1 for negative, 0 for zero or NaN.
constexpr float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// sign(l) / max(|l|, 1e-20): dividing by a zero or NaN length gives 0 rather
// than an infinity or a NaN.
inline float SafeReciprocal(float l)
{
    const float s = Sign(l);
    if (s == 0.0f)
        return 0.0f;
    return s / std::max(std::fabs(l), 1e-20f);
}

struct float2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr float2() = default;
    constexpr float2(float fx, float fy) : x(fx), y(fy) {}

    constexpr float2& operator+=(const float2& o) { x += o.x; y += o.y; return *this; }
    constexpr float2& operator-=(const float2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr float2& operator*=(const float2& o) { x *= o.x; y *= o.y; return *this; }
    constexpr float2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr float2& operator/=(float s) { x /= s; y /= s; return *this; }

    friend constexpr float2 operator+(float2 a, const float2& b) { return a += b; }
    friend constexpr float2 operator-(float2 a, const float2& b) { return a -= b; }
    friend constexpr float2 operator*(float2 a, const float2& b) { return a *= b; }
    friend constexpr float2 operator*(float2 a, float s) { return a *= s; }
    friend constexpr float2 operator*(float s, float2 a) { return a *= s; }
    friend constexpr float2 operator/(float2 a, float s) { return a /= s; }
    friend constexpr float2 operator-(const float2& a) { return {-a.x, -a.y}; }
    friend constexpr bool operator==(const float2&, const float2&) = default;
};

struct float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr float3() = default;
    constexpr float3(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}

    constexpr float3& operator+=(const float3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr float3& operator-=(const float3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr float3& operator*=(const float3& o) { x *= o.x; y *= o.y; z *= o.z; return *this; }
    constexpr float3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr float3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    friend constexpr float3 operator+(float3 a, const float3& b) { return a += b; }
    friend constexpr float3 operator-(float3 a, const float3& b) { return a -= b; }
    friend constexpr float3 operator*(float3 a, const float3& b) { return a *= b; }
    friend constexpr float3 operator*(float3 a, float s) { return a *= s; }
    friend constexpr float3 operator*(float s, float3 a) { return a *= s; }
    friend constexpr float3 operator/(float3 a, float s) { return a /= s; }
    friend constexpr float3 operator-(const float3& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr bool operator==(const float3&, const float3&) = default;
};

struct float4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr float4() = default;
    constexpr float4(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
    constexpr float4(const float3& v, float fw) : x(v.x), y(v.y), z(v.z), w(fw) {}

    constexpr float3 xyz() const { return {x, y, z}; }

    constexpr float4& operator+=(const float4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    constexpr float4& operator-=(const float4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr float4& operator*=(const float4& o) { x *= o.x; y *= o.y; z *= o.z; w *= o.w; return *this; }
    constexpr float4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    constexpr float4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }

    friend constexpr float4 operator+(float4 a, const float4& b) { return a += b; }
    friend constexpr float4 operator-(float4 a, const float4& b) { return a -= b; }
    friend constexpr float4 operator*(float4 a, const float4& b) { return a *= b; }
    friend constexpr float4 operator*(float4 a, float s) { return a *= s; }
    friend constexpr float4 operator*(float s, float4 a) { return a *= s; }
    friend constexpr float4 operator/(float4 a, float s) { return a /= s; }
    friend constexpr float4 operator-(const float4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr bool operator==(const float4&, const float4&) = default;
};

static_assert(sizeof(float2) == 8 && std::is_trivially_copyable_v<float2> && std::is_standard_layout_v<float2>);
static_assert(sizeof(float3) == 12 && std::is_trivially_copyable_v<float3> && std::is_standard_layout_v<float3>);
static_assert(sizeof(float4) == 16 && std::is_trivially_copyable_v<float4> && std::is_standard_layout_v<float4>);

constexpr float Dot(const float2& a, const float2& b) { return a.x * b.x + a.y * b.y; }
constexpr float Dot(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr float Dot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

constexpr float3 Cross(const float3& a, const float3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr float LengthSq(const float2& a) { return Dot(a, a); }
constexpr float LengthSq(const float3& a) { return Dot(a, a); }
constexpr float LengthSq(const float4& a) { return Dot(a, a); }
inline float Length(const float2& a) { return std::sqrt(LengthSq(a)); }
inline float Length(const float3& a) { return std::sqrt(LengthSq(a)); }
inline float Length(const float4& a) { return std::sqrt(LengthSq(a)); }

// False when any component is a NaN or an infinity; zeros and denormals pass.
inline bool IsValidFloat3(const float3& v)
{
    return std::isfinite(static_cast<double>(v.x)) && std::isfinite(static_cast<double>(v.y))
        && std::isfinite(static_cast<double>(v.z));
}

namespace mathdetail {
// a * SafeReciprocal(|a|). A zero, NaN or infinite vector becomes zero (a zero
// factor times a NaN or infinite component would still give NaN); a finite
// vector whose squared length overflows is scaled down first so it stays unit.
template <class V>
V SafeNormalize(const V& a, float maxAbs)
{
    const float len = Length(a);
    if (std::isinf(len) && std::isfinite(maxAbs) && maxAbs > 0.0f)
        return SafeNormalize(a * (1.0f / maxAbs), 1.0f);
    const float r = SafeReciprocal(len);
    if (r == 0.0f)
        return V{};
    const V n = a * r;
    return n == n ? n : V{};  // a NaN component fails the self comparison
}
} // namespace mathdetail

// Normalised copies that never produce a NaN: degenerate input gives zero.
inline float2 Normalize(const float2& a)
{
    return mathdetail::SafeNormalize(a, std::max(std::fabs(a.x), std::fabs(a.y)));
}

inline float3 Normalize(const float3& a)
{
    return mathdetail::SafeNormalize(a, std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}));
}

inline float4 Normalize(const float4& a)
{
    return mathdetail::SafeNormalize(
        a, std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(a.w)}));
}

// A plane a x + b y + c z + d = 0 through three points: (a, b, c) is the unit
// (B - A) x (C - A), d = -(a, b, c) . A; collinear points give a zero plane.
inline float4 PlaneFromPoints(const float3& a, const float3& b, const float3& c)
{
    const float3 n = Normalize(Cross(b - a, c - a));
    return {n, -Dot(n, a)};
}

inline float PlaneValue(const float4& plane, const float3& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}
