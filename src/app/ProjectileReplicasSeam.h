#pragma once
#include "weapons/ProjectileReplicas.h"

namespace Net {
class NetSystem;
}

// The network system makes the replicas of projectiles while a game is
// hosted or joined; otherwise projectiles stay local.
class ProjectileReplicasSeam final : public ProjectileReplicas {
public:
    explicit ProjectileReplicasSeam(Net::NetSystem& system) : m_system(system) {}
    IProjectileSyncObject* CreateTorpedoReplica(CTorpedo& torpedo) override;

private:
    Net::NetSystem& m_system;
};
