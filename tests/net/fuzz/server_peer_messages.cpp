// Hands random bytes to a real server as a peer's messages: events (behind a
// stamp and the vessel's or the aircraft's id, and as they came) and replica
// records, from the player who owns the armed vessel and from one who owns
// nothing. Nothing reads past a message, the server's vessel keeps the hit
// points only the server gives it, and a stranger changes nothing at all.
#include "../NetTestPeers.h"

#include "aircraft/CAirPlane.h"
#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "net/NetAirSyncObject.h"
#include "net/NetNavalSyncObject.h"
#include "platform/net/MessageIds.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CWeaponObject.h"

#include <cstdint>
#include <cstdlib>

namespace {

const net::Address kOwner{0x0100007F, 4001};
const net::Address kStranger{0x0200007F, 4002};

void Check(bool bOk)
{
    if (!bOk)
        std::abort();
}

struct Server {
    Server()
    {
        Net::NetGameMode::setFactory(
            [](int, Net::NetSystem& system) { return std::make_unique<nettest::TestMode>(system); });
        system.setPort(0);
        system.createGameMode(0);
        system.startServer(4, false);
        // The peers are counted, never cut off: every input reaches the end.
        Net::PeerGuard::Limits limits;
        limits.fRefusalLimit = 1e30f;
        limits.fMessageBurst = 1e30f;
        system.getGuard().setLimits(limits);
        pNaval = new CNavalObject();
        pNaval->SetHP(100.0f, 100.0f);
        pNaval->SetDead(false);
        pLight = new CSearchlightObject();
        pNaval->AttachChild(pLight);
        pLight->SetOwner(pNaval);
        pGun = new CWeaponObject(CWeaponObject::TYPEID_HEAVY_GUN);
        pNaval->AttachChild(pGun);
        pVessel = Net::NetNavalSyncObject::Create(system.getObjectList(), *pNaval);
        pVessel->AddWeaponReplica(*pGun);
        pVessel->AddSearchlightReplica(*pLight);
        static_cast<nettest::TestMode*>(system.getGameMode())->owners[pNaval] = kOwner;
        pAir = new CAirPlane();
        pAirReplica = Net::NetAirSyncObject::Create(system.getObjectList(), *pAir, "Kate");
    }

    Net::NetSystem system;
    CNavalObject* pNaval = nullptr;
    CSearchlightObject* pLight = nullptr;
    CWeaponObject* pGun = nullptr;
    Net::NetNavalSyncObject* pVessel = nullptr;
    CAirPlane* pAir = nullptr;
    Net::NetAirSyncObject* pAirReplica = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Server* pServer = new Server;
    CurrentFrame().fGameTime = 10.0f;
    CurrentFrame().fStep = 0.05f;
    if (size == 0)
        return 0;
    const net::Address& sender = data[0] & 1 ? kOwner : kStranger;
    const net::NetworkId id = data[0] & 2 ? pServer->pAirReplica->GetNetworkID() : pServer->pVessel->GetNetworkID();
    const bool bLightOn = pServer->pLight->IsEnabled();
    const uint32_t nBefore = pServer->system.getGuard().refusals(sender);
    net::Packet event;
    event.sender = sender;
    event.data = {25, 1, 2, 3, 4, 82, uint8_t(id), uint8_t(id >> 8)};
    event.data.insert(event.data.end(), data + 1, data + size);
    pServer->system.handlePeerEvent(event);
    net::Packet record;
    record.sender = sender;
    record.data = {25, 1, 2, 3, 4, uint8_t(40 + (data[0] >> 2) % 4), uint8_t(id), uint8_t(id >> 8)};
    record.data.insert(record.data.end(), data + 1, data + size);
    pServer->system.getReplicaManager()->OnReceive(record);
    net::Packet raw;
    raw.sender = sender;
    raw.data.assign(data + 1, data + size);
    if (!raw.data.empty())
        pServer->system.handlePeerEvent(raw);
    // Only the server says how much a hull holds; a stranger is refused.
    Check(pServer->pNaval->GetHP() == 100.0f);
    if (&sender == &kStranger) {
        Check(pServer->pLight->IsEnabled() == bLightOn);
        Check(pServer->system.getGuard().refusals(sender) > nBefore);
    }
    return 0;
}
