#pragma once
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/TableBox.h"
#include "menu/WatchedWidget.h"
#include "menu/WidgetRecord.h"

namespace Gui {

// The widgets of the network respawn screen, as its page script ("netrespawn.py") built
// them. One record for the process: the script fills it, the screen reads it.
// A member holds no reference: it empties when its widget goes.
class NetRespawnWidgets : public WidgetRecord<NetRespawnWidgets> {
public:
    static constexpr const char* kScriptName = "NetRespawnWidgets";

    static NetRespawnWidgets& instance();

    WatchedWidget<GenericContainer> root;
    WatchedWidget<GenericContainer> playerNameRoot;
    WatchedWidget<Label> playerNameLbl;
    WatchedWidget<EditBox> playerNameEB;
    WatchedWidget<GenericContainer> sideContRoot;
    WatchedWidget<Label> sideContLbl;
    WatchedWidget<DropBox> sideDrop;
    WatchedWidget<GenericContainer> mainCont;
    WatchedWidget<TableBox> accNavals;
    WatchedWidget<TableBox> navalDesc;
    WatchedWidget<TableBox> players;
    WatchedWidget<Button> cancelBt;
    WatchedWidget<Button> mainMenuBt;
    WatchedWidget<Button> selectBt;
    WatchedWidget<GenericContainer> exitToMainMenuCont;
    WatchedWidget<Button> etmOKBt;
    WatchedWidget<Button> etmCancelBt;

    // Every member as (script name, member pointer), in the order scripts see
    // them.
    template <class Visit>
    static void forEachMember(Visit&& visit)
    {
        visit("root", &NetRespawnWidgets::root);
        visit("playerNameRoot", &NetRespawnWidgets::playerNameRoot);
        visit("playerNameLbl", &NetRespawnWidgets::playerNameLbl);
        visit("playerNameEB", &NetRespawnWidgets::playerNameEB);
        visit("sideContRoot", &NetRespawnWidgets::sideContRoot);
        visit("sideContLbl", &NetRespawnWidgets::sideContLbl);
        visit("sideDrop", &NetRespawnWidgets::sideDrop);
        visit("mainCont", &NetRespawnWidgets::mainCont);
        visit("accNavals", &NetRespawnWidgets::accNavals);
        visit("navalDesc", &NetRespawnWidgets::navalDesc);
        visit("players", &NetRespawnWidgets::players);
        visit("cancelBt", &NetRespawnWidgets::cancelBt);
        visit("mainMenuBt", &NetRespawnWidgets::mainMenuBt);
        visit("selectBt", &NetRespawnWidgets::selectBt);
        visit("exitToMainMenuCont", &NetRespawnWidgets::exitToMainMenuCont);
        visit("etmOKBt", &NetRespawnWidgets::etmOKBt);
        visit("etmCancelBt", &NetRespawnWidgets::etmCancelBt);
    }

private:
    NetRespawnWidgets() = default;
};

} // namespace Gui
