#include "screens/GroupsScript.h"

#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/GroupsQueries.h"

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

bp::object GetGroupsPanel()
{
    Gui::GroupsPanel2* pPanel = Gui::FindGroupsPanel();
    return pPanel ? bp::object(bp::ptr(pPanel)) : bp::object();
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

} // namespace

void RegisterGroupsScript()
{
    bp::class_<Gui::GroupsPanel2, boost::noncopyable>("GroupsPanel", bp::no_init);
    bp::def("setObjectsCanGrabFocus", &SetObjectsCanGrabFocus);
    bp::def("hasGroupsPanel", +[] { return Gui::FindGroupsPanel() != nullptr; });
    bp::def("getGroupsPanel", &GetGroupsPanel);
    bp::def("selectAllUnitButtons", &SelectAllUnitButtons);
    bp::def("focusNextUnit", &FocusNextUnit, (bp::arg("backwards") = false));
    bp::def("hasSelectedUnits", &HasSelectedUnits);
    bp::def("deleteAllWaypoints", &DeleteAllWaypoints);
    bp::def("removeLastWaypoint", &RemoveLastWaypoint);
}
