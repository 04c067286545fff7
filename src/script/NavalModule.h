#pragma once
#include "core/StringA.h"
#include "world/WorldObjectRegistry.h"

class CNavalObject;
class XmlDocument;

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
StringA NavalLoadingLine(const StringA& sTranslated, const StringA& sName,
                         const char* pszKey = "Loading naval: %s...");

// What sets the vessel creators of the script modules apart.
struct ScriptVesselKind {
    // The loading screen's line before translation.
    const char* pszLoadingKey;
    const char* pszLogSource;
    // The description, under the vessel folder, that stands in for a name
    // that gives none.
    const char* pszFallback;
    // Logged with the name that gave no description, and once it is made.
    const char* pszBadName;
    const char* pszCreated;
    // A new vessel of the class the description asks for.
    CNavalObject* (*pfnMake)(XmlDocument& doc);
};

// A vessel of the kind read from its description under the vessel folder
// (the kind's stand-in when the name gives none), of a side unless null,
// tracked by the current mission; null when nothing loads or the vessel has
// no hull body (logged).
CNavalObject* CreateScriptVessel(const StringA& sName, const ScriptVesselKind& kind, const RELATION_TYPE* pRelation);
