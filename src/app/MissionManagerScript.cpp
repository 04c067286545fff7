#include "app/MissionManagerScript.h"

#include "app/MissionManager.h"
#include "script/SignalBridge.h"

#include <boost/python.hpp>

namespace bp = boost::python;

struct MissionManagerScriptFunctions {
    static CMissionManager& Manager() { return CMissionManager::Instance(); }
};

void RegisterMissionManagerScript() {
    bp::class_<CMissionManager, boost::noncopyable>("MissionManager", bp::no_init)
        .add_property("signalReleaseCurrentMission",
                      bp::make_getter(&CMissionManager::signalReleaseCurrentMission, bp::return_internal_reference<>()));
    bp::def("getMissionManager", &MissionManagerScriptFunctions::Manager,
            bp::return_value_policy<bp::reference_existing_object>());
}
