#pragma once
#include "net/NetGameMode.h"
#include "net/NetPlayer.h"
#include "net/NetworkSettings.h"
#include "platform/net/NetworkIdManager.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <list>
#include <map>
#include <utility>
#include <vector>

class CAbstract3DObject;
class CNavalObject;
class CRootObject;

namespace net {
class BitStream;
}

namespace Net {

class NetGameHost;
struct NetMissionSetup;

// The rules of a network game where every player fights every other: the
// players and their scores, the queue of players waiting for a vessel, the
// match clock and the mission rotation. The server decides kills, respawns
// and the end of the match and tells the clients; a client follows it.
class CommonNetMode : public NetGameMode, public sigc::trackable {
public:
    // The server's own player's address.
    static constexpr net::Address kLocalPlaceholder{0x3021, 32123};
    static constexpr uint32_t kChangeMatchClock = 1;
    static constexpr uint32_t kChangeLatencyList = 8;
    static constexpr uint32_t kLatencyInterval = 5000;
    static constexpr float kRotationDelay = 15.0f;
    static constexpr float kBoundaryRadiusSquared = 64000000.0f;

    explicit CommonNetMode(NetSystem& system);
    ~CommonNetMode() override;

    // In the order of the rules' operations.
    void start() override;
    virtual void attachNaval(CNavalObject* pNaval);
    virtual void buildStatTable() {}
    virtual void fillStatTable() {}
    void serverStep(uint32_t now) override;
    void clientStep(uint32_t now) override;
    virtual void commonStep(uint32_t now) { (void)now; }
    void handleServerPacket(const net::Packet& packet) override;
    void handlePacket(const net::Packet& packet) override;
    virtual bool areEnemies(const CNavalObject* pA, const CNavalObject* pB) const;
    virtual void resetMatchClock() { m_nMatchStart = 0; }
    virtual void setupMission();
    virtual int32_t getModeKind() const { return 0; }
    virtual void setSettings(const NetworkSettings& settings);
    virtual void setNavalType(int32_t nKind, const StringA& sType);
    virtual std::vector<int32_t> getNavalTypeIndices(bool bSide) const;
    virtual void writeMissionState(NetMissionSetup& setup, const net::Address& to) const;
    virtual void readMissionState(const NetMissionSetup& setup);
    virtual void onObjectDestroyed(CAbstract3DObject* pObject);
    virtual void onNavalDestroyed(CNavalObject* pNaval);
    virtual void scoreKill(NetPlayer& victim, NetPlayer* pKiller);
    virtual void onPlayerKilled(NetPlayer& victim);
    virtual void onLocalNavalDestroyed(CNavalObject* pNaval);
    virtual void showRespawnPrompt() {}
    virtual bool requestRespawn();
    virtual void placeAtRespawnPoint(CNavalObject* pNaval);
    virtual void onRespawnLimitExceeded() {}
    virtual void killPlayerNaval(NetPlayer& player);
    virtual void takeControlOfNaval(CNavalObject* pNaval);
    virtual bool checkMatchOver();
    virtual void onMatchWon();
    virtual void onMatchLost() { onMatchWon(); }
    virtual void drawPlayerLabel() {}
    virtual std::vector<size_t> getWinners() const;
    virtual void spawnLocalNaval(CNavalObject* pNaval);
    virtual void spawnBotNaval(CNavalObject* pNaval);
    virtual void spawnPlayerNaval(CNavalObject* pNaval, const net::Address& address);
    virtual bool isPlayerChanged(const NetPlayer& player) const { return player.dwFlags != 0; }
    virtual StringA getRandomNavalType(bool bForBot) const;

    // The network system's hooks.
    void stop() override;
    bool isLocalPlayerDead() const override;
    bool isInGame() const override { return m_bInGame; }
    uint32_t getPlayerCount() const override { return uint32_t(m_players.size()); }
    bool registerPlayer(const net::Address& address) override { return addPlayer(address); }
    void describeScene(NetMissionSetup& setup) const override;
    void fillMissionSetup(NetMissionSetup& setup, const net::Address& to) const override;
    void restoreProfileOptions() override;
    void joinStep() override { processJoinQueue(); }

    // The players.
    NetPlayer* findPlayerByAddress(const net::Address& address);
    NetPlayer* findPlayerByNaval(const CNavalObject* pNaval);
    NetPlayer* findPlayerByName(const StringA& sName);
    NetPlayer* getLocalPlayer();
    net::Address localAddress() const;
    bool addPlayer(const net::Address& address);
    void removePlayer(const NetPlayer& player);
    void renamePlayer(const StringA& sNewName, const net::Address& address);
    void broadcastHudText(const StringA& sText);
    const std::vector<NetPlayer>& players() const noexcept { return m_players; }
    std::vector<NetPlayer>& players() noexcept { return m_players; }

    // The mission rotation.
    void addMissionToRotation(const StringA& sName, int32_t nId);
    void clearRotation() { m_rotation.clear(); }
    const std::vector<NetMissionEntry>& rotation() const noexcept { return m_rotation; }
    // The entry after the named mission (the first after the last); null
    // when the mission is not in the rotation.
    const NetMissionEntry* nextInRotation(const StringA& sCurrent) const;

    // The join queue, one event per call; starts the match once it is empty.
    void processJoinQueue();
    void queueJoin(const NetJoinEvent& event);
    const std::list<NetJoinEvent>& joinQueue() const noexcept { return m_joinQueue; }

    // Vessels: one for a player, the preloaded ones and the preview.
    CNavalObject* obtainNaval(const StringA& sType);
    void preloadNavals();
    CNavalObject* takePreloadedNaval(const StringA& sType);
    void releasePreloadedNavals();
    void showNavalPreview(const StringA& sType, const float3* pPosition, bool bCut);
    void releaseNavalPreview();
    CNavalObject* preview() const noexcept { return m_pPreview; }
    size_t preloadedCount() const noexcept { return m_preloaded.size(); }

    // A client builds the server's scene from its mission record; false when
    // it left the game instead.
    bool buildMission(const NetMissionSetup& setup);

    // Called from the menus and the scripts.
    void setSettingsFromServerInfo(const NetServerInfo& info);
    void setPendingName(const StringA& sName) { m_sPendingName = sName; }
    void setRespawnPoints(std::vector<std::pair<float, float>> points) { m_respawnPoints = std::move(points); }
    const std::vector<std::pair<float, float>>& respawnPoints() const noexcept { return m_respawnPoints; }

    const NetworkSettings& settings() const noexcept { return m_settings; }
    NetworkSettings& settings() noexcept { return m_settings; }
    const NetProfileOptions& profileOptions() const noexcept { return m_options; }
    uint32_t matchStart() const noexcept { return m_nMatchStart; }
    float matchEndTime() const noexcept { return m_fMatchEndTime; }
    uint32_t changeBits() const noexcept { return m_dwChangeBits; }
    net::NetworkId pendingNetworkId() const noexcept { return m_pendingId; }
    int32_t botCount() const noexcept { return m_nBots; }

    // Emitted whenever a player is added, removed, renamed or scored.
    sigc::signal<void()> signalPlayersChanged;

protected:
    NetGameHost* host() const;
    CRootObject* sceneRoot() const;
    void sendToAll(const net::BitStream& stream);
    void sendTo(const net::BitStream& stream, const net::Address& to);
    void sendToServer(const net::BitStream& stream);
    void destroyPlayerNaval(NetPlayer& player);
    void applyProfileOptions();
    void leave();
    // The rotation's next mission, fifteen seconds after the match ended.
    void advanceRotation();
    void startMatch();
    void sendPlayerValues();
    void handleJoinEvent(const NetJoinEvent& event);
    void setupServerMission();
    void setupClientMission();
    bool readPlayerPacket(const net::Packet& packet);
    CNavalObject* createNaval(const StringA& sType);
    void watchNaval(CNavalObject* pNaval);
    // A vessel is being deleted: nothing may point at it any more. Its
    // members are gone by then, so only its address is used.
    void forgetNaval(const CNavalObject* pNaval);
    void logSettings() const;
    // The relevance range of the replicas from the environment's visibility.
    void setViewRange();

    std::vector<NetPlayer> m_players;
    CNavalObject* m_pLocalNaval = nullptr;
    NetworkSettings m_settings;
    NetProfileOptions m_options;
    float m_fMatchEndTime = -1.0f;
    float m_fLocalDeathTime = 0.0f;
    uint32_t m_nMatchStart = 0;
    uint32_t m_nLatencyTime = 0;
    int32_t m_nRespawnPoint = 0;
    int32_t m_nBots = 0;
    uint32_t m_dwChangeBits = 0;
    net::NetworkId m_pendingId = net::kUnassignedNetworkId;
    std::vector<std::pair<float, float>> m_respawnPoints;
    std::vector<NetMissionEntry> m_rotation;
    StringA m_sPendingName;
    StringA m_sPendingNavalType;
    std::list<NetJoinEvent> m_joinQueue;
    struct Preloaded {
        StringA sType;
        CNavalObject* pNaval = nullptr;
    };
    std::vector<Preloaded> m_preloaded;
    CNavalObject* m_pPreview = nullptr;
    StringA m_sPreviewType;
    bool m_bPreviewPreloaded = false;
    bool m_bInGame = false;
    // Per vessel: its death and its release.
    std::map<CNavalObject*, std::pair<sigc::connection, sigc::connection>> m_watched;
};

} // namespace Net
