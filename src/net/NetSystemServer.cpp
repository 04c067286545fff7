/*
 * Serves the peers of a hosted game and also runs the search for servers, with m_bSearchOnly
 * telling the two apart. A packet is handled here first and then passed to the game mode, except a
 * search request or a connection closed while only searching. Camera reports fill the view table,
 * which serverTick asks what each client needs to be sent. A search goes from request to answer to
 * ping to pong, and the server's record in the session holds its state between those steps.
 */
#include "net/NetSystem.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "edax/FieldKey.h"
#include "environment/CIceberg.h"
#include "environment/CIslandObject.h"
#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetSyncObject.h"
#include "platform/net/MessageIds.h"
#include "platform/os/Files.h"
#include "world/CAbstract3DObject.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>

namespace Net {

namespace {

constexpr const char* kNetServerLog = "NET\\NetSystemServer";

// Game messages go high priority, reliable, on channel 0.
bool SendGame(net::Host& peer, const net::BitStream& stream, const net::Address& to, bool bBroadcast)
{
    return peer.Send(stream, net::Priority::High, net::Reliability::Reliable, 0, to, bBroadcast);
}

// Compares the address text without its port, so a request from another program on this machine
// also counts as its own.
bool IsOwnAddress(const net::Address& sender)
{
    const std::string sText = sender.ToString(false);
    for (const std::string& sLocal : net::Host::GetLocalIPs())
        if (StringA(sLocal.c_str()).CompareNoCase(sText.c_str()) == 0)
            return true;
    return false;
}

} // namespace

void NetSystem::handleServerPacket(const net::Packet& packet, uint32_t now)
{
    const uint8_t id = NetWire::getPacketId(&packet);
    // A machine that only searches hosts no players, so the connection is closed before the game
    // mode can hear of it.
    if (id == net::kIdNewIncomingConnection && m_bSearchOnly) {
        m_pPeer->CloseConnection(packet.sender, false);
        return;
    }
    if (id == kMsgReplicaEvent)
        handlePeerEvent(packet);
    switch (id) {
    case net::kIdNewIncomingConnection:
        sendMissionEnvironment(packet);
        break;
    case net::kIdPong:
        handlePong(packet, now);
        break;
    case net::kIdAdvertiseSystem:
        // The byte after the id tells a request from an answer. A request ends here, whether
        // answered or not; everything else is tried as an answer, which checks its own length.
        if (packet.Length() >= 2 && packet.data[1] == Msg::kSearchRequest) {
            if (!m_bSearchOnly && !IsOwnAddress(packet.sender))
                answerSearch(packet, now);
            return;
        }
        handleSearchAnswer(packet, now);
        break;
    case kMsgGameTime:
        answerGameTime(packet);
        break;
    case kMsgCamera: {
        net::BitStream stream(packet.data.data(), packet.data.size());
        float3 vcCamera;
        if (Msg::readCamera(stream, vcCamera) && m_pViewTable)
            m_pViewTable->report(packet.sender, vcCamera, now);
        break;
    }
    default:
        break;
    }
    if (m_pGameMode && m_role != kNone)
        m_pGameMode->handleServerPacket(packet);
}

void NetSystem::handlePeerEvent(const net::Packet& packet)
{
    if (m_bSearchOnly || !m_pIds || packet.data.empty())
        return;
    net::BitStream stream(packet.data.data(), packet.data.size());
    uint8_t nId = 0;
    net::NetworkId id = net::kUnassignedNetworkId;
    // Byte 0 is the timestamp id, bytes 1 to 4 the stamp, then come the message id and the
    // object's id. The message id is read only to get past it, as the dispatcher has already
    // chosen by it.
    if (packet.data[0] != net::kIdTimestamp || !stream.IgnoreBits(40) || !stream.Read(nId) || !stream.Read(id)) {
        m_guard.refuse(packet.sender, "an event without its stamp or id");
        return;
    }
    // An event for an object gone a moment ago is no lie: it is dropped.
    auto* pReplica = dynamic_cast<NetSyncObject*>(m_pIds->GetObjectFromId(id));
    if (!pReplica)
        return;
    // A null reason means that this sender may send this event; only then does it reach the
    // object.
    if (const char* pszWhy = pReplica->RefusalOf(stream, packet.sender)) {
        m_guard.refuse(packet.sender, pszWhy);
        return;
    }
    pReplica->ReceiveMessage(stream, packet.sender);
}

void NetSystem::dropCutOffPeers()
{
    if (m_cutOff.empty())
        return;
    // Moved into a local list first, so an address added while the game mode handles a departure
    // waits for the next call and cannot disturb this loop.
    const std::vector<net::Address> peers = std::move(m_cutOff);
    m_cutOff.clear();
    for (const net::Address& peer : peers) {
        // As if it had said goodbye: its player leaves the game.
        net::Packet gone;
        gone.sender = peer;
        gone.data = {uint8_t(net::kIdDisconnectionNotification)};
        if (m_pGameMode && m_role == kServer)
            m_pGameMode->handleServerPacket(gone);
    }
}

// The caller has seen at least two bytes, so there is data past the id. The sender's rate is
// looked at only once the request has the right form.
void NetSystem::answerSearch(const net::Packet& packet, uint32_t now)
{
    // Only the game's own request, never longer than the answer, and only
    // as often as a player's searches come.
    if (!SearchAnswers::isRequest(packet.data.data() + 1, packet.data.size() - 1) ||
        !m_searchAnswers.allow(packet.sender, now))
        return;
    NetServerInfo info;
    if (m_pGameMode)
        m_pGameMode->describe(info);
    // Taken from the peer, which holds the password for incoming connections, and set after
    // describe() so that this value stands.
    info.setPassword(StringA(m_pPeer->GetIncomingPassword().c_str()));
    const auto bytes = info.toBytes();
    // The answer goes where the request came from.
    m_pPeer->AdvertiseSystem(packet.sender.ToString(false), packet.sender.port, bytes.data(), bytes.size());
}

void NetSystem::handleSearchAnswer(const net::Packet& packet, uint32_t now)
{
    // The length must match exactly, because the copy below takes kSize bytes starting at the tag.
    // An address already listed is dropped, so repeated answers make no second record and send no
    // second ping.
    if (packet.Length() != 1 + NetServerInfo::kSize || packet.data[1] != NetServerInfo::kTag || !m_pSession ||
        m_pSession->servers().size() >= kMaxServerRecords || findServerRecord(packet.sender))
        return;
    NetServerRecord record;
    record.address = packet.sender;
    std::memcpy(record.info.data(), &packet.data[1], NetServerInfo::kSize);
    // Zero means that no pong is awaited, so a clock that reads 0 is stored as 1.
    record.nPingSent = now ? now : 1;
    m_pSession->servers().push_back(record);
    m_pPeer->Ping(packet.sender.ToString(false), packet.sender.port);
}

void NetSystem::handlePong(const net::Packet& packet, uint32_t now)
{
    // Only the first pong of a listed server counts, as nPingSent is zeroed below. Five bytes are
    // the id and the four-byte time.
    NetServerRecord* pRecord = m_bSearchOnly ? findServerRecord(packet.sender) : nullptr;
    uint32_t nSent = 0;
    if (!pRecord || pRecord->nPingSent == 0 || packet.Length() < 5)
        return;
    std::memcpy(&nSent, &packet.data[1], 4);
    // The pong carries the time its ping left: the round trip ends now.
    const int32_t nTrip = int32_t(now - nSent);
    // The magnitude is kept, so a time just ahead of this clock does not become a huge unsigned
    // ping: sent at 1000 and back at 1045 gives 45, while 1050 against 1045 gives 5.
    pRecord->nPing = uint32_t(nTrip < 0 ? -nTrip : nTrip);
    pRecord->nPingSent = 0;
}

void NetSystem::answerGameTime(const net::Packet& packet)
{
    net::BitStream answer;
    // Stamp and game time are taken together, which is what lets the client add the delay since
    // the stamp in syncedGameTime.
    Msg::writeTimeAnswer(answer, net::GetTime(), CurrentFrame().fGameTime);
    SendGame(*m_pPeer, answer, packet.sender, false);
}

void NetSystem::sendMissionEnvironment(const net::Packet& packet)
{
    if (!m_pSession || !m_pPeer)
        return;
    // Registration comes first: a peer the game mode turns down gets no mission record.
    if (m_pGameMode && !m_pGameMode->registerPlayer(packet.sender))
        return;
    NetMissionSetup setup;
    setup.navalTypes = m_pSession->navalTypes();
    if (m_pGameMode)
        m_pGameMode->describeScene(setup);
    // All ones are the same bits as the -1 given for a file that is missing or empty. A real check
    // value is at most 32767, so the two cannot be confused.
    setup.dwEnvironmentCheck = setup.sEnvironment.IsEmpty()
                                   ? 0xFFFFFFFFu
                                   : uint32_t(environmentChecksum(MakeGameDataPath("ENVIRONMENTS/" + setup.sEnvironment)));
    if (CRootObject* pRoot = CRootObject::Current())
        for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i) {
            // A child of another kind becomes null here, and casting null again gives null, so it
            // ends up in neither list.
            auto* pChild = dynamic_cast<CAbstractInteractiveObject*>(pRoot->GetChild(i));
            std::vector<NetMissionSetup::Placed>* pList = dynamic_cast<CIslandObject*>(pChild) ? &setup.islands
                                                        : dynamic_cast<CIceberg*>(pChild)       ? &setup.icebergs
                                                                                                 : nullptr;
            if (pList)
                pList->push_back(
                    NetMissionSetup::Placed{pChild->GetName(), pChild->GetPosition(), pChild->GetDirection()});
        }
    // Comes after the scene has been gathered, so the game mode fills in this receiver's part with
    // the islands and icebergs already in the record.
    if (m_pGameMode)
        m_pGameMode->fillMissionSetup(setup, packet.sender);
    if (setup.navalTypes.empty()) {
        Logger::Instance().Log(Logger::Warning, kNetServerLog, __LINE__,
                               "No vessel type for the mission record of %s", packet.sender.ToString().c_str());
        return;
    }
    // This only warns: the record is still sent, and it is the client that turns it down.
    if (setup.islands.size() > NetMissionSetup::kMaxIslands || setup.icebergs.size() > NetMissionSetup::kMaxIcebergs ||
        setup.navalTypes.size() > NetMissionSetup::kMaxNavalTypes)
        Logger::Instance().Log(Logger::Warning, kNetServerLog, __LINE__,
                               "The mission has %zu islands, %zu icebergs and %zu vessel types: clients take at most "
                               "%zu, %zu and %zu and will not join",
                               setup.islands.size(), setup.icebergs.size(), setup.navalTypes.size(),
                               NetMissionSetup::kMaxIslands, NetMissionSetup::kMaxIcebergs,
                               NetMissionSetup::kMaxNavalTypes);
    net::BitStream stream;
    setup.write(stream);
    SendGame(*m_pPeer, stream, packet.sender, false);
}

int32_t NetSystem::environmentChecksum(const StringA& sPath)
{
    // Opened as text, so on Windows a CR LF pair is hashed as a single line feed, not as the raw
    // bytes.
    FILE* pFile = os::OpenFile(sPath.View(), "rt");
    if (!pFile)
        return -1;
    std::string sText;
    char buffer[4096];
    for (size_t nRead; (nRead = std::fread(buffer, 1, sizeof(buffer), pFile)) > 0;)
        sText.append(buffer, nRead);
    std::fclose(pFile);
    // The text counts up to its first zero byte.
    const size_t nLength = std::strlen(sText.c_str());
    if (nLength == 0)
        return -1;
    // The mask keeps the result between 0 and 32767, apart from the -1 of a failure: a hash of
    // 0x12348ABC gives 0x0ABC, or 2748.
    return int32_t(APHash(sText.data(), uint32_t(nLength)) & 0x7FFF);
}

void NetSystem::serverTick(uint32_t now)
{
    const uint32_t nCount = uint32_t(m_pPeer->GetConnectionList().size());
    // A changed number of connections may mean that an index now belongs to another client, so
    // every interval starts afresh.
    if (nCount != m_nConnectionCount) {
        m_serializeTimes.fill(now);
        m_nConnectionCount = nCount;
    }
    for (uint32_t i = 0; i < kMaxConnections; ++i) {
        const net::Address client = m_pPeer->GetSystemAddressFromIndex(i);
        // The unsigned difference stays right when the clock wraps. Each index has its own time,
        // so clients come due independently.
        if (!client.IsAssigned() || now - m_serializeTimes[i] < kSerializeInterval)
            continue;
        for (NetSyncObject* pReplica : m_objects) {
            if (!pReplica->GetNetworkIDManager())
                continue;
            // The cast is unchecked: a replica in this list must have a CAbstract3DObject as its
            // parent, or none.
            const auto* pParent = static_cast<const CAbstract3DObject*>(pReplica->GetParent());
            const float3 vcAt = pParent ? pParent->GetPosition() : float3{};
            // Without a parent there is no position, and null says so; passing vcAt would place
            // the object at the origin.
            if (m_pViewTable->isRelevant(client, pParent ? &vcAt : nullptr))
                m_pReplicas->SignalSerializeNeeded(pReplica, client, false);
        }
        m_serializeTimes[i] = now;
    }
    if (m_pGameMode)
        m_pGameMode->serverStep(now);
}

bool NetSystem::searchServers()
{
    const auto request = SearchAnswers::request();
    if (!m_pPeer)
        return false;
    // A server ignores requests from its machine's own network addresses,
    // so the broadcast never finds one on this machine: the loopback probe
    // does.
    const bool bProbed = m_pPeer->AdvertiseSystem("127.0.0.1", m_port, request.data(), request.size());
    // Both requests leave before the results are joined, so a successful probe does not skip the
    // broadcast. True means that at least one was sent, not that a server answered.
    const bool bBroadcast = m_pPeer->AdvertiseSystem("255.255.255.255", m_port, request.data(), request.size());
    return bBroadcast || bProbed;
}

bool NetSystem::searchServer(const StringA& sHost)
{
    const auto request = SearchAnswers::request();
    // An empty host or a missing peer gives false with nothing sent. The host is asked on this
    // machine's own port setting, so the server must listen on the same one.
    return m_pPeer && !sHost.IsEmpty() && m_pPeer->AdvertiseSystem(sHost.c_str(), m_port, request.data(), request.size());
}

} // namespace Net
