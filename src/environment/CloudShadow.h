#pragma once
// The clouds' soft shadows: on the sea through render items the sea draws,
// on the land through shadow patches handed to the land object, and on
// everything else through a point query of how much sunlight reaches a
// point. Each cloud casts the shadow texture chosen for it at generation.

#include "environment/Cloud.h"

#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "water/WaterRenderItem.h"
#include "world/CGameObject.h"

#include <cstdint>
#include <map>
#include <vector>

class CCloudObject;
class CEnvironmentObject;

// The alpha of one shadow texture, row by row, read once so that the point
// query needs no device.
struct CloudShadowAlphaMap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> alpha;
};

class CCloudShadow : public CGameObject {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/CloudShadow";
    static constexpr int32_t kCountNotTaken = -1;

    explicit CCloudShadow(CEnvironmentObject* pEnvironment = nullptr);
    ~CCloudShadow() override;

    void Transfer(EdaxArchive& ar) override;

    void Init();
    bool Update(const float4x3& mParentWorld) override;
    void Reset();
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;

    // The cloud that shades a point (absolute coordinates); the empty
    // description when none does.
    CLOUDSHADOWINFO FindCloudAbove(const float3& vcPoint) const;
    // The sunlight left at an origin-relative point: 1 is full sunlight.
    float GetShadowAt(const float3& vcPoint) const;
    // The sun's shift of a point per unit of height: (l.x / l.y, l.z / l.y),
    // none for a level sun.
    static float2 LightShift(const float3& vcLight);
    // A cloud's shadow texture projection along the light: u and w of a
    // point through it are the texture coordinates.
    static float4x3 ShadowProjection(const CLOUDSHADOWINFO& info, const float3& vcLight);
    // Bilinear alpha (0..255) at texture coordinates in 0..1.
    static float SampleAlpha(const CloudShadowAlphaMap& map, float u, float v);
    // The sea item of one cloud: its footprint on the plane y = 0.
    static float4x4 SeaFootprint(const CLOUD& cloud, const float2& vcShift, const float3& vcOrigin);

    void BuildAlphaMaps();
    bool IsInitialized() const noexcept { return m_bInitialized; }
    int32_t GetCloudCount() const noexcept { return m_nClouds; }
    const CloudShadowAlphaMap* FindAlphaMap(const API3DBaseTexture* pTexture) const;
    uint32_t GetAlphaMapCount() const noexcept { return uint32_t(m_alphaMaps.size()); }
    const float3& GetSunPoint() const noexcept { return m_vcSunPoint; }

    // ---- the description ----
    StringA m_sSeaFlatTechnique;
    StringA m_sSeaDynamicTechnique;
    StringA m_sSea3Technique;
    bool m_bShowShadows = false;
    float m_fShadowAlpha = 1.0f;
    float m_fDiffuseInfluence = 1.0f;
    float m_fSpecularInfluence = 1.0f;

private:
    struct AlphaEntry {
        RefPtr<API3DBaseTexture> pTexture;
        CloudShadowAlphaMap map;
    };

    const CCloudObject* Layer() const;
    uint32_t ShadedClouds() const;
    void LoadMaterials();
    void AddSeaItems(const float2& vcShift);
    void AddLandPatches(const float2& vcShift);

    CEnvironmentObject* m_pEnvironment;
    bool m_bInitialized = false;
    RefPtr<API3DMaterial> m_pFlatMaterial;
    RefPtr<API3DMaterial> m_pDynamicMaterial;
    RefPtr<API3DMaterial> m_pSea3Material;
    int32_t m_nClouds = kCountNotTaken;
    float3 m_vcSunPoint;
    std::map<const API3DBaseTexture*, AlphaEntry> m_alphaMaps;
    // The sea item filled for each cloud in turn, kept so that its texture
    // list is made once rather than every frame.
    WaterRenderItem m_seaItem;
};
