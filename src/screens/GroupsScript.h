#pragma once

// The "_hud" functions through which mission scripts reach the player's
// units: which vessels get buttons, the groups panel, selection and focus.
void RegisterGroupsScript();

#include <boost/python/object_fwd.hpp>

// The third-person HUD's share of "Hud": its widgets, repair orders, time
// buttons, command buttons, the exit screen and the projectile spawners.
void RegisterHudPanelScript(boost::python::object& hud);
