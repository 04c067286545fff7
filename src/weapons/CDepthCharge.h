#pragma once
#include "core/Vector.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CTorpedo.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"
#include "world/WorldObjectRegistry.h"

#include <sigc++/connection.h>

#include <memory>

class CGameObject;
class IProjectileSyncObject;
class CMissionNavalStats;
class CParticleEmitter;
class CPhysActor;
struct ProjectileLaunch;

// The projectile of depth-charge throwers: a body without a motor that the
// sea lets sink and tumble. It goes off when a submarine it passed close to
// falls behind it or out of reach, at its set depth or its type's
// "deepness", or when its "lifetime" ends; under water it makes an
// underwater and a surface explosion.
class CDepthCharge : public CAbstractInteractiveObject {
public:
    static const char* const TYPEID;
    // The physics group of charges.
    static constexpr int32_t kCollisionGroup = 9;
    // The proximity fuse arms only this deep.
    static constexpr float kArmingDepth = 10.0f;
    // Search half-size without an "explosion_max_radius".
    static constexpr float kDefaultSearch = 30.0f;
    // The depth the network replica detonates with.
    static constexpr float kReplicaDepth = 3.4028235e38f;

    CDepthCharge(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition, const float3& vcFacing,
                 const float3& vcVelocity, const float3& vcAngularVelocity, float fSetDepth, float fLaunchTime,
                 const CAmmoTypeManager::AMMO_PARAMS& params, const NetShotRecord& shot = {});
    ~CDepthCharge() override;

    // The charge a barrel throws, with its launcher.
    static CDepthCharge* Launch(const ProjectileLaunch& launch);

    bool Update(const float4x3& mParentWorld) override;
    // The explosions, effects and sounds at a depth (positive below the
    // surface); nothing above it or on a network copy.
    void Detonate(float fDepth);

    void SetLauncher(CAbstractInteractiveObject* pLauncher);
    void ClearLauncher();
    CAbstractInteractiveObject* GetLauncher() const;
    // A copy of a charge thrown on another peer: it never sets itself off.
    void SetNetworkCopy(bool bCopy) noexcept { m_bNetworkCopy = bCopy; }
    bool IsNetworkCopy() const noexcept { return m_bNetworkCopy; }
    // The network's replica of the projectile, owned; null outside a game.
    void AttachSyncObject(IProjectileSyncObject* pSync);
    IProjectileSyncObject* GetSyncObject() const noexcept { return m_pSyncObject.get(); }

    float GetLaunchTime() const noexcept { return m_fLaunchTime; }
    float GetAge() const noexcept { return m_fAge; }
    float GetSetDepth() const noexcept { return m_fSetDepth; }
    bool IsProximityArmed() const noexcept { return m_bProximityArmed; }
    bool IsDetonated() const noexcept { return m_bDetonated; }
    const CAmmoTypeManager::AMMO_PARAMS* GetLaunchParams() const noexcept { return &m_params; }
    const CAmmoTypeManager::AMMO_TTX* GetAmmoType() const noexcept { return m_pAmmo; }
    CMissionNavalStats* GetLauncherStats() const noexcept { return m_pLauncherStats; }
    CParticleEmitter* GetTrail() const noexcept { return m_pTrail; }
    const NetShotRecord& GetShotRecord() const noexcept { return m_shot; }
    const float3& GetMassOffset() const noexcept { return m_vcMassOffset; }
    CPhysActor* GetActor() const;
    // Water height at the charge's place minus its height.
    float GetDepth() const;

private:
    AABB CreateBody();
    void SetUpActor(const float3& vcVelocity, const float3& vcAngularVelocity);
    void StartTrail();
    // The proximity fuse; true when it fired.
    bool UpdateProximity(float fDepth);
    void UpdateSplash(float fDepth);
    void MakeExplosions(const float3& p);
    void PlayDetonationEffects(const float3& p, float fDepth);

    sigc::connection m_launcherConnection;
    CMissionNavalStats* m_pLauncherStats = nullptr;
    ObjectPtr m_pLauncher;
    CGameObject* m_pMesh = nullptr;
    const CAmmoTypeManager::AMMO_TTX* m_pAmmo = nullptr;
    CAmmoTypeManager::AMMO_PARAMS m_params;
    float m_fLaunchTime = 0.0f;
    float m_fAge = 0.0f;
    bool m_bProximityArmed = false;
    bool m_bNetworkCopy = false;
    bool m_bDetonated = false;
    CParticleEmitter* m_pTrail = nullptr;
    float m_fPrevDepth = 0.0f;
    float m_fSetDepth = 0.0f;
    float3 m_vcPrevVelocity{};
    float3 m_vcMassOffset{};
    NetShotRecord m_shot;
    std::unique_ptr<IProjectileSyncObject> m_pSyncObject;
    // The search's result, kept so that the update allocates nothing.
    WorldObjectRegistry::ObjectArray m_found;
};

// The debug charge of scripts: an "Elco_DepthCharge" thrown ahead of the
// current camera. Null without a camera or a scene root.
CDepthCharge* SpawnDepthChargeAtCamera();
