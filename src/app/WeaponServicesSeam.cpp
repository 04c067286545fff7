#include "app/WeaponServicesSeam.h"

#include "net/NetSystem.h"

int32_t WeaponServicesSeam::GetNetworkMode() const
{
    if (m_system.isClient())
        return kClient;
    return m_system.isAuthority() ? kServer : kSinglePlay;
}

bool WeaponServicesSeam::IsServerStarted() const
{
    return m_system.isAuthority();
}
