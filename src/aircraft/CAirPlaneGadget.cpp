/*
 * Hangs an extra mesh on an aircraft part and may loop an animation on it. AttachToPart creates
 * the mesh once the base class has found the part and locator node; Update later releases it if
 * the gadget is breakable and its part is no longer attached.
 */
#include "aircraft/CAirPlaneGadget.h"

#include "aircraft/CAirPlanePart.h"
#include "core/Logger.h"
#include "edax/MemberKey.h"
#include "world/CGameObject.h"

void CAirPlaneGadget::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_sMesh, "m_sMesh");
    MemberField(ar, m_sAni, "m_sAni");
    MemberField(ar, m_fAnimTime, "m_fAnimTime");
    if (!ar.IsWriting())
        m_bGadgetBreakable = m_bBreakable;
}

void CAirPlaneGadget::AttachToPart(CAirPlane::CPart& part)
{
    // The base call must come first: it sets m_pPart and m_nLocatorNode, which the mounting below
    // and Update read.
    CAirPlaneComponent::AttachToPart(part);
    // A gadget that already holds a mesh keeps it, so a repeated call creates no second one.
    if (m_sMesh.IsEmpty() || m_pMesh)
        return;
    m_pMesh = dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(m_sMesh));
    if (!m_pMesh) {
        Logger::Instance().Log(Logger::Error, "aircraft\\gadget", __LINE__, "Gadget '%s': mesh '%s' could not be read",
                               m_sName.c_str(), m_sMesh.c_str());
        return;
    }
    if (CGameObject* pPartMesh = part.GetMesh()) {
        if (m_nLocatorNode >= 0)
            pPartMesh->AttachChildToLocatorId(m_pMesh, m_nLocatorNode);
        else
            pPartMesh->AttachChild(m_pMesh);
    } else {
        part.AttachChild(m_pMesh);
    }
    if (!m_sAni.IsEmpty()) {
        PlayAnimationDesc loop;
        loop.fDuration = m_fAnimTime;
        loop.nLoop = 1;
        loop.pszName = m_sAni.c_str();
        m_pMesh->PlayAnimation(loop);
    }
}

bool CAirPlaneGadget::Update(const float4x3& mxPartWorld)
{
    (void)mxPartWorld;
    if (m_pMesh && m_bGadgetBreakable && m_pPart && !m_pPart->OwnState().m_bAttached) {
        m_pMesh->Release();
        // Clearing the pointer keeps later frames from releasing the mesh again.
        m_pMesh = nullptr;
    }
    return true;
}
