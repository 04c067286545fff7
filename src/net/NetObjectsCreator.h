#pragma once
#include "core/StringA.h"

class CNavalObject;

namespace Net {

class NetScriptRunner;

// Makes the engine objects of a network game.
class NetObjectsCreator {
public:
    // A friendly vessel of the type made by the mission's script, or null
    // for an empty name or when the script made none. The name goes into
    // the script as a variable; the variable holding the vessel is left in
    // place.
    static CNavalObject* CreateNavalByScript(NetScriptRunner& script, const StringA& sType);
};

} // namespace Net
