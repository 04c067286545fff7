#include "weapons/WeaponProjectileLaunchers.h"

#include "weapons/CBullet.h"
#include "weapons/CBulletManager.h"
#include "weapons/CTorpedo.h"

namespace {

// A shell from the pool. Shells of class 0 may carry the target filter and
// the target; both are written for every shot, so a pooled shell never
// keeps those of its previous flight.
CBullet* LaunchShell(uint32_t dwClass, const ProjectileLaunch& launch)
{
    if (!launch.pAmmo)
        return nullptr;
    CBullet* pBullet = CBulletManager::GetInstance()->CreateBullet(
        *launch.pAmmo, launch.vcPosition, launch.vcVelocity, launch.fMass, launch.fTime, launch.fExplosion,
        launch.params);
    const bool bFiltered = dwClass == CAmmoTypeManager::kShell && launch.bTargetFilter;
    pBullet->EnableTargetFilter(bFiltered);
    pBullet->SetTarget(dwClass == CAmmoTypeManager::kShell ? launch.pTarget : nullptr);
    if (launch.pShooter)
        pBullet->SetRelation(launch.pShooter->GetRelation());
    pBullet->SetShooter(launch.pShooter);
    pBullet->StartTracer(launch.bTracer, true, launch.fTracerStart);
    pBullet->SetNetworkCopy(launch.bNetworkCopy);
    pBullet->SetFlownDistanceOffset(launch.fFlownOffset);
    return pBullet;
}

} // namespace

CAbstractInteractiveObject* WeaponProjectileLaunchers::Launch(uint32_t dwClass, const ProjectileLaunch& launch)
{
    switch (dwClass) {
    case CAmmoTypeManager::kShell:
    case CAmmoTypeManager::kAirBurst:
        return LaunchShell(dwClass, launch);
    case CAmmoTypeManager::kTorpedo:
        return CTorpedo::Launch(launch);
    default:
        return nullptr;
    }
}
