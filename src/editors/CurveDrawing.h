#pragma once
// Shared pieces of the curve controls' drawing.
#include <cstdint>

namespace curvedrawing {

// A pixel coordinate from a computed one: truncated toward zero, and kept
// far inside the integers however large the value.
int ToPixel(double value) noexcept;

// A channel's value 0..1 scaled by 255, truncated, its low 8 bits.
int LowByte(float value) noexcept;

} // namespace curvedrawing
