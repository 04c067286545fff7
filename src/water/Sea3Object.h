#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DMaterial.h"
#include "render/API3DResource.h"
#include "render/API3DVertexBuffer.h"
#include "render/SemanticValues.h"
#include "scene/SceneObjectSubset.h"
#include "water/Sea3Properties.h"
#include "water/HeightSnapshot.h"
#include "water/SeaGridSurface.h"
#include "water/SeaPatchPasses.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CSea3Helper;
class CWaterObject;
class ICamera;

// The sea of water mode 3: a fixed grid of X x Z cells whose vertices carry
// only a grid coordinate; the vertex shader maps it onto the sea plane
// through the projector and lifts it by the height designer's heights. The
// surface draws it with the helper's screen texture, the reflection cube and
// a Fresnel table, then the surface pass of the frame's sea patches.
class CSea3Object : public SeaGridSurface {
public:
    static constexpr const char* kLogSource = "OBJECTS\\ENVIRONMENT\\SEA\\Sea3\\Sea3Object";
    // Feature-mask bits of the queued grid draw: always on, and the spot-light
    // variant while a spot light reaches the sea.
    static constexpr uint32_t kGridMask = 0x80000020;
    static constexpr uint32_t kSpotLightFlag = 2;
    static constexpr uint32_t kPropertyCount = 39;
    static constexpr float kFresnelIndex = 1.3636f;

    // The water object that owns the surface; the current one without it.
    explicit CSea3Object(CWaterObject* pOwner = nullptr);
    ~CSea3Object() override;
    CSea3Object(const CSea3Object&) = delete;
    CSea3Object& operator=(const CSea3Object&) = delete;

    bool Init() override;
    void ReleaseResources() override;
    void Transfer(EdaxArchive& ar) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;
    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    const SeaProperties& GetSeaProperties() const override { return m_Properties; }
    // The looks record the surface reads and writes (its own kind's).
    virtual SeaProperties& Properties() { return m_Properties; }
    SeaPatchIndexPool* GetPatchIndexPool() override;

    // Raises level to the highest water near the camera: wave trails it
    // stands in and the wave sources around it.
    void GetUpperSeaLevel(const ICamera& camera, float& level) const;
    // The surface pass of the frame's sea patches, on the camera's target.
    void DrawSurfacePatches(const ICamera& camera);

    // The passes that turn wakes, drops and projected effects into patches.
    void AddProjectedEffectPatches(const ICamera& camera);
    void AddFoamTrailPatches(const ICamera& camera);
    void AddFoamSpotPatches(const ICamera& camera, FOAM_TRAIL& trail);
    void AddWaveTrailPatches(const ICamera& camera);
    void AddDropPatches(const ICamera& camera);
    const SeaPassMaterials& GetPassMaterials() const noexcept { return m_PassMaterials; }

    // A side of the grid as the surface takes it: 5..240, then 4k - 1.
    static uint32_t ClampQuadSize(uint32_t dwSize) noexcept;
    // The reflection cube's edge for a back buffer and water quality.
    static uint32_t ReflectionSize(int32_t nWidth, int32_t nHeight, uint32_t dwQuality) noexcept;
    // The 256 bytes of the Fresnel table, from looking straight down at the
    // last texel to grazing at the middle and below.
    static std::array<uint8_t, 256> BuildFresnelTable() noexcept;
    static float FresnelTerm(float c, float n) noexcept;
    // The grid's vertices (u, v pairs) and its triangle list, rows from the
    // last to the first.
    static std::vector<float> BuildGridVertices(uint32_t X, uint32_t Z);
    static std::vector<uint16_t> BuildGridIndices(uint32_t X, uint32_t Z);

    CSea3Helper& GetHelper() noexcept { return *m_pHelper; }
    CWaterObject* GetWater() const noexcept;
    uint32_t GetRenderFlags() const noexcept { return m_dwRenderFlags; }
    uint32_t GetVertexCount() const noexcept { return m_nVertices; }
    const VertexStreamSlot& GetGridStream() const noexcept { return m_GridStream; }
    ARRAY<RefPtr<API3DBaseTexture>>& GetTextures() noexcept { return m_Textures; }
    uint32_t GetCubeCameraCount() const noexcept { return m_CubeCameras.GetSize(); }
    // Hands the helper's screen texture over for the main pass.
    void SetScreenTexture(const RefPtr<API3DBaseTexture>& pTexture);

    Sea3Properties m_Properties;
    uint32_t quad_size_x = 0;
    uint32_t quad_size_z = 0;

protected:
    // A twin surface brings its own helper and texture count.
    CSea3Object(CWaterObject* pOwner, std::unique_ptr<CSea3Helper> pHelper, uint32_t nTextures);
    // The surface's seven materials from the folder (Environment/Sea3 or
    // Environment/Sea4); a missing effect file leaves its material null.
    void LoadMaterials(const char* pszFolder);
    // What follows the cube: the grid, the helper, the designer's height
    // materials, the floor map and the Fresnel table. False when the helper
    // does not start.
    bool FinishInit();
    void BuildGrid();
    void CreateFresnelTexture();
    void SetCommonValues(API3DEffect& effect) const;
    float ScatteringIntensity() const;
    // Per patch effect, before its values: the twin picks a technique.
    virtual void PreparePatchEffect(API3DEffect& effect) const { (void)effect; }
    // Once per patch effect taken into use: the heights the effect reads.
    virtual void BindPatchHeights(API3DEffect& effect);
    SeaPatchPasses MakePasses(const ICamera& camera);
    void DestroyCubeCameras();
    // Texture entries the surface keeps: 3, or 4 on the twin.
    uint32_t m_nTextures = 3;

    ARRAY<ICamera*> m_CubeCameras;
    RefPtr<API3DMaterial> m_pSeaMaterial;
    VertexStreamSlot m_GridStream;
    RefPtr<API3DIndexBuffer> m_pGridIndices;
    uint32_t m_nTriangles = 0;
    uint32_t m_nVertices = 0;
    ARRAY<RefPtr<API3DBaseTexture>> m_Textures;
    // Paths, FoamTrail, FoamTrail2, WaveTrail2h, WaveTrail2n and Drops,
    // with the designer's wave and drop heights.
    SeaPassMaterials m_PassMaterials;
    ARRAY<API3DSPOTLIGHT> m_SpotLights;
    // The drop pass's wave sources, kept so a frame allocates nothing.
    HeightSnapshot m_DropSnapshot;
    // The same for the sea level near the camera and the surface pass.
    mutable HeightSnapshot m_LevelSnapshot;
    mutable ARRAY<float4> m_LevelCircles;
    std::vector<SEA_PATCH*> m_SurfaceOrder;
    uint32_t m_dwRenderFlags = 0;
    std::unique_ptr<CSea3Helper> m_pHelper;
    CWaterObject* m_pOwner = nullptr;

private:
    void CreateReflection();

    RefPtr<API3DSurface> m_pCubeDepth;
};
