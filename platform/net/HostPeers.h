#pragma once
#include "platform/net/Host.h"

#include <cstdint>
#include <string>

namespace net {

// What the host keeps per transport slot.
struct Host::PeerInfo {
    enum class State : uint8_t { Free, Connecting, AwaitingPassword, Accepted, Closing };
    State state = State::Free;
    bool bOutgoing = false;
    Address address;
    std::string sPassword;
    // Their clock plus this gives ours.
    int32_t nClockOffset = 0;
    uint32_t nHandshakeSent = 0;
    // When an incoming transport connection came (its handshake is due).
    uint32_t nConnectedAt = 0;
};

// The host's own records inside the transport's reliable control channel.
enum class ControlKind : uint8_t { Handshake = 1, Accept = 2, Refuse = 3, TimePing = 4, TimePong = 5, Remote = 6 };
// The first bytes of a datagram outside any connection.
constexpr uint8_t kUnconnectedMagic[4] = {'K', 'V', 'N', 1};
enum class UnconnectedKind : uint8_t { Advertise = 1, Ping = 2, Pong = 3 };
// The goodbye a peer sends when it closes on purpose (a time-out has none).
constexpr uint32_t kPoliteClose = 0x4B56;
// The goodbye's word with the reason in its high half.
constexpr uint32_t PoliteCloseData(CloseReason reason)
{
    return kPoliteClose | (uint32_t(reason) << 16);
}
constexpr bool IsPoliteClose(uint32_t nData)
{
    return (nData & 0xFFFF) == kPoliteClose;
}
constexpr uint8_t kControlChannel = 0;

// The host whose service runs on this thread (the socket's datagram hook
// finds its owner through it).
inline thread_local Host* t_pServicingHost = nullptr;

// Offset from a remote clock to ours, from a request sent at tSent, answered
// with the remote time tRemote and heard back at tNow.
inline int32_t ClockOffset(uint32_t tSent, uint32_t tRemote, uint32_t tNow)
{
    const uint32_t rtt = tNow - tSent;
    return int32_t(tNow - rtt / 2 - tRemote);
}

} // namespace net
