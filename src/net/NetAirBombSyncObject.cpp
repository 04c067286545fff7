/*
 * Writes an air bomb's starting state for the clients' copies, and sets the bomb off when its
 * replica is handed over.
 */
#include "net/NetAirBombSyncObject.h"

namespace Net {

net::ReplicaResult NetAirBombSyncObject::SendConstruction(uint32_t, const net::Address&, uint32_t&,
                                                          net::BitStream& out, bool& bIncludeTimestamp)
{
    CAirBomb& bomb = GetProjectile();
    // A bomb's launcher is the aircraft that dropped it.
    CAbstractInteractiveObject* pLauncher = bomb.GetLaunchParams()->GetShooter();
    if (!pLauncher || !bomb.GetAmmoType())
        return net::ReplicaResult::Cancel;
    bIncludeTimestamp = true;
    WriteShotHead(out, kConstructionKind, bomb.GetShotRecord(), pLauncher);
    // The order of these writes is the layout of the packet, so a reader has to take the head,
    // position, direction, velocity, launch time and guidance point in the same order.
    Msg::writeFloat3(out, GetBodyPosition());
    Msg::writeFloat3(out, Forward());
    Msg::writeFloat3(out, GetBodyVelocity());
    out.Write(bomb.GetLaunchTime());
    Msg::writeFloat3(out, bomb.GetLaunchParams()->vcGuidancePoint);
    return net::ReplicaResult::ProcessingDone;
}

void NetAirBombSyncObject::OnHandedOver()
{
    GetProjectile().Detonate();
}

} // namespace Net
