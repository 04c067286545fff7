// The vessel's switches over the weapons its sockets hold: unlimited
// ammunition, the torpedo launchers' flag, debug weapons, and taking a
// weapon off the vessel with its socket.
#include "naval/CNavalObject.h"

#include "naval/CNavalSocket.h"
#include "world/ISocketHeld.h"

namespace navalweapons {

// The weapon a component holds when it is a weapon socket; null otherwise.
IHeldWeapon* HeldWeapon(CNavalComponent* pComponent)
{
    auto* pSocket = dynamic_cast<CNavalSocket*>(pComponent);
    return pSocket ? dynamic_cast<IHeldWeapon*>(pSocket->GetObject()) : nullptr;
}

} // namespace navalweapons

void CNavalObject::SetInfinityAmmo(bool bInfinite)
{
    for (CNavalComponent* pComponent : m_vecComponent)
        if (IHeldWeapon* pWeapon = navalweapons::HeldWeapon(pComponent); pWeapon && !pWeapon->IsTorpedoLauncher())
            for (const StringA& sType : pWeapon->GetAmmoTypes())
                SetAmmoInfinite(sType, bInfinite);
}

void CNavalObject::SetTorpedoInfinityAmmo(bool bInfinite)
{
    for (CNavalComponent* pComponent : m_vecComponent)
        if (IHeldWeapon* pWeapon = navalweapons::HeldWeapon(pComponent); pWeapon && pWeapon->IsTorpedoLauncher())
            for (const StringA& sType : pWeapon->GetAmmoTypes())
                SetAmmoInfinite(sType, bInfinite);
}

void CNavalObject::SetTorpedoLaunchersFlag(bool bOn)
{
    for (CNavalComponent* pComponent : m_vecComponent)
        if (IHeldWeapon* pWeapon = navalweapons::HeldWeapon(pComponent); pWeapon && pWeapon->IsTorpedoLauncher())
            pWeapon->SetLauncherFlag(bOn);
}

void CNavalObject::SetDebugWeapon(const StringA& sName)
{
    for (CNavalComponent* pComponent : m_vecComponent) {
        IHeldWeapon* pWeapon = navalweapons::HeldWeapon(pComponent);
        const auto* pObject = dynamic_cast<const CAbstract3DObject*>(pWeapon);
        if (pObject && pObject->GetName() == sName)
            pWeapon->SetDebugWeapon(true);
    }
}

bool CNavalObject::RemoveWeaponSocket(const CAbstractInteractiveObject* pWeapon)
{
    if (!pWeapon)
        return false;
    for (auto* pNode = m_vecComponent.GetHead(); pNode; pNode = pNode->pNext) {
        auto* pSocket = dynamic_cast<CNavalSocket*>(pNode->value);
        if (!pSocket || pSocket->GetObject() != pWeapon || !dynamic_cast<const IHeldWeapon*>(pWeapon))
            continue;
        // Off the list first, so nothing met during the release finds it.
        m_vecComponent.Erase(pNode);
        pSocket->Release();
        CollectSubObjects();
        return true;
    }
    return false;
}
