#pragma once
#include "core/Array.h"
#include "core/StringA.h"

#include <cstdint>

// The profile of a drop's wave: columns run from the drop's centre (0) to
// its radius (1), rows through its life (0 at the start, 1 at the end).
// Cells are three bytes: signed height (alpha - 128), signed gradient along
// the radius, and blue as an unsigned shade.
struct DropHeightMap {
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
    ARRAY<int8_t> aCells;
    // One row resampled at a time of life (ResampleDropProfile).
    ARRAY<int8_t> aProfile;
};

// A sampled drop cell: height and gradient in -1..1, the shade.
struct DropSample {
    float fHeight = 0.0f;
    float fGradient = 0.0f;
    float fShade = 0.0f;
};

// The map of a texture name from the process-wide cache, read on first use
// (main thread: it goes through the graphics API). Null when the texture
// cannot be read; the answer is remembered either way.
const DropHeightMap* LoadDropHeightMap(const StringA& sName);
// Forgets every cached map (the water object's release).
void ClearDropHeightMaps();

// Bilinear in the map at a time fraction v and a radius fraction u.
DropSample SampleDropHeightMap(const DropHeightMap& map, float v, float u) noexcept;
// Fills the profile row for a time fraction.
void ResampleDropProfile(DropHeightMap& map, float t) noexcept;
// Linear in the profile row at a radius fraction.
DropSample SampleDropProfile(const DropHeightMap& map, float r) noexcept;
