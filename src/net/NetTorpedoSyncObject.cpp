#include "net/NetTorpedoSyncObject.h"

#include "naval/CNavalObject.h"
#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSystem.h"
#include "physics/PhysActor.h"
#include "platform/net/StringCompressor.h"
#include "weapons/CTorpedo.h"

namespace Net {

namespace {

constexpr uint32_t kMaxAmmoNameChars = 255;

net::NetworkId LauncherId(const CTorpedo& torpedo)
{
    auto* pVessel = dynamic_cast<CNavalObject*>(torpedo.GetLauncher());
    auto* pReplica = pVessel ? dynamic_cast<NetNavalSyncObject*>(pVessel->GetSyncObject()) : nullptr;
    return pReplica ? pReplica->GetNetworkID() : net::kUnassignedNetworkId;
}

} // namespace

NetTorpedoSyncObject::NetTorpedoSyncObject(CTorpedo& torpedo) : m_torpedo(torpedo) {}

NetTorpedoSyncObject::~NetTorpedoSyncObject()
{
    // The torpedo goes with its replica: the clients' copies end too.
    NetSystem* pSystem = GetSystem();
    if (pSystem && pSystem->isAuthority() && pSystem->getReplicaManager())
        pSystem->getReplicaManager()->Destruct(this, net::Address::Unassigned(), true);
}

NetTorpedoSyncObject* NetTorpedoSyncObject::Create(NetObjectList& list, CTorpedo& torpedo)
{
    auto* pReplica = NetSyncObject::Create<NetTorpedoSyncObject>(list, torpedo);
    pReplica->SetParent(&torpedo);
    pReplica->ConstructEverywhere();
    return pReplica;
}

net::ReplicaResult NetTorpedoSyncObject::SendConstruction(uint32_t, const net::Address&, uint32_t&,
                                                          net::BitStream& out, bool& bIncludeTimestamp)
{
    // Without its launcher the clients keep their own shot unbound.
    if (!m_torpedo.GetLauncher() || !m_torpedo.GetAmmoType())
        return net::ReplicaResult::Cancel;
    bIncludeTimestamp = true;
    out.Write(kConstructionKind);
    const NetShotRecord& shot = m_torpedo.GetShotRecord();
    for (uint32_t dwId : shot.dwIds)
        out.Write(dwId);
    out.Write(LauncherId(m_torpedo));
    net::StringCompressor::EncodeString(m_torpedo.GetAmmoType()->name.c_str(), kMaxAmmoNameChars, out);
    const float4x3 pose = m_torpedo.GetLocalMatrix();
    Msg::writeFloat3(out, GetBodyPosition());
    Msg::writeFloat3(out, pose.Row(2));
    Msg::writeFloat3(out, GetBodyVelocity());
    const float2 course = m_torpedo.GetCourse();
    Msg::writeFloat3(out, float3{course.x, 0.0f, course.y});
    out.Write(m_torpedo.GetEngineDelay());
    out.Write(m_torpedo.GetExpectedRunTime());
    out.Write(m_torpedo.GetRunDepth());
    Msg::writeFloat3(out, m_torpedo.GetLaunchParams().vcGuidancePoint);
    return net::ReplicaResult::ProcessingDone;
}

CPhysActor* NetTorpedoSyncObject::Actor() const
{
    return m_torpedo.GetActor();
}

bool NetTorpedoSyncObject::HasBody() const
{
    return Actor() != nullptr;
}

float3 NetTorpedoSyncObject::GetBodyPosition() const
{
    CPhysActor* pActor = Actor();
    return pActor ? pActor->GetGlobalPosition() : m_torpedo.GetPosition();
}

float3 NetTorpedoSyncObject::GetBodyVelocity() const
{
    CPhysActor* pActor = Actor();
    return pActor ? pActor->GetLinearVelocity() : float3{};
}

void NetTorpedoSyncObject::SetBodyPosition(const float3& p)
{
    if (CPhysActor* pActor = Actor())
        pActor->SetGlobalPosition(p);
}

void NetTorpedoSyncObject::SetBodyVelocity(const float3& v)
{
    CPhysActor* pActor = Actor();
    if (pActor && !pActor->IsImmovable() && !pActor->IsKinematic())
        pActor->SetLinearVelocity(v);
}

void NetTorpedoSyncObject::SetBodyDirection(const float3& vcDirection)
{
    m_torpedo.SetDirection(vcDirection);
}

bool NetTorpedoSyncObject::IsBodyNetworkCopy() const
{
    return m_torpedo.IsNetworkCopy();
}

void NetTorpedoSyncObject::ClearBodyNetworkCopy()
{
    m_torpedo.SetNetworkCopy(false);
}

void NetTorpedoSyncObject::OnStateApplied()
{
    m_torpedo.SetNetworkTarget(GetTargetPosition());
}

void NetTorpedoSyncObject::OnHandedOver()
{
    m_torpedo.Detonate();
}

} // namespace Net
