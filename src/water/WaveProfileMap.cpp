/*
 * Turns a wake's profile texture into signed byte cells and samples them. A load looks the name up
 * in a mutex-guarded cache and, on a miss, reads the texels and packs each with the one below it.
 * The cache owns the maps: a returned pointer holds until ClearWaveProfileMaps, so wave trails
 * must not use theirs after that. Sampling takes no lock and reads only the map it is given.
 */
#include "water/WaveProfileMap.h"

#include "core/Vector.h"
#include "water/WaterTextures.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace waveprofile {

constexpr uint32_t kCellBytes = 8;

// Keyed by the texture name; null entries remember names that did not load.
std::map<std::string, std::unique_ptr<WaveProfileMap>> g_cache;
std::mutex g_cacheMutex;

std::unique_ptr<WaveProfileMap> ReadProfileMap(const StringA& sName)
{
    WaterTexels texels;
    if (!ReadWaterTexels(sName, texels))
        return nullptr;
    auto pMap = std::make_unique<WaveProfileMap>();
    BuildWaveProfileMap(texels.bgra.data(), texels.dwWidth, texels.dwHeight, *pMap);
    return pMap;
}

void PutTexel(const uint8_t* pBgra, int8_t* pCell)
{
    // Moves 0..255 to -128..127, so that byte 128 becomes a zero displacement.
    pCell[0] = int8_t(int(pBgra[2]) - 128);
    pCell[1] = int8_t(int(pBgra[1]) - 128);
    pCell[2] = int8_t(int(pBgra[3]) - 128);
    // Blue is stored without the shift: 200 is held as -56, and the sampler's cast to uint8_t
    // brings back 200.
    pCell[3] = int8_t(pBgra[0]);
}

} // namespace waveprofile

void BuildWaveProfileMap(const uint8_t* pBgra, uint32_t dwWidth, uint32_t dwHeight, WaveProfileMap& out)
{
    out = WaveProfileMap();
    if (!pBgra || dwWidth == 0 || dwHeight < 2)
        return;
    out.dwWidth = dwWidth;
    // The last texture row has no row below it, so it appears only as the lower half of the cells
    // above: 64 by 3 texels give 2 rows and 1024 bytes.
    out.dwRows = dwHeight - 1;
    out.aCells.SetSize(dwWidth * out.dwRows * waveprofile::kCellBytes, false);
    for (uint32_t y = 0; y < out.dwRows; ++y)
        for (uint32_t x = 0; x < dwWidth; ++x) {
            int8_t* pCell = out.aCells.GetData() + (size_t(y) * dwWidth + x) * waveprofile::kCellBytes;
            waveprofile::PutTexel(pBgra + (size_t(y) * dwWidth + x) * 4, pCell);
            waveprofile::PutTexel(pBgra + (size_t(y + 1) * dwWidth + x) * 4, pCell + 4);
        }
}

const WaveProfileMap* LoadWaveProfileMap(const StringA& sName)
{
    // The lock is held through the texture read as well, so two callers cannot load the same name
    // twice.
    std::lock_guard<std::mutex> lock(waveprofile::g_cacheMutex);
    const std::string key = sName.c_str();
    auto it = waveprofile::g_cache.find(key);
    if (it == waveprofile::g_cache.end())
        it = waveprofile::g_cache.emplace(key, waveprofile::ReadProfileMap(sName)).first;
    return it->second.get();
}

void ClearWaveProfileMaps()
{
    std::lock_guard<std::mutex> lock(waveprofile::g_cacheMutex);
    waveprofile::g_cache.clear();
}

WaveProfileSample SampleWaveProfileMap(const WaveProfileMap& map, float a, float b) noexcept
{
    WaveProfileSample out;
    // The texture has dwRows + 1 rows.
    const float fHeight = float(map.dwRows + 1);
    // The comparisons are written so that a NaN in a or b fails them and gives the zero sample.
    if (!(std::fabs(a) < 1.0f) || !(b >= 0.0f && b < 1.0f) || map.dwWidth < 2 || map.dwRows == 0)
        return out;
    const float u = float(map.dwWidth) * std::fabs(a);
    const float v = fHeight * b;
    const uint32_t ix = uint32_t(u), iy = uint32_t(v);
    // Blending needs a right-hand neighbour: with width 4, a = 0.8 gives u = 3.2 and column 3,
    // which has none, so the sample is zero.
    if (ix >= map.dwWidth - 1 || iy >= map.dwRows)
        return out;
    const float fx = u - float(ix), fy = v - float(iy);
    const int8_t* c0 = map.aCells.GetData() + (size_t(iy) * map.dwWidth + ix) * waveprofile::kCellBytes;
    const int8_t* c1 = c0 + waveprofile::kCellBytes;
    // Byte k of the texel at column offset dx and row offset dy.
    auto texel = [&](int k, uint32_t dx, uint32_t dy) {
        const int8_t* c = dx ? c1 : c0;
        return k == 3 ? float(uint8_t(c[dy * 4 + 3])) : float(c[dy * 4 + k]);
    };
    auto bilinear = [&](int k) {
        return (texel(k, 0, 0) * (1 - fx) + texel(k, 1, 0) * fx) * (1 - fy) +
               (texel(k, 0, 1) * (1 - fx) + texel(k, 1, 1) * fx) * fy;
    };
    out.fHeight = bilinear(2);
    // The texture describes one half of the band; the sign of a mirrors the sideways part for the
    // other half.
    out.fSide = bilinear(0) * Sign(a);
    out.fSecond = bilinear(1);
    out.fShade = bilinear(3) / 255.0f;
    return out;
}
