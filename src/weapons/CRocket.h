#pragma once
#include "core/Vector.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CTorpedo.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <cstdint>
#include <memory>

class CGameObject;
class IProjectileSyncObject;
class CParticleEmitter;
class CPhysActor;
struct ProjectileHitReport;

// The projectile of rocket launchers: its motor pushes it along its axis
// while the fuel lasts, fins keep its nose on its flight path, and a ray
// cast ahead on every physics step finds what it strikes. An armed rocket
// that strikes hard enough goes off; one that dives under the sea goes off
// armed or not. The physics handlers only set its flags and push bodies;
// the next update explodes or ends it.
class CRocket : public CAbstractInteractiveObject {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "WEAPONS\\Rocket";
    static constexpr float kMaxMotorSpeed = 340.0f;
    // The effect of a rocket that strikes land.
    static constexpr const char* kGroundExplosion = "GroundExplosion";

    CRocket(const float3& vcVelocity, const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition,
            const float3& vcFacing, float fLaunchValue, const CAmmoTypeManager::AMMO_PARAMS& params,
            const NetShotRecord& shot = {});
    ~CRocket() override;

    bool Update(const float4x3& mParentWorld) override;

    // Physics-step slots.
    void StepPhysics(CPhysActor* pActor, float fStep);
    void OnProjectileHit(const ProjectileHitReport& report);
    // The fins' torque: the nose turned toward the flight path, the spin damped.
    float3 ComputeTorque() const;

    void SetLauncher(CAbstractInteractiveObject* pLauncher);
    CAbstractInteractiveObject* GetLauncher() const;
    void ClearLauncher();
    // Sets it off at its next update.
    void Detonate() noexcept { m_bHit = true; }
    // A copy of a rocket fired on another peer: its fuse is the network's.
    void SetNetworkCopy(bool bCopy) noexcept { m_bNetworkCopy = bCopy; }
    bool IsNetworkCopy() const noexcept { return m_bNetworkCopy; }
    // The network's replica of the projectile, owned; null outside a game.
    void AttachSyncObject(IProjectileSyncObject* pSync);
    IProjectileSyncObject* GetSyncObject() const noexcept { return m_pSyncObject.get(); }

    float GetLaunchValue() const noexcept { return m_fLaunchValue; }
    const CAmmoTypeManager::AMMO_PARAMS& GetLaunchParams() const noexcept { return m_params; }
    const CAmmoTypeManager::AMMO_TTX* GetAmmoType() const noexcept { return m_pAmmo; }
    const NetShotRecord& GetShotRecord() const noexcept { return m_shot; }
    float GetAge() const noexcept { return m_fAge; }
    float GetFuel() const noexcept { return m_fFuel; }
    float GetRayMargin() const noexcept { return m_fRayMargin; }
    bool IsArmed() const noexcept { return m_bArmed; }
    bool IsHit() const noexcept { return m_bHit; }
    bool IsUnderWater() const noexcept { return m_bUnderWater; }
    int32_t GetHitGroup() const noexcept { return m_nHitGroup; }
    CParticleEmitter* GetTrail() const noexcept { return m_pTrail; }
    CGameObject* GetMesh() const noexcept { return m_pMesh; }
    CPhysActor* GetActor() const;

    // Every frame of its flight: the launch direction's height component and
    // the distance flown from the launch position.
    sigc::signal<void(float, float)> signalFlight;

private:
    void CreateBody();
    void PlaceBody(const float4x3& mPose, const float3& vcVelocity);
    void StartTrail();
    void Explode();
    void CastRay(CPhysActor& actor, float fSpeed, const float3& u, float fStep);

    float m_fLaunchValue = 0.0f;
    float m_fAge = 0.0f;
    float m_fRayMargin = 0.0f;
    float m_fFuel = 0.0f;
    float3 m_vcPosition{};
    float3 m_vcVelocity{};
    CParticleEmitter* m_pTrail = nullptr;
    float3 m_vcLaunchDirection{};
    float3 m_vcLaunchPosition{};
    float m_fArmingTime = 0.0f;
    bool m_bArmed = false;
    bool m_bHit = false;
    bool m_bUnderWater = false;
    bool m_bNetworkCopy = false;
    CGameObject* m_pMesh = nullptr;
    const CAmmoTypeManager::AMMO_TTX* m_pAmmo = nullptr;
    CAmmoTypeManager::AMMO_PARAMS m_params;
    int32_t m_nHitGroup = 0;
    NetShotRecord m_shot;
    std::unique_ptr<IProjectileSyncObject> m_pSyncObject;
    ObjectPtr m_pLauncher;
    sigc::connection m_launcherConnection;
};

// The debug rocket of scripts: a "Kate_Rocket" in front of the current
// camera, flying along its view. Null without a camera or a scene root.
CRocket* SpawnRocketAtCamera();
