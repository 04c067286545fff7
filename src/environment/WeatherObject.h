#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "render/API3DResource.h"
#include "view/PostEffect.h"
#include "world/CGameObject.h"

#include <cstdint>
#include <vector>

class API3DMaterial;
class CCamera;
class CEnvironmentObject;
class CWeatherObject;
class PostEffectQueue;

// One corner of a rain quad: the quad's random place in the unit box
// (-1..1), its random weight (0.5..1) and the corner (0 or 1 on each axis).
struct RainVertex {
    float3 position;
    float fWeight = 0.0f;
    float2 corner;
};
static_assert(sizeof(RainVertex) == 24, "the rain effect reads 24-byte vertices");

// One water drop on the lens, in screen space (-1..1 on both axes).
struct WeatherDrop {
    float2 position;
    float fSize = 0.0f;
    float2 wobble;
    int32_t nActive = 0;
    float2 velocity;
};

// How the rain moves; every value goes to the rain effect, the scale and
// the fall speed also into the lens-drop simulation ("MovementParams").
class WEATHERMOVEMENT : public EdaxStruct {
public:
    explicit WEATHERMOVEMENT(CWeatherObject* pOwner = nullptr) : m_pOwner(pOwner) {}
    ~WEATHERMOVEMENT() override = default;
    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

    float fTransparency = 1.0f;
    float2 vcParticleScale{0.1f, 0.1f};
    float fFallSpeed = 10.0f;
    float fRandomGravity = 0.0f;
    float fRandomWind = 0.0f;
    float fRandomTransparency = 0.0f;
    float fRandomParticleScale = 0.0f;
    float3 vcRandomPosition;

private:
    CWeatherObject* m_pOwner;
};

// The drops running over the camera lens, handed to the post effect
// "rain_drops" ("Drops").
class WEATHERRAINDROPS : public EdaxStruct {
public:
    static constexpr const char* kEffectName = "rain_drops";
    // More drops than this would cover the lens many times over; a larger
    // count (a broken file) is cut to it.
    static constexpr uint32_t kMaxDrops = 1024;

    explicit WEATHERRAINDROPS(CWeatherObject* pOwner = nullptr) : m_pOwner(pOwner) {}
    ~WEATHERRAINDROPS() override = default;
    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

    // Every drop off at a new random place and size; a running "rain_drops"
    // is played again with a fresh set.
    void ResetDrops(CCamera* pCamera);
    // One record per drop, active or not, into a running "rain_drops".
    void PushToPostEffect(CCamera* pCamera);
    // The drop sizes and their random parts for the effect.
    float4 EffectData() const { return {vcDropSize.x, vcDropSize.y, vcRandomDropSize.x, vcRandomDropSize.y}; }

    StringA sMeshName;
    StringA sTechniqueName;
    uint32_t dwNumDrops = 20;
    float2 vcDropSize{0.1f, 0.1f};
    float fDropTrickleSpeed = 10.0f;
    float2 vcRandomDropSize;
    float2 vcRandomDropTrickleSpeed;
    float2 vcCameraShakePower{1.0f, 1.0f};
    float fCameraShakeThreshAngle = 30.0f;

    ARRAY<WeatherDrop> m_aDrops;
    uint32_t m_nActive = 0;

private:
    CWeatherObject* m_pOwner;
    // The records handed on each frame; kept so the frame allocates nothing.
    ARRAY<PostEffectElement> m_aRecords;
};

// Rain around the camera and drops on the lens. The rain is one static
// cloud of camera-facing quads that the rain effect places and animates from
// a block of constants; the lens drops are simulated here and drawn by the
// camera's post effect "rain_drops".
class CWeatherObject : public CGameObject {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/Weather";
    static constexpr uint32_t kDrops = 1;
    static constexpr uint32_t kShaderValues = 51;
    // 16-bit indices reach 65536 corners: 16384 quads.
    static constexpr uint32_t kMaxParticles = 16384;
    static constexpr float kOwnNear = 0.1f;
    // A camera whose near plane is at most this draws the rain with its own
    // projection and depth test.
    static constexpr float kNearTest = 0.3f;

    // The block handed to the rain effect per draw.
    enum ShaderSlot : uint32_t {
        kEye = 0, kMotion = 3, kView = 6, kProjection = 18, kEmitterSize = 34, kFallSpeed = 37, kWind = 38,
        kTransparency = 40, kParticleScale = 41, kRandomGravity = 43, kRandomWind = 44,
        kRandomTransparency = 45, kRandomParticleScale = 46, kRandomPosition = 47, kTime = 50,
    };

    explicit CWeatherObject(CEnvironmentObject* pEnvironment = nullptr);
    ~CWeatherObject() override;

    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

    void Init();
    void FreeResources();
    // The static rain quads; also drawn by the underwater specks and
    // bubbles. A count above what 16-bit indices reach is cut to it.
    void BuildRainGeometry();
    // The quads' corners and 16-bit indices (at most kMaxParticles quads).
    static void FillRainGeometry(uint32_t n, std::vector<RainVertex>& vertices, std::vector<uint16_t>& indices);

    bool Update(const float4x3& mParentWorld) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;

    void RequestRefresh() noexcept { m_bRefresh = true; }
    // Extra lens drops to start (surfacing).
    void AddPendingDrops(uint32_t nCount) noexcept { m_dwPendingDrops += nCount; }

    bool IsActive() const noexcept { return m_bActive; }
    bool IsBuilt() const noexcept { return m_bBuilt; }
    const float* GetShaderData() const noexcept { return m_afShaderData; }
    const float4x4& GetOwnProjection() const noexcept { return m_mxOwnProjection; }
    const RefPtr<API3DVertexBuffer>& GetRainVertexBuffer() const noexcept { return m_pVertexBuffer; }
    const RefPtr<API3DIndexBuffer>& GetRainIndexBuffer() const noexcept { return m_pIndexBuffer; }
    const RefPtr<API3DMaterial>& GetMaterial() const noexcept { return m_pMaterial; }
    uint32_t GetPendingDrops() const noexcept { return m_dwPendingDrops; }
    // The turn offset of the last update.
    float2 GetLastShake() const noexcept { return m_vcLastShake; }

    // The right-handed projection with the camera's field of view and
    // aspect, the near plane 0.1 and the camera's far plane.
    static float4x4 ComputeOwnProjection(float fFov, float fAspect, float fFar);
    // A uniform number in 0..1 from the shared generator.
    static float RandomUnit();

    // ---- the description ----
    uint32_t m_eBehaviour = 0;
    StringA m_sTechnique{"WeatherRain"};
    StringA m_sTextureName{"Rain.dds"};
    uint32_t m_dwNumParticles = 100;
    float3 m_vcEmmiterSize{10.0f, 10.0f, 10.0f};
    WEATHERMOVEMENT m_MovementParams{this};
    WEATHERRAINDROPS m_Drops{this};

private:
    float2 WindXZ() const;
    // Through the environment's test when there is one, else the camera's flag.
    bool IsUnderWater(const ICamera& camera) const;
    void WriteRefreshValues();
    // The lens drops for one frame step.
    void SimulateDrops(CCamera& camera, float fStep);
    void SpawnDrops(uint32_t nCount, const float2& d);
    void MoveDrops(const float2& d, float fLength, float fUpright, float fStep, const float2& shake);

    CEnvironmentObject* m_pEnvironment;
    RefPtr<API3DVertexBuffer> m_pVertexBuffer;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    RefPtr<API3DMaterial> m_pMaterial;
    RefPtr<API3DBaseTexture> m_pTexture;
    uint32_t m_dwPendingDrops = 0;
    bool m_bActive = false;
    bool m_bBuilt = false;
    bool m_bRefresh = false;
    float3 m_vcPrevEye;
    float3 m_vcPrevForward{0.0f, 0.0f, 1.0f};
    float2 m_vcLastShake;
    float4x4 m_mxOwnProjection = float4x4::Identity();
    float m_afShaderData[kShaderValues] = {};
};
