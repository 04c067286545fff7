#pragma once
#include "net/NetProjectileSyncObject.h"
#include "weapons/CTorpedo.h"

namespace Net {

// The replica of a torpedo. A copy is not moved along the window: it is
// given the predicted point and steers there itself; when the server's
// torpedo ends, the copy is put where it has got to and goes off there.
class NetTorpedoSyncObject final : public NetProjectileSyncObject<CTorpedo> {
public:
    static constexpr uint8_t kConstructionKind = 2;

    using NetProjectileSyncObject::NetProjectileSyncObject;
    static NetTorpedoSyncObject* Create(NetObjectList& list, CTorpedo& torpedo)
    {
        return Make<NetTorpedoSyncObject>(list, torpedo);
    }

    net::ReplicaResult SendConstruction(uint32_t nCurrentTime, const net::Address& to, uint32_t& nFlags,
                                        net::BitStream& out, bool& bIncludeTimestamp) override;

protected:
    void OnStateApplied() override;
    void OnHandedOver() override;
    bool FollowsWindow() const override { return false; }
};

} // namespace Net
