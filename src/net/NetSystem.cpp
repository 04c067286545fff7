/*
 * Runs one machine's side of a network game as server, client or local-network searcher. init
 * builds the peer, id manager, replica manager and session once and resets them on each start;
 * startServer or connectToServer then sets the role that steers update. Each update drains the
 * packets, steps the replicas, ticks the role and flushes the replicas' records, and lastly
 * applies any role change that was asked for. The session keeps the servers found, the vessel
 * types and the early constructions, while m_pending holds local objects waiting to be matched by
 * key and id.
 */
#include "net/NetSystem.h"

#include "net/NetObjectsCreator.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "core/Logger.h"
#include "net/NetGameHost.h"
#include "net/NetMissionSetup.h"
#include "net/NetSyncObject.h"
#include "world/CAbstract3DObject.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Net {

namespace {

constexpr const char* kNetSystemLog = "NET\\NetSystem";
NetSystem* s_pInstance = nullptr;
NetSystem* s_pUpdating = nullptr;

// Marks the system whose update runs, so that the objects its packets make
// take their replicas from it.
class UpdatingScope {
public:
    // Remembers the earlier mark, so an update run inside another one hands it back on leaving.
    explicit UpdatingScope(NetSystem* pSystem) : m_pPrevious(s_pUpdating) { s_pUpdating = pSystem; }
    ~UpdatingScope() { s_pUpdating = m_pPrevious; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    NetSystem* m_pPrevious;
};

} // namespace

NetSystem::NetSystem()
{
    // The system made last becomes the program's instance. Destroying it leaves none, even if an
    // older one is still alive.
    s_pInstance = this;
}

NetSystem::~NetSystem()
{
    // Replicas may outlive the system, and their destructors would otherwise call into its list
    // and replica manager.
    for (NetSyncObject* pReplica : m_objects)
        pReplica->DetachSystem();
    // The release connections capture this, so they must be cut before the system goes.
    clearPending();
    if (m_pPeer) {
        m_pPeer->Shutdown(0);
        // The peer holds the plugins by plain pointer: they are detached before the replica
        // manager is freed, and the peer is freed ahead of it.
        m_pPeer->DetachPlugin(m_pReplicas.get());
        m_pPeer->DetachPlugin(&m_guard);
    }
    m_pGameMode.reset();
    m_pPeer.reset();
    m_pReplicas.reset();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

NetSystem* NetSystem::instance() noexcept
{
    return s_pInstance;
}

NetSystem* NetSystem::updating() noexcept
{
    return s_pUpdating;
}

// Safe to repeat: each part is made if absent, then the state of the previous game is wiped. A
// session filled beforehand or a creator set through setObjectCreator is therefore kept.
void NetSystem::init()
{
    if (!m_pPeer)
        m_pPeer = std::make_unique<net::Host>();
    if (!m_pIds)
        m_pIds = std::make_unique<net::NetworkIdManager>();
    // The plugins and listeners are attached inside this test, so a second init does not attach
    // them twice.
    if (!m_pReplicas) {
        m_pReplicas = std::make_unique<net::ReplicaManager>();
        m_pReplicas->SetNetworkIdManager(m_pIds.get());
        // The guard sees each packet first: a peer over its rate reaches
        // nothing else.
        m_pPeer->AttachPlugin(&m_guard);
        m_pPeer->AttachPlugin(m_pReplicas.get());
        m_pReplicas->SetRefusalListener([this](const net::Address& peer, const char* pszWhy) {
            m_guard.refuse(peer, pszWhy);
        });
        // The peer is just noted here; dropCutOffPeers deals with it after update has emptied the
        // packet queue, not in the middle of a packet.
        m_guard.setCutOffListener([this](const net::Address& peer) { m_cutOff.push_back(peer); });
    }
    if (!m_pSession)
        m_pSession = std::make_unique<NetSession>(*this);
    if (!m_pCreator)
        m_pCreator = std::make_unique<NetObjectsCreator>(*this);
    m_pReplicas->SetReceiveConstructionCB(m_pCreator.get());
    if (!m_pViewTable)
        m_pViewTable = std::make_unique<ClientViewTable>();
    m_pPeer->Shutdown(0);
    m_nConnectionCount = 0;
    // Callers set the role again after a successful start, so a failed one leaves update with
    // nothing to do.
    m_role = kNone;
    clearPending();
    m_refusals.clear();
    m_bLeaveBrokenServer = false;
    m_pReplicas->Clear();
    m_pReplicas->SetAuthority(false);
    m_guard.setEnabled(false);
    m_guard.clear();
    m_cutOff.clear();
    m_pReplicas->SetAutoParticipateNewConnections(true);
    m_pReplicas->SetAutoConstructToNewParticipants(true);
    m_pReplicas->SetDefaultScope(true);
}

void NetSystem::setObjectCreator(std::unique_ptr<net::ReceiveConstructionInterface> pCreator)
{
    m_pCreator = std::move(pCreator);
    // The manager keeps a plain pointer and the old creator has just been freed, so it must get
    // the new one at once.
    if (m_pReplicas)
        m_pReplicas->SetReceiveConstructionCB(m_pCreator.get());
}

void NetSystem::startServer(uint32_t nMaxConnections, bool bSearchOnly)
{
    // A real server needs a game mode to run; a search gets by without one.
    if (!m_pGameMode && !bSearchOnly)
        return;
    nMaxConnections = std::min(nMaxConnections, kMaxConnections);
    init();
    m_pIds->SetIsNetworkIDAuthority(true);
    m_pPeer->SetOccasionalPing(true);
    m_pPeer->SetMaximumIncomingConnections(nMaxConnections);
    // A limit of 0 still opens the peer with one slot, although no incoming connection is then
    // accepted.
    bool bStarted = m_pPeer->Startup(bSearchOnly ? 1 : std::max(nMaxConnections, 1u), m_port);
    // A search may run beside a server on this machine: any port will do
    // to collect the answers.
    if (!bStarted && bSearchOnly)
        bStarted = m_pPeer->Startup(1, 0);
    if (!bStarted) {
        Logger::Instance().Log(Logger::Error, kNetSystemLog, __LINE__, "Network server could not use port %u",
                               unsigned(m_port));
        return;
    }
    m_role = kServer;
    m_bSearchOnly = bSearchOnly;
    // A real server is the one authority: its peers change only what they
    // own, within bounds.
    m_pReplicas->SetAuthority(!bSearchOnly);
    m_guard.setEnabled(!bSearchOnly);
    // Comes after the role and authority are set, so the game mode starts with the server already
    // in place.
    if (m_pSession && !bSearchOnly)
        resetSession();
    // Tested here as well, to spare building the address text when the notice would not be logged.
    if (Logger::Instance().GetThreshold() <= Logger::Notice)
        Logger::Instance().Log(Logger::Notice, kNetSystemLog, __LINE__, "Network server started on %s",
                               m_pPeer->GetInternalID().ToString().c_str());
}

bool NetSystem::connectToServer(const StringA& sHost, const StringA& sPassword)
{
    if (!m_pGameMode)
        return false;
    init();
    m_pIds->SetIsNetworkIDAuthority(false);
    if (!m_pPeer->Startup(1, 0) || !m_pPeer->Connect(sHost.c_str(), m_port, sPassword.c_str()))
        return false;
    // Blocks the caller: the first look is immediate, and each later one sleeps kConnectPollMs and
    // repeats the request. A server that does not answer therefore costs at least (kConnectPolls -
    // 1) * kConnectPollMs.
    for (int nPoll = 0; nPoll < kConnectPolls; ++nPoll) {
        if (nPoll > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kConnectPollMs));
            m_pPeer->Connect(sHost.c_str(), m_port, sPassword.c_str());
        }
        if (!m_pPeer->GetConnectionList().empty()) {
            m_role = kClient;
            m_bSearchOnly = false;
            m_nConnectionCount = 1;
            Logger::Instance().Log(Logger::Notice, kNetSystemLog, __LINE__, "Network client connected to %s:%d",
                                   sHost.c_str(), int(m_port));
            return true;
        }
    }
    Logger::Instance().Log(Logger::Notice, kNetSystemLog, __LINE__, "Network client could't connect to %s:%d",
                           sHost.c_str(), int(m_port));
    return false;
}

void NetSystem::disconnect(bool bShutdown)
{
    if (!m_pPeer)
        return;
    // A shutdown stops the peer itself; without it the connections are closed one by one and the
    // peer stays started, as resetSession needs for a server about to take players.
    if (bShutdown) {
        m_pPeer->Shutdown(kShutdownBlockMs);
        return;
    }
    for (const net::Address& address : m_pPeer->GetConnectionList())
        m_pPeer->CloseConnection(address, true);
}

void NetSystem::stop()
{
    // Without a session there is no game to leave, so closing the peer is enough.
    if (m_pSession)
        leaveGame(false);
    else
        disconnect(true);
}

void NetSystem::createGameMode(int nKind)
{
    if (m_pGameMode)
        m_pGameMode->stop();
    // The old mode is stopped and destroyed before the new one is built, so the two do not exist
    // side by side.
    m_pGameMode.reset();
    m_pGameMode = NetGameMode::create(nKind, *this);
}

void NetSystem::update()
{
    if (m_role == kNone || !m_pPeer)
        return;
    const UpdatingScope scope(this);
    // Read once, so that the server's packet handling, the tick and the view table share one time
    // for the frame.
    const uint32_t now = net::GetTime();
    net::Packet packet;
    // The role is tested before each packet: once handling one has set it to none, as leaveGame
    // does, the rest stay unread.
    while (m_role != kNone && m_pPeer->Receive(packet)) {
        if (packet.data.empty())
            continue;
        if (m_role == kServer)
            handleServerPacket(packet, now);
        else if (NetWire::getPacketId(&packet) == kMsgReplicaEvent)
            handleReplicaMessage(packet);
        else
            handlePacket(packet);
    }
    dropCutOffPeers();
    const float fStep = CurrentFrame().fStep;
    for (NetSyncObject* pReplica : m_objects)
        pReplica->OnFrame(fStep);
    // A server open just for a search has no game to tick, but its plugins are still updated
    // below.
    if (m_role == kServer && !m_bSearchOnly)
        serverTick(now);
    else if (m_role == kClient)
        clientTick(now);
    // The replicas' records of the frame go out once, after its packets.
    if (m_role != kNone && m_pPeer)
        m_pPeer->UpdatePlugins();
    if (m_pViewTable)
        m_pViewTable->age(now);
    actOnRefusals();
    // A role change waits until here so that the frame is not split between two roles; -1 means
    // that none is waiting. Going to none closes the connections but leaves the peer started.
    if (m_nPendingRole >= 0) {
        m_role = Role(m_nPendingRole);
        if (m_role == kNone && m_pPeer)
            for (const net::Address& address : m_pPeer->GetConnectionList())
                m_pPeer->CloseConnection(address, true);
        m_nPendingRole = -1;
    }
}

void NetSystem::leaveGame(bool bReturnToMenu)
{
    // Cleared first, so that an update in progress stops reading packets and skips its ticks.
    m_role = kNone;
    m_bSwitchFlag = false;
    m_nConnectionCount = 0;
    m_nCameraReportTime = 0;
    m_nTimeRequestTime = 0;
    m_nPendingRole = -1;
    m_bHasGameTime = false;
    m_refusals.clear();
    m_bLeaveBrokenServer = false;
    if (m_pGameMode)
        m_pGameMode->stop();
    if (m_pPeer)
        m_pPeer->Shutdown(kShutdownBlockMs);
    // Early constructions belong to the game just left.
    if (m_pSession)
        m_pSession->clearStored();
    clearPending();
    // Comes before the save below, so that the profile is written with its options restored.
    if (m_pGameMode)
        m_pGameMode->restoreProfileOptions();
    if (CProfileManager::HasInstance())
        if (RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile())
            pProfile->Save();
    // Sent last, when the role, the connections and the waiting constructions are already cleared
    // for whoever listens.
    if (bReturnToMenu)
        signalReturnToMenu.emit();
}

// Drops the connected players and restarts the game mode while the role and the peer stay, so the
// server goes on under the same port.
void NetSystem::resetSession()
{
    disconnect(false);
    m_nConnectionCount = 0;
    m_nCameraReportTime = 0;
    m_nTimeRequestTime = 0;
    m_nPendingRole = -1;
    if (m_pGameMode) {
        m_pGameMode->stop();
        m_pGameMode->start();
    }
}

net::Address NetSystem::getServerAddress() const
{
    if (m_role != kClient || !m_pPeer)
        return net::Address::Unassigned();
    return m_pPeer->GetSystemAddressFromIndex(0);
}

NetGameHost* NetSystem::getGameHost() const noexcept
{
    // A host set on this system goes before the program-wide one.
    return m_pHost ? m_pHost : NetGameHost::get();
}

bool NetSystem::getServerGameTime(uint32_t& nStamp, float& fGameTime) const
{
    // Until a game time has come both outputs are left untouched, so the caller must look at the
    // result.
    if (!m_bHasGameTime)
        return false;
    nStamp = m_nGameTimeStamp;
    fGameTime = m_fServerGameTime;
    return true;
}

int NetSystem::getServerCount() const
{
    return m_pSession ? int(m_pSession->servers().size()) : 0;
}

NetServerRecord* NetSystem::getServerRecord(int nIndex)
{
    if (!m_pSession || nIndex < 0 || nIndex >= getServerCount())
        return nullptr;
    // Points into the session's vector: adding or clearing records can make it invalid, so it
    // should not be kept. The same goes for the find methods below.
    return &m_pSession->servers()[size_t(nIndex)];
}

NetServerRecord* NetSystem::findServerRecord(const net::Address& address)
{
    if (!m_pSession || !address.IsAssigned())
        return nullptr;
    for (NetServerRecord& record : m_pSession->servers())
        if (record.address == address)
            return &record;
    return nullptr;
}

const uint8_t* NetSystem::findServerInfo(const net::Address& address)
{
    NetServerRecord* pRecord = findServerRecord(address);
    return pRecord ? pRecord->info.data() : nullptr;
}

NetServerRecord* NetSystem::findServerByHost(const StringA& sHost)
{
    if (!m_pSession || sHost.IsEmpty())
        return nullptr;
    for (NetServerRecord& record : m_pSession->servers())
        if (sHost.CompareNoCase(record.address.ToString(false).c_str()) == 0)
            return &record;
    return nullptr;
}

void NetSystem::clearServerRecords()
{
    if (m_pSession)
        m_pSession->servers().clear();
}

int NetSystem::getNavalTypeCount() const
{
    return m_pSession ? int(m_pSession->navalTypes().size()) : 0;
}

// The index is the position in the list, so the order in which types were added matters. Of names
// equal but for case the first wins; an unknown name or a missing session gives -1.
int NetSystem::getNavalTypeIndex(const StringA& sName) const
{
    if (!m_pSession)
        return -1;
    const std::vector<StringA>& types = m_pSession->navalTypes();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].CompareNoCase(sName.c_str()) == 0)
            return int(i);
    return -1;
}

void NetSystem::addNavalType(const StringA& sName)
{
    // Types may be added before init, which then keeps this session instead of making its own.
    if (!m_pSession)
        m_pSession = std::make_unique<NetSession>(*this);
    m_pSession->navalTypes().push_back(sName);
}

void NetSystem::setNavalTypes(const std::vector<StringA>& types)
{
    if (!m_pSession)
        m_pSession = std::make_unique<NetSession>(*this);
    m_pSession->navalTypes() = types;
}

// Remembers an object until the construction with the same key and id turns up. The pointer is not
// owned: the object's release signal removes the entry, so no dead object can be handed out.
void NetSystem::deferConstruction(const std::array<uint32_t, 3>& key, net::NetworkId id, CAbstract3DObject* pObject)
{
    if (!pObject)
        return;
    PendingConstruction pending;
    pending.key = key;
    pending.id = id;
    pending.pObject = pObject;
    pending.release = pObject->signalRelease.connect([this, pObject] { dropDeferredConstructions(pObject); });
    m_pending.push_back(std::move(pending));
}

CAbstract3DObject* NetSystem::takeDeferredConstruction(const std::array<uint32_t, 3>& key, net::NetworkId id)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        // Key and id must both agree: two objects deferred under one key are told apart by their
        // ids.
        if (it->key != key || it->id != id)
            continue;
        CAbstract3DObject* pObject = it->pObject;
        // From here the object is the caller's concern, and its later release must not search this
        // list.
        it->release.disconnect();
        m_pending.erase(it);
        return pObject;
    }
    return nullptr;
}

void NetSystem::dropDeferredConstructions(CAbstract3DObject* pObject)
{
    // Removes one entry. An object deferred twice has two connections, and each drops one.
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const PendingConstruction& p) { return p.pObject == pObject; });
    if (it == m_pending.end())
        return;
    it->release.disconnect();
    m_pending.erase(it);
}

void NetSystem::clearPending()
{
    for (PendingConstruction& pending : m_pending)
        pending.release.disconnect();
    m_pending.clear();
}

void NetSystem::storeConstructionStream(const net::BitStream& stream, uint32_t nStamp, net::NetworkId id,
                                        net::NetworkIdObject* pExisting, net::ReplicaManager* pManager,
                                        uint32_t nStartOffset, const net::Address& sender)
{
    if (!m_pSession)
        m_pSession = std::make_unique<NetSession>(*this);
    StoredConstruction stored;
    // A copy of its own, because the construction waits beyond the packet it came in. It begins at
    // nStartOffset, so the copy's reading starts at the construction kind.
    stored.stream = stream.CopyFrom(nStartOffset);
    stored.nStamp = nStamp;
    stored.id = id;
    stored.pExisting = pExisting;
    stored.sender = sender;
    stored.pManager = pManager;
    // A full session drops its oldest construction to make room.
    m_pSession->store(std::move(stored));
}

// Finds the early construction that belongs to a deferred object, the oldest first. The result
// points into the session's list: adding others does not move it, but it dies when its entry is
// dropped or the list is cleared.
const StoredConstruction* NetSystem::findConstructionStream(const PendingConstruction& pending) const
{
    if (!m_pSession)
        return nullptr;
    for (const StoredConstruction& stored : m_pSession->stored()) {
        // Read through a copy, so the stored stream keeps its position for when it is handed on.
        net::BitStream probe = stored.stream;
        // Passes over the construction kind to the three key values and the id behind it.
        probe.SetReadOffset(8);
        std::array<uint32_t, 3> key{};
        net::NetworkId id = 0;
        // A stream too short for these fields fails a read and is passed over like one that does
        // not match.
        if (probe.Read(key[0]) && probe.Read(key[1]) && probe.Read(key[2]) && probe.Read(id) && key == pending.key &&
            id == pending.id)
            return &stored;
    }
    return nullptr;
}

} // namespace Net
