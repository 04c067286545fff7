/*
 * Shows a scene object in the editor with selectable levels, highlighted subsets and one
 * controllable animation. Each render cycle submits the chosen levels and then draws the selected
 * subsets again with the selection material. SetAnimation comes first, since Play, Pause and
 * SetSpeed work on the index and duration it stores. While paused there is no running track:
 * Update applies the stored phase instead.
 */
#include "editors/CMEMesh.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "render/CAPID3D.h"
#include "scene/CSceneObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

CMEMesh::CMEMesh(CSceneObject* pMesh) : CGameObject(pMesh)
{
    if (g_pAPI3D)
        m_pSelectionMaterial = g_pAPI3D->GetMaterial(kSelectionMaterial, nullptr);
}

CMEMesh::~CMEMesh() = default;

bool CMEMesh::Update(const float4x3& mParentWorld)
{
    if (m_bPaused && m_nAnimation >= 0) {
        // NaN has to be replaced first, because clamp would let it through.
        m_fPhase = std::clamp(std::isnan(m_fPhase) ? 0.0f : m_fPhase, 0.0f, 1.0f);
        SetAnimationPosition(m_fPhase, nullptr, m_nAnimation);
    }
    return CGameObject::Update(mParentWorld);
}

int32_t CMEMesh::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nLod;
    if (!m_pMesh || m_pMesh->m_aLevels.IsEmpty())
        return CGameObject::AddToRenderCycle(camera, nVisibility, -1);
    // A value of 1 skips the box test; -1 means not visible, and nothing is submitted.
    if (nVisibility != 1)
        nVisibility = camera.IsBoxVisibleRelative(m_bbMesh, m_mxWorld);
    RenderList* pList = camera.GetRenderList();
    if (nVisibility != -1 && pList) {
        if (m_aDrawnLevels.IsEmpty()) {
            // Used only when no levels were picked with ShowLevel. A fixed level of -1 leaves the
            // choice to SelectLod.
            const int32_t nLevel = m_nFixedLevel == -1 ? SelectLod(camera) : m_nFixedLevel;
            if (IsLevel(nLevel))
                SubmitLevel(*pList, nLevel, false);
        } else {
            for (const int32_t nLevel : m_aDrawnLevels)
                if (IsLevel(nLevel))
                    SubmitLevel(*pList, nLevel, false);
        }
    }
    // Goes past CGameObject's version to the base above it, as the levels have been submitted
    // here.
    CAbstract3DObject::AddToRenderCycle(camera, nVisibility, -1);
    if (nVisibility != -1)
        SubmitSelection(camera);
    return nVisibility;
}

void CMEMesh::SubmitSelection(ICamera& camera)
{
    RenderList* pList = camera.GetRenderList();
    if (!pList || !m_pSelectionMaterial)
        return;
    for (const uint32_t dwSubset : m_aSelectedSubsets) {
        if (dwSubset >= m_aSubsets.GetSize() || dwSubset >= m_pMesh->m_aSubsets.GetSize())
            continue;
        const GameObjectSubset& subset = m_aSubsets[dwSubset];
        const SceneObjectSubset& source = m_pMesh->m_aSubsets[dwSubset];
        // The object's own streams are preferred, with the scene object's as fallback. Indices
        // come from the scene object in both cases.
        SubmitDraw(*pList, m_pSelectionMaterial, 0, subset.m_aTextures,
                   subset.m_aStreams.IsEmpty() ? source.m_aStreams : subset.m_aStreams, source.m_pIndexBuffer, this,
                   CRootObject::Current(), 0, dwSubset);
    }
}

float CMEMesh::GetDistanceToCamera(ICamera& camera)
{
    AABB box;
    GetBounds(box);
    const float fHalfDiagonal = 0.5f * Length(box.m_vcMax - box.m_vcMin);
    // Measures to the sphere around the box: 10 units from the centre with a diagonal of 4 gives
    // 8. Inside the sphere the result is negative.
    return Length(box.Center() - camera.GetEyePosition()) - fHalfDiagonal;
}

void CMEMesh::ShowLevel(const StringA& sLevel)
{
    if (!m_pMesh)
        return;
    const int nLevel = m_pMesh->FindLevel(sLevel);
    if (nLevel >= 0)
        m_aDrawnLevels.Add(nLevel);
}

PlayingAnimation* CMEMesh::FindTrack() const
{
    if (m_nAnimation < 0)
        return nullptr;
    for (auto* pNode = m_lstAnimations.GetHead(); pNode; pNode = pNode->pNext)
        if (pNode->value.nAnimation == m_nAnimation)
            return const_cast<PlayingAnimation*>(&pNode->value);
    return nullptr;
}

float CMEMesh::GetPlayingPhase() const
{
    const PlayingAnimation* pTrack = FindTrack();
    if (!pTrack || pTrack->fDuration <= 0.0f)
        return 0.0f;
    // Keeps the fraction of the current loop: start 10, duration 4 and time 19 give 2.25, so 0.25.
    const float f = (CurrentFrame().fGameTime - pTrack->fStart) / pTrack->fDuration;
    return f - std::floor(f);
}

void CMEMesh::SetAnimation(const StringA& sName)
{
    // The old track must be stopped before its index is overwritten.
    if (m_nAnimation >= 0)
        StopAnimation(nullptr, m_nAnimation);
    m_sAnimation = sName;
    m_nAnimation = m_pMesh ? m_pMesh->FindAnimation(sName) : -1;
    if (m_nAnimation < 0)
        return;
    const SceneObjectAnimation& animation = m_pMesh->m_aAnimations[uint32_t(m_nAnimation)];
    const bool bNodeKeys = !animation.aTracks.IsEmpty() && !animation.aTracks[0].aKeys.IsEmpty();
    if (bNodeKeys || !animation.aBlendShapeKeys.IsEmpty())
        m_fDuration = animation.fDuration;
}

void CMEMesh::Pause()
{
    if (!FindTrack())
        return;
    m_bPaused = true;
    // Read before the track is stopped, because the phase is computed from it.
    m_fPhase = GetPlayingPhase();
    StopAnimation(nullptr, m_nAnimation);
}

void CMEMesh::Play()
{
    if (m_nAnimation < 0)
        return;
    // An animation without length can't run, so it is held at its start as if paused.
    if (m_fDuration == 0.0f) {
        m_bPaused = true;
        m_fPhase = 0.0f;
        return;
    }
    const float fPeriod = m_fDuration / m_fSpeed;
    const float fNow = CurrentFrame().fGameTime;
    // Resuming sets the start back so that the phase continues. Duration 4 at speed 2 gives a
    // period of 2, and phase 0.25 starts 0.5 before now.
    PlayAnimation(PlayAnimationDesc{m_bPaused ? fNow - m_fPhase * fPeriod : fNow, fPeriod, 1, 0, nullptr, m_nAnimation});
    m_bPaused = false;
}

void CMEMesh::SetSpeed(float fSpeed)
{
    PlayingAnimation* pTrack = FindTrack();
    // Taken before the duration changes; the start is then moved so that the animation doesn't
    // jump. A speed of 0 is only stored.
    const float fPhase = GetPlayingPhase();
    m_fSpeed = fSpeed;
    if (!pTrack || fSpeed == 0.0f)
        return;
    pTrack->fDuration = m_fDuration / fSpeed;
    pTrack->fStart = CurrentFrame().fGameTime - fPhase * pTrack->fDuration;
}

int CMEMesh::FindSubset(const StringA& sName, uint32_t nVertexCount) const
{
    if (!m_pMesh)
        return -1;
    for (uint32_t i = 0; i < m_pMesh->m_aSubsets.GetSize(); ++i) {
        const SceneObjectSubset& subset = m_pMesh->m_aSubsets[i];
        if (subset.m_sName == sName && subset.m_nVertexCount == static_cast<int>(nVertexCount))
            return static_cast<int>(i);
    }
    return -1;
}

void CMEMesh::SetSubsetMaterial(uint32_t nSubset, const RefPtr<API3DMaterial>& pMaterial)
{
    if (!m_pMesh || nSubset >= m_pMesh->m_aSubsets.GetSize())
        return;
    // Written to the scene object and also to this object's own subset, if it has one.
    m_pMesh->m_aSubsets[nSubset].m_pMaterial = pMaterial;
    if (nSubset < m_aSubsets.GetSize())
        m_aSubsets[nSubset].m_pMaterial = pMaterial;
}

void CMEMesh::SetSubsetTexture(uint32_t nSubset, uint32_t nSlot, const RefPtr<API3DBaseTexture>& pTexture)
{
    if (!m_pMesh || nSubset >= m_pMesh->m_aSubsets.GetSize())
        return;
    auto store = [nSlot, &pTexture](ARRAY<RefPtr<API3DBaseTexture>>& textures) {
        // Missing slots are filled with new entries: slot 2 in an empty list makes three.
        while (textures.GetSize() < nSlot + 1)
            textures.AddNew();
        textures[nSlot] = pTexture;
    };
    store(m_pMesh->m_aSubsets[nSubset].m_aTextures);
    if (nSubset < m_aSubsets.GetSize())
        store(m_aSubsets[nSubset].m_aTextures);
}
