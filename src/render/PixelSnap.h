#pragma once
// Snapping of screen lengths in normalized device units to whole pixels of
// a target that is nExtent pixels across (2 units wide).

#include <cstdint>

// With p = 2 / extent and r = fmod(length, p): length - r, plus p when r is
// above p / 2 (ties round down; negative lengths are cut toward zero). An
// extent of 0 is taken as 1 pixel.
float SnapToPixel(float fLength, uint32_t nExtent);
