#pragma once
#include "net/NetProjectileSyncObject.h"
#include "weapons/CAirBomb.h"

namespace Net {

// The replica of an air bomb: a copy glides after the server's bomb and,
// when that one ends, goes off where it has got to without its delay.
class NetAirBombSyncObject final : public NetProjectileSyncObject<CAirBomb> {
public:
    static constexpr uint8_t kConstructionKind = 4;

    using NetProjectileSyncObject::NetProjectileSyncObject;
    static NetAirBombSyncObject* Create(NetObjectList& list, CAirBomb& projectile)
    {
        return Make<NetAirBombSyncObject>(list, projectile);
    }

    net::ReplicaResult SendConstruction(uint32_t nCurrentTime, const net::Address& to, uint32_t& nFlags,
                                        net::BitStream& out, bool& bIncludeTimestamp) override;

protected:
    void OnHandedOver() override;
};

} // namespace Net
