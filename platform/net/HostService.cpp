/*
 * Runs the service thread's half: it pumps ENet, moves each slot through its states, answers
 * control records and queues what Receive later hands out. An incoming peer goes from Free through
 * AwaitingPassword to Accepted, an outgoing one from Connecting to Accepted; a refusal leads to
 * Closing, and the disconnect frees the slot. ServiceLoop holds m_mutex through each round, and
 * callers in other methods take it first, so the helpers here do not lock: the mutex is not
 * recursive and a second lock would hang.
 */
#include "platform/net/Host.h"

#include "platform/net/HostPeers.h"

#include <enet/enet.h>

#include <chrono>

namespace net {

namespace {

constexpr uint32_t kPingInterval = 2000;

Address FromEnet(const ENetAddress& address)
{
    Address out;
    out.ip = address.host;
    out.port = address.port;
    return out;
}

// The ids below the replica records are the host's own notices, made here
// and never taken from a peer: a peer that sends one is lying.
bool IsProgramMessage(const uint8_t* pData, size_t nBytes)
{
    // The stamp is a marker and 4 bytes, so the real id sits at byte 5. A stamped packet of
    // exactly 5 bytes has no id and is refused. The caller has ruled out empty packets.
    const size_t nAt = pData[0] == kIdTimestamp ? 5 : 0;
    return nBytes > nAt && pData[nAt] >= kIdReplicaConstruction;
}

void WriteAddress(BitStream& stream, const Address& address)
{
    stream.Write(address.ip);
    stream.Write(address.port);
}

} // namespace

Host::PeerInfo* Host::InfoOf(ENetPeer* pPeer)
{
    const size_t nIndex = size_t(pPeer - m_pHost->peers);
    return nIndex < m_peers.size() ? &m_peers[nIndex] : nullptr;
}

ENetPeer* Host::FindAccepted(const Address& address) const
{
    for (size_t i = 0; i < m_peers.size(); ++i)
        if (m_peers[i].state == PeerInfo::State::Accepted && m_peers[i].address == address)
            return &m_pHost->peers[i];
    return nullptr;
}

void Host::ServiceLoop()
{
    t_pServicingHost = this;
    while (!m_bStop) {
        {
            std::lock_guard lock(m_mutex);
            ENetEvent event;
            // A timeout of 0 never waits while the lock is held; the waiting is done by the sleep
            // below, outside the lock, where the program's thread gets its turn.
            while (m_pHost && enet_host_service(m_pHost, &event, 0) > 0)
                HandleEvent(event);
            if (m_pHost) {
                SendPings(GetTime());
                // The time is read again after the events: an older value could lie before a new
                // nConnectedAt, and the unsigned difference would wrap to a huge age.
                DropStaleHandshakes(GetTime());
            }
            if (m_pHost)
                enet_host_flush(m_pHost);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t_pServicingHost = nullptr;
}

void Host::Enqueue(const Address& sender, std::vector<uint8_t> data)
{
    Packet packet;
    packet.sender = sender;
    packet.data = std::move(data);
    // Receive takes the same size off again. The limit is checked by the callers that queue a
    // peer's data, not here, so a connection notice gets in even when the queue is full.
    m_nQueuedBytes += packet.data.size();
    m_queue.push_back(std::move(packet));
}

void Host::HandleEvent(ENetEvent& event)
{
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        HandleConnectEvent(event.peer);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        HandleDisconnectEvent(event.peer, event.data);
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        HandleReceiveEvent(event.peer, event.channelID, event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        break;
    default:
        break;
    }
}

void Host::HandleConnectEvent(ENetPeer* pPeer)
{
    PeerInfo* pInfo = InfoOf(pPeer);
    if (!pInfo)
        return;
    if (pInfo->bOutgoing) {
        // The transport is up: the password goes first.
        BitStream stream;
        stream.Write(uint8_t(ControlKind::Handshake));
        pInfo->nHandshakeSent = GetTime();
        stream.Write(pInfo->nHandshakeSent);
        // The length goes in 16 bits, so a password is cut at 65535 bytes. For a 3-byte one the
        // record is 1 + 4 + 2 + 3 = 10 bytes.
        const uint16_t nLength = uint16_t(std::min<size_t>(pInfo->sPassword.size(), 0xFFFF));
        stream.Write(nLength);
        stream.WriteBytes(pInfo->sPassword.data(), nLength);
        SendControl(pPeer, stream);
        return;
    }
    *pInfo = PeerInfo{};
    pInfo->state = PeerInfo::State::AwaitingPassword;
    pInfo->address = FromEnet(pPeer->address);
    pInfo->nConnectedAt = GetTime();
    KeepOnePlaceFree(pPeer);
}

void Host::KeepOnePlaceFree(ENetPeer* pJoined)
{
    // Connections that never speak must not fill the transport's places:
    // while one is free a newcomer can always start its handshake.
    PeerInfo* pOldest = nullptr;
    ENetPeer* pOldestPeer = nullptr;
    for (size_t i = 0; i < m_pHost->peerCount; ++i) {
        ENetPeer* pPeer = &m_pHost->peers[i];
        if (pPeer->state == ENET_PEER_STATE_DISCONNECTED)
            return;
        PeerInfo& info = m_peers[i];
        // The signed difference orders times across the clock's wrap: 0xFFFFFFF0 minus 0x10 is
        // -32, so the first counts as older.
        if (pPeer != pJoined && info.state == PeerInfo::State::AwaitingPassword &&
            (!pOldest || int32_t(info.nConnectedAt - pOldest->nConnectedAt) < 0)) {
            pOldest = &info;
            pOldestPeer = pPeer;
        }
    }
    if (pOldestPeer) {
        enet_peer_disconnect_now(pOldestPeer, 0);
        *pOldest = PeerInfo{};
    }
}

void Host::DropStaleHandshakes(uint32_t now)
{
    for (size_t i = 0; i < m_peers.size(); ++i) {
        PeerInfo& info = m_peers[i];
        // Unsigned subtraction keeps the age right across the clock's wrap. At 4999 ms the peer
        // stays, at 5000 it goes.
        if (info.state != PeerInfo::State::AwaitingPassword || now - info.nConnectedAt < kHandshakeTimeoutMs)
            continue;
        enet_peer_disconnect_now(&m_pHost->peers[i], 0);
        info = PeerInfo{};
    }
}

void Host::DropFlooder(ENetPeer* pPeer)
{
    PeerInfo* pInfo = InfoOf(pPeer);
    if (!pInfo)
        return;
    // Copied because the slot is cleared before the state and address are used. No event follows
    // enet_peer_disconnect_now, so the loss is announced here.
    const PeerInfo info = *pInfo;
    *pInfo = PeerInfo{};
    enet_peer_disconnect_now(pPeer, 0);
    if (info.state != PeerInfo::State::Accepted)
        return;
    if (!info.bOutgoing)
        NotifyOthers(pPeer, info.address, kIdRemoteConnectionLost);
    Enqueue(info.address, {uint8_t(kIdConnectionLost)});
}

void Host::HandleDisconnectEvent(ENetPeer* pPeer, uint32_t nData)
{
    PeerInfo* pInfo = InfoOf(pPeer);
    if (!pInfo)
        return;
    const PeerInfo info = *pInfo;
    *pInfo = PeerInfo{};
    // A slot that is AwaitingPassword or Closing ends without a notice: the program never heard of
    // it, closed it itself, or already has the refusal in its queue.
    if (info.state == PeerInfo::State::Accepted) {
        const bool bPolite = IsPoliteClose(nData);
        if (!info.bOutgoing)
            NotifyOthers(pPeer, info.address, bPolite ? kIdRemoteDisconnectionNotification : kIdRemoteConnectionLost);
        std::vector<uint8_t> notice{uint8_t(bPolite ? kIdDisconnectionNotification : kIdConnectionLost)};
        // A reason of 2 arrives as 0x24B56: the low half marks the polite close and the shift
        // gives 2. Reason 0 adds no byte, so readers must check the length.
        if (const uint8_t nReason = uint8_t(nData >> 16); bPolite && nReason != 0)
            notice.push_back(nReason);
        Enqueue(info.address, std::move(notice));
    } else if (info.state == PeerInfo::State::Connecting) {
        Enqueue(info.address, {uint8_t(kIdConnectionAttemptFailed)});
    }
}

void Host::HandleReceiveEvent(ENetPeer* pPeer, uint8_t nChannel, const uint8_t* pData, size_t nBytes)
{
    PeerInfo* pInfo = InfoOf(pPeer);
    if (!pInfo || nBytes == 0)
        return;
    if (nChannel == kControlChannel) {
        HandleControl(pPeer, pData, nBytes);
        return;
    }
    if (pInfo->state != PeerInfo::State::Accepted || !IsProgramMessage(pData, nBytes))
        return;
    if (m_nQueuedBytes + nBytes > kMaxQueuedBytes) {
        DropFlooder(pPeer);
        return;
    }
    std::vector<uint8_t> data(pData, pData + nBytes);
    // The stamp starts at byte 1, which is unaligned, hence memcpy. A stamp of 1000 with an offset
    // of 250 becomes 1250; a negative offset works too, since unsigned addition wraps.
    if (data[0] == kIdTimestamp && data.size() >= 5) {
        uint32_t stamp = 0;
        std::memcpy(&stamp, &data[1], 4);
        stamp += uint32_t(pInfo->nClockOffset);
        std::memcpy(&data[1], &stamp, 4);
    }
    m_recorder.Record(data.data(), data.size());
    Enqueue(pInfo->address, std::move(data));
}

void Host::HandleControl(ENetPeer* pPeer, const uint8_t* pData, size_t nBytes)
{
    PeerInfo& info = *InfoOf(pPeer);
    BitStream in(pData, nBytes);
    uint8_t nKind = 0;
    in.Read(nKind);
    const uint32_t now = GetTime();
    switch (ControlKind(nKind)) {
    case ControlKind::Handshake: {
        uint32_t nClientTime = 0;
        uint16_t nLength = 0;
        // The state check lets a peer shake hands once. The claimed length is held against the
        // bits left before the string is allocated, so a short record claiming 65535 bytes is
        // dropped.
        if (info.state != PeerInfo::State::AwaitingPassword || !in.Read(nClientTime) || !in.Read(nLength) ||
            size_t(nLength) * 8 > in.GetNumberOfUnreadBits())
            return;
        std::string sPassword(nLength, '\0');
        if (!in.ReadBytes(sPassword.data(), nLength))
            return;
        uint32_t nIncoming = 0;
        for (const PeerInfo& other : m_peers)
            if (other.state == PeerInfo::State::Accepted && !other.bOutgoing)
                ++nIncoming;
        const bool bPasswordOk = sPassword == m_sIncomingPassword;
        if (bPasswordOk && nIncoming < m_nMaxIncoming) {
            Accept(pPeer, info, nClientTime);
            return;
        }
        const bool bFull = bPasswordOk;
        BitStream refuse;
        refuse.Write(uint8_t(ControlKind::Refuse));
        // 1 says the host is full, 0 that the password is wrong; a wrong password gets 0 even on a
        // full host.
        refuse.Write(uint8_t(bFull ? 1 : 0));
        SendControl(pPeer, refuse);
        info.state = PeerInfo::State::Closing;
        // The later form lets the queued refusal go out first; a plain disconnect would discard
        // it.
        enet_peer_disconnect_later(pPeer, 0);
        return;
    }
    case ControlKind::Accept: {
        uint32_t nEcho = 0, nServerTime = 0;
        if (info.state != PeerInfo::State::Connecting || !in.Read(nEcho) || !in.Read(nServerTime))
            return;
        // Sent at 1000, answered with 5000 and heard at 1100, the round trip is 100 and the offset
        // 1100 - 50 - 5000 = -3950. Their stamp 5000 then reads 1050 here.
        info.nClockOffset = ClockOffset(nEcho, nServerTime, now);
        info.state = PeerInfo::State::Accepted;
        Enqueue(info.address, {uint8_t(kIdConnectionRequestAccepted)});
        return;
    }
    case ControlKind::Refuse: {
        uint8_t nReason = 0;
        if (info.state != PeerInfo::State::Connecting || !in.Read(nReason))
            return;
        // Closing keeps the disconnect that follows from being reported as a second failure.
        info.state = PeerInfo::State::Closing;
        Enqueue(info.address, {uint8_t(nReason ? kIdConnectionAttemptFailed : kIdInvalidPassword)});
        return;
    }
    case ControlKind::TimePing: {
        uint32_t nTheirs = 0;
        if (!in.Read(nTheirs))
            return;
        BitStream pong;
        pong.Write(uint8_t(ControlKind::TimePong));
        pong.Write(nTheirs);
        pong.Write(now);
        SendControl(pPeer, pong);
        return;
    }
    case ControlKind::TimePong: {
        uint32_t nEcho = 0, nTheirs = 0;
        if (info.state == PeerInfo::State::Accepted && in.Read(nEcho) && in.Read(nTheirs))
            info.nClockOffset = ClockOffset(nEcho, nTheirs, now);
        return;
    }
    case ControlKind::Remote: {
        uint8_t nId = 0;
        Address about;
        // Taken only over a connection this host opened, which is also the only direction
        // NotifyOthers sends in.
        if (info.state != PeerInfo::State::Accepted || !info.bOutgoing || !in.Read(nId) || !in.Read(about.ip) ||
            !in.Read(about.port))
            return;
        if (nId < kIdRemoteDisconnectionNotification || nId > kIdRemoteNewIncomingConnection)
            return;
        // The packet names the system it is about, as its sender.
        std::vector<uint8_t> data{nId};
        data.resize(7);
        std::memcpy(&data[1], &about.ip, 4);
        std::memcpy(&data[5], &about.port, 2);
        Enqueue(about, std::move(data));
        return;
    }
    }
}

void Host::Accept(ENetPeer* pPeer, PeerInfo& info, uint32_t nClientTime)
{
    const uint32_t now = GetTime();
    info.state = PeerInfo::State::Accepted;
    // Only one message has come, so half the transport's own round trip stands in for the delay:
    // 9000 - 80 / 2 - 2000 = 6960. The client measures its own from the echoed time.
    info.nClockOffset = int32_t(now - pPeer->roundTripTime / 2 - nClientTime);
    BitStream accept;
    accept.Write(uint8_t(ControlKind::Accept));
    accept.Write(nClientTime);
    accept.Write(now);
    SendControl(pPeer, accept);
    NotifyOthers(pPeer, info.address, kIdRemoteNewIncomingConnection);
    Enqueue(info.address, {uint8_t(kIdNewIncomingConnection)});
}

void Host::NotifyOthers(ENetPeer* pAbout, const Address& about, uint8_t nId)
{
    BitStream stream;
    stream.Write(uint8_t(ControlKind::Remote));
    stream.Write(nId);
    WriteAddress(stream, about);
    for (size_t i = 0; i < m_peers.size(); ++i)
        if (&m_pHost->peers[i] != pAbout && m_peers[i].state == PeerInfo::State::Accepted && !m_peers[i].bOutgoing)
            SendControl(&m_pHost->peers[i], stream);
}

void Host::SendControl(ENetPeer* pPeer, const BitStream& stream)
{
    ENetPacket* pPacket = enet_packet_create(stream.GetData(), stream.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    if (pPacket && enet_peer_send(pPeer, kControlChannel, pPacket) != 0)
        enet_packet_destroy(pPacket);
}

void Host::SendPings(uint32_t now)
{
    if (!m_bOccasionalPing || now - m_nLastPing < kPingInterval)
        return;
    m_nLastPing = now;
    BitStream ping;
    ping.Write(uint8_t(ControlKind::TimePing));
    ping.Write(now);
    for (size_t i = 0; i < m_peers.size(); ++i)
        if (m_peers[i].state == PeerInfo::State::Accepted)
            SendControl(&m_pHost->peers[i], ping);
}

// ENet calls this from inside enet_host_service for each datagram, so m_mutex is already held and
// must not be taken here. Returning 1 tells ENet the datagram is dealt with, 0 lets it parse it as
// its own.
int Host::OnIntercept()
{
    const size_t nHeader = sizeof(kUnconnectedMagic) + 1;
    const uint8_t* pData = m_pHost->receivedData;
    const size_t nBytes = m_pHost->receivedDataLength;
    if (nBytes < nHeader || std::memcmp(pData, kUnconnectedMagic, sizeof(kUnconnectedMagic)) != 0)
        return 0;
    const Address sender = FromEnet(m_pHost->receivedAddress);
    const UnconnectedKind kind = UnconnectedKind(pData[sizeof(kUnconnectedMagic)]);
    const uint8_t* pBody = pData + nHeader;
    const size_t nBody = nBytes - nHeader;
    if (m_nQueuedBytes + nBytes > kMaxQueuedBytes)
        return 1;
    if (kind == UnconnectedKind::Advertise) {
        std::vector<uint8_t> data{uint8_t(kIdAdvertiseSystem)};
        data.insert(data.end(), pBody, pBody + nBody);
        Enqueue(sender, std::move(data));
    } else if (kind == UnconnectedKind::Ping && nBody == 4) {
        // A ping is answered on the spot, past ENet's own queue, and the program never sees it.
        uint8_t reply[nHeader + 4];
        std::memcpy(reply, kUnconnectedMagic, sizeof(kUnconnectedMagic));
        reply[sizeof(kUnconnectedMagic)] = uint8_t(UnconnectedKind::Pong);
        std::memcpy(reply + nHeader, pBody, 4);
        ENetBuffer out{};
        out.data = reply;
        out.dataLength = sizeof(reply);
        enet_socket_send(m_pHost->socket, &m_pHost->receivedAddress, &out, 1);
    } else if (kind == UnconnectedKind::Pong && nBody == 4) {
        std::vector<uint8_t> data{uint8_t(kIdPong)};
        data.insert(data.end(), pBody, pBody + 4);
        Enqueue(sender, std::move(data));
    }
    // Unknown kinds and bodies of the wrong size end here too, unanswered.
    return 1;
}

} // namespace net
