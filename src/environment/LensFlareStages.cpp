// The lens flare's two measuring stages: the screen stage draws a mask of
// the sky over the picture (the first quad blacks the target out, the
// second, on the far plane, whitens what no geometry covers), the intensity
// stage sums 256 samples of that mask around the sun into one pixel.
#include "environment/CLensFlare.h"

#include "environment/EnvironmentObject.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/VERTEXDECLARATION.h"
#include "view/TargetParams.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

namespace lensflarestages {

constexpr uint32_t kPointList = 1;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kStaticBuffer = 0x10200000;
constexpr uint32_t kFormatA8R8G8B8 = 21;
constexpr uint32_t kFormatR5G6B5 = 23;
constexpr uint32_t kFormatL8 = 50;
constexpr uint32_t kFormatD16 = 80;
// SamplePoint divides by 15, one less than this side, so the two have to change together, along
// with kSamplePoints.
constexpr uint32_t kGridSide = 16;

// Takes the stride from the material's vertex declaration, and the fallback when there is no
// material, no declaration or a stride of 0.
uint32_t StrideOf(const RefPtr<API3DMaterial>& pMaterial, uint32_t dwFallback)
{
    if (!pMaterial || !pMaterial->m_pDecl)
        return dwFallback;
    const uint32_t dwStride = GetStreamStride(*pMaterial->m_pDecl, 0);
    return dwStride ? dwStride : dwFallback;
}

RefPtr<API3DBaseTexture> FirstTarget(const RenderTargetSet& set)
{
    // An empty set gives a null texture instead of an access to target 0.
    return set.GetTargetCount() ? set.GetTarget(0) : RefPtr<API3DBaseTexture>();
}

// The sun's light and apparent size, as both stages hand them on.
void SetSunValues(API3DEffect& effect, const CEnvironmentObject* pOwn)
{
    // The stage's own environment goes first, then the current one. With neither, the sun shines
    // straight down and has size 0, so the effect still gets defined values.
    const CEnvironmentObject* pEnvironment = pOwn ? pOwn : CEnvironmentObject::GetCurrent();
    const float3 vcSun = pEnvironment ? pEnvironment->m_DirLight.Direction : float3(0.0f, -1.0f, 0.0f);
    const float fSize = pEnvironment ? pEnvironment->m_sky.m_vcPlanetSize.x : 0.0f;
    effect.SetValueByName("SUN_DIRECTION", &vcSun.x, 3);
    effect.SetValueByName("SUN_SIZE", &fSize, 1);
}

} // namespace lensflarestages

// ---- the screen stage -------------------------------------------------------

CLensFlare::intensity::screen::~screen()
{
    ReleaseResources();
}

bool CLensFlare::intensity::screen::Update(const float4x3& mParentWorld)
{
    m_mxWorld = mParentWorld;
    return true;
}

void CLensFlare::intensity::screen::ApplyLights(const LightList& lights)
{
    (void)lights;
}

bool CLensFlare::intensity::screen::Init(uint32_t nWidth, uint32_t nHeight, uint32_t nSamples, uint32_t nQuality)
{
    using namespace lensflarestages;
    // Dropping the old resources first lets Init be called again, for instance at a new size,
    // without adding a second target to the set.
    ReleaseResources();
    if (!g_pAPI3D)
        return false;
    // A zero width or height makes no target; the rest is still built, but Init returns false and
    // the stage neither queues nor draws.
    if (nWidth && nHeight) {
        // The mask needs a single channel, but Direct3D 9 devices generally cannot render to L8,
        // so a 16-bit colour format takes its place there.
        const uint32_t dwFormat = g_pAPI3D->IsDX9() ? kFormatR5G6B5 : kFormatL8;
        RefPtr<API3DBaseTexture> pTarget;
        // The mask is drawn against the picture's depth, and Direct3D wants colour and depth
        // targets with the same multisampling, hence the sample count and quality passed in.
        g_pAPI3D->CreateTextureDesc(pTarget, MakeTargetParams(nWidth, nHeight, dwFormat, nSamples, nQuality));
        if (pTarget)
            m_targets.AddTarget(pTarget, -1);
    }
    m_pMaterial = g_pAPI3D->GetMaterial(StringA("environment/lensflares"), nullptr);
    // Two full-screen quads in clip-space corners. They differ just in the fourth number, 0 for
    // the first quad and 1 for the second, which tells the vertex shader them apart.
    static const float kCorners[8][4] = {{-1, -1, 0, 0}, {1, -1, 0, 0}, {1, 1, 0, 0}, {-1, 1, 0, 0},
                                         {-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}};
    // The first quad's triangles come first, and triangles of one draw take effect in index order,
    // so the black fill cannot cover the white one.
    static const uint16_t kIndices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    g_pAPI3D->CreateVertexBuffer(m_slot.pBuffer, sizeof(kCorners), kStaticBuffer, kCorners);
    g_pAPI3D->CreateIndexBuffer(m_pIndexBuffer, API3DIndexBuffer::kFormatIndex16, 12, kStaticBuffer, kIndices);
    // The fallback of 16 bytes is the four floats of a corner above.
    m_slot.dwStride = StrideOf(m_pMaterial, 16);
    return m_targets.GetTargetCount() != 0;
}

void CLensFlare::intensity::screen::ReleaseResources()
{
    m_slot = VertexStreamSlot();
    m_targets.Clear();
    // After a draw this set still refers to the picture's targets; clearing it lets go of them
    // too.
    m_saved.Clear();
    m_pMaterial.Reset();
    m_pIndexBuffer.Reset();
}

RefPtr<API3DBaseTexture> CLensFlare::intensity::screen::GetTexture() const
{
    return lensflarestages::FirstTarget(m_targets);
}

// A missing target counts as a different size. The sample type is compared as well, since the mask
// shares the picture's depth.
bool CLensFlare::intensity::screen::IsSizeOtherThan(const API3DLevelDesc& desc) const
{
    if (!m_targets.GetTargetCount())
        return true;
    const API3DLevelDesc& own = m_targets.GetTargetDesc(0);
    return own.Width != desc.Width || own.Height != desc.Height || own.MultiSampleType != desc.MultiSampleType;
}

int32_t CLensFlare::intensity::screen::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    if (RenderList* pList = camera.GetRenderList(); pList && m_targets.GetTargetCount())
        SubmitDrawSlot(*pList, m_pMaterial, m_pIndexBuffer, this, CRootObject::Current(), 0, 0, m_slot);
    return 0;
}

void CLensFlare::intensity::screen::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1,
                                                   uint32_t dwSubset)
{
    (void)camera;
    (void)dwParam1;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D || !m_targets.GetTargetCount())
        return;
    // The picture's depth stays bound: the far quad whitens only the sky.
    // Kept in a member: the copy reuses its storage frame after frame.
    m_saved = g_pAPI3D->m_CurrentTargets;
    // The bound set was copied just before, because this call replaces it.
    g_pAPI3D->SetRenderTarget(m_targets, false);
    lensflarestages::SetSunValues(*pEffect, m_pEnvironment);
    pEffect->ApplySemanticValues(SemanticValues());
    pEffect->CommitChanges();
    // Eight vertices and four triangles: both quads go out in one call, using all 12 indices.
    g_pAPI3D->DrawIndexedPrimitive(lensflarestages::kTriangleList, 0, 0, 8, 0, 4);
    g_pAPI3D->SetRenderTarget(m_saved, true);
}

// ---- the intensity stage ----------------------------------------------------

CLensFlare::intensity::~intensity()
{
    ReleaseResources();
}

bool CLensFlare::intensity::Update(const float4x3& mParentWorld)
{
    m_mxWorld = mParentWorld;
    return true;
}

void CLensFlare::intensity::ApplyLights(const LightList& lights)
{
    (void)lights;
}

// Spreads the indices row by row over a 16 x 16 grid from -1 to 1 on both axes. Index 0 gives (-1,
// -1), 15 gives (1, -1), 16 starts the next row at (-1, -0.867) and 255 ends at (1, 1). An index
// of 256 or more would leave that range.
float2 CLensFlare::intensity::SamplePoint(uint32_t nIndex)
{
    const uint32_t i = nIndex % lensflarestages::kGridSide;
    const uint32_t j = nIndex / lensflarestages::kGridSide;
    return float2(2.0f * float(i) / 15.0f - 1.0f, 2.0f * float(j) / 15.0f - 1.0f);
}

bool CLensFlare::intensity::Init(uint32_t nWidth, uint32_t nHeight, uint32_t nSamples, uint32_t nQuality)
{
    using namespace lensflarestages;
    ReleaseResources();
    // The mask stage gets the picture's size and sampling; this stage's own target is always a
    // single pixel.
    m_screen.Init(nWidth, nHeight, nSamples, nQuality);
    if (!g_pAPI3D)
        return false;
    RefPtr<API3DBaseTexture> pTarget;
    g_pAPI3D->CreateTextureDesc(pTarget, MakeTargetParams(1, 1, kFormatA8R8G8B8));
    RefPtr<API3DSurface> pDepth;
    // A depth surface of the same 1 x 1 size, so that the picture's larger one is not left bound
    // with this target.
    g_pAPI3D->CreateDepthStencilSurface(pDepth, 1, 1, kFormatD16, 0, 0, false);
    if (pTarget)
        m_targets = RenderTargetSet(pTarget, pDepth, -1);
    m_pMaterial = g_pAPI3D->GetMaterial(StringA("environment/lensflarei"), nullptr);
    float2 points[kSamplePoints];
    for (uint32_t n = 0; n < kSamplePoints; ++n)
        points[n] = SamplePoint(n);
    // The points never change, so they are computed once here and kept in a static buffer.
    g_pAPI3D->CreateVertexBuffer(m_slot.pBuffer, sizeof(points), kStaticBuffer, points);
    m_slot.dwStride = StrideOf(m_pMaterial, sizeof(float2));
    // Reports this stage's target alone; whether the mask has one shows in m_screen.GetTexture().
    return m_targets.GetTargetCount() != 0;
}

void CLensFlare::intensity::ReleaseResources()
{
    m_screen.ReleaseResources();
    m_slot = VertexStreamSlot();
    m_targets.Clear();
    m_saved.Clear();
    m_pMaterial.Reset();
}

RefPtr<API3DBaseTexture> CLensFlare::intensity::GetTexture() const
{
    return lensflarestages::FirstTarget(m_targets);
}

int32_t CLensFlare::intensity::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    // The mask is queued ahead of this stage, whose draw reads it.
    m_screen.AddToRenderCycle(camera, nVisibility, nLod);
    // The index buffer is empty because the samples are drawn as plain points.
    if (RenderList* pList = camera.GetRenderList(); pList && m_targets.GetTargetCount())
        SubmitDrawSlot(*pList, m_pMaterial, RefPtr<API3DIndexBuffer>(), this, CRootObject::Current(), 0, 0, m_slot);
    return 0;
}

void CLensFlare::intensity::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1,
                                           uint32_t dwSubset)
{
    (void)camera;
    (void)dwParam1;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D || !m_targets.GetTargetCount())
        return;
    // Kept in a member: the copy reuses its storage frame after frame.
    m_saved = g_pAPI3D->m_CurrentTargets;
    g_pAPI3D->SetRenderTarget(m_targets, true);
    const float4 black(0.0f, 0.0f, 0.0f, 0.0f);
    // The samples add up in this pixel, so it must start at zero; otherwise the last frame's sum
    // would be counted in.
    g_pAPI3D->Clear(CAPID3D::CLEAR_TARGET, &black, 1.0f, 0, 0, nullptr);
    lensflarestages::SetSunValues(*pEffect, m_pEnvironment);
    const RefPtr<API3DBaseTexture> pScreen = m_screen.GetTexture();
    // An effect without this parameter gives an invalid handle, and then both the binding here and
    // the unbinding after the draw are skipped.
    const API3DHANDLE hScreen = pEffect->GetParameterByName("TEX_SCREEN", API3DHANDLE::None());
    if (hScreen.IsValid())
        pEffect->SetTextureParameter(hScreen, pScreen.Get());
    pEffect->ApplySemanticValues(SemanticValues());
    pEffect->CommitChanges();
    // Each point lands on the same single pixel, one sample of the mask per point.
    g_pAPI3D->DrawPrimitive(lensflarestages::kPointList, 0, kSamplePoints);
    // The shared effect must not keep a target this stage may let go.
    if (hScreen.IsValid())
        pEffect->SetTextureParameter(hScreen, nullptr);
    // Puts back the targets saved above, so that later queue entries draw into the picture again.
    g_pAPI3D->SetRenderTarget(m_saved, true);
}
