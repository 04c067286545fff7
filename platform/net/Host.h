#pragma once
#include "platform/net/Address.h"
#include "platform/net/BitStream.h"
#include "platform/net/MessageIds.h"
#include "platform/net/Packet.h"
#include "platform/net/TrafficRecorder.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace net {

class HostPlugin;

// One UDP peer. A thread of its own runs the socket and fills the receive
// queue; everything else is called from one thread (the program's).
//
// A connection counts once the server accepted the password sent right after
// the transport's connect. Game traffic goes on numbered ordering channels;
// a stamp at the front of a packet (marker 25, then 32-bit milliseconds) is
// moved into the receiver's clock on arrival. Unconnected datagrams carry the
// local-network search (advertisements) and pings.
class Host {
public:
    static constexpr uint8_t kChannels = 4;
    // The largest packet sent or taken: a longer one is a broken or hostile
    // peer's, which the transport refuses (the peer is then lost).
    static constexpr size_t kMaxPacketBytes = 256 * 1024;
    // What one peer may have waiting in the transport to be reassembled.
    static constexpr size_t kMaxWaitingBytes = 1024 * 1024;
    // A transport connection that has not sent the game's handshake by then
    // is dropped: only complete handshakes take one of the allowed places.
    static constexpr uint32_t kHandshakeTimeoutMs = 5000;
    // Transport places beyond the allowed connections, for handshakes under
    // way; when the last is taken the oldest waiting one makes room.
    static constexpr uint32_t kHandshakePlaces = 8;
    // Received bytes the program has not read yet, at most: a peer that
    // sends faster than the program reads is dropped as lost.
    static constexpr size_t kMaxQueuedBytes = 16 * 1024 * 1024;

    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Opens the socket on a port (0: any free one) for up to nMaxConnections
    // peers. False when the port cannot be bound.
    bool Startup(uint32_t nMaxConnections, uint16_t port);
    // Says goodbye to every peer, waits up to nBlockMs for them to hear it,
    // closes the socket and forgets queued packets.
    void Shutdown(uint32_t nBlockMs);
    bool IsActive() const;

    // Starts connecting; false at once when the host is not started or the
    // address cannot be resolved. A connect to a peer already in progress
    // or connected answers true without starting another.
    bool Connect(const std::string& sHost, uint16_t port, const std::string& sPassword);
    void SetMaximumIncomingConnections(uint32_t n);
    uint32_t GetMaximumIncomingConnections() const;
    void SetIncomingPassword(const std::string& sPassword);
    std::string GetIncomingPassword() const;
    // Keeps the peers' clock offsets fresh with a ping every two seconds.
    void SetOccasionalPing(bool bOn);

    // The accepted connections, by slot.
    std::vector<Address> GetConnectionList() const;
    uint32_t NumberOfConnections() const;
    // The address of the nIndex-th accepted connection, unassigned past the
    // last.
    Address GetSystemAddressFromIndex(uint32_t nIndex) const;
    // With notification the peer hears a disconnection (with the reason
    // when one is given); without, it is dropped here and the peer sees it
    // lost later.
    void CloseConnection(const Address& address, bool bNotify, CloseReason reason = CloseReason::None);

    // To one accepted peer, or with broadcast to every one but address.
    bool Send(const BitStream& stream, Priority priority, Reliability reliability, uint8_t channel,
              const Address& address, bool bBroadcast);
    bool Send(const uint8_t* pData, size_t nBytes, Priority priority, Reliability reliability, uint8_t channel,
              const Address& address, bool bBroadcast);
    // The next packet for the program; plugins see (and may keep) each first.
    bool Receive(Packet& out);
    // The plugins' step: once a frame, after the frame's packets.
    void UpdatePlugins();

    // The bound address (0.0.0.0 and the port unless bound to one address).
    Address GetInternalID() const;
    uint16_t GetBoundPort() const;
    // This machine's IPv4 addresses other than loopback.
    static std::vector<std::string> GetLocalIPs();

    // Unconnected: the other side answers with a pong (id 26 and the ping's
    // send time).
    bool Ping(const std::string& sHost, uint16_t port);
    // Unconnected: the other side receives id 27 followed by the data.
    bool AdvertiseSystem(const std::string& sHost, uint16_t port, const void* pData, size_t nBytes);

    void AttachPlugin(HostPlugin* pPlugin);
    void DetachPlugin(HostPlugin* pPlugin);

    // Service thread entry points (private in all but name).
    struct PeerInfo;
    int OnIntercept();

private:
    void ServiceLoop();
    void HandleEvent(_ENetEvent& event);
    void HandleControl(_ENetPeer* pPeer, const uint8_t* pData, size_t nBytes);
    void HandleConnectEvent(_ENetPeer* pPeer);
    void HandleDisconnectEvent(_ENetPeer* pPeer, uint32_t nData);
    void HandleReceiveEvent(_ENetPeer* pPeer, uint8_t nChannel, const uint8_t* pData, size_t nBytes);
    void Accept(_ENetPeer* pPeer, PeerInfo& info, uint32_t nClientTime);
    void NotifyOthers(_ENetPeer* pAbout, const Address& about, uint8_t nId);
    void SendControl(_ENetPeer* pPeer, const BitStream& stream);
    void SendPings(uint32_t now);
    void DropStaleHandshakes(uint32_t now);
    void KeepOnePlaceFree(_ENetPeer* pJoined);
    void DropFlooder(_ENetPeer* pPeer);
    bool SendUnconnected(const Address& to, uint8_t nKind, const void* pData, size_t nBytes);
    void Enqueue(const Address& sender, std::vector<uint8_t> data);
    PeerInfo* InfoOf(_ENetPeer* pPeer);
    _ENetPeer* FindAccepted(const Address& address) const;
    void StopThread();

    mutable std::mutex m_mutex;
    _ENetHost* m_pHost = nullptr;
    std::vector<PeerInfo> m_peers;
    std::deque<Packet> m_queue;
    size_t m_nQueuedBytes = 0;
    TrafficRecorder m_recorder;
    std::string m_sIncomingPassword;
    uint32_t m_nMaxIncoming = 0;
    // A limit was set (0 then admits nobody); unset, the slots are the limit.
    bool m_bMaxIncomingSet = false;
    bool m_bOccasionalPing = false;
    uint32_t m_nLastPing = 0;
    std::vector<HostPlugin*> m_plugins;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
};

} // namespace net
