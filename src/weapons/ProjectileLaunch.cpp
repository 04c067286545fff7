/*
 * Holds the one current launcher object and the vector and random helpers that barrels and
 * projectiles share. Get returns a usable object even when nobody has registered, because a null
 * passed to Set brings back the default, whose Launch makes nothing. Set stores only the pointer,
 * so a registered object must outlive its registration.
 */
#include "weapons/ProjectileLaunch.h"

#include "core/Matrix.h"
#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>

namespace launchdetail {
ProjectileLaunchers s_defaultLaunchers;
ProjectileLaunchers* s_pLaunchers = &s_defaultLaunchers;
} // namespace launchdetail

ProjectileLaunchers& ProjectileLaunchers::Get() noexcept
{
    return *launchdetail::s_pLaunchers;
}

void ProjectileLaunchers::Set(ProjectileLaunchers* pLaunchers) noexcept
{
    launchdetail::s_pLaunchers = pLaunchers ? pLaunchers : &launchdetail::s_defaultLaunchers;
}

namespace projectiles {

float Uniform()
{
    return static_cast<float>(os::Random::Next()) / static_cast<float>(os::Random::kMax);
}

float3 TrimmedMean(const ARRAY<float3>& samples)
{
    const uint32_t n = samples.GetSize();
    if (n < 4)
        return {};
    uint32_t nShortest = 0;
    uint32_t nLongest = 0;
    float3 vcSum{};
    for (uint32_t i = 0; i < n; ++i) {
        vcSum = vcSum + samples[i];
        if (LengthSq(samples[i]) < LengthSq(samples[nShortest]))
            nShortest = i;
        // Ties go to the last entry here but to the first one above, so samples of equal length
        // still give two different entries to drop.
        if (LengthSq(samples[i]) >= LengthSq(samples[nLongest]))
            nLongest = i;
    }
    vcSum = vcSum - samples[nShortest] - samples[nLongest];
    return vcSum * (1.0f / static_cast<float>(n - 2));
}

StringA PickRandomString(const ARRAY<StringA>& names)
{
    if (names.GetSize() == 0)
        return StringA();
    return names[uint32_t(os::Random::Next()) % names.GetSize()];
}

float3 RotateAboutHorizontal(const float3& v, float fAngle)
{
    // Lies across v in the ground plane; the floor below keeps a vertical v from dividing by zero.
    float3 axis{-v.z, 0.0f, v.x};
    axis = axis * (1.0f / std::max(std::sqrt(LengthSq(axis)), 1e-20f));
    return Transform(v, MakeAxisRotation(axis, fAngle));
}

} // namespace projectiles
