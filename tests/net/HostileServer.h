#pragma once
// A game server of the test's own on loopback: it answers the network page's
// search and the joining client's handshake as a real server does, and then
// sends whatever bytes a case asks for, or vanishes without a word.
#include "RawEnetPeer.h"

#include "net/NetServerInfo.h"
#include "net/SearchAnswers.h"

#include <cstring>
#include <string>
#include <vector>

namespace nettest {

class HostileServer {
public:
    explicit HostileServer(uint16_t port) : m_raw(4, port)
    {
        s_pServing = this;
        if (m_raw.ok())
            m_raw.host()->intercept = &HostileServer::Intercept;
        m_raw.onEvent = [this](ENetEvent& event) { OnEvent(event); };
        m_info.sServerName = "Hostile harbour";
        m_info.nMaxPlayers = 8;
        m_info.nMissionMinutes = 20;
    }
    ~HostileServer() { s_pServing = nullptr; }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool ok() const { return m_raw.ok(); }
    void service() { m_raw.service(); }
    // A client past its handshake, until it leaves or is dropped.
    bool hasClient() const { return m_pClient != nullptr; }
    int searchesAnswered() const { return m_nSearches; }
    int clientsLost() const { return m_nLost; }

    // Sends game bytes to the client (reliable unless said otherwise).
    bool send(const std::vector<uint8_t>& bytes, bool bReliable = true)
    {
        return m_pClient && RawEnetPeer::send(m_pClient, bytes, 0, bReliable);
    }
    // Ends the connection politely: the client hears "Server disconnected".
    void close()
    {
        if (m_pClient)
            enet_peer_disconnect(m_pClient, net::kPoliteClose);
        m_pClient = nullptr;
    }
    // Forgets the client without a word, as a server that crashed or lost
    // its network: the client finds out only when its time-out runs.
    void vanish()
    {
        if (m_pClient)
            enet_peer_reset(m_pClient);
        m_pClient = nullptr;
        m_bVanished = true;
    }

private:
    static int Intercept(ENetHost* pHost, ENetEvent*)
    {
        return s_pServing ? s_pServing->OnDatagram(pHost) : 0;
    }

    int OnDatagram(ENetHost* pHost)
    {
        const size_t nHeader = sizeof(net::kUnconnectedMagic) + 1;
        const uint8_t* pData = pHost->receivedData;
        const size_t nBytes = pHost->receivedDataLength;
        if (nBytes < nHeader || std::memcmp(pData, net::kUnconnectedMagic, sizeof(net::kUnconnectedMagic)) != 0)
            return 0;
        const auto kind = net::UnconnectedKind(pData[sizeof(net::kUnconnectedMagic)]);
        std::vector<uint8_t> reply(std::begin(net::kUnconnectedMagic), std::end(net::kUnconnectedMagic));
        if (kind == net::UnconnectedKind::Advertise &&
            Net::SearchAnswers::isRequest(pData + nHeader, nBytes - nHeader)) {
            reply.push_back(uint8_t(net::UnconnectedKind::Advertise));
            const auto info = m_info.toBytes();
            reply.insert(reply.end(), info.begin(), info.end());
            ++m_nSearches;
        } else if (kind == net::UnconnectedKind::Ping && nBytes == nHeader + 4) {
            reply.push_back(uint8_t(net::UnconnectedKind::Pong));
            reply.insert(reply.end(), pData + nHeader, pData + nHeader + 4);
        } else {
            return 1;
        }
        ENetBuffer out{};
        out.data = reply.data();
        out.dataLength = reply.size();
        enet_socket_send(pHost->socket, &pHost->receivedAddress, &out, 1);
        return 1;
    }

    void OnEvent(ENetEvent& event)
    {
        uint32_t nClientTime = 0;
        if (event.type == ENET_EVENT_TYPE_RECEIVE && RawEnetPeer::readHandshake(event, nClientTime)) {
            RawEnetPeer::sendAccept(event.peer, nClientTime, net::GetTime());
            m_pClient = event.peer;
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == m_pClient) {
            m_pClient = nullptr;
            ++m_nLost;
        }
    }

    static inline HostileServer* s_pServing = nullptr;
    RawEnetPeer m_raw;
    Net::NetServerInfo m_info;
    ENetPeer* m_pClient = nullptr;
    int m_nSearches = 0;
    int m_nLost = 0;
    bool m_bVanished = false;
};

} // namespace nettest
