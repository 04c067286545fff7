/*
 * Turns a texture into a table of drop-wave cells and samples it by linear blending.
 * LoadDropHeightMap keeps the tables in a locked cache that owns them, so its pointers hold only
 * until ClearDropHeightMaps. SampleDropHeightMap blends four cells directly; the other route has
 * ResampleDropProfile blend two rows into the map's profile, which SampleDropProfile then reads
 * along the radius. A freshly read map has a profile of zeros.
 */
#include "water/DropHeightMap.h"

#include "water/WaterTextures.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dropheightmap {

// Keyed by the texture name; null entries remember names that did not load.
std::map<std::string, std::unique_ptr<DropHeightMap>> g_cache;
std::mutex g_cacheMutex;

// Two neighbouring cells and the weight of the second; the first weighs 1 - f.
struct Axis {
    uint32_t i0 = 0;
    uint32_t i1 = 0;
    float f = 0.0f;
};

// A fraction mapped onto cells 0..n-1: below 1, raised to 1e-5.
Axis SplitFraction(float fFraction, uint32_t n) noexcept
{
    Axis a;
    if (n == 0)
        return a;
    // With n = 5 a fraction of 0.625 gives s = 2.5: cells 2 and 3, half each.
    float s = std::min(fFraction, 0.9999f) * float(n - 1);
    // Negated so that NaN is caught along with negatives; neither may reach the unsigned cast.
    if (!(s > 1e-5f))
        s = 1e-5f;
    a.i0 = std::min(uint32_t(s), n - 1);
    a.f = s - float(a.i0);
    // Held at the last cell, so a map one cell wide blends that cell with itself.
    a.i1 = std::min(a.i0 + 1, n - 1);
    return a;
}

inline const int8_t* Cell(const DropHeightMap& map, uint32_t x, uint32_t y) noexcept
{
    return map.aCells.GetData() + (size_t(y) * map.dwWidth + x) * 3;
}

inline float Shade(int8_t b) noexcept
{
    // Undoes the signed storage: a shade of 200 is kept as -56 and reads as 200 again.
    return float(uint8_t(b));
}

std::unique_ptr<DropHeightMap> ReadDropMap(const StringA& sName)
{
    WaterTexels texels;
    if (!ReadWaterTexels(sName, texels) || texels.dwWidth == 0 || texels.dwHeight == 0)
        return nullptr;
    auto pMap = std::make_unique<DropHeightMap>();
    pMap->dwWidth = texels.dwWidth;
    pMap->dwHeight = texels.dwHeight;
    const uint32_t w = texels.dwWidth;
    pMap->aCells.SetSize(w * texels.dwHeight * 3, false);
    for (uint32_t y = 0; y < texels.dwHeight; ++y) {
        int8_t* pRow = pMap->aCells.GetData() + size_t(y) * w * 3;
        const uint8_t* pTexels = &texels.bgra[size_t(y) * w * 4];
        for (uint32_t x = 0; x < w; ++x) {
            // Alpha 128 is the level surface; 0 becomes -128 and 255 becomes 127, so the result
            // fits the byte.
            pRow[x * 3] = int8_t(int(pTexels[x * 4 + 3]) - 128);
            pRow[x * 3 + 2] = int8_t(pTexels[x * 4]);
        }
        // A second loop, because the gradient needs the right-hand neighbour's height, which the
        // first has by now stored.
        for (uint32_t x = 0; x < w; ++x) {
            const bool bEdge = x == 0 || x + 1 >= w;
            // Half the left height minus the right: 40 and 10 give 15. The widest difference, 255,
            // halves to 127 and still fits.
            pRow[x * 3 + 1] = bEdge ? int8_t(0) : int8_t((pRow[(x - 1) * 3] - pRow[(x + 1) * 3]) / 2);
        }
    }
    // Sized here so that resampling only has to overwrite it.
    pMap->aProfile.SetSize(w * 3, false);
    for (uint32_t i = 0; i < w * 3; ++i)
        pMap->aProfile[i] = 0;
    return pMap;
}

} // namespace dropheightmap

const DropHeightMap* LoadDropHeightMap(const StringA& sName)
{
    // Held during the read too, so two threads asking for a new name cannot both load it.
    std::lock_guard<std::mutex> lock(dropheightmap::g_cacheMutex);
    const std::string key = sName.c_str();
    auto it = dropheightmap::g_cache.find(key);
    if (it == dropheightmap::g_cache.end())
        it = dropheightmap::g_cache.emplace(key, dropheightmap::ReadDropMap(sName)).first;
    return it->second.get();
}

void ClearDropHeightMaps()
{
    std::lock_guard<std::mutex> lock(dropheightmap::g_cacheMutex);
    dropheightmap::g_cache.clear();
}

DropSample SampleDropHeightMap(const DropHeightMap& map, float v, float u) noexcept
{
    DropSample out;
    if (map.dwWidth == 0 || map.dwHeight == 0)
        return out;
    // u runs along the columns (radius) and v along the rows (life), though v comes first in the
    // parameters.
    const dropheightmap::Axis ax = dropheightmap::SplitFraction(u, map.dwWidth);
    const dropheightmap::Axis ay = dropheightmap::SplitFraction(v, map.dwHeight);
    const int8_t* c00 = dropheightmap::Cell(map, ax.i0, ay.i0);
    const int8_t* c10 = dropheightmap::Cell(map, ax.i1, ay.i0);
    const int8_t* c01 = dropheightmap::Cell(map, ax.i0, ay.i1);
    const int8_t* c11 = dropheightmap::Cell(map, ax.i1, ay.i1);
    // The weights add up to 1: fractions 0.25 and 0.5 give 0.375, 0.125, 0.375 and 0.125.
    const float w00 = (1 - ax.f) * (1 - ay.f), w10 = ax.f * (1 - ay.f), w01 = (1 - ax.f) * ay.f, w11 = ax.f * ay.f;
    auto signedChannel = [&](int c) { return c00[c] * w00 + c10[c] * w10 + c01[c] * w01 + c11[c] * w11; };
    const float shade = dropheightmap::Shade(c00[2]) * w00 + dropheightmap::Shade(c10[2]) * w10 +
                        dropheightmap::Shade(c01[2]) * w01 + dropheightmap::Shade(c11[2]) * w11;
    out.fHeight = signedChannel(0) / 128.0f;
    out.fGradient = signedChannel(1) / 128.0f;
    out.fShade = 1.0f - shade / 256.0f;
    return out;
}

void ResampleDropProfile(DropHeightMap& map, float t) noexcept
{
    if (map.dwWidth == 0 || map.dwHeight == 0 || map.aProfile.GetSize() < map.dwWidth * 3)
        return;
    t = std::clamp(t, 1e-5f, 0.99999f);
    // Each row covers an equal share of the life: with four rows, t = 0.625 gives 2.5, rows 2 and
    // 3 half each, and from 0.75 on row 3 stands alone.
    const float v = float(map.dwHeight) * t;
    const uint32_t iv = std::min(uint32_t(v), map.dwHeight - 1);
    const uint32_t iv1 = std::min(iv + 1, map.dwHeight - 1);
    const float f = v - float(iv);
    for (uint32_t x = 0; x < map.dwWidth; ++x) {
        const int8_t* a = dropheightmap::Cell(map, x, iv);
        const int8_t* b = dropheightmap::Cell(map, x, iv1);
        int8_t* p = map.aProfile.GetData() + size_t(x) * 3;
        // The cast drops the fraction: 10 and 13 at half give 11.
        p[0] = int8_t(a[0] * (1 - f) + b[0] * f);
        p[1] = int8_t(a[1] * (1 - f) + b[1] * f);
        // Blended as 0..255 before going back into the signed byte; blending the stored bytes
        // would turn 127 and 128 into 0 instead of 127.
        p[2] = int8_t(uint8_t(dropheightmap::Shade(a[2]) * (1 - f) + dropheightmap::Shade(b[2]) * f));
    }
}

DropSample SampleDropProfile(const DropHeightMap& map, float r) noexcept
{
    DropSample out;
    if (map.dwWidth == 0 || map.aProfile.GetSize() < map.dwWidth * 3)
        return out;
    // The row does not record its time, so the sample belongs to whichever t was resampled last.
    const dropheightmap::Axis ax = dropheightmap::SplitFraction(r, map.dwWidth);
    const int8_t* a = map.aProfile.GetData() + size_t(ax.i0) * 3;
    const int8_t* b = map.aProfile.GetData() + size_t(ax.i1) * 3;
    out.fHeight = (a[0] * (1 - ax.f) + b[0] * ax.f) / 128.0f;
    out.fGradient = (a[1] * (1 - ax.f) + b[1] * ax.f) / 128.0f;
    out.fShade = (dropheightmap::Shade(a[2]) * (1 - ax.f) + dropheightmap::Shade(b[2]) * ax.f) / 256.0f;
    return out;
}
