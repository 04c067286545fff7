#pragma once
#include "core/StringA.h"

// The own body of "_naval": "create", the class "NavalObject" with its
// signals, the enumerations, the component classes of the kinds that exist
// and "NavalSpeed".
void RegisterNavalModule();

// The telegraph's share of full speed for a "NavalSpeed" value; 0 outside
// the eight orders.
float NavalTelegraphFraction(int nOrder) noexcept;

// The loading screen's line for a vessel name: the translated text when it
// holds exactly one "%s" and no other conversion, else the text's key; the
// vessel's folder (the name up to its last slash, backslashes as slashes)
// goes in its place.
StringA NavalLoadingLine(const StringA& sTranslated, const StringA& sName);
