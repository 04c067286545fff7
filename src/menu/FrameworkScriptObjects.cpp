// The objects scripts made, held by the framework until a script clears them.
#include "menu/Framework.h"

#include "menu/NetMenu.h"
#include "menu/NetRespawn.h"
#include "screens/IngameScreen.h"

#include "gui/Container.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/VideoScreen.h"
#include "gui/Widget.h"
#include "menu/CampainsMenu.h"
#include "menu/LoadingScreen.h"
#include "script/GuiScriptCycles.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace Gui {

void Framework::registerGuiObject(RefClass<0>* pObject)
{
    if (!pObject || std::find(scriptObjects.begin(), scriptObjects.end(), pObject) != scriptObjects.end())
        return;
    scriptObjects.emplace_back(pObject);
}

bool Framework::holdsTree(const Widget* pTop) const
{
    if (!pTop)
        return false;
    if (pTop == currentScreen.Get() || pTop == cursor.Get() || (cursor && pTop == cursor->getBuddy()))
        return true;
    const std::initializer_list<const Widget*> pages = {
        videoScreen.Get(), loadingScreen.Get(), mainMenu.Get(),    debugLayer.Get(),  ingameScreen.Get(),
        optionsMenu.Get(), aboutMenu.Get(),     pauseDialog.Get(), messageBox.Get(),  helpDialog.Get(),
        exitMission.Get(), campainsMenu.Get(),  netMenu.Get(),     netRespawn.Get()};
    for (const Widget* pPage : pages)
        if (pTop == pPage)
            return true;
    // The script-built pages' roots, also while their creation clears the
    // list: the framework takes them only afterwards.
    return (netMenuScreen && pTop == netMenuScreen->getRoot().Get()) ||
           (netRespawnScreen && pTop == netRespawnScreen->getRoot().Get());
}

void Framework::clearGuiObjects()
{
    // Out of the list first: whatever goes with an object finds it empty.
    std::vector<RefPtr<RefClass<0>>> released = std::move(scriptObjects);
    scriptObjects.clear();
    // A script handler that refers to its own widget keeps the widget, and
    // so itself, alive where the interpreter's collector cannot see. Of the
    // listed trees that nothing on screen holds, those that nothing but such
    // handlers keep lose their script handlers; the list's reference goes
    // last.
    for (const RefPtr<RefClass<0>>& object : released) {
        Widget* pWidget = dynamic_cast<Widget*>(object.Get());
        if (pWidget && !pWidget->parentContainer() && !holdsTree(pWidget) && IsTreeHeldOnlyByItsHandlers(*pWidget, 1))
            DisconnectTreeScriptHandlers(*pWidget);
    }
}

} // namespace Gui
