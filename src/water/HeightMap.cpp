/*
 * Decodes the texture's levels to floats once, in the constructor; after that the getters only
 * read, sharing GetLevel as their bounds check.
 */
#include "water/HeightMap.h"

#include "water/WaterTextures.h"

CHeightMap::CHeightMap(const StringA& sTextureName, uint32_t dwLevels)
{
    std::vector<WaterTexels> levels;
    // On failure there are no levels and both size fields stay 0.
    if (!ReadWaterTextureLevels(sTextureName, dwLevels, levels))
        return;
    m_levels.resize(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        const WaterTexels& texels = levels[i];
        Level& level = m_levels[i];
        level.dwWidth = texels.dwWidth;
        level.dwHeight = texels.dwHeight;
        level.heights.resize(size_t(texels.dwWidth) * texels.dwHeight);
        // Byte 0 gives -1, 255 gives 1 and 128 gives 0.5 / 127.5, about 0.004; no byte gives
        // exactly 0.
        for (size_t t = 0; t < level.heights.size(); ++t)
            level.heights[t] = (float(texels.bgra[t * 4]) - 127.5f) * (1.0f / 127.5f);
        // The maximum over the levels is level 0's width in a mip chain, whose levels never grow.
        if (texels.dwWidth > m_dwWidth)
            m_dwWidth = texels.dwWidth;
        if (uint32_t(level.heights.size()) > m_dwTexelCount)
            m_dwTexelCount = uint32_t(level.heights.size());
    }
}

CHeightMap::~CHeightMap() = default;

bool CHeightMap::GetLevelSize(uint32_t dwLevel, uint32_t& dwTexels, uint32_t& dwWidth) const noexcept
{
    // When this fails, both outputs are left untouched.
    const Level* pLevel = GetLevel(dwLevel);
    if (!pLevel)
        return false;
    dwTexels = uint32_t(pLevel->heights.size());
    dwWidth = pLevel->dwWidth;
    return true;
}

const float* CHeightMap::GetLevelHeights(uint32_t dwLevel) const noexcept
{
    const Level* pLevel = GetLevel(dwLevel);
    return pLevel ? pLevel->heights.data() : nullptr;
}
