#pragma once
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "render/RenderTargetSet.h"
#include "scene/SceneObjectSubset.h"
#include "world/CAbstract3DObject.h"

#include <cstdint>

class CCamera;
class CEnvironmentObject;

// One corner of a flare sprite as the flare material reads it.
struct LensFlareVertex {
    float3 position;
    float2 uv;
    float fRotate = 0.0f;
    uint32_t dwColour = 0;
};
static_assert(sizeof(LensFlareVertex) == 28, "the flare material reads 28-byte vertices");

// The row of sprites over a main camera's picture while the sun is in front
// of it and inside the frame ("Lens"). How much of the sun shows is measured
// on the card every frame in two stages of its own: a mask of the sky over
// the whole picture, then 256 samples of it around the sun summed into one
// pixel, which the sprites read. Nothing is read back.
class CLensFlare : public CAbstract3DObject {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "OBJECTS/ENVIRONMENT/LensFlare";
    static constexpr const char* kFolder = "/Environments/";
    static constexpr uint32_t kSamplePoints = 256;
    // Four corners each under 16-bit indices.
    static constexpr uint32_t kMaxSprites = 0x10000 / 4;

    // One sprite ("flare").
    class ONELENSFLARE : public EdaxStruct {
    public:
        void Transfer(EdaxArchive& ar) override;
        // An edited sprite shows at once: the current environment's flare is
        // built again.
        void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

        float4 diffuse_color;
        // x, y: the sprite's width and height; z: its place along the axis.
        float3 lense_position;
        uint32_t rotate = 0;
        // The cell of the texture strip the sprite shows.
        uint32_t tex_num = 0;
    };

    // The one-pixel measure of the visible sun: its screen stage first.
    class intensity : public CAbstract3DObject {
    public:
        // A mask of the sky over the whole picture, in a target of the size
        // of the targets the camera draws into.
        class screen : public CAbstract3DObject {
        public:
            ~screen() override;
            bool Update(const float4x3& mParentWorld) override;
            void ApplyLights(const LightList& lights) override;
            int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
            void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;
            // A target of that size, the material and the two quads.
            virtual bool Init(uint32_t nWidth, uint32_t nHeight, uint32_t nSamples, uint32_t nQuality);
            virtual void ReleaseResources();
            RefPtr<API3DBaseTexture> GetTexture() const;
            // The target's size differs from the one given (or there is none).
            bool IsSizeOtherThan(const API3DLevelDesc& desc) const;
            // Whose sun the stage measures (null: the current environment's).
            void SetEnvironment(const CEnvironmentObject* pEnvironment) noexcept { m_pEnvironment = pEnvironment; }

        private:
            const CEnvironmentObject* m_pEnvironment = nullptr;
            RenderTargetSet m_targets;
            RenderTargetSet m_saved;
            RefPtr<API3DMaterial> m_pMaterial;
            VertexStreamSlot m_slot;
            RefPtr<API3DIndexBuffer> m_pIndexBuffer;
        };

        ~intensity() override;
        bool Update(const float4x3& mParentWorld) override;
        void ApplyLights(const LightList& lights) override;
        int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
        void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;
        // The screen stage of that size, the one-pixel target and the points.
        virtual bool Init(uint32_t nWidth, uint32_t nHeight, uint32_t nSamples, uint32_t nQuality);
        virtual void ReleaseResources();
        RefPtr<API3DBaseTexture> GetTexture() const;
        void SetEnvironment(const CEnvironmentObject* pEnvironment) noexcept
        {
            m_pEnvironment = pEnvironment;
            m_screen.SetEnvironment(pEnvironment);
        }
        screen& GetScreen() noexcept { return m_screen; }
        const screen& GetScreen() const noexcept { return m_screen; }
        // The points the sums are taken at: a 16 by 16 grid over -1..1.
        static float2 SamplePoint(uint32_t nIndex);

    private:
        const CEnvironmentObject* m_pEnvironment = nullptr;
        screen m_screen;
        RenderTargetSet m_targets;
        RenderTargetSet m_saved;
        RefPtr<API3DMaterial> m_pMaterial;
        VertexStreamSlot m_slot;
    };

    explicit CLensFlare(CEnvironmentObject* pEnvironment = nullptr);
    ~CLensFlare() override;

    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override;
    // The stages and the sprites, when the gates let them (see Collects).
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1, uint32_t dwSubset) override;

    // The sprites, their buffers and the stages; false (nothing built) for an
    // empty list.
    bool Init();
    void ReleaseResources();
    bool IsInitialized() const noexcept { return m_bInitialized; }

    // The gates of a frame: a built flare, a main camera above water, the sun
    // in front and inside the frame, and light coming through the clouds.
    bool Collects(ICamera& camera) const;
    // Whether the sun, whose light travels along the direction, stands in
    // front of a camera of that view and projection and inside its frame;
    // the point is where it shows (-1..1 on both axes).
    static bool SunInFrame(const float3& vcSunLight, const float4x3& mView, const float4x4& mProj, float2* pScreen);
    // A colour component as a byte: 1 and above 255, 0 and below 0, else
    // rounded.
    static uint32_t ColourByte(float fComponent);
    // The sprites' corners and indices as Init builds them (the first
    // kMaxSprites of the list).
    static void BuildSprites(const ARRAY<ONELENSFLARE>& flares, ARRAY<LensFlareVertex>& vertices,
                             ARRAY<uint16_t>& indices);

    const float4& GetFlareAxis() const noexcept { return m_vcFlareAxis; }
    intensity& GetIntensity() noexcept { return m_intensity; }

    float visible_angle = 0.628319f;
    StringA flare_texture{"lensflares/pr1.dds"};
    StringA flare_technique{"LensFlare.fx"};
    float lens_fade = 10.4f;
    ARRAY<ONELENSFLARE> flare;

private:
    // The cloud-shadow factor at the camera (1 without cloud shadows).
    float CloudFactor(const ICamera& camera) const;
    float3 SunLight() const;
    // The screen stage follows the size of what the camera draws into.
    void FollowTargetSize(const CCamera& camera);

    CEnvironmentObject* m_pEnvironment;
    bool m_bInitialized = false;
    VertexStreamSlot m_slot;
    RefPtr<API3DIndexBuffer> m_pIndexBuffer;
    RefPtr<API3DBaseTexture> m_pTexture;
    RefPtr<API3DMaterial> m_pMaterial;
    uint32_t m_nSprites = 0;
    float4 m_vcFlareAxis;
    intensity m_intensity;
};
