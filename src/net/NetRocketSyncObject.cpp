/*
 * Writes the record from which clients build a rocket, and detonates the local rocket when its
 * replica is handed over. The record holds the common shot head, position, velocity and launch
 * value, and a reader must take them in that order.
 */
#include "net/NetRocketSyncObject.h"

namespace Net {

net::ReplicaResult NetRocketSyncObject::SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream& out,
                                                         bool& bIncludeTimestamp)
{
    CRocket& rocket = GetProjectile();
    // Without its launcher the clients keep their own shot unbound.
    if (!rocket.GetLauncher() || !rocket.GetAmmoType())
        return net::ReplicaResult::Cancel;
    bIncludeTimestamp = true;
    WriteShotHead(out, kConstructionKind, rocket.GetShotRecord(), rocket.GetLauncher());
    Msg::writeFloat3(out, GetBodyPosition());
    Msg::writeFloat3(out, GetBodyVelocity());
    out.Write(rocket.GetLaunchValue());
    return net::ReplicaResult::ProcessingDone;
}

void NetRocketSyncObject::OnHandedOver()
{
    GetProjectile().Detonate();
}

} // namespace Net
