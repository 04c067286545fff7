/*
 * Exposes the player's units and the HUD to Python mission scripts through Boost.Python, in two
 * registration functions. The first defines plain functions and reaches the screen through the
 * groups panel. The second adds functions to a given HUD object and starts mostly from the HUD
 * context and its static panel. No pointer is stored between calls: the screen objects are looked
 * up again each time, so scripts may call at moments when there is no in-game screen. A command
 * then does nothing, and a yes-or-no query answers false.
 */
#include "screens/GroupsScript.h"

#include "config/GameOptions.h"
#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/ToggleButton.h"
#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/GroupsQueries.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/Map.h"
#include "screens/ScreensHost.h"
#include "screens/ScriptFunction.h"
#include "screens/StaticPanel.h"
#include "script/GuiScriptObjects.h"
#include "weapons/CDepthCharge.h"
#include "weapons/CRocket.h"
#include "weapons/CTorpedo.h"

#include <boost/python.hpp>

#include <array>

namespace bp = boost::python;

namespace {

void SetObjectsCanGrabFocus(const bp::object& items)
{
    const Py_ssize_t n = bp::len(items);
    std::vector<CAbstract3DObject*> objects;
    // A sequence longer than kMaxUnits is cut here, so later items are not even fetched from
    // Python.
    for (Py_ssize_t i = 0; i < n && objects.size() < Gui::GroupManager::kMaxUnits; ++i) {
        bp::object item = items[i];
        bp::extract<CAbstract3DObject*> object(item);
        // An item that is None or of another type keeps its place as null and so uses up one of
        // the kMaxUnits places: [ship, None, 5, ship] becomes four pointers with the middle two
        // null. check has to come before the extraction, which raises a Python error on a
        // mismatched type.
        objects.push_back(!item.is_none() && object.check() ? object() : nullptr);
    }
    Gui::SetObjectsCanGrabFocus(objects);
}

// No script class of its own: scripts get the panel as a "Widget".
bp::object GetGroupsPanel()
{
    return GuiWidgetScriptObject(Gui::FindGroupsPanel());
}

void SelectAllUnitButtons()
{
    // manager() dereferences m_pManager without a test. This holds because the panel creates its
    // manager in the constructor and drops it only in the destructor.
    if (Gui::GroupsPanel2* pPanel = Gui::FindGroupsPanel())
        pPanel->manager().selectAll();
}

void FocusNextUnit(bool bBackwards)
{
    if (Gui::GroupsPanel2* pPanel = Gui::FindGroupsPanel())
        pPanel->manager().focusNext(bBackwards);
}

bool HasSelectedUnits()
{
    Gui::GroupsPanel2* pPanel = Gui::FindGroupsPanel();
    // A missing panel counts as nothing selected.
    return pPanel && !pPanel->manager().getSelection().empty();
}

void DeleteAllWaypoints()
{
    if (Gui::GroupsPanel2* pPanel = Gui::FindGroupsPanel())
        pPanel->manager().deleteAllWaypoints();
}

void RemoveLastWaypoint()
{
    if (Gui::GroupsPanel2* pPanel = Gui::FindGroupsPanel())
        pPanel->manager().removeLastWaypoint();
}

// A command button of the static panel pressed as the player presses it.
void PressCommandButton(size_t index)
{
    Gui::GroupsPanel2* pPanel = Gui::FindGroupsPanel();
    // The static panel is reached back through the groups panel, so these presses need the
    // third-person HUD and its groups panel to exist.
    Gui::StaticPanel* pStatic = pPanel ? pPanel->getOwner() : nullptr;
    // Index 11 needs at least 12 buttons; with a shorter array or an empty slot the press does
    // nothing.
    if (!pStatic || index >= pStatic->m_buttons.size() || !pStatic->m_buttons[index])
        return;
    Gui::ToggleButton& button = *pStatic->m_buttons[index];
    // A press has two parts: onClick for the button itself, then the signal for whoever is
    // connected to it. Emitting alone would skip the button's own handling.
    button.onClick();
    button.signalClick.emit();
}

// The tactical map fills the screen, or goes back into its frame.
void ToggleMaximizeMap()
{
    Gui::GroupsPanel2* pPanel = Gui::FindGroupsPanel();
    if (Gui::StaticPanel* pStatic = pPanel ? pPanel->getOwner() : nullptr)
        pStatic->setMapMaximised(pStatic->m_bMapMaximised);
}

// Turns a fixed index into a function without parameters, so that each command button can be bound
// to Python under its own name.
template <size_t Index>
void Press()
{
    PressCommandButton(Index);
}

} // namespace

void RegisterGroupsScript()
{
    // bp::def adds to the current Python scope, so the module meant to hold these functions must
    // be the active scope when this runs.
    bp::def("setObjectsCanGrabFocus", &SetObjectsCanGrabFocus);
    // The plus turns the lambda into a function pointer, from which Boost.Python can deduce the
    // signature.
    bp::def("hasGroupsPanel", +[] { return Gui::FindGroupsPanel() != nullptr; });
    bp::def("getGroupsPanel", &GetGroupsPanel);
    bp::def("selectAllUnitButtons", &SelectAllUnitButtons);
    // The default lets a script call focusNextUnit() with no argument, which passes false.
    bp::def("focusNextUnit", &FocusNextUnit, (bp::arg("backwards") = false));
    bp::def("hasSelectedUnits", &HasSelectedUnits);
    bp::def("deleteAllWaypoints", &DeleteAllWaypoints);
    bp::def("removeLastWaypoint", &RemoveLastWaypoint);
    // The command block: crew, forward, zigzag, retreat, then the angle,
    // line abreast, column and quad formations.
    bp::def("toggleMaximizeMap", &ToggleMaximizeMap);
    // Indices 4 to 11 are the same positions that RegisterHudPanelScript uses: 4 to 7 counted from
    // kFirstCommandButton, 8 to 11 from kUserFormationButton. If the order of the static panel's
    // buttons changes, both registrations must follow.
    bp::def("press_people_inside_button", &Press<4>);
    bp::def("press_tw_waypoint_button", &Press<5>);
    bp::def("press_tw_zigzag_button", &Press<6>);
    bp::def("press_tw_retreat_button", &Press<7>);
    bp::def("press_tf_user_formation_button", &Press<8>);
    bp::def("press_tf_hline_button", &Press<9>);
    bp::def("press_tf_vline_button", &Press<10>);
    bp::def("press_tf_quad_button", &Press<11>);
}

namespace {
namespace panel {

using Gui::Hud;
using Gui::StaticPanel;

// The third-person weapon row's buttons: every weapon, light and heavy gun.
constexpr size_t kAimSlot = 0;
constexpr size_t kLightGunSlot = 1;
constexpr size_t kHeavyGunSlot = 3;
// The static panel's command buttons: crew, forward, zigzag, retreat, then
// the user, line abreast, column and quad formations.
constexpr size_t kFirstCommandButton = 4;
constexpr size_t kUserFormationButton = 8;
constexpr int32_t kExitScreen = 4;

Hud* Context()
{
    Gui::IngameScreen* pScreen = Gui::ScreensHost::framework().ingameScreen();
    return pScreen ? pScreen->getContext() : nullptr;
}

// Goes through Hud::getStaticPanel, where FindGroupsPanel goes through m_pHud3p. Callers must
// expect null even when there is a HUD.
StaticPanel* Panel()
{
    const Hud* pHud = Context();
    return pHud ? pHud->getStaticPanel() : nullptr;
}

bool IngameCurrent()
{
    return Gui::ScreensHost::framework().isIngameScreenCurrent();
}

// Shared path of the widget getters. get runs only when there is a static panel and may itself
// return null; both cases hand a null pointer to GuiWidgetScriptObject. The cast brings the
// different widget types to Widget*, so whatever get returns must derive from it.
template <class Get>
bp::object PanelWidget(Get&& get)
{
    StaticPanel* pPanel = Panel();
    return GuiWidgetScriptObject(pPanel ? static_cast<Gui::Widget*>(get(*pPanel)) : nullptr);
}

// The script object passed as first argument is ignored, here and in the other functions of this
// namespace that scripts call; the HUD comes from the framework instead.
bool HasMap(const bp::object&)
{
    const StaticPanel* pPanel = Panel();
    return pPanel && pPanel->m_pMap;
}

bp::object GetMap(const bp::object&)
{
    return PanelWidget([](StaticPanel& p) { return p.m_pMap.Get(); });
}

bp::object GetPeopleLabel(const bp::object&)
{
    return PanelWidget([](StaticPanel& p) { return p.m_labels[2].Get(); });
}

bp::object GetWeaponsPanel(const bp::object&)
{
    return PanelWidget([](StaticPanel& p) { return p.m_pWeaponRow.Get(); });
}

bp::object GetMinimapWidget(const bp::object&)
{
    return PanelWidget([](StaticPanel& p) { return p.m_pMapBox.Get(); });
}

Gui::HBox* UnitsBox(StaticPanel& panel)
{
    return panel.m_pGroupsPanel ? panel.m_pGroupsPanel->row() : nullptr;
}

bp::object GetUnitsBox(const bp::object&)
{
    return PanelWidget(&UnitsBox);
}

// Counts the row's children, so the buttons of lost units, which stay in the row, take up indices
// too. With three children the valid indices are 0 to 2.
bp::object GetUnitBox(const bp::object&, uint32_t index)
{
    return PanelWidget([index](StaticPanel& p) -> Gui::Widget* {
        Gui::HBox* pBox = UnitsBox(p);
        return pBox && index < pBox->getNumChilds() ? pBox->getChild(index) : nullptr;
    });
}

bp::object GetButtonsBox(const bp::object&, uint32_t index)
{
    return PanelWidget([index](StaticPanel& p) -> Gui::Widget* {
        // Index 0 is the time row, 1 the command row and 2 the formation row. A row that was not
        // created gives null, just as index 3 does.
        const std::array<Gui::HBox*, 3> boxes{p.m_pTimeRow.Get(), p.m_pCommandRow.Get(), p.m_pFormationRow.Get()};
        return index < boxes.size() ? boxes[index] : nullptr;
    });
}

// The slot is fixed at compile time but the number of weapon slots is known only at run time: with
// two slots the light gun at 1 is found, while the heavy gun at 3 gives null.
template <size_t Slot>
bp::object GetWeaponButton(const bp::object&)
{
    return PanelWidget([](StaticPanel& p) -> Gui::Widget* {
        return Slot < p.m_weaponSlots.GetSize() ? p.m_weaponSlots[uint32_t(Slot)].button.Get() : nullptr;
    });
}

bp::object GetRepairPanel(const bp::object&)
{
    return PanelWidget([](StaticPanel& p) -> Gui::Widget* {
        // The panel is found as the parent of the first repair cell, so scripts get it only once
        // that cell exists and sits in a container.
        const auto& cell = p.m_repairSlots[0].cell;
        return cell ? cell->parentContainer() : nullptr;
    });
}

// Three repair buttons: any other index has none.
bp::object GetRepairButton(const bp::object&, uint32_t index)
{
    return PanelWidget([index](StaticPanel& p) -> Gui::Widget* {
        return index < p.m_repairSlots.size() ? p.m_repairSlots[index].button.Get() : nullptr;
    });
}

// Button is used without a range check, so it must be a valid index of m_buttons; the
// registrations below use 8 to 11.
template <size_t Button>
bp::object GetCommandButton(const bp::object&)
{
    return PanelWidget([](StaticPanel& p) { return p.m_buttons[Button].Get(); });
}

// As if the player had clicked the button.
template <size_t Button>
void PressCommandButton(const bp::object&)
{
    StaticPanel* pPanel = Panel();
    // A missing panel and an empty slot both end as a null button, and then neither half of the
    // press runs.
    if (Gui::ToggleButton* pButton = pPanel ? pPanel->m_buttons[Button].Get() : nullptr) {
        pButton->onClick();
        pButton->signalClick.emit();
    }
}

void SelectAllUnitButtonsOfHud(const bp::object&)
{
    StaticPanel* pPanel = Panel();
    // Stricter than the plain function of the same script name: the in-game screen must also be
    // the current one, so a call made while another screen is in front changes nothing.
    if (pPanel && pPanel->m_pGroupsPanel && IngameCurrent())
        pPanel->m_pGroupsPanel->manager().selectAll();
}

void ForceShowRetreatButton(const bp::object&, bool show)
{
    // Sets a flag on the panel and nothing else. A call made while there is no panel is lost, not
    // remembered for later.
    if (StaticPanel* pPanel = Panel())
        pPanel->m_bForceShowRetreat = show;
}

bool IsForceShowRetreatButton(const bp::object&)
{
    const StaticPanel* pPanel = Panel();
    return pPanel && pPanel->m_bForceShowRetreat;
}

void ShowInfoBars(const bp::object&, bool show)
{
    Hud* pHud = Context();
    if (pHud && pHud->m_pHud3p)
        Gui::Hud3p::showInfoBars(*pHud->m_pHud3p, show);
}

// In the tactical view the order goes to the selection, else to the
// context's vessel.
template <int32_t Part>
void PressRepair(const bp::object&)
{
    Hud* pHud = Context();
    if (!pHud)
        return;
    // In this mode the order belongs to the static panel alone. The return stands outside the
    // panel test, so without a panel the order is dropped and does not fall through to the HUD.
    if (pHud->getMode() == Hud::kThirdPerson) {
        if (StaticPanel* pPanel = pHud->getStaticPanel())
            pPanel->pressRepair(Part);
        return;
    }
    pHud->pressRepair(Part);
}

void PressTime1x(const bp::object&)
{
    Hud* pHud = Context();
    if (pHud)
        pHud->pressGuiTime1x();
}

void PressTime2x(const bp::object&)
{
    Hud* pHud = Context();
    if (pHud)
        pHud->pressGuiTime2x();
}

CGameOptions::Level GetDifficultyLevel(const bp::object&)
{
    // The level comes from a static function, so this works without a HUD. The cast gives scripts
    // the enum, which has to be registered with Boost.Python for the return value to convert.
    return CGameOptions::Level(Gui::Hud3p::getDifficultyLevel());
}

void ExitScreen(const bp::object&)
{
    if (Hud* pHud = Context())
        Gui::SwitchIngameScreen(*pHud, kExitScreen, 0);
}

// The spawners leave the projectile to the scene that takes it.
void SpawnTorpedo(const bp::object&)
{
    SpawnTorpedoAtCamera();
}

void SpawnRocket(const bp::object&)
{
    SpawnRocketAtCamera();
}

void SpawnDepthCharge(const bp::object&)
{
    SpawnDepthChargeAtCamera();
}

} // namespace panel
} // namespace

void RegisterHudPanelScript(bp::object& hud)
{
    using namespace panel;
    using hudscript::Add;
    // The quoted names are what scripts call. Renaming one still compiles and fails only when a
    // script uses the old name.
    Add(hud, "showInfoBars", &ShowInfoBars);
    Add(hud, "selectAllUnitButtons", &SelectAllUnitButtonsOfHud);
    Add(hud, "forceShowRetreatButton", &ForceShowRetreatButton);
    Add(hud, "isForceShowRetreatButton", &IsForceShowRetreatButton);
    Add(hud, "press_people_inside_button", &PressCommandButton<kFirstCommandButton>);
    Add(hud, "press_tw_waypoint_button", &PressCommandButton<kFirstCommandButton + 1>);
    Add(hud, "press_tw_zigzag_button", &PressCommandButton<kFirstCommandButton + 2>);
    Add(hud, "press_tw_retreat_button", &PressCommandButton<kFirstCommandButton + 3>);
    // The offsets count from index 8, so the quad button is 8 + 3 = 11. The formation getters at
    // the end use the same offsets and must stay in step.
    Add(hud, "press_tf_user_formation_button", &PressCommandButton<kUserFormationButton>);
    Add(hud, "press_tf_hline_button", &PressCommandButton<kUserFormationButton + 1>);
    Add(hud, "press_tf_vline_button", &PressCommandButton<kUserFormationButton + 2>);
    Add(hud, "press_tf_quad_button", &PressCommandButton<kUserFormationButton + 3>);
    // Each repair part gets its own instantiation, so scripts need not know the part numbers.
    Add(hud, "pressHullRepair", &PressRepair<StaticPanel::kRepairHull>);
    Add(hud, "pressFireRepair", &PressRepair<StaticPanel::kRepairFire>);
    Add(hud, "pressEngineRepair", &PressRepair<StaticPanel::kRepairEngine>);
    Add(hud, "pressGuiTime1x", &PressTime1x);
    Add(hud, "pressGuiTime2x", &PressTime2x);
    Add(hud, "getDifficultyLevel", &GetDifficultyLevel);
    Add(hud, "exitScreen", &ExitScreen);
    Add(hud, "spawnTorpedo", &SpawnTorpedo);
    Add(hud, "spawnRocket", &SpawnRocket);
    Add(hud, "spawnDepthCharge", &SpawnDepthCharge);
    Add(hud, "hasMap", &HasMap);
    Add(hud, "getMap", &GetMap);
    Add(hud, "getPeopleLabel", &GetPeopleLabel);
    Add(hud, "getWeaponsPanel", &GetWeaponsPanel);
    Add(hud, "getMinimapWidget", &GetMinimapWidget);
    Add(hud, "getUnitsBox", &GetUnitsBox);
    Add(hud, "getUnitBox", &GetUnitBox);
    Add(hud, "getButtonsBox", &GetButtonsBox);
    Add(hud, "getAimButton", &GetWeaponButton<kAimSlot>);
    Add(hud, "getLightWeaponButton", &GetWeaponButton<kLightGunSlot>);
    Add(hud, "getHeavyWeaponButton", &GetWeaponButton<kHeavyGunSlot>);
    Add(hud, "getRepairPanel", &GetRepairPanel);
    Add(hud, "getRepairButton", &GetRepairButton);
    Add(hud, "getUserFormationButton", &GetCommandButton<kUserFormationButton>);
    Add(hud, "getHLineFormationButton", &GetCommandButton<kUserFormationButton + 1>);
    Add(hud, "getVLineFormationButton", &GetCommandButton<kUserFormationButton + 2>);
    Add(hud, "getQuadFormationButton", &GetCommandButton<kUserFormationButton + 3>);
}
