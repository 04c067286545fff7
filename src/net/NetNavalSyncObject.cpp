/*
 * Carries one vessel from the server to its copies: construction, the stream of states, the end,
 * and the motion of a copy between states. Changes are taken from the vessel once per update time
 * into m_dwSending and m_extinguished, and every connection's Serialize of that update writes from
 * those two. A construction cancelled for want of an owner is offered again from Interpolate. On a
 * client Interpolate leads to Follow, which glides to a target and then dead-reckons until
 * ReceiveDestruction hands the copy over to physics.
 */
#include "net/NetNavalSyncObject.h"

#include "platform/os/Random.h"

#include "core/Logger.h"
#include "crew/CCrewManager.h"
#include "naval/CNavalFormalComponent.h"
#include "naval/CNavalObject.h"
#include "net/CommonNetMode.h"
#include "net/NetMessages.h"
#include "net/NetObjectList.h"
#include "net/NetSystem.h"
#include "net/NetSearchlightSyncObject.h"
#include "net/NetWeaponSyncObject.h"
#include "net/NetWire.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "weapons/CWeaponObject.h"
#include "platform/net/ReplicaManager.h"
#include "platform/net/StringCompressor.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Net {

namespace {

constexpr uint32_t kOwnerOfferMs = 1000;
constexpr const char* kNavalReplicaLog = "NET\\NetNavalSyncObject";
constexpr uint32_t kMaxTypeChars = 255;

std::string LowerCase(const StringA& s)
{
    std::string out(s.c_str(), s.GetLength());
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, and a plain char above 127 may be negative.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

void WriteMatrix(net::BitStream& out, const float4x3& m)
{
    for (int i = 0; i < 12; ++i)
        out.Write(m.Data()[i]);
}

} // namespace

NetComponentSyncObject::~NetComponentSyncObject() = default;

void NetComponentSyncObject::BeginEvent(net::BitStream& out, uint8_t nKind) const
{
    // A component's event is the vessel's header followed by the component's index, the byte
    // ReceiveMessage reads after the kind to find the receiver.
    m_owner.BeginEvent(out, nKind);
    out.Write(m_nIndex);
}

NetNavalSyncObject::NetNavalSyncObject(CNavalObject& vessel) : m_vessel(vessel)
{
    m_intervals.SetSize(kRingSize);
    m_latencies.SetSize(kRingSize);
}

NetNavalSyncObject::~NetNavalSyncObject()
{
    // The vessel goes with its replica: the clients' copies go too.
    DestructEverywhere();
}

NetNavalSyncObject* NetNavalSyncObject::Create(NetObjectList& list, CNavalObject& vessel)
{
    auto* pReplica = NetSyncObject::Create<NetNavalSyncObject>(list, vessel);
    pReplica->SetParent(&vessel);
    pReplica->ConstructEverywhere();
    return pReplica;
}

bool NetNavalSyncObject::IsParentNetworkCopy() const
{
    return m_vessel.IsNetworkCopy();
}

bool NetNavalSyncObject::HasNetworkId() const
{
    return GetNetworkID() != net::kUnassignedNetworkId;
}

void NetNavalSyncObject::addComponent(std::unique_ptr<NetComponentSyncObject> pComponent)
{
    if (pComponent)
        m_components.push_back(std::move(pComponent));
}

void NetNavalSyncObject::AddWeaponReplica(CAbstractInteractiveObject& weapon)
{
    auto* pWeapon = dynamic_cast<CWeaponObject*>(&weapon);
    // The index is the list's size before the push, so it equals the component's place in the
    // list, which is how ReceiveMessage looks it up. It travels as one byte; with 255 components
    // the list is full and a further gun gets no replica.
    if (pWeapon && m_components.size() < 255)
        addComponent(std::make_unique<NetWeaponSyncObject>(*this, uint8_t(m_components.size()), *pWeapon));
}

void NetNavalSyncObject::AddSearchlightReplica(CAbstractInteractiveObject& light)
{
    auto* pLight = dynamic_cast<CSearchlightObject*>(&light);
    // Lights share the list and its numbering with the guns: a light added after two guns gets
    // index 2.
    if (pLight && m_components.size() < 255)
        addComponent(std::make_unique<NetSearchlightSyncObject>(*this, uint8_t(m_components.size()), *pLight));
}

void NetNavalSyncObject::AddFocus(const net::Address& address)
{
    // No game has more machines watching one vessel than it has players.
    if (std::find(m_focusList.begin(), m_focusList.end(), address) == m_focusList.end() &&
        m_focusList.size() < kMaxFocus)
        m_focusList.push_back(address);
}

net::ReplicaResult NetNavalSyncObject::SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream& out,
                                                        bool& bIncludeTimestamp)
{
    // This test must stay ahead of the IsDead test below, which would cancel the construction of a
    // half.
    if (m_vessel.IsWreckHalf())
        return SendHalfConstruction(out);
    NetSystem* pSystem = GetSystem();
    auto* pMode = pSystem ? dynamic_cast<CommonNetMode*>(pSystem->getGameMode()) : nullptr;
    const NetPlayer* pOwner = pMode ? pMode->findPlayerByNaval(&m_vessel) : nullptr;
    const StringA sType = pOwner && !pOwner->sNavalType.IsEmpty() ? pOwner->sNavalType : m_vessel.GetObjectName();
    // Nothing has been written to the stream yet when this cancels. A dead vessel leaves the flag
    // down and is not offered again by Interpolate; a living one without an owner or a type name
    // raises it.
    if (m_vessel.IsDead() || sType.IsEmpty() || !pOwner) {
        // Offered again once the vessel has its player.
        m_bAwaitingOwner = !m_vessel.IsDead();
        return net::ReplicaResult::Cancel;
    }
    m_bAwaitingOwner = false;
    bIncludeTimestamp = true;
    out.Write(kConstructionKind);
    net::StringCompressor::EncodeString(LowerCase(sType), kMaxTypeChars, out);
    WriteMatrix(out, m_vessel.GetLocalMatrix());
    out.Write(uint8_t(1));
    net::Address owner = pOwner->address;
    // An owner held under the local placeholder is sent with the peer's own ID, since the
    // placeholder names nobody on another machine.
    if (owner == CommonNetMode::kLocalPlaceholder && pSystem->getPeer())
        owner = pSystem->getPeer()->GetInternalID();
    out.Write(owner.ip);
    out.Write(owner.port);
    NetWire::writeShortString(out, pOwner->sName);
    out.Write(pOwner->dwFlags);
    // The crew comes last in the record and is left out when the vessel has no CCrewManager.
    if (auto* pCrew = dynamic_cast<CCrewManager*>(m_vessel.GetCrewManager()))
        pCrew->WriteSnapshot(out);
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetNavalSyncObject::SendHalfConstruction(net::BitStream& out) const
{
    // A half is born dead and owned by nobody; its name's mark ("-l" or
    // "-r") is all a client reads: it binds the half its own copy broke
    // into, in the order they broke.
    const StringA& sName = m_vessel.GetName();
    // Only the last character counts, in either case: "hull-R" gives "wreck-r". An empty name or
    // any other ending gives "wreck-l".
    const char cSide = sName.IsEmpty() ? 'l' : sName[sName.GetLength() - 1];
    const bool bRight = std::tolower(static_cast<unsigned char>(cSide)) == 'r';
    out.Write(kConstructionKind);
    net::StringCompressor::EncodeString(bRight ? "wreck-r" : "wreck-l", kMaxTypeChars, out);
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetNavalSyncObject::Serialize(bool& bSendTimestamp, net::BitStream& out, uint32_t nLastSendTime,
                                                 net::Priority&, net::Reliability&, uint32_t nCurrentTime,
                                                 const net::Address& to, uint32_t&)
{
    bSendTimestamp = true;
    CPhysActor* pHull = m_vessel.GetHullActor();
    // A vessel without a hull actor still writes every field, with identity orientation, no spin
    // and its own position, so the layout does not depend on the actor.
    const float4 q = pHull ? pHull->GetGlobalOrientationQuat() : float4{0.0f, 0.0f, 0.0f, 1.0f};
    const float3 p = pHull ? pHull->GetGlobalPosition() : m_vessel.GetPosition();
    Msg::writeFloat3(out, m_vessel.GetAvgVelocity());
    Msg::writeFloat3(out, pHull ? pHull->GetAngularVelocity() : float3{});
    out.Write(q.x);
    out.Write(q.y);
    out.Write(q.z);
    out.Write(q.w);
    // The height is not sent; Predict, too, is given only x and z.
    out.Write(p.x);
    out.Write(p.z);
    // Has to run before m_dwSending is read just below and before WriteFireBlocks uses
    // m_extinguished.
    TakeDirty(nCurrentTime);
    // An unchanged hull is still sent in about one state out of four, so values lost with one
    // packet come round again. The draw is made for each call, so two connections may differ
    // within one update.
    const bool bHull = (m_dwSending & kDirtyHull) != 0 || os::Random::Next() % 4 == 0;
    out.WriteBit(bHull);
    if (bHull) {
        out.Write(m_vessel.GetHP());
        out.Write(m_vessel.GetMassOffset());
        Msg::writeFloat3(out, m_vessel.GetFocusOffset());
    }
    WriteFireBlocks(out);
    // The loop adds neither a count nor an index: the order of the list is the order on the wire.
    for (const auto& pComponent : m_components)
        pComponent->Serialize(out, nLastSendTime, nCurrentTime, to);
    return net::ReplicaResult::ProcessingDone;
}

void NetNavalSyncObject::TakeDirty(uint32_t nCurrentTime)
{
    // Every connection's state of one update tells the same changes: they
    // are taken from the vessel once, at the first.
    if (m_bDirtyTaken && nCurrentTime == m_tDirtyTaken)
        return;
    // The flag is needed besides the time: m_tDirtyTaken starts at 0, so a first update at time 0
    // would otherwise pass as already taken.
    m_bDirtyTaken = true;
    m_tDirtyTaken = nCurrentTime;
    // Bits set through MarkDirty and bits set on the vessel itself are merged here.
    m_dwSending = m_dwDirty | m_vessel.GetNetworkDirty();
    m_extinguished.clear();
    // Indices travel as 16 bits, so one that does not fit is left out instead of being cut to a
    // wrong component.
    if (m_dwSending & kDirtyExtinguished)
        for (const int32_t nIndex : m_vessel.GetChangedComponents())
            if (nIndex >= 0 && nIndex <= 0xFFFF)
                m_extinguished.push_back(uint16_t(nIndex));
    // Both sources are cleared only after they were copied. Until the next update time m_dwSending
    // and m_extinguished alone hold these changes.
    m_dwDirty = 0;
    m_vessel.ClearNetworkDirty();
}

void NetNavalSyncObject::WriteFireBlocks(net::BitStream& out)
{
    const auto burning = [](const CNavalComponent* pComponent) {
        // dynamic_cast turns a null pointer into null, so a null component counts as not burning.
        const auto* pPart = dynamic_cast<const CNavalFormalComponent*>(pComponent);
        return pPart && pPart->CanBurn() && pPart->IsBurning() ? pPart : nullptr;
    };
    // The count goes ahead of the entries, so the list is walked twice. Both walks use the same
    // test, which keeps the count equal to the number of entries.
    uint16_t nBurning = 0;
    if (m_dwSending & kDirtyFires)
        for (const CNavalComponent* pComponent : m_vessel.GetComponentList())
            nBurning += burning(pComponent) ? 1 : 0;
    // A clear bit stands both for fires that did not change and for a vessel where nothing burns;
    // fires that went out are told by the second block.
    out.WriteBit(nBurning > 0);
    if (nBurning > 0) {
        out.Write(nBurning);
        uint16_t nIndex = 0;
        for (const CNavalComponent* pComponent : m_vessel.GetComponentList()) {
            if (const CNavalFormalComponent* pPart = burning(pComponent)) {
                out.Write(nIndex);
                out.Write(pPart->GetFireIntensity());
            }
            // Steps for every component, burning or not, so the index is a place in the whole
            // list. When only components 1 and 3 burn, the block holds the count 2, then 1 with
            // its intensity and 3 with its intensity.
            ++nIndex;
        }
    }
    // A fire that went out and caught again since is told as burning only.
    uint16_t nOut = 0;
    for (const uint16_t nIndex : m_extinguished)
        nOut += burning(m_vessel.GetComponentAt(nIndex)) ? 0 : 1;
    out.WriteBit(nOut > 0);
    if (nOut == 0)
        return;
    out.Write(nOut);
    for (const uint16_t nIndex : m_extinguished)
        if (!burning(m_vessel.GetComponentAt(nIndex)))
            out.Write(nIndex);
}

float3 NetNavalSyncObject::CurrentPosition() const
{
    if (CPhysActor* pHull = m_vessel.GetHullActor())
        return pHull->GetGlobalPosition();
    return m_vessel.GetPosition();
}

net::ReplicaResult NetNavalSyncObject::SendDestruction(net::BitStream& out, const net::Address&,
                                                       bool& bIncludeTimestamp)
{
    bIncludeTimestamp = true;
    CPhysActor* pHull = m_vessel.GetHullActor();
    // ReceiveDestruction reads these five fields in this same order, so the two methods must
    // change together.
    Msg::writeFloat3(out, pHull ? pHull->GetLinearVelocity() : float3{});
    Msg::writeFloat3(out, CurrentPosition());
    out.Write(m_vessel.GetDestroyExplosionPower());
    out.WriteBit(m_vessel.IsDividePending());
    out.WriteBit(m_vessel.IsExplodePending());
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetNavalSyncObject::ReceiveDestruction(net::BitStream& in, const net::Address& from,
                                                          uint32_t nTimestamp)
{
    // A vessel that is no copy any more has already met its end here, as after HandleBreak, and
    // must not go through it a second time.
    if (!m_vessel.IsNetworkCopy())
        return net::ReplicaResult::ProcessingDone;
    float3 V{}, P{};
    float fPower = 0.0f;
    bool bDivide = false, bExplode = false;
    if (!Msg::readFloat3(in, V) || !Msg::readFloat3(in, P) || !in.Read(fPower) ||
        !in.ReadBit(bDivide) || !in.ReadBit(bExplode))
        return net::ReplicaResult::ProcessingDone;
    // All values are checked before the vessel is touched, so a refused message leaves the copy as
    // it was.
    if (!IsSaneVector(V, kMaxSpeed) || !IsSaneVector(P, kMaxCoordinate) || !std::isfinite(fPower) ||
        std::fabs(fPower) > kMaxHitPoints) {
        Refuse(from, "a vessel's end that is not finite or out of range");
        return net::ReplicaResult::ProcessingDone;
    }
    const bool bDynamic = MakeCopyDynamic();
    const float fAge = PredictionAge(net::GetTime(), nTimestamp);
    // The server's last position is carried on by its velocity for the message's age: with V.x =
    // 10 and an age of 0.2 the copy ends 2 further along x.
    const float3 vcFinal = P + V * fAge;
    // How far the copy's prediction was from the server's vessel when it
    // ended: the one figure that shows a copy lagging behind in a game.
    const float3 vcCopy = m_vessel.GetPosition();
    // Measured before the hull is moved below, and over x and z only, so a difference in height
    // does not show.
    Logger::Instance().Log(Logger::Notice, kNavalReplicaLog, __LINE__,
                           "Naval copy '%s' goes down here %.1f m from the server's vessel", m_vessel.GetName().c_str(),
                           std::hypot(vcCopy.x - vcFinal.x, vcCopy.z - vcFinal.z));
    if (CPhysActor* pHull = m_vessel.GetHullActor()) {
        pHull->SetGlobalPosition(vcFinal);
        if (bDynamic && !pHull->IsKinematic())
            pHull->SetLinearVelocity(V);
    }
    // The flag goes down before Divide, so that the vessel acts on its own; from here on Follow
    // leaves it alone.
    m_vessel.SetNetworkCopy(false);
    m_vessel.SetDestroyExplosionPower(fPower);
    // Divide takes the explosion first, the reverse of the order on the wire.
    m_vessel.Divide(bExplode, bDivide);
    return net::ReplicaResult::ProcessingDone;
}

bool NetNavalSyncObject::MakeCopyDynamic()
{
    bool bDynamic = false;
    if (CPhysModel* pModel = m_vessel.GetPhysModel()) {
        pModel->MakeDynamic();
        for (uint32_t i = 0; i < pModel->GetActorCount(); ++i)
            if (CPhysActor* pActor = pModel->GetActor(i)) {
                pActor->SetKinematic(false);
                // One movable actor is enough for true. Without a model, or with immovable actors
                // only, the result is false and ReceiveDestruction sets no velocity.
                bDynamic = bDynamic || !pActor->IsImmovable();
            }
    }
    return bDynamic;
}

bool NetNavalSyncObject::IsSaneVector(const float3& v, float fLimit)
{
    // The limit is inclusive and holds for each axis by itself, so the vector's length can reach
    // about 1.73 times fLimit.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= fLimit &&
           std::fabs(v.y) <= fLimit && std::fabs(v.z) <= fLimit;
}

void NetNavalSyncObject::Interpolate(float fStep)
{
    NetSystem* pSystem = GetSystem();
    if (!pSystem)
        return;
    if (pSystem->isAuthority()) {
        const uint32_t now = net::GetTime();
        // The unsigned difference stays right when the clock wraps: an offer at 4294966796 and a
        // now of 600 give 1100, which is due.
        if (m_bAwaitingOwner && now - m_tOwnerOffered >= kOwnerOfferMs) {
            m_tOwnerOffered = now;
            // Lowered before the offer, so that a SendConstruction that cancels again can raise it
            // for the next try.
            m_bAwaitingOwner = false;
            ConstructEverywhere();
        }
        return;
    }
    if (pSystem->isClient())
        Follow(fStep);
}

void NetNavalSyncObject::Follow(float fStep)
{
    if (!m_vessel.IsNetworkCopy() || m_vessel.IsDead() || !std::isfinite(fStep))
        return;
    // Components come before the returns below, so guns and lights keep moving while the hull is
    // held.
    for (const auto& pComponent : m_components)
        pComponent->Interpolate();
    // A negative elapsed time holds the hull where it is.
    if (m_fElapsed < -1e-6f)
        return;
    // The two tests together guarantee a duration above zero for the division. With a duration of
    // 0.2, 0.1 elapsed and a step of 0.05, f is 0.15 / 0.2 = 0.75. A step past the end is clamped
    // to the target, and its surplus time is not used for dead reckoning.
    if (m_fElapsed < m_fDuration - 1e-6f) {
        m_fElapsed += fStep;
        const float f = std::min(m_fElapsed / m_fDuration, 1.0f);
        SetCopyPose(m_vStartPos + (m_vTargetPos - m_vStartPos) * f, QuaternionSlerp(m_qFrom, m_qTo, f));
        return;
    }
    // Dead reckoning starts from the pose the copy has now and adds one step of the received
    // velocities each frame.
    CPhysActor* pHull = m_vessel.GetHullActor();
    const float4 q = pHull ? pHull->GetGlobalOrientationQuat() : float4{0.0f, 0.0f, 0.0f, 1.0f};
    SetCopyPose(CurrentPosition() + m_vVelocity * fStep,
                Turned(Quaternion{q.x, q.y, q.z, q.w}, m_vAngularVelocity * fStep));
}

Quaternion NetNavalSyncObject::Turned(const Quaternion& q, const float3& vcAngle)
{
    const float fAngle = Length(vcAngle);
    // Written as a negation so that a NaN angle also returns q. It keeps the division by fAngle
    // below away from zero, too.
    if (!(fAngle > 0.0001f + 1e-6f))
        return q;
    return QuaternionMultiply(q, QuaternionRotationAxis(vcAngle * (1.0f / fAngle), fAngle));
}

void NetNavalSyncObject::SetCopyPose(const float3& p, const Quaternion& q)
{
    // A pose out of range is dropped whole and the copy keeps its last one.
    if (!IsSaneVector(p, kMaxCoordinate))
        return;
    // The vessel is given only the forward axis, row 2 of the matrix, so a roll about that axis is
    // not passed on.
    const float3 vcForward = QuaternionToMatrix(QuaternionNormalize(q)).Row(2);
    // The floor keeps the division finite for a zero vector.
    const float fLength = std::max(Length(vcForward), 1e-20f);
    m_vessel.SetPosition(p);
    m_vessel.SetDirection(vcForward * (1.0f / fLength));
}

} // namespace Net
