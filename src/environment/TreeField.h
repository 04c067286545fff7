#pragma once
#include "core/Vector.h"
#include "environment/IslandVegetationMap.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The trees of one patch of a tree layer: how many (the info byte's low
// four bits), which block of 16 jitter offsets places them (its high four
// bits), and each tree's height as a byte between the patch's lowest and
// highest ground.
struct TREEPATCH {
    float fLowest = 0.0f;
    float fHighest = 0.0f;
    uint8_t info = 0;
    uint8_t heights[15] = {};

    uint32_t Count() const noexcept { return info & 15u; }
    uint32_t Block() const noexcept { return uint32_t(info) >> 4; }
};

// A grid of square patches laid over an island's vegetation rectangle, two
// tree kinds per patch. Counts come from the tree map's blue (kind 0) and
// green (kind 1) bytes, places from a fixed pseudo-random table, heights
// from ground measured once. Two islands with the same map and patch size
// get the same pattern.
class TreeField {
public:
    static constexpr int kLayers = 2;
    static constexpr uint32_t kJitterEntries = 256;
    static constexpr uint32_t kMaxTreesPerPatch = 15;
    static constexpr float kMaxDensityPatch = 40.0f;
    // However small the patches, a layer holds no more than this many along
    // each edge of the rectangle.
    static constexpr int32_t kMaxPatchesPerEdge = 512;

    using GroundHeight = std::function<float(float x, float z)>;

    // Without a map placement the field has no island mesh and no trees.
    TreeField(float fPatchSize, const IslandVegetationMap* pMap);

    // The counts from the square map (4 × N × N bytes, blue, green, red,
    // alpha per texel), then the heights from the ground.
    void Plant(const uint8_t* pBgra, uint32_t nMapSize, const GroundHeight& ground);
    // No trees at all (a map that cannot be read).
    void ForgetMesh() noexcept { m_bHasMesh = false; }

    bool HasMesh() const noexcept { return m_bHasMesh; }
    int32_t GetPatchCountU() const noexcept { return m_nU; }
    int32_t GetPatchCountV() const noexcept { return m_nV; }
    float2 PatchOrigin(int32_t i, int32_t j) const;
    // The patch under an island-local point, clamped to the rectangle; false
    // without a mesh or a grid.
    bool WorldToPatch(float x, float z, int32_t& i, int32_t& j) const;
    bool IsInGrid(int32_t i, int32_t j) const noexcept { return i >= 0 && j >= 0 && i < m_nU && j < m_nV; }
    const TREEPATCH& GetPatch(int layer, int32_t i, int32_t j) const;
    // Writes the patch's trees as island-local (x, y, z) and returns how many.
    uint32_t EmitInstances(float* pTarget, int layer, int32_t i, int32_t j) const;
    const std::array<float2, kJitterEntries>& GetJitter(int layer) const { return m_jitter[layer]; }

    // How many trees a map byte grants at a patch size.
    static uint32_t TreesForByte(uint8_t byte, float fPatchSize);

private:
    void InitJitter();
    void BuildPatches(const uint8_t* pBgra, uint32_t nMapSize);
    void ComputeHeights(const GroundHeight& ground);

    float m_fPatchSize = 0.0f;
    float m_fU = 0.0f;  // the rectangle's edges in patches, unrounded
    float m_fV = 0.0f;
    int32_t m_nU = 0;
    int32_t m_nV = 0;
    float2 m_vcOrigin;
    float2 m_vcStepU;
    float2 m_vcStepV;
    float m_fMapU = 0.0f;  // one patch as a fraction of the map
    float m_fMapV = 0.0f;
    IslandVegetationMap m_map;
    bool m_bHasMesh = false;
    std::array<float2, kJitterEntries> m_jitter[kLayers];
    std::vector<TREEPATCH> m_patches[kLayers];
};
