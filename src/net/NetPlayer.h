#pragma once
#include "core/StringA.h"
#include "platform/net/Address.h"

#include <cstdint>

class CNavalObject;

namespace Net {

// One player of a network game: a remote player, the server's own player
// (the placeholder address) or a bot (the unassigned address).
struct NetPlayer {
    // Change bits of the flag word; the team mode keeps its team above them.
    enum Flags : uint32_t { kFragsChanged = 2, kDeathsChanged = 4 };

    net::Address address;
    CNavalObject* pNaval = nullptr;
    bool bDead = true;
    StringA sName;
    int32_t nLatency = 0;
    int32_t nFrags = 0;
    int32_t nDeaths = 0;
    uint32_t dwFlags = 0;
    // The vessel type of the next spawn.
    StringA sNavalType = "elco";
};

// A player waiting for a vessel.
struct NetJoinEvent {
    enum Kind : int32_t { kOwn = 0, kRemote = 1, kBot = 2 };
    int32_t nKind = kOwn;
    // Unassigned for the server's own player and for bots.
    net::Address address;
    // A bot's destroyed vessel, or null for a new bot.
    CNavalObject* pPrevious = nullptr;

    friend bool operator==(const NetJoinEvent&, const NetJoinEvent&) = default;
};

// A mission of the rotation.
struct NetMissionEntry {
    int32_t nId = -1;
    StringA sName;
};

} // namespace Net
