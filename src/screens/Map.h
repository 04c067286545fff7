#pragma once
#include "gui/Bin.h"

namespace Gui {

// The tactical map widget, lent by the in-game screen to whichever HUD shows
// it: the static panel's frame or the first-person HUD's left panel.
class Map : public Bin {
public:
    static RefPtr<Map> create() { return RefPtr<Map>(new Map); }

protected:
    Map() = default;
};

} // namespace Gui
