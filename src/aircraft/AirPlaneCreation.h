#pragma once
#include "core/StringA.h"

class CAirPlane;

// The loading screen's line before translation.
inline constexpr const char* kAirPlaneLoadingKey = "Loading airplane: %s...";

// An aircraft read from its description below "/AIRPLANES/" (the path
// names the file), standing at a random spot above the sea for its creator
// to place, kept by the current mission. The loading screen shows the line
// (empty: the untranslated line with the path). Null, logged, when the
// description does not open.
CAirPlane* CreateScriptAirPlane(const StringA& sPath, const StringA& sLoadingLine);
// The same for an aircraft a network peer announced by its type: the
// description "/AIRPLANES/<type>/def.xml".
CAirPlane* CreateNetAirPlane(const StringA& sType);
