/*
 * Turns the server's messages into the client's picture of the match and builds the server's scene
 * here. buildMission checks the mission record, loads an empty mission and fills it;
 * setupClientMission lists the own player and asks to join. From then on handlePacket changes
 * records or only notes what has to wait, and clientStep finishes the waiting work. A respawn
 * answer shows the path: handlePacket stores the vessel's id, and clientStep takes control once
 * that vessel's copy exists.
 */
#include "net/CommonNetMode.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "core/Logger.h"
#include "naval/CNavalObject.h"
#include "net/NetGameHost.h"
#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetNames.h"
#include "net/NetScript.h"
#include "net/NetSyncObject.h"
#include "net/NetSystem.h"
#include "platform/net/MessageIds.h"
#include "world/WorldObjectRegistry.h"

namespace Net {

namespace {

constexpr const char* kClientModeLog = "NET\\CommonNetModeClient";
// The mission a client loads to build the server's scene in.
constexpr const char* kEmptyNetworkMission = "empty";

// Each call gives a new stream over the whole packet, id included, so a reader starts at the first
// byte however far another stream was read.
net::BitStream ClientPacketStream(const net::Packet& packet)
{
    return net::BitStream(packet.data.data(), packet.data.size());
}

} // namespace

// A message whose reader fails is dropped before it changes anything, and ids not listed here are
// ignored.
void CommonNetMode::handlePacket(const net::Packet& packet)
{
    const uint8_t id = NetWire::getPacketId(&packet);
    net::BitStream stream = ClientPacketStream(packet);
    switch (id) {
    case net::kIdRemoteDisconnectionNotification:
    case net::kIdRemoteConnectionLost:
    case net::kIdRemoteNewIncomingConnection:
        // All three notices drop the record held under the sender's address, the new connection
        // too, so no old record stays under that address. Without a record nothing is emitted.
        if (NetPlayer* pPlayer = findPlayerByAddress(packet.sender)) {
            removePlayer(*pPlayer);
            signalPlayersChanged.emit();
        }
        return;
    case kMsgRespawn: {
        net::NetworkId networkId = net::kUnassignedNetworkId;
        if (Msg::readRespawnAnswer(stream, networkId))
            m_pendingId = networkId;
        return;
    }
    case kMsgPlayerName: {
        StringA sOld, sNew;
        if (!Msg::readNameChange(stream, sOld, sNew))
            return;
        NetPlayer* pPlayer = findPlayerByName(sOld);
        if (!pPlayer)
            return;
        // The message carries names and no address, so the record is found by the old name. The
        // vessel is renamed only while its player lives.
        pPlayer->sName = sNew;
        if (pPlayer->pNaval && !pPlayer->bDead)
            pPlayer->pNaval->SetName(sNew);
        signalPlayersChanged.emit();
        return;
    }
    case kMsgPlayerValues:
        readPlayerPacket(packet);
        return;
    case kMsgSelfDestruction: {
        net::Address address;
        if (!Msg::readSelfDestruction(stream, address))
            return;
        // On a client this only marks the player dead and breaks the vessel. The frags and deaths
        // come separately as player values, so nothing is counted twice.
        if (NetPlayer* pPlayer = findPlayerByAddress(address))
            killPlayerNaval(*pPlayer);
        return;
    }
    case kMsgMatchOver: {
        bool bWinner = false;
        // onMatchLost calls onMatchWon unless derived rules override it, so here both results end
        // the match the same way.
        if (Msg::readMatchOver(stream, bWinner))
            bWinner ? onMatchWon() : onMatchLost();
        return;
    }
    case kMsgHudText: {
        HudText text;
        if (!Msg::readHudText(stream, text))
            return;
        // A text can be read correctly and still hold a time or place that cannot be drawn, so its
        // values are checked before the display gets them.
        if (!Msg::isShowable(text)) {
            system().refuseServerMessage("a text shown for a time or at a place that is not finite or out of range");
            return;
        }
        readHudText(text);
        return;
    }
    case kMsgRespawnRefused:
        if (Msg::readRespawnRefused(stream))
            onRespawnLimitExceeded();
        return;
    default:
        return;
    }
}

// The flags tell which parts of the packet count. False means it was unreadable or refused; true
// does not promise that a record changed. However many values arrive, the list is signalled once,
// at the end.
bool CommonNetMode::readPlayerPacket(const net::Packet& packet)
{
    net::BitStream stream = ClientPacketStream(packet);
    PlayerValues values;
    if (!Msg::readPlayerValues(stream, values))
        return false;
    // Checked before any value is applied, so a refused packet leaves the clock and the records as
    // they were.
    if ((values.dwFlags & PlayerValues::kMatchClock) && values.nElapsed > PlayerValues::kMaxElapsedMs) {
        system().refuseServerMessage("a match clock past any match's length");
        return false;
    }
    bool bChanged = false;
    if (values.dwFlags & PlayerValues::kMatchClock) {
        // Turns the elapsed time into a start time: stamp 100000 with 30000 elapsed gives 70000.
        // With stamp 1000 and 3000 elapsed the start wraps to 4294965296, and an unsigned
        // subtraction from the clock still gives the right time.
        m_nMatchStart = values.nStamp - values.nElapsed;
        bChanged = true;
    }
    if (values.dwFlags & PlayerValues::kLatencyList)
        for (const PlayerValues::Latency& entry : values.latencies)
            if (NetPlayer* pPlayer = findPlayerByName(entry.sName)) {
                pPlayer->nLatency = entry.nLatency;
                bChanged = true;
            }
    // These are totals that replace the old values, not amounts to add, so a repeated packet does
    // no harm. A name not in the list is skipped.
    if (values.dwFlags & (PlayerValues::kFrags | PlayerValues::kDeaths))
        if (NetPlayer* pPlayer = findPlayerByName(values.sName)) {
            if (values.dwFlags & PlayerValues::kFrags)
                pPlayer->nFrags = values.nFrags;
            if (values.dwFlags & PlayerValues::kDeaths)
                pPlayer->nDeaths = values.nDeaths;
            bChanged = true;
        }
    if (bChanged)
        signalPlayersChanged.emit();
    return true;
}

void CommonNetMode::clientStep(uint32_t now)
{
    // Above 0 the match is over and the step only waits: no prompt, no requests, no taking of
    // vessels. A match that ended at 100.0 is left at the first step after 115.0. The time is
    // reset first, so leave is called once.
    if (m_fMatchEndTime > 0.0f) {
        if (CurrentFrame().fRealTime - m_fMatchEndTime > kRotationDelay) {
            m_fMatchEndTime = -1.0f;
            leave();
        }
        return;
    }
    commonStep(now);
    serveRespawnPrompt();
    // Cleared after sending, so one choice makes one request. The own record keeps its old name
    // here until the server's name message reaches handlePacket.
    if (!m_sPendingName.IsEmpty()) {
        net::BitStream stream;
        Msg::writeNameRequest(stream, capPlayerName(m_sPendingName));
        sendToServer(stream);
        m_sPendingName = StringA();
    }
    if (!m_sPendingNavalType.IsEmpty()) {
        net::BitStream stream;
        Msg::writeNextVessel(stream, m_sPendingNavalType);
        sendToServer(stream);
        // The own record follows, as the server's does: the respawn screen
        // offers the type chosen last, with or without a vessel yet.
        NetPlayer* pOwn = getLocalPlayer();
        // setupClientMission lists the own player under address 0:0, so the record is looked for
        // there when getLocalPlayer finds none.
        if (!pOwn)
            pOwn = findPlayerByAddress(net::Address{0, 0});
        if (pOwn)
            pOwn->sNavalType = m_sPendingNavalType;
        m_sPendingNavalType = StringA();
    }
    if (m_pendingId != net::kUnassignedNetworkId) {
        net::NetworkIdManager* pIds = system().getNetworkIdManager();
        // Without a manager or a known object this is null, and the id stays for the next step.
        auto* pReplica = pIds ? dynamic_cast<NetSyncObject*>(pIds->GetObjectFromId(m_pendingId)) : nullptr;
        // The answer naming a new vessel travels beside the vessel's
        // construction and often arrives first: it waits for its copy.
        if (pReplica) {
            if (auto* pNaval = dynamic_cast<CNavalObject*>(pReplica->GetParentObject());
                pNaval && IsWorldObjectAlive(pNaval))
                takeControlOfNaval(pNaval);
            // Cleared as soon as the object exists, even if it is no vessel or a dead one: control
            // is tried once, not at each step.
            m_pendingId = net::kUnassignedNetworkId;
        }
    }
}

// Any record under the own address or name goes first, so the player is not listed twice. The
// second search must follow the first removal, because removing from the vector can move the
// records a pointer refers to. The new record is listed at once, without waiting for the server's
// answer.
void CommonNetMode::setupClientMission()
{
    const net::Address own = localAddress();
    if (NetPlayer* pOwn = findPlayerByAddress(own))
        removePlayer(*pOwn);
    const StringA sName = profilePlayerName(StringA(own.ToString(false).c_str()));
    if (NetPlayer* pSame = findPlayerByName(sName))
        removePlayer(*pSame);
    NetPlayer player;
    player.sName = sName;
    player.address = net::Address{0, 0};
    player.sNavalType = getRandomNavalType(false);
    m_players.push_back(player);
    net::BitStream stream;
    Msg::writeJoin(stream, player.sName, player.sNavalType);
    sendToServer(stream);
    signalPlayersChanged.emit();
}

// The checks on the environment and the vessel types all come before the empty mission is loaded,
// so a refused record leaves the current scene untouched. False means the game was left, and the
// caller must not go on with this mission.
bool CommonNetMode::buildMission(const NetMissionSetup& setup)
{
    // Logs only the length of the name, not the text the server sent. It returns false so that a
    // check can refuse and return in one statement.
    auto refuse = [this](const char* pszWhy, const StringA& sName) {
        Logger::Instance().Log(Logger::Warning, kClientModeLog, __LINE__, "Mission record refused: %s (%u characters)",
                               pszWhy, unsigned(sName.GetLength()));
        system().leaveBrokenServer("its mission record cannot be built");
        return false;
    };
    if (setup.dwEnvironmentCheck == 0xFFFFFFFFu)
        return refuse("the server has no environment file", setup.sEnvironment);
    if (!isSafeWireName(setup.sEnvironment))
        return refuse("bad environment name", setup.sEnvironment);
    if (setup.navalTypes.empty())
        return refuse("no vessel type", StringA());
    for (const StringA& sType : setup.navalTypes)
        if (!isSafeWireName(sType))
            return refuse("bad vessel type", sType);
    NetGameHost* pHost = host();
    if (!pHost) {
        // Nothing to build the scene in: the rules still run.
        readMissionState(setup);
        return true;
    }
    pHost->loadNetMission(kEmptyNetworkMission);
    NetScriptRunner& script = pHost->script();
    // The script takes the environment's name from this variable, so the text must be set before
    // the run.
    script.setText(NetScripts::kEnvironmentVariable, setup.sEnvironment);
    script.run(NetScripts::kSetEnvironment);
    releasePreloadedNavals();
    for (const StringA& sType : setup.navalTypes) {
        // Making vessels takes time, so input is served before each one. When pumpInput returns
        // true the load is given up, with the scene only partly built.
        if (pHost->pumpInput()) {
            leave();
            return false;
        }
        // A type whose vessel cannot be made is passed over and the load goes on.
        if (CNavalObject* pNaval = createNaval(sType))
            m_preloaded.push_back({sType, pNaval});
    }
    // Pairs each list with its creating script, so islands and then icebergs go through one loop.
    const std::pair<const std::vector<NetMissionSetup::Placed>*, const NetScriptText*> kinds[] = {
        {&setup.islands, &NetScripts::kCreateIsland}, {&setup.icebergs, &NetScripts::kCreateIceberg}};
    for (const auto& [pList, pText] : kinds)
        for (const NetMissionSetup::Placed& placed : *pList) {
            if (pHost->pumpInput()) {
                leave();
                return false;
            }
            // A bad name here costs only this object, while a bad environment or vessel name
            // refuses the whole record.
            if (!isSafeWireName(placed.sName)) {
                Logger::Instance().Log(Logger::Warning, kClientModeLog, __LINE__,
                                       "Scene object with a bad name skipped (%u characters)",
                                       unsigned(placed.sName.GetLength()));
                continue;
            }
            script.setText(NetScripts::kObjectNameVariable, placed.sName + ".xml");
            script.setVector(NetScripts::kPositionVariable, placed.vcPosition);
            script.setVector(NetScripts::kDirectionVariable, placed.vcDirection);
            script.run(*pText);
        }
    readMissionState(setup);
    setupHud(*pHost);
    // Must be set before preloadNavals: the check after it takes a cleared flag on an idle system
    // to mean that the player left meanwhile.
    m_bInGame = true;
    setViewRange();
    preloadNavals();
    // Escape while the missing vessels were made left the game.
    if (system().isIdle() && !m_bInGame)
        return false;
    pHost->endNetMissionLoad();
    return true;
}

} // namespace Net
