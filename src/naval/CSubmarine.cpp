/*
 * Adds submarine parts, parameters and depth tests to the plain vessel. NewVesselFor looks ahead
 * through a description's components to choose the vessel's class, and CreateItem later builds the
 * parts from the same table, so one new entry there serves both. OnComponentsRead then thins the
 * component list to a single cistern. The depth tests compare the vessel's height with its physics
 * bounds, and the speed limit depends on them.
 */
#include "naval/CSubmarine.h"

#include "core/XmlDocument.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "naval/CNavalBubbleEmitter.h"
#include "naval/CNavalDepthRoolSection.h"
#include "naval/CSubmarineAccumulator.h"
#include "naval/CSubmarineCistern.h"
#include "naval/CSubmarineCisternSystem.h"
#include "naval/CSubmarineDepthRudder.h"
#include "naval/CSubmarineDepthStabilizator.h"
#include "naval/CSubmarineMachineSection.h"
#include "naval/CSubmarineStabilizator.h"
#include "naval/NavalServices.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>
#include <cstring>

namespace submarineparts {

// Gives each part class a maker with the same signature, so the table can hold plain function
// pointers; the new object passes to the caller.
template <class T>
EdaxStruct* MakePart(CSubmarine& owner)
{
    return new T(&owner);
}

struct PartKind {
    const char* pszClass;
    EdaxStruct* (*pfnMake)(CSubmarine&);
};

// The submarine's own parts, by their class names (case counts).
constexpr PartKind kPartKinds[] = {
    {"CSubmarineDepthRudder", &MakePart<CSubmarineDepthRudder>},
    {"CSubmarineCistern", &MakePart<CSubmarineCistern>},
    {"CSubmarineCisternSystem", &MakePart<CSubmarineCisternSystem>},
    {"CSubmarineStabilizator", &MakePart<CSubmarineStabilizator>},
    {"CSubmarineDepthStabilizator", &MakePart<CSubmarineDepthStabilizator>},
    {"CSubmarineAccumulator", &MakePart<CSubmarineAccumulator>},
    {"CSubmarineMachineSection", &MakePart<CSubmarineMachineSection>},
};

float Finite(float f)
{
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace submarineparts

void CSubmarine::SubmarineParams::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, depth_rudder_step, "depth_rudder_step");
    RecordField(ar, residual_buoyancy_coefficient, "residual_buoyancy_coefficient");
    RecordField(ar, different_torque, "different_torque");
    RecordField(ar, periscope_depth, "periscope_depth");
    RecordField(ar, immersion_depth, "immersion_depth");
    RecordField(ar, emersion_depth, "emersion_depth");
    RecordField(ar, maximum_depth_speed, "maximum_depth_speed");
    for (float* p : {&depth_rudder_step, &residual_buoyancy_coefficient, &different_torque, &periscope_depth,
                     &immersion_depth, &emersion_depth, &maximum_depth_speed})
        *p = submarineparts::Finite(*p);
}

CSubmarine::CSubmarine()
{
    // PartHull compares an owner's type id with this same value to recognise a submarine.
    m_pTypeId = WorldTypeIds::kSubmarine;
}

void CSubmarine::Transfer(EdaxArchive& ar)
{
    CNavalObject::Transfer(ar);
    RecordField(ar, static_cast<EdaxStruct&>(m_Params), "submarine_params");
}

EdaxStruct* CSubmarine::CreateItem(const StringA& sClassId)
{
    // The base is asked first, so a class name known to both is built by the base.
    if (EdaxStruct* pItem = CNavalObject::CreateItem(sClassId))
        return pItem;
    for (const submarineparts::PartKind& kind : submarineparts::kPartKinds)
        if (std::strcmp(sClassId.c_str(), kind.pszClass) == 0)
            return kind.pfnMake(*this);
    return nullptr;
}

bool CSubmarine::IsPartKind(const StringA& sClassId)
{
    for (const submarineparts::PartKind& kind : submarineparts::kPartKinds)
        if (std::strcmp(sClassId.c_str(), kind.pszClass) == 0)
            return true;
    return false;
}

CNavalObject* CSubmarine::NewVesselFor(XmlDocument& doc)
{
    // The search below moves the document's cursor. The old place is kept and put back, so the
    // caller reads on from where it stood.
    const pugi::xml_node cursor = doc.GetCursor();
    bool bSubmarine = false;
    if (doc.EnterChild("component")) {
        do
            bSubmarine = IsPartKind(edaxdetail::ReferencedClassId(doc));
        while (!bSubmarine && doc.NextSibling("component"));
    }
    doc.GetCursor() = cursor;
    if (bSubmarine)
        return new CSubmarine();
    return new CNavalObject();
}

CPhysActor* CSubmarine::PartHull(const CNavalObject* pOwner, bool& bDisabled)
{
    // bDisabled tells of a missing owner or one that is no submarine. A submarine without a hull
    // actor gives null with bDisabled false, so callers have to look at both.
    bDisabled = !pOwner || pOwner->GetTypeId() != WorldTypeIds::kSubmarine;
    return bDisabled ? nullptr : pOwner->GetHullActor();
}

void CSubmarine::OnComponentsRead()
{
    bool bFirst = true;
    for (auto* pNode = m_vecComponent.GetHead(); pNode;) {
        // The successor is fetched before the node may be erased, since pNode cannot be followed
        // afterwards.
        auto* pNext = pNode->pNext;
        CNavalComponent* pComponent = pNode->value;
        if (pComponent && pComponent->GetTypeId() == CSubmarineCistern::TYPEID) {
            // The first cistern in list order stays. Of three, the second and third leave the
            // list, and each is released here only if it has no parent.
            if (!bFirst) {
                m_vecComponent.Erase(pNode);
                if (!pComponent->GetParent())
                    pComponent->Release();
            }
            bFirst = false;
        }
        pNode = pNext;
    }
}

float CSubmarine::GetMaxPhysicalSpeed() const
{
    return IsDeep() ? m_Params.maximum_depth_speed : m_fCurrentMaxPhysicalSpeed;
}

bool CSubmarine::IsUnderBy(float fShare) const
{
    const AABB bounds = GetPhysicsBounds();
    const float fHeight = bounds.m_vcMax.y - bounds.m_vcMin.y;
    // Without bounds the hull has no height to be under by.
    return fHeight > 0.0f && std::isfinite(fHeight) && GetPosition().y < -fShare * fHeight;
}

bool CSubmarine::IsDeep() const
{
    return IsUnderBy(0.5f);
}

bool CSubmarine::IsSubmerged() const
{
    return IsUnderBy(0.4f);
}
