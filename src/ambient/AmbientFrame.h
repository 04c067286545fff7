#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

// What the animal units take from the frame and give to the scene.
namespace ambient {

// A sphere of no size cannot be simulated; degenerate records get this one.
constexpr float kMinPhysRad = 1e-3f;

// Game time since the previous frame; 0 when it is not a positive number.
float FrameStep();
// The named particle effect once at the position (scale 1) in the current
// scene; nothing for an empty name, no scene or a non-finite position.
void StartEffectAt(const StringA& sEffect, const float3& vcPosition);
// The two values lie on opposite sides of zero.
bool CrossedZero(float fBefore, float fAfter);
// The height of the sea at (x, z); 0 without a sea.
float WaterHeightAt(float x, float z);

} // namespace ambient
