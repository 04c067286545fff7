#include "weapons/WeaponProjectileLaunchers.h"

#include "weapons/CTorpedo.h"

CAbstractInteractiveObject* WeaponProjectileLaunchers::Launch(uint32_t dwClass, const ProjectileLaunch& launch)
{
    switch (dwClass) {
    case CAmmoTypeManager::kTorpedo:
        return CTorpedo::Launch(launch);
    default:
        return nullptr;
    }
}
