#pragma once
// The underwater view of an environment: the fog that closes in below the
// surface, the sea floor, the caustics with their two light projections,
// floating specks, light shafts, the bubbles of a dive and the water that
// runs down the lens after surfacing.
#include "environment/EnvironmentObject.h"

#include "config/UnifiedFogParams.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "render/API3DResource.h"
#include "world/CGameObject.h"

#include <sigc++/signal.h>

#include <cstdint>
#include <map>
#include <memory>

class API3DMaterial;
class CCamera;
class ICamera;
class PostEffectQueue;

namespace PostProcessing {
class PostEffect;
}

// One drawn layer of the underwater view: a game object over a generated
// mesh of one subset that draws shared or own buffers with its material.
class UnderWaterLayer : public CGameObject {
public:
    UnderWaterLayer();
    ~UnderWaterLayer() override;
    // The layer's fields alone are its description.
    void Transfer(EdaxArchive& ar) override { (void)ar; }

protected:
    // The one subset over the buffers; a null vertex buffer leaves nothing.
    void BuildSubset(const RefPtr<API3DMaterial>& pMaterial, const RefPtr<API3DBaseTexture>& pTexture,
                     const RefPtr<API3DIndexBuffer>& pIndices, const RefPtr<API3DVertexBuffer>& pVertices,
                     uint32_t dwStride, uint32_t nQuads);
    void ClearSubset();
    // Queued with visibility forced; false when there is nothing to draw.
    bool Queue(ICamera& camera);
    // Applies the queued values and draws nQuads quads of the subset.
    void DrawQuads(API3DEffect& effect, uint32_t dwSubset, uint32_t nQuads);
    bool HasSubset() const;
};

class CEnvironmentObject::UNDERWATER : public EdaxStruct {
public:
    // The fog that closes in under the surface ("Fog").
    class FOG : public EdaxStruct {
    public:
        FOG() = default;
        ~FOG() override;
        void Transfer(EdaxArchive& ar) override;
        void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
        // The redirect, the mesh and both fog records; false without the mesh.
        bool Init();
        void Release();
        // Both fog records from the fields.
        void Refresh();
        CGameObject* GetObject() const noexcept { return m_pObject; }
        const UnifiedFogParams& GetRecord() const noexcept { return m_records[0]; }

        StringA sMesh{"UnderWater/UnderFog.vq"};
        StringA sTechnique{"underfog"};
        float fBlackHeight = -100.0f;
        float fStart = 0.0f;
        float fEnd = 100.0f;
        float3 vcWaterColor{0.01f, 0.082f, 0.192f};
        float3 vcBottomColor{0.0f, 0.0f, 0.0f};

    private:
        CGameObject* m_pObject = nullptr;
        UnifiedFogParams m_records[2];
    };

    // The sea floor under the camera ("Floor").
    class FLOOR : public EdaxStruct {
    public:
        FLOOR() = default;
        ~FLOOR() override;
        void Transfer(EdaxArchive& ar) override;
        bool Init();
        void Release();
        CGameObject* GetObject() const noexcept { return m_pObject; }

        StringA sMesh{"UnderWater/LandFloor.vq"};
        StringA sTechnique{"LandFloor"};
        StringA sTexture{"UnderWater/Sand01.dds"};
        float fHeight = -100.0f;
        float fTextureScale = 1.0f;
        float4 vcAmbientColor{1.0f, 1.0f, 1.0f, 0.7f};

    private:
        CGameObject* m_pObject = nullptr;
    };

    // The caustic light patterns ("Caustics").
    class CAUSTICS : public EdaxStruct {
    public:
        static constexpr uint32_t kDataValues = 17;
        // More frames than any sequence holds: a name that never misses
        // cannot loop for ever.
        static constexpr int kMaxFrames = 1000;

        void Transfer(EdaxArchive& ar) override;
        void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
        // Both frame lists, both projections, the values of the over side.
        bool Init(const float3& vcSunDirection);
        void Release();
        // The under light direction becomes the new one; both projections
        // are rebuilt and the values keep their side.
        void SetUnderDirection(const float3& vcDirection);
        void Rebuild();
        // The values take one side's projection and light direction.
        void SelectUnder();
        void SelectOver();
        bool HoldsUnder() const;
        // The frame of the current camera's side at the game time: the
        // device's default texture without frames, nothing without the fog.
        RefPtr<API3DBaseTexture> GetCurrentFrame() const;
        // trunc(n / p x t) mod n; the first frame for a period that is not
        // positive or a time that gives no finite number.
        static uint32_t FrameAt(uint32_t nFrames, float fPeriod, float fTime);

        const float* GetData() const noexcept { return m_afData; }
        const float4x3& GetUnderProjection() const noexcept { return m_mxUnder; }
        const float4x3& GetOverProjection() const noexcept { return m_mxOver; }
        const float3& GetUnderDirection() const noexcept { return m_vcUnderDirection; }
        const ARRAY<RefPtr<API3DBaseTexture>>& GetFrames(bool bUnder) const noexcept
        {
            return bUnder ? m_aUnderFrames : m_aOverFrames;
        }

        StringA sUnderTexture{"UnderWater/CAUSTICS/Under/%02d.dds"};
        StringA sOverTexture{"UnderWater/CAUSTICS/Over/%02d.dds"};
        float fUnderScale = 50.0f;
        float fOverScale = 50.0f;
        float fUnderPeriod = 1.0f;
        float fOverPeriod = 1.0f;
        float fUnderDeepness = -350.0f;
        float fOverHeight = -350.0f;

    private:
        static void LoadFrames(const StringA& sPattern, ARRAY<RefPtr<API3DBaseTexture>>& frames, const char* pszWhat);
        void Select(const float4x3& projection, const float3& direction);

        ARRAY<RefPtr<API3DBaseTexture>> m_aUnderFrames;
        ARRAY<RefPtr<API3DBaseTexture>> m_aOverFrames;
        float3 m_vcUnderDirection{0.0f, -1.0f, 0.0f};
        float3 m_vcOverDirection{0.0f, 1.0f, 0.0f};
        float4x3 m_mxUnder = float4x3::Identity();
        float4x3 m_mxOver = float4x3::Identity();
        float m_afData[kDataValues] = {};
    };

    // Floating specks on the weather's rain quads ("Dreg").
    class DREG : public UnderWaterLayer {
    public:
        static constexpr uint32_t kShaderValues = 51;
        static constexpr uint32_t kStride = 24;

        void Transfer(EdaxArchive& ar) override;
        void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
        bool Init(CWeatherObject& weather);
        void Release();
        int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
        void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;
        // The numbers of the fields into their entries of the block.
        void WriteFields();
        const float* GetShaderData() const noexcept { return m_afShaderData; }

        StringA sTexture{"UnderWater/Dreg.dds"};
        StringA sTechnique{"UnderDreg"};
        float3 vcEmmiterSize{3.0f, 3.0f, 3.0f};
        float fScale = 1.0f;
        float fRandomScale = 1.0f;
        float3 vcSpeed{0.01f, 0.01f, 0.01f};
        float3 vcRandomSpeed{0.01f, 0.01f, 0.01f};
        float4 vcColor{1.0f, 1.0f, 1.0f, 1.0f};

    private:
        void Rebuild();

        CWeatherObject* m_pWeather = nullptr;
        RefPtr<API3DMaterial> m_pMaterial;
        RefPtr<API3DBaseTexture> m_pTexture;
        float m_afShaderData[kShaderValues] = {};
    };

    // Slanted shafts of light ("Lights").
    class LIGHTS : public UnderWaterLayer {
    public:
        // 16-bit indices reach 65536 corners: 16384 shafts of four.
        static constexpr uint32_t kMaxShafts = 16384;
        // Base position, side offset, vertical offset along the light, glow.
        struct Vertex {
            float3 base;
            float fSide = 0.0f;
            float3 rise;
            float fGlow = 0.0f;
        };
        static_assert(sizeof(Vertex) == 32, "a shaft corner is eight floats");

        void Transfer(EdaxArchive& ar) override;
        bool Init(const CAUSTICS& caustics, const FLOOR& floor);
        void Release();
        int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
        void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;
        // The corners and indices of every shaft (the count cut to kMaxShafts).
        void FillShafts(const CAUSTICS& caustics, const FLOOR& floor, std::vector<Vertex>& vertices,
                        std::vector<uint16_t>& indices);

        StringA sTechnique{"Lights"};
        uint32_t dwNumParticles = 30;
        float fDistance = 40.0f;
        float2 vcScale{1.0f, 1.0f};
        float4 vcColor{1.0f, 1.0f, 1.0f, 0.5f};

    private:
        RefPtr<API3DMaterial> m_pMaterial;
        RefPtr<API3DVertexBuffer> m_pVertexBuffer;
        RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    };

    // The burst of bubbles of a dive ("Bubbles").
    class BUBBLES : public UnderWaterLayer {
    public:
        void Transfer(EdaxArchive& ar) override;
        bool Init(CWeatherObject& weather);
        void Release();
        void Refill() noexcept { m_fRemaining = float(dwNumParticles); }
        int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
        void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;
        // The burst after one frame step.
        void Decay(float fStep);
        float GetRemaining() const noexcept { return m_fRemaining; }

        StringA sTechnique{"Bubbles"};
        StringA sTexture{"UnderWater/Bubble.dds"};
        uint32_t dwNumParticles = 10;
        float fDistance = 3.0f;
        float fScale = 1.0f;
        float fAttenuation = 1.0f;
        float4 vcColor{1.0f, 1.0f, 1.0f, 0.5f};

    private:
        RefPtr<API3DMaterial> m_pMaterial;
        RefPtr<API3DBaseTexture> m_pTexture;
        float m_fRemaining = 1.0f;
    };

    // The water running down the lens after surfacing ("Trickles").
    class TRICKLES : public EdaxStruct {
    public:
        static constexpr const char* kEffectName = "water_trickle";

        void Transfer(EdaxArchive& ar) override;
        bool Init(CCamera* pCamera);
        // Per main camera, above and below the water.
        void AddToRenderCycle(ICamera& camera, CWeatherObject* pWeather);
        // min(1, time since the camera was last under water / the period).
        float GetProgress() const;
        float GetLastUnderWaterTime() const noexcept { return m_fLastUnderWater; }
        bool HasEffect() const noexcept { return m_bHasEffect; }

        float fPeriod = 1.0f;
        float fDisplacement = 0.01f;
        float fSpeed = 1.0f;
        float2 vcSize{17.0f, 9.0f};
        float4 vcColor{0.5f, 0.5f, 0.5f, 0.5f};

    private:
        float m_fLastUnderWater = -1e12f;
        bool m_bHasEffect = false;
    };

    UNDERWATER();
    ~UNDERWATER() override;
    void Transfer(EdaxArchive& ar) override;
    // Every layer in its order; true whatever the layers report.
    bool Init(CEnvironmentObject& environment);
    void Release();
    // Per camera: the dive and surface switching, the trickles, and under
    // water the floor, the fog, the shafts, the specks and the bubbles.
    void AddToRenderCycle(ICamera& camera, const CEnvironmentObject& environment);
    // The state last seen for a camera kind (false when never seen).
    bool GetKindState(uint32_t dwKind) const;

    FOG Fog;
    CAUSTICS Caustics;
    FLOOR Floor;
    std::unique_ptr<DREG> Dreg;
    std::unique_ptr<LIGHTS> Lights;
    std::unique_ptr<BUBBLES> Bubbles;
    TRICKLES Trickles;

    sigc::signal<void()> m_signalDive;
    sigc::signal<void()> m_signalSurface;

private:
    void SetFloorValues(ICamera& camera);
    void SetFogValues(const CEnvironmentObject& environment);

    std::map<uint32_t, bool> m_kindStates;
};
