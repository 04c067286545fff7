#pragma once
#include "core/StringA.h"

#include <cstdint>

class InputSettings;
class StartupSettings;

namespace Gui {

// What the framework asks of the game client: the current mission's kind,
// the next frame's load, a restart and the keyboard queues. The program
// registers the client's side; without one (tests of the framework alone)
// the framework takes every mission for none and asks nothing.
class ClientLink {
public:
    // Mission kinds; any other kind is a playable mission.
    static constexpr int32_t kNoMission = -1;
    static constexpr int32_t kMenuHolder = 1;
    static constexpr int32_t kCampaignHolder = 2;

    virtual ~ClientLink() = default;
    virtual int32_t missionKind() const = 0;
    // The next frame loads the named mission.
    virtual void loadNextFrame(const StringA& sName) = 0;
    // The next frame loads the current mission again.
    virtual void restartMission() = 0;
    // Empties the typed characters, virtual keys and key releases queued
    // from window messages.
    virtual void clearKeyQueues() = 0;
    // The client's GUI step: 0 while the loader thread draws (the main
    // thread draws no GUI), 2 once it has stopped (drawn again from the
    // client's next GUI step).
    virtual void setGuiStep(int32_t nState) = 0;
    // Whether the main menu is the current page.
    virtual void setMainMenuShown(bool bShown) = 0;
    // Gives the player the current camera's policies back.
    virtual void resumeCameraControl() = 0;
    // The live launcher settings and key bindings the options screen edits;
    // null while the client has none.
    virtual StartupSettings* startupSettings() { return nullptr; }
    virtual InputSettings* inputSettings() { return nullptr; }
    // Reads the current profile's key bindings again, or takes the default
    // bindings.
    virtual void reloadInputSettings(bool /*bDefaults*/) {}
};

} // namespace Gui
