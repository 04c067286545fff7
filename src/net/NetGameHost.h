#pragma once
#include "core/StringA.h"

class CRootObject;

namespace Net {

class NetScriptRunner;

// What the game modes ask of the game client: the network mission load and
// its end, the loading mark, one input pump while a scene is built, the
// current mission and its script. The program registers the client's side;
// without one a game mode plays its rules but loads nothing.
class NetGameHost {
public:
    virtual ~NetGameHost() = default;
    // Switches to the mission as a network mission (marks it loading).
    virtual void loadNetMission(const StringA& sName) = 0;
    // The network mission is loaded: the mark is cleared, the in-game screen shows.
    virtual void endNetMissionLoad() = 0;
    virtual bool isMissionLoading() const = 0;
    // Reads input once and runs the message bus; true when Escape is down.
    virtual bool pumpInput() = 0;
    virtual StringA missionName() const = 0;
    // The current mission's scene root; null without one.
    virtual CRootObject* missionRoot() const = 0;
    virtual NetScriptRunner& script() = 0;
    // The time step of the frame, for an AI's first update.
    virtual float frameStep() const { return 0.0f; }
    virtual void showNetRespawnScreen() {}
    // The network menu's title of a mission id; empty when it has none.
    virtual StringA missionTitle(int32_t nMissionId) const { (void)nMissionId; return StringA(); }

    static void set(NetGameHost* pHost) noexcept;
    static NetGameHost* get() noexcept;
};

} // namespace Net
