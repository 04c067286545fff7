#pragma once
#include "water/Sea3Object.h"
#include "water/Sea4Properties.h"

class CSea4Helper;
class HeightDesignerDX10;

// The sea of water mode 4, on the Direct3D 10 device: the mode-3 grid,
// patches and passes with the Environment/Sea4 effects, a packed-float
// reflection cube of any edge with a depth cube of its own, the camera's
// back-buffer copy for refraction and the scene depth. Its reflection
// cameras run only while some sea is in view.
class CSea4Object : public CSea3Object {
public:
    static constexpr const char* kLogSource = "OBJECTS\\ENVIRONMENT\\SEA\\Sea4\\Sea4Object";
    // The reflection cube's three packed float channels, and its depth cube.
    static constexpr uint32_t kCubeFormat = 0x0A424752;
    static constexpr uint32_t kDepthFormat = 80;
    static constexpr uint32_t kPropertyCount = Sea4Properties::kConstantCount;
    // The technique a patch effect draws with while the target has depth.
    static constexpr const char* kAlternativeTechnique = "Alternative";

    explicit CSea4Object(CWaterObject* pOwner = nullptr);
    ~CSea4Object() override;

    bool Init() override;
    void ReleaseResources() override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    const SeaProperties& GetSeaProperties() const override { return m_Properties; }
    SeaProperties& Properties() override { return m_Properties; }

    // Both grid sides from the launcher's water quality, before Init.
    void SetQualityGridSize(uint32_t dwQuality);
    static uint32_t QualityGridSize(uint32_t dwQuality) noexcept;
    // The reflection cube's edge: as the mode-3 sea's, not rounded to a
    // power of two.
    static uint32_t GetSea4ReflectionSize(int32_t nWidth, int32_t nHeight, uint32_t dwQuality) noexcept;

    const RefPtr<API3DBaseTexture>& GetDepthCube() const noexcept { return m_pDepthCube; }
    HeightDesignerDX10* GetDesignerDX10() const noexcept;
    uint32_t GetTriangleCount() const noexcept { return m_nTriangles; }

    Sea4Properties m_Properties;

protected:
    void PreparePatchEffect(API3DEffect& effect) const override;
    void BindPatchHeights(API3DEffect& effect) override;

private:
    void CreateReflection();
    // Face f of the depth cube as a depth surface of edge n.
    RefPtr<API3DSurface> CubeDepth(uint32_t n, int32_t face);
    void EnableCubeCameras(bool bEnable);

    RefPtr<API3DBaseTexture> m_pDepthCube;
    RefPtr<API3DSurface> m_pFaceDepth;
};
