#pragma once
#include "core/RunningAverage.h"
#include "core/Vector.h"
#include "net/NetSyncObject.h"

namespace Net {

// The replica of a projectile. The server streams its velocity and
// position; a client's copy glides to where the projectile should be one
// lead later (average interval minus average latency), and when the
// server's projectile ends the copy is put where it has got to by now and
// finishes by its own logic. The kinds reach their projectile through the
// body operations below.
class NetSimpleSyncObject : public NetSyncObject {
public:
    static constexpr uint32_t kRingSize = 8;
    // A destruction older than this releases the copy instead.
    static constexpr int32_t kStaleDestructionMs = 2000;

    NetSimpleSyncObject();

    net::ReplicaResult Serialize(bool& bSendTimestamp, net::BitStream& out, uint32_t nLastSendTime,
                                 net::Priority& priority, net::Reliability& reliability, uint32_t nCurrentTime,
                                 const net::Address& to, uint32_t& nFlags) override;
    net::ReplicaResult Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                                   const net::Address& from) override;
    net::ReplicaResult SendDestruction(net::BitStream& out, const net::Address& to, bool& bIncludeTimestamp) override;
    net::ReplicaResult ReceiveDestruction(net::BitStream& in, const net::Address& from, uint32_t nTimestamp) override;
    bool IsParentNetworkCopy() const override { return IsBodyNetworkCopy(); }

    // The projectile's per-frame step: a copy moves along the window.
    virtual void UpdateFromObject();
    // The same at t seconds of the network clock.
    void UpdateAt(double t);

    // A state read at now (ms): the rings, the window and the direction.
    void ApplyState(const float3& v, const float3& p, uint32_t now, uint32_t nTimestamp, uint32_t nLastDeserialize);
    // now - stamp, clamped: a destruction too old releases the copy.
    static bool IsStaleDestruction(uint32_t now, uint32_t nStamp);

    float GetLead() const noexcept { return float(m_fEndTime - m_fStartTime); }
    const float3& GetStartPosition() const noexcept { return m_vStartPos; }
    const float3& GetTargetPosition() const noexcept { return m_vTargetPos; }
    double GetStartTime() const noexcept { return m_fStartTime; }
    double GetEndTime() const noexcept { return m_fEndTime; }
    const RunningAverage& GetIntervals() const noexcept { return m_intervals; }
    const RunningAverage& GetLatencies() const noexcept { return m_latencies; }

    // Bounds of a believable state: anything beyond is a broken packet.
    static constexpr float kMaxCoordinate = 1.0e6f;
    static constexpr float kMaxSpeed = 1.0e4f;

protected:
    // ---- the projectile, as each kind reaches it ----
    virtual bool HasBody() const = 0;
    virtual float3 GetBodyPosition() const = 0;
    virtual float3 GetBodyVelocity() const = 0;
    virtual void SetBodyPosition(const float3& p) = 0;
    // Only a dynamic, not kinematic actor takes a velocity.
    virtual void SetBodyVelocity(const float3& v) = 0;
    virtual void SetBodyDirection(const float3& vcDirection) = 0;
    virtual bool IsBodyNetworkCopy() const = 0;
    virtual void ClearBodyNetworkCopy() = 0;
    // After a state was taken (the torpedo steers to the target itself).
    virtual void OnStateApplied() {}
    // After the hand-over: the kind's own end (detonation flags and such).
    virtual void OnHandedOver() {}
    // Whether the per-frame step moves the copy.
    virtual bool FollowsWindow() const { return true; }

private:
    RunningAverage m_intervals;
    RunningAverage m_latencies;
    float3 m_vStartPos{};
    float3 m_vTargetPos{};
    double m_fStartTime = 0.0;
    double m_fEndTime = 0.0;
    // 1 / lead, 0 while no window is open.
    float m_fInvLead = 0.0f;
    // The kind's choice, taken with each state.
    bool m_bFollowsWindow = false;
};

} // namespace Net
