/*
 * Renders the sea grid and its bump patches into a screen-sized target, which the sea then samples
 * as its first texture. Init builds the buffers, sequences and materials from the published sea
 * grid. For a camera pass, AddToRenderCycle picks the animation frames by game time, adds the bump
 * patches and queues a draw, and DrawQueuedItem later fills the target. The patch list and its
 * index pool are shared with the sea object, which adds patches of its own, has the indices
 * uploaded once the last patch is in, and clears both after drawing.
 */
#include "water/Sea3Helper.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/TextureLoadParams.h"
#include "view/CCamera.h"
#include "view/RenderToTexturePass.h"
#include "view/TargetParams.h"
#include "water/HeightDesigner_R2VB.h"
#include "water/HeightDesigner_SM30.h"
#include "water/Sea3Object.h"
#include "water/SeaGrid.h"
#include "water/SeaGridValues.h"
#include "water/SeaPatchPasses.h"
#include "water/SeaProjector.h"
#include "water/WaterObject.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace sea3helper {

constexpr uint32_t kStaticAccess = 0x10200000;
constexpr uint32_t kDynamicAccess = 0x08800000;
constexpr uint32_t kLockDiscard = 0x8000000;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kBeginFlags = 6;
constexpr uint32_t kScreenFormat = 21;
constexpr uint32_t kDepth16 = 80;

// Returns how far the animation has moved from the current frame to the next, from 0 to 1. With 20
// frames in a period of 10 and t = 1.3, 2.6 frames have passed and the result is 0.6. An empty
// sequence or a zero or non-finite period gives 0.
float PhaseOf(uint32_t n, float fPeriod, double t)
{
    if (n == 0 || fPeriod == 0.0f || !std::isfinite(fPeriod))
        return 0.0f;
    // std::fmod keeps the sign of its first operand, so a negative time needs the 1 added below:
    // -0.25 becomes 0.75.
    const double v = std::fmod(double(n) / double(fPeriod) * t, 1.0);
    return std::isfinite(v) ? float(v < 0.0 ? v + 1.0 : v) : 0.0f;
}

// Empties the pass's value list before adding, so the pass carries this one value and nothing set
// earlier.
void SetValues(SEA_PATCH_PASS& pass, const char* pszName, float value)
{
    if (pass.pValues)
        pass.pValues->SetSize(0);
    AddPassValue(pass, pszName, &value, 1);
}

TextureLoadParams SequenceParams()
{
    TextureLoadParams params;
    return params;
}

} // namespace sea3helper

// Slots 0 and 1 take the current and the next height frame, 2 the foam texture and 3 the first
// target of the water's depth pass. The slots exist from the start because later code assigns them
// by index.
CSea3Helper::CSea3Helper() { m_Textures.SetSize(4); }

CSea3Helper::~CSea3Helper() { CSea3Helper::ReleaseResources(); }

bool CSea3Helper::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    return true;
}

void CSea3Helper::ApplyLights(const LightList& lights) { (void)lights; }

// Needs the sea grid to be published already, as the index buffer and the index pool take their
// sizes from it. It can be called again, since it releases the earlier resources first. Without a
// graphics API the buffers, foam texture and materials are left out, and the result is still true.
bool CSea3Helper::Init(CSea3Object& sea)
{
    ReleaseResources();
    // Set before CreateScreenTarget runs, which hands its new texture to the sea through this
    // pointer.
    m_pSea = &sea;
    m_pDesigner = MakeDesigner();
    const SeaGridValues& grid = SeaGrid();
    if (g_pAPI3D && grid.nGridTriangles > 0) {
        std::vector<uint16_t> indices(size_t(grid.nGridTriangles) * 3);
        AppendGridRectIndices(indices.data(), grid.dwGridRect);
        g_pAPI3D->CreateIndexBuffer(m_pGridIB, API3DIndexBuffer::kFormatIndex16, uint32_t(indices.size()),
                                    sea3helper::kStaticAccess, indices.data());
    }
    m_PatchIndices.SetSize(24 * grid.nGridX * grid.nGridZ);
    m_pPatchIB.Reset();
    m_PatchIndices.Reset();
    // A recorded size of 0 makes the next UploadPatchIndices create a buffer instead of locking
    // one.
    m_nPatchIBSize = 0;
    // A first size only: AddToRenderCycle fits the target to the camera's. The lower bound of 1 is
    // there because CreateScreenTarget ignores a zero size.
    if (g_pAPI3D)
        CreateScreenTarget(uint32_t(std::max(g_pAPI3D->m_nBackBufferWidth, 1)),
                           uint32_t(std::max(g_pAPI3D->m_nBackBufferHeight, 1)));
    m_Textures.SetSize(4);
    const CWaterObject* pWater = m_pSea ? m_pSea->GetWater() : nullptr;
    SeaProperties& props = sea.Properties();
    if (pWater) {
        LoadTextureSequence(m_HeightSequence, pWater->m_fHeightPeriod, pWater->m_sHeightSequence,
                            sea3helper::SequenceParams());
        // The far bump plays the same named sequence as the heights, but with a period of its own.
        LoadTextureSequence(m_FarBumpSequence, props.fFarBumpPeriod, pWater->m_sHeightSequence,
                            sea3helper::SequenceParams());
    }
    props.NormalizeDetailBumpSequence();
    LoadTextureSequence(m_DetailBumpSequence, props.fDetailBumpPeriod, props.sDetailBumpSequence,
                        sea3helper::SequenceParams());
    if (g_pAPI3D) {
        g_pAPI3D->GetTexture(m_Textures[2], props.sFoamTexture, TextureLoadParams());
        // Slot 3 stays empty when the water has no depth pass or the pass has no target.
        if (pWater && pWater->GetDepthPass()) {
            const RenderTargetSet& depth = RenderToTexturePass::GetTargets(*pWater->GetDepthPass());
            if (depth.GetTargetCount() > 0)
                m_Textures[3] = depth.GetTarget(0);
        }
        const std::string folder = std::string(EffectFolder()) + "/";
        m_pSeaTexture = g_pAPI3D->GetMaterial((folder + "SeaTexture").c_str(), nullptr);
        m_pFarBump = g_pAPI3D->GetMaterial((folder + "Details/FarBump").c_str(), nullptr);
        m_pDetailBump = g_pAPI3D->GetMaterial((folder + "Details/DetailBump").c_str(), nullptr);
    }
    m_pDesigner->Init(sea);
    return true;
}

std::unique_ptr<HeightDesigner> CSea3Helper::MakeDesigner() const
{
    // Vertex texture fetch wherever the device has it; the extension's
    // feature bit is set only without it.
    if (g_pAPI3D && (g_pAPI3D->GetEffectCache().GetDeviceMask() & kR2VBFeature))
        return std::make_unique<HeightDesigner_R2VB>();
    return std::make_unique<HeightDesigner_SM30>();
}

// Replaces the target only when the size differs, so it can be called for each camera pass. A zero
// size leaves the present target as it is.
void CSea3Helper::CreateScreenTarget(uint32_t dwWidth, uint32_t dwHeight)
{
    if (!g_pAPI3D || dwWidth == 0 || dwHeight == 0)
        return;
    if (m_ScreenTarget.GetTargetCount() > 0) {
        const API3DLevelDesc& desc = m_ScreenTarget.GetTargetDesc(0);
        if (desc.Width == dwWidth && desc.Height == dwHeight)
            return;
    }
    RefPtr<API3DBaseTexture> pColour;
    g_pAPI3D->CreateTextureDesc(pColour, MakeTargetParams(dwWidth, dwHeight, sea3helper::kScreenFormat));
    if (!pColour) {
        // With no target left, DrawQueuedItem returns before it touches the device.
        m_ScreenTarget.Clear();
        return;
    }
    // A target of its own depth: the camera's may be multisampled or absent.
    RefPtr<API3DSurface> pDepth;
    g_pAPI3D->CreateDepthStencilSurface(pDepth, dwWidth, dwHeight, sea3helper::kDepth16, 0, 0, true);
    m_ScreenTarget = RenderTargetSet(pColour, pDepth, -1);
    // The sea holds its own reference to the screen texture, so a new target must be handed over
    // or the surface would go on reading the old one.
    if (m_pSea)
        m_pSea->SetScreenTexture(pColour);
}

// The fill writes straight into a new list entry and reports whether it produced anything; on
// false the entry is removed and the caller gets null. The returned patch belongs to the list, so
// the pointer must not be kept past ClearPatches.
template <class Fill>
SEA_PATCH* CSea3Helper::Append(Fill fill)
{
    SEA_PATCH& patch = m_Patches.Add();
    if (!fill(patch)) {
        m_Patches.RemoveLast();
        return nullptr;
    }
    return &patch;
}

// pCorners must point to four corners.
SEA_PATCH* CSea3Helper::AddPolygonPatch(const float2* pCorners)
{
    return Append([pCorners](SEA_PATCH& patch) { return FillPolygonPatch(pCorners, 4, patch); });
}

SEA_PATCH* CSea3Helper::AddOutsideCirclePatch(float r)
{
    return Append([r](SEA_PATCH& patch) { return FillOutsideCirclePatch(r, patch); });
}

SEA_PATCH* CSea3Helper::AddInsideCirclePatch(float r)
{
    return Append([r](SEA_PATCH& patch) { return FillInsideCirclePatch(r, patch); });
}

// Adds the detail bump near the camera and the far bump beyond it. Both distances are measured
// from the eye, so each is turned into a radius on the water: at distance d and height h the
// radius is sqrt(d * d - h * h), for example 80 for d = 100 and h = 60. The height is taken
// without its sign, so an eye below the surface gets the same radius.
void CSea3Helper::AddBumpPatches(const ICamera& camera, double t)
{
    const SeaProperties& props = m_pSea->GetSeaProperties();
    const float h = std::fabs(camera.GetEyePosition().y);
    if (props.eBehaviour & SeaProperties::kDetailBump) {
        const float d = props.look.fDetailBumpDist.y;
        // From this height up no water lies within the detail distance, so no patch is added.
        if (d > h) {
            const float r = std::max(std::min(std::sqrt(d * d - h * h), d), 0.0f);
            if (SEA_PATCH* p = AddInsideCirclePatch(r)) {
                p->dwFlags = SEA_PATCH::kBumpPass;
                SEA_PATCH_PASS& pass = p->passes[0];
                pass.pMaterial = m_pDetailBump;
                pass.aTextures.Add(SequenceFrame(m_DetailBumpSequence, t));
                pass.aTextures.Add(SequenceNextFrame(m_DetailBumpSequence, t));
                sea3helper::SetValues(pass, "SS_DEPTH_PARAM",
                                      sea3helper::PhaseOf(m_DetailBumpSequence.aFrames.GetSize(),
                                                          props.fDetailBumpPeriod, t));
            }
        }
    }
    if (props.eBehaviour & SeaProperties::kFarBump) {
        const float d = props.look.fFarBumpDist.x;
        // When the eye is higher than the far bump's start, the radius drops to 0 and the bump
        // begins directly below the camera.
        const float r = d > h ? std::max(std::min(std::sqrt(d * d - h * h), d), 0.0f) : 0.0f;
        if (SEA_PATCH* p = AddOutsideCirclePatch(r)) {
            p->dwFlags = SEA_PATCH::kBumpPass;
            SEA_PATCH_PASS& pass = p->passes[0];
            pass.aTextures.Add(SequenceFrame(m_FarBumpSequence, t));
            pass.aTextures.Add(SequenceNextFrame(m_FarBumpSequence, t));
            pass.aTextures.Add(m_pWindMap);
            pass.aTextures.Add(m_pFloorMap);
            pass.pMaterial = m_pFarBump;
            // The frame count of the height sequence serves here because both sequences were
            // loaded from the same name; only the period differs.
            sea3helper::SetValues(
                pass, "SS_DEPTH_PARAM",
                sea3helper::PhaseOf(m_HeightSequence.aFrames.GetSize(), props.fFarBumpPeriod, t));
            // Above fFarBumpDist.y DrawQueuedItem leaves the grid out of the screen texture, and
            // the far bump is drawn there without it, with the "single" technique.
            if (m_pFarBump)
                m_pFarBump->SetTechnique(camera.GetEyePosition().y > props.look.fFarBumpDist.y ? "single" : "common");
        }
    }
}

// Prepares one camera pass: animation frames, bump patches, the designer's share, the target's
// size, then the queued draw. The blend value is kept in m_fHeightBlend because DrawQueuedItem
// needs it later, together with the two frames chosen here.
int32_t CSea3Helper::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    if (!m_pSea)
        return 0;
    const double t = double(CurrentFrame().fGameTime);
    const CWaterObject* pWater = m_pSea ? m_pSea->GetWater() : nullptr;
    const float fPeriod = pWater ? pWater->m_fHeightPeriod : 0.0f;
    m_fHeightBlend = sea3helper::PhaseOf(m_HeightSequence.aFrames.GetSize(), fPeriod, t);
    // Copied for each pass before the frames are picked, so a period changed on the water object
    // takes effect at once.
    m_HeightSequence.fPeriod = fPeriod;
    m_Textures[0] = SequenceFrame(m_HeightSequence, t);
    m_Textures[1] = SequenceNextFrame(m_HeightSequence, t);
    AddBumpPatches(camera, t);
    if (m_pDesigner)
        m_pDesigner->AddToRenderCycle(camera, nVisibility, nLod);
    // A camera that is no CCamera, or has no target of its own, leaves the screen target at its
    // present size.
    if (const auto* pCamera = dynamic_cast<const CCamera*>(&camera);
        pCamera && pCamera->GetTargets().GetTargetCount() > 0) {
        const API3DLevelDesc& desc = pCamera->GetTargets().GetTargetDesc(0);
        CreateScreenTarget(desc.Width, desc.Height);
    }
    if (RenderList* pList = camera.GetRenderList())
        SubmitDrawStream(*pList, m_pSeaTexture, m_Textures, m_pGridIB, this, CRootObject::Current(), 0, 0, 0,
                         m_pSea->GetGridStream());
    return 0;
}

// Sets the values that the grid's effect and the bump effects have in common. The last argument
// counts floats, so the horizon projection is passed as 4 and the projection matrix as 9.
void CSea3Helper::SetSeaValues(API3DEffect& effect) const
{
    const SEA_PROJECTOR& proj = SeaProjector();
    float props[SeaProperties::kMaxConstantCount];
    const uint32_t n = m_pSea->GetSeaProperties().PackConstants(props);
    effect.SetValueBySemantic("SS_SEA_PROPERTIES", props, n);
    effect.SetValueBySemantic("SS_MIN_SEA_DISTANCE", &proj.fMinSeaDistance, 1);
    effect.SetValueBySemantic("SS_HORIZON_PROJ_MX", &proj.vcHorizonProj, 4);
    effect.SetValueBySemantic("SS_PROJ_MX", &proj.mxProj, 9);
}

// Expects pEffect with its pass 0 already begun. The pass is ended here so that the bump effects
// can run, and then begun again, so the caller finds the effect in the state in which it handed it
// over.
void CSea3Helper::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)dwWord;
    (void)dwSubset;
    if (!pEffect || !g_pAPI3D || !m_pSea || !m_pDesigner || m_ScreenTarget.GetTargetCount() == 0)
        return;
    m_SavedTargets = g_pAPI3D->m_CurrentTargets;
    g_pAPI3D->SetRenderTarget(m_ScreenTarget, true);
    // Cleared on every device: a target left as the last pass drew it keeps
    // that pass's depth, and the grid of this pass fails the depth test.
    const float4 colour = kScreenClear;
    g_pAPI3D->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &colour, 1.0f, 0, 0, nullptr);
    const SeaProperties& props = m_pSea->GetSeaProperties();
    const SeaGridValues& grid = SeaGrid();
    // The grid is left out when the far bump is on and the eye is at or above fFarBumpDist.y. With
    // a value of 50, an eye at 40 draws the grid and one at 60 does not.
    const bool bGrid = !((props.eBehaviour & SeaProperties::kFarBump) &&
                         !(props.look.fFarBumpDist.y > camera.GetEyePosition().y));
    if (!bGrid) {
        // The streams are needed even without the grid, because the bump patches draw from the
        // same vertices.
        m_pDesigner->BeginGridStreams(m_pSea->GetGridStream());
    } else {
        m_pDesigner->BindHeightTexture(*pEffect);
        const float2 scale = HeightDesigner::HeightTextureScale(m_pSea->GetWater());
        pEffect->SetValueBySemantic("SS_TEXTURE_SCALE", &scale, 2);
        pEffect->SetValueBySemantic("SS_DEPTH_PARAM", &m_fHeightBlend, 1);
        BindSceneDepth(*pEffect, camera);
        SetSeaValues(*pEffect);
        pEffect->ApplySemanticValues(SemanticValues());
        m_pDesigner->BeginGridStreams(m_pSea->GetGridStream());
        g_pAPI3D->DrawIndexedPrimitive(sea3helper::kTriangleList, 0, 0, m_pSea->GetVertexCount(), 0,
                                       grid.nGridTriangles);
    }
    pEffect->EndPass();
    pEffect->End();
    DrawPatchBumps(camera);
    m_pDesigner->EndGridStreams();
    uint32_t nPasses = 0;
    pEffect->Begin(&nPasses, sea3helper::kBeginFlags);
    pEffect->BeginPass(0);
    g_pAPI3D->SetRenderTarget(m_SavedTargets, true);
    // Hold only our own target until the next frame, not the camera's.
    m_SavedTargets = m_ScreenTarget;
}

// Draws the bump patches in material order. An effect stays begun across neighbouring patches that
// share it, so its vertex declaration and sea values are set once per run of patches. Relies on
// the caller for the grid's vertex streams and the render target.
void CSea3Helper::DrawPatchBumps(ICamera& camera)
{
    (void)camera;
    std::vector<SEA_PATCH*>& order = m_BumpOrder;
    CollectPatches(SEA_PATCH::kBumpPass, 0, order);
    if (order.empty())
        return;
    const SeaGridValues& grid = SeaGrid();
    // Bound here explicitly so that bGridBound starts out true whatever was bound before.
    g_pAPI3D->SetIndexBuffer(m_pGridIB);
    bool bGridBound = true;
    RefPtr<API3DEffect> pInUse;
    uint32_t nPasses = 0;
    for (SEA_PATCH* p : order) {
        SEA_PATCH_PASS& pass = p->passes[0];
        RefPtr<API3DEffect> pEffect = pass.pMaterial->GetEffect(0);
        if (!pEffect)
            continue;
        // The previous effect has to be ended before the next one begins.
        if (pEffect != pInUse) {
            if (pInUse)
                pInUse->End();
            pInUse = pEffect;
            g_pAPI3D->SetVertexDeclaration(pInUse->m_pDecl);
            pInUse->Begin(&nPasses, sea3helper::kBeginFlags);
            m_pDesigner->BindHeightTexture(*pInUse);
            SetSeaValues(*pInUse);
        }
        // A patch with as many triangles as the grid covers all of it, so it is drawn from the
        // static grid buffer. Its first index pointed into the patch buffer and has to become 0.
        const bool bWhole = p->nTriangles == grid.nGridTriangles;
        if (bWhole)
            p->dwFirstIndex = 0;
        if (bWhole != bGridBound) {
            g_pAPI3D->SetIndexBuffer(bWhole ? m_pGridIB : m_pPatchIB);
            bGridBound = bWhole;
        }
        ApplyPassValues(*pInUse, pass);
        for (uint32_t n = 0; n < nPasses; ++n) {
            pInUse->BeginPass(n);
            pInUse->ApplySemanticValues(SemanticValues());
            g_pAPI3D->DrawIndexedPrimitive(sea3helper::kTriangleList, 0, 0, m_pSea->GetVertexCount(),
                                           p->dwFirstIndex, p->nTriangles);
            pInUse->EndPass();
        }
    }
    if (pInUse)
        pInUse->End();
}

// nPass selects the entry of passes whose material is tested and sorted by, so it must be the pass
// that dwFlag stands for. The sort key is written into the patches themselves. Priorities 2, 1, 2
// in list order come out as the second, first and third patch.
void CSea3Helper::CollectPatches(uint32_t dwFlag, uint32_t nPass, std::vector<SEA_PATCH*>& order) const
{
    order.clear();
    for (const SeaPatchList::Slot& pPatch : m_Patches) {
        SEA_PATCH* p = pPatch.get();
        const SEA_PATCH_PASS& pass = p->passes[nPass];
        if ((p->dwFlags & dwFlag) && p->nTriangles != 0 && pass.pMaterial) {
            p->fSortKey = pass.pMaterial->m_fRenderPriority;
            order.push_back(p);
        }
    }
    // Ties go by the list's order: a stable sort would take a buffer.
    std::sort(order.begin(), order.end(), [](const SEA_PATCH* a, const SEA_PATCH* b) {
        return a->fSortKey < b->fSortKey || (a->fSortKey == b->fSortKey && a->nListIndex < b->nListIndex);
    });
}

void CSea3Helper::ApplyPassValues(API3DEffect& effect, const SEA_PATCH_PASS& pass)
{
    effect.SetTextureList(pass.aTextures);
    if (pass.pValues)
        for (const NamedFloatArray& v : *pass.pValues)
            effect.SetValueBySemantic(v.m_sName.c_str(), v.m_Values.GetData(), v.m_Values.GetSize());
    effect.CommitChanges();
}

// Must run after the last patch of the camera pass has been added and before the patches are
// drawn. With a buffer of 600 indices, a frame of 900 makes a new one, and a following frame of
// 600 locks that one and copies 1200 bytes.
void CSea3Helper::UploadPatchIndices()
{
    const uint32_t nUsed = m_PatchIndices.GetUsed();
    if (nUsed == 0 || !g_pAPI3D)
        return;
    if (m_nPatchIBSize < nUsed) {
        g_pAPI3D->CreateIndexBuffer(m_pPatchIB, API3DIndexBuffer::kFormatIndex16, nUsed, sea3helper::kDynamicAccess,
                                    m_PatchIndices.GetData());
        // A failed creation records 0, so the next call tries again instead of locking a missing
        // buffer.
        m_nPatchIBSize = m_pPatchIB ? nUsed : 0;
        return;
    }
    void* pData = nullptr;
    // The old contents are discarded, so the whole used range is written again.
    g_pAPI3D->LockIndexBuffer(m_pPatchIB, 0, nUsed * sizeof(uint16_t), &pData, sea3helper::kLockDiscard);
    if (pData) {
        std::memcpy(pData, m_PatchIndices.GetData(), nUsed * sizeof(uint16_t));
        g_pAPI3D->UnlockIndexBuffer(m_pPatchIB, &pData);
    }
}

// Patches refer to ranges of the index pool by their first index, so the two are emptied together.
void CSea3Helper::ClearPatches()
{
    m_Patches.Clear();
    m_PatchIndices.Reset();
}

// Leaves the wind map alone on purpose: CSea3Object::Init loads it before it calls Init here, and
// Init starts with this release. Only the frames of the sequences are dropped, while their periods
// stay.
void CSea3Helper::ReleaseResources()
{
    m_Patches.Release();
    m_ScreenTarget.Clear();
    m_SavedTargets.Clear();
    m_Textures = ARRAY<RefPtr<API3DBaseTexture>>();
    // Back to four empty slots, as the code that fills them assigns by index.
    m_Textures.SetSize(4);
    m_PatchIndices.Reset();
    m_nPatchIBSize = 0;
    m_pPatchIB.Reset();
    m_pGridIB.Reset();
    m_pDesigner.reset();
    m_HeightSequence.aFrames = ARRAY<RefPtr<API3DBaseTexture>>();
    m_DetailBumpSequence.aFrames = ARRAY<RefPtr<API3DBaseTexture>>();
    m_FarBumpSequence.aFrames = ARRAY<RefPtr<API3DBaseTexture>>();
}
