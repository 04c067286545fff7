#pragma once
#include <cstdint>

// The network system as the client and the scheduler drive it.
class NetworkSeam {
public:
    static constexpr int32_t kJoining = 2;

    virtual ~NetworkSeam() = default;
    // 0 none, 2 a client joining or playing.
    virtual int32_t GetConnectionState() const { return 0; }
    virtual bool IsInGame() const { return false; }
    virtual bool HasPeer() const { return false; }
    virtual bool HasGameMode() const { return false; }
    virtual void Update() {}
    virtual void GameModeStep() {}
    virtual void LeaveGame(int32_t nFlag) { (void)nFlag; }
    virtual void Disconnect(int32_t nFlag) { (void)nFlag; }
    // Clears the switch flag and notifies the game mode's session object.
    virtual void ClearSwitchFlag() {}
    virtual void SetSwitchFlag() {}
    // The network system's part of a joining client's load.
    virtual void CompleteJoinLoad() {}
    // A click read with the mission's input, for the game mode's respawn
    // prompt.
    virtual void RespawnOnClick() {}
    // Escape read with the mission's input: the network game's menu.
    virtual void OpenGameMenu() {}

    // A client that is still joining: connection state 2, not yet in the game.
    bool IsJoiningClient() const { return GetConnectionState() == kJoining && !IsInGame(); }
    bool IsNetworkGame() const { return GetConnectionState() != 0; }
};
