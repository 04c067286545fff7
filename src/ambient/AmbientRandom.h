#pragma once
#include "platform/os/Random.h"

#include <cmath>
#include <numbers>

// The draws every ambient kind makes: the shared generator's 0..32767 read
// as a unit fraction or as an angle in [-pi, pi].
namespace ambient {

inline float RandUnit() noexcept
{
    return float(os::Random::Next()) / float(os::Random::kMax);
}

inline float RandAngle() noexcept
{
    return float(os::Random::Next()) * 2.0f * std::numbers::pi_v<float> / float(os::Random::kMax) -
           std::numbers::pi_v<float>;
}

// 1 / x that keeps its sign and never divides by zero.
inline float SafeInverse(float x) noexcept
{
    const float fSign = x < 0.0f ? -1.0f : 1.0f;
    return fSign / std::max(std::fabs(x), 1e-20f);
}

inline bool IsFinite(const float3& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace ambient
