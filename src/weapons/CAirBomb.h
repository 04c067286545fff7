#pragma once
#include "core/Vector.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CTorpedo.h"
#include "world/CAbstractInteractiveObject.h"

#include <cstdint>
#include <memory>

class CGameObject;
class IProjectileSyncObject;
class CPhysActor;
struct BuoyancyResult;
struct PhysContactInfo;
struct ProjectileHitReport;

// The projectile of bomb racks: it falls under gravity spinning about its
// axis with its nose on its flight path. A contact, a hard ray or bullet hit
// sets an armed bomb off at once; entering the water sets it off after the
// detonator's delay. A guided bomb steers onto its tracked object or course
// point. The physics handlers only set its flags, its velocity and torque;
// the next update explodes or ends it.
class CAirBomb : public CAbstractInteractiveObject {
public:
    static const char TYPEID[];
    static constexpr const char* kLogSource = "WEAPONS\\AirBomb";

    CAirBomb(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition, const float3& vcFacing,
             const float3& vcVelocity, float fLaunchTime, const CAmmoTypeManager::AMMO_PARAMS& params,
             const NetShotRecord& shot = {});
    ~CAirBomb() override;

    bool Update(const float4x3& mParentWorld) override;

    // Physics-step slots.
    void StepPhysics(CPhysActor* pActor, float fStep);
    void OnContact(const PhysContactInfo& info);
    void OnWaterEntry(const BuoyancyResult& result);
    void OnProjectileHit(const ProjectileHitReport& report);
    // The fins' torque, as a rocket's.
    float3 ComputeTorque() const;

    // Sets it off at its next update, without the delay.
    void Detonate() noexcept;
    bool IsShooter(const CAbstractInteractiveObject* pObject) const { return pObject == m_params.GetShooter(); }
    // A copy of a bomb dropped on another peer: its fuse is the network's.
    void SetNetworkCopy(bool bCopy) noexcept { m_bNetworkCopy = bCopy; }
    bool IsNetworkCopy() const noexcept { return m_bNetworkCopy; }
    // The network's replica of the projectile, owned; null outside a game.
    void AttachSyncObject(IProjectileSyncObject* pSync);
    IProjectileSyncObject* GetSyncObject() const noexcept { return m_pSyncObject.get(); }

    float GetLaunchTime() const noexcept { return m_fLaunchTime; }
    const CAmmoTypeManager::AMMO_PARAMS* GetLaunchParams() const noexcept { return &m_params; }
    const CAmmoTypeManager::AMMO_TTX* GetAmmoType() const noexcept { return m_pAmmo; }
    const NetShotRecord& GetShotRecord() const noexcept { return m_shot; }
    float GetAge() const noexcept { return m_fAge; }
    float GetDetonationDelay() const noexcept { return m_fDelay; }
    float GetRayMargin() const noexcept { return m_fRayMargin; }
    bool IsArmed() const noexcept { return m_bArmed; }
    bool IsHit() const noexcept { return m_bHit; }
    CGameObject* GetMesh() const noexcept { return m_pMesh; }
    CPhysActor* GetActor() const;

private:
    void CreateBody();
    void PlaceBody(const float3& vcPosition, const float3& vcFacing, const float3& vcVelocity);
    void CastRay(CPhysActor& actor, float fSpeed, const float3& u, float fStep);
    void Guide(CPhysActor& actor);
    bool IsTracking() const;
    void Explode();
    void BreakTrackedVessel();

    CGameObject* m_pMesh = nullptr;
    const CAmmoTypeManager::AMMO_TTX* m_pAmmo = nullptr;
    CAmmoTypeManager::AMMO_PARAMS m_params;
    float m_fLaunchTime = 0.0f;
    float m_fAge = 0.0f;
    float m_fDelay = 0.0f;
    float m_fRayMargin = 0.0f;
    float m_fArmingTime = 0.0f;
    bool m_bArmed = false;
    bool m_bHit = false;
    bool m_bNetworkCopy = false;
    float3 m_vcPosition{};
    float3 m_vcVelocity{};
    NetShotRecord m_shot;
    std::unique_ptr<IProjectileSyncObject> m_pSyncObject;
};
