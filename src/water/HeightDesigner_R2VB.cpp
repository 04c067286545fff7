/*
 * Feeds the heights to the grid's draw as vertex data. Init makes a target that can serve as a
 * stream and the declaration that joins it to the grid coordinates. The grid has to be drawn
 * between BeginGridStreams and EndGridStreams, which switch the extension on and off through a
 * render state.
 */
#include "water/HeightDesigner_R2VB.h"

#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

namespace heightdesignerr2vb {

constexpr uint32_t kStaticAccess = 0x10200000;
// Element types and usages of the declaration.
constexpr uint8_t kFloat2 = 1, kHalf4 = 16;
constexpr uint8_t kUsagePosition = 0, kUsageTexCoord = 5;

} // namespace heightdesignerr2vb

bool HeightDesigner_R2VB::Init(CSea3Object& sea)
{
    using namespace heightdesignerr2vb;
    m_pDecl = RefPtr<VERTEXDECLARATION>(new VERTEXDECLARATION);
    // Four half floats fill the 8-byte stride of stream 0, and two floats fill that of stream 1.
    m_pDecl->m_Elements[0] = VertexElement{0, 0, kHalf4, 0, kUsagePosition, 0};
    m_pDecl->m_Elements[1] = VertexElement{1, 0, kFloat2, 0, kUsageTexCoord, 0};
    m_pDecl->m_Elements[2] = VERTEXDECLARATION::kEnd;
    m_pDecl->m_nElements = 2;
    m_Heights.Clear();
    if (g_pAPI3D) {
        const uint8_t dummy = 0;
        g_pAPI3D->CreateVertexBuffer(m_pDummyVB, 1, kStaticAccess, &dummy);
        if (RefPtr<API3DBaseTexture> pTarget = CreateHeightTarget(kHalfFloatFormat, TextureLoadParams::USAGE_DMAP))
            m_Heights = RenderTargetSet(pTarget, RefPtr<API3DSurface>(), -1);
    }
    return HeightDesigner::Init(sea);
}

void HeightDesigner_R2VB::ReleaseResources()
{
    m_pDecl.Reset();
    m_pDummyVB.Reset();
    HeightDesigner::ReleaseResources();
}

void HeightDesigner_R2VB::BeginGridStreams(const VertexStreamSlot& grid)
{
    if (!g_pAPI3D)
        return;
    g_pAPI3D->SetRenderState(kPointSizeState, kExtensionOn);
    g_pAPI3D->SetRenderState(kPointSizeState, kStreamFromDisplacement);
    g_pAPI3D->SetVertexDeclaration(m_pDecl);
    // The one-byte buffer only occupies stream 0; the extension supplies the target's texels in
    // its place.
    g_pAPI3D->SetVertexBuffer(m_pDummyVB, 0, 0, 8);
    g_pAPI3D->SetVertexBuffer(grid.pBuffer, 1, 0, 8);
}

void HeightDesigner_R2VB::EndGridStreams()
{
    if (!g_pAPI3D)
        return;
    // The stream is restored before the extension goes off, the reverse of the order in
    // BeginGridStreams.
    g_pAPI3D->SetRenderState(kPointSizeState, kStreamRestore);
    g_pAPI3D->SetRenderState(kPointSizeState, kExtensionOff);
}
