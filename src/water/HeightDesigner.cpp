/*
 * Queues one draw per camera and, when that draw comes up, renders the sea's heights before the
 * camera's own drawing goes on. AddToRenderCycle hands the quad and the main height material to
 * the camera's render list, with this object as the drawer. DrawQueuedItem then swaps the device's
 * targets for m_Heights, draws the base quad and the patches, lets the derived class finish and
 * puts the targets back. A derived Init has to fill m_Heights before it calls InitShared, which
 * clears the target it finds there; while the set is empty, DrawQueuedItem draws nothing.
 */
#include "water/HeightDesigner.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "view/TargetParams.h"
#include "water/Sea3Helper.h"
#include "water/Sea3Object.h"
#include "water/SeaGridValues.h"
#include "water/SeaPatch.h"
#include "water/SeaProjector.h"
#include "water/WaterObject.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <algorithm>
#include <string>
#include <vector>

namespace heightdesigner {

constexpr uint32_t kStaticAccess = 0x10200000;
constexpr uint32_t kTriangleStrip = 5;
constexpr uint32_t kBeginFlags = 6;

} // namespace heightdesigner

HeightDesigner::HeightDesigner() = default;

// The call names its class because virtual dispatch in a destructor stops here anyway; what a
// derived class holds is let go by its own members.
HeightDesigner::~HeightDesigner() { HeightDesigner::ReleaseResources(); }

bool HeightDesigner::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    return true;
}

void HeightDesigner::ApplyLights(const LightList& lights) { (void)lights; }

RefPtr<API3DBaseTexture> HeightDesigner::CreateHeightTarget(uint32_t dwFormat, uint32_t dwUsage) const
{
    RefPtr<API3DBaseTexture> pTarget;
    if (!g_pAPI3D)
        return pTarget;
    // A side of n cells has n + 1 vertices, so a grid of 64 by 32 cells gets a target of 65 by 33
    // texels.
    const SeaGridValues& grid = SeaGrid();
    TextureLoadParams params = MakeTargetParams(grid.nGridX + 1, grid.nGridZ + 1, dwFormat);
    params.Usage |= dwUsage;
    params.Filter = params.MipFilter = 1;
    g_pAPI3D->CreateTextureDesc(pTarget, params);
    // A new target's contents are undefined, so it starts out as zero heights.
    if (pTarget) {
        const float4 zero(0.0f, 0.0f, 0.0f, 0.0f);
        g_pAPI3D->ClearTexture(pTarget.Get(), &zero, nullptr);
    }
    return pTarget;
}

bool HeightDesigner::Init(CSea3Object& sea)
{
    InitShared(sea, "Environment/Sea3", true);
    return true;
}

void HeightDesigner::InitShared(CSea3Object& sea, const char* pszFolder, bool bConverter)
{
    // The surface is remembered even without a device; everything after the check needs one.
    m_pSea = &sea;
    if (!g_pAPI3D)
        return;
    if (m_Heights.GetTargetCount() > 0) {
        const float4 zero(0.0f, 0.0f, 0.0f, 0.0f);
        g_pAPI3D->ClearTexture(m_Heights.GetTarget(0).Get(), &zero, nullptr);
    }
    const std::string folder = std::string(pszFolder) + "/HeightDesign/";
    if (bConverter)
        m_pConverter = g_pAPI3D->GetEffect((folder + "Converter").c_str(), nullptr, 0);
    m_pMainHeights = g_pAPI3D->GetMaterial((folder + "MainHeights").c_str(), nullptr);
    m_pWaveHeights = g_pAPI3D->GetMaterial((folder + "WaveHeights").c_str(), nullptr);
    m_pDropHeights = g_pAPI3D->GetMaterial((folder + "DropHeights").c_str(), nullptr);
    m_vcQuadCorners = {float2(0.0f, 0.0f), float2(0.0f, 1.0f), float2(1.0f, 0.0f), float2(1.0f, 1.0f)};
    // Each vertex is only its corner number, 4 bytes long; the places are in m_vcQuadCorners,
    // which SetQuadValues passes to the effect. In this order the corners make a strip of two
    // triangles, 0, 1, 2 and 1, 2, 3, that covers the unit square.
    const float corners[4] = {0.0f, 1.0f, 2.0f, 3.0f};
    g_pAPI3D->CreateVertexBuffer(m_pQuadVB, sizeof(corners), heightdesigner::kStaticAccess, corners);
    m_QuadStream = VertexStreamSlot{m_pQuadVB, 0, 0, 4};
    m_Textures.SetSize(2);
}

void HeightDesigner::ReleaseResources()
{
    m_Heights.Clear();
    m_SavedTargets.Clear();
    m_pQuadVB.Reset();
    m_QuadStream = VertexStreamSlot();
    // AddToRenderCycle and DrawQueuedItem return early without a surface, so nothing is queued or
    // drawn after a release.
    m_pSea = nullptr;
}

float2 HeightDesigner::HeightTextureScale(const CWaterObject* pWater)
{
    if (!pWater || !pWater->m_pHeightSequence)
        return {0.0f, 0.0f};
    const HeightSequence& seq = *pWater->m_pHeightSequence;
    // A quad scale of 2 over a grid 64 cells wide gives 2 / 64 = 0.03125. A side of 0, as in a
    // sequence that loaded no frames, gives 0 instead of a division by zero.
    return {seq.dwWidth ? pWater->m_fHeightQuadScale / float(seq.dwWidth) : 0.0f,
            seq.dwHeight ? pWater->m_fHeightQuadScale / float(seq.dwHeight) : 0.0f};
}

int32_t HeightDesigner::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nVisibility;
    (void)nLod;
    if (!m_pSea)
        return 0;
    const ARRAY<RefPtr<API3DBaseTexture>>& helper = m_pSea->GetHelper().GetTextures();
    m_Textures.SetSize(2);
    // With fewer than two helper textures, the slots beyond them are not written here.
    for (uint32_t i = 0; i < 2 && i < helper.GetSize(); ++i)
        m_Textures[i] = helper[i];
    if (RenderList* pList = camera.GetRenderList())
        SubmitDrawStream(*pList, m_pMainHeights, m_Textures, RefPtr<API3DIndexBuffer>(), this, CRootObject::Current(),
                         0, 0, 0, m_QuadStream);
    return 0;
}

void HeightDesigner::SetGridValues(API3DEffect& effect, bool bWithRtSize) const
{
    const SeaGridValues& grid = SeaGrid();
    const SEA_PROJECTOR& proj = SeaProjector();
    if (bWithRtSize) {
        const float rt[2] = {float(grid.nGridX + 1), float(grid.nGridZ + 1)};
        effect.SetValueBySemantic("SS_RT_SIZE", rt, 2);
    }
    effect.SetValueBySemantic("SS_PROJ_MX", &proj.mxProj, 9);
    effect.SetValueBySemantic("SS_HORIZON_PROJ_MX", &proj.vcHorizonProj, 4);
    if (m_pSea) {
        float props[SeaProperties::kMaxConstantCount];
        // The returned count, not the buffer's capacity, decides how many floats reach the effect.
        const uint32_t n = m_pSea->GetSeaProperties().PackConstants(props);
        effect.SetValueBySemantic("SS_SEA_PROPERTIES", props, n);
    }
}

// The caller must have checked the device and opened the effect's pass with its values applied;
// none of that happens here.
void HeightDesigner::DrawQuad()
{
    // The quad is drawn without indices, but the device checks the bound
    // index buffer on every draw: one that is alive is bound, never the last
    // draw's, which may be gone by now.
    if (m_pSea)
        g_pAPI3D->SetIndexBuffer(m_pSea->GetHelper().GetGridIB());
    g_pAPI3D->SetVertexBuffer(m_pQuadVB, 0, 0, 4);
    g_pAPI3D->DrawPrimitive(heightdesigner::kTriangleStrip, 0, 2);
}

void HeightDesigner::SetQuadValues(API3DEffect& effect)
{
    const CWaterObject* pWater = m_pSea ? m_pSea->GetWater() : nullptr;
    const HeightSequence* pSeq = pWater ? pWater->m_pHeightSequence.get() : nullptr;
    const float size[2] = {pSeq ? float(pSeq->dwWidth) : 0.0f, pSeq ? float(pSeq->dwHeight) : 0.0f};
    effect.SetValueBySemantic("SS_TEXTURE_SIZE", size, 2);
    effect.SetValueBySemantic("SS_QUAD_CORNERS", m_vcQuadCorners.data(), 8);
}

void HeightDesigner::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)dwWord;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D || !m_pSea || m_Heights.GetTargetCount() == 0)
        return;
    // Copied before the switch, because afterwards the device's current targets are the heights.
    m_SavedTargets = g_pAPI3D->m_CurrentTargets;
    g_pAPI3D->SetRenderTarget(m_Heights, true);
    OnHeightsBound();
    // Patches are drawn only while the eye is below this distance: at 200, an eye at height 150
    // gets them and one at 200 does not.
    const bool bPatches = m_pSea->GetSeaProperties().look.fHeightFadeDist.y > camera.GetEyePosition().y;

    const CWaterObject* pWater = m_pSea->GetWater();
    const float2 scale = HeightTextureScale(pWater);
    pEffect->SetValueBySemantic("SS_TEXTURE_SCALE", &scale, 2);
    SetGridValues(*pEffect, true);
    const float amp = pWater ? pWater->m_fAmplitude : 0.0f;
    pEffect->SetValueBySemantic("SS_HEIGHT_AMP", &amp, 1);
    const float blend = m_pSea->GetHelper().GetHeightBlend();
    pEffect->SetValueBySemantic("SS_DEPTH_PARAM", &blend, 1);
    SetQuadValues(*pEffect);
    pEffect->ApplySemanticValues(SemanticValues());
    DrawQuad();
    // The effect arrived with its pass open. It is closed here because the patches and a converter
    // begin effects of their own.
    pEffect->EndPass();
    pEffect->End();
    if (bPatches)
        DrawPatchHeights();
    // This must follow the last patch, since a conversion reads the finished heights, and precede
    // the return of the saved targets, since it may bind a target of its own.
    FinishHeights();
    uint32_t nPasses = 0;
    // Nothing more is drawn with it here: it is begun again so that the caller gets its effect
    // back with pass 0 open, as it was handed in.
    pEffect->Begin(&nPasses, heightdesigner::kBeginFlags);
    pEffect->BeginPass(0);
    g_pAPI3D->SetRenderTarget(m_SavedTargets, true);
    // Hold only our own target until the next frame, not the camera's.
    m_SavedTargets = m_Heights;
}

// Needs m_pSea set and the heights target bound, as DrawQueuedItem leaves them. Neighbouring
// patches with the same effect share one Begin and End, so the order A, A, B, A opens an effect
// three times.
void HeightDesigner::DrawPatchHeights()
{
    std::vector<SEA_PATCH*>& order = m_PatchOrder;
    m_pSea->GetHelper().CollectPatches(SEA_PATCH::kHeightPass, 1, order);
    RefPtr<API3DEffect> pInUse;
    for (SEA_PATCH* p : order) {
        SEA_PATCH_PASS& pass = p->passes[1];
        RefPtr<API3DEffect> pEffect = pass.pMaterial->GetEffect(0);
        if (!pEffect)
            continue;
        if (pEffect != pInUse) {
            if (pInUse) {
                pInUse->EndPass();
                pInUse->End();
            }
            pInUse = pEffect;
            uint32_t nPasses = 0;
            g_pAPI3D->SetVertexDeclaration(pInUse->m_pDecl);
            pInUse->Begin(&nPasses, heightdesigner::kBeginFlags);
            pInUse->BeginPass(0);
            SetGridValues(*pInUse, PatchesTakeTargetSize());
            pInUse->ApplySemanticValues(SemanticValues());
        }
        // The grid's values hold for a whole run of patches, but these belong to one patch and are
        // set before each quad.
        CSea3Helper::ApplyPassValues(*pInUse, pass);
        DrawQuad();
    }
    // The loop closes an effect only when another takes over, so the last one is still open.
    if (pInUse) {
        pInUse->EndPass();
        pInUse->End();
    }
}
