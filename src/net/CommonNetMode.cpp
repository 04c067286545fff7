/*
 * Keeps what a network match needs whatever its rules: the player list, the settings, the mission
 * rotation and the messages about them. start loads the first mission of the rotation and fits the
 * view range to its fog; stop empties the match again. Players are looked up by address, vessel or
 * name, and the local player's address depends on the role: a placeholder on the authority, the
 * peer's own id on a client. addPlayer, renamePlayer and readMissionState raise
 * signalPlayersChanged, which refreshes the stat table.
 */
#include "net/CommonNetMode.h"

#include "platform/os/Random.h"

#include "config/Dictionary.h"
#include "config/ProfileManager.h"
#include "core/Logger.h"
#include "net/MatchDisplay.h"
#include "net/NetGameHost.h"
#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetNames.h"
#include "net/NetSystem.h"
#include "naval/CNavalObject.h"
#include "config/IEnvironment.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <cstdlib>

namespace Net {

namespace {

constexpr const char* kCommonModeLog = "NET\\CommonNetMode";

// Null without a profile manager or a current profile; the callers then leave the options alone.
CGameOptions* CurrentProfileOptions()
{
    if (!CProfileManager::HasInstance())
        return nullptr;
    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    return pProfile ? &pProfile->GetData().userOptions : nullptr;
}

} // namespace

CommonNetMode::CommonNetMode(NetSystem& system) : NetGameMode(system), m_pDisplay(std::make_unique<MatchDisplay>())
{
    m_statRefresh = signalPlayersChanged.connect(sigc::mem_fun(*this, &CommonNetMode::refreshStatTable));
    // hide_return drops buildMission's result so that it fits a slot that returns nothing.
    system.signalMissionSetup.connect(sigc::hide_return(sigc::mem_fun(*this, &CommonNetMode::buildMission)));
    m_settings.describe(rules(), uint8_t(getModeKind()));
}

CommonNetMode::~CommonNetMode()
{
    // Cut before stop takes the players and the stat table apart, so that no refresh can run
    // halfway through.
    m_statRefresh.disconnect();
    m_labelDraw.disconnect();
    stop();
}

NetGameHost* CommonNetMode::host() const
{
    return system().getGameHost();
}

CRootObject* CommonNetMode::sceneRoot() const
{
    if (NetGameHost* pHost = host())
        return pHost->missionRoot();
    return nullptr;
}

void CommonNetMode::start()
{
    if (m_rotation.empty())
        return;
    // Set before the host is looked up, so the settings name the first mission even when there is
    // no host to load it.
    m_settings.missionId = m_rotation.front().nId;
    NetGameHost* pHost = host();
    if (!pHost)
        return;
    pHost->loadNetMission(m_rotation.front().sName);
    // Follows the load because it reads the environment from the host's mission root.
    setViewRange();
    preloadNavals();
}

// Takes the fog size as the distance beyond which objects need not be sent often. Without a scene,
// an environment or a view table the range stays as it was.
void CommonNetMode::setViewRange()
{
    CRootObject* pRoot = sceneRoot();
    const IEnvironment* pEnvironment = pRoot ? pRoot->GetEnvironment() : nullptr;
    if (pEnvironment && system().getViewTable())
        system().getViewTable()->setRange(pEnvironment->GetFogSize());
}

// Resets the match but leaves the rotation, the settings and the chosen naval type in place, so
// start can run again with them. The destructor calls it too, so it must also work on a mode that
// was never started.
void CommonNetMode::stop()
{
    m_respawnPoints.clear();
    m_joinQueue.clear();
    m_players.clear();
    m_pLocalNaval = nullptr;
    m_pendingId = net::kUnassignedNetworkId;
    m_nLatencyTime = 0;
    m_nMatchStart = 0;
    m_dwChangeBits = 0;
    m_nBots = 0;
    m_nRespawnPoint = 0;
    m_sPendingName = StringA();
    m_fMatchEndTime = -1.0f;
    m_fLocalDeathTime = 0.0f;
    m_nPromptState = kPromptNone;
    m_nDeathBarStart = 0;
    m_bDeathBarFast = false;
    m_bInGame = false;
    m_labelDraw.disconnect();
    destroyStatTable();
    releaseNavalPreview();
    releasePreloadedNavals();
    // Dropping a sigc connection does not disconnect it, so both connections of each watched
    // vessel are cut before the map is cleared.
    for (auto& [pNaval, connections] : m_watched) {
        connections.first.disconnect();
        connections.second.disconnect();
    }
    m_watched.clear();
}

bool CommonNetMode::isLocalPlayerDead() const
{
    const net::Address address = localAddress();
    for (const NetPlayer& player : m_players)
        if (player.address == address)
            return player.bDead;
    // No record of the local player counts as alive.
    return false;
}

void CommonNetMode::setSettings(const NetworkSettings& settings)
{
    m_settings = settings;
    if (m_settings.navalTypes) {
        if (m_settings.navalTypes->pNames)
            system().setNavalTypes(*m_settings.navalTypes->pNames);
        // The list is handed on to the system and the pointer dropped, so the stored settings do
        // not hold on to a list that belongs to the caller.
        m_settings.navalTypes = nullptr;
        logSettings();
    }
    // Needed again after each change of settings, since the assignment above overwrote what the
    // constructor had described.
    m_settings.describe(rules(), uint8_t(getModeKind()));
    applyProfileOptions();
}

void CommonNetMode::setSettingsFromServerInfo(const NetServerInfo& info)
{
    m_settings.takeServerInfo(info);
    m_settings.describe(rules(), uint8_t(getModeKind()));
    applyProfileOptions();
}

void CommonNetMode::applyProfileOptions()
{
    if (CGameOptions* pOptions = CurrentProfileOptions())
        m_options.apply(*pOptions, m_settings);
}

// Counterpart of applyProfileOptions: both go through m_options, and both work on whichever
// profile is current at the time of the call.
void CommonNetMode::restoreProfileOptions()
{
    if (CGameOptions* pOptions = CurrentProfileOptions())
        m_options.restore(*pOptions);
}

void CommonNetMode::logSettings() const
{
    // Spares building the list of types when a notice would not be logged anyway.
    if (Logger::Instance().GetThreshold() > Logger::Notice)
        return;
    StringA sTypes;
    if (system().getSession())
        for (const StringA& sType : system().getSession()->navalTypes())
            sTypes += sType + " ";
    const NetworkSettings& s = m_settings;
    Logger::Instance().Log(Logger::Notice, kCommonModeLog, __LINE__,
                           "Network Settings : mode : %d; friendlyFire : %d; infinityAmmo : %d;\n"
                           "infinityTorpedos : %d; realisticTorpedos : %d; numBots : %d; maxFrags : %d; "
                           "maxDeaths : %d;\nmissionTime : %d; respawnTime : %d; serverName : %s; "
                           "environmentName: %s;\navailable naval types : %s",
                           int(getModeKind()), int(s.friendlyFire), int(s.infinityAmmo), int(s.infinityTorpedos),
                           int(s.realisticTorpedos), int(s.numBots), int(s.maxFrags), int(s.maxDeaths),
                           int(s.missionTime), int(s.respawnTime), s.serverName.c_str(), s.environmentName.c_str(),
                           sTypes.c_str());
}

// Everybody is an enemy of everybody here; the arguments are not looked at, so null or the same
// vessel twice also gives true.
bool CommonNetMode::areEnemies(const CNavalObject* pA, const CNavalObject* pB) const
{
    (void)pA;
    (void)pB;
    return true;
}

// Notes a wish of the local player: kind 0 is a new name, kind 1 a new naval type, and other kinds
// are ignored. Nothing changes in the player's record here; the wish waits in a pending member.
void CommonNetMode::setNavalType(int32_t nKind, const StringA& sType)
{
    if (sType.IsEmpty())
        return;
    const NetPlayer* pOwn = getLocalPlayer();
    if (nKind == 0) {
        // A client's own record carries no address until the server hands
        // it a vessel: the name picked before the first respawn is its too.
        const NetPlayer* pNamed = pOwn || system().isAuthority() ? pOwn : findPlayerByAddress(net::Address{0, 0});
        if (pNamed && pNamed->sName != sType)
            m_sPendingName = sType;
        return;
    }
    // The comparison ignores case, so asking for "Elco" while sailing an "elco" does nothing.
    if (nKind != 1 || (pOwn && pOwn->sNavalType.CompareNoCase(sType.c_str()) == 0))
        return;
    // Only a type of the game's list is ever asked for.
    if (system().getNavalTypeIndex(sType) < 0)
        return;
    m_sPendingNavalType = sType;
    // The notice is shown only to a player who has a vessel now, as only he would see the old type
    // stay on until he respawns.
    if (pOwn && pOwn->pNaval)
        m_pDisplay->addListLine(
            FormatString(TranslatedFormat("Naval type will changed to '%s' on next respawn").c_str(), sType.c_str()));
}

// Offers all types to whichever side asks: a count of 3 gives 0, 1, 2.
std::vector<int32_t> CommonNetMode::getNavalTypeIndices(uint32_t nSide) const
{
    (void)nSide;
    // A negative count is raised to 0 first, since as a size_t it would become a huge length.
    std::vector<int32_t> indices(size_t(std::max(system().getNavalTypeCount(), 0)));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = int32_t(i);
    return indices;
}

StringA CommonNetMode::getRandomNavalType(bool bForBot) const
{
    (void)bForBot;
    const NetSession* pSession = system().getSession();
    // Besides giving a default type, this keeps the modulo below from dividing by zero.
    if (!pSession || pSession->navalTypes().empty())
        return "elco";
    const std::vector<StringA>& types = pSession->navalTypes();
    // The cast comes before the modulo, so even a negative draw gives a valid index.
    return types[size_t(os::Random::Next()) % types.size()];
}

NetPlayer* CommonNetMode::findPlayerByAddress(const net::Address& address)
{
    // An unknown address names nobody: a client knows the others' records
    // but not where they play from, and without its peer it has none itself.
    if (!address.IsAssigned())
        return nullptr;
    for (NetPlayer& player : m_players)
        if (player.address == address)
            return &player;
    return nullptr;
}

NetPlayer* CommonNetMode::findPlayerByNaval(const CNavalObject* pNaval)
{
    if (!pNaval)
        return nullptr;
    for (NetPlayer& player : m_players)
        if (player.pNaval == pNaval)
            return &player;
    return nullptr;
}

// The authority's own player is stored under the placeholder, which means nothing to other
// machines, so his vessel is reported as Unassigned, just like one that nobody plays.
net::Address CommonNetMode::ownerOf(const CAbstract3DObject* pObject) const
{
    if (!pObject)
        return net::Address::Unassigned();
    for (const NetPlayer& player : m_players)
        if (player.pNaval && static_cast<const CAbstract3DObject*>(player.pNaval) == pObject)
            return player.address == kLocalPlaceholder ? net::Address::Unassigned() : player.address;
    return net::Address::Unassigned();
}

NetPlayer* CommonNetMode::findPlayerByName(const StringA& sName)
{
    for (NetPlayer& player : m_players)
        if (player.sName == sName)
            return &player;
    return nullptr;
}

// A client without a peer gets Unassigned, which findPlayerByAddress refuses, so getLocalPlayer
// then returns null.
net::Address CommonNetMode::localAddress() const
{
    if (system().isAuthority())
        return kLocalPlaceholder;
    if (net::Host* pPeer = system().getPeer())
        return pPeer->GetInternalID();
    return net::Address::Unassigned();
}

NetPlayer* CommonNetMode::getLocalPlayer()
{
    return findPlayerByAddress(localAddress());
}

bool CommonNetMode::addPlayer(const net::Address& address)
{
    // One record per address: a second call for the same one changes nothing and raises no signal.
    if (findPlayerByAddress(address))
        return false;
    m_dwChangeBits |= kChangeMatchClock | kChangeLatencyList;
    NetPlayer player;
    player.address = address;
    // The address serves as the name until renamePlayer puts another in its place.
    player.sName = StringA(address.ToString(false).c_str());
    player.sNavalType = getRandomNavalType(false);
    m_players.push_back(player);
    // Everybody's scores go to everybody again, the newcomer included.
    for (NetPlayer& other : m_players)
        other.dwFlags |= NetPlayer::kFragsChanged | NetPlayer::kDeathsChanged;
    // Raised last, when the newcomer is in the list and the flags are set, so that listeners see
    // the finished state.
    signalPlayersChanged.emit();
    return true;
}

// Finds the record by identity, not by value, so the argument must be an element of m_players
// itself; a copy removes nothing. The reference is dead after the call. Unlike addPlayer, this
// raises no signal.
void CommonNetMode::removePlayer(const NetPlayer& player)
{
    for (auto it = m_players.begin(); it != m_players.end(); ++it)
        if (&*it == &player) {
            m_players.erase(it);
            // The erase may invalidate the iterator, so the loop must not go on.
            return;
        }
}

void CommonNetMode::renamePlayer(const StringA& sNewName, const net::Address& address)
{
    if (!address.IsAssigned() || sNewName.IsEmpty())
        return;
    NetPlayer* pPlayer = findPlayerByAddress(address);
    if (!pPlayer)
        return;
    // Cut first, so that the name with its counter still fits a message.
    const StringA sBase = capPlayerName(sNewName);
    StringA sCandidate = sBase;
    // Counts up until the name is free: with "Wolf" and "Wolf1" taken, the result is "Wolf2",
    // because the number is put on the base each time. The player's own record does not block a
    // name, so he can keep the one he has.
    for (int nSuffix = 1;; ++nSuffix) {
        const NetPlayer* pOther = findPlayerByName(sCandidate);
        if (!pOther || pOther == pPlayer)
            break;
        sCandidate = FormatString("%s%d", sBase.c_str(), nSuffix);
    }
    // Reached with the same name when, for instance, "Wolf1" asks for "Wolf" while that is taken;
    // nothing is then sent.
    if (sCandidate == pPlayer->sName)
        return;
    if (pPlayer->pNaval)
        broadcastHudText(FormatString(TranslatedFormat("'%s' change name to '%s'").c_str(), pPlayer->sName.c_str(), sCandidate.c_str()));
    net::BitStream stream;
    Msg::writeNameChange(stream, pPlayer->sName, sCandidate);
    sendToAll(stream);
    // The record changes only now, because both messages above still need the old name.
    pPlayer->sName = sCandidate;
    signalPlayersChanged.emit();
}

void CommonNetMode::broadcastHudText(const StringA& sText)
{
    HudText text;
    text.nKind = HudText::kListLine;
    text.sText = sText;
    net::BitStream stream;
    Msg::writeHudText(stream, text);
    sendToAll(stream);
}

// Like the other two senders, it drops the message silently when there is no active peer. The
// unassigned address with the final true makes it a broadcast, where sendTo names one receiver and
// passes false.
void CommonNetMode::sendToAll(const net::BitStream& stream)
{
    if (net::Host* pPeer = system().getPeer(); pPeer && pPeer->IsActive())
        pPeer->Send(stream, net::Priority::High, net::Reliability::Reliable, 0, net::Address::Unassigned(), true);
}

void CommonNetMode::sendTo(const net::BitStream& stream, const net::Address& to)
{
    if (net::Host* pPeer = system().getPeer(); pPeer && pPeer->IsActive())
        pPeer->Send(stream, net::Priority::High, net::Reliability::Reliable, 0, to, false);
}

// Takes the peer's first connection to be the server, which holds on a client but not on the
// authority.
void CommonNetMode::sendToServer(const net::BitStream& stream)
{
    if (net::Host* pPeer = system().getPeer(); pPeer && pPeer->IsActive())
        pPeer->Send(stream, net::Priority::High, net::Reliability::Reliable, 0, pPeer->GetSystemAddressFromIndex(0),
                    false);
}

void CommonNetMode::addMissionToRotation(const StringA& sName, int32_t nId)
{
    if (sName.IsEmpty() || nId == -1)
        return;
    // Either a known id or a known name is enough to refuse the entry. Names thus stay unique,
    // which nextInRotation relies on when it looks up the current mission by name.
    for (const NetMissionEntry& entry : m_rotation)
        if (entry.nId == nId || entry.sName == sName)
            return;
    m_rotation.push_back({nId, sName});
}

const NetMissionEntry* CommonNetMode::nextInRotation(const StringA& sCurrent) const
{
    for (size_t i = 0; i < m_rotation.size(); ++i)
        if (m_rotation[i].sName == sCurrent)
            return &m_rotation[(i + 1) % m_rotation.size()];
    // Null tells the caller that the current mission is not in the rotation, or that the rotation
    // is empty.
    return nullptr;
}

void CommonNetMode::leave()
{
    system().leaveGame(true);
}

void CommonNetMode::writeMissionState(NetMissionSetup& setup, const net::Address& to) const
{
    // The receiver learns the others; his own record he makes himself.
    for (const NetPlayer& player : m_players) {
        if (player.address == to)
            continue;
        NetMissionSetup::Player out;
        out.sName = player.sName;
        const int nIndex = system().getNavalTypeIndex(player.sNavalType);
        // The index travels in one byte and kNoType is reserved, so an unknown type or an index
        // that does not fit below it is sent as no type.
        out.nTypeIndex = nIndex < 0 || nIndex >= NetMissionSetup::kNoType ? NetMissionSetup::kNoType : uint8_t(nIndex);
        out.nFrags = player.nFrags;
        out.nDeaths = player.nDeaths;
        setup.players.push_back(out);
    }
}

// Replaces the whole list with the one received; a record this client already had of itself goes
// too.
void CommonNetMode::readMissionState(const NetMissionSetup& setup)
{
    m_players.clear();
    for (const NetMissionSetup::Player& in : setup.players) {
        // The record says nothing of where the others play from: their
        // address stays unknown, never the zero address that marks this
        // client's own record before its first vessel.
        NetPlayer player;
        player.address = net::Address::Unassigned();
        player.sName = in.sName;
        // The index is resolved against the list that came in the same setup, and checked against
        // its length. Otherwise the type stays empty.
        if (in.nTypeIndex != NetMissionSetup::kNoType && in.nTypeIndex < setup.navalTypes.size())
            player.sNavalType = setup.navalTypes[in.nTypeIndex];
        player.nFrags = in.nFrags;
        player.nDeaths = in.nDeaths;
        m_players.push_back(player);
    }
    // One signal for the whole list, so the stat table is not refreshed for each player.
    signalPlayersChanged.emit();
}

void CommonNetMode::describeScene(NetMissionSetup& setup) const
{
    setup.sEnvironment = environmentFileName(m_settings.environmentName);
}

// Adds only the players; the environment is filled in separately by describeScene.
void CommonNetMode::fillMissionSetup(NetMissionSetup& setup, const net::Address& to) const
{
    writeMissionState(setup, to);
}

} // namespace Net
