#pragma once
#include <sigc++/sigc++.h>

#include <cstdint>

struct _object;

// What missions need of the game client and the script bridge, registered
// by them at start-up. An empty entry does nothing.
struct MissionServices {
    // The client's frame count and the current game time (seconds).
    uint32_t (*pfnFrameCount)() = nullptr;
    float (*pfnGameTime)() = nullptr;
    // A new script object of the bridge's ReleasedObjectWarner class (a new
    // reference), or null.
    _object* (*pfnCreateReleasedObjectWarner)() = nullptr;
    // Emitted when a mission ends: every class-wide world-object signal
    // drops the script callbacks connected to it.
    sigc::signal<void()> signalClearScriptConnections;
};

inline MissionServices& GetMissionServices() {
    static MissionServices s_services;
    return s_services;
}
