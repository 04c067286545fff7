#pragma once

// The first-person HUD's share of the scripts' "Hud" object: the zoom,
// message panel, torpedo timer and commands calls and the panels' widget
// getters.
// Added to "_hud" by the program at start-up, after the in-game screen's
// share that defines the class.
void RegisterHud1pScript();

#include <boost/python/object_fwd.hpp>

// The "Hud" methods that pick what the HUD serves and refresh it: the
// "setupContext" forms, the free and tactical contexts, "update", the speed
// level and the view queries. The forms are added in an order that lets None
// reach the searchlight's form, the one tried first.
void RegisterHudContextScript(boost::python::object& hud);
