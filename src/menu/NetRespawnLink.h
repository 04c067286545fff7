#pragma once
#include "core/StringA.h"
#include "core/Vector.h"

#include <sigc++/connection.h>
#include <sigc++/functors/slot.h>

#include <cstdint>
#include <vector>

namespace Gui {

class TableBox;

// The own player as the respawn screen sees him.
struct NetRespawnPlayer {
    StringA sName;
    StringA sNavalType;
    // He was given a vessel (alive or sunk).
    bool bHasShip = false;
    bool bDead = true;
};

// What the network respawn screen asks of the network game: its session's
// vessel types, the game mode's sides, the own player, the preview vessel,
// the camera after the screen and leaving the game. The network layer
// registers the answer; until it does the screen offers nothing.
class NetRespawnLink {
public:
    virtual ~NetRespawnLink() = default;
    // The network system is started (as server, client or search).
    virtual bool isActive() const = 0;
    // Tells one game mode from the next; null without one.
    virtual const void* gameMode() const = 0;
    // 0 every one for himself, 1 two sides, 2 players against bots.
    virtual int32_t modeKind() const = 0;
    // The session's vessel-type names, in the game's order.
    virtual std::vector<StringA> navalTypeNames() const = 0;
    // The positions in that list a side may sail.
    virtual std::vector<int32_t> navalTypeIndices(uint32_t nSide) const = 0;
    // False while the game has no own player.
    virtual bool localPlayer(NetRespawnPlayer& player) const = 0;
    // 0 the own name, 1 the next vessel type, 2 the side ("16" or "32").
    virtual void setNavalType(int32_t nKind, const StringA& sValue) = 0;
    virtual void fillStatTable(TableBox& table) = 0;
    virtual sigc::connection connectPlayersChanged(const sigc::slot<void()>& slot) = 0;
    virtual void showNavalPreview(const StringA& sType, const float3& vcAt, bool bCut) = 0;
    virtual void releaseNavalPreview() = 0;
    // The camera back on the own living vessel, with the mission's focus
    // moved on; or, without one, on no vessel.
    virtual void focusOwnNaval() = 0;
    virtual void focusNoNaval() = 0;
    // Leaves the game without going back to the network menu.
    virtual void leaveGame() = 0;

    static void set(NetRespawnLink* pLink) noexcept;
    static NetRespawnLink* get() noexcept;
};

} // namespace Gui
