#pragma once
#include "platform/net/BitStream.h"
#include "platform/net/MessageIds.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// A peer written on the bare transport, outside the game's own host: it
// speaks the host's handshake itself and then sends whatever bytes it is
// given, so it plays a hostile client (or listens as an honest one). One
// thread services it: the test's, between the server's updates.
class RawPeer {
public:
    // The host's layout: a control channel before the game's four, a
    // handshake record (kind 1, client time, password length and bytes)
    // answered by an acceptance (kind 2) or a refusal (kind 3).
    static constexpr size_t kChannels = 5;
    static constexpr uint8_t kHandshake = 1;
    static constexpr uint8_t kAccept = 2;
    static constexpr uint8_t kRefuse = 3;
    // The goodbye of a polite close; its high half carries the reason.
    static constexpr uint32_t kPoliteClose = 0x4B56;

    RawPeer()
    {
        enet_initialize();
        m_pHost = enet_host_create(nullptr, 1, kChannels, 0, 0);
    }
    ~RawPeer()
    {
        if (m_pPeer && !bDisconnected) {
            enet_peer_reset(m_pPeer);
        }
        if (m_pHost)
            enet_host_destroy(m_pHost);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // Starts connecting to the loopback port; the handshake follows from
    // Service.
    bool Connect(uint16_t port, const std::string& sPassword = std::string())
    {
        if (!m_pHost)
            return false;
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = port;
        m_sPassword = sPassword;
        m_pPeer = enet_host_connect(m_pHost, &to, kChannels, 0);
        return m_pPeer != nullptr;
    }

    // Handles what arrived; keeps the game's packets in order.
    void Service()
    {
        ENetEvent event;
        while (m_pHost && enet_host_service(m_pHost, &event, 0) > 0) {
            switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                SendHandshake();
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                OnReceive(event.channelID, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                bDisconnected = true;
                nDisconnectData = event.data;
                m_pPeer = nullptr;
                break;
            default:
                break;
            }
        }
        if (m_pHost)
            enet_host_flush(m_pHost);
    }

    // Sends on the game's first channel, reliable and in order.
    bool Send(const uint8_t* pData, size_t nBytes)
    {
        if (!m_pPeer || !bAccepted || nBytes == 0)
            return false;
        ENetPacket* pPacket = enet_packet_create(pData, nBytes, ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(m_pPeer, 1, pPacket) != 0) {
            enet_packet_destroy(pPacket);
            return false;
        }
        return true;
    }
    bool Send(const std::vector<uint8_t>& bytes) { return Send(bytes.data(), bytes.size()); }
    bool Send(const net::BitStream& stream) { return Send(stream.GetData(), stream.GetNumberOfBytesUsed()); }
    void Flush()
    {
        if (m_pHost)
            enet_host_flush(m_pHost);
    }

    // The reason a polite close carried (0: none or not polite).
    uint8_t CloseReason() const
    {
        return (nDisconnectData & 0xFFFF) == kPoliteClose ? uint8_t(nDisconnectData >> 16) : 0;
    }
    // The game packets received whose id (after a stamp) is the given one.
    size_t CountOf(uint8_t nId) const
    {
        size_t n = 0;
        for (const auto& packet : received) {
            const size_t nAt = !packet.empty() && packet[0] == net::kIdTimestamp ? 5 : 0;
            n += packet.size() > nAt && packet[nAt] == nId ? 1 : 0;
        }
        return n;
    }

    bool bAccepted = false;
    bool bRefused = false;
    bool bDisconnected = false;
    uint32_t nDisconnectData = 0;
    std::vector<std::vector<uint8_t>> received;

private:
    void SendHandshake()
    {
        net::BitStream stream;
        stream.Write(kHandshake);
        stream.Write(uint32_t(0));
        stream.Write(uint16_t(m_sPassword.size()));
        stream.WriteBytes(m_sPassword.data(), m_sPassword.size());
        ENetPacket* pPacket =
            enet_packet_create(stream.GetData(), stream.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(m_pPeer, 0, pPacket) != 0)
            enet_packet_destroy(pPacket);
    }
    void OnReceive(uint8_t nChannel, const uint8_t* pData, size_t nBytes)
    {
        if (nBytes == 0)
            return;
        if (nChannel == 0) {
            bAccepted = bAccepted || pData[0] == kAccept;
            bRefused = bRefused || pData[0] == kRefuse;
            return;
        }
        received.emplace_back(pData, pData + nBytes);
    }

    ENetHost* m_pHost = nullptr;
    ENetPeer* m_pPeer = nullptr;
    std::string m_sPassword;
};

} // namespace nettest
