/*
 * Lays a patch grid over a vegetation rectangle and plants it from a map. The constructor fixes
 * the grid and the jitter tables; Plant then packs a tree count and a jitter block into every
 * patch, and only afterwards samples the ground, because a tree's place comes from its block.
 * EmitInstances repeats the same place sum and unpacks the byte heights, so the two must keep
 * using the same offsets.
 */
#include "environment/TreeField.h"

#include <algorithm>
#include <cmath>

namespace treefield {

float EdgeLength(const float2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

int32_t PatchCount(float f)
{
    // The cap is applied while the value is still a float, since converting a huge float to
    // int32_t is undefined. 10.4 gives 10 patches, 10.5 gives 11, and an edge under half a patch
    // gives none.
    return std::clamp(int32_t(std::min(f + 0.5f, float(TreeField::kMaxPatchesPerEdge))), 0,
                      TreeField::kMaxPatchesPerEdge);
}

// The map texel a patch's middle falls on.
uint32_t MapTexel(int32_t i, float fFraction, uint32_t nMapSize)
{
    const uint32_t n = uint32_t((float(i) + 0.5f) * fFraction * float(nMapSize) + 0.000999987f);
    // Rounding the count up can put the last middle on the map's end: with 10.5 patches, i = 10
    // gives 10.5 / 10.5 * 256 = 256, which is held to 255.
    return std::min(n, nMapSize - 1);
}

} // namespace treefield

TreeField::TreeField(float fPatchSize, const IslandVegetationMap* pMap) : m_fPatchSize(fPatchSize)
{
    using namespace treefield;
    for (auto& table : m_jitter)
        table.fill(float2());
    if (!pMap)
        return;
    m_bHasMesh = true;
    m_map = *pMap;
    const float fLengthU = EdgeLength(m_map.vcUEdge);
    const float fLengthV = EdgeLength(m_map.vcVEdge);
    // A degenerate rectangle or patch size keeps the mesh flag but leaves a 0 by 0 grid, so
    // nothing is planted and WorldToPatch returns false.
    if (fLengthU <= 0.000001f || fLengthV <= 0.000001f || !(fPatchSize > 0.0f))
        return;
    m_fU = fLengthU / fPatchSize;
    m_fV = fLengthV / fPatchSize;
    m_nU = PatchCount(m_fU);
    m_nV = PatchCount(m_fV);
    m_vcOrigin = m_map.vcOrigin;
    m_vcStepU = m_map.vcUEdge * (fPatchSize / fLengthU);
    m_vcStepV = m_map.vcVEdge * (fPatchSize / fLengthV);
    m_fMapU = fPatchSize / fLengthU;
    m_fMapV = fPatchSize / fLengthV;
    InitJitter();
}

void TreeField::InitJitter()
{
    uint32_t u = 0x4bf1, w = 0x709;
    for (auto& table : m_jitter)
        for (float2& entry : table) {
            // Masking keeps nine bits, 0 to 511, so dividing by 511 spreads the offsets over 0 to
            // one patch size. The second layer's table continues the sequence instead of
            // restarting it.
            u = (u * 109u - 57u) & 0x1ffu;
            w = (w * 77u + 27u) & 0x1ffu;
            entry = float2(float(u) * m_fPatchSize / 511.0f, float(w) * m_fPatchSize / 511.0f);
        }
}

uint32_t TreeField::TreesForByte(uint8_t byte, float fPatchSize)
{
    // Size 40 gives a factor of 1, so byte 255 yields 255 >> 4 = 15; at size 20 the same byte
    // yields 127 >> 4 = 7.
    const float k = std::clamp(fPatchSize, 0.0f, kMaxDensityPatch) * 0.025f;
    return std::min(uint32_t(float(byte) * k) >> 4, kMaxTreesPerPatch);
}

void TreeField::Plant(const uint8_t* pBgra, uint32_t nMapSize, const GroundHeight& ground)
{
    if (!m_bHasMesh || !pBgra || nMapSize == 0)
        return;
    BuildPatches(pBgra, nMapSize);
    ComputeHeights(ground);
}

void TreeField::BuildPatches(const uint8_t* pBgra, uint32_t nMapSize)
{
    uint32_t rng = 0x1d89;
    const size_t nPatches = size_t(m_nU) * size_t(m_nV);
    for (int layer = 0; layer < kLayers; ++layer) {
        std::vector<TREEPATCH>& patches = m_patches[layer];
        patches.assign(nPatches, TREEPATCH());
        for (int32_t j = 0; j < m_nV; ++j) {
            const uint32_t py = treefield::MapTexel(j, m_fMapV, nMapSize);
            for (int32_t i = 0; i < m_nU; ++i) {
                const uint32_t px = treefield::MapTexel(i, m_fMapU, nMapSize);
                // Advances for every patch, empty ones too, so a patch's block depends on its
                // place in the scan and not on the map's contents.
                rng = (109u - rng * 147u) & 0x1ffu;
                const uint8_t byte = pBgra[(size_t(py) * nMapSize + px) * 4 + size_t(layer)];
                const uint32_t count = TreesForByte(byte, m_fPatchSize);
                patches[size_t(j) * size_t(m_nU) + size_t(i)].info = uint8_t(((rng & 15u) << 4) | count);
            }
        }
    }
}

void TreeField::ComputeHeights(const GroundHeight& ground)
{
    float afHeights[kMaxTreesPerPatch];
    for (int layer = 0; layer < kLayers; ++layer)
        for (int32_t j = 0; j < m_nV; ++j)
            for (int32_t i = 0; i < m_nU; ++i) {
                TREEPATCH& patch = m_patches[layer][size_t(j) * size_t(m_nU) + size_t(i)];
                const uint32_t n = patch.Count();
                if (n == 0)
                    continue;
                const float2 origin = PatchOrigin(i, j);
                float fLowest = 0.0f, fHighest = 0.0f;
                for (uint32_t t = 0; t < n; ++t) {
                    // The index is at most 16 * 15 + 14 = 254, inside the 256 entries.
                    const float2& offset = m_jitter[layer][16 * patch.Block() + t];
                    afHeights[t] = ground ? ground(origin.x + offset.x, origin.y + offset.y) : 0.0f;
                    fLowest = t == 0 ? afHeights[t] : std::min(fLowest, afHeights[t]);
                    fHighest = t == 0 ? afHeights[t] : std::max(fHighest, afHeights[t]);
                }
                patch.fLowest = fLowest;
                patch.fHighest = fHighest;
                // Nearly flat patches store zeros and avoid a tiny divisor. With ground from 2 to
                // 12 the scale is 25.5, so a tree at 7 is stored as 127 and comes back as about
                // 6.98.
                const float fScale = fHighest - fLowest > 0.01f ? 255.0f / (fHighest - fLowest) : 0.0f;
                for (uint32_t t = 0; t < n; ++t)
                    patch.heights[t] = uint8_t(std::clamp((afHeights[t] - fLowest) * fScale, 0.0f, 255.0f));
            }
}

float2 TreeField::PatchOrigin(int32_t i, int32_t j) const
{
    return m_vcOrigin + m_vcStepU * float(i) + m_vcStepV * float(j);
}

bool TreeField::WorldToPatch(float x, float z, int32_t& i, int32_t& j) const
{
    i = j = -1;
    if (!m_bHasMesh || !(m_fU > 0.0f) || !(m_fV > 0.0f))
        return false;
    const float u = std::clamp(m_map.a * x + m_map.b * z + m_map.c, 0.0f, 1.0f);
    const float v = std::clamp(m_map.d * x + m_map.e * z + m_map.f, 0.0f, 1.0f);
    // At u = 1 a grid of exactly 10 patches gives i = 10, so a true result can still lie outside
    // the grid; GetPatch answers such an index with an empty patch.
    i = int32_t(m_fU * u);
    j = int32_t(m_fV * v);
    return true;
}

const TREEPATCH& TreeField::GetPatch(int layer, int32_t i, int32_t j) const
{
    static const TREEPATCH kEmpty;
    if (layer < 0 || layer >= kLayers || !IsInGrid(i, j) || m_patches[layer].empty())
        return kEmpty;
    return m_patches[layer][size_t(j) * size_t(m_nU) + size_t(i)];
}

uint32_t TreeField::EmitInstances(float* pTarget, int layer, int32_t i, int32_t j) const
{
    if (!m_bHasMesh || !IsInGrid(i, j))
        return 0;
    // A bad layer yields the empty patch, so the loop never indexes m_jitter with it. The target
    // needs room for up to 15 * 3 = 45 floats.
    const TREEPATCH& patch = GetPatch(layer, i, j);
    const uint32_t n = patch.Count();
    const float2 origin = PatchOrigin(i, j);
    const float fStep = (patch.fHighest - patch.fLowest) / 255.0f;
    for (uint32_t t = 0; t < n; ++t) {
        const float2& offset = m_jitter[layer][16 * patch.Block() + t];
        *pTarget++ = origin.x + offset.x;
        *pTarget++ = patch.fLowest + float(patch.heights[t]) * fStep;
        *pTarget++ = origin.y + offset.y;
    }
    return n;
}
