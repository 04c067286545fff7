#pragma once
#include "net/NetServerInfo.h"
#include "platform/net/Address.h"
#include "platform/net/Packet.h"

#include <cstdint>
#include <functional>
#include <memory>

class CAbstract3DObject;

namespace Net {

class NetSystem;
struct NetMissionSetup;

// The rules of the network game running on this machine, as the network
// system drives them: started and stopped with the session, handed every
// packet the system does not consume, stepped each frame. The game modes
// proper derive from it; this base plays no rules of its own.
class NetGameMode {
public:
    explicit NetGameMode(NetSystem& system) : m_system(system) {}
    virtual ~NetGameMode() = default;
    NetGameMode(const NetGameMode&) = delete;
    NetGameMode& operator=(const NetGameMode&) = delete;

    virtual void start() {}
    virtual void stop() {}
    virtual void handleServerPacket(const net::Packet& packet) { (void)packet; }
    virtual void handlePacket(const net::Packet& packet) { (void)packet; }
    virtual void serverStep(uint32_t now) { (void)now; }
    virtual void clientStep(uint32_t now) { (void)now; }
    // The local player's record is present and marked dead.
    virtual bool isLocalPlayerDead() const { return false; }
    // A joining client has entered the game.
    virtual bool isInGame() const { return false; }
    virtual uint32_t getPlayerCount() const { return 0; }
    // Puts the rules and the player count into a server's description.
    virtual void describe(NetServerInfo& info) const
    {
        info = m_rules;
        info.nPlayers = getPlayerCount();
    }
    // A new connection's player; false when one with that address exists
    // (the connection then gets no mission record).
    virtual bool registerPlayer(const net::Address& address)
    {
        (void)address;
        return true;
    }
    // The scene's part of the mission record: the environment file's name.
    virtual void describeScene(NetMissionSetup& setup) const { (void)setup; }
    // The game mode's part of the mission record for a joining client.
    virtual void fillMissionSetup(NetMissionSetup& setup, const net::Address& to) const
    {
        (void)setup;
        (void)to;
    }
    // The peer whose player controls the object (a vessel he sails);
    // unassigned for what the server controls itself.
    virtual net::Address ownerOf(const CAbstract3DObject* pObject) const
    {
        (void)pObject;
        return net::Address::Unassigned();
    }
    // Writes back the player's options saved for the match (on leaving).
    virtual void restoreProfileOptions() {}
    // The only step of a frame while a joining client's mission loads.
    virtual void joinStep() {}
    // A joining client's mission switch cleared the switch flag.
    virtual void onSwitchCleared() {}
    // The network system's part of a joining client's load.
    virtual void completeJoinLoad() {}

    // The rules that go into the server's description.
    NetServerInfo& rules() noexcept { return m_rules; }
    NetSystem& system() const noexcept { return m_system; }

    // Makes the game mode of a kind (0 common, other values the team mode);
    // until the game modes register theirs, this base serves.
    using Factory = std::function<std::unique_ptr<NetGameMode>(int nKind, NetSystem& system)>;
    static void setFactory(Factory factory);
    static std::unique_ptr<NetGameMode> create(int nKind, NetSystem& system);

private:
    NetSystem& m_system;
    NetServerInfo m_rules;
};

} // namespace Net
