/*
 * Lets the network menu search for servers, read the results, join one or host a game, all by
 * driving one network system. ToEntry decodes a found server's raw description for the menu, and
 * ToInfo rebuilds a description from the menu's entry when joining. Joining and hosting both
 * create the game mode first, because the settings are put into it before the connection or the
 * server starts.
 */
#include "app/NetBrowserSeam.h"

#include "net/CommonNetMode.h"
#include "net/NetServerInfo.h"
#include "net/NetSession.h"
#include "net/NetSystem.h"

namespace {

// Passed when the search peer starts; a hosted game brings its own connection count.
constexpr uint32_t kSearchConnections = 8;

// The menu's view of a found server; false when its description does not
// read.
bool ToEntry(const Net::NetServerRecord& record, Gui::NetServerEntry& entry)
{
    Net::NetServerInfo info;
    // Decoding comes before the first write, so an unreadable description leaves the caller's
    // entry unchanged.
    if (!info.fromBytes(record.info.data(), record.info.size()))
        return false;
    entry.sAddress = StringA(record.address.ToString(false).c_str());
    entry.nGameMode = info.nGameMode;
    entry.dwFlags = info.dwFlags;
    entry.nRespawnTime = info.nRespawnTime;
    entry.nMaxFrags = info.nMaxFrags;
    entry.nMaxDeaths = info.nMaxDeaths;
    entry.nMissionMinutes = info.nMissionMinutes;
    entry.nMaxPlayers = info.nMaxPlayers;
    entry.nPlayers = info.nPlayers;
    entry.nMissionId = int32_t(info.nMissionId);
    entry.sName = info.sServerName;
    entry.passwordDigest = info.passwordDigest;
    entry.nPing = record.nPing;
    return true;
}

// The reverse of ToEntry, except for address and ping, which belong to the record and not to the
// description.
Net::NetServerInfo ToInfo(const Gui::NetServerEntry& entry)
{
    Net::NetServerInfo info;
    info.nGameMode = uint8_t(entry.nGameMode);
    info.dwFlags = entry.dwFlags;
    info.nRespawnTime = entry.nRespawnTime;
    info.nMaxFrags = entry.nMaxFrags;
    info.nMaxDeaths = entry.nMaxDeaths;
    info.nMissionMinutes = entry.nMissionMinutes;
    info.nMaxPlayers = entry.nMaxPlayers;
    info.nPlayers = entry.nPlayers;
    info.nMissionId = uint32_t(entry.nMissionId);
    info.sServerName = entry.sName;
    info.passwordDigest = entry.passwordDigest;
    return info;
}

} // namespace

void NetBrowserSeam::init()
{
    m_system.init();
}

void NetBrowserSeam::startSearchPeer()
{
    m_system.startServer(kSearchConnections, true);
}

void NetBrowserSeam::searchLocal()
{
    if (m_sSearchAddress.IsEmpty())
        m_system.searchServers();
    else
        m_system.searchServer(m_sSearchAddress);
}

void NetBrowserSeam::searchHost(const StringA& sHost)
{
    m_system.searchServer(sHost);
}

bool NetBrowserSeam::isSearching() const
{
    // The search peer has the server role too, so the role alone would not tell it from a hosted
    // game; the search-only state does.
    return m_system.getRole() == Net::NetSystem::kServer && m_system.isSearchOnly();
}

void NetBrowserSeam::endSearch()
{
    // With a session there is a game to leave; a bare search peer has none and is simply
    // disconnected.
    if (m_system.getSession())
        m_system.leaveGame(false);
    else
        m_system.disconnect(true);
}

int NetBrowserSeam::serverCount() const
{
    return m_system.getServerCount();
}

// False for an index without a record and also for a record that does not decode, so fewer entries
// may be readable than serverCount reports.
bool NetBrowserSeam::server(int nIndex, Gui::NetServerEntry& entry) const
{
    const Net::NetServerRecord* pRecord = m_system.getServerRecord(nIndex);
    return pRecord && ToEntry(*pRecord, entry);
}

bool NetBrowserSeam::findServerByHost(const StringA& sHost, Gui::NetServerEntry& entry) const
{
    const Net::NetServerRecord* pRecord = m_system.findServerByHost(sHost);
    return pRecord && ToEntry(*pRecord, entry);
}

void NetBrowserSeam::clearServers()
{
    m_system.clearServerRecords();
}

bool NetBrowserSeam::join(const Gui::NetServerEntry& entry, const StringA& sPassword)
{
    m_system.createGameMode(entry.nGameMode);
    // The mode takes on the listed server's settings before connecting. If it is not a
    // CommonNetMode this step is skipped and the connection is still tried.
    if (auto* pMode = dynamic_cast<Net::CommonNetMode*>(m_system.getGameMode()))
        pMode->setSettingsFromServerInfo(ToInfo(entry));
    return m_system.connectToServer(entry.sAddress, sPassword);
}

bool NetBrowserSeam::host(const Gui::HostedGame& game)
{
    m_system.createGameMode(game.nMode);
    auto* pMode = dynamic_cast<Net::CommonNetMode*>(m_system.getGameMode());
    // Unlike join, hosting stops here, since rotation and settings have nowhere to go without a
    // CommonNetMode.
    if (!pMode)
        return false;
    // Emptied before the loop below fills it, so that the rotation holds just the missions of this
    // game.
    pMode->clearRotation();
    Net::NetworkSettings settings;
    settings.serverName = game.sServerName;
    settings.password = game.sPassword;
    settings.respawnTime = game.nRespawnTime;
    settings.maxDeaths = game.nMaxDeaths;
    settings.maxPlayers = game.nMaxPlayers;
    settings.maxFrags = game.nMaxFrags;
    settings.missionTime = game.nMissionMinutes;
    settings.numBots = game.nBots;
    settings.environmentName = game.sEnvironment;
    settings.infinityAmmo = game.bInfiniteAmmo;
    settings.infinityTorpedos = game.bInfiniteTorpedoes;
    settings.realisticTorpedos = game.bRealisticTorpedoes;
    // The choice below stores pointers, not copies, so the lists are kept in members, where they
    // stay in place until the next call of host.
    m_navalTypes = game.navalTypes;
    m_playerShips = game.playerShips;
    m_botShips = game.botShips;
    Net::NetNavalTypeChoice choice;
    choice.pNames = &m_navalTypes;
    choice.pPlayerIndices = m_playerShips.data();
    choice.nPlayerCount = int32_t(m_playerShips.size());
    choice.pBotIndices = m_botShips.data();
    choice.nBotCount = int32_t(m_botShips.size());
    // The choice itself is a local: this address is good only until host returns.
    settings.navalTypes = &choice;
    for (const auto& [sName, nId] : game.rotation)
        pMode->addMissionToRotation(sName, nId);
    pMode->setSettings(settings);
    // The hosting page's port is the game's from now on.
    m_system.setPort(game.nPort);
    m_system.startServer(game.nConnections, false);
    // Success is read from the role the system has after the start: true once it is the authority.
    return m_system.isAuthority();
}

int32_t NetBrowserSeam::fileChecksum(const StringA& sPath) const
{
    return Net::NetSystem::environmentChecksum(sPath);
}
