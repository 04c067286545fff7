/*
 * Makes the network counterpart of a newly launched projectile and enters it in the object list of
 * the game it belongs to. The Create methods all ask GameSystem for that game first and return
 * null when there is none, which leaves the projectile local.
 */
#include "app/ProjectileReplicasSeam.h"

#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "net/NetAirBombSyncObject.h"
#include "net/NetChargeSyncObject.h"
#include "net/NetDriftMineSyncObject.h"
#include "net/NetRocketSyncObject.h"
#include "net/NetSystem.h"
#include "net/NetTorpedoSyncObject.h"

Net::NetSystem* ProjectileReplicasSeam::GameSystem(const CAbstract3DObject* pLauncher) const
{
    const auto* pVessel = dynamic_cast<const CNavalObject*>(pLauncher);
    // A launcher that is no vessel, or a vessel without a network replica, cannot name its game,
    // so the system being updated is asked next.
    const auto* pReplica = pVessel ? dynamic_cast<const Net::NetSyncObject*>(pVessel->GetSyncObject()) : nullptr;
    Net::NetSystem* pSystem = pReplica ? pReplica->GetSystem() : Net::NetSystem::updating();
    if (!pSystem)
        pSystem = &m_system;
    // A system that neither hosts nor has joined a game counts as none.
    return pSystem->isAuthority() || pSystem->isClient() ? pSystem : nullptr;
}

IProjectileSyncObject* ProjectileReplicasSeam::CreateTorpedoReplica(CTorpedo& torpedo)
{
    Net::NetSystem* pSystem = GameSystem(torpedo.GetLauncher());
    return pSystem ? Net::NetTorpedoSyncObject::Create(pSystem->getObjectList(), torpedo) : nullptr;
}

IProjectileSyncObject* ProjectileReplicasSeam::CreateRocketReplica(CRocket& rocket)
{
    Net::NetSystem* pSystem = GameSystem(rocket.GetLauncher());
    return pSystem ? Net::NetRocketSyncObject::Create(pSystem->getObjectList(), rocket) : nullptr;
}

IProjectileSyncObject* ProjectileReplicasSeam::CreateAirBombReplica(CAirBomb& bomb)
{
    // The bomb must already have its launch parameters, because they are followed without a test.
    Net::NetSystem* pSystem = GameSystem(bomb.GetLaunchParams()->GetShooter());
    return pSystem ? Net::NetAirBombSyncObject::Create(pSystem->getObjectList(), bomb) : nullptr;
}

IProjectileSyncObject* ProjectileReplicasSeam::CreateChargeReplica(CDepthCharge& charge)
{
    Net::NetSystem* pSystem = GameSystem(charge.GetLauncher());
    return pSystem ? Net::NetChargeSyncObject::Create(pSystem->getObjectList(), charge) : nullptr;
}

IProjectileSyncObject* ProjectileReplicasSeam::CreateMineReplica(CDriftMine& mine)
{
    // No launcher is given for a mine, so the choice starts with the system being updated.
    Net::NetSystem* pSystem = GameSystem(nullptr);
    return pSystem ? Net::NetDriftMineSyncObject::Create(pSystem->getObjectList(), mine) : nullptr;
}
