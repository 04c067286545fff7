#pragma once
// Grass or stones: a square window of cells around the camera, each holding
// one randomly turned copy of a mesh. The window follows the camera by
// wrapping cells from one edge to the other, so the pattern stays put on the
// ground while the camera moves.

#include "environment/AbstractLandEnvironment.h"

#include <vector>

// One cell of grass or stones.
struct LandEnvironmentCell {
    float2 vcBaseOffset;
    float2 vcPosition;
    float3 vcNormal{0.0f, 1.0f, 0.0f};
    float fHeight = 0.0f;
    AABB box = AABB::Empty();
    uint32_t nTriangles = 0;
};

class CLandEnvironment : public CAbstractLandEnvironment {
public:
    static constexpr uint32_t kGroupCells = 81;
    static constexpr uint32_t kVertexStride = 32;

    explicit CLandEnvironment(const StringA& sName);
    ~CLandEnvironment() override;

    void Transfer(EdaxArchive& ar) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    void Init() override;
    void OnCameraMoved(const float3& vcEye, ICamera& camera) override;

    // The offset from the eye of a cell's image nearest to it in a pattern
    // repeated every 2D: within D on each side.
    static float WrapOffset(float fBase, float fEye, float fReach);
    // The medium bit of a camera: Floor under water, Land above.
    static uint32_t MediumBit(const ICamera& camera);

    const std::vector<LandEnvironmentCell>& GetCells() const noexcept { return m_aCells; }
    float GetStep() const noexcept { return m_fStep; }
    bool IsBuilt() const noexcept { return m_bBuilt; }
    // How many cells the last camera move queried the ground for.
    uint32_t GetLastRequeried() const noexcept { return m_nRequeried; }

    // ---- the description ----
    uint32_t m_dwDensity = 0;
    StringA m_sProbeTexture{"Treez_Map1.dds"};
    float2 m_vcProbeTextureScale;

private:
    struct SubsetKey {
        float fKey = 0.0f;
        uint32_t nTriangles = 0;
    };

    void BuildCells(const XMesh& mesh, uint32_t nSide);

    std::vector<LandEnvironmentCell> m_aCells;
    float m_fStep = 0.0f;
    AABB m_scaledBox = AABB::Empty();
    std::vector<SubsetKey> m_aSubsets;
    bool m_bBuilt = false;
    uint32_t m_nRequeried = 0;
    float m_afInstances[kGroupCells * 3] = {};
};
