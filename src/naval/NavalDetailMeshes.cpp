/*
 * Builds the two meshes of a part, swaps which one hangs under the owner and releases them. Build
 * must come before Use, and m_pCurrent is either null or one of the two.
 */
#include "naval/NavalDetailMeshes.h"

#include "world/CGameObject.h"

namespace navaldetail {

CGameObject* MakeMesh(const StringA& sFile)
{
    return sFile.IsEmpty() ? nullptr : dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(sFile));
}

} // namespace navaldetail

void NavalDetailMeshes::Build(const StringA& sHigh, const StringA& sLow)
{
    for (CGameObject* pMesh : {m_pHigh, m_pLow})
        if (pMesh)
            pMesh->Release();
    m_pCurrent = nullptr;
    m_pHigh = navaldetail::MakeMesh(sHigh);
    m_pLow = navaldetail::MakeMesh(sLow);
}

bool NavalDetailMeshes::Use(CAbstract3DObject& owner, bool bHigh)
{
    CGameObject* pTo = bHigh ? m_pHigh : m_pLow;
    // Tested before the current mesh is detached, so a missing level leaves the old one hanging.
    if (!pTo)
        return false;
    if (m_pCurrent && m_pCurrent->GetParent())
        m_pCurrent->DetachFromParent();
    m_pCurrent = pTo;
    owner.AttachChild(m_pCurrent);
    return true;
}

void NavalDetailMeshes::Release(CAbstract3DObject& owner)
{
    // The current mesh comes off the owner before the loop releases it.
    if (m_pCurrent && m_pCurrent->GetParent() == &owner)
        owner.DetachChild(m_pCurrent);
    m_pCurrent = nullptr;
    for (CGameObject** ppMesh : {&m_pHigh, &m_pLow}) {
        if (*ppMesh)
            (*ppMesh)->Release();
        *ppMesh = nullptr;
    }
}

void NavalDetailMeshes::ReleaseLoose(const CAbstract3DObject& owner)
{
    for (CGameObject** ppMesh : {&m_pHigh, &m_pLow}) {
        // A mesh still hanging under the owner is not released here; only the pointer to it is
        // dropped.
        if (*ppMesh && (*ppMesh)->GetParent() != &owner)
            (*ppMesh)->Release();
        *ppMesh = nullptr;
    }
    m_pCurrent = nullptr;
}
