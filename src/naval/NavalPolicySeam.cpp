/*
 * Answers camera policy questions by casting the interactive object to a vessel and reading its
 * components or kind; it keeps no state.
 */
#include "naval/NavalPolicySeam.h"

#include "naval/CNavalComponent.h"
#include "naval/CNavalObject.h"

NavalPolicySeam& NavalPolicySeam::Instance()
{
    static NavalPolicySeam s_seam;
    return s_seam;
}

CAbstract3DObject* NavalPolicySeam::GetFocusComponent(CAbstractInteractiveObject& vessel) const
{
    const auto* pVessel = dynamic_cast<const CNavalObject*>(&vessel);
    if (!pVessel)
        return nullptr;
    // The first focused component in list order wins.
    for (CNavalComponent* pComponent : pVessel->GetComponentList())
        if (pComponent && pComponent->IsInFocus())
            return pComponent;
    return nullptr;
}

int32_t NavalPolicySeam::GetNavalType(const CAbstractInteractiveObject& vessel) const
{
    const auto* pVessel = dynamic_cast<const CNavalObject*>(&vessel);
    // -1 means no vessel at all, distinct from NAVAL_TYPE_ALL, which is 0.
    return pVessel ? static_cast<int32_t>(pVessel->GetNavalType()) : -1;
}
