#pragma once
#include "weapons/ProjectileReplicas.h"

class CAbstract3DObject;

namespace Net {
class NetSystem;
}

// The network system makes the replicas of projectiles while a game is
// hosted or joined; otherwise projectiles stay local.
class ProjectileReplicasSeam final : public ProjectileReplicas {
public:
    explicit ProjectileReplicasSeam(Net::NetSystem& system) : m_system(system) {}
    IProjectileSyncObject* CreateTorpedoReplica(CTorpedo& torpedo) override;
    IProjectileSyncObject* CreateRocketReplica(CRocket& rocket) override;
    IProjectileSyncObject* CreateAirBombReplica(CAirBomb& bomb) override;
    IProjectileSyncObject* CreateChargeReplica(CDepthCharge& charge) override;
    IProjectileSyncObject* CreateMineReplica(CDriftMine& mine) override;

private:
    // The game the projectile belongs to: its launcher's, else the one
    // being updated, else the program's; null outside a game.
    Net::NetSystem* GameSystem(const CAbstract3DObject* pLauncher) const;

    Net::NetSystem& m_system;
};
