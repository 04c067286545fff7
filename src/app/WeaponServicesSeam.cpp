/*
 * Answers the weapons' questions from the network system and the in-game screen's weapon
 * selection.
 */
#include "app/WeaponServicesSeam.h"

#include "net/NetSystem.h"
#include "screens/HudSeams.h"

int32_t WeaponServicesSeam::GetNetworkMode() const
{
    // The client role is tested first; with neither role the game is single-player.
    if (m_system.isClient())
        return kClient;
    return m_system.isAuthority() ? kServer : kSinglePlay;
}

bool WeaponServicesSeam::IsServerStarted() const
{
    return m_system.isAuthority();
}

bool WeaponServicesSeam::GetSelectedWeapon(bool& bIsThis, const CWeaponObject* pWeapon) const
{
    return Gui::HudSeams::GetSelectedWeapon(bIsThis, pWeapon);
}
