#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DEffect.h"
#include "render/API3DMaterial.h"
#include "render/API3DVertexBuffer.h"
#include "render/RenderTargetSet.h"
#include "scene/SceneObjectSubset.h"
#include "world/CAbstract3DObject.h"

#include <array>
#include <cstdint>
#include <vector>

class CSea3Object;
class CWaterObject;
class ICamera;
struct SEA_PATCH;

// Computes the height of every vertex of the projected sea grid on the
// graphics processor once per camera pass: one texel per grid vertex of a
// float target, the base heights by one full-target quad, then the height
// passes of the frame's sea patches. The two forms differ in how the grid's
// vertex shader reads the heights.
class HeightDesigner : public CAbstract3DObject {
public:
    static constexpr uint32_t kHalfFloatFormat = 113;
    static constexpr uint32_t kFloatFormat = 116;

    HeightDesigner();
    ~HeightDesigner() override;

    bool Update(const float4x3& mParentWorld) override;
    void ApplyLights(const LightList& lights) override;
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;

    virtual void FinishHeights() = 0;
    virtual bool Init(CSea3Object& sea);
    virtual void ReleaseResources();
    virtual void BeginGridStreams(const VertexStreamSlot& grid) = 0;
    virtual void EndGridStreams() = 0;
    virtual void BindHeightTexture(API3DEffect& effect) = 0;

    void DrawPatchHeights();
    const RenderTargetSet& GetHeights() const noexcept { return m_Heights; }
    const RefPtr<API3DMaterial>& GetWaveHeights() const noexcept { return m_pWaveHeights; }
    const RefPtr<API3DMaterial>& GetDropHeights() const noexcept { return m_pDropHeights; }

    // SS_TEXTURE_SCALE of the water object's height grid: the square's scale
    // over the grid's width and depth.
    static float2 HeightTextureScale(const CWaterObject* pWater);

protected:
    // Remembers the surface, clears the heights target, loads the folder's
    // height effects (the converter only when asked) and makes the quad.
    void InitShared(CSea3Object& sea, const char* pszFolder, bool bConverter);
    // The base quad's own values: the height grid's size and the corners.
    virtual void SetQuadValues(API3DEffect& effect);
    // Right after the heights target is bound for the base quad.
    virtual void OnHeightsBound() {}
    // Whether a patch effect taken into use gets the target's size.
    virtual bool PatchesTakeTargetSize() const { return true; }
    // A render target of the grid's vertex count in that format, cleared.
    RefPtr<API3DBaseTexture> CreateHeightTarget(uint32_t dwFormat, uint32_t dwUsage) const;
    void SetGridValues(API3DEffect& effect, bool bWithRtSize) const;
    void DrawQuad();

    RenderTargetSet m_Heights;
    RefPtr<API3DEffect> m_pConverter;
    RefPtr<API3DMaterial> m_pMainHeights;
    RefPtr<API3DMaterial> m_pWaveHeights;
    RefPtr<API3DMaterial> m_pDropHeights;
    CSea3Object* m_pSea = nullptr;
    ARRAY<RefPtr<API3DBaseTexture>> m_Textures;
    RefPtr<API3DVertexBuffer> m_pQuadVB;
    VertexStreamSlot m_QuadStream;
    std::array<float2, 4> m_vcQuadCorners{};
    // The frame's height patches in drawing order, kept across frames.
    std::vector<SEA_PATCH*> m_PatchOrder;
    // The device's targets while the heights are drawn (kept, so that the
    // copy allocates nothing).
    RenderTargetSet m_SavedTargets;
};
