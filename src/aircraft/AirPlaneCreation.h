#pragma once
#include "core/StringA.h"

class CAirPlane;

// An aircraft read from its description below "/AIRPLANES/" (the path
// names the file), standing at a random spot above the sea for its creator
// to place, kept by the current mission. Null, logged, when the
// description does not open.
CAirPlane* CreateScriptAirPlane(const StringA& sPath);
// The same for an aircraft a network peer announced by its type: the
// description "/AIRPLANES/<type>/def.xml".
CAirPlane* CreateNetAirPlane(const StringA& sType);
