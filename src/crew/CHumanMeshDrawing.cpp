// The human mesh's drawing: its render records with the face's blend-shape
// slots, the draws of its shown levels or its corpse, its drawing into a
// render pass and the lights of its shown levels.
#include "crew/CHumanMesh.h"

#include "config/ICamera.h"
#include "render/API3DEffect.h"
#include "scene/CSceneObject.h"
#include "world/CLight.h"
#include "world/CRootObject.h"
#include "world/ShadowPassRecord.h"

namespace {

// Builds this mesh's own render subsets in step with those of the shared mesh, so one index
// addresses both, and draws from the pair. Streams come from the own subset when it has any and
// otherwise from the shared one. The lighting step writes the flags that the main drawing later
// uses as its draw mask, so it has to run first for them to be current. The main drawing picks
// levels through the part slots, while the pass drawing takes the level it is given.
constexpr uint32_t kTopBit = 0x80000000u;

// The effect's integer "nBShapes"; false when it has none.
bool HumanBlendSlots(API3DEffect* pEffect, int32_t& nSlots)
{
    nSlots = 0;
    if (!pEffect)
        return false;
    const API3DHANDLE h = pEffect->GetParameterByName("nBShapes", API3DHANDLE::None());
    if (!h.IsValid())
        return false;
    pEffect->GetInt(h, nSlots);
    return true;
}

float HalfDiagonal(const AABB& box)
{
    return 0.5f * Length(box.m_vcMax - box.m_vcMin);
}

} // namespace

void CHumanMesh::BuildRenderSubsets()
{
    m_aSubsets.SetSize(0);
    m_aBlendShapes.SetSize(0);
    m_aSubsetState.SetSize(0);
    if (!m_pMesh)
        return;
    for (uint32_t i = 0; i < m_pMesh->m_aSubsets.GetSize(); ++i) {
        const SceneObjectSubset& source = m_pMesh->m_aSubsets[i];
        GameObjectSubset& subset = *m_aSubsets.AddNew();
        // Added for every subset, before any of the skips below, so that the array stays parallel
        // to the subsets.
        m_aSubsetState.Add(-1);
        subset.m_sName = source.m_sName;
        subset.m_pMaterial = source.m_pMaterial;
        subset.m_aTextures = source.m_aTextures;
        const RefPtr<API3DEffect> pEffect = source.m_pMaterial ? source.m_pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
        int32_t nSlots = 0;
        // The own stream list stays empty here, which makes SubmitSubset fall back to the shared
        // mesh's streams.
        if (!HumanBlendSlots(pEffect.Get(), nSlots))
            continue;
        // A private copy, because the slots appended below belong to this person and must not
        // reach the shared mesh.
        subset.m_aStreams = source.m_aStreams;
        if (nSlots <= 0)
            continue;
        // The size before the add is the index the new state is about to get.
        m_aSubsetState[i] = int32_t(m_aBlendShapes.GetSize());
        HumanBlendShapeState& state = *m_aBlendShapes.AddNew();
        state.nSubset = int32_t(i);
        state.nSlots = nSlots;
        state.aPending.Reserve(uint32_t(nSlots));
        NamedFloatArray* pWeights = nullptr;
        for (NamedFloatArray& channel : subset.m_aChannels)
            if (channel.m_sName == "BS_PARAM")
                pWeights = &channel;
        if (!pWeights) {
            pWeights = subset.m_aChannels.AddNew();
            pWeights->m_sName = "BS_PARAM";
            pWeights->m_Values.SetSize(uint32_t(nSlots));
            for (float& f : pWeights->m_Values)
                f = 0.0f;
        }
        for (int32_t j = 0; j < nSlots; ++j) {
            VertexStreamSlot& slot = *subset.m_aStreams.AddNew();
            // Slots are numbered on from the copied streams: with two source streams and three
            // blend slots they become 2, 3 and 4.
            slot.nStream = int(subset.m_aStreams.GetSize() - 1);
        }
    }
}

void CHumanMesh::SubmitSubset(RenderList& list, uint32_t dwSubset, uint32_t dwMask)
{
    // Level and corpse lists hold plain indices, so both arrays are checked before either is read.
    if (dwSubset >= m_aSubsets.GetSize() || dwSubset >= m_pMesh->m_aSubsets.GetSize())
        return;
    const GameObjectSubset& subset = m_aSubsets[dwSubset];
    const SceneObjectSubset& source = m_pMesh->m_aSubsets[dwSubset];
    SubmitDraw(list, subset.m_pMaterial, dwMask, subset.m_aTextures,
               subset.m_aStreams.IsEmpty() ? source.m_aStreams : subset.m_aStreams, source.m_pIndexBuffer, this,
               CRootObject::Current(), 0, dwSubset);
    // Render reads this count to tell whether anything was really submitted.
    ++m_nSubmitted;
}

int32_t CHumanMesh::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nLod;
    if (!m_pMesh || !IsOwnerVisible() || nVisibility == -1)
        return -1;
    // A visibility of 1 is accepted as it is; any other value but -1 is replaced by the camera's
    // own box test.
    if (nVisibility != 1) {
        nVisibility = camera.IsBoxVisibleRelative(m_bbMesh, m_mxWorld);
        if (nVisibility == -1) {
            // The base is still told of a mesh that fails the box test, unlike in the early return
            // above.
            CAbstract3DObject::AddToRenderCycle(camera, -1, -1);
            return -1;
        }
    }
    if (RenderList* pList = camera.GetRenderList()) {
        // Once dismembered, the slots' levels are left out and only the corpse list below supplies
        // draws. Those draws use the stored flags without adding the top bit.
        if (!m_bDismembered)
            for (const HumanPartSlot& slot : m_aPartSlots)
                if (slot.bActive && IsShownLevel(slot.nLevel))
                    for (const uint32_t dwSubset : m_pMesh->m_aLevels[uint32_t(slot.nLevel)].m_aSubsets)
                        SubmitSubset(*pList, dwSubset,
                                     dwSubset < m_aSubsets.GetSize() ? m_aSubsets[dwSubset].m_dwFlags | kTopBit : kTopBit);
        for (const uint32_t dwSubset : m_aCorpseSubsets)
            SubmitSubset(*pList, dwSubset, dwSubset < m_aSubsets.GetSize() ? m_aSubsets[dwSubset].m_dwFlags : 0u);
    }
    CAbstract3DObject::AddToRenderCycle(camera, nVisibility, -1);
    return nVisibility;
}

void CHumanMesh::Render(ICamera& camera, int32_t nVisibility, int32_t nLod, bool bCollect)
{
    ShadowPassRecord* pPass = camera.GetShadowPass();
    if (!pPass || !m_pMesh)
        return;
    const float fRadius = HalfDiagonal(m_bbMesh);
    if (fRadius > kMaxPassHalfDiagonal)
        return;
    if (nVisibility == -1) {
        const float3 vcCentre = TransformPoint(m_bbMesh.Center(), m_mxWorld);
        if (vcCentre.y + fRadius < 0.0f)
            return;  // wholly under the sea
        // With radius 1, a centre at height 3 is tested as a segment along the light's direction,
        // while one at 0.5 reaches below the surface and is tested as a plain sphere.
        if (vcCentre.y - fRadius >= 0.0f) {
            if (!camera.IsSegmentVisible(vcCentre, fRadius, pPass->vcLightDirection, 10.0f))
                return;
        } else if (camera.IsSphereVisibleRelative(vcCentre, fRadius) == -1) {
            return;
        }
    }
    if (!IsShownLevel(nLod))
        return;
    // Restarted so that the check after the loop counts this call's draws alone.
    m_nSubmitted = 0;
    for (const uint32_t dwSubset : m_pMesh->m_aLevels[uint32_t(nLod)].m_aSubsets) {
        const GameObjectSubset* pSubset = dwSubset < m_aSubsets.GetSize() ? &m_aSubsets[dwSubset] : nullptr;
        if (pSubset && pSubset->m_pMaterial && pSubset->m_pMaterial->GetEffect(0))
            SubmitSubset(pPass->m_CasterList, dwSubset, 0);
    }
    if (m_nSubmitted == 0 || !bCollect)
        return;
    AABB box = TransformAABB(m_bbMesh, m_mxWorld * pPass->mxLightView);
    // Negating z turns light-view depth into distance: a box from -30 to -10 has its nearest point
    // at 10 and its farthest at 30. The two ends swap roles, so they are written back crosswise to
    // keep the minimum below the maximum.
    const float fNearest = -box.m_vcMax.z;
    const float fFarthest = -box.m_vcMin.z;
    // Keeps the box only if its depth range overlaps the pass's near to far range.
    if (!(pPass->fFar > fNearest && fFarthest > pPass->fNear))
        return;
    box.m_vcMin.z = fNearest;
    box.m_vcMax.z = fFarthest;
    pPass->m_bbCasters.Union(box);
    pPass->m_aCasterBoxes.Add(box);
}

void CHumanMesh::ApplyLights(const LightList& lights)
{
    if (!IsOwnerVisible())
        return;
    // The lights that reach the mesh; the list is rebuilt only when the set
    // changes, so a still scene allocates nothing.
    bool bSame = true;
    // Walks the kept list alongside the lights that reach the mesh, so a changed order counts as a
    // change too.
    auto pKept = m_retainedLights.begin();
    uint32_t nReaching = 0;
    for (CLight* pLight : lights) {
        if (!pLight || !pLight->TouchesBox(m_bbMesh, m_mxWorld))
            continue;
        ++nReaching;
        if (pKept == m_retainedLights.end() || *pKept != pLight)
            bSame = false;
        else
            ++pKept;
    }
    // The count catches lights that dropped off the end: with A and B kept and only A reaching,
    // every comparison matches but 1 differs from 2.
    if (!bSame || nReaching != m_retainedLights.GetSize()) {
        m_retainedLights.Clear();
        for (CLight* pLight : lights)
            if (pLight && pLight->TouchesBox(m_bbMesh, m_mxWorld))
                m_retainedLights.AddTail(pLight);
    }
    if (m_pMesh)
        for (const HumanPartSlot& slot : m_aPartSlots) {
            if (!slot.bActive || !IsShownLevel(slot.nLevel))
                continue;
            for (const uint32_t dwSubset : m_pMesh->m_aLevels[uint32_t(slot.nLevel)].m_aSubsets) {
                if (dwSubset >= m_aSubsets.GetSize())
                    continue;
                GameObjectSubset& subset = m_aSubsets[dwSubset];
                // Emptied before refilling, so lights do not pile up from frame to frame, or when
                // two active slots share a subset.
                subset.m_aPointLights.SetSize(0);
                subset.m_aSpotLights.SetSize(0);
                subset.m_dwFlags = kTopBit;
                for (CLight* pLight : m_retainedLights)
                    subset.AddLight(*pLight);
            }
        }
    // The base receives the filtered list, not the full one passed in.
    CAbstract3DObject::ApplyLights(m_retainedLights);
}
