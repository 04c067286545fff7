/*
 * Writes the record from which a drift mine's copy is built, and sets the mine off when its
 * replica is handed over.
 */
#include "net/NetDriftMineSyncObject.h"

namespace Net {

net::ReplicaResult NetDriftMineSyncObject::SendConstruction(uint32_t, const net::Address&, uint32_t&,
                                                            net::BitStream& out, bool& bIncludeTimestamp)
{
    CDriftMine& mine = GetProjectile();
    // Tested before the first write, so a cancelled construction leaves the stream untouched.
    if (!mine.GetAmmoType())
        return net::ReplicaResult::Cancel;
    bIncludeTimestamp = true;
    out.Write(kConstructionKind);
    // A mine has no launcher: the id goes unassigned.
    WriteLauncherAndAmmo(out, nullptr);
    Msg::writeFloat3(out, GetBodyPosition());
    Msg::writeFloat3(out, Forward());
    Msg::writeFloat3(out, GetBodyVelocity());
    // Without an actor zeros are sent, so the field is there either way.
    Msg::writeFloat3(out, Actor() ? Actor()->GetAngularVelocity() : float3{});
    return net::ReplicaResult::ProcessingDone;
}

void NetDriftMineSyncObject::OnHandedOver()
{
    GetProjectile().RequestDetonation();
}

} // namespace Net
