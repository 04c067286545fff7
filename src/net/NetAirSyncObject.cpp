/*
 * Keeps clients' copies of an aircraft in step with the server's. Create announces the replica,
 * Serialize sends position, velocity, acceleration and angles, and DeserializeAt checks them,
 * carries the position forward by the state's age and hands the result to the aircraft. The loss
 * of a part travels separately, from the aircraft's signal through SendPartDestroyed to
 * ReceiveMessage and DestroyParts on a copy. Events of other kinds go to a component chosen by
 * index. The aircraft's release signal deletes the replica.
 */
#include "net/NetAirSyncObject.h"

#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"
#include "core/Logger.h"
#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetObjectList.h"
#include "net/NetSystem.h"
#include "platform/net/StringCompressor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace Net {

namespace {

constexpr const char* kAirReplicaLog = "NET\\NetAirSyncObject";


} // namespace

NetAirSyncObject::NetAirSyncObject(CAirPlane& airplane, const StringA& sType)
    : m_pAirPlane(&airplane), m_sType(sType)
{
    // The ring sizes set how far back the averages look: 8 intervals follow the network quickly,
    // while 256 speeds change slowly.
    m_intervals.SetSize(kIntervalRing);
    m_speeds.SetSize(kSpeedRing);
    m_spare.SetSize(kIntervalRing);
    SetParent(&airplane);
    // The aircraft owns its replica: it goes when the aircraft goes.
    m_release = airplane.signalRelease.connect([this] {
        // The aircraft is forgotten first, so that the destructor and what it calls find no
        // pointer to it. Nothing may touch the replica after the delete, which also means it has
        // to be made on the heap.
        ForgetAirPlane();
        delete this;
    });
    // Connected on clients too; SendPartDestroyed itself turns the call down where the replica is
    // not authoritative.
    m_partBroken = airplane.signalPartBroken.connect([this](const StringA& sPart) { SendPartDestroyed(sPart); });
}

NetAirSyncObject::~NetAirSyncObject()
{
    // Both slots hold this, so they must be cut before the object goes. After ForgetAirPlane they
    // are already cut, and a second disconnect does nothing.
    m_release.disconnect();
    m_partBroken.disconnect();
    // The clients' copies go with the server's aircraft.
    DestructEverywhere();
}

void NetAirSyncObject::ForgetAirPlane()
{
    m_release.disconnect();
    m_partBroken.disconnect();
    m_pAirPlane = nullptr;
}

NetAirSyncObject* NetAirSyncObject::Create(NetObjectList& list, CAirPlane& airplane, const StringA& sType)
{
    auto* pReplica = NetSyncObject::Create<NetAirSyncObject>(list, airplane, sType);
    if (pReplica->IsAuthoritative())
        airplane.SetNetServer(true);
    pReplica->ConstructEverywhere();
    return pReplica;
}

bool NetAirSyncObject::IsParentNetworkCopy() const
{
    // The damage lock is the mark of a copy. DestroyParts takes it off, and from then on this
    // gives false.
    return m_pAirPlane && m_pAirPlane->IsDamageLocked();
}

net::ReplicaResult NetAirSyncObject::SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream& out,
                                                      bool&)
{
    out.Write(kConstructionKind);
    if (m_sType.IsEmpty() || !m_pAirPlane)
        return net::ReplicaResult::Cancel;
    std::string sLower(m_sType.c_str(), m_sType.GetLength());
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 can become.
    std::transform(sLower.begin(), sLower.end(), sLower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    net::StringCompressor::EncodeString(sLower.c_str(), kMaxTypeChars, out);
    const float4x3& m = m_pAirPlane->GetLocalMatrix();
    for (int i = 0; i < 12; ++i)
        out.Write(m.Data()[i]);
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetAirSyncObject::Serialize(bool& bSendTimestamp, net::BitStream& out, uint32_t,
                                               net::Priority&, net::Reliability&, uint32_t, const net::Address&,
                                               uint32_t&)
{
    // The receiver works out the state's age from this stamp.
    bSendTimestamp = true;
    // With the aircraft forgotten a default snapshot goes out, so the packet still has its four
    // vectors.
    const SAirSnapshot s = m_pAirPlane ? m_pAirPlane->CollectSendState() : SAirSnapshot{};
    Msg::writeFloat3(out, s.vcPosition);
    Msg::writeFloat3(out, s.vcVelocity);
    Msg::writeFloat3(out, s.vcAccel);
    Msg::writeFloat3(out, s.vcAngles);
    return net::ReplicaResult::ProcessingDone;
}

net::ReplicaResult NetAirSyncObject::Deserialize(net::BitStream& in, uint32_t nTimestamp,
                                                 uint32_t nLastDeserializeTime, const net::Address& from)
{
    return DeserializeAt(in, net::GetTime(), nTimestamp, nLastDeserializeTime, from);
}

net::ReplicaResult NetAirSyncObject::DeserializeAt(net::BitStream& in, uint32_t now, uint32_t nTimestamp,
                                                   uint32_t nLastDeserializeTime, const net::Address& from)
{
    float3 A{}, B{}, C{}, D{};
    // A packet too short for four vectors is dropped before anything changes.
    if (!Msg::readFloat3(in, A) || !Msg::readFloat3(in, B) || !Msg::readFloat3(in, C) || !Msg::readFloat3(in, D))
        return net::ReplicaResult::ProcessingDone;
    // Checked before the averages are fed, since a single NaN or infinite sample would spoil them.
    // Position and angles share the limit of 1.0e6, velocity and acceleration that of 1.0e4.
    if (!NetNavalSyncObject::IsSaneVector(A, kMaxCoordinate) || !NetNavalSyncObject::IsSaneVector(B, kMaxSpeed) ||
        !NetNavalSyncObject::IsSaneVector(C, kMaxSpeed) || !NetNavalSyncObject::IsSaneVector(D, kMaxCoordinate)) {
        Refuse(from, "an aircraft's state that is not finite or out of range");
        return net::ReplicaResult::ProcessingDone;
    }
    // The server's aircraft flies by the server's simulation alone.
    if (IsAuthoritative())
        return net::ReplicaResult::ProcessingDone;
    // Interval and age on the stamp's clock, never negative, never more
    // than half a second: a late state must not fling the copy for hours.
    m_intervals.AddSample(PredictionAge(now, nLastDeserializeTime));
    // A mean interval of 0.1 s gives a blend of 0.08 s, so the copy has finished one blend shortly
    // before the next state is due.
    const float G = kBlendShare * m_intervals.GetAverage();
    const float fSpeed = Length(B);
    // Only the length of the velocity is averaged. With speeds of 90 and 110 the mean is 100, and
    // a received (110, 0, 0) becomes (100, 0, 0). At zero speed the floor of 1e-20 avoids a
    // division by zero, and the zero vector stays zero.
    m_speeds.AddSample(fSpeed);
    m_spare.AddSample(0.0f);
    // The received direction with the average speed of the recent states.
    const float3 vcVelocity = B * (m_speeds.GetAverage() / std::max(fSpeed, 1e-20f));
    const float fAge = PredictionAge(now, nTimestamp);
    SAirSnapshot s;
    // The received position is as old as its stamp. At a velocity of (100, 0, 0) and an age of 0.2
    // s the copy's target lies 20 units further along x; the acceleration takes no part in this
    // step.
    s.vcPosition = A + vcVelocity * fAge;
    s.vcVelocity = vcVelocity;
    s.vcAccel = C;
    s.vcAngles = D;
    s.fInterval = G;
    // Kept whether or not the aircraft then accepts the state.
    m_last = s;
    if (m_pAirPlane && m_pAirPlane->StoreSnapshot(s))
        m_pAirPlane->ApplySnapshot();
    return net::ReplicaResult::ProcessingDone;
}

bool NetAirSyncObject::SendPartDestroyed(const StringA& sPart)
{
    // The field needs room for its closing zero, so 63 characters is the longest name. A longer
    // one is refused rather than cut, as a cut name would no longer match its part.
    if (!IsAuthoritative() || sPart.IsEmpty() || sPart.GetLength() >= kPartNameBytes)
        return false;
    net::BitStream event;
    BeginEvent(event, kPartDestroyed);
    // Zero filled, so the name is ended and no stray bytes travel: "Wing" takes 4 bytes and leaves
    // 60 zeros.
    char field[kPartNameBytes] = {};
    std::memcpy(field, sPart.c_str(), sPart.GetLength());
    event.WriteBytes(field, kPartNameBytes);
    return SendEvent(event);
}

void NetAirSyncObject::DestroyParts(const StringA& sPart)
{
    if (!m_pAirPlane)
        return;
    // The server's aircraft lost a part: the copy flies, falls and breaks
    // by its own simulation from now on.
    m_pAirPlane->SetDamageLocked(false);
    CAirPlane::CPart* pMain = m_pAirPlane->GetMainPart();
    if (!pMain)
        return;
    ARRAY<CAirPlane::CPart*> parts;
    // The list is complete before the first BreakOff, so breaking a part cannot disturb the
    // collecting. The main part is in it as well and breaks if its name matches.
    parts.Add(pMain);
    pMain->CollectParts(parts);
    // No stop at the first match: parts that share the name all break.
    for (CAirPlane::CPart* pPart : parts)
        if (pPart && pPart->GetName() == sPart)
            pPart->BreakOff();
}

const char* NetAirSyncObject::RefuseEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender) const
{
    if (nKind == kPartDestroyed)
        return "a part's destruction, which only the server tells";
    // The one kind of the aircraft's own has been dealt with above, so what is left below the
    // components' range has no meaning here.
    if (nKind < NetComponentSyncObject::kFirstEventKind)
        return "an unknown aircraft event";
    // Whether the sender owns the aircraft is passed along, so the components' check can take it
    // into account.
    return NetComponentSyncObject::RefusalIn(m_components, nKind, in, IsOwnedBy(sender));
}

void NetAirSyncObject::ReceiveMessage(net::BitStream& in, const net::Address& sender)
{
    uint32_t nStamp = 0;
    uint8_t nKind = 0;
    // Stamp and kind lead every event; what follows depends on the kind.
    if (!ReadEventStamp(in, nStamp) || !in.Read(nKind))
        return;
    if (nKind == kPartDestroyed) {
        char field[kPartNameBytes] = {};
        if (!in.ReadBytes(field, kPartNameBytes))
            return;
        // A name that fills the field without its zero is a broken packet.
        if (std::memchr(field, 0, kPartNameBytes) == nullptr) {
            Logger::Instance().Log(Logger::Error, kAirReplicaLog, __LINE__,
                                   "A destroyed part's name without its end; ignored");
            return;
        }
        // StringA reads up to the first zero, which the check above has found inside the field.
        DestroyParts(StringA(field));
        return;
    }
    uint8_t nIndex = 0;
    // The order of the conditions counts: the index is read only for a component's kind and
    // compared with the list before it is used. With 3 components, index 2 is the last that
    // reaches one and index 3 is ignored.
    if (nKind >= NetComponentSyncObject::kFirstEventKind && in.Read(nIndex) && nIndex < m_components.size() &&
        m_components[nIndex])
        m_components[nIndex]->HandleEvent(nKind, in, sender, nStamp);
}

void NetAirSyncObject::addComponent(std::unique_ptr<NetComponentSyncObject> pComponent)
{
    // The place in this list is the index that events carry, so server and clients have to add
    // their components in the same order. The replica owns them from here on.
    m_components.push_back(std::move(pComponent));
}

} // namespace Net
