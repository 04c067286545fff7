#pragma once

namespace Gui {

class Hud;

// The first-person part of the scripts' per-frame HUD update: the context's
// vessel and station fed into the first-person panels. Nothing without the
// first-person HUD, outside the first-person and binocular views, or
// without a station in focus.
void UpdateFirstPersonHud(Hud& context);

} // namespace Gui
