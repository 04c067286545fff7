#pragma once
#include "core/Vector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Steering of the animal units. Headings turn from +Z toward +X; pitch is
// the nose-down angle, so a negative pitch climbs.
namespace ambient {

inline float HeadingOf(const float3& v) noexcept
{
    return std::atan2(v.x, v.z);
}

inline float ElevationOf(const float3& v) noexcept
{
    return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z));
}

inline float WrapAngle(float a) noexcept
{
    constexpr float kPi = std::numbers::pi_v<float>;
    if (!std::isfinite(a))
        return 0.0f;
    a = std::remainder(a, 2.0f * kPi);
    return a;
}

// The unit direction at the given heading and nose-down pitch.
inline float3 DirectionOf(float fHeading, float fPitch) noexcept
{
    return {std::cos(fPitch) * std::sin(fHeading), -std::sin(fPitch), std::cos(fPitch) * std::cos(fHeading)};
}

// Forward turned by yaw about the vertical and by a nose-down pitch.
inline float3 TurnedDirection(const float3& vcForward, float fYaw, float fPitch) noexcept
{
    return DirectionOf(HeadingOf(vcForward) + fYaw, -ElevationOf(vcForward) + fPitch);
}

// The signed horizontal turn and nose-down pitch from forward to dir.
inline float YawTo(const float3& vcForward, const float3& vcDir) noexcept
{
    return WrapAngle(HeadingOf(vcDir) - HeadingOf(vcForward));
}

inline float PitchTo(const float3& vcForward, const float3& vcDir) noexcept
{
    const float a = ElevationOf(vcForward) - ElevationOf(vcDir);
    return std::isfinite(a) ? a : 0.0f;
}

// Clamp to [-limit, limit] that tolerates a negative or NaN limit.
inline float ClampSymmetric(float a, float fLimit) noexcept
{
    const float l = std::fabs(fLimit);
    if (!(l >= 0.0f))
        return 0.0f;
    return std::min(std::max(a, -l), l);
}

// The unit vector along v, or zero for a vector too short to point.
inline float3 UnitOrZero(const float3& v) noexcept
{
    const float fLength = std::sqrt(Dot(v, v));
    return fLength > 1e-6f && std::isfinite(fLength) ? v * (1.0f / fLength) : float3{};
}

} // namespace ambient
