/*
 * Draws a sky mesh that follows the camera's far distance, along with extra subsets added by hand.
 * AddToRenderCycle queues the mesh's subsets through the base class and then the added ones of the
 * same level, and DrawQueuedItem tells the two apart by subset number alone.
 */
#include "environment/SkyObject.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "scene/CSceneObject.h"
#include "world/CRootObject.h"

namespace {

constexpr uint32_t kPointList = 1;

} // namespace

void CEnvironmentObject::SKY::SkyObject::Place(const float4x3& m)
{
    // The translation set here lasts in m_mxWorld only until the next draw overwrites it; rotation
    // and scale stay.
    m_mxLocal = m;
    m_mxWorld = m;
}

CEnvironmentObject::SKY::SkyObject::AddedSubset& CEnvironmentObject::SKY::SkyObject::AddSubset(int32_t nLevel)
{
    AddedSubset& subset = *m_aAdded.AddNew();
    subset.nLevel = nLevel;
    return subset;
}

int32_t CEnvironmentObject::SKY::SkyObject::GetLevelCount() const
{
    return m_pMesh ? int32_t(m_pMesh->m_aLevels.GetSize()) : 0;
}

int32_t CEnvironmentObject::SKY::SkyObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    if (!m_pMesh)
        return -1;
    // Resolved before the base call, so that the mesh and the added subsets use the same level.
    if (nLod == -1)
        nLod = SelectLod(camera);
    const int32_t nResult = CGameObject::AddToRenderCycle(camera, nVisibility, nLod);
    RenderList* pList = camera.GetRenderList();
    if (!pList || nResult == -1)
        return nResult;
    // Added subsets are numbered after the mesh's own: with 3 mesh subsets, added subset 1 is
    // queued as 4, and DrawQueuedItem takes the 3 off again.
    const uint32_t nMeshSubsets = m_pMesh->m_aSubsets.GetSize();
    for (uint32_t i = 0; i < m_aAdded.GetSize(); ++i) {
        const AddedSubset& subset = m_aAdded[i];
        if (subset.nLevel == nLod)
            SubmitDraw(*pList, subset.pMaterial, 0, subset.aTextures, subset.aStreams, subset.pIndexBuffer, this,
                       CRootObject::Current(), 0, nMeshSubsets + i);
    }
    return nResult;
}

void CEnvironmentObject::SKY::SkyObject::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwParam1,
                                                        uint32_t dwSubset)
{
    (void)dwParam1;
    if (!m_pMesh || !pEffect || !g_pAPI3D)
        return;
    // Centred on the absolute origin wherever the world's origin has moved;
    // the height hands the effect the far distance.
    const float3& vcOrigin = CurrentFrame().vcOrigin;
    m_mxWorld.m[3][0] = -vcOrigin.x;
    m_mxWorld.m[3][1] = camera.GetFarDistance();
    m_mxWorld.m[3][2] = -vcOrigin.z;
    SetWorldTransform(m_mxWorld);
    pEffect->SetValueByName("vcHDRCoeffs", &vcHDRCoeffs, 2);
    SemanticValues values;
    const uint32_t nMeshSubsets = m_pMesh->m_aSubsets.GetSize();
    if (dwSubset < nMeshSubsets) {
        const SceneObjectSubset& source = m_pMesh->m_aSubsets[dwSubset];
        // A subset without its own channel entry draws with the default semantic values.
        if (dwSubset < m_aSubsets.GetSize())
            values.pValues = &m_aSubsets[dwSubset].m_aChannels;
        pEffect->ApplySemanticValues(values);
        g_pAPI3D->DrawIndexedPrimitive(uint32_t(source.m_nPrimitiveKind), source.m_nBaseVertex, 0,
                                       uint32_t(source.m_nVertexCount), uint32_t(source.m_nFirstIndex),
                                       uint32_t(source.m_nTriangleCount));
        return;
    }
    // The number is at least nMeshSubsets here, so the subtraction cannot wrap; one past the added
    // subsets is ignored.
    if (dwSubset - nMeshSubsets >= m_aAdded.GetSize())
        return;
    const AddedSubset& subset = m_aAdded[dwSubset - nMeshSubsets];
    values.pValues = &subset.aChannels;
    pEffect->ApplySemanticValues(values);
    // Points are drawn without an index buffer; other kinds need one.
    if (subset.dwPrimitive == kPointList)
        g_pAPI3D->DrawPrimitive(subset.dwPrimitive, 0, subset.nPrimitives);
    else
        g_pAPI3D->DrawIndexedPrimitive(subset.dwPrimitive, 0, 0, subset.nVertices, 0, subset.nPrimitives);
}
