#pragma once
#include "core/StringA.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Gui {

// One network game a search found, as the browser shows and joins it.
struct NetServerEntry {
    enum Flags : uint32_t {
        kInfiniteAmmo = 1u << 3,
        kInfiniteTorpedoes = 1u << 4,
        kRealisticTorpedoes = 1u << 5,
        kPassword = 1u << 6,
    };

    // The server's address without port.
    StringA sAddress;
    int32_t nGameMode = 0;
    uint32_t dwFlags = 0;
    uint32_t nRespawnTime = 0;
    uint32_t nMaxFrags = 0;
    uint32_t nMaxDeaths = 0;
    uint32_t nMissionMinutes = 0;
    uint32_t nMaxPlayers = 0;
    uint32_t nPlayers = 0;
    int32_t nMissionId = -1;
    StringA sName;
    std::array<uint8_t, 16> passwordDigest{};
    uint32_t nPing = 0;
};

// A game the hosting page starts: its rules, its ships (type ids, then the
// players' and the bots' choices as positions in them) and the missions to
// rotate (name and id).
struct HostedGame {
    int32_t nMode = -1;
    StringA sServerName;
    StringA sPassword;
    StringA sEnvironment;
    bool bInfiniteAmmo = false;
    bool bInfiniteTorpedoes = false;
    bool bRealisticTorpedoes = false;
    int32_t nRespawnTime = 0;
    int32_t nMaxDeaths = 999;
    int32_t nMaxPlayers = 16;
    int32_t nMaxFrags = 999;
    int32_t nMissionMinutes = 120;
    int32_t nBots = 0;
    std::vector<StringA> navalTypes;
    std::vector<int32_t> playerShips;
    std::vector<int32_t> botShips;
    std::vector<std::pair<StringA, int32_t>> rotation;
    uint32_t nConnections = 0;
    uint16_t nPort = 32123;
};

// What the network menu asks of the network system: the search peer, the
// servers it found and joining one of them. The network layer registers
// the answer; until it does the menu finds nothing and joins nothing.
class NetBrowserLink {
public:
    virtual ~NetBrowserLink() = default;
    // Creates the peer on first use and leaves the system idle.
    virtual void init() = 0;
    // Starts the search-only peer (a limit of 8 connections).
    virtual void startSearchPeer() = 0;
    // Asks every game on the local network, or one host, to describe itself.
    virtual void searchLocal() = 0;
    virtual void searchHost(const StringA& sHost) = 0;
    // Whether the system runs the search-only peer.
    virtual bool isSearching() const = 0;
    // Ends the search: leaves a session without going back to the menu
    // mission, else shuts the peer down.
    virtual void endSearch() = 0;
    virtual int serverCount() const = 0;
    // False when there is no such server or its description is unreadable.
    virtual bool server(int nIndex, NetServerEntry& entry) const = 0;
    virtual bool findServerByHost(const StringA& sHost, NetServerEntry& entry) const = 0;
    virtual void clearServers() = 0;
    // Creates the server's game mode with its advertised values and
    // connects; false when the connection fails.
    virtual bool join(const NetServerEntry& entry, const StringA& sPassword) = 0;
    // Creates the game mode with the game's settings and rotation and starts
    // the server; false when it did not start.
    virtual bool host(const HostedGame& game) { (void)game; return false; }
    // The check value of a file the network game compares (a mission's
    // briefing): -1 when it cannot be read.
    virtual int32_t fileChecksum(const StringA& sPath) const { (void)sPath; return -1; }

    static void set(NetBrowserLink* pLink) noexcept;
    static NetBrowserLink* get() noexcept;
};

} // namespace Gui
