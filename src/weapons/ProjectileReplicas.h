#pragma once

class CAirBomb;
class CDepthCharge;
class CDriftMine;
class CRocket;
class CTorpedo;

// A projectile's copy in a network game, owned by the projectile: its
// per-frame step moves a copy the network drives.
class IProjectileSyncObject {
public:
    virtual ~IProjectileSyncObject() = default;
    virtual void UpdateFromObject() = 0;
};

// Makes the replicas of projectiles once a network game registers; outside
// one nothing is made and projectiles stay local.
class ProjectileReplicas {
public:
    virtual ~ProjectileReplicas() = default;
    virtual IProjectileSyncObject* CreateTorpedoReplica(CTorpedo& torpedo)
    {
        (void)torpedo;
        return nullptr;
    }
    virtual IProjectileSyncObject* CreateRocketReplica(CRocket& rocket)
    {
        (void)rocket;
        return nullptr;
    }
    virtual IProjectileSyncObject* CreateAirBombReplica(CAirBomb& bomb)
    {
        (void)bomb;
        return nullptr;
    }
    virtual IProjectileSyncObject* CreateChargeReplica(CDepthCharge& charge)
    {
        (void)charge;
        return nullptr;
    }
    virtual IProjectileSyncObject* CreateMineReplica(CDriftMine& mine)
    {
        (void)mine;
        return nullptr;
    }

    static ProjectileReplicas& Get() noexcept;
    static void Set(ProjectileReplicas* pReplicas) noexcept;
};
