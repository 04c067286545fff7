#include "aircraft/CAirPlaneComponent.h"

#include "aircraft/CAirPlanePart.h"
#include "edax/MemberKey.h"
#include "world/CGameObject.h"

CAirPlaneComponent::CAirPlaneComponent() = default;

void CAirPlaneComponent::Transfer(EdaxArchive& ar)
{
    // The object's name is the component's name.
    CAbstractInteractiveObject::Transfer(ar);
    MemberField(ar, m_sJointLocator, "m_sJointLocator");
    MemberField(ar, m_bBreakable, "m_bBreakable");
    MemberField(ar, m_fHitPoints, "m_fHitPoints");
}

void CAirPlaneComponent::AttachToPart(CAirPlane::CPart& part)
{
    m_pPart = &part;
    m_nLocatorNode = -1;
    CGameObject* pMesh = part.GetMesh();
    if (!pMesh) {
        // Without a mesh the component sits at the part's own frame.
        m_mxLocator = float4x3::Identity();
        return;
    }
    if (!m_sJointLocator.IsEmpty())
        m_nLocatorNode = pMesh->FindNode(m_sJointLocator);
    m_mxLocator = CAirPlane::CPart::MeshNodeFrame(*pMesh, m_nLocatorNode);
}
