#pragma once
#include "menu/NetRespawnLink.h"

namespace Net {
class CommonNetMode;
class NetSystem;
}

// The respawn screen's hold on the network game: the session's vessel
// types, the game mode's sides and players, the preview and the camera.
class NetRespawnSeam final : public Gui::NetRespawnLink {
public:
    explicit NetRespawnSeam(Net::NetSystem& system) : m_system(system) {}

    bool isActive() const override;
    const void* gameMode() const override;
    int32_t modeKind() const override;
    std::vector<StringA> navalTypeNames() const override;
    std::vector<int32_t> navalTypeIndices(uint32_t nSide) const override;
    bool localPlayer(Gui::NetRespawnPlayer& player) const override;
    void setNavalType(int32_t nKind, const StringA& sValue) override;
    void fillStatTable(Gui::TableBox& table) override;
    sigc::connection connectPlayersChanged(const sigc::slot<void()>& slot) override;
    void showNavalPreview(const StringA& sType, const float3& vcAt, bool bCut) override;
    void releaseNavalPreview() override;
    void focusOwnNaval() override;
    void focusNoNaval() override;
    void leaveGame() override;

private:
    Net::CommonNetMode* mode() const;

    Net::NetSystem& m_system;
};
