#include "net/NetNavalSyncObject.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "naval/CNavalFormalComponent.h"
#include "naval/CNavalObject.h"
#include "net/NetMessages.h"
#include "net/NetSystem.h"
#include "physics/PhysActor.h"

#include <algorithm>
#include <cmath>

namespace Net {

namespace {

constexpr const char* kNavalStateLog = "NET\\NetNavalSyncObject";
// Longest fire lists a state may carry; a longer count is a broken packet.
constexpr uint16_t kMaxFireEntries = 1024;

} // namespace

net::ReplicaResult NetNavalSyncObject::Deserialize(net::BitStream& in, uint32_t nTimestamp,
                                                   uint32_t nLastDeserializeTime, const net::Address& from)
{
    return DeserializeAt(in, net::GetTime(), nTimestamp, nLastDeserializeTime, from);
}

net::ReplicaResult NetNavalSyncObject::DeserializeAt(net::BitStream& in, uint32_t now, uint32_t nTimestamp,
                                                     uint32_t nLastDeserializeTime, const net::Address& from)
{
    // Both measured on the stamp's clock, never negative, never more than
    // half a second: a first state after a long wait must not fling the copy.
    const float fAge = PredictionAge(now, nTimestamp);
    const float fInterval = PredictionAge(now, nLastDeserializeTime);
    float3 V{}, W{};
    Quaternion Q;
    float x = 0.0f, z = 0.0f;
    if (!Msg::readFloat3(in, V) || !Msg::readFloat3(in, W) || !in.Read(Q.x) || !in.Read(Q.y) || !in.Read(Q.z) ||
        !in.Read(Q.w) || !in.Read(x) || !in.Read(z))
        return net::ReplicaResult::ProcessingDone;
    if (!IsSaneVector(V, kMaxSpeed) || !IsSaneVector(W, kMaxSpeed) || !IsSaneVector({x, 0.0f, z}, kMaxCoordinate) ||
        !IsSaneQuaternion(Q)) {
        Refuse(from, "a vessel's motion that is not finite or out of range");
        return net::ReplicaResult::ProcessingDone;
    }
    m_latencies.AddSample(fAge);
    m_intervals.AddSample(fInterval);
    const float L = m_latencies.GetAverage();
    const float I = m_intervals.GetAverage();
    if (!ReadHullBlock(in, from) || !ReadFireBlocks(in, from))
        return net::ReplicaResult::ProcessingDone;
    if (m_vessel.IsWreckHalf() && !m_vessel.IsNetworkCopy())
        ReportHalfGap(x, z);
    if (m_vessel.IsNetworkCopy()) {
        m_qFrom = CurrentOrientation();
        m_vStartPos = CurrentPosition();
        m_fElapsed = 0.0f;
        m_fDuration = I;
        Predict(V, W, QuaternionNormalize(Q), x, z, I + L, L);
    }
    for (const auto& pComponent : m_components)
        pComponent->Deserialize(in, nTimestamp, nLastDeserializeTime, from);
    ReportLatency(L, now);
    return net::ReplicaResult::ProcessingDone;
}

void NetNavalSyncObject::ReportHalfGap(float x, float z)
{
    // The client's half sinks by itself from where its copy broke: its first
    // state from the server's half says how far apart the two went down.
    if (m_bHalfGapTold || IsAuthoritative())
        return;
    m_bHalfGapTold = true;
    const float3 vcHere = CurrentPosition();
    Logger::Instance().Log(Logger::Notice, kNavalStateLog, __LINE__,
                           "Naval half '%s' sinks %.1f m from the server's half", m_vessel.GetName().c_str(),
                           std::hypot(vcHere.x - x, vcHere.z - z));
}

Quaternion NetNavalSyncObject::CurrentOrientation() const
{
    if (CPhysActor* pHull = m_vessel.GetHullActor()) {
        const float4 q = pHull->GetGlobalOrientationQuat();
        return {q.x, q.y, q.z, q.w};
    }
    return QuaternionFromMatrix(m_vessel.GetLocalMatrix().Rotation());
}

void NetNavalSyncObject::Predict(const float3& V, const float3& W, const Quaternion& Q, float x, float z, float fLead,
                                 float fLatency)
{
    m_vVelocity = V;
    m_vAngularVelocity = W * 0.9f;
    m_qTo = Turned(Q, W * fLatency);
    // The height is the sea's: only the vertical motion is predicted.
    m_vTargetPos = float3{x + V.x * fLead, V.y * fLead, z + V.z * fLead};
}

bool NetNavalSyncObject::IsSaneQuaternion(const Quaternion& q)
{
    // A rotation's four parts lie in -1..1; a little slack for rounding,
    // none for a quaternion that cannot be made a rotation.
    const float fLengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return std::isfinite(fLengthSq) && fLengthSq > 0.25f && fLengthSq < 4.0f;
}

bool NetNavalSyncObject::ReadHullBlock(net::BitStream& in, const net::Address& from)
{
    bool bHull = false;
    if (!in.ReadBit(bHull))
        return false;
    if (!bHull)
        return true;
    float fHP = 0.0f, fMassOffset = 0.0f;
    float3 vcFocus{};
    if (!in.Read(fHP) || !in.Read(fMassOffset) || !Msg::readFloat3(in, vcFocus))
        return false;
    if (!std::isfinite(fHP) || fHP < 0.0f || fHP > kMaxHitPoints || !std::isfinite(fMassOffset) ||
        std::fabs(fMassOffset) > kMaxFloodMass || !IsSaneVector(vcFocus, kMaxCoordinate)) {
        Refuse(from, "a vessel's hit points or hull that are not finite or out of range");
        return false;
    }
    // Damage and flooding are the server's to work out: a player's word on
    // them is read past, never taken.
    if (IsAuthoritative())
        return true;
    const bool bCopy = m_vessel.IsNetworkCopy();
    m_vessel.SetNetworkCopy(false);
    if (fHP > 1e-6f)
        m_vessel.SetHP(fHP);
    m_vessel.SetMassOffset(fMassOffset);
    m_vessel.SetFocusOffset(vcFocus);
    m_vessel.SetNetworkCopy(bCopy);
    return true;
}

bool NetNavalSyncObject::ReadFireBlocks(net::BitStream& in, const net::Address& from)
{
    // The entries are read whole even where nothing is taken (the server
    // reads a player's word past), so that the components' part of the
    // state stays in step.
    bool bFires = false;
    uint16_t nCount = 0;
    if (!in.ReadBit(bFires))
        return false;
    if (bFires) {
        if (!in.Read(nCount))
            return false;
        if (nCount > kMaxFireEntries) {
            Refuse(from, "more fires than a vessel has");
            return false;
        }
        for (uint16_t i = 0; i < nCount; ++i) {
            uint16_t nIndex = 0;
            float fIntensity = 0.0f;
            if (!in.Read(nIndex) || !in.Read(fIntensity))
                return false;
            if (!std::isfinite(fIntensity) || fIntensity < 0.0f ||
                fIntensity > CNavalFormalComponent::kMaxFireIntensity) {
                Refuse(from, "a fire's intensity that is not finite or out of range");
                return false;
            }
            ApplyFire(nIndex, fIntensity);
        }
    }
    bool bOut = false;
    if (!in.ReadBit(bOut))
        return false;
    if (bOut) {
        if (!in.Read(nCount))
            return false;
        if (nCount > kMaxFireEntries) {
            Refuse(from, "more fires than a vessel has");
            return false;
        }
        for (uint16_t i = 0; i < nCount; ++i) {
            uint16_t nIndex = 0;
            if (!in.Read(nIndex))
                return false;
            ApplyFire(nIndex, 0.0f);
        }
    }
    return true;
}

void NetNavalSyncObject::ApplyFire(uint16_t nIndex, float fIntensity)
{
    if (IsAuthoritative())
        return;
    // An index past the list, or a part that cannot burn, is skipped.
    auto* pPart = dynamic_cast<CNavalFormalComponent*>(m_vessel.GetComponentAt(nIndex));
    if (!pPart || !pPart->CanBurn())
        return;
    constexpr float kLit = CNavalFormalComponent::kFireLit;
    if (pPart->IsBurning()) {
        if (fIntensity < kLit)
            pPart->StartBurn(0.0f);
        else if (std::fabs(pPart->GetFireIntensity() - fIntensity) >= 1e-6f)
            pPart->StartBurn(fIntensity);
    } else if (fIntensity >= 1e-6f) {
        pPart->StartBurn(fIntensity);
    }
}

uint16_t NetNavalSyncObject::LatencyReportValue(float fSum, int32_t nCount)
{
    if (nCount <= 0)
        return 0;
    const float fMs = fSum / float(nCount) * 1000.0f;
    if (!std::isfinite(fMs))
        return 0;
    return uint16_t(std::lround(std::clamp(fMs, 0.0f, 65535.0f)));
}

void NetNavalSyncObject::ReportLatency(float fLatency, uint32_t now)
{
    m_fLatencySum += fLatency;
    ++m_nLatencyCount;
    if (int32_t(now - (m_tLastLatencyReport + kLatencyReportMs)) <= 0)
        return;
    m_tLastLatencyReport = now;
    NetSystem* pSystem = GetSystem();
    if (pSystem && pSystem->isClient() && pSystem->getPeer()) {
        net::BitStream report;
        Msg::writeLatencyReport(report, float(LatencyReportValue(m_fLatencySum, m_nLatencyCount)));
        net::Host& peer = *pSystem->getPeer();
        peer.Send(report, net::Priority::High, net::Reliability::Reliable, 0, peer.GetSystemAddressFromIndex(0), false);
    }
    m_fLatencySum = 0.0f;
    m_nLatencyCount = 0;
}

} // namespace Net
