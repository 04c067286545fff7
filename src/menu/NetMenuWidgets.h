/*
 * Gathers the network menu's widgets in one record that the page script fills and NetMenuImpl
 * reads. Because members do not keep their widgets alive, the screen takes its own counted
 * references to the root and a few containers, and looks up the others when it needs them.
 * forEachMember ties each script name to its member, so generic code can walk the record without
 * knowing the fields. A widget added to the class has to be added to that list as well.
 */
#pragma once
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "menu/WatchedWidget.h"
#include "menu/WidgetRecord.h"

namespace Gui {

// The widgets of the network menu, as its page script ("netmenu.py") built
// them. One record for the process: the script fills it, the screen reads it.
// A member holds no reference: it empties when its widget goes.
class NetMenuWidgets : public WidgetRecord<NetMenuWidgets> {
public:
    static constexpr const char* kScriptName = "NetMenuWidgets";

    // Script and screen must both come through here, or they would work on different records.
    static NetMenuWidgets& instance();

    // NetMenuImpl keeps a counted reference to it and compares it with the framework's root before
    // acting on a key.
    WatchedWidget<GenericContainer> root;
    // Entering the menu clicks the button of tab 1.
    WatchedWidget<TabContainer> mainTab;
    WatchedWidget<EditBox> scSoName;
    WatchedWidget<EditBox> scSoPass;
    WatchedWidget<DropBox> scSoGameModeType;
    // Escape treats it as open only if it has a parent and is visible.
    WatchedWidget<GenericContainer> scNsCont;
    // Row n is ship n of the naval database, so the rows must keep the database's order.
    WatchedWidget<ListContainer> scNsLeftLC;
    // The players' ships, in the order of m_playerShips.
    WatchedWidget<ListContainer> scNsRightLC;
    // The bots' ships, in the order of m_botShips; they count towards the limit in game mode 2
    // only.
    WatchedWidget<ListContainer> scNsRightBottomLC;
    // Tinted opposite to the bottom header: one is bright while the other is dim.
    WatchedWidget<Image> scNsRightHeaderTopImg;
    WatchedWidget<Image> scNsRightHeaderBottomImg;
    // Its content is moved into a new face with an overlay on top, and it stops taking clicks
    // while the choice is full.
    WatchedWidget<Button> scNsToRight;
    // Emptying a list clicks this once for each ship that goes.
    WatchedWidget<Button> scNsToLeft;
    // Gets the same overlay and the same lock as the single add button.
    WatchedWidget<Button> scNsAllToRight;
    WatchedWidget<Button> scNsAllToLeft;
    // Escape closes the ship choice by clicking this button, so what it is connected to runs in
    // both cases.
    WatchedWidget<Button> scNsCloseButton;
    // Shows the chosen ships against the limit, for example "5/12".
    WatchedWidget<Label> scNsAddedLbl;
    WatchedWidget<EditBox> scGrRespawnTime;
    WatchedWidget<EditBox> scGrMaxRespawns;
    WatchedWidget<EditBox> scGrMaxPlayers;
    WatchedWidget<EditBox> scGrMaxScore;
    WatchedWidget<EditBox> scGrTimeLimit;
    WatchedWidget<EditBox> scGrMaxPing;
    // The port the hosted game listens on (a page script may leave it out:
    // start.ini's port then holds).
    WatchedWidget<EditBox> scGrPort;
    WatchedWidget<ToggleButton> scDoInfinityAmmo;
    WatchedWidget<ToggleButton> scDoInfinityTorpedos;
    WatchedWidget<ToggleButton> scDoRealisticTorpedos;
    WatchedWidget<Image> scMiImg;
    WatchedWidget<ListContainer> scMiWin;
    WatchedWidget<ListContainer> scMsLeftListBox;
    WatchedWidget<ListContainer> scMsRightListBox;
    WatchedWidget<Button> scMsToRight;
    WatchedWidget<Button> scMsToLeft;
    WatchedWidget<Button> scMsAllToRight;
    WatchedWidget<Button> scMsAllToLeft;
    WatchedWidget<DropBox> scMsEnvironment;
    // The default row height set on this table is also used for the ship lists.
    WatchedWidget<TableBox> slTableCont;
    WatchedWidget<Image> slMiImg;
    WatchedWidget<ListContainer> slMiWin;
    WatchedWidget<GenericContainer> slSiLeftCont;
    WatchedWidget<GenericContainer> slSiRightCont;
    WatchedWidget<GenericContainer> scTape;
    // Escape clicks it when no box is open.
    WatchedWidget<Button> scMainMenuBt;
    WatchedWidget<Button> scDefaultBt;
    WatchedWidget<Button> scCreateBt;
    WatchedWidget<GenericContainer> slTape;
    // Runs the same handler as the other main menu button.
    WatchedWidget<Button> slMainMenuBt;
    WatchedWidget<Button> slFavoritesBt;
    WatchedWidget<Button> slFilterBt;
    WatchedWidget<Button> slRefreshBt;
    WatchedWidget<Button> slConnectBt;
    // The first box Escape looks for; hiding it that way also applies the filter.
    WatchedWidget<GenericContainer> ftCont;
    // Read when the filter opens: down means local network, up means favourites. Entering the menu
    // clicks it.
    WatchedWidget<ToggleButton> ftLAN;
    WatchedWidget<ToggleButton> ftFavorites;
    WatchedWidget<ToggleButton> ftFull;
    WatchedWidget<ToggleButton> ftPassProtected;
    // Closing applies the filter.
    WatchedWidget<Button> ftCloseBt;
    // Showing it empties favEdit.
    WatchedWidget<GenericContainer> favCont;
    WatchedWidget<EditBox> favEdit;
    WatchedWidget<Button> favAddBt;
    WatchedWidget<Button> favCancelBt;
    // Showing it empties pibEdit.
    WatchedWidget<GenericContainer> pibCont;
    WatchedWidget<EditBox> pibEdit;
    WatchedWidget<Button> pibOkBt;
    WatchedWidget<Button> pibCancelBt;
    // Used both for errors raised on the page and for a message kept from before it was entered.
    WatchedWidget<GenericContainer> errBCont;
    // Set before the box is shown, and replaced if the box is already up.
    WatchedWidget<Label> errBLbl;
    WatchedWidget<Button> errBBt;

    // Every member as (script name, member pointer), in the order scripts see
    // them (the script sees "ftPassProtected" before "ftFull").
    template <class Visit>
    static void forEachMember(Visit&& visit)
    {
        // The strings are the names page scripts use, so renaming one breaks scripts that assign
        // it. Passing member pointers lets this static function serve without a record at hand.
        visit("root", &NetMenuWidgets::root);
        visit("mainTab", &NetMenuWidgets::mainTab);
        visit("scSoName", &NetMenuWidgets::scSoName);
        visit("scSoPass", &NetMenuWidgets::scSoPass);
        visit("scSoGameModeType", &NetMenuWidgets::scSoGameModeType);
        visit("scNsCont", &NetMenuWidgets::scNsCont);
        visit("scNsLeftLC", &NetMenuWidgets::scNsLeftLC);
        visit("scNsRightLC", &NetMenuWidgets::scNsRightLC);
        visit("scNsRightBottomLC", &NetMenuWidgets::scNsRightBottomLC);
        visit("scNsRightHeaderTopImg", &NetMenuWidgets::scNsRightHeaderTopImg);
        visit("scNsRightHeaderBottomImg", &NetMenuWidgets::scNsRightHeaderBottomImg);
        visit("scNsToRight", &NetMenuWidgets::scNsToRight);
        visit("scNsToLeft", &NetMenuWidgets::scNsToLeft);
        visit("scNsAllToRight", &NetMenuWidgets::scNsAllToRight);
        visit("scNsAllToLeft", &NetMenuWidgets::scNsAllToLeft);
        visit("scNsCloseButton", &NetMenuWidgets::scNsCloseButton);
        visit("scNsAddedLbl", &NetMenuWidgets::scNsAddedLbl);
        visit("scGrRespawnTime", &NetMenuWidgets::scGrRespawnTime);
        visit("scGrMaxRespawns", &NetMenuWidgets::scGrMaxRespawns);
        visit("scGrMaxPlayers", &NetMenuWidgets::scGrMaxPlayers);
        visit("scGrMaxScore", &NetMenuWidgets::scGrMaxScore);
        visit("scGrTimeLimit", &NetMenuWidgets::scGrTimeLimit);
        visit("scGrMaxPing", &NetMenuWidgets::scGrMaxPing);
        visit("scGrPort", &NetMenuWidgets::scGrPort);
        visit("scDoInfinityAmmo", &NetMenuWidgets::scDoInfinityAmmo);
        visit("scDoInfinityTorpedos", &NetMenuWidgets::scDoInfinityTorpedos);
        visit("scDoRealisticTorpedos", &NetMenuWidgets::scDoRealisticTorpedos);
        visit("scMiImg", &NetMenuWidgets::scMiImg);
        visit("scMiWin", &NetMenuWidgets::scMiWin);
        visit("scMsLeftListBox", &NetMenuWidgets::scMsLeftListBox);
        visit("scMsRightListBox", &NetMenuWidgets::scMsRightListBox);
        visit("scMsToRight", &NetMenuWidgets::scMsToRight);
        visit("scMsToLeft", &NetMenuWidgets::scMsToLeft);
        visit("scMsAllToRight", &NetMenuWidgets::scMsAllToRight);
        visit("scMsAllToLeft", &NetMenuWidgets::scMsAllToLeft);
        visit("scMsEnvironment", &NetMenuWidgets::scMsEnvironment);
        visit("slTableCont", &NetMenuWidgets::slTableCont);
        visit("slMiImg", &NetMenuWidgets::slMiImg);
        visit("slMiWin", &NetMenuWidgets::slMiWin);
        visit("slSiLeftCont", &NetMenuWidgets::slSiLeftCont);
        visit("slSiRightCont", &NetMenuWidgets::slSiRightCont);
        visit("scTape", &NetMenuWidgets::scTape);
        visit("scMainMenuBt", &NetMenuWidgets::scMainMenuBt);
        visit("scDefaultBt", &NetMenuWidgets::scDefaultBt);
        visit("scCreateBt", &NetMenuWidgets::scCreateBt);
        visit("slTape", &NetMenuWidgets::slTape);
        visit("slMainMenuBt", &NetMenuWidgets::slMainMenuBt);
        visit("slFavoritesBt", &NetMenuWidgets::slFavoritesBt);
        visit("slFilterBt", &NetMenuWidgets::slFilterBt);
        visit("slRefreshBt", &NetMenuWidgets::slRefreshBt);
        visit("slConnectBt", &NetMenuWidgets::slConnectBt);
        visit("ftCont", &NetMenuWidgets::ftCont);
        visit("ftLAN", &NetMenuWidgets::ftLAN);
        visit("ftFavorites", &NetMenuWidgets::ftFavorites);
        visit("ftPassProtected", &NetMenuWidgets::ftPassProtected);
        visit("ftFull", &NetMenuWidgets::ftFull);
        visit("ftCloseBt", &NetMenuWidgets::ftCloseBt);
        visit("favCont", &NetMenuWidgets::favCont);
        visit("favEdit", &NetMenuWidgets::favEdit);
        visit("favAddBt", &NetMenuWidgets::favAddBt);
        visit("favCancelBt", &NetMenuWidgets::favCancelBt);
        visit("pibCont", &NetMenuWidgets::pibCont);
        visit("pibEdit", &NetMenuWidgets::pibEdit);
        visit("pibOkBt", &NetMenuWidgets::pibOkBt);
        visit("pibCancelBt", &NetMenuWidgets::pibCancelBt);
        visit("errBCont", &NetMenuWidgets::errBCont);
        visit("errBLbl", &NetMenuWidgets::errBLbl);
        visit("errBBt", &NetMenuWidgets::errBBt);
    }

private:
    // Keeps other code from making a second, empty record beside the shared one.
    NetMenuWidgets() = default;
};

} // namespace Gui
