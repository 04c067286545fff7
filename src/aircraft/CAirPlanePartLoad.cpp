// The description of an aircraft part: its fields, the kinds its lists may
// hold, and what is built once it has been read (mesh, children hung at
// their locators, buoyancy box).
#include "aircraft/CAirPlanePart.h"

#include "aircraft/CAerofoil.h"
#include "aircraft/CAileron.h"
#include "aircraft/CAirPlaneGadget.h"
#include "aircraft/CAirWeaponSocket.h"
#include "aircraft/CBurnEmy.h"
#include "aircraft/CCrewUnit.h"
#include "aircraft/CFlap.h"
#include "aircraft/CFoamEmy.h"
#include "aircraft/CPropulsor.h"
#include "aircraft/CWaterTrack.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxObjectRef.h"
#include "edax/MemberKey.h"
#include "physics/BuoyancyMesh.h"
#include "physics/PhysActor.h"
#include "scene/CSceneObject.h"
#include "world/CGameObject.h"

#include <cstring>

namespace {

constexpr char kLog[] = "aircraft\\part";
// The buoyancy box keeps the middle of the mesh box: this share of its size
// is cut off at each end.
constexpr float kBuoyancyBoxCut = 0.2f;

} // namespace

// Only described values pass through here. The drag factors, flooded mass and tree totals are
// working values and are left out, so they must be derived again after reading.
void CAirPlane::CPart::SPhysParams::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    MemberField(ar, m_sMaterial, "m_sMaterial");
    MemberField(ar, m_fMass, "m_fMass");
    MemberField(ar, m_vcLinearDragCoeff, "m_vcLinearDragCoeff");
    MemberField(ar, m_vcAngularDragCoeff, "m_vcAngularDragCoeff");
    MemberField(ar, m_vcAreaOfCut, "m_vcAreaOfCut");
    MemberField(ar, m_fBreakForce, "m_fBreakForce");
    MemberField(ar, m_fBreakTorque, "m_fBreakTorque");
    MemberField(ar, m_fBrkConstant, "m_fBrkConstant");
    MemberField(ar, m_fBrkAngConstant, "m_fBrkAngConstant");
    MemberField(ar, m_fBrkCoefficient, "m_fBrkCoefficient");
    MemberField(ar, m_fArmorImpact, "m_fArmorImpact");
    MemberField(ar, m_fFloodSpeed, "m_fFloodSpeed");
    MemberField(ar, m_fMaxMass, "m_fMaxMass");
    MemberField(ar, m_vcFakeInertiaMoment, "m_vcFakeInertiaMoment");
    MemberField(ar, m_fCenterMassZ, "m_fCenterMassZ");
    MemberField(ar, m_fFallingPropulsion, "m_fFallingPropulsion");
}

// The drag factors are products of fields that the base call reads, so they come after it.
void CAirPlane::CPart::SPhysParams::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    if (m_sMaterial.IsEmpty())
        m_sMaterial = "Metal";
    DeriveDragFactors();
}

// Tries the posed nodes, then the bind pose, then the mesh's own matrix. Node 5 of a mesh with no
// posed nodes yet and 8 bind entries gives bind entry 5; node 9 of the same mesh falls through to
// the mesh matrix.
float4x3 CAirPlane::CPart::MeshNodeFrame(CGameObject& mesh, int nNode)
{
    if (nNode < 0)
        return mesh.GetLocalMatrix();
    const auto n = static_cast<uint32_t>(nNode);
    if (n < mesh.GetNodeObjects().GetSize())
        return mesh.GetNodeObjects()[n];
    const CSceneObject* pScene = mesh.GetMesh();
    if (pScene && n < pScene->m_aBindPose.GetSize())
        return pScene->m_aBindPose[n];
    return mesh.GetLocalMatrix();
}

// Reading from XML goes entry by entry, so that one bad entry costs only itself: of three entries
// with an unknown class in the second, two are kept and one error is logged. Writing, or an
// archive without a document, takes the generic transport for the whole list.
template <class T>
void CAirPlane::CPart::TransferItems(EdaxArchive& ar, ARRAY<T*>& items, const char* pszName)
{
    XmlDocument* pDoc = ar.GetDocument();
    if (ar.IsWriting() || !pDoc || !ar.Has(EDAX_READ)) {
        transport(ar, items, StringA(pszName), StringA(pszName), EdaxFieldId(pszName));
        return;
    }
    // A description without the list is valid and leaves the items as they are.
    if (!pDoc->EnterChild(pszName))
        return;
    do {
        T* pItem = nullptr;
        StringA sClassId;
        // The class name is read ahead only so that the log can name it; leaving the child puts
        // the document back at the entry before the object itself is read.
        if (pDoc->EnterChild("clsid")) {
            sClassId = pDoc->GetText();
            pDoc->LeaveChild();
        }
        // Any exception is turned into a null item, so a failing entry takes the same path as an
        // unknown class and the loop goes on to its next sibling.
        try {
            EdaxReadObjectRef(ar, &pItem);
        } catch (...) {
            pItem = nullptr;
        }
        if (pItem)
            items.Add(pItem);
        else
            Logger::Instance().Log(Logger::Error, kLog, __LINE__,
                                   "Aircraft part '%s': entry '%s' of class '%s' could not be read; it is skipped",
                                   m_sName.c_str(), pszName, sClassId.c_str());
    } while (pDoc->NextSibling(pszName));
}

// The nested records and sounds are passed as EdaxStruct references, so each is transferred
// through its own virtual methods. Run state such as velocities, mount matrix and request flags is
// not part of the description.
void CAirPlane::CPart::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    TransferItems(ar, m_vecPeople, "people");
    TransferItems(ar, m_vecComponent, "component");
    MemberField(ar, m_sJointLocator, "m_sJointLocator");
    MemberField(ar, m_sMesh, "m_sMesh");
    MemberField(ar, static_cast<EdaxStruct&>(m_PhysParams), "m_PhysParams");
    MemberField(ar, static_cast<EdaxStruct&>(m_SoundFly), "m_SoundFly");
    MemberField(ar, static_cast<EdaxStruct&>(m_SoundFalling), "m_SoundFalling");
    MemberField(ar, static_cast<EdaxStruct&>(m_JunkersSirenSound), "m_JunkersSirenSound");
    MemberField(ar, static_cast<EdaxStruct&>(m_SoundStopEngines), "m_SoundStopEngines");
    MemberField(ar, static_cast<EdaxStruct&>(m_SoundStartEngines), "m_SoundStartEngines");
    MemberField(ar, m_fSoundAcceleratingCoefficient, "m_fSoundAcceleratingCoefficient");
    MemberField(ar, m_fSoundBrakingCoefficient, "m_fSoundBrakingCoefficient");
    MemberField(ar, m_sDestructionEffect, "m_sDestructionEffect");
    MemberField(ar, m_fDestructionExplosionMass, "m_fDestructionExplosionMass");
}

// The comparison respects case, so "cpart" is unknown. Each match is a new object that passes to
// the caller.
EdaxStruct* CAirPlane::CPart::CreateItem(const StringA& sClassId)
{
    // Names are exact.
    if (std::strcmp(sClassId.c_str(), "CPart") == 0)
        return new CPart();
    if (std::strcmp(sClassId.c_str(), "CGadget") == 0)
        return new CGadget();
    if (std::strcmp(sClassId.c_str(), "CCrewUnit") == 0)
        return new CCrewUnit();
    if (std::strcmp(sClassId.c_str(), "CBurnEmy") == 0)
        return new CBurnEmy();
    if (std::strcmp(sClassId.c_str(), "CFoamEmy") == 0)
        return new CFoamEmy();
    if (std::strcmp(sClassId.c_str(), "CWaterTrack") == 0)
        return new CWaterTrack();
    if (std::strcmp(sClassId.c_str(), "CPlane") == 0)
        return new CPlane();
    if (std::strcmp(sClassId.c_str(), "CAerofoil") == 0)
        return new CAerofoil();
    if (std::strcmp(sClassId.c_str(), "CAileron") == 0)
        return new CAileron();
    if (std::strcmp(sClassId.c_str(), "CElevator") == 0)
        return new CElevator();
    if (std::strcmp(sClassId.c_str(), "CRudder") == 0)
        return new CRudder();
    if (std::strcmp(sClassId.c_str(), "CFlap") == 0)
        return new CFlap();
    if (std::strcmp(sClassId.c_str(), "CPropulsor") == 0)
        return new CPropulsor();
    // Weapon sockets share one class and differ by kind. The lookup runs after the fixed names,
    // and a negative kind means the name is no socket either.
    if (const int32_t nKind = CAirWeaponSocket::KindOfClass(sClassId); nKind >= 0)
        return new CAirWeaponSocket(nKind);
    return nullptr;
}

// The order matters: the mesh must exist before children can hang at its locators and before its
// box can be measured. The final call makes the part and its children kinematic, which also means
// that no joints are created yet.
void CAirPlane::CPart::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // The drag factors follow what was read, also when the record was
    // absent from the description.
    m_PhysParams.DeriveDragFactors();
    if (m_PhysParams.m_sMaterial.IsEmpty())
        m_PhysParams.m_sMaterial = "Metal";
    BuildMesh();
    AttachSounds();
    HangChildren();
    BuildBuoyancyBox();
    SetKinematic(true);
}

// Loading again replaces the earlier mesh. A part without a mesh name, or whose mesh fails to
// load, remains usable with a null mesh, so users of the pointer test it.
void CAirPlane::CPart::BuildMesh()
{
    if (m_pMesh) {
        m_pMesh->Release();
        m_pMesh = nullptr;
    }
    if (m_sMesh.IsEmpty())
        return;
    // An object of another type than CGameObject becomes null here and is reported like a failed
    // read.
    m_pMesh = dynamic_cast<CGameObject*>(CGameObject::CreateForMeshFile(m_sMesh));
    if (!m_pMesh) {
        Logger::Instance().Log(Logger::Error, kLog, __LINE__, "Aircraft part '%s': mesh '%s' could not be read",
                               m_sName.c_str(), m_sMesh.c_str());
        return;
    }
    AttachChild(m_pMesh);
}

// Both the part and its mesh are hung: the child becomes a scene child of this part, while its
// mesh moves to the locator on this part's mesh. If either mesh is missing, the child's mesh stays
// where it was.
void CAirPlane::CPart::HangChildren()
{
    for (uint32_t i = m_vecPeople.GetSize(); i-- > 0;) {
        CPart* pChild = m_vecPeople[i];
        // A child that already has a parent is taken out first, so it is never attached in two
        // places.
        if (pChild->GetParent())
            pChild->DetachFromParent();
        AttachChild(pChild);
        if (m_pMesh && pChild->m_pMesh)
            m_pMesh->AttachChildToLocator(pChild->m_pMesh, pChild->m_sJointLocator);
    }
}

// Needs a body, a mesh and a valid mesh box; without any of them the buoyancy size and the body
// stay unchanged.
void CAirPlane::CPart::BuildBuoyancyBox()
{
    CPhysActor* pActor = GetActor();
    if (!pActor || !m_pMesh)
        return;
    AABB box = m_pMesh->GetMeshBox();
    if (!box.IsValid())
        return;
    // The cut is computed once, before either corner moves, so both ends lose the same length. An
    // axis from -5 to 5 has size 10 and cut 2, which leaves -3 to 3, or 6 of the 10.
    const float3 vcCut = (box.m_vcMax - box.m_vcMin) * kBuoyancyBoxCut;
    box.m_vcMin = box.m_vcMin + vcCut;
    box.m_vcMax = box.m_vcMax - vcCut;
    m_vcBuoyancyBox = box.m_vcMax - box.m_vcMin;
    pActor->SetBuoyancyMesh(BuoyancyMesh::CreateBoxHull(pActor, box));
    // Flags that already include Hull are left alone, so other settings beside it survive.
    if ((pActor->GetBuoyancySolveFlags() & CPhysActor::Hull) == 0)
        pActor->SetBuoyancySolveFlags(CPhysActor::Hull);
}
