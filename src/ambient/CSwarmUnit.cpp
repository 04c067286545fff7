/*
 * Keeps a unit's poses and its links to a swarm and a facing. Animation runs in two steps:
 * SampleNodes fills the node locals from the facing's mesh, then ComputeNodeWorlds turns them into
 * the node worlds the facing draws with. Both do nothing while the unit has no facing or the
 * facing has no mesh.
 */
#include "ambient/CSwarmUnit.h"

#include "ambient/CSwarm.h"
#include "ambient/CUnitFacing.h"
#include "edax/RecordField.h"
#include "scene/CSceneObject.h"

const char CSwarmUnit::TYPEID[] = "CSwarmUnit::TYPEID";

CSwarmUnit* CSwarmUnit::Clone() const
{
    CSwarmUnit* pCopy = CreateEmpty();
    pCopy->m_pSwarm = m_pSwarm;
    pCopy->m_pFacing = m_pFacing;
    pCopy->CopyKindFrom(*this);
    return pCopy;
}

void CSwarmUnit::CopyFrom(const CSwarmUnit& other)
{
    m_sName = other.m_sName;
    m_fEnableDistance = other.m_fEnableDistance;
    m_mxLocal = other.m_mxLocal;
    m_mxWorld = other.m_mxWorld;
    m_bEnabled = other.m_bEnabled;
    m_fEnableDistanceSq = other.m_fEnableDistanceSq;
    m_pSwarm = other.m_pSwarm;
    m_pFacing = other.m_pFacing;
    // Posing reads the mesh through m_pFacing, so it must come after the link is set.
    if (m_pFacing)
        TakeFirstPose();
}

void CSwarmUnit::TakeFirstPose()
{
    SampleNodes(0, 0.0f);
    m_aNodeWorlds = m_aNodeLocals;
}

bool CSwarmUnit::Update(const float4x3& mParentWorld)
{
    m_mxWorld = m_mxLocal * mParentWorld;
    return true;
}

void CSwarmUnit::Destroy()
{
    if (m_pSwarm)
        m_pSwarm->RemoveUnit(this);
    if (m_pFacing)
        m_pFacing->RemoveUnit(this);
    delete this;
}

void CSwarmUnit::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_sName, "m_sName");
    RecordField(ar, m_fEnableDistance, "m_fEnableDistance");
}

void CSwarmUnit::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    // The square is not in the record and is derived after loading: a distance of 50 gives 2500.
    m_fEnableDistanceSq = m_fEnableDistance * m_fEnableDistance;
}

void CSwarmUnit::SampleNodes(int nAnimation, float fTime)
{
    const CSceneObject* pMesh = m_pFacing ? m_pFacing->GetMesh() : nullptr;
    if (pMesh)
        pMesh->SampleAnimation(nAnimation, m_aNodeLocals, fTime, nullptr);
}

void CSwarmUnit::ComputeNodeWorlds()
{
    const CSceneObject* pMesh = m_pFacing ? m_pFacing->GetMesh() : nullptr;
    if (!pMesh)
        return;
    if (m_aNodeWorlds.GetSize() != m_aNodeLocals.GetSize())
        m_aNodeWorlds.SetSize(m_aNodeLocals.GetSize());
    // The identity root keeps the node worlds relative to the unit; its own world matrix is
    // applied when it is drawn.
    pMesh->m_Root.ComputeWorldTransforms(m_aNodeLocals.GetData(), m_aNodeLocals.GetSize(), m_aNodeWorlds.GetData(),
                                         m_aNodeWorlds.GetSize(), float4x3::Identity());
}
