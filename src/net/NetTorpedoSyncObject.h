#pragma once
#include "net/NetSimpleSyncObject.h"
#include "weapons/ProjectileReplicas.h"

class CTorpedo;
class CPhysActor;

namespace Net {

// The replica of a torpedo. A copy is not moved along the window: it is
// given the predicted point and steers there itself; when the server's
// torpedo ends, the copy is put where it has got to and goes off there.
class NetTorpedoSyncObject final : public NetSimpleSyncObject, public IProjectileSyncObject {
public:
    static constexpr uint8_t kConstructionKind = 2;

    explicit NetTorpedoSyncObject(CTorpedo& torpedo);
    ~NetTorpedoSyncObject() override;
    // Makes the torpedo's replica in the list's system; the server has it
    // built on every client.
    static NetTorpedoSyncObject* Create(NetObjectList& list, CTorpedo& torpedo);

    net::ReplicaResult SendConstruction(uint32_t nCurrentTime, const net::Address& to, uint32_t& nFlags,
                                        net::BitStream& out, bool& bIncludeTimestamp) override;
    void UpdateFromObject() override { NetSimpleSyncObject::UpdateFromObject(); }

protected:
    bool HasBody() const override;
    float3 GetBodyPosition() const override;
    float3 GetBodyVelocity() const override;
    void SetBodyPosition(const float3& p) override;
    void SetBodyVelocity(const float3& v) override;
    void SetBodyDirection(const float3& vcDirection) override;
    bool IsBodyNetworkCopy() const override;
    void ClearBodyNetworkCopy() override;
    void OnStateApplied() override;
    void OnHandedOver() override;
    bool FollowsWindow() const override { return false; }

private:
    CPhysActor* Actor() const;

    CTorpedo& m_torpedo;
};

} // namespace Net
