#pragma once
#include "core/Quaternion.h"
#include "core/RunningAverage.h"
#include "core/Vector.h"
#include "naval/NavalServices.h"
#include "net/NetComponentSyncObject.h"
#include "net/NetSyncObject.h"

#include <array>
#include <memory>
#include <vector>

class CNavalObject;

namespace Net {

// The replica of one vessel. The server streams its motion, hull and fires;
// a client's copy glides towards a prediction made from each state and then
// dead-reckons until the next. Helm, repair, smoke, flare and focus orders
// travel as events: a client asks its server, the server tells every client.
//
// The request path: a player's client calls the vessel's setters on its copy,
// whose replica sends the order to the server (SendRudder, SendSpeed, ...;
// a gun's shot, trigger, reload and aim go through its component). The
// server's network system hands the event on only when RefuseEvent finds
// nothing against it: the sender owns the vessel (the game mode's ownerOf:
// the remote player whose vessel it is), the kind is one a player may ask
// and its payload has its length. The server's vessel then carries it out
// with its own setters, and guns fire from the server's own barrels; what
// the server does is told to every client as usual.
class NetNavalSyncObject final : public NetSyncObject, public INavalSyncObject {
public:
    static constexpr uint8_t kConstructionKind = 0;
    enum EventKind : uint8_t {
        kRudder = 0,
        kSpeed = 1,
        kBreak = 2,
        kSmoke = 3,
        kRepair = 4,
        kSignalFlare = 5,
        kFocusOn = 6,
        kFocusOff = 7,
        kFirstCrewKind = 9,
        kLastCrewKind = 13,
    };
    // Dirty bits the vessel sets on the server.
    static constexpr uint32_t kDirtyHull = 2;
    static constexpr uint32_t kDirtyFires = 4;
    static constexpr uint32_t kDirtyExtinguished = 8;
    static constexpr uint32_t kLatencyReportMs = 1000;
    static constexpr size_t kRingSize = 32;
    // Bounds of a believable state: anything beyond is a broken packet.
    static constexpr float kMaxCoordinate = 1.0e6f;
    static constexpr float kMaxSpeed = 1.0e4f;
    static constexpr float kMaxHitPoints = 1.0e7f;
    // The flood water a hull takes on, in kilograms: a sinking freighter's
    // runs to millions, far past any coordinate.
    static constexpr float kMaxFloodMass = 1.0e9f;
    static constexpr size_t kMaxFocus = 64;
    // The key under which a client's halves of a broken copy wait for the
    // server's halves.
    static constexpr std::array<uint32_t, 3> kHalfKey{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

    explicit NetNavalSyncObject(CNavalObject& vessel);
    ~NetNavalSyncObject() override;
    // Makes the vessel's replica in the list's system; the server has it
    // built on every client.
    static NetNavalSyncObject* Create(NetObjectList& list, CNavalObject& vessel);

    net::ReplicaResult SendConstruction(uint32_t nCurrentTime, const net::Address& to, uint32_t& nFlags,
                                        net::BitStream& out, bool& bIncludeTimestamp) override;
    net::ReplicaResult Serialize(bool& bSendTimestamp, net::BitStream& out, uint32_t nLastSendTime,
                                 net::Priority& priority, net::Reliability& reliability, uint32_t nCurrentTime,
                                 const net::Address& to, uint32_t& nFlags) override;
    net::ReplicaResult Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t nLastDeserializeTime,
                                   const net::Address& from) override;
    // The same read at now (ms of the network clock).
    net::ReplicaResult DeserializeAt(net::BitStream& in, uint32_t now, uint32_t nTimestamp,
                                     uint32_t nLastDeserializeTime, const net::Address& from);
    net::ReplicaResult SendDestruction(net::BitStream& out, const net::Address& to, bool& bIncludeTimestamp) override;
    net::ReplicaResult ReceiveDestruction(net::BitStream& in, const net::Address& from, uint32_t nTimestamp) override;
    void ReceiveMessage(net::BitStream& in, const net::Address& sender) override;
    bool IsParentNetworkCopy() const override;

    // ---- what the vessel asks ----
    void SendSpeed(float fSpeed) override;
    void SendRudder(float fRudder) override;
    void SendRepairChoice(int nChoice) override;
    void SendFocus(bool bFocus) override;
    void SendDivision(uint32_t dwWeld) override;
    void SendSmokeTender() override;
    void SendSignalFlare(const float3& vcPosition, const float3& vcVelocity) override;
    bool HasNetworkId() const override;
    void SendCrewMessage(uint8_t nKind, const net::BitStream& payload, bool bToServer) override;
    // A gun of one of the vessel's sockets joins as the next component.
    void AddWeaponReplica(CAbstractInteractiveObject& weapon) override;
    // So does a searchlight.
    void AddSearchlightReplica(CAbstractInteractiveObject& light) override;
    // Each frame: a client's copy moves towards the prediction, then
    // dead-reckons; a server offers a vessel nobody owned yet once a second.
    void Interpolate(float fStep);
    void OnFrame(float fStep) override { Interpolate(fStep); }
    // A copy's step: towards the prediction while it lasts, then on with
    // the received velocities.
    void Follow(float fStep);

    void addComponent(std::unique_ptr<NetComponentSyncObject> pComponent);
    size_t GetComponentCount() const noexcept { return m_components.size(); }
    NetComponentSyncObject* GetComponent(size_t n) const
    {
        return n < m_components.size() ? m_components[n].get() : nullptr;
    }
    CNavalObject& GetVessel() const noexcept { return m_vessel; }
    const std::vector<net::Address>& GetFocusList() const noexcept { return m_focusList; }
    void AddFocus(const net::Address& address);
    // The server's dirty bits of what the next state must carry.
    void MarkDirty(uint32_t dwBits) noexcept { m_dwDirty |= dwBits; }

    // ---- the state of the interpolation, for tests ----
    float GetElapsed() const noexcept { return m_fElapsed; }
    float GetDuration() const noexcept { return m_fDuration; }
    const float3& GetTargetPosition() const noexcept { return m_vTargetPos; }
    const Quaternion& GetTargetOrientation() const noexcept { return m_qTo; }
    // The mean latency to report in milliseconds (65535 at most).
    static uint16_t LatencyReportValue(float fSum, int32_t nCount);
    static bool IsSaneVector(const float3& v, float fLimit);
    static bool IsSaneQuaternion(const Quaternion& q);
    // q turned by the angle vector (radians); tiny angles leave it.
    static Quaternion Turned(const Quaternion& q, const float3& vcAngle);

protected:
    // A player may ask his own vessel for helm, smoke, repair, a flare and
    // focus, and his own guns and lights for what they take; the break and
    // the crew are the server's to tell.
    const char* RefuseEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender) const override;

private:
    bool ReadHullBlock(net::BitStream& in, const net::Address& from);
    bool ReadFireBlocks(net::BitStream& in, const net::Address& from);
    void TakeDirty(uint32_t nCurrentTime);
    void WriteFireBlocks(net::BitStream& out);
    void ApplyFire(uint16_t nIndex, float fIntensity);
    void Predict(const float3& V, const float3& W, const Quaternion& Q, float x, float z, float fLead, float fLatency);
    void ReportLatency(float fLatency, uint32_t now);
    void HandleHelm(uint8_t nKind, float fValue);
    void HandleBreak(uint32_t dwWeld);
    void HandleFocus(uint8_t nKind, const net::Address& address);
    // A copy's bodies move by themselves from now on; true when one can.
    bool MakeCopyDynamic();
    net::ReplicaResult SendHalfConstruction(net::BitStream& out) const;
    void ReportHalfGap(float x, float z);
    void HandleFlare(net::BitStream& in, uint32_t nStamp);
    void SendValue(uint8_t nKind, float fValue);
    float3 CurrentPosition() const;
    Quaternion CurrentOrientation() const;
    void SetCopyPose(const float3& p, const Quaternion& q);

    CNavalObject& m_vessel;
    std::vector<std::unique_ptr<NetComponentSyncObject>> m_components;
    RunningAverage m_intervals;
    RunningAverage m_latencies;
    float m_fElapsed = 0.0f;
    float m_fDuration = 0.0f;
    float3 m_vStartPos{};
    float3 m_vTargetPos{};
    Quaternion m_qFrom = Quaternion::Identity();
    Quaternion m_qTo = Quaternion::Identity();
    float3 m_vVelocity{};
    float3 m_vAngularVelocity{};
    float m_fLatencySum = 0.0f;
    int32_t m_nLatencyCount = 0;
    uint32_t m_tLastLatencyReport = 0;
    std::vector<net::Address> m_focusList;
    uint32_t m_dwDirty = 0;
    // What this update's states tell, taken at its first state.
    uint32_t m_dwSending = 0;
    std::vector<uint16_t> m_extinguished;
    uint32_t m_tDirtyTaken = 0;
    bool m_bDirtyTaken = false;
    bool m_bAwaitingOwner = false;
    // A received helm order is being applied: it is not sent back.
    bool m_bApplyingRemote = false;
    // A half of a broken copy has told how far it lies from the server's.
    bool m_bHalfGapTold = false;
    uint32_t m_tOwnerOffered = 0;
};

} // namespace Net
