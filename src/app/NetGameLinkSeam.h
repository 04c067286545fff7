#pragma once
#include "menu/NetGameLink.h"

namespace Net {
class NetSystem;
}

// The menus' hold on the network system: whether it runs, and leaving.
class NetGameLinkSeam final : public Gui::NetGameLink {
public:
    explicit NetGameLinkSeam(Net::NetSystem& system) : m_system(system) {}

    bool isActive() const override;
    bool isGameRunning() const override;
    void leaveGame(bool bNotify) override;
    void disconnect(bool bNotify) override;

private:
    Net::NetSystem& m_system;
};
