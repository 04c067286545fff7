#pragma once
#include "net/NetProjectileSyncObject.h"
#include "weapons/CDepthCharge.h"

namespace Net {

// The replica of a depth charge: a copy sinks after the server's charge
// and, when that one ends, goes off where it has got to at any depth.
class NetChargeSyncObject final : public NetProjectileSyncObject<CDepthCharge> {
public:
    static constexpr uint8_t kConstructionKind = 3;

    using NetProjectileSyncObject::NetProjectileSyncObject;
    static NetChargeSyncObject* Create(NetObjectList& list, CDepthCharge& projectile)
    {
        return Make<NetChargeSyncObject>(list, projectile);
    }

    net::ReplicaResult SendConstruction(uint32_t nCurrentTime, const net::Address& to, uint32_t& nFlags,
                                        net::BitStream& out, bool& bIncludeTimestamp) override;

protected:
    void OnHandedOver() override;
};

} // namespace Net
