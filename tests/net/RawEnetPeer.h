#pragma once
// A bare transport host on loopback that speaks to the game's hosts byte by
// byte: it can connect and never say a word, take a connection and answer
// the handshake (or not), and send any bytes at all, of any length.
#include "LoopbackPort.h"

#include "platform/net/BitStream.h"
#include "platform/net/Host.h"
#include "platform/net/HostPeers.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nettest {

class RawEnetPeer {
public:
    // A host for nPeers connections on a port (0: any), on loopback.
    explicit RawEnetPeer(size_t nPeers, uint16_t port = 0)
    {
        enet_initialize();
        ENetAddress bind{};
        enet_address_set_host(&bind, "127.0.0.1");
        bind.port = port;
        m_pHost = enet_host_create(&bind, nPeers, net::Host::kChannels + 1, 0, 0);
        if (m_pHost)
            m_pHost->maximumPacketSize = 64 * 1024 * 1024;
    }
    ~RawEnetPeer()
    {
        if (m_pHost)
            enet_host_destroy(m_pHost);
    }
    RawEnetPeer(const RawEnetPeer&) = delete;
    RawEnetPeer& operator=(const RawEnetPeer&) = delete;

    bool ok() const { return m_pHost != nullptr; }
    uint16_t port() const
    {
        ENetAddress bound{};
        return m_pHost && enet_socket_get_address(m_pHost->socket, &bound) == 0 ? bound.port : 0;
    }

    // Starts a transport connection; nothing of the game's is said.
    ENetPeer* connect(uint16_t port)
    {
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = port;
        return enet_host_connect(m_pHost, &to, net::Host::kChannels + 1, 0);
    }

    // One round of the transport: every event goes to onEvent.
    void service(int nWaitMs = 1)
    {
        ENetEvent event;
        while (enet_host_service(m_pHost, &event, enet_uint32(nWaitMs)) > 0) {
            nWaitMs = 0;
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                ++nConnects;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                ++nDisconnects;
            if (onEvent)
                onEvent(event);
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }

    // The game's traffic goes one channel above the host's control channel.
    static bool send(ENetPeer* pPeer, const std::vector<uint8_t>& bytes, uint8_t nChannel = 0, bool bReliable = true)
    {
        return sendOn(pPeer, uint8_t(nChannel + 1), bytes.data(), bytes.size(), bReliable);
    }
    static bool sendControl(ENetPeer* pPeer, const net::BitStream& stream)
    {
        return sendOn(pPeer, net::kControlChannel, stream.GetData(), stream.GetNumberOfBytesUsed(), true);
    }
    // What a joining host says first: its time and the password.
    static bool sendHandshake(ENetPeer* pPeer, const std::string& sPassword)
    {
        net::BitStream stream;
        stream.Write(uint8_t(net::ControlKind::Handshake));
        stream.Write(net::GetTime());
        stream.Write(uint16_t(sPassword.size()));
        stream.WriteBytes(sPassword.data(), sPassword.size());
        return sendControl(pPeer, stream);
    }
    // A server's welcome for a handshake that carried the time nClientTime.
    static bool sendAccept(ENetPeer* pPeer, uint32_t nClientTime, uint32_t nServerTime)
    {
        net::BitStream stream;
        stream.Write(uint8_t(net::ControlKind::Accept));
        stream.Write(nClientTime);
        stream.Write(nServerTime);
        return sendControl(pPeer, stream);
    }
    // The time a handshake record carries; false for any other record.
    static bool readHandshake(const ENetEvent& event, uint32_t& nClientTime)
    {
        if (event.type != ENET_EVENT_TYPE_RECEIVE || event.channelID != net::kControlChannel)
            return false;
        net::BitStream in(event.packet->data, event.packet->dataLength);
        uint8_t nKind = 0;
        return in.Read(nKind) && nKind == uint8_t(net::ControlKind::Handshake) && in.Read(nClientTime);
    }

    // Services until the condition holds or the time is up.
    template <class Condition>
    bool serviceUntil(Condition condition, int nMilliseconds = 3000)
    {
        return WaitUntil([&] {
            service();
            return condition();
        }, nMilliseconds);
    }

    size_t connectedPeers() const
    {
        size_t n = 0;
        for (size_t i = 0; i < m_pHost->peerCount; ++i)
            n += m_pHost->peers[i].state == ENET_PEER_STATE_CONNECTED ? 1 : 0;
        return n;
    }

    ENetHost* host() const { return m_pHost; }

    std::function<void(ENetEvent&)> onEvent;
    int nConnects = 0;
    int nDisconnects = 0;

private:
    static bool sendOn(ENetPeer* pPeer, uint8_t nChannel, const uint8_t* pData, size_t nBytes, bool bReliable)
    {
        // Unreliable goes in unreliable pieces too: the transport would send
        // a long one's pieces reliably otherwise.
        ENetPacket* pPacket = enet_packet_create(
            pData, nBytes, bReliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        if (!pPacket)
            return false;
        if (enet_peer_send(pPeer, nChannel, pPacket) != 0) {
            enet_packet_destroy(pPacket);
            return false;
        }
        return true;
    }

    ENetHost* m_pHost = nullptr;
};

} // namespace nettest
