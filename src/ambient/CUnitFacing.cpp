/*
 * Draws many units with one shared mesh. Loading takes a hold on the mesh named in the record;
 * AddToRenderCycle then queues one item per subset, whatever the number of units, and
 * DrawQueuedItem later loops over the units for that subset. Units are linked but not owned, while
 * the hold on the mesh is given back on a reload, in Release or in the destructor.
 */
#include "ambient/CUnitFacing.h"

#include "ambient/CSwarmUnit.h"
#include "config/ICamera.h"
#include "core/Logger.h"
#include "edax/RecordField.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/ShaderConstantProviders.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

namespace {
constexpr const char* kFacingLog = "AMBIENT/Facing";
}

const char CUnitFacing::TYPEID[] = "CUnitFacing::TYPEID";

CUnitFacing::CUnitFacing(CLots* pOwner) : m_pOwner(pOwner)
{
    m_pTypeId = TYPEID;
}

CUnitFacing::~CUnitFacing()
{
    if (m_pMesh)
        UnrefSceneObject(std::exchange(m_pMesh, nullptr));
}

void CUnitFacing::Release()
{
    // Clearing the pointer as the hold is given back keeps the destructor from giving it back
    // again.
    if (m_pMesh)
        UnrefSceneObject(std::exchange(m_pMesh, nullptr));
    CAbstract3DObject::Release();
}

void CUnitFacing::AddUnit(CSwarmUnit* pUnit)
{
    if (!pUnit)
        return;
    // The link comes first because TakeFirstPose finds the mesh through it.
    pUnit->m_pFacing = this;
    pUnit->TakeFirstPose();
    m_units.Add(pUnit);
}

void CUnitFacing::RemoveUnit(CSwarmUnit* pUnit)
{
    // Removes one entry, the last that matches, and leaves the unit's own m_pFacing as it is.
    for (uint32_t i = m_units.GetSize(); i-- > 0;)
        if (m_units[i] == pUnit) {
            m_units.RemoveAt(i);
            return;
        }
}

void CUnitFacing::Transfer(EdaxArchive& ar)
{
    CAbstract3DObject::Transfer(ar);
    RecordField(ar, m_sName, "m_sName");
    RecordField(ar, m_sMesh, "m_sMesh");
}

void CUnitFacing::LoadXml(XmlDocument& doc)
{
    CAbstract3DObject::LoadXml(doc);
    LoadMesh();
}

void CUnitFacing::LoadMesh()
{
    if (m_pMesh)
        UnrefSceneObject(std::exchange(m_pMesh, nullptr));
    m_pMesh = m_sMesh.IsEmpty() ? nullptr : GetSceneObject(m_sMesh.c_str());
    if (!m_pMesh) {
        // Without a mesh the facing queues and draws nothing.
        Logger::Instance().Log(Logger::Error, kFacingLog, __LINE__, "Facing '%s' has no mesh '%s'", m_sName.c_str(),
                               m_sMesh.c_str());
        return;
    }
    m_pMesh->m_sName = m_sMesh;
}

int32_t CUnitFacing::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    (void)nLod;
    RenderList* pList = camera.GetRenderList();
    if (m_pMesh && pList && (camera.GetPassFlags() & 0xFu) != 0)
        SubmitSubsets(*pList);
    return nVisibility;
}

void CUnitFacing::SubmitSubsets(RenderList& list)
{
    const int nLevel = m_pMesh->m_iMainDetailLevel;
    // A mesh whose main level is missing, say level 0 of an empty list, queues nothing.
    if (nLevel < 0 || uint32_t(nLevel) >= m_pMesh->m_aLevels.GetSize())
        return;
    for (const uint32_t dwSubset : m_pMesh->m_aLevels[uint32_t(nLevel)].m_aSubsets) {
        if (dwSubset >= m_pMesh->m_aSubsets.GetSize())
            continue;
        const SceneObjectSubset& subset = m_pMesh->m_aSubsets[dwSubset];
        SubmitDraw(list, subset.m_pMaterial, 0, subset.m_aTextures, subset.m_aStreams, subset.m_pIndexBuffer, this,
                   CRootObject::Current(), 0, dwSubset);
    }
}

void CUnitFacing::DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset)
{
    (void)camera;
    (void)dwWord;
    if (!m_pMesh || !pEffect || !g_pAPI3D || dwSubset >= m_pMesh->m_aSubsets.GetSize())
        return;
    const SceneObjectSubset& subset = m_pMesh->m_aSubsets[dwSubset];
    const uint32_t nBones = subset.m_aBoneNodes.GetSize();
    // The palette only grows: after a subset of 30 bones, one of 12 rewrites the first 12 entries
    // and leaves the rest.
    if (m_aPalette.GetSize() < nBones)
        m_aPalette.SetSize(nBones);
    for (uint32_t u = m_units.GetSize(); u-- > 0;) {
        const CSwarmUnit& unit = *m_units[u];
        if (!unit.IsEnabled())
            continue;
        const ARRAY<float4x3>& worlds = unit.GetNodeWorlds();
        for (uint32_t i = 0; i < nBones; ++i) {
            const uint32_t nNode = subset.m_aBoneNodes[i];
            // A bone without an offset uses identity, and one whose node is outside the unit's
            // worlds keeps just its offset, so both lookups stay in range.
            const float4x3& offset =
                i < subset.m_aBoneOffsets.GetSize() ? subset.m_aBoneOffsets[i] : float4x3::Identity();
            m_aPalette[i] = nNode < worlds.GetSize() ? offset * worlds[nNode] : offset;
        }
        // Matrix and palette are set for each unit before its draw, since the next unit overwrites
        // the palette.
        SetWorldTransform(unit.GetWorldMatrix());
        SemanticValues values;
        // A subset without bones passes null instead of a palette left from another subset.
        values.pSkinTransforms = nBones > 0 ? &m_aPalette : nullptr;
        pEffect->ApplySemanticValues(values);
        g_pAPI3D->DrawIndexedPrimitive(uint32_t(subset.m_nPrimitiveKind), subset.m_nBaseVertex, 0,
                                       uint32_t(subset.m_nVertexCount), uint32_t(subset.m_nFirstIndex),
                                       uint32_t(subset.m_nTriangleCount));
    }
}
