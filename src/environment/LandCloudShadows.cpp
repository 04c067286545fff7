// The land's part of the cloud shadows: the patches the cloud shadows hand
// it every frame, their attachment to the visible pieces and the extra
// layer draws that lay each patch's shadow texture on its pieces.
#include "environment/LandObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "environment/CloudShadow.h"
#include "environment/EnvironmentObject.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace landcloudshadows {

constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kMainPasses = 0xFu;
constexpr uint32_t kAnyPass = 0xFFFu;
// Queueing walks this list, so a layer left out of it gets no cloud shadow draws.
constexpr uint32_t kShadowLayers[3] = {CLandMesh::Top, CLandMesh::Mid, CLandMesh::Shore};

// Touching boxes meet; an inverted box meets nothing.
bool BoxesMeet(const AABB& a, const AABB& b)
{
    if (!a.IsValid() || !b.IsValid())
        return false;
    return !(a.m_vcMax.x < b.m_vcMin.x || b.m_vcMax.x < a.m_vcMin.x || a.m_vcMax.y < b.m_vcMin.y ||
             b.m_vcMax.y < a.m_vcMin.y || a.m_vcMax.z < b.m_vcMin.z || b.m_vcMax.z < a.m_vcMin.z);
}

// The sun's shift per unit of height; a level sun shifts far instead of
// without end.
float2 SunShift(const float3& d)
{
    // The sign continues that of a sun just above the horizon, whose d.y is slightly negative. For
    // an ordinary direction such as (0.6, -0.8, 0) the reciprocal is -1.25 and the shift (-0.75,
    // 0).
    if (d.y == 0.0f)
        return {-10000.0f * d.x, -10000.0f * d.z};
    const float r = SafeReciprocal(d.y);
    return {d.x * r, d.z * r};
}

// Null when there is no current environment, so callers must test the result.
const CCloudShadow* CloudShadows()
{
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    return pEnvironment ? pEnvironment->GetCloudShadows() : nullptr;
}

} // namespace landcloudshadows

void CLandObject::InitCloudShadows()
{
    // The material is fetched once and kept. If the renderer does not exist yet, it stays null and
    // a later call tries again.
    if (!m_pCloudShadowMaterial && g_pAPI3D)
        m_pCloudShadowMaterial = g_pAPI3D->GetMaterial(StringA(kCloudShadowMaterial), nullptr);
    ClearCloudShadows();
    // One record per piece, at the same index as in GetPieces(); the build and the draw both rely
    // on that pairing.
    m_aPieceShadows.assign(m_pLandMesh ? m_pLandMesh->GetPieces().size() : 0, LandPieceShadows());
}

// Empties the patch list but keeps the piece records, marking them and their entries as skipped.
// Setting the textures to null also lets go of the references the entries held.
void CLandObject::ClearCloudShadows()
{
    m_aCloudShadowPatches.clear();
    for (LandPieceShadows& piece : m_aPieceShadows) {
        piece.dwSkip = 1;
        for (SHADOWDATA& shadow : piece.aShadows) {
            shadow.dwSkip = 1;
            shadow.pTexture = nullptr;
        }
    }
}

// Patches pile up until ClearCloudShadows is called, so a new set must be preceded by a clear, or
// the old patches are drawn along with it.
void CLandObject::AddCloudShadowPatch(const CloudShadowPatch& patch)
{
    m_aCloudShadowPatches.push_back(patch);
}

// Tests every visible piece against every patch and notes the pairs that meet. A piece's record is
// skipped unless at least one patch meets it, and its entries stand at the same indices as the
// patches.
void CLandObject::BuildCloudShadowLists()
{
    if (!m_pLandMesh)
        return;
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    // Without an environment the light falls straight down, which makes the shift zero.
    const float2 k = landcloudshadows::SunShift(pEnvironment ? pEnvironment->m_DirLight.Direction
                                                             : float3(0.0f, -1.0f, 0.0f));
    // The mesh's boxes are in land space; the patches in the world: the
    // land's matrix carries the one into the other.
    const AABB land = TransformAABB(m_pLandMesh->GetLandBounds(), m_mxLocal);
    const float low = land.m_vcMin.y, high = land.m_vcMax.y, h = high - low;
    const float2 o(h * k.x * 0.5f, h * k.y * 0.5f);
    const float3& origin = CurrentFrame().vcOrigin;
    const std::vector<CLandMesh::LandPiece>& pieces = m_pLandMesh->GetPieces();
    // The mesh may have a different number of pieces than when the records were set up; indexing
    // below needs the two sizes equal.
    if (m_aPieceShadows.size() != pieces.size())
        m_aPieceShadows.resize(pieces.size());
    for (uint32_t i = 0; i < pieces.size(); ++i) {
        LandPieceShadows& record = m_aPieceShadows[i];
        record.dwSkip = 1;
        record.dwIndex = i;
        const CLandMesh::LandPiece& piece = pieces[i];
        if (!piece.bVisible || !piece.pPositionTree)
            continue;
        const AABB pieceBox = TransformAABB(piece.box, m_mxLocal);
        record.aShadows.resize(m_aCloudShadowPatches.size());
        for (uint32_t j = 0; j < m_aCloudShadowPatches.size(); ++j) {
            const CloudShadowPatch& patch = m_aCloudShadowPatches[j];
            SHADOWDATA& entry = record.aShadows[j];
            entry.dwSkip = 1;
            // Patch centres are relative to the frame's origin while the piece boxes are in the
            // world, so the origin is added before the two are compared.
            const float cx = patch.x + origin.x, cz = patch.z + origin.z;
            const AABB patchBox = AABB::FromPoints(float3(cx - patch.width + o.x, low, cz - patch.depth + o.y),
                                                   float3(cx + patch.width - o.x, high, cz + patch.depth - o.y));
            if (!landcloudshadows::BoxesMeet(patchBox, pieceBox))
                continue;
            // One meeting patch is enough to have the piece queued. Entries that fail the test
            // keep their older texture and matrix, and their dwSkip of 1 keeps the draw from using
            // them.
            record.dwSkip = 0;
            entry.dwSkip = 0;
            entry.pTexture = patch.pTexture;
            entry.mxTexture = patch.mxProjection;
        }
    }
}

// Queues one item per visible piece and layer, however many patches lie on it; DrawQueuedItem
// later loops over the patches. Nothing is queued under water, outside the main passes or while
// shadows are switched off.
void CLandObject::QueueCloudShadows(ICamera& camera)
{
    const CCloudShadow* pShadows = landcloudshadows::CloudShadows();
    RenderList* pList = camera.GetRenderList();
    if (!m_pLandMesh || !pList || (camera.GetPassFlags() & landcloudshadows::kMainPasses) == 0 || !pShadows ||
        !pShadows->IsInitialized() || !pShadows->m_bShowShadows || camera.IsUnderWater() ||
        m_aCloudShadowPatches.empty())
        return;
    // The lists must be rebuilt before the loop below, which reads dwSkip from them to choose its
    // pieces.
    BuildCloudShadowLists();
    const std::vector<CLandMesh::LandPiece>& pieces = m_pLandMesh->GetPieces();
    // The item carries no textures, because they change from patch to patch and are set while
    // drawing. Being static, the empty array outlives this call.
    static const TextureRefArray s_noTextures;
    for (uint32_t i = 0; i < pieces.size() && i < m_aPieceShadows.size(); ++i) {
        if (!pieces[i].bVisible || m_aPieceShadows[i].dwSkip != 0)
            continue;
        for (const uint32_t nLayer : landcloudshadows::kShadowLayers) {
            const CLandMesh::LandLayer& layer = m_pLandMesh->GetLayer(nLayer);
            if (!layer.pIndexBuffer || pieces[i].aRanges[nLayer].dwTriangleCount == 0)
                continue;
            // The layer and piece numbers given here come back as dwLayer and dwPiece in
            // DrawQueuedItem.
            SubmitDraw(*pList, m_pCloudShadowMaterial, 0, s_noTextures, layer.aStreams, layer.pIndexBuffer, this,
                       CRootObject::Current(), nLayer, i);
        }
    }
}

void CLandObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwLayer, uint32_t dwPiece)
{
    if (!m_pLandMesh || !pEffect || !g_pAPI3D || (camera.GetPassFlags() & landcloudshadows::kAnyPass) == 0)
        return;
    const std::vector<CLandMesh::LandPiece>& pieces = m_pLandMesh->GetPieces();
    // The item holds a bare index, so it is checked again against both arrays in case they have
    // shrunk since it was queued.
    if (dwPiece >= pieces.size() || dwPiece >= m_aPieceShadows.size())
        return;
    SetWorldTransform(m_pLandMesh->GetWorldMatrixRelative());
    const CCloudShadow* pShadows = landcloudshadows::CloudShadows();
    // The two strengths multiply: 0.5 from the cloud shadows and 0.6 from the land give 0.3.
    // Without cloud shadows the land's own value stands alone.
    const float fAlpha = (pShadows ? pShadows->m_fShadowAlpha : 1.0f) * land_cloud_shadow_alpha;
    pEffect->SetValueBySemantic("SS_ALPHA", &fAlpha, 1);
    const float afFade[2] = {m_fFadeScale, m_fFadeOffset};
    pEffect->SetValueBySemantic("SS_HIDEDISTSQ", afFade, 2);
    pEffect->ApplySemanticValues(SemanticValues());
    // The colour map is the same for all shadows of the piece, so it is set once, outside the
    // loop.
    const API3DHANDLE hColourMap = pEffect->GetParameterByName(StringA("TEX_1"), API3DHANDLE::None());
    if (hColourMap.IsValid())
        pEffect->SetTextureParameter(hColourMap, m_pColorMap.Get());
    const API3DHANDLE hTexture = pEffect->GetParameterByName(StringA("TEX_0"), API3DHANDLE::None());
    const API3DHANDLE hMatrix = pEffect->GetParameterHandle("SS_MXTEXCRDS");
    // 0 selects the top range, 1 the mid range and any other number the shore range.
    const uint32_t nRange = dwLayer == 0 ? uint32_t(CLandMesh::Top) : dwLayer == 1 ? uint32_t(CLandMesh::Mid)
                                                                                   : uint32_t(CLandMesh::Shore);
    const CLandMesh::LandLayerRange& range = pieces[dwPiece].aRanges[nRange];
    for (const SHADOWDATA& shadow : m_aPieceShadows[dwPiece].aShadows) {
        if (shadow.dwSkip != 0)
            continue;
        // Twelve floats are the whole 4 by 3 matrix, which places this patch's texture on the
        // ground.
        pEffect->SetValue(hMatrix, shadow.mxTexture.Data(), 12);
        if (hTexture.IsValid())
            pEffect->SetTextureParameter(hTexture, shadow.pTexture.Get());
        // Matrix and texture differ for each shadow, so they are committed before its draw;
        // otherwise the draw could still use the previous patch's values.
        pEffect->CommitChanges();
        g_pAPI3D->DrawIndexedPrimitive(landcloudshadows::kTriangleList, int32_t(range.dwBaseVertex), 0,
                                       range.dwVertexCount, range.dwStartIndex, range.dwTriangleCount);
    }
}
