#pragma once
#include "gui/GenericContainer.h"

namespace Gui {

// The first-person HUD: the view from a station of a vessel. The HUD context
// swaps it in for the first-person mode.
class Hud1p : public GenericContainer {
public:
    static RefPtr<Hud1p> create() { return RefPtr<Hud1p>(new Hud1p); }

protected:
    Hud1p() = default;
};

} // namespace Gui
