#pragma once
#include "core/StringA.h"

#include <array>
#include <cstdint>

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

    static void set(NetBrowserLink* pLink) noexcept;
    static NetBrowserLink* get() noexcept;
};

} // namespace Gui
