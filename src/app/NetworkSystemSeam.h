#pragma once
#include "app/seams/NetworkSeam.h"

namespace Net {
class NetSystem;
}

// The client's and the scheduler's view of the network system: a running
// network game (a client, or a server that is more than a search) is
// connection state 2; a server is always in the game, a client once its
// game mode lets it in.
class NetworkSystemSeam final : public NetworkSeam {
public:
    explicit NetworkSystemSeam(Net::NetSystem& system) : m_system(system) {}

    int32_t GetConnectionState() const override;
    bool IsInGame() const override;
    bool HasPeer() const override;
    bool HasGameMode() const override;
    void Update() override;
    void GameModeStep() override;
    void LeaveGame(int32_t nFlag) override;
    void Disconnect(int32_t nFlag) override;
    void ClearSwitchFlag() override;
    void SetSwitchFlag() override;
    void CompleteJoinLoad() override;
    void RespawnOnClick() override;
    void OpenGameMenu() override;

private:
    Net::NetSystem& m_system;
};
