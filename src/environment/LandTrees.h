#pragma once
// Trees drawn one by one near the camera: for the item patches around the
// camera point, every cell in which the land's item set placed an item of
// this environment's item kind shows a tree of that item's scale, within
// the reach of the camera.

#include "environment/AbstractLandEnvironment.h"

#include <vector>

class CLandItem;

class CLandTrees : public CAbstractLandEnvironment {
public:
    static constexpr uint32_t kPatchPlaces = 4;
    static constexpr uint32_t kVertexStride = 20;

    // One listed tree: x, z, ground height and scale.
    struct TreeRecord {
        float afValues[4] = {};
    };

    explicit CLandTrees(const StringA& sName);
    ~CLandTrees() override;

    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    void Init() override;
    void OnCameraMoved(const float3& vcEye, ICamera& camera) override;

    // The counter the next trees environment takes its item kind from; the
    // environment's release sets it back to 0.
    static void ResetCounter() noexcept;
    uint32_t GetTreeIndex() const noexcept { return m_nTreeIndex; }
    bool IsVisible() const noexcept { return m_bVisible; }
    const std::vector<uint32_t>& GetListed(uint32_t nPlace) const { return m_aListed[nPlace]; }
    const TreeRecord& GetTree(uint32_t nPlace, uint32_t nCell) const { return m_aTables[nPlace][nCell]; }

private:
    const CLandItem* GetItems() const;

    uint32_t m_nTreeIndex = 0;
    std::vector<TreeRecord> m_aTables[kPatchPlaces];
    std::vector<uint32_t> m_aListed[kPatchPlaces];
    bool m_bVisible = true;
};
