#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"

#include <cstdint>
#include <vector>
#include "render/API3DResource.h"

// Texture look-ups of the water records when they load.

// Replaces the name by the full path of its ".dds" file in the game data
// (the name with ".dds" when none exists). Names stay as they are while no
// graphics API exists; an empty name stays empty.
void ResolveWaterTexturePath(StringA& sName);
// The texture of a name through the graphics API's cache with default load
// parameters; empty without a graphics API or for an empty name.
RefPtr<API3DBaseTexture> LoadWaterTexture(const StringA& sName);

// The first level of a texture file as B, G, R, A bytes, rows back to back.
struct WaterTexels {
    std::vector<uint8_t> bgra;
    uint32_t dwWidth = 0;
    uint32_t dwHeight = 0;
};

// Loads the file found for the name in the game-data folders as a one-level
// A8R8G8B8 texture and reads it back. False when the file is missing, no
// graphics API exists, or the texture does not load (the device's default
// texture counts as not loaded) or cannot be read.
bool ReadWaterTexels(const StringA& sName, WaterTexels& out);
// The same for the first dwLevels levels of the file (all for 0), level 0
// first, each with the size it was read with.
bool ReadWaterTextureLevels(const StringA& sName, uint32_t dwLevels, std::vector<WaterTexels>& out);
