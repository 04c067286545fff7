// Hands random bytes to a client's network system as event envelopes (as
// they came, and behind a stamp) and as ordinary packets: events reach only
// bound replicas, and nothing reads past a packet.
#include "../NetTestPeers.h"

#include "platform/net/MessageIds.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Net::NetSystem* pSystem = [] {
        auto* p = new Net::NetSystem;
        p->init();
        p->createGameMode(0);
        for (net::NetworkId id = 0; id < 3; ++id) {
            auto* pHull = new nettest::TestHull(*p, false);
            pHull->pReplica->SetNetworkIDManager(p->getNetworkIdManager());
            pHull->pReplica->SetNetworkID(id);
        }
        return p;
    }();
    net::Packet packet;
    packet.data.assign(data, data + size);
    pSystem->handleReplicaMessage(packet);
    net::Packet stamped;
    stamped.data = {25, 1, 2, 3, 4, 82};
    stamped.data.insert(stamped.data.end(), data, data + size);
    pSystem->handleReplicaMessage(stamped);
    const uint8_t id = Net::NetWire::getPacketId(&packet);
    if (id != net::kIdDisconnectionNotification && id != net::kIdConnectionLost)
        pSystem->handlePacket(packet);
    return 0;
}
