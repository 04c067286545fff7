/*
 * Keeps a searchlight's aim and its on/off state the same on the systems of a game, speaking
 * through the replica that owns it. The regular state carries the aim, while two events carry
 * orders: a new aim, and a switch that the authoritative side passes on. The light may go before
 * this object does, so its pointer is tested before use.
 */
#include "net/NetSearchlightSyncObject.h"

#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSystem.h"
#include "world/CTurettObject.h"

namespace Net {

NetSearchlightSyncObject::NetSearchlightSyncObject(NetSyncObject& owner, uint8_t nIndex, CSearchlightObject& light)
    : NetComponentSyncObject(owner, nIndex), m_pLight(&light)
{
    light.SetSyncObject(this);
    // The handler captures this object, so the connection must not outlive it.
    m_release = light.signalRelease.connect([this] {
        m_pLight->SetSyncObject(nullptr);
        m_pLight = nullptr;
    });
}

NetSearchlightSyncObject::~NetSearchlightSyncObject()
{
    // Disconnected first, so that the handler cannot run on an object being destroyed.
    m_release.disconnect();
    if (m_pLight)
        m_pLight->SetSyncObject(nullptr);
}

bool NetSearchlightSyncObject::IsClient() const
{
    const NetSystem* pSystem = GetOwner().GetSystem();
    return pSystem && pSystem->isClient();
}

void NetSearchlightSyncObject::Serialize(net::BitStream& out, uint32_t, uint32_t, const net::Address&)
{
    // Without a light a zero vector is written, which keeps the length the same for the reader of
    // the next component.
    Msg::writeFloat3(out, m_pLight ? m_pLight->GetTurret()->GetAimPoint() : float3{});
}

void NetSearchlightSyncObject::Deserialize(net::BitStream& in, uint32_t, uint32_t, const net::Address& from)
{
    float3 vcAim{};
    // The server's light points where the server has it point.
    if (!Msg::readFloat3(in, vcAim) || GetOwner().IsAuthoritative())
        return;
    // The player here works the light: the server hears where it points,
    // and its own state (read all the same, so that the next component
    // finds its own) is not taken.
    if (IsClient() && m_pLight && m_pLight->IsEnabled() && m_pLight->IsControlledHere()) {
        SendAim();
        return;
    }
    // Only stores the aim; the aim event below also applies it to the light at once.
    if (NetNavalSyncObject::IsSaneVector(vcAim, NetNavalSyncObject::kMaxCoordinate))
        m_vAim = vcAim;
    else
        GetOwner().Refuse(from, "a searchlight's aim that is not finite or out of range");
}

// Needs a light: Deserialize tests for one before it calls this.
void NetSearchlightSyncObject::SendAim()
{
    net::BitStream event;
    BeginEvent(event, kAim);
    Msg::writeFloat3(event, m_pLight->GetTurret()->GetAimPoint());
    GetOwner().SendEvent(event);
}

void NetSearchlightSyncObject::sendState(const net::Address& exclude, bool bOn)
{
    net::BitStream event;
    BeginEvent(event, kSwitch);
    event.WriteBit(bOn);
    GetOwner().SendEvent(event, exclude);
}

const char* NetSearchlightSyncObject::RefuseEvent(uint8_t nKind, const net::BitStream& in) const
{
    if (nKind != kAim && nKind != kSwitch)
        return "an unknown searchlight event";
    // Lengths are in bits: 96 for an aim of three 32-bit floats, 1 for a switch.
    return NetSyncObject::HasPayload(in, nKind == kAim ? 96 : 1) ? nullptr : "a searchlight order of the wrong length";
}

void NetSearchlightSyncObject::HandleEvent(uint8_t nKind, net::BitStream& in, const net::Address& sender, uint32_t)
{
    if (!m_pLight)
        return;
    if (nKind == kAim) {
        float3 vcAim{};
        // The values are checked here because RefuseEvent judges only kind and length.
        if (!Msg::readFloat3(in, vcAim) || !NetNavalSyncObject::IsSaneVector(vcAim, NetNavalSyncObject::kMaxCoordinate))
            return;
        m_vAim = vcAim;
        m_pLight->ApplyReplicatedAim(vcAim);
        return;
    }
    bool bOn = false;
    if (nKind != kSwitch || !in.ReadBit(bOn))
        return;
    if (bOn)
        m_pLight->TurnOn();
    else
        m_pLight->TurnOff();
    // Everybody else sees it too; the one who switched has already.
    if (GetOwner().IsAuthoritative())
        sendState(sender, bOn);
}

} // namespace Net
