/*
 * Builds a gadget's mesh on its vessel and starts its endless animation. The vessel's factory
 * makes it through Create, and LoadXml needs the mesh and animation names read before it can build
 * and play.
 */
#include "naval/CNavalGadget.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/NavalFittingMesh.h"
#include "world/CGameObject.h"

const char CNavalGadget::TYPEID[] = "CNavalGadget::TYPEID";

namespace navalgadget {

EdaxStruct* Create(CNavalObject& owner)
{
    return new CNavalGadget(&owner);
}

} // namespace navalgadget

void CNavalGadget::RegisterKind()
{
    CNavalObject::RegisterItem("gadget", &navalgadget::Create);
}

CNavalGadget::CNavalGadget(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

void CNavalGadget::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_sMesh, "mesh");
    RecordField(ar, m_sAni, "ani");
    RecordField(ar, m_nBreakable, "breakable");
}

void CNavalGadget::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    m_pMesh = BuildFittingMesh(*this, m_sMesh, m_pMesh);
    // A gadget without an animation name keeps its mesh and stands still.
    if (!m_pMesh || m_sAni.IsEmpty())
        return;
    PlayAnimationDesc desc;
    desc.fStart = CurrentFrame().fGameTime;
    // Repeats the animation, where a door passes 0.
    desc.nLoop = 1;
    desc.pszName = m_sAni.c_str();
    m_pMesh->PlayAnimation(desc);
}
