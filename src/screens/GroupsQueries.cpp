/*
 * Finds the groups panel by walking down the chain of screen objects, and passes a filtered list
 * of vessels to its manager.
 */
#include "screens/GroupsQueries.h"

#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"
#include "world/WorldObjectRegistry.h"

namespace Gui {

GroupsPanel2* FindGroupsPanel()
{
    // Each step tests the one before, so the first null carries through to the result.
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    Hud* pHud = pScreen ? pScreen->getContext() : nullptr;
    Hud3p* pHud3p = pHud ? pHud->m_pHud3p.Get() : nullptr;
    StaticPanel* pStatic = pHud3p ? pHud3p->getStaticPanel().Get() : nullptr;
    return pStatic ? pStatic->m_pGroupsPanel.Get() : nullptr;
}

void SetObjectsCanGrabFocus(const std::vector<CAbstract3DObject*>& objects)
{
    GroupManager::Units units;
    // The limit is on the index, not on the vessels kept: of 20 objects whose first 16 are dead,
    // the last four are not looked at and the manager keeps its present units.
    for (size_t i = 0; i < objects.size() && i < GroupManager::kMaxUnits; ++i) {
        auto* pVessel = dynamic_cast<CNavalObject*>(objects[i]);
        if (pVessel && IsWorldObjectAlive(pVessel) && pVessel->GetRelation() == RELATION_FRIEND)
            units.push_back(pVessel);
    }
    GroupsPanel2* pPanel = FindGroupsPanel();
    if (pPanel && !units.empty())
        pPanel->manager().setUnits(units);
}

} // namespace Gui
