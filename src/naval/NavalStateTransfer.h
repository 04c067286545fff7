#pragma once
#include "core/State.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cmath>

namespace navalstate {

// Moves a number through a saved state; a damaged (non-finite) value read
// back leaves the member as it was, so a hostile save cannot poison the
// physics with NaN.
inline void TransferFinite(SaveLoadSystem::State& state, const StringA& sKey, float& fValue)
{
    float f = fValue;
    if (state.TransferFloat(sKey, &f) && std::isfinite(f))
        fValue = f;
}

inline void TransferFinite(SaveLoadSystem::State& state, const StringA& sKey, float3& vValue)
{
    float3 v = vValue;
    if (state.TransferFloat3(sKey, &v) && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
        vValue = v;
}

inline void TransferFinite(SaveLoadSystem::State& state, const StringA& sKey, float4& vValue)
{
    float4 v = vValue;
    if (state.TransferFloat4(sKey, &v) && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) &&
        std::isfinite(v.w))
        vValue = v;
}

// Flags kept in 32-bit members travel as ints.
inline void TransferFlag(SaveLoadSystem::State& state, const StringA& sKey, uint32_t& dwValue)
{
    auto n = static_cast<int32_t>(dwValue);
    if (state.TransferInt(sKey, &n))
        dwValue = static_cast<uint32_t>(n);
}

} // namespace navalstate
