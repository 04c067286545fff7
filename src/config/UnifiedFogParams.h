#pragma once
#include "core/Vector.h"

#include <cstdint>

// An environment's fog as every camera's shader constants read it: one
// record above the water and one under it.
struct UnifiedFogParams {
    float fStart = 0.0f;
    float fEnd = 0.0f;
    float fBlackHeight = 0.0f;
    float3 vcColor;
    float3 vcBottomColor;
    uint8_t bUnused = 0;
};
