#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "net/ClientViewTable.h"
#include "net/NetGameMode.h"
#include "net/NetObjectList.h"
#include "net/NetSession.h"
#include "net/NetWire.h"
#include "net/PeerGuard.h"
#include "net/PeerRefusals.h"
#include "net/SearchAnswers.h"
#include "platform/net/Host.h"
#include "platform/net/NetworkIdManager.h"
#include "platform/net/ReplicaManager.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <array>
#include <memory>
#include <vector>

class CAbstract3DObject;

namespace Net {

struct NetMissionSetup;
class NetGameHost;

// An object a client made itself before the server's construction of it
// came (a projectile fired for a received trigger, a half of a broken
// vessel), waiting to be bound to the server's id.
struct PendingConstruction {
    std::array<uint32_t, 3> key{};
    net::NetworkId id = net::kUnassignedNetworkId;
    CAbstract3DObject* pObject = nullptr;
    sigc::connection release;
};

// The one object through which this machine takes part in a network game:
// the peer, the replica manager, the id table, the session and the game
// mode; the role none, client or server; the per-frame dispatch and ticks.
class NetSystem {
public:
    enum Role : int32_t { kNone = 0, kClient = 1, kServer = 2 };
    static constexpr uint16_t kDefaultPort = 32123;
    static constexpr uint32_t kMaxConnections = 16;
    static constexpr uint32_t kSerializeInterval = 70;
    static constexpr uint32_t kCameraInterval = 100;
    static constexpr uint32_t kTimeRequestInterval = 10000;
    static constexpr int kConnectPolls = 4;
    static constexpr uint32_t kConnectPollMs = 500;
    static constexpr uint32_t kShutdownBlockMs = 3000;
    // Servers one search lists at most.
    static constexpr size_t kMaxServerRecords = 256;

    NetSystem();
    ~NetSystem();
    NetSystem(const NetSystem&) = delete;
    NetSystem& operator=(const NetSystem&) = delete;

    // The network system the program made (null before and after it).
    static NetSystem* instance() noexcept;
    // The system whose update is running (null between updates): what its
    // packets make belongs to it.
    static NetSystem* updating() noexcept;

    void init();
    void startServer(uint32_t nMaxConnections, bool bSearchOnly);
    bool connectToServer(const StringA& sHost, const StringA& sPassword);
    void disconnect(bool bShutdown);
    void stop();
    void update();
    void createGameMode(int nKind);
    void leaveGame(bool bReturnToMenu);
    void resetSession();
    void setPendingRole(int32_t nRole) noexcept { m_nPendingRole = nRole; }

    // Local-network search: the request to every peer on the network, or to
    // one server (a favourite).
    bool searchServers();
    bool searchServer(const StringA& sHost);
    int getServerCount() const;
    NetServerRecord* getServerRecord(int nIndex);
    NetServerRecord* findServerRecord(const net::Address& address);
    const uint8_t* findServerInfo(const net::Address& address);
    NetServerRecord* findServerByHost(const StringA& sHost);
    void clearServerRecords();

    int getNavalTypeCount() const;
    int getNavalTypeIndex(const StringA& sName) const;
    void addNavalType(const StringA& sName);
    // The game's vessel types (the session is made when there is none yet).
    void setNavalTypes(const std::vector<StringA>& types);

    void sendMissionEnvironment(const net::Packet& packet);
    // The check value of a file: the hash of its text masked to 15 bits; -1
    // when it cannot be read or is empty.
    static int32_t environmentChecksum(const StringA& sPath);
    // The game time a time answer gives: the server's time plus the delay
    // since the stamp, never less than the server's time.
    static float syncedGameTime(float fServerTime, uint32_t nStamp, uint32_t now);
    // A game time a server may send: finite, from the time of a server
    // whose scene is not bound yet (-1) to eleven days of play.
    static constexpr float kMinGameTime = -1.0f;
    static constexpr float kMaxGameTime = 1.0e6f;
    static constexpr uint32_t kMaxTimeDelayMs = 5000;
    static bool isGameTime(float fSeconds);
    // The client's dispatch of one packet (not an event).
    void handlePacket(const net::Packet& packet);
    // A server's (or a searching peer's) dispatch of one packet.
    void handleServerPacket(const net::Packet& packet, uint32_t now);
    // An event for one replica (82): stamped, or dropped.
    void handleReplicaMessage(const net::Packet& packet);
    // A peer's event on the server: applied only when the peer may send it
    // (its owner's request, of a kind a player sends, of its length);
    // otherwise refused and counted against the peer.
    void handlePeerEvent(const net::Packet& packet);

    void deferConstruction(const std::array<uint32_t, 3>& key, net::NetworkId id, CAbstract3DObject* pObject);
    CAbstract3DObject* takeDeferredConstruction(const std::array<uint32_t, 3>& key, net::NetworkId id);
    void storeConstructionStream(const net::BitStream& stream, uint32_t nStamp, net::NetworkId id,
                                 net::NetworkIdObject* pExisting, net::ReplicaManager* pManager,
                                 uint32_t nStartOffset, const net::Address& sender);
    const StoredConstruction* findConstructionStream(const PendingConstruction& pending) const;

    Role getRole() const noexcept { return m_role; }
    bool isIdle() const noexcept { return m_role == kNone; }
    bool isClient() const noexcept { return m_role == kClient; }
    bool isAuthority() const noexcept { return m_role == kServer && !m_bSearchOnly; }
    bool isSearchOnly() const noexcept { return m_bSearchOnly; }
    // The port every peer listens on (a test may pick its own).
    uint16_t getPort() const noexcept { return m_port; }
    void setPort(uint16_t port) noexcept { m_port = port; }
    net::Address getServerAddress() const;
    net::Host* getPeer() const noexcept { return m_pPeer.get(); }
    net::ReplicaManager* getReplicaManager() const noexcept { return m_pReplicas.get(); }
    net::NetworkIdManager* getNetworkIdManager() const noexcept { return m_pIds.get(); }
    // What keeps a server's peers within bounds (off on a client).
    PeerGuard& getGuard() noexcept { return m_guard; }
    NetObjectList& getObjectList() noexcept { return m_objects; }
    NetSession* getSession() const noexcept { return m_pSession.get(); }
    ClientViewTable* getViewTable() const noexcept { return m_pViewTable.get(); }
    NetGameMode* getGameMode() const noexcept { return m_pGameMode.get(); }
    size_t getPendingCount() const noexcept { return m_pending.size(); }
    bool getSwitchFlag() const noexcept { return m_bSwitchFlag; }
    void setSwitchFlag(bool bOn) noexcept { m_bSwitchFlag = bOn; }
    // The builder of remote objects; receives every construction.
    void setObjectCreator(std::unique_ptr<net::ReceiveConstructionInterface> pCreator);
    net::ReceiveConstructionInterface* getObjectCreator() const noexcept { return m_pCreator.get(); }
    // What the game modes of this system ask of the game client: the one
    // given here, else the program's.
    void setGameHost(NetGameHost* pHost) noexcept { m_pHost = pHost; }
    NetGameHost* getGameHost() const noexcept;
    // The last game-time answer: its stamp (in this machine's time) and the
    // server's game time in seconds; false before the first.
    bool getServerGameTime(uint32_t& nStamp, float& fGameTime) const;

    static uint8_t getPacketId(const net::Packet* pPacket) { return NetWire::getPacketId(pPacket); }
    static void writeShortString(net::BitStream& s, const StringA& sText) { NetWire::writeShortString(s, sText); }
    static bool readShortString(net::BitStream& s, StringA& sText) { return NetWire::readShortString(s, sText); }

    // A message refused for a value no game sends, counted against the
    // peer that sent it (the first of each kind logged). A client that keeps
    // getting such from its server leaves the game at the end of the update
    // and tells the player.
    void refuseMessage(const net::Address& from, const char* pszWhat);
    // The same for what came from the server (a client's one peer).
    void refuseServerMessage(const char* pszWhat);
    const PeerRefusals& refusals() const noexcept { return m_refusals; }
    // Leaves the game for the network menu, logging why and telling the
    // player the server is broken.
    void leaveBrokenServer(const char* pszWhy);
    // What the player reads when a broken server's game is left.
    static constexpr const char* kBrokenServerNotice = "The server sends broken messages";

    // A lost or closed server connection, translated, for the network menu.
    sigc::signal<void(const StringA&)> signalNotice;
    // A left game goes back to the menu mission and the network menu.
    sigc::signal<void()> signalReturnToMenu;
    // A client read the server's mission record (message 89).
    sigc::signal<void(const NetMissionSetup&)> signalMissionSetup;

private:
    // The game hears that each peer cut off by the guard has left.
    void dropCutOffPeers();
    void answerSearch(const net::Packet& packet, uint32_t now);
    void handleSearchAnswer(const net::Packet& packet, uint32_t now);
    void handlePong(const net::Packet& packet, uint32_t now);
    void answerGameTime(const net::Packet& packet);
    void readGameTime(const net::Packet& packet);
    bool readMissionEnvironment(const net::Packet& packet);
    void serverTick(uint32_t now);
    void clientTick(uint32_t now);
    void replayStoredConstruction();
    void dropDeferredConstructions(CAbstract3DObject* pObject);
    void clearPending();
    // Leaves a server found broken in this update.
    void actOnRefusals();
    void sendToServer(const net::BitStream& stream);

    std::unique_ptr<net::ReplicaManager> m_pReplicas;
    std::unique_ptr<net::Host> m_pPeer;
    std::unique_ptr<net::NetworkIdManager> m_pIds;
    Role m_role = kNone;
    NetObjectList m_objects{this};
    std::unique_ptr<NetSession> m_pSession;
    std::unique_ptr<net::ReceiveConstructionInterface> m_pCreator;
    std::unique_ptr<ClientViewTable> m_pViewTable;
    std::unique_ptr<NetGameMode> m_pGameMode;
    bool m_bSwitchFlag = false;
    uint32_t m_nConnectionCount = 0;
    std::array<uint32_t, kMaxConnections> m_serializeTimes{};
    uint32_t m_nCameraReportTime = 0;
    int32_t m_nPendingRole = -1;
    bool m_bSearchOnly = true;
    std::vector<PendingConstruction> m_pending;
    uint32_t m_nTimeRequestTime = 0;
    uint16_t m_port = kDefaultPort;
    bool m_bHasGameTime = false;
    uint32_t m_nGameTimeStamp = 0;
    float m_fServerGameTime = 0.0f;
    NetGameHost* m_pHost = nullptr;
    PeerGuard m_guard;
    std::vector<net::Address> m_cutOff;
    SearchAnswers m_searchAnswers;
    PeerRefusals m_refusals;
    bool m_bLeaveBrokenServer = false;
};

} // namespace Net
