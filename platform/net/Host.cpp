/*
 * Gives the program its side of one UDP peer: it opens and closes the ENet host, queues outgoing
 * packets and hands received ones to the plugins and then to the caller. Startup builds the
 * transport and a slot table of equal size before it starts the service thread, which fills the
 * queue that Receive empties. Index i means the same peer in m_peers and in ENet's peer array.
 * Both threads touch the transport, slots and queue under m_mutex, while plugin callbacks run on
 * the caller's thread with the mutex released.
 */
#include "platform/net/Host.h"

#include "platform/net/HostPeers.h"
#include "platform/net/HostPlugin.h"

#include <enet/enet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace net {

namespace {

void InitTransport()
{
    static const bool bReady = [] {
        const bool bOk = enet_initialize() == 0;
        if (bOk)
            std::atexit(enet_deinitialize);
        return bOk;
    }();
    (void)bReady;
}

// ENet keeps the host in network byte order and the port in host order. Address does the same, as
// GetInternalID shows, so neither is swapped.
ENetAddress ToEnet(const Address& address)
{
    ENetAddress out{};
    out.host = address.ip;
    out.port = address.port;
    return out;
}

} // namespace

Host::Host()
{
    InitTransport();
}

Host::~Host()
{
    // Plugins may be gone already: they are not called again.
    Shutdown(0);
}

bool Host::Startup(uint32_t nMaxConnections, uint16_t port)
{
    // Ends an earlier run first: assigning a new thread to m_thread while the old one is joinable
    // would terminate the program.
    Shutdown(0);
    ENetAddress bind{};
    bind.host = ENET_HOST_ANY;
    bind.port = port;
    // Asking for 32 gives 32 allowed connections and 40 places; asking for 0 gives 1 and 9. The
    // upper bound keeps the sum within ENet's peer id limit.
    const size_t nAllowed = std::clamp<size_t>(nMaxConnections, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID - kHandshakePlaces);
    const size_t nPeers = nAllowed + kHandshakePlaces;
    ENetHost* pHost = enet_host_create(&bind, nPeers, kChannels + 1, 0, 0);
    if (!pHost)
        return false;
    pHost->maximumPacketSize = kMaxPacketBytes;
    pHost->maximumWaitingData = kMaxWaitingBytes;
    enet_socket_set_option(pHost->socket, ENET_SOCKOPT_BROADCAST, 1);
    // ENet takes a plain function pointer, so the lambda can capture nothing and finds its host
    // through the thread-local. Answering 0 leaves the datagram to ENet.
    pHost->intercept = [](ENetHost*, ENetEvent*) -> int {
        return t_pServicingHost ? t_pServicingHost->OnIntercept() : 0;
    };
    {
        std::lock_guard lock(m_mutex);
        m_pHost = pHost;
        m_peers.assign(nPeers, PeerInfo{});
        m_queue.clear();
        m_nQueuedBytes = 0;
        // A limit set earlier is cut to the allowed places: 50 with 32 allowed becomes 32, while 0
        // stays 0.
        m_nMaxIncoming = m_bMaxIncomingSet ? std::min<uint32_t>(m_nMaxIncoming, uint32_t(nAllowed)) : uint32_t(nAllowed);
    }
    m_bStop = false;
    m_thread = std::thread([this] { ServiceLoop(); });
    return true;
}

void Host::StopThread()
{
    // Call this without m_mutex held: the loop locks it on each round, so joining under the lock
    // could wait forever.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void Host::Shutdown(uint32_t nBlockMs)
{
    StopThread();
    std::lock_guard lock(m_mutex);
    if (!m_pHost)
        return;
    for (size_t i = 0; i < m_pHost->peerCount; ++i) {
        ENetPeer& peer = m_pHost->peers[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED)
            enet_peer_disconnect(&peer, kPoliteClose);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nBlockMs);
    auto anyLeft = [this] {
        for (size_t i = 0; i < m_pHost->peerCount; ++i)
            if (m_pHost->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
                return true;
        return false;
    };
    ENetEvent event;
    // The wait below services the socket from this thread, so the datagram hook needs its owner
    // here too.
    t_pServicingHost = this;
    while (anyLeft() && std::chrono::steady_clock::now() < deadline)
        enet_host_service(m_pHost, &event, 10);
    t_pServicingHost = nullptr;
    // With nBlockMs at 0 the loop above never runs, and this flush is what puts the goodbyes on
    // the wire.
    enet_host_flush(m_pHost);
    enet_host_destroy(m_pHost);
    m_pHost = nullptr;
    m_peers.clear();
    m_queue.clear();
    m_nQueuedBytes = 0;
}

bool Host::IsActive() const
{
    std::lock_guard lock(m_mutex);
    return m_pHost != nullptr;
}

bool Host::Connect(const std::string& sHost, uint16_t port, const std::string& sPassword)
{
    const Address address = Address::Resolve(sHost, port);
    std::lock_guard lock(m_mutex);
    if (!m_pHost || !address.IsAssigned())
        return false;
    for (const PeerInfo& info : m_peers)
        if (info.bOutgoing && info.address == address &&
            (info.state == PeerInfo::State::Connecting || info.state == PeerInfo::State::Accepted))
            return true;
    const ENetAddress to = ToEnet(address);
    ENetPeer* pPeer = enet_host_connect(m_pHost, &to, kChannels + 1, 0);
    if (!pPeer)
        return false;
    // ENet chose the place; its slot is reset so nothing of an earlier peer survives. The password
    // waits here until HandleConnectEvent sends it.
    PeerInfo& info = *InfoOf(pPeer);
    info = PeerInfo{};
    info.state = PeerInfo::State::Connecting;
    info.bOutgoing = true;
    info.address = address;
    info.sPassword = sPassword;
    return true;
}

void Host::SetMaximumIncomingConnections(uint32_t n)
{
    std::lock_guard lock(m_mutex);
    // Applies to handshakes still to come: lowering the limit drops nobody already accepted.
    m_nMaxIncoming = n;
    m_bMaxIncomingSet = true;
}

uint32_t Host::GetMaximumIncomingConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_nMaxIncoming;
}

void Host::SetIncomingPassword(const std::string& sPassword)
{
    std::lock_guard lock(m_mutex);
    m_sIncomingPassword = sPassword;
}

std::string Host::GetIncomingPassword() const
{
    std::lock_guard lock(m_mutex);
    return m_sIncomingPassword;
}

void Host::SetOccasionalPing(bool bOn)
{
    std::lock_guard lock(m_mutex);
    m_bOccasionalPing = bOn;
}

std::vector<Address> Host::GetConnectionList() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Address> list;
    for (const PeerInfo& info : m_peers)
        if (info.state == PeerInfo::State::Accepted)
            list.push_back(info.address);
    return list;
}

uint32_t Host::NumberOfConnections() const
{
    return uint32_t(GetConnectionList().size());
}

Address Host::GetSystemAddressFromIndex(uint32_t nIndex) const
{
    std::lock_guard lock(m_mutex);
    // The index counts down only on accepted slots, because && stops at the state check. With
    // slots Free, Accepted, Closing, Accepted, index 1 gives the fourth slot, matching entry 1 of
    // GetConnectionList.
    for (const PeerInfo& info : m_peers)
        if (info.state == PeerInfo::State::Accepted && nIndex-- == 0)
            return info.address;
    return Address::Unassigned();
}

void Host::CloseConnection(const Address& address, bool bNotify, CloseReason reason)
{
    bool bWasAccepted = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pHost)
            return;
        for (size_t i = 0; i < m_peers.size(); ++i) {
            PeerInfo& info = m_peers[i];
            if (info.state == PeerInfo::State::Free || info.address != address)
                continue;
            bWasAccepted = info.state == PeerInfo::State::Accepted;
            ENetPeer* pPeer = &m_pHost->peers[i];
            // Must come before the slot is cleared, as the address is passed by reference from it.
            if (bWasAccepted && !info.bOutgoing)
                NotifyOthers(pPeer, info.address, kIdRemoteDisconnectionNotification);
            if (bNotify) {
                // The slot stays taken until the transport reports the disconnect.
                // HandleDisconnectEvent then frees it without queuing a notice, since the program
                // closed it itself.
                info.state = PeerInfo::State::Closing;
                enet_peer_disconnect(pPeer, PoliteCloseData(reason));
            } else {
                enet_peer_reset(pPeer);
                info = PeerInfo{};
            }
        }
    }
    // Called after the lock is released, so a plugin may call back into the host; m_mutex is not
    // recursive.
    if (bWasAccepted)
        for (HostPlugin* pPlugin : m_plugins)
            pPlugin->OnClosedConnection(address);
}

bool Host::Send(const BitStream& stream, Priority priority, Reliability reliability, uint8_t channel,
                const Address& address, bool bBroadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, channel, address, bBroadcast);
}

bool Host::Send(const uint8_t* pData, size_t nBytes, Priority priority, Reliability reliability, uint8_t channel,
                const Address& address, bool bBroadcast)
{
    (void)priority;
    if (nBytes == 0 || nBytes > kMaxPacketBytes || channel >= kChannels || (!bBroadcast && !address.IsAssigned()))
        return false;
    // The remaining reliability kinds keep flags at 0, which in ENet means unreliable but
    // sequenced: a late packet is dropped rather than delivered out of order.
    uint32_t flags = 0;
    if (reliability == Reliability::Reliable || reliability == Reliability::ReliableOrdered)
        flags = ENET_PACKET_FLAG_RELIABLE;
    else if (reliability == Reliability::Unreliable)
        flags = ENET_PACKET_FLAG_UNSEQUENCED;
    std::lock_guard lock(m_mutex);
    if (!m_pHost)
        return false;
    bool bSent = false;
    for (size_t i = 0; i < m_peers.size(); ++i) {
        const PeerInfo& info = m_peers[i];
        if (info.state != PeerInfo::State::Accepted)
            continue;
        if (bBroadcast ? info.address == address : info.address != address)
            continue;
        // ENet owns a packet once enet_peer_send accepts it, so each peer gets its own and a
        // refused one is destroyed here. Channel 0 is kept for control, so program channels 0 to 3
        // travel as 1 to 4.
        ENetPacket* pPacket = enet_packet_create(pData, nBytes, flags);
        if (pPacket && enet_peer_send(&m_pHost->peers[i], uint8_t(channel + 1), pPacket) == 0)
            bSent = true;
        else if (pPacket)
            enet_packet_destroy(pPacket);
    }
    return bSent || bBroadcast;
}

void Host::UpdatePlugins()
{
    for (HostPlugin* pPlugin : m_plugins)
        pPlugin->Update();
}

bool Host::Receive(Packet& out)
{
    for (;;) {
        Packet packet;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                return false;
            packet = std::move(m_queue.front());
            m_queue.pop_front();
            m_nQueuedBytes -= std::min(m_nQueuedBytes, packet.data.size());
        }
        const uint8_t id = packet.data.empty() ? 0 : packet.data[0];
        for (HostPlugin* pPlugin : m_plugins) {
            if (id == kIdNewIncomingConnection || id == kIdConnectionRequestAccepted)
                pPlugin->OnNewConnection(packet.sender);
            else if (id == kIdDisconnectionNotification || id == kIdConnectionLost)
                pPlugin->OnClosedConnection(packet.sender);
        }
        bool bTaken = false;
        // The first plugin to consume a packet hides it from those attached later.
        for (HostPlugin* pPlugin : m_plugins)
            if (!bTaken && pPlugin->OnReceive(packet))
                bTaken = true;
        if (bTaken)
            continue;
        out = std::move(packet);
        return true;
    }
}

Address Host::GetInternalID() const
{
    std::lock_guard lock(m_mutex);
    Address address;
    if (!m_pHost)
        return address;
    sockaddr_in bound{};
    socklen_t nLength = sizeof(bound);
    if (getsockname(m_pHost->socket, reinterpret_cast<sockaddr*>(&bound), &nLength) != 0)
        return address;
    address.ip = bound.sin_addr.s_addr;
    address.port = ntohs(bound.sin_port);
    return address;
}

uint16_t Host::GetBoundPort() const
{
    return GetInternalID().port;
}

std::vector<std::string> Host::GetLocalIPs()
{
    std::vector<std::string> list;
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return list;
    for (ifaddrs* p = pList; p; p = p->ifa_next) {
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET)
            continue;
        Address address;
        address.ip = reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr;
        if ((ntohl(address.ip) >> 24) == 127)
            continue;
        list.push_back(address.ToString(false));
    }
    freeifaddrs(pList);
    return list;
}

bool Host::Ping(const std::string& sHost, uint16_t port)
{
    const uint32_t now = GetTime();
    // The other side echoes this time unchanged, so the caller can subtract it from the current
    // time to get the round trip.
    return SendUnconnected(Address::Resolve(sHost, port), uint8_t(UnconnectedKind::Ping), &now, sizeof(now));
}

bool Host::AdvertiseSystem(const std::string& sHost, uint16_t port, const void* pData, size_t nBytes)
{
    return SendUnconnected(Address::Resolve(sHost, port), uint8_t(UnconnectedKind::Advertise), pData, nBytes);
}

bool Host::SendUnconnected(const Address& to, uint8_t nKind, const void* pData, size_t nBytes)
{
    if (!to.IsAssigned() || nBytes > 1024)
        return false;
    uint8_t buffer[sizeof(kUnconnectedMagic) + 1 + 1024];
    std::memcpy(buffer, kUnconnectedMagic, sizeof(kUnconnectedMagic));
    buffer[sizeof(kUnconnectedMagic)] = nKind;
    if (nBytes)
        std::memcpy(buffer + sizeof(kUnconnectedMagic) + 1, pData, nBytes);
    ENetBuffer out{};
    out.data = buffer;
    out.dataLength = sizeof(kUnconnectedMagic) + 1 + nBytes;
    const ENetAddress address = ToEnet(to);
    std::lock_guard lock(m_mutex);
    return m_pHost && enet_socket_send(m_pHost->socket, &address, &out, 1) > 0;
}

void Host::AttachPlugin(HostPlugin* pPlugin)
{
    // The host stores the pointer without owning it: the plugin must stay alive until it is
    // detached or the host is no longer used.
    if (!pPlugin || std::find(m_plugins.begin(), m_plugins.end(), pPlugin) != m_plugins.end())
        return;
    m_plugins.push_back(pPlugin);
    pPlugin->OnAttach(*this);
}

void Host::DetachPlugin(HostPlugin* pPlugin)
{
    const auto it = std::find(m_plugins.begin(), m_plugins.end(), pPlugin);
    if (it == m_plugins.end())
        return;
    m_plugins.erase(it);
    pPlugin->OnDetach();
}

} // namespace net
