/*
 * Runs the authority's side of a network match, plus the mission setup and the won-match ending
 * that clients share. Client messages become changes to m_players or entries in m_joinQueue, and
 * serverStep works through them: it sends what changed, tests for the end of the match, then takes
 * one join event. m_fMatchEndTime steers it all: above zero the match is over and a step just
 * waits for the rotation delay. setupServerMission has to fill the join queue before stepping
 * begins, because a step that finds it empty while the mission is loading starts the match.
 */
#include "net/CommonNetMode.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "core/Logger.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "net/MatchDisplay.h"
#include "net/NetGameHost.h"
#include "net/NetMessages.h"
#include "net/NetNames.h"
#include "net/NetScript.h"
#include "net/NetSyncObject.h"
#include "net/NetSystem.h"
#include "platform/net/MessageIds.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

namespace Net {

namespace {

constexpr const char* kServerModeLog = "NET\\CommonNetModeServer";

// The stream covers the packet from its first byte, id included, so the Msg readers are handed the
// whole message.
net::BitStream ServerPacketStream(const net::Packet& packet)
{
    return net::BitStream(packet.data.data(), packet.data.size());
}

// Searches the replica list for the one whose parent is this vessel. A vessel without a replica
// yields kUnassignedNetworkId, which the respawn answer then carries as it is.
net::NetworkId ReplicaIdOf(NetSystem& system, const CNavalObject* pNaval)
{
    for (NetSyncObject* pReplica : system.getObjectList())
        if (pReplica->GetParentObject() == pNaval)
            return pReplica->GetNetworkID();
    return net::kUnassignedNetworkId;
}

} // namespace

// The sender is looked up once, before the switch, and may be null, since a join or a rename can
// come from an address that has no player yet. Cases that act on the player's state test it first.
// A message whose reader returns false is dropped without an answer, and so is an unknown id.
void CommonNetMode::handleServerPacket(const net::Packet& packet)
{
    const uint8_t id = NetWire::getPacketId(&packet);
    net::BitStream stream = ServerPacketStream(packet);
    NetPlayer* pSender = findPlayerByAddress(packet.sender);
    switch (id) {
    case net::kIdDisconnectionNotification:
    case net::kIdConnectionLost: {
        if (!pSender)
            return;
        // Copied because the broadcast needs the name after removePlayer has taken the record
        // away.
        const StringA sName = pSender->sName;
        // The vessel goes while the record still links it to its player, as onNavalDestroyed looks
        // the player up by vessel.
        if (pSender->pNaval && !pSender->bDead)
            destroyPlayerNaval(*pSender, kLeaveDamage);
        removePlayer(*pSender);
        broadcastHudText(FormatString(TranslatedFormat("'%s' was quit").c_str(), sName.c_str()));
        signalPlayersChanged.emit();
        return;
    }
    case kMsgRespawn: {
        if (!pSender || !Msg::readRespawnRequest(stream))
            return;
        // The limit compares deaths already suffered: with maxDeaths at 3, a player with 2 deaths
        // is let in and one with 3 is refused.
        if (pSender->nDeaths >= m_settings.maxDeaths) {
            net::BitStream refusal;
            Msg::writeRespawnRefused(refusal);
            sendTo(refusal, packet.sender);
            return;
        }
        if (pSender->pNaval && !pSender->bDead) {
            // Still afloat: the client is told its vessel again.
            net::BitStream answer;
            Msg::writeRespawnAnswer(answer, ReplicaIdOf(system(), pSender->pNaval));
            sendTo(answer, packet.sender);
            return;
        }
        // Nothing spawns here. The vessel is obtained when processJoinQueue reaches this event.
        queueJoin({NetJoinEvent::kRemote, packet.sender, nullptr});
        return;
    }
    case kMsgPlayerName: {
        StringA sName;
        if (Msg::readNameRequest(stream, sName))
            renamePlayer(sName, packet.sender);
        return;
    }
    case kMsgPlayerValues: {
        uint16_t nLatency = 0;
        // 0xFFFF is not accepted as a latency, and sendPlayerValues likewise caps what it sends at
        // 0xFFFE.
        if (pSender && Msg::readLatencyReport(stream, nLatency) && nLatency != 0xFFFF)
            pSender->nLatency = nLatency;
        return;
    }
    case kMsgSelfDestruction: {
        if (!pSender || !Msg::readSelfDestructionRequest(stream))
            return;
        net::BitStream notice;
        Msg::writeSelfDestruction(notice, packet.sender);
        // Sent before the kill, so that clients are told of the self-destruction ahead of any
        // message the kill leads to.
        sendToAll(notice);
        killPlayerNaval(*pSender);
        return;
    }
    case kMsgJoin: {
        StringA sName, sType;
        if (!Msg::readJoin(stream, sName, sType))
            return;
        renamePlayer(sName, packet.sender);
        // Looked up again, because pSender was read before renamePlayer and is null here for a
        // newcomer.
        NetPlayer* pPlayer = findPlayerByAddress(packet.sender);
        if (!pPlayer)
            return;
        // Only a type of the game's list is kept: the name is later handed
        // to the vessel creator.
        if (system().getNavalTypeIndex(sType) >= 0)
            pPlayer->sNavalType = sType;
        else
            Logger::Instance().Log(Logger::Warning, kServerModeLog, __LINE__, "Vessel type refused from %s",
                                   packet.sender.ToString().c_str());
        // A refused type does not refuse the player: it keeps the type its record had and is
        // announced all the same.
        broadcastHudText(FormatString(TranslatedFormat("'%s' connected to server").c_str(), pPlayer->sName.c_str()));
        signalPlayersChanged.emit();
        return;
    }
    case kMsgNextVessel: {
        StringA sType;
        // Takes effect at the next spawn, where handleJoinEvent reads sNavalType. The vessel now
        // afloat stays as it is.
        if (pSender && Msg::readNextVessel(stream, sType) && system().getNavalTypeIndex(sType) >= 0)
            pSender->sNavalType = sType;
        return;
    }
    default:
        return;
    }
}

// Keeps events in order of arrival and drops one equal to an event still waiting, so a client that
// repeats its respawn request gets one vessel and not several.
void CommonNetMode::queueJoin(const NetJoinEvent& event)
{
    for (const NetJoinEvent& queued : m_joinQueue)
        if (queued == event)
            return;
    m_joinQueue.push_back(event);
}

// Handles at most one event per call, which spreads the costly vessel creation over several steps.
// The match starts on a call that finds the queue empty while the host is still loading: with
// three bots queued and nothing added meanwhile, three calls bring them in and the fourth starts
// the match.
void CommonNetMode::processJoinQueue()
{
    if (m_joinQueue.empty()) {
        NetGameHost* pHost = host();
        if (pHost && pHost->isMissionLoading() && system().isAuthority())
            startMatch();
        return;
    }
    // Copied and popped before handling, since a reference to the front would die with the pop.
    const NetJoinEvent event = m_joinQueue.front();
    m_joinQueue.pop_front();
    handleJoinEvent(event);
}

// The caller must have checked that a host exists. The clock bit set here is served by
// sendPlayerValues, which has already run in this step, so clients get the clock in the next one.
void CommonNetMode::startMatch()
{
    m_dwChangeBits |= kChangeMatchClock;
    m_nMatchStart = net::GetTime();
    NetGameHost* pHost = host();
    // The server's own player starts without a vessel, as a joining one.
    setupHud(*pHost);
    pHost->endNetMissionLoad();
    pHost->showNetRespawnScreen();
}

// The three kinds share one path: find the player's record, obtain a vessel of its type, link the
// two, then spawn. The link must come before the spawn, because attachNaval finds the player by
// vessel to name it. When no vessel can be had, an own or remote record is left unchanged, while a
// bot is marked dead.
void CommonNetMode::handleJoinEvent(const NetJoinEvent& event)
{
    CNavalObject* pNaval = nullptr;
    switch (event.nKind) {
    case NetJoinEvent::kOwn: {
        // m_pLocalNaval, when set, leads to the player that holds it; otherwise the placeholder
        // address marks the server's own player.
        NetPlayer* pPlayer = m_pLocalNaval ? findPlayerByNaval(m_pLocalNaval) : findPlayerByAddress(kLocalPlaceholder);
        pNaval = obtainNaval(pPlayer ? pPlayer->sNavalType : getRandomNavalType(false));
        if (pPlayer && pNaval) {
            pPlayer->pNaval = pNaval;
            pPlayer->bDead = false;
        }
        spawnLocalNaval(pNaval);
        m_pLocalNaval = nullptr;
        break;
    }
    case NetJoinEvent::kRemote: {
        NetPlayer* pPlayer = findPlayerByAddress(event.address);
        pNaval = obtainNaval(pPlayer ? pPlayer->sNavalType : getRandomNavalType(false));
        if (pPlayer && pNaval) {
            pPlayer->pNaval = pNaval;
            pPlayer->bDead = false;
        }
        spawnPlayerNaval(pNaval, event.address);
        break;
    }
    default: {
        // An event with no previous vessel, or with one that no player holds, makes a new bot.
        // Otherwise the bot keeps its record, and so its name, score and type.
        NetPlayer* pBot = event.pPrevious ? findPlayerByNaval(event.pPrevious) : nullptr;
        if (!pBot) {
            const StringA sType = getRandomNavalType(true);
            pNaval = obtainNaval(sType);
            // Raised before the name is made, so a count of 2 makes the next bot "Bot3".
            ++m_nBots;
            NetPlayer bot;
            bot.address = net::Address::Unassigned();
            bot.sName = FormatString("Bot%d", int(m_nBots));
            bot.pNaval = pNaval;
            bot.bDead = pNaval == nullptr;
            bot.sNavalType = sType;
            m_players.push_back(bot);
            // All players are marked, not just the bot, so the next sendPlayerValues sends
            // everyone's score and deaths again.
            for (NetPlayer& player : m_players)
                player.dwFlags |= NetPlayer::kFragsChanged | NetPlayer::kDeathsChanged;
        } else {
            pNaval = obtainNaval(pBot->sNavalType);
            pBot->pNaval = pNaval;
            pBot->bDead = pNaval == nullptr;
        }
        spawnBotNaval(pNaval);
        break;
    }
    }
    if (pNaval) {
        if (NetPlayer* pPlayer = findPlayerByNaval(pNaval))
            pNaval->SetName(pPlayer->sName);
        if (INavalAI* pAI = pNaval->GetAI(); pAI && host())
            pAI->Update(host()->frameStep());
    }
    signalPlayersChanged.emit();
}

// sendPlayerValues runs before checkMatchOver, so the scores that decide a match are sent ahead of
// its result. Joins come last and are skipped once the match is over, which keeps new vessels out
// of a finished match. From then on a step does nothing but wait for kRotationDelay to pass.
void CommonNetMode::serverStep(uint32_t now)
{
    const float fRealTime = CurrentFrame().fRealTime;
    if (m_fMatchEndTime > 0.0f) {
        if (fRealTime - m_fMatchEndTime > kRotationDelay)
            advanceRotation();
        return;
    }
    commonStep(now);
    // The boundary is sampled, not tested in each step: a step at 5002 makes the test, one at 5003
    // does not.
    if (now % 1000 < 3)
        if (NetPlayer* pOwn = getLocalPlayer(); pOwn && !pOwn->bDead && pOwn->pNaval &&
                                                 IsWorldObjectAlive(pOwn->pNaval)) {
            const float3 vcAt = pOwn->pNaval->GetPosition();
            // Squares are compared to spare the root, and height is left out, so depth does not
            // count as distance.
            if (vcAt.x * vcAt.x + vcAt.z * vcAt.z > kBoundaryRadiusSquared)
                killPlayerNaval(*pOwn);
        }
    serveRespawnPrompt();
    if (now - m_nLatencyTime >= kLatencyInterval) {
        m_dwChangeBits |= kChangeLatencyList;
        m_nLatencyTime = now;
    }
    if (!m_sPendingName.IsEmpty()) {
        renamePlayer(m_sPendingName, kLocalPlaceholder);
        // The vessel takes the name from the record rather than the one asked for, in case
        // renamePlayer stored a different one.
        if (NetPlayer* pOwn = findPlayerByAddress(kLocalPlaceholder); pOwn && pOwn->pNaval && !pOwn->bDead)
            pOwn->pNaval->SetName(pOwn->sName);
        m_sPendingName = StringA();
    }
    if (!m_sPendingNavalType.IsEmpty()) {
        if (NetPlayer* pOwn = findPlayerByAddress(kLocalPlaceholder))
            pOwn->sNavalType = m_sPendingNavalType;
        m_sPendingNavalType = StringA();
    }
    sendPlayerValues();
    if (!checkMatchOver())
        processJoinQueue();
}

// Match-wide news is driven by m_dwChangeBits, scores by each player's own flags. While there are
// no players the bits stay set and wait for the first one.
void CommonNetMode::sendPlayerValues()
{
    if (m_dwChangeBits != 0 && !m_players.empty()) {
        if (m_dwChangeBits & kChangeMatchClock) {
            net::BitStream clock;
            const uint32_t now = net::GetTime();
            // The elapsed time goes out beside the current time: a start at 10000 and a clock of
            // 25000 give 15000. A match not yet started reports 0.
            Msg::writeMatchClock(clock, now, m_nMatchStart ? now - m_nMatchStart : 0);
            sendToAll(clock);
        }
        if (m_dwChangeBits & kChangeLatencyList) {
            std::vector<PlayerValues::Latency> list;
            // The clamp makes the value fit 16 bits and stay below 0xFFFF: -1 becomes 0 and 70000
            // becomes 65534.
            for (const NetPlayer& player : m_players)
                list.push_back({player.sName, uint16_t(std::clamp(player.nLatency, 0, 0xFFFE))});
            net::BitStream latencies;
            Msg::writeLatencyList(latencies, list);
            sendToAll(latencies);
        }
        m_dwChangeBits = 0;
    }
    bool bSent = false;
    for (NetPlayer& player : m_players) {
        if (!isPlayerChanged(player))
            continue;
        net::BitStream stats;
        // The flag word doubles as the message's field mask, so the change flags of NetPlayer and
        // the bits of PlayerValues must keep equal values.
        Msg::writePlayerStats(stats, player.dwFlags & (PlayerValues::kFrags | PlayerValues::kDeaths), player.sName,
                              player.nFrags, player.nDeaths);
        sendToAll(stats);
        player.dwFlags &= ~uint32_t(NetPlayer::kFragsChanged | NetPlayer::kDeathsChanged);
        bSent = true;
    }
    if (bSent)
        signalPlayersChanged.emit();
}

void CommonNetMode::advanceRotation()
{
    // Zero or less reads as a running match, so this lets serverStep work normally again.
    m_fMatchEndTime = -1.0f;
    NetGameHost* pHost = host();
    const NetMissionEntry* pNext = pHost ? nextInRotation(pHost->missionName()) : nullptr;
    if (!pNext) {
        leave();
        return;
    }
    // A copy, because the entry is still needed after disconnect and stop, which the pointer might
    // not outlive.
    const NetMissionEntry next = *pNext;
    m_settings.missionId = next.nId;
    // The old match is taken down before the new mission loads. preloadNavals has to come last, as
    // it ends by calling setupMission for the new match.
    system().disconnect(false);
    stop();
    pHost->loadNetMission(next.sName);
    setViewRange();
    preloadNavals();
}

// Returns true for a match that has already ended without announcing it again. Either the time
// limit or one player's frags can end it.
bool CommonNetMode::checkMatchOver()
{
    if (m_fMatchEndTime > 0.0f)
        return true;
    // A start of 0 means the clock is not running, so time cannot end the match. The limit is
    // formed in 64 bits: 10 gives 600000, while a 32-bit product would overflow above 35791.
    bool bOver = m_nMatchStart != 0 &&
                 int64_t(net::GetTime() - m_nMatchStart) >= int64_t(m_settings.missionTime) * 60000;
    for (const NetPlayer& player : m_players)
        bOver = bOver || player.nFrags >= m_settings.maxFrags;
    if (!bOver)
        return false;
    const std::vector<size_t> winners = getWinners();
    for (size_t i = 0; i < m_players.size(); ++i) {
        const NetPlayer& player = m_players[i];
        // Bots have no assigned address. They can win, but there is nobody to tell.
        if (!player.address.IsAssigned())
            continue;
        const bool bWinner = std::find(winners.begin(), winners.end(), i) != winners.end();
        if (player.address == kLocalPlaceholder) {
            bWinner ? onMatchWon() : onMatchLost();
            continue;
        }
        net::BitStream over;
        Msg::writeMatchOver(over, bWinner);
        sendTo(over, player.address);
    }
    // A server without its own player still ends the match.
    if (m_fMatchEndTime <= 0.0f)
        onMatchWon();
    return true;
}

// Returns the index of the player with the most frags, or nothing without players. The comparison
// is strict, so a tie goes to the earlier entry: frags of 3, 7 and 7 give index 1.
std::vector<size_t> CommonNetMode::getWinners() const
{
    if (m_players.empty())
        return {};
    size_t nBest = 0;
    for (size_t i = 1; i < m_players.size(); ++i)
        if (m_players[i].nFrags > m_players[nBest].nFrags)
            nBest = i;
    return {nBest};
}

// The end time must be set before the vessels are destroyed. onObjectDestroyed ignores losses
// while it is above zero, so this clearing of the sea counts no deaths and queues no bots.
void CommonNetMode::onMatchWon()
{
    const float fRealTime = CurrentFrame().fRealTime;
    m_fMatchEndTime = system().isAuthority() ? fRealTime : fRealTime - 1.0f;
    // Never 0 or below: that would read as a running match.
    if (m_fMatchEndTime <= 0.0f)
        m_fMatchEndTime = 0.001f;
    for (NetPlayer& player : m_players)
        if (player.pNaval && !player.bDead)
            destroyPlayerNaval(player, kSelfDestructionDamage);
    Logger::Instance().Log(Logger::Notice, kServerModeLog, __LINE__, "MATCH COMPLETED");
    focusCameraOnNaval(float3{}, nullptr, 0);
    m_pDisplay->makeIngameCurrent();
    showHint(TranslatedFormat("MATCH COMPLETED"), -1.0f, float2{50.0f, 8.0f}, "NewMenu.AStamper48");
    showStatTable(true);
}

// A system that is neither authority nor client gets the score table alone.
void CommonNetMode::setupMission()
{
    if (system().isAuthority())
        setupServerMission();
    else if (system().isClient())
        setupClientMission();
    buildStatTable();
}

void CommonNetMode::setupServerMission()
{
    if (net::Host* pPeer = system().getPeer())
        pPeer->SetIncomingPassword(m_settings.password.c_str());
    m_settings.password = StringA();
    if (NetGameHost* pHost = host()) {
        pHost->script().setText(NetScripts::kEnvironmentVariable, environmentFileName(m_settings.environmentName));
        pHost->script().run(NetScripts::kSetEnvironment);
    }
    // Vessels already in the scene get the same watch as created ones, so their loss is noticed
    // and pointers to them are dropped on release.
    if (CRootObject* pRoot = sceneRoot())
        for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i)
            if (auto* pNaval = dynamic_cast<CNavalObject*>(pRoot->GetChild(i)))
                attachNaval(pNaval);
    // Zero stands for "not started" until startMatch sets the clock.
    m_nMatchStart = 0;
    NetPlayer own;
    // The placeholder stands in for a network address and is how later steps find the server's own
    // player.
    own.address = kLocalPlaceholder;
    own.sName = profilePlayerName(
        system().getPeer() ? StringA(system().getPeer()->GetInternalID().ToString(false).c_str()) : StringA());
    own.sNavalType = getRandomNavalType(false);
    m_players.push_back(own);
    // Pushed directly, because these events are all equal and queueJoin would keep just one of
    // them.
    for (int32_t i = 0; i < m_settings.numBots; ++i)
        m_joinQueue.push_back({NetJoinEvent::kBot, net::Address::Unassigned(), nullptr});
    if (m_respawnPoints.size() < 2)
        Logger::Instance().Log(Logger::Notice, kServerModeLog, __LINE__,
                               "Empty respawn points in '%s' mission. Naval's respawns will be in random points",
                               host() ? host()->missionName().c_str() : "");
    signalPlayersChanged.emit();
}

} // namespace Net
