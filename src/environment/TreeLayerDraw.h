#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DVertexBuffer.h"
#include "render/SemanticValues.h"
#include "scene/SceneObjectSubset.h"
#include "world/CAbstract3DObject.h"

#include <memory>
#include <vector>

class TreeImpostor;

// All trees of one kind on an island as one instanced draw: a 12 × 12 quad
// showing the kind's impostor texture, repeated at every island-local tree
// position the island's tree layer uploads. A child of its island.
class TreeLayerDraw : public CAbstract3DObject {
public:
    static constexpr uint32_t kCapacity = 32768;
    static constexpr uint32_t kInstanceStride = 12;
    static constexpr const char* kMaterial = "Environment\\ImpostorIA";
    // The effect's spot-light variant.
    static constexpr uint32_t kSpotLightFeature = 0x2;

    TreeLayerDraw();
    ~TreeLayerDraw() override;
    TreeLayerDraw(const TreeLayerDraw&) = delete;
    TreeLayerDraw& operator=(const TreeLayerDraw&) = delete;

    // Builds the impostor, the quad and the instance storage, and registers
    // the impostor with the current environment.
    void Init(const StringA& sBranchFile, const StringA& sLayerTexture);

    float* GetInstanceArray() noexcept { return m_instances.empty() ? nullptr : m_instances.data(); }
    uint32_t GetInstanceCapacity() const noexcept { return m_instances.empty() ? 0 : kCapacity; }
    // Copies the first count positions (up to the capacity) to the device;
    // 0 draws nothing.
    void UploadInstances(uint32_t nCount);
    uint32_t GetInstanceCount() const noexcept { return m_nInstances; }
    TreeImpostor* GetImpostor() const noexcept { return m_pImpostor.get(); }
    uint32_t GetFeatureMask() const noexcept { return m_dwFeatures; }

    void ApplyLights(const LightList& lights) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

private:
    void CreateBuffers();
    void Unregister();

    std::unique_ptr<TreeImpostor> m_pImpostor;
    RefPtr<API3DVertexBuffer> m_pQuadVertices;
    RefPtr<API3DIndexBuffer> m_pQuadIndices;
    RefPtr<API3DVertexBuffer> m_pInstanceBuffer;
    uint32_t m_nInstances = 0;
    RefPtr<API3DMaterial> m_pMaterial;
    ARRAY<API3DSPOTLIGHT> m_aSpotLights;
    uint32_t m_dwFeatures = 0;
    bool m_bRegistered = false;
    std::vector<float> m_instances;
    // What a draw queues, kept from frame to frame.
    ARRAY<RefPtr<API3DBaseTexture>> m_aTextures;
    ARRAY<VertexStreamSlot> m_aStreams;
};
