#pragma once
#include "core/RefPtr.h"
#include "gui/Label.h"
#include "gui/TableBox.h"
#include "net/NetGameMode.h"
#include "net/NetScript.h"
#include "net/NetPlayer.h"
#include "net/NetworkSettings.h"
#include "platform/net/NetworkIdManager.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <list>
#include <memory>
#include <map>
#include <utility>
#include <vector>

class CAbstract3DObject;
class CNavalObject;
class CRootObject;

namespace net {
class BitStream;
}

namespace Gui {
class Label;
class Renderer;
class TableBox;
class Widget;
}

namespace Net {

class MatchDisplay;
class NetGameHost;
struct HudText;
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
    // Respawn prompt states.
    static constexpr int32_t kPromptNone = 0;
    static constexpr int32_t kPromptRelease = 1;
    static constexpr int32_t kPromptClick = 2;
    // Self-destruction takes this long (milliseconds), or the short time when fast.
    static constexpr uint32_t kSelfDestruction = 4000;
    static constexpr uint32_t kFastSelfDestruction = 500;
    // Destruction values: of a self-destruction, a fast one, a player gone.
    static constexpr float kSelfDestructionDamage = 99.0f;
    static constexpr float kFastSelfDestructionDamage = 5000.0f;
    static constexpr float kLeaveDamage = 10.0f;
    static constexpr float kJitterMetres = 12.0f;
    static constexpr float kRandomRespawnRange = 1000.0f;

    explicit CommonNetMode(NetSystem& system);
    ~CommonNetMode() override;

    // In the order of the rules' operations.
    void start() override;
    virtual void attachNaval(CNavalObject* pNaval);
    virtual void buildStatTable();
    virtual void fillStatTable(Gui::TableBox& table);
    void serverStep(uint32_t now) override;
    void clientStep(uint32_t now) override;
    virtual void commonStep(uint32_t now);
    void handleServerPacket(const net::Packet& packet) override;
    void handlePacket(const net::Packet& packet) override;
    virtual bool areEnemies(const CNavalObject* pA, const CNavalObject* pB) const;
    virtual void resetMatchClock() { m_nMatchStart = 0; }
    virtual void setupMission();
    virtual int32_t getModeKind() const { return 0; }
    virtual void setSettings(const NetworkSettings& settings);
    virtual void setNavalType(int32_t nKind, const StringA& sType);
    // The vessel types a side may sail, as indices into the game's list.
    virtual std::vector<int32_t> getNavalTypeIndices(uint32_t nSide) const;
    virtual void writeMissionState(NetMissionSetup& setup, const net::Address& to) const;
    virtual void readMissionState(const NetMissionSetup& setup);
    virtual void onObjectDestroyed(CAbstract3DObject* pObject);
    virtual void onNavalDestroyed(CNavalObject* pNaval);
    // False when the kill must not be announced to the killer.
    virtual bool scoreKill(NetPlayer& victim, NetPlayer& killer);
    virtual void onPlayerKilled(NetPlayer& victim);
    virtual void onLocalNavalDestroyed(CNavalObject* pNaval);
    virtual void showRespawnPrompt();
    virtual bool requestRespawn();
    virtual void placeAtRespawnPoint(CNavalObject* pNaval);
    virtual void onRespawnLimitExceeded();
    virtual void killPlayerNaval(NetPlayer& player);
    virtual void takeControlOfNaval(CNavalObject* pNaval);
    virtual bool checkMatchOver();
    virtual void onMatchWon();
    virtual void onMatchLost() { onMatchWon(); }
    // The names over the players' vessels, drawn with the in-game screen.
    virtual void drawPlayerLabel(Gui::Renderer& renderer);
    virtual std::vector<size_t> getWinners() const;
    virtual void spawnLocalNaval(CNavalObject* pNaval);
    virtual void spawnBotNaval(CNavalObject* pNaval);
    virtual void spawnPlayerNaval(CNavalObject* pNaval, const net::Address& address);
    virtual bool isPlayerChanged(const NetPlayer& player) const { return player.dwFlags != 0; }
    virtual StringA getRandomNavalType(bool bForBot) const;

    // The respawn prompt in a step; a click routed from the in-game screen.
    void serveRespawnPrompt();
    void respawnOnClick();
    // Escape during play: the network game's own menu (the ship choice,
    // back to the game, or out to the main menu); a network game never
    // pauses, so the mission's pause menu has no place in it.
    void openGameMenu();
    int32_t promptState() const noexcept { return m_nPromptState; }
    float localDeathTime() const noexcept { return m_fLocalDeathTime; }
    // Self-destruction, started and stopped by the scripts.
    void startDeathBar(bool bFast);
    void stopDeathBar();
    uint32_t deathBarStart() const noexcept { return m_nDeathBarStart; }
    // A HUD text of message 94, and a centre text (seconds -1: until replaced).
    void readHudText(const HudText& text);
    void showHint(const StringA& sText, float fSeconds, float2 position, const StringA& sStyle);
    // Turns the camera to a vessel, or to the point without one.
    void focusCameraOnNaval(const float3& vcPoint, CNavalObject* pNaval, int32_t nBlend);
    void destroyPlayerNaval(NetPlayer& player, float fValue);
    void destroyNaval(CNavalObject* pNaval, float fValue);
    // The statistics table: refilled while shown, shown and hidden by scripts.
    void refreshStatTable();
    void showStatTable(bool bShown);
    Gui::TableBox* statTable() const noexcept;
    Gui::Label* statTitle() const noexcept;
    // The table with its title, as the in-game screen shows it; null until built.
    Gui::Widget* statPanel() const noexcept { return m_pStatPanel.Get(); }
    MatchDisplay& display() noexcept { return *m_pDisplay; }
    // Replaces what the mode shows (a test's recorder).
    void setDisplay(std::unique_ptr<MatchDisplay> pDisplay);

    // The network system's hooks.
    void stop() override;
    bool isLocalPlayerDead() const override;
    bool isInGame() const override { return m_bInGame; }
    uint32_t getPlayerCount() const override { return uint32_t(m_players.size()); }
    bool registerPlayer(const net::Address& address) override { return addPlayer(address); }
    void describeScene(NetMissionSetup& setup) const override;
    void fillMissionSetup(NetMissionSetup& setup, const net::Address& to) const override;
    void restoreProfileOptions() override;
    // The remote player whose vessel it is; the server's own player and the
    // bots are the server's.
    net::Address ownerOf(const CAbstract3DObject* pObject) const override;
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

    // A name over a vessel: where on the screen (percent) and in what colour.
    struct PlayerLabel {
        const StringA* pName = nullptr;
        float2 point;
        uint32_t dwColour = 0;
    };
    static constexpr uint32_t kMateLabelColour = 0xFF00FF00;
    static constexpr uint32_t kEnemyLabelColour = 0xFFFF0000;
    static constexpr const char* kLabelStyle = "Hud.Mess";
    // The labels of this frame, as drawPlayerLabel draws them.
    virtual void collectPlayerLabels(std::vector<PlayerLabel>& labels);
    // Whether the in-game screen draws them.
    bool labelsConnected() const noexcept { return m_labelDraw.connected(); }

protected:
    NetGameHost* host() const;
    CRootObject* sceneRoot() const;
    void sendToAll(const net::BitStream& stream);
    void sendTo(const net::BitStream& stream, const net::Address& to);
    void sendToServer(const net::BitStream& stream);
    void applyProfileOptions();
    void leave();
    // The rotation's next mission, fifteen seconds after the match ended.
    void advanceRotation();
    void startMatch();
    // The network HUD text and hooks; the respawn prompt shows at once.
    void setupHud(NetGameHost& host);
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
    // Spawns: the vessel into the scene through its variable and text.
    void addToWorld(CNavalObject* pNaval, const char* pszVariable, const NetScriptText& text);
    // The AI of a vessel a player sails.
    void prepareAIForPlayer(CNavalObject* pNaval);
    void selfDestructionStep(uint32_t now);
    void respawnCountdown();
    // The current profile's totals: one more death, the frag change.
    static void countInProfile(int32_t nFrag);
    // Sends a HUD text to one player, or shows it here for the own one.
    void sendHudText(const NetPlayer& player, const HudText& text);
    void destroyStatTable();
    void writeStatRow(Gui::TableBox& table, uint32_t nRow, const NetPlayer& player);
    // The players sorted by frags, highest first, ties in list order.
    std::vector<const NetPlayer*> playersByFrags(std::vector<const NetPlayer*> players) const;
    // The relevance range of the replicas from the environment's visibility.
    void setViewRange();
    // The name of the player's vessel 10 m above it, when that is in front
    // of the current camera.
    static void addLabel(std::vector<PlayerLabel>& labels, const NetPlayer& player, uint32_t dwColour);
    // Another player's live vessel under the screen's centre, seen by side 0;
    // none through a camera that shows no names.
    const NetPlayer* playerUnderCrossHair(bool bEnemyOnly);
    void connectLabels();

    std::vector<NetPlayer> m_players;
    CNavalObject* m_pLocalNaval = nullptr;
    NetworkSettings m_settings;
    NetProfileOptions m_options;
    float m_fMatchEndTime = -1.0f;
    float m_fLocalDeathTime = 0.0f;
    // The last local death took a vessel (a broken copy is let go at once,
    // so its player's record no longer holds it when the prompt shows).
    bool m_bLostVessel = false;
    uint32_t m_nMatchStart = 0;
    uint32_t m_nLatencyTime = 0;
    int32_t m_nRespawnPoint = 0;
    int32_t m_nBots = 0;
    uint32_t m_dwChangeBits = 0;
    int32_t m_nPromptState = kPromptNone;
    uint32_t m_nDeathBarStart = 0;
    bool m_bDeathBarFast = false;
    std::unique_ptr<MatchDisplay> m_pDisplay;
    RefPtr<Gui::TableBox> m_pStatTable;
    RefPtr<Gui::Label> m_pStatTitle;
    RefPtr<Gui::Widget> m_pStatPanel;
    bool m_bStatShown = false;
    sigc::connection m_statRefresh;
    sigc::connection m_labelDraw;
    std::vector<PlayerLabel> m_labels;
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
