#pragma once
#include "net/NetProjectileSyncObject.h"
#include "weapons/CRocket.h"

namespace Net {

// The replica of a rocket: a copy glides after the server's rocket and,
// when that one ends, goes off where it has got to.
class NetRocketSyncObject final : public NetProjectileSyncObject<CRocket> {
public:
    static constexpr uint8_t kConstructionKind = 5;

    using NetProjectileSyncObject::NetProjectileSyncObject;
    static NetRocketSyncObject* Create(NetObjectList& list, CRocket& projectile)
    {
        return Make<NetRocketSyncObject>(list, projectile);
    }

    net::ReplicaResult SendConstruction(uint32_t nCurrentTime, const net::Address& to, uint32_t& nFlags,
                                        net::BitStream& out, bool& bIncludeTimestamp) override;

protected:
    void OnHandedOver() override;
};

} // namespace Net
