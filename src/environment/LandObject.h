#pragma once
// The coast of a mission area: ground pieces placed by one matrix, drawn in
// layers by the land mesh, and the ground the rest of the game asks about
// (heights, slopes, nearness and the land's box). The environment owns it
// as its "Land" member.

#include "environment/CloudShadowPatch.h"
#include "environment/LandMesh.h"

#include "core/Array.h"
#include "core/List.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class API3DBaseTexture;
class API3DMaterial;
class CAbstractLandEnvironment;
class CLandItem;
class CLandTrees;
class IEnvironment;

// One land piece of the description: its mesh file and texture fields kept
// with the description.
class LANDSUBSETINITDATA : public EdaxStruct {
public:
    LANDSUBSETINITDATA();
    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

    StringA mesh_name;
    StringA texture_name_0;
    StringA texture_name_1;
    StringA texture_name_2;
    StringA noise_texture_name;
    float texture_scale_0 = 1.0f;
    float texture_scale_1 = 1.0f;
    float texture_scale_2 = 1.0f;
    float noise_texture_scale = 1.0f;
};

class CLandObject : public CAbstractInteractiveObject {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/LandObject";
    static constexpr const char* kBehaviourFlags = "Foam:1;Items:2;Trees:4";
    enum Behaviour : uint32_t { FoamBit = 0x1, ItemsBit = 0x2, TreesBit = 0x4 };
    static constexpr int32_t kNothingPending = -1;
    static constexpr int32_t kRefreshAll = -2;
    static constexpr int32_t kNotFound = int32_t(0x80004005);

    // The textures and scales of every layer.
    class LANDDEFAULT : public EdaxStruct {
    public:
        void Transfer(EdaxArchive& ar) override;
        void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

        StringA sTextureName0{"GreenOne.dds"};
        StringA sTextureName1{"BlueOne.dds"};
        StringA sTextureName2{"AlphaOne.dds"};
        StringA sShoreTextureName{"LAND/Textures/land001.dds"};
        StringA sNoiseTexture{"prec_texture.dds"};
        StringA sBumpTexture{"LAND/Textures/dot3_ShinyEveningBump.dds"};
        float fTextureScale0 = 30.0f;
        float fTextureScale1 = 48.0f;
        float fTextureScale2 = 32.0f;
        float fShoreTextureScale = 1.0f;
        float fNoiseScale = 1.0f;
        float fBumpScale = 1.0f;
    };

    // The surf's frames and motion on the foam layer.
    class LANDFOAMCONFIG : public EdaxStruct {
    public:
        void Transfer(EdaxArchive& ar) override;
        // An edit refreshes the foam layer's values at the next update.
        void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

        StringA sSequenceName{"LAND/Surf/Default/%02d.dds"};
        float fPeriod = 1.0f;
        float fAmplitude = 1.0f;
        float2 vcScale{1.0f, 1.0f};
    };

    // One cloud's shadow attached to one piece.
    struct SHADOWDATA {
        RefPtr<API3DBaseTexture> pTexture;
        uint32_t dwSkip = 1;
        float4x3 mxTexture = float4x3::Identity();
    };
    // The cloud shadows of one piece: skip 1 when none reaches it.
    struct LandPieceShadows {
        std::vector<SHADOWDATA> aShadows;
        uint32_t dwSkip = 1;
        uint32_t dwIndex = 0;
    };
    static constexpr const char* kCloudShadowMaterial = "Environment/cloudshadow";

    explicit CLandObject(IEnvironment* pEnvironment = nullptr);
    ~CLandObject() override;

    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
    // "Trees" gives the land's single trees environment (made on the first
    // call); any other name none.
    EdaxStruct* CreateItem(const StringA& sClassId) override;

    // Builds what the description names; first frees what was built.
    void Init();
    // Back to described but not built.
    void FreeLand();
    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    // 0 within 25 of land, 15 within 60, else 50.
    float GetDistanceToCamera(ICamera& camera) override;

    // ---- ground queries ----
    // The ground's world normal and height under (x, z); the sea floor (and a
    // zero normal) where no land lies or the land lies deeper.
    void GetSurfaceAt(float (&afResult)[4], const float2& vcPoint) const;
    // As GetSurfaceAt, with the up normal by default, and the smallest squared
    // horizontal distance to the lines of the found triangle's edges
    // (100000 where none is found).
    float GetSurfaceAndEdgeDistance(float (&afResult)[4], const float2& vcPoint) const;
    // Whether the sphere lies within the radius of the sea floor or touches land.
    bool IsNearLand(const float3& vcPoint, float fRadius) const;
    void GetWorldBounds(AABB& box) const;
    // The land point of a colour-map coordinate: 0, or kNotFound with the
    // outputs untouched.
    int32_t GetPointAtTexCoord(const float2& vcTexCoord, float3& vcNormal, float3& vcPosition) const;

    // ---- cloud shadows ----
    // The patch list is the cloud shadows' to fill every frame.
    void ClearCloudShadows();
    void AddCloudShadowPatch(const CloudShadowPatch& patch);
    const std::vector<CloudShadowPatch>& GetCloudShadowPatches() const noexcept { return m_aCloudShadowPatches; }
    const std::vector<LandPieceShadows>& GetPieceShadows() const noexcept { return m_aPieceShadows; }
    // Attaches to every visible piece the patches whose box along the sun
    // meets the piece's box.
    void BuildCloudShadowLists();
    // The cloud-shadow draw of a layer (dwLayer) of a piece (dwPiece).
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwLayer, uint32_t dwPiece) override;

    CLandMesh* GetLandMesh() const noexcept { return m_pLandMesh; }
    CLandItem& GetItems() const noexcept { return *m_pItems; }
    // Null unless the flag is in the behaviour; else the first land
    // environment of that kind.
    CAbstractLandEnvironment* GetDetail(uint32_t dwFlag) const;
    int32_t GetPendingKey() const noexcept { return m_nPendingKey; }
    void SetPendingKey(int32_t nKey) noexcept { m_nPendingKey = nKey; }
    float GetFloorHeight() const;
    const float2& GetColorMapAnchor() const noexcept { return m_vcColorMapAnchor; }
    const float2& GetColorMapStep() const noexcept { return m_vcColorMapStep; }
    const RefPtr<API3DMaterial>& GetSeaShadow(uint32_t n) const noexcept { return m_apSeaShadow[n]; }
    // The blended colour map the layers weigh their detail textures by.
    const RefPtr<API3DBaseTexture>& GetColorMap() const noexcept { return m_pColorMap; }
    // The colour-map file read at every level with each texel blended; one
    // texel of no detail weight when it cannot be read, null without a
    // device.
    static RefPtr<API3DBaseTexture> BlendColorMap(const StringA& sFile);
    // One A8R8G8B8 texel: red is the total weight of the three detail
    // textures, and green, blue and alpha are scaled to share it out.
    static uint32_t BlendColorMapTexel(uint32_t dwArgb);

    // ---- the description ----
    uint32_t m_eBehaviour = 0;
    std::unique_ptr<CLandItem> m_pItems;
    // Not owned: the land's trees environment, the one "Trees" makes.
    LIST<CAbstractLandEnvironment*> m_vecDetails;
    LANDDEFAULT m_LandTexDefaults;
    ARRAY<LANDSUBSETINITDATA> m_vecSubsets;
    StringA m_sOuterLandMesh;
    LANDFOAMCONFIG m_FoamCfg;
    StringA m_sTextureColorMap{"LAND/Barents/LiteMap_for_Baltik.dds"};
    StringA m_sRadarMapTexture{"LAND/Barents/LandRadarMap.dds"};
    StringA m_sMeshSequence{"LAND/Barents/%d.vq"};
    StringA m_sLandPhysModel;
    float4 m_vcAmbient{1.0f, 1.0f, 1.0f, 1.0f};
    float noise_blend_weight = 0.7f;
    float noise_blend_dist = 1000.0f;
    float m_fBumpSpecularWeight = 0.7f;
    float m_fBumpSpecularPower = 60.0f;
    float m_fBumpSpecularBottom = -1.0f;
    float m_fBumpSpecularTop = 4.0f;
    float m_fDarknessFactor = 0.9f;
    float land_fade_near_dist = 14000.0f;
    float land_fade_far_dist = 15000.0f;
    float land_cloud_shadow_alpha = 1.0f;
    StringA workaround_file_name;
    ARRAY<StringA> m_vecAttachments;
    StringA m_sSeaShadowD{"WATER/SeaLandShadowD%t%s"};
    StringA m_sSeaShadowF{"WATER/SeaLandShadowF%t%s"};
    StringA m_sSea3Shadow{"Environment/Sea3/Details/Shadows"};
    float4 m_vcSeaShadowColor{1.0f, 1.0f, 1.0f, 1.0f};

private:
    // The last answer of one query: its point and result.
    struct QueryCache {
        bool bValid = false;
        float2 vcPoint;
        float afResult[4] = {};
        float fDistance = 0.0f;
    };

    void Refresh();
    void InitCloudShadows();
    // The main pass's extra layer draws of the pieces under cloud shadows.
    void QueueCloudShadows(ICamera& camera);
    void RefreshLayers();
    void RefreshAttachments();
    void InstallMaterialRedirects() const;
    void LoadSeaShadows();
    void ComputeFade();
    void ClearQueryCaches() const;
    // Whether a land environment takes part: its kind shares a bit with the behaviour.
    bool IsEnabled(const CAbstractLandEnvironment* pDetail) const;
    // The first leaf under the land point (x, z) over the pieces in order.
    const LANDCIRCLENODE* FindGround(const float2& vcLandPoint) const;

    IEnvironment* m_pEnvironment = nullptr;
    std::unique_ptr<CLandTrees> m_pTrees;
    int32_t m_nPendingKey = kNothingPending;
    float3 m_vcLastCameraPos;
    float4x3 m_mxWorldToLand = float4x3::Identity();
    float4x3 m_mxLandToWorld = float4x3::Identity();
    CLandMesh* m_pLandMesh = nullptr;
    ObjectPtr m_pOuterMesh;
    float2 m_vcColorMapAnchor;
    float2 m_vcColorMapStep;
    float m_fFadeScale = 0.0f;
    float m_fFadeOffset = 0.0f;
    RefPtr<API3DBaseTexture> m_pColorMap;
    RefPtr<API3DBaseTexture> m_pRadarMap;
    RefPtr<API3DMaterial> m_apSeaShadow[3];
    RefPtr<API3DMaterial> m_pCloudShadowMaterial;
    std::vector<CloudShadowPatch> m_aCloudShadowPatches;
    std::vector<LandPieceShadows> m_aPieceShadows;
    mutable std::mutex m_cacheLock;
    mutable QueryCache m_surfaceCache;
    mutable QueryCache m_edgeCache;
};
