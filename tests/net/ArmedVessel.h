#pragma once
#include "NetGameFakes.h"

#include "core/XmlDocument.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSystem.h"
#include "net/NetWeaponSyncObject.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/AmmoSourceMap.h"

namespace nettest {

// A weapon of a kind three levels under its vessel (as a socket of a hull
// part holds it), with one device of one barrel fed by a clip of four
// shells.
inline CWeaponObject* MountWeapon(CNavalObject& vessel, AmmoSourceMap& stocks, CAbstract3DObject::TypeId pKind)
{
    auto* pWeapon = new CWeaponObject(pKind);
    auto* pPart = new CAbstract3DObject();
    auto* pSocket = new CAbstract3DObject();
    vessel.AttachChild(pPart);
    pPart->AttachChild(pSocket);
    pSocket->AttachChild(pWeapon);
    pWeapon->SetAmmoStockMap(&stocks);
    CWeaponAmmoClip* pClip = pWeapon->AddClip();
    pClip->name = "c";
    pClip->ammo_type = "shell";
    pClip->capacity = 4;
    pClip->ammo_count = 4;
    CWeaponDevice* pDevice = pWeapon->AddDevice();
    auto* pBarrel = new CWeaponBarrel(pDevice);
    XmlDocument doc;
    doc.ParseText("<root><ammo_clip>c</ammo_clip><firing_rate val=\"120\"/></root>");
    pBarrel->LoadXml(doc);
    pDevice->AddBarrel(pBarrel);
    pDevice->Bind();
    return pWeapon;
}

// A floating vessel with a weapon of a kind as its component 0 (one device
// of one barrel fed by a clip of four shells) and, when asked, a searchlight
// as component 1; its replica in a system's list (or in none).
struct ArmedVessel {
    ArmedVessel(CAbstract3DObject::TypeId pKind, Net::NetSystem* pSystem, bool bLight = false)
        : pNaval(FloatingVessel()), pWeapon(MountWeapon(*pNaval, stocks, pKind))
    {
        pBarrel = pWeapon->GetDevice(0)->GetBarrel(0);
        if (pSystem)
            pOwner = Net::NetNavalSyncObject::Create(pSystem->getObjectList(), *pNaval);
        else
            pOwner = new Net::NetNavalSyncObject(*pNaval);
        pOwner->AddWeaponReplica(*pWeapon);
        pComponent = dynamic_cast<Net::NetWeaponSyncObject*>(pOwner->GetComponent(0));
        if (bLight) {
            pLight = new CSearchlightObject();
            pNaval->AttachChild(pLight);
            pLight->SetOwner(pNaval);
            pOwner->AddSearchlightReplica(*pLight);
        }
    }
    ~ArmedVessel()
    {
        delete pOwner;
        pNaval->Release();
    }
    ArmedVessel(const ArmedVessel&) = delete;
    ArmedVessel& operator=(const ArmedVessel&) = delete;

    // The event's payload handed to the weapon's component as its owner would.
    void Receive(uint8_t nKind, net::BitStream& payload) const
    {
        pComponent->HandleEvent(nKind, payload, net::Address::Unassigned(), net::GetTime());
    }
    net::NetworkId Id() const { return pOwner->GetNetworkID(); }

    AmmoSourceMap stocks;
    CNavalObject* pNaval;
    CWeaponObject* pWeapon;
    CSearchlightObject* pLight = nullptr;
    CWeaponBarrel* pBarrel = nullptr;
    Net::NetNavalSyncObject* pOwner = nullptr;
    Net::NetWeaponSyncObject* pComponent = nullptr;
};

} // namespace nettest
