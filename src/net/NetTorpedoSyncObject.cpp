/*
 * Writes a torpedo's launch data into the message a client builds its copy from, then passes
 * predicted points to that copy and detonates it at handover. The reader must take the fields in
 * the order written here, since nothing in the stream labels them.
 */
#include "net/NetTorpedoSyncObject.h"

namespace Net {

net::ReplicaResult NetTorpedoSyncObject::SendConstruction(uint32_t, const net::Address&, uint32_t&,
                                                          net::BitStream& out, bool& bIncludeTimestamp)
{
    CTorpedo& torpedo = GetProjectile();
    // Without its launcher the clients keep their own shot unbound.
    if (!torpedo.GetLauncher() || !torpedo.GetAmmoType())
        return net::ReplicaResult::Cancel;
    bIncludeTimestamp = true;
    WriteShotHead(out, kConstructionKind, torpedo.GetShotRecord(), torpedo.GetLauncher());
    Msg::writeFloat3(out, GetBodyPosition());
    Msg::writeFloat3(out, Forward());
    Msg::writeFloat3(out, GetBodyVelocity());
    // The course is flat: its y goes out as z, so (0.6, 0.8) travels as (0.6, 0, 0.8).
    const float2 course = torpedo.GetCourse();
    Msg::writeFloat3(out, float3{course.x, 0.0f, course.y});
    out.Write(torpedo.GetEngineDelay());
    out.Write(torpedo.GetExpectedRunTime());
    out.Write(torpedo.GetRunDepth());
    Msg::writeFloat3(out, torpedo.GetLaunchParams().vcGuidancePoint);
    return net::ReplicaResult::ProcessingDone;
}

void NetTorpedoSyncObject::OnStateApplied()
{
    GetProjectile().SetNetworkTarget(GetTargetPosition());
}

void NetTorpedoSyncObject::OnHandedOver()
{
    GetProjectile().Detonate();
}

} // namespace Net
