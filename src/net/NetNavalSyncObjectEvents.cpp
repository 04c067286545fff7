/*
 * Turns a vessel's orders into events and carries out the ones that arrive. The Send methods write
 * a header with the kind and then the payload; ReceiveMessage reads the same layout and passes it
 * to the vessel, its crew manager or one of its components. RefuseEvent judges a peer's request by
 * its kind, ownership and length. For helm, focus and flares the side decides the meaning: on the
 * authority the event is an order to carry out, on a client it is news of what the server did.
 */
#include "net/NetNavalSyncObject.h"

#include "core/Logger.h"
#include "crew/CCrewManager.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"
#include "naval/SignalFlareRecord.h"
#include "net/NetMessages.h"
#include "net/NetSystem.h"

#include <cmath>

namespace Net {

namespace {

constexpr const char* kNavalEventsLog = "NET\\NetNavalSyncObject";
// A helm order beyond any lever's travel is a broken packet.
constexpr float kMaxHelmValue = 100.0f;

CNavalCabin* FindCabin(const CNavalObject& vessel)
{
    // The first cabin in the list is used; a vessel without one fires no flare.
    for (CNavalComponent* pComponent : vessel.GetComponentList())
        if (auto* pCabin = dynamic_cast<CNavalCabin*>(pComponent))
            return pCabin;
    return nullptr;
}

// Calls fn with the vessel's copy flag lowered, so that its setters act.
template <class Fn>
void AsLocal(CNavalObject& vessel, Fn fn)
{
    // The former flag is put back instead of simply being raised, so a vessel that was no copy
    // stays none. The vessel is touched after fn returns, so fn must not release it.
    const bool bCopy = vessel.IsNetworkCopy();
    vessel.SetNetworkCopy(false);
    fn();
    vessel.SetNetworkCopy(bCopy);
}

} // namespace

void NetNavalSyncObject::SendValue(uint8_t nKind, float fValue)
{
    // The vessel's setters end up here even while HandleHelm applies a received value; without
    // this return the value would go back to the server.
    if (m_bApplyingRemote)
        return;
    net::BitStream event;
    BeginEvent(event, nKind);
    event.Write(fValue);
    SendEvent(event);
}

void NetNavalSyncObject::SendSpeed(float fSpeed)
{
    SendValue(kSpeed, fSpeed);
}

void NetNavalSyncObject::SendRudder(float fRudder)
{
    SendValue(kRudder, fRudder);
}

void NetNavalSyncObject::SendRepairChoice(int nChoice)
{
    // The same range 0 to 3 is accepted by ReceiveMessage; anything else is not sent at all.
    if (nChoice < 0 || nChoice > 3)
        return;
    net::BitStream event;
    BeginEvent(event, kRepair);
    event.Write(uint8_t(nChoice));
    SendEvent(event);
}

void NetNavalSyncObject::SendFocus(bool bFocus)
{
    NetSystem* pSystem = GetSystem();
    if (!pSystem || !pSystem->getPeer())
        return;
    const net::Address self = pSystem->getPeer()->GetInternalID();
    net::BitStream event;
    BeginEvent(event, bFocus ? kFocusOn : kFocusOff);
    event.Write(self.ip);
    event.Write(self.port);
    SendEvent(event);
}

void NetNavalSyncObject::SendDivision(uint32_t dwWeld)
{
    // Only the authority may announce a break, and RefuseEvent turns down the same kind from a
    // peer.
    if (!IsAuthoritative())
        return;
    net::BitStream event;
    BeginEvent(event, kBreak);
    event.Write(dwWeld);
    SendEvent(event);
}

void NetNavalSyncObject::SendSmokeTender()
{
    net::BitStream event;
    BeginEvent(event, kSmoke);
    SendEvent(event);
}

void NetNavalSyncObject::SendSignalFlare(const float3& vcPosition, const float3& vcVelocity)
{
    net::BitStream event;
    BeginEvent(event, kSignalFlare);
    // Only the server says where the flare went up.
    if (IsAuthoritative()) {
        Msg::writeFloat3(event, vcPosition);
        Msg::writeFloat3(event, vcVelocity);
    }
    SendEvent(event);
}

void NetNavalSyncObject::SendCrewMessage(uint8_t nKind, const net::BitStream& payload, bool bToServer)
{
    NetSystem* pSystem = GetSystem();
    // The direction has to fit the side: a message for the server leaves only from a client, one
    // for the clients only from a system that is not a client.
    if (!pSystem || bToServer != pSystem->isClient())
        return;
    net::BitStream event;
    BeginEvent(event, nKind);
    // Copied by its number of bits, not by whole bytes, so no padding is added behind the payload.
    event.WriteBits(payload.GetData(), payload.GetNumberOfBitsUsed());
    SendEvent(event);
}

const char* NetNavalSyncObject::RefuseEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender) const
{
    uint32_t nPayloadBits = 0;
    switch (nKind) {
    case kRudder:
    case kSpeed:
        // One float, as SendValue writes it.
        nPayloadBits = 32;
        break;
    case kSmoke:
    case kSignalFlare:
        // The expected length stays 0: a client's flare order carries no vectors, and one that
        // does is refused for its length.
        break;
    case kRepair:
        nPayloadBits = 8;
        break;
    case kFocusOn:
    case kFocusOff:
        // The address SendFocus writes: 32 bits of ip and 16 bits of port.
        nPayloadBits = 48;
        break;
    case kBreak:
        return "a vessel's break, which only the server tells";
    default:
        if (nKind >= kFirstCrewKind && nKind <= kLastCrewKind)
            return "a crew event, which only the server tells";
        if (nKind < NetComponentSyncObject::kFirstEventKind)
            return "an unknown vessel event";
        // Component kinds return from here, so the two checks after the switch do not run for
        // them; the answer about ownership is passed along instead.
        return NetComponentSyncObject::RefusalIn(m_components, nKind, in, IsOwnedBy(sender));
    }
    if (!IsOwnedBy(sender))
        return "an order for a vessel the peer does not own";
    if (!HasPayload(in, nPayloadBits))
        return "a vessel order of the wrong length";
    return nullptr;
}

void NetNavalSyncObject::ReceiveMessage(net::BitStream& in, const net::Address& sender)
{
    uint32_t nStamp = 0;
    uint8_t nKind = 0;
    if (!ReadEventStamp(in, nStamp) || !in.Read(nKind))
        return;
    switch (nKind) {
    case kRudder:
    case kSpeed: {
        float fValue = 0.0f;
        // A cut-off, non-finite or too large value drops the order, and the vessel keeps its last
        // setting.
        if (in.Read(fValue) && std::isfinite(fValue) && std::fabs(fValue) <= kMaxHelmValue)
            HandleHelm(nKind, fValue);
        return;
    }
    case kBreak: {
        uint32_t dwWeld = 0;
        if (in.Read(dwWeld))
            HandleBreak(dwWeld);
        return;
    }
    case kSmoke:
        AsLocal(m_vessel, [&] { m_vessel.SwitchSmokeTender(); });
        return;
    case kRepair: {
        uint8_t nChoice = 0;
        // The byte is unsigned, so the upper bound alone covers the range.
        if (in.Read(nChoice) && nChoice <= 3)
            AsLocal(m_vessel, [&] { m_vessel.SetRepairPriority(nChoice); });
        return;
    }
    case kSignalFlare:
        HandleFlare(in, nStamp);
        return;
    case kFocusOn:
    case kFocusOff: {
        net::Address address;
        // The server lists the player who asked, whatever address he gave.
        if (in.Read(address.ip) && in.Read(address.port))
            HandleFocus(nKind, IsAuthoritative() ? sender : address);
        return;
    }
    default:
        break;
    }
    if (nKind >= kFirstCrewKind && nKind <= kLastCrewKind) {
        if (auto* pCrew = dynamic_cast<CCrewManager*>(m_vessel.GetCrewManager()))
            pCrew->HandleNetMessage(nKind, in);
        return;
    }
    uint8_t nIndex = 0;
    // The index is tested against the list before use. Any other kind that reaches this point is
    // ignored without a message.
    if (nKind >= NetComponentSyncObject::kFirstEventKind && in.Read(nIndex) && nIndex < m_components.size())
        m_components[nIndex]->HandleEvent(nKind, in, sender, nStamp);
}

void NetNavalSyncObject::HandleHelm(uint8_t nKind, float fValue)
{
    if (IsAuthoritative()) {
        // The server's setters apply and tell every client.
        if (nKind == kRudder)
            m_vessel.SetRudder(fValue);
        else
            m_vessel.SetSpeed(fValue);
        return;
    }
    // The copy takes the server's word; its setter counts the value as
    // sent, so that only a different own order goes to the server.
    m_bApplyingRemote = true;
    AsLocal(m_vessel, [&] {
        if (nKind == kRudder)
            m_vessel.SetRudder(fValue);
        else
            m_vessel.SetSpeed(fValue);
    });
    m_bApplyingRemote = false;
}

void NetNavalSyncObject::HandleBreak(uint32_t dwWeld)
{
    // A copy breaks once, on its server's word; the server's own vessel
    // broke by itself.
    if (IsAuthoritative() || !m_vessel.IsNetworkCopy() || m_vessel.IsDead())
        return;
    NetSystem* pSystem = GetSystem();
    // The order matters: the bodies are freed and the copy flag lowered before the vessel is told
    // to divide. The lowered flag also makes a repeated break, or a later ReceiveDestruction,
    // return at once.
    MakeCopyDynamic();
    m_vessel.SetNetworkCopy(false);
    m_vessel.SetShouldDivide(dwWeld);
    // Dead first, so that its player hears of it as of any other end.
    m_vessel.Divide(false, true);
    // A weld it has no halves for: it sinks whole by itself.
    if (!m_vessel.DivideAtWeld(dwWeld))
        return;
    m_vessel.ThrowStubs();
    const auto it = CNavalObject::DividedVessels().find(&m_vessel);
    // The first half is queued before the second. Without a system or an entry for this vessel
    // nothing is queued, but the vessel is still released below.
    if (pSystem && it != CNavalObject::DividedVessels().end())
        for (CAbstract3DObject* pHalf : {it->second.first.Get(), it->second.second.Get()})
            pSystem->deferConstruction(kHalfKey, net::kUnassignedNetworkId, pHalf);
    Logger::Instance().Log(Logger::Notice, kNavalEventsLog, __LINE__, "Naval copy '%s' breaks in two at weld %u",
                           m_vessel.GetName().c_str(), unsigned(dwWeld));
    // The release deletes this replica with its vessel: nothing after it.
    m_vessel.Release();
}

void NetNavalSyncObject::HandleFocus(uint8_t nKind, const net::Address& address)
{
    if (nKind == kFocusOn)
        AddFocus(address);
    else
        std::erase(m_focusList, address);
    // The server changes its own list first and then tells the clients whose address it was. A
    // client only updates its list and sends nothing, so the event does not circle.
    if (IsAuthoritative()) {
        net::BitStream event;
        BeginEvent(event, nKind);
        event.Write(address.ip);
        event.Write(address.port);
        SendEvent(event);
    }
}

void NetNavalSyncObject::HandleFlare(net::BitStream& in, uint32_t nStamp)
{
    CNavalCabin* pCabin = FindCabin(m_vessel);
    if (!pCabin)
        return;
    // The authority does not read the payload: its own cabin fires the flare.
    if (IsAuthoritative()) {
        pCabin->fireSignalFlare();
        return;
    }
    float3 P{}, V{};
    // The reads run left to right, position before velocity, as SendSignalFlare writes them. The
    // list is known to be filled before GetHead is used below.
    if (!Msg::readFloat3(in, P) || !Msg::readFloat3(in, V) || !IsSaneVector(P, kMaxCoordinate) ||
        !IsSaneVector(V, kMaxSpeed) || pCabin->signal_flare.IsEmpty())
        return;
    // The start is moved on by the message's age: from P.y = 20 with V.y = 50 and an age of 0.1
    // the flare starts at 25. The velocity itself is passed unchanged.
    SignalFlareLaunch::Launch(pCabin->signal_flare.GetHead()->value, P + V * PredictionAge(net::GetTime(), nStamp), V);
}

} // namespace Net
