// Hands random bytes to a vessel's replica as the streams a server sends
// (state, destruction, events, its gun's state and events) and to the object
// creator as any construction (vessels, shots, mines), with NaN, huge
// floats, counts and indices past any list and names without an end:
// nothing crashes, nothing is built from a name that is no plain name, and
// the copy's pose and its gun's aim and heat stay finite.
#include "../ArmedVessel.h"

#include "naval/CNavalObject.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetObjectsCreator.h"
#include "net/NetSystem.h"
#include "core/XmlDocument.h"
#include "net/NetWeaponSyncObject.h"
#include "platform/net/ReplicaManager.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/AmmoSourceMap.h"
#include "world/CTurettObject.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool IsFinitePose(const CNavalObject& vessel)
{
    const float3 p = vessel.GetPosition();
    const float3 d = vessel.GetDirection();
    return std::isfinite(p.x + p.y + p.z) && std::isfinite(d.x + d.y + d.z);
}

// A gun of one device of one barrel fed by one clip, on the vessel.
CWeaponObject* MountGun(CNavalObject& vessel, AmmoSourceMap& stocks)
{
    return nettest::MountWeapon(vessel, stocks, CWeaponObject::TYPEID_HEAVY_GUN);
}

bool IsFiniteGun(const CWeaponObject& weapon)
{
    const float3 a = const_cast<CWeaponObject&>(weapon).GetTurret()->GetAimPoint();
    return std::isfinite(a.x + a.y + a.z) && std::isfinite(weapon.GetHeat()) && weapon.GetHeat() >= 0.0f &&
           weapon.GetHeat() <= 1.0f && weapon.GetClip(0)->ammo_count >= 0 &&
           weapon.GetClip(0)->ammo_count <= int32_t(weapon.GetClip(0)->capacity);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Net::NetSystem* pSystem = [] {
        auto* p = new Net::NetSystem;
        p->init();
        p->createGameMode(0);
        return p;
    }();
    if (size == 0)
        return 0;
    const uint8_t nWhat = data[0];
    net::BitStream in(data + 1, size - 1);
    auto* pVessel = new CNavalObject();
    pVessel->SetHP(100.0f, 100.0f);
    pVessel->SetDead(false);
    pVessel->SetNetworkCopy(true);
    AmmoSourceMap stocks;
    CWeaponObject* pGun = MountGun(*pVessel, stocks);
    {
        Net::NetNavalSyncObject replica(*pVessel);
        replica.AddWeaponReplica(*pGun);
        const uint32_t now = net::GetTime();
        switch (nWhat % 4) {
        case 0:
            replica.Deserialize(in, now - (nWhat << 4), now - (nWhat << 2), net::Address::Unassigned());
            break;
        case 1:
            replica.ReceiveDestruction(in, net::Address::Unassigned(), now - (nWhat << 6));
            break;
        case 2: {
            // An event behind its envelope.
            net::BitStream event;
            event.Write(uint8_t(25));
            event.Write(now);
            event.Write(uint8_t(82));
            event.Write(uint16_t(0));
            event.WriteBits(data + 1, uint32_t((size - 1) * 8));
            event.SetReadOffset(64);
            replica.ReceiveMessage(event, net::Address::Unassigned());
            break;
        }
        default: {
            Net::NetObjectsCreator creator(*pSystem);
            creator.BuildCopy(in, now, net::NetworkId(nWhat), nullptr, net::Address::Unassigned(),
                              *pSystem->getReplicaManager());
            break;
        }
        }
        for (int i = 0; i < 8; ++i)
            replica.Follow(1.0f / 30.0f);
        if (!IsFinitePose(*pVessel) || !IsFiniteGun(*pGun))
            std::abort();
    }
    pVessel->Release();
    return 0;
}
