#pragma once
#include <boost/python/object_fwd.hpp>

// The tactical map for scripts, in "_map": the classes "Map",
// "NavigationPoint" and "MapZone" and the function "getMap". Added to the
// module by the program at start-up, before the mission functions.
void RegisterMapScript();

// The in-game screen's map as a script object; None before the screen
// exists or while it has no map.
boost::python::object MapScriptObject();
