#pragma once
#include <boost/python/object_fwd.hpp>

// The "Hud" methods that pick what the HUD serves and refresh it: the
// "setupContext" forms, the free and tactical contexts, "update", the speed
// level and the view queries. The forms are added in an order that lets None
// reach the searchlight's form, the one tried first.
void RegisterHudContextScript(boost::python::object& hud);

// The third-person HUD's share of "Hud": its widgets, repair orders, time
// buttons, command buttons, the exit screen and the projectile spawners;
// and the module's "WeaponType" and "DifficultyLevel".
void RegisterHudPanelScript(boost::python::object& hud);
