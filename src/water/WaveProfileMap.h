#pragma once
#include "core/Array.h"
#include "core/StringA.h"

#include <cstdint>

// The cross-section of a wake's wave band read from its profile texture:
// columns run across the band from its middle (0) to its edge (1), rows along
// it from the hull (0) to its end (1). Each cell holds eight bytes: the
// texel's red, green and alpha less 128 (signed) and its blue, then the same
// four of the texel one row below, so that a sample reads one cell per
// column.
struct WaveProfileMap {
    uint32_t dwWidth = 0;
    // Texture rows less one.
    uint32_t dwRows = 0;
    ARRAY<int8_t> aCells;
};

struct WaveProfileSample {
    float fHeight = 0.0f;
    // Signed by the side of the band the sample lies on.
    float fSide = 0.0f;
    float fSecond = 0.0f;
    float fShade = 0.0f;
};

// The map of a texture name from the process-wide cache, read on first use
// (main thread: it goes through the graphics API). Null when the texture is
// missing; the answer is remembered either way.
const WaveProfileMap* LoadWaveProfileMap(const StringA& sName);
// Forgets every cached map (the water object's release).
void ClearWaveProfileMaps();
// Builds a map from B, G, R, A texels, rows back to back; a texture of fewer
// than two rows or no columns gives an empty map.
void BuildWaveProfileMap(const uint8_t* pBgra, uint32_t dwWidth, uint32_t dwHeight, WaveProfileMap& out);

// Bilinear over the texel bytes at an across fraction a (its sign picks the
// side) and an along fraction b; all zero outside |a| < 1, 0 <= b < 1 and the
// last column and row.
WaveProfileSample SampleWaveProfileMap(const WaveProfileMap& map, float a, float b) noexcept;
