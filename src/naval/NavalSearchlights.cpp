/*
 * Finds a vessel's searchlights by walking its component list afresh on each call, so nothing is
 * cached. LightOf gets the light from a socket or cabin; GetSearchlights collects these directly,
 * while the switching, query and dying calls go through ForEachLight.
 */
#include "naval/NavalSearchlights.h"

#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/INavalSearchlight.h"

namespace navalsearchlights {

CAbstractInteractiveObject* LightOf(const CNavalComponent* pComponent)
{
    if (auto* pSocket = dynamic_cast<const CNavalSearchlightSocket*>(pComponent))
        return pSocket->GetSearchlight();
    if (auto* pCabin = dynamic_cast<const CNavalCabin*>(pComponent))
        return pCabin->GetSearchlight();
    return nullptr;
}

template <class Fn>
void ForEachLight(const CNavalObject& vessel, Fn&& fn)
{
    // The cast yields null both for a component without a light and for a light lacking
    // INavalSearchlight, so either is skipped. GetSearchlights does count the latter.
    for (const CNavalComponent* pComponent : vessel.GetComponentList())
        if (auto* pLight = dynamic_cast<INavalSearchlight*>(LightOf(pComponent)))
            fn(*pLight);
}

} // namespace navalsearchlights

uint32_t GetSearchlights(const CNavalObject& vessel, std::vector<CAbstractInteractiveObject*>& lights)
{
    // The count covers this call only, as the vector may already hold entries.
    uint32_t dwFound = 0;
    for (const CNavalComponent* pComponent : vessel.GetComponentList())
        if (CAbstractInteractiveObject* pLight = navalsearchlights::LightOf(pComponent)) {
            lights.push_back(pLight);
            ++dwFound;
        }
    return dwFound;
}

void EnableSearchLights(const CNavalObject& vessel, bool bOn)
{
    navalsearchlights::ForEachLight(vessel, [bOn](INavalSearchlight& light) { light.SwitchLight(bOn); });
}

bool IsAnySearchlightOn(const CNavalObject& vessel)
{
    bool bOn = false;
    // The walk visits every light, but after the first lit one the others are no longer asked.
    navalsearchlights::ForEachLight(vessel, [&bOn](INavalSearchlight& light) { bOn = bOn || light.IsSwitchedOn(); });
    return bOn;
}

void StartSearchlightsDying(const CNavalObject& vessel)
{
    navalsearchlights::ForEachLight(vessel, [](INavalSearchlight& light) { light.StartDying(); });
}
