#include "net/NetChargeSyncObject.h"

namespace Net {

net::ReplicaResult NetChargeSyncObject::SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream& out,
                                                         bool& bIncludeTimestamp)
{
    CDepthCharge& charge = GetProjectile();
    // Without its launcher the clients keep their own shot unbound.
    if (!charge.GetLauncher() || !charge.GetAmmoType())
        return net::ReplicaResult::Cancel;
    bIncludeTimestamp = true;
    WriteShotHead(out, kConstructionKind, charge.GetShotRecord(), charge.GetLauncher());
    Msg::writeFloat3(out, GetBodyPosition());
    Msg::writeFloat3(out, Forward());
    Msg::writeFloat3(out, GetBodyVelocity());
    Msg::writeFloat3(out, Actor() ? Actor()->GetAngularVelocity() : float3{});
    out.Write(charge.GetSetDepth());
    return net::ReplicaResult::ProcessingDone;
}

void NetChargeSyncObject::OnHandedOver()
{
    // Wherever the copy has got to, it goes off there.
    GetProjectile().Detonate(CDepthCharge::kReplicaDepth);
}

} // namespace Net
