#pragma once
#include "net/NetMessages.h"
#include "platform/net/BitStream.h"
#include "platform/net/MessageIds.h"
#include "platform/net/NetworkIdManager.h"

namespace nettest {

// The heads of what a peer may put on the wire, as a test or a cheating
// client builds it by hand; the payload follows.

// An event (82) for a replica: stamp, id, network id, kind.
inline net::BitStream PeerEvent(net::NetworkId id, uint8_t nKind)
{
    net::BitStream s;
    Net::Msg::writeReplicaEvent(s, net::GetTime(), id, nKind);
    return s;
}

// An event for one of a replica's guns or lights.
inline net::BitStream PeerComponentEvent(net::NetworkId id, uint8_t nKind, uint8_t nIndex)
{
    net::BitStream s = PeerEvent(id, nKind);
    s.Write(nIndex);
    return s;
}

// A replica record (40 to 43): stamp, record id, network id.
inline net::BitStream PeerRecord(uint8_t nRecord, net::NetworkId id)
{
    net::BitStream s;
    s.Write(uint8_t(net::kIdTimestamp));
    s.Write(net::GetTime());
    s.Write(nRecord);
    s.Write(id);
    return s;
}

// A vessel's state record saying it has one hit point left.
inline net::BitStream PeerVesselStateWithOneHitPoint(net::NetworkId id)
{
    net::BitStream s = PeerRecord(net::kIdReplicaSerialize, id);
    // Velocity, angular velocity, orientation (x, y, z, w), position x and z.
    for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 100.0f, 100.0f})
        s.Write(f);
    s.WriteBit(true);
    s.Write(1.0f);
    s.Write(0.0f);
    Net::Msg::writeFloat3(s, {});
    s.WriteBit(false);
    s.WriteBit(false);
    return s;
}

} // namespace nettest
