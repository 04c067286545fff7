/*
 * Keeps two targets of the same size. The base class draws the heights into the half-float one,
 * FinishHeights redraws them through the converter effect into the 32-bit one, and
 * BindHeightTexture gives that one to the grid's effect. The conversion is called from
 * DrawQueuedItem after the last height pass, while the camera's targets are still set aside.
 */
#include "water/HeightDesigner_SM30.h"

#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/TextureLoadParams.h"
#include "water/SeaGridValues.h"

namespace heightdesignersm30 {

constexpr uint32_t kBeginFlags = 6;

} // namespace heightdesignersm30

bool HeightDesigner_SM30::Init(CSea3Object& sea)
{
    // Both sets are emptied first, so a failed creation leaves that set without a target, and
    // filled before the base Init, which clears the half-float one.
    m_HeightsF32.Clear();
    m_Heights.Clear();
    if (g_pAPI3D) {
        if (RefPtr<API3DBaseTexture> pF32 = CreateHeightTarget(kFloatFormat, 0))
            m_HeightsF32 = RenderTargetSet(pF32, RefPtr<API3DSurface>(), -1);
        if (RefPtr<API3DBaseTexture> pF16 = CreateHeightTarget(kHalfFloatFormat, 0))
            m_Heights = RenderTargetSet(pF16, RefPtr<API3DSurface>(), -1);
    }
    return HeightDesigner::Init(sea);
}

void HeightDesigner_SM30::ReleaseResources()
{
    m_HeightsF32.Clear();
    HeightDesigner::ReleaseResources();
}

void HeightDesigner_SM30::FinishHeights()
{
    // If any of these is lacking, the 32-bit target keeps its former contents.
    if (!g_pAPI3D || !m_pConverter || m_HeightsF32.GetTargetCount() == 0 || m_Heights.GetTargetCount() == 0)
        return;
    // The depth binding stays: the converter writes every texel.
    m_HeightsF32.SetDepthStencil(g_pAPI3D->m_CurrentTargets.GetDepthStencil());
    g_pAPI3D->SetRenderTarget(m_HeightsF32, false);
    // The depth surface was only borrowed for the switch; dropping it keeps this set from holding
    // a reference to it between frames.
    m_HeightsF32.SetDepthStencil(RefPtr<API3DSurface>());
    g_pAPI3D->SetVertexDeclaration(m_pConverter->m_pDecl);
    API3DEffect& effect = *m_pConverter;
    effect.SetTextureParameter(effect.GetParameterByName("HEIGHT_TEX", API3DHANDLE::None()),
                               m_Heights.GetTarget(0).Get());
    const SeaGridValues& grid = SeaGrid();
    const float size[2] = {float(grid.nGridX + 1), float(grid.nGridZ + 1)};
    effect.SetValueBySemantic("SS_TEX_SIZE", size, 2);
    effect.SetValueBySemantic("SS_QUAD_CORNERS", m_vcQuadCorners.data(), 8);
    uint32_t nPasses = 0;
    effect.Begin(&nPasses, heightdesignersm30::kBeginFlags);
    effect.BeginPass(0);
    effect.ApplySemanticValues(SemanticValues());
    DrawQuad();
    effect.EndPass();
    effect.End();
}

void HeightDesigner_SM30::BeginGridStreams(const VertexStreamSlot& grid) { (void)grid; }

void HeightDesigner_SM30::EndGridStreams() {}

void HeightDesigner_SM30::BindHeightTexture(API3DEffect& effect)
{
    if (m_HeightsF32.GetTargetCount() == 0)
        return;
    effect.SetTextureParameter(effect.GetParameterBySemantic("TEX_HEIGHTMAP", API3DHANDLE::None()),
                               m_HeightsF32.GetTarget(0).Get());
}
