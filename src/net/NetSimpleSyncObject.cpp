#include "net/NetSimpleSyncObject.h"

#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"

#include <algorithm>
#include <cmath>

namespace Net {

NetSimpleSyncObject::NetSimpleSyncObject()
{
    m_intervals.SetSize(kRingSize);
    m_latencies.SetSize(kRingSize);
}

net::ReplicaResult NetSimpleSyncObject::Serialize(bool& bSendTimestamp, net::BitStream& out, uint32_t,
                                                  net::Priority&, net::Reliability&, uint32_t, const net::Address&,
                                                  uint32_t&)
{
    bSendTimestamp = true;
    Msg::writeFloat3(out, HasBody() ? GetBodyVelocity() : float3{});
    Msg::writeFloat3(out, HasBody() ? GetBodyPosition() : float3{});
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetSimpleSyncObject::Deserialize(net::BitStream& in, uint32_t nTimestamp,
                                                    uint32_t nLastDeserializeTime, const net::Address& from)
{
    float3 v{}, p{};
    if (!Msg::readFloat3(in, v) || !Msg::readFloat3(in, p))
        return net::ReplicaResult::ProcessingDone;
    if (!NetNavalSyncObject::IsSaneVector(v, kMaxSpeed) || !NetNavalSyncObject::IsSaneVector(p, kMaxCoordinate)) {
        Refuse(from, "a projectile's state that is not finite or out of range");
        return net::ReplicaResult::ProcessingDone;
    }
    // The server's projectiles fly by the server's simulation alone.
    if (IsAuthoritative())
        return net::ReplicaResult::ProcessingDone;
    ApplyState(v, p, net::GetTime(), nTimestamp, nLastDeserializeTime);
    return net::ReplicaResult::ProcessingDone;
}

void NetSimpleSyncObject::ApplyState(const float3& v, const float3& p, uint32_t now, uint32_t nTimestamp,
                                     uint32_t nLastDeserialize)
{
    // Both on the stamp's clock and within half a second: a first state
    // after a long wait must not throw the copy far ahead.
    m_latencies.AddSample(PredictionAge(now, nTimestamp));
    m_intervals.AddSample(PredictionAge(now, nLastDeserialize));
    const float fLead = std::max(0.0f, m_intervals.GetAverage() - m_latencies.GetAverage());
    if (!HasBody())
        return;
    m_vStartPos = GetBodyPosition();
    m_vTargetPos = p + v * fLead;
    m_fStartTime = double(now) * 0.001;
    m_fEndTime = m_fStartTime + double(fLead);
    // Worked out once a state, so that each frame's step is a multiply.
    m_fInvLead = fLead > 1e-6f ? 1.0f / fLead : 0.0f;
    m_bFollowsWindow = FollowsWindow();
    // A projectile at rest keeps the way it faces.
    if (const float fLength = Length(v); fLength > 1e-20f)
        SetBodyDirection(v * (1.0f / fLength));
    SetBodyVelocity(v);
    OnStateApplied();
}

void NetSimpleSyncObject::UpdateFromObject()
{
    // Most frames of most copies have no window open: no clock read then.
    if (!m_bFollowsWindow || m_fInvLead == 0.0f || !GetNetworkIDManager())
        return;
    UpdateAt(double(net::GetTime()) * 0.001);
}

void NetSimpleSyncObject::UpdateAt(double t)
{
    // The window first: it is the replica's own, the body is behind calls.
    if (!m_bFollowsWindow || m_fInvLead == 0.0f || t < m_fStartTime || t > m_fEndTime)
        return;
    if (!HasBody() || !IsBodyNetworkCopy())
        return;
    const float f = float(t - m_fStartTime) * m_fInvLead;
    SetBodyPosition(m_vStartPos + (m_vTargetPos - m_vStartPos) * f);
}

net::ReplicaResult NetSimpleSyncObject::SendDestruction(net::BitStream& out, const net::Address&,
                                                        bool& bIncludeTimestamp)
{
    Msg::writeFloat3(out, HasBody() ? GetBodyPosition() : float3{});
    Msg::writeFloat3(out, HasBody() ? GetBodyVelocity() : float3{});
    bIncludeTimestamp = true;
    return net::ReplicaResult::ProcessingDone;
}

bool NetSimpleSyncObject::IsStaleDestruction(uint32_t now, uint32_t nStamp)
{
    // Signed: a stamp a little ahead of this clock is fresh, not ancient.
    return int32_t(now - nStamp) > kStaleDestructionMs;
}

net::ReplicaResult NetSimpleSyncObject::ReceiveDestruction(net::BitStream& in, const net::Address& from,
                                                           uint32_t nTimestamp)
{
    if (!HasBody() || !IsBodyNetworkCopy())
        return net::ReplicaResult::Cancel;
    const uint32_t now = net::GetTime();
    if (IsStaleDestruction(now, nTimestamp)) {
        // The release deletes this replica with its projectile.
        NetSyncObject::ReceiveDestruction(in, from, nTimestamp);
        return net::ReplicaResult::Cancel;
    }
    float3 p{}, v{};
    if (!Msg::readFloat3(in, p) || !Msg::readFloat3(in, v))
        return net::ReplicaResult::Cancel;
    if (!NetNavalSyncObject::IsSaneVector(v, kMaxSpeed) || !NetNavalSyncObject::IsSaneVector(p, kMaxCoordinate)) {
        Refuse(from, "a projectile's end that is not finite or out of range");
        return net::ReplicaResult::Cancel;
    }
    // The age on the stamp's own clock, so both ends measure alike.
    SetBodyPosition(p + v * PredictionAge(now, nTimestamp));
    SetBodyVelocity(v);
    ClearBodyNetworkCopy();
    OnHandedOver();
    return net::ReplicaResult::ProcessingDone;
}

} // namespace Net
