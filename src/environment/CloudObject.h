#pragma once
// The environment's cloud layer: a field of clouds high above the sea, each
// a cluster of camera-facing billboards lit by a simple self-shadowing
// model, drifting with a constant wind and jumping to the far side of a
// square around the world origin when they leave it. All clouds share one
// vertex and one index buffer; each owns a contiguous range of both and is
// drawn with one call.

#include "environment/Cloud.h"

#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "render/API3DResource.h"
#include "world/CGameObject.h"

#include <cstdint>
#include <vector>

class API3DMaterial;
class CEnvironmentObject;

class CCloudObject : public CGameObject {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/Clouds";
    static constexpr uint32_t kCommandRefresh = 0x4551;
    static constexpr uint32_t kOwnItem = 0xFFFF;
    // 16-bit indices reach 65536 corners: 16384 billboards.
    static constexpr uint32_t kMaxParticles = 16384;
    // More clouds than this would be specks; a larger count is cut to it.
    static constexpr uint32_t kMaxClouds = 1024;
    static constexpr uint32_t kShaderValues = 6;
    static constexpr uint32_t kDynamicValues = 13;
    // The distance reported before the clouds exist, and the start of the search.
    static constexpr float kFarDistance = 1000.0f;

    explicit CCloudObject(CEnvironmentObject* pEnvironment = nullptr);
    ~CCloudObject() override;

    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
    void BuildContextMenu(uint32_t dwItem, void* pMenu) override;
    void OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree) override;

    // (Re)builds every cloud from the description; the old ones go first.
    void Generate();
    void ReleaseClouds();
    bool IsGenerated() const noexcept { return m_bGenerated; }

    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;
    float GetDistanceToCamera(ICamera& camera) override;

    // The clouds in generation order; the drawing order lies beside them so
    // that readers on other threads never see the array move.
    const ARRAY<CLOUD>& GetClouds() const noexcept { return m_aClouds; }
    ARRAY<CLOUD>& MutableClouds() noexcept { return m_aClouds; }
    const std::vector<uint32_t>& GetDrawOrder() const noexcept { return m_aOrder; }
    const float3& GetLightDirection() const noexcept { return m_vcLightDir; }
    const float* GetShaderData() const noexcept { return m_afData; }
    bool IsRelightRequested() const noexcept { return m_bRelight; }
    void RequestRefresh() noexcept { m_bRefresh = true; }
    void RequestRelight() noexcept { m_bRelight = true; }
    const RefPtr<API3DVertexBuffer>& GetVertexBuffer() const noexcept { return m_pVertexBuffer; }
    const RefPtr<API3DIndexBuffer>& GetIndexBuffer() const noexcept { return m_pIndexBuffer; }
    uint32_t GetNextVertex() const noexcept { return m_dwNextVertex; }
    uint32_t GetNextIndex() const noexcept { return m_dwNextIndex; }
    void AdvanceCounters(uint32_t dwVertices, uint32_t dwIndices) noexcept;
    CEnvironmentObject* GetEnvironment() const noexcept { return m_pEnvironment; }
    // A point far towards the sun: the light direction times the current
    // camera's far distance.
    float3 GetLightPoint() const;
    // The light direction from the environment's sun, guarded as everywhere.
    void RefreshLightDirection();
    // The particle-sort scratch, kept so that a frame allocates nothing.
    std::vector<float>& SortKeys() noexcept { return m_aParticleKeys; }
    std::vector<uint32_t>& SortOrder() noexcept { return m_aParticleOrder; }
    std::vector<uint32_t>& SortScratch() noexcept { return m_aParticleScratch; }

    // ---- the description ----
    StringA technique{"Cloud"};
    StringA texture{"Cloud_Particle04.dds"};
    float height = 500.0f;
    float2 hight_wind;
    float3 scale{1.0f, 1.0f, 1.0f};
    float light_k = 0.7f;
    float3 bounding{20000.0f, 0.0f, 20000.0f};
    uint32_t num_clouds = 10;
    uint32_t num_particles = 10000;
    float cloud_fog_power = 1.0f;
    float4 base_color{0.71f, 0.71f, 0.71f, 1.0f};
    float4 bottom_color{0.65f, 0.65f, 0.65f, 1.0f};
    float4 shadow_color{0.31f, 0.31f, 0.31f, 1.0f};
    float particle_scale = 1.0f;
    float rotate_speed = 1.0f;
    float twist_speed = 1.0f;
    float x_scale = 1.0f;
    float3 cloud_bounding{400.0f, 150.0f, 400.0f};
    ARRAY<StringA> cloud_shadow_texture;

private:
    void CreateBuffers(uint32_t nParticles);
    void GenerateClouds(uint32_t nClouds, uint32_t nParticles);
    void WriteShaderConstants();
    void SortClouds(const float3& vcEye);

    CEnvironmentObject* m_pEnvironment;
    ARRAY<CLOUD> m_aClouds;
    std::vector<uint32_t> m_aOrder;
    std::vector<float> m_aCloudKeys;
    bool m_bGenerated = false;
    bool m_bRefresh = false;
    bool m_bRelight = true;
    float3 m_vcLightDir{0.0f, 1.0f, 0.0f};
    float m_afData[kShaderValues] = {};
    RefPtr<API3DMaterial> m_pMaterial;
    RefPtr<API3DBaseTexture> m_pTexture;
    RefPtr<API3DVertexBuffer> m_pVertexBuffer;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    uint32_t m_dwNextVertex = 0;
    uint32_t m_dwNextIndex = 0;
    std::vector<float> m_aParticleKeys;
    std::vector<uint32_t> m_aParticleOrder;
    std::vector<uint32_t> m_aParticleScratch;
};
