#pragma once
#include "core/StringA.h"

#include <cstdint>
#include <vector>

// The heights of a texture on the central processor, one float field per
// mip level, from the blue byte of each texel: (B - 127.5) / 127.5, so
// -1..1. The first water surface reads them on its worker without touching
// the device.
class CHeightMap {
public:
    // Reads up to dwLevels levels of the texture (all of them for 0). A
    // missing or unreadable texture leaves a map without levels.
    CHeightMap(const StringA& sTextureName, uint32_t dwLevels);
    virtual ~CHeightMap();
    CHeightMap(const CHeightMap&) = delete;
    CHeightMap& operator=(const CHeightMap&) = delete;

    uint32_t GetLevelCount() const noexcept { return uint32_t(m_levels.size()); }
    // False for an index at or beyond the level count.
    bool GetLevelSize(uint32_t dwLevel, uint32_t& dwTexels, uint32_t& dwWidth) const noexcept;
    // Row by row; null for an index at or beyond the level count.
    const float* GetLevelHeights(uint32_t dwLevel) const noexcept;

    uint32_t m_dwWidth = 0;       // of level 0
    uint32_t m_dwTexelCount = 0;  // of level 0

protected:
    // Sizes are kept as each level was read: halving both sides per level
    // is wrong for textures that are not square.
    struct Level {
        uint32_t dwWidth = 0;
        uint32_t dwHeight = 0;
        std::vector<float> heights;
    };
    const Level* GetLevel(uint32_t dwLevel) const noexcept
    {
        return dwLevel < m_levels.size() ? &m_levels[dwLevel] : nullptr;
    }

    std::vector<Level> m_levels;
};
