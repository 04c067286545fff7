#pragma once
#include "core/Vector.h"

#include <cstdint>

// A colour a script gives as a float3 (red, green, blue) in the GUI's
// 0xAARRGGBB: each component clamped to 0..1, times 255, truncated toward
// zero; always opaque. NaN counts as 0.
uint32_t GuiColorFromFloat3(const float3& color) noexcept;
