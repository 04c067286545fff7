#pragma once

namespace Gui {

// What the menus ask of the network system before they start a mission of
// their own: whether it is active, and leaving its game or dropping its
// connection. The network layer registers itself; until it does no network
// game is active.
class NetGameLink {
public:
    virtual ~NetGameLink() = default;
    // The network system is started (as server, client or search).
    virtual bool isActive() const = 0;
    // A network game is running.
    virtual bool isGameRunning() const = 0;
    virtual void leaveGame(bool bNotify) = 0;
    virtual void disconnect(bool bNotify) = 0;

    static void set(NetGameLink* pLink) noexcept;
    static NetGameLink* get() noexcept;
};

} // namespace Gui
