#pragma once
// The way in of the attacks flown low over the sea, bombs thrown at mast
// height and the quick torpedo pattern: up to the opening height, out
// beyond the first radius, turned in toward the aim, then down to the
// attack height. Each attack opens its own bays and makes its own run.
#include "core/Vector.h"

#include <cstdint>

class CAirplaneAI;

namespace AirplaneAI {

struct LowApproach {
    enum Phase : int32_t { kClimbOut = 0, kOpenOut = 1, kTurnIn = 2, kDescend = 3, kOpenBays = 4, kRun = 5 };

    // An attack that starts between its radii goes down at once; any other
    // climbs out first.
    static int32_t FirstPhase(float fDistance, float fFirstRadius, float fSecondRadius) noexcept;
    // One step of the way in, r the way to the aim; false when the phase is
    // none of its own (climbing out, opening out, turning in, descending).
    static bool Step(CAirplaneAI& ai, int32_t& nPhase, const float3& vcAim, const float3& r, float fFirstRadius,
                     float fAzimuthPrecision);
};

} // namespace AirplaneAI
