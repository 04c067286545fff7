#pragma once
#include "net/NetProjectileSyncObject.h"
#include "weapons/CDriftMine.h"

namespace Net {

// The replica of a drift mine. Mines are always built from the server's
// record (there is no client's own shot to bind); a copy drifts after the
// server's mine and goes off when that one ends.
class NetDriftMineSyncObject final : public NetProjectileSyncObject<CDriftMine> {
public:
    static constexpr uint8_t kConstructionKind = 6;

    using NetProjectileSyncObject::NetProjectileSyncObject;
    static NetDriftMineSyncObject* Create(NetObjectList& list, CDriftMine& projectile)
    {
        return Make<NetDriftMineSyncObject>(list, projectile);
    }

    net::ReplicaResult SendConstruction(uint32_t nCurrentTime, const net::Address& to, uint32_t& nFlags,
                                        net::BitStream& out, bool& bIncludeTimestamp) override;

protected:
    void OnHandedOver() override;
};

} // namespace Net
