#pragma once

#include <cstdint>

namespace Gui {

class Hud;

// The torpedo sight's figures over the vessel's launchers, taken in order:
// the loaded torpedoes summed, the last launcher's reserve, and the
// furthest reload, which counts only once some torpedo is loaded.
struct TorpedoTally {
    int32_t count = 0;
    int32_t reserve = 0;
    float progress = 0.0f;

    void add(int32_t loaded, int32_t launcherReserve, float reload)
    {
        count += loaded;
        reserve = launcherReserve;
        progress = reload > progress ? reload : progress;
        if (count == 0)
            progress = 0.0f;
    }
};

// The first-person part of the scripts' per-frame HUD update: the context's
// vessel and station fed into the first-person panels. Nothing without the
// first-person HUD, outside the first-person and binocular views, or
// without a station in focus.
void UpdateFirstPersonHud(Hud& context);
// The scripts' refresh: both HUDs hidden, then the one of the context's mode
// shown and fed from the context. Nothing unless the in-game screen is the
// current screen.
void RefreshHud(Hud& context);

} // namespace Gui
