#pragma once
#include "menu/NetBrowserLink.h"

#include <vector>

namespace Net {
class NetSystem;
}

// The network menu's hold on the network system: the search peer, the
// servers it found and joining one.
class NetBrowserSeam final : public Gui::NetBrowserLink {
public:
    explicit NetBrowserSeam(Net::NetSystem& system) : m_system(system) {}

    void init() override;
    void startSearchPeer() override;
    void searchLocal() override;
    void searchHost(const StringA& sHost) override;
    bool isSearching() const override;
    void endSearch() override;
    int serverCount() const override;
    bool server(int nIndex, Gui::NetServerEntry& entry) const override;
    bool findServerByHost(const StringA& sHost, Gui::NetServerEntry& entry) const override;
    void clearServers() override;
    bool join(const Gui::NetServerEntry& entry, const StringA& sPassword) override;
    bool host(const Gui::HostedGame& game) override;
    int32_t fileChecksum(const StringA& sPath) const override;

    // Where the local search is sent: every machine of the network unless
    // a test asks one address.
    void setSearchAddress(const StringA& sAddress) { m_sSearchAddress = sAddress; }

private:
    Net::NetSystem& m_system;
    StringA m_sSearchAddress;
    // What the hosted game's ship choice refers to while it is applied.
    std::vector<StringA> m_navalTypes;
    std::vector<int32_t> m_playerShips;
    std::vector<int32_t> m_botShips;
};
