#include "weapons/WeaponProjectileLaunchers.h"

#include "naval/CNavalObject.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "weapons/CAirBomb.h"
#include "weapons/CBullet.h"
#include "weapons/CBulletManager.h"
#include "weapons/CRocket.h"
#include "weapons/CDepthCharge.h"
#include "weapons/CTorpedo.h"
#include "weapons/CWeaponObject.h"
#include "weapons/ProjectileReplicas.h"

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

// A rocket along the launch's velocity. It knows its launcher, never strikes
// the launcher's hull on leaving the rail, and feeds the weapon's ranging
// table with its flight when the weapon records one.
CRocket* LaunchRocket(const ProjectileLaunch& launch)
{
    if (!launch.pAmmo)
        return nullptr;
    auto* pRocket = new CRocket(launch.vcVelocity, *launch.pAmmo, launch.vcPosition, launch.vcFacing, launch.fTime,
                                launch.params, launch.shot);
    pRocket->SetNetworkCopy(launch.bNetworkCopy);
    if (launch.pWeapon && launch.pWeapon->IsRangingRecorded())
        pRocket->signalFlight.connect(sigc::mem_fun(*launch.pWeapon, &CWeaponObject::AddRangingRow));
    pRocket->SetLauncher(launch.pShooter);
    CPhysModel* pModel = launch.pShooter ? launch.pShooter->GetPhysModel() : nullptr;
    if (CPhysActor* pShooterActor = pModel ? pModel->GetActor(0) : nullptr)
        PhysicsAPI::Instance().IgnorePair(pRocket->GetActor(), pShooterActor);
    // Last, so that the server's construction finds the launcher.
    pRocket->AttachSyncObject(ProjectileReplicas::Get().CreateRocketReplica(*pRocket));
    return pRocket;
}

CAirBomb* LaunchAirBomb(const ProjectileLaunch& launch)
{
    if (!launch.pAmmo)
        return nullptr;
    auto* pBomb = new CAirBomb(*launch.pAmmo, launch.vcPosition, launch.vcFacing, launch.vcVelocity, launch.fTime,
                               launch.params, launch.shot);
    pBomb->SetNetworkCopy(launch.bNetworkCopy);
    pBomb->AttachSyncObject(ProjectileReplicas::Get().CreateAirBombReplica(*pBomb));
    return pBomb;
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
    case CAmmoTypeManager::kRocket:
        return LaunchRocket(launch);
    case CAmmoTypeManager::kAirBomb:
        return LaunchAirBomb(launch);
    case CAmmoTypeManager::kDepthCharge:
        return CDepthCharge::Launch(launch);
    default:
        return nullptr;
    }
}
