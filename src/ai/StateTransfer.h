#pragma once
#include "core/State.h"
#include "core/StringA.h"

#include <cmath>

namespace NAI {

// Moves a float through a saved state; a damaged (non-finite) number read
// back leaves the value as it was.
inline void TransferFiniteFloat(SaveLoadSystem::State& state, const StringA& sKey, float& fValue)
{
    float f = fValue;
    state.TransferFloat(sKey, &f);
    if (std::isfinite(f))
        fValue = f;
}

} // namespace NAI
