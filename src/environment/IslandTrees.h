#pragma once
#include "environment/TreeField.h"

#include <cstdint>
#include <memory>

class CIslandObject;
class ICamera;
class TreeLayerDraw;

// An island's forests: a field of tree patches over its vegetation map and
// two tree kinds, each drawn by a layer that is a child of the island. For
// every main camera the patches around the eye that the camera sees hand
// their trees to the layers.
class IslandTrees {
public:
    static constexpr int32_t kWindow = 72;
    static constexpr const char* kBranchFiles[TreeField::kLayers] = {
        "ENVIRONMENTS\\LAND\\Items\\TreeBranch1.vq", "ENVIRONMENTS\\LAND\\Items\\TreeBranch2.vq"};

    // Only for an island whose mesh has a vegetation map.
    IslandTrees(CIslandObject& island, float fPatchSize);
    IslandTrees(const IslandTrees&) = delete;
    IslandTrees& operator=(const IslandTrees&) = delete;

    void UpdateInstances(ICamera& camera);

    const TreeField& GetField() const noexcept { return *m_pField; }
    TreeLayerDraw* GetLayer(int n) const noexcept { return m_apLayers[n]; }

    // Patches i0..i1 by j0..j1 (ends excluded) of one layer into the layer's
    // array, one sphere test per patch; a row stops at the patch that would
    // fill the array. Returns how many trees were written.
    static uint32_t CollectVisible(const TreeField& field, int layer, TreeLayerDraw& draw, ICamera& camera,
                                   int32_t i0, int32_t i1, int32_t j0, int32_t j1);

private:
    std::unique_ptr<TreeField> m_pField;
    TreeLayerDraw* m_apLayers[TreeField::kLayers] = {};
};
