#include "screens/GroupsScript.h"

#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/GroupsQueries.h"
#include "screens/StaticPanel.h"
#include "gui/ToggleButton.h"
#include "script/GuiScriptObjects.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

void SetObjectsCanGrabFocus(const bp::object& items)
{
    const Py_ssize_t n = bp::len(items);
    std::vector<CAbstract3DObject*> objects;
    for (Py_ssize_t i = 0; i < n && objects.size() < Gui::GroupManager::kMaxUnits; ++i) {
        bp::object item = items[i];
        bp::extract<CAbstract3DObject*> object(item);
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
    Gui::StaticPanel* pStatic = pPanel ? pPanel->getOwner() : nullptr;
    if (!pStatic || index >= pStatic->m_buttons.size() || !pStatic->m_buttons[index])
        return;
    Gui::ToggleButton& button = *pStatic->m_buttons[index];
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

template <size_t Index>
void Press()
{
    PressCommandButton(Index);
}

} // namespace

void RegisterGroupsScript()
{
    bp::def("setObjectsCanGrabFocus", &SetObjectsCanGrabFocus);
    bp::def("hasGroupsPanel", +[] { return Gui::FindGroupsPanel() != nullptr; });
    bp::def("getGroupsPanel", &GetGroupsPanel);
    bp::def("selectAllUnitButtons", &SelectAllUnitButtons);
    bp::def("focusNextUnit", &FocusNextUnit, (bp::arg("backwards") = false));
    bp::def("hasSelectedUnits", &HasSelectedUnits);
    bp::def("deleteAllWaypoints", &DeleteAllWaypoints);
    bp::def("removeLastWaypoint", &RemoveLastWaypoint);
    // The command block: crew, forward, zigzag, retreat, then the angle,
    // line abreast, column and quad formations.
    bp::def("toggleMaximizeMap", &ToggleMaximizeMap);
    bp::def("press_people_inside_button", &Press<4>);
    bp::def("press_tw_waypoint_button", &Press<5>);
    bp::def("press_tw_zigzag_button", &Press<6>);
    bp::def("press_tw_retreat_button", &Press<7>);
    bp::def("press_tf_user_formation_button", &Press<8>);
    bp::def("press_tf_hline_button", &Press<9>);
    bp::def("press_tf_vline_button", &Press<10>);
    bp::def("press_tf_quad_button", &Press<11>);
}
