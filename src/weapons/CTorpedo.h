#pragma once
#include "core/Vector.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/NetShotRecord.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/ObjectPtr.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <cstdint>
#include <memory>

class C3DSound;
class CGameObject;
class CMissionNavalStats;
class CParticleEmitter;
class CPhysActor;
class IProjectileSyncObject;
class IWeaponHit;
struct PhysContactInfo;
struct ProjectileLaunch;

// The projectile of torpedo launchers: it falls or slides into the sea,
// starts its engine there, keeps its depth and course (or steers toward a
// guidance point, or homes on a target) and sets off an explosion when it
// strikes. The physics step drives it through its actor's signals; those
// handlers only set its own flags and the actor's velocity and force, and
// the next update acts on them.
class CTorpedo : public CAbstractInteractiveObject {
public:
    // The registry's text, so that world code finds torpedoes by kind.
    static const char* const TYPEID;
    static constexpr float kHitPoints = 300.0f;
    static constexpr float kStartEngineForce = 100000.0f;
    static constexpr float kMaxEngineForce = 300000.0f;
    static constexpr float kEngineForceRate = 1500.0f;
    static constexpr float kPitchGain = 0.1f;
    static constexpr float kYawGain = 0.001f;
    static constexpr float kMaxTurnRate = 10.5f;
    static constexpr float kSurfaceMargin = 0.5f;
    static constexpr float kEndOffset = 3.0f;
    static constexpr float kGuidanceEndDistance = 100.0f;
    static constexpr float kVerticalLimit = 0.99f;
    static constexpr int32_t kSubmarineObjectType = 14;
    static constexpr uint32_t kUnreliableBit = 0x200;

    CTorpedo(const CAmmoTypeManager::AMMO_PARAMS& params, const CAmmoTypeManager::AMMO_TTX& ammo,
             const float3& vcPosition, const float3& vcFacing, const float3& vcVelocity, const float3& vcCourse,
             float fLaunchTime, float fExpectedRunTime, float fEngineDelay, const NetShotRecord& shot = {});
    ~CTorpedo() override;

    // The torpedo a barrel launches, with its launcher, target and homing.
    static CTorpedo* Launch(const ProjectileLaunch& launch);

    bool Update(const float4x3& mParentWorld) override;
    bool IsShown() const override;

    // Physics-step slots.
    void StepPhysics(CPhysActor* pActor, float fStep);
    void OnContact(const PhysContactInfo& info);
    // A projectile struck it: collision damage, and an armed torpedo
    // brought to 0 hit points goes off.
    void OnProjectileHit(IWeaponHit& projectile, const float3& vcPoint);

    void SetLauncher(CAbstractInteractiveObject* pLauncher);
    CAbstractInteractiveObject* GetLauncher() const;
    void ClearLauncher();
    void SetTarget(CAbstractInteractiveObject* pTarget);
    CAbstractInteractiveObject* GetTarget() const;
    void SetHoming(bool bHoming) noexcept { m_bHoming = bHoming; }
    bool IsHoming() const noexcept { return m_bHoming; }
    // Only the target may set it off; it takes no push from explosions.
    void EngageTargetOnly();
    bool IsTargetOnly() const noexcept { return m_nTargetOnly != 0; }
    void Detonate() noexcept;
    void SetGuidance(const float3& vcPoint, float fTime) noexcept;
    void SetReliability(float fReliability) noexcept { m_fReliability = fReliability; }
    float GetReliability() const noexcept { return m_fReliability; }

    float2 GetCourse() const noexcept { return m_vcCourse; }
    const CAmmoTypeManager::AMMO_TTX* GetAmmoType() const noexcept { return m_pAmmo; }
    const CAmmoTypeManager::AMMO_PARAMS& GetLaunchParams() const noexcept { return m_params; }
    CAbstractInteractiveObject* GetShooter() const { return m_params.GetShooter(); }
    bool IsShooter(const CAbstractInteractiveObject* pObject) const { return pObject && pObject == GetShooter(); }
    // The script's owner: the shooter while it is a living world object.
    CAbstractInteractiveObject* GetOwner() const;
    float GetEngineDelay() const noexcept { return m_fEngineDelay; }
    float GetExpectedRunTime() const noexcept { return m_fExpectedRunTime; }
    float GetLaunchTime() const noexcept { return m_fLaunchTime; }
    float GetCreationTime() const noexcept { return m_fLaunchTime; }
    float GetTimeBeforeExplosion() const;
    float GetLifetime() const noexcept { return m_fLifetime; }
    float GetRunDepth() const noexcept { return m_params.fRunDepth; }
    float GetEngineForce() const noexcept { return m_fEngineForce; }
    float GetGuidanceTime() const noexcept { return m_fGuidanceTime; }
    bool IsInWater() const noexcept { return m_bInWater; }
    bool IsArmed() const noexcept { return m_nArmed != 0; }
    bool IsHit() const noexcept { return m_bHit; }
    bool IsExploded() const noexcept { return m_bExploded; }
    CMissionNavalStats* GetLauncherStats() const noexcept { return m_pLauncherStats; }
    CParticleEmitter* GetBubbleEmitter() const noexcept { return m_pBubbles; }
    CGameObject* GetMesh() const noexcept { return m_pMesh; }
    C3DSound* GetRunSound() const noexcept { return m_pRunSound; }
    const NetShotRecord& GetShotRecord() const noexcept { return m_shot; }
    CPhysActor* GetActor() const;

    // A network game's copy of the server's torpedo steers towards the
    // point its replica predicts, once per state received.
    void SetNetworkCopy(bool bCopy) noexcept { m_bNetworkCopy = bCopy; }
    bool IsNetworkCopy() const noexcept { return m_bNetworkCopy; }
    void SetNetworkTarget(const float3& vcTarget) noexcept
    {
        m_vcNetworkTarget = vcTarget;
        m_bNetworkTargetUsed = false;
    }
    const float3& GetNetworkTarget() const noexcept { return m_vcNetworkTarget; }
    IProjectileSyncObject* GetSyncObject() const noexcept { return m_pSyncObject.get(); }

    sigc::signal<void()> signalDestroyed;

private:
    void CreateBody();
    void PlaceBody(const float3& vcPosition, const float3& vcFacing, const float3& vcVelocity);
    void CreateRunSound();
    void Explode();
    void EnterWater();
    void StartSplash();
    void StartBubbles();
    bool IsLaunchedBySubmarine() const;
    float SteerTowardGuidance(const float3& p, const float3& f, float fNow);

    sigc::connection m_launcherConnection;
    ObjectPtr m_pLauncher;
    CMissionNavalStats* m_pLauncherStats = nullptr;
    float3 m_vcGuidancePoint{};
    float m_fGuidanceTime = 0.0f;
    CParticleEmitter* m_pBubbles = nullptr;
    CGameObject* m_pMesh = nullptr;
    float3 m_vcTail{};
    float m_fLifetime = 0.0f;
    bool m_bHit = false;
    bool m_bExploded = false;
    bool m_bInWater = false;
    float m_fLaunchTime = 0.0f;
    float m_fExpectedRunTime = 0.0f;
    int32_t m_nArmed = 0;
    float m_fArmingCountdown = 0.0f;
    const CAmmoTypeManager::AMMO_TTX* m_pAmmo = nullptr;
    CAmmoTypeManager::AMMO_PARAMS m_params;
    float2 m_vcCourse{};
    float m_fReliability = 1.0f;
    float m_fEngineForce = kStartEngineForce;
    float m_fPitchGain = kPitchGain;
    float m_fYawGain = kYawGain;
    float m_fEngineDelay = 0.0f;
    int32_t m_nTargetOnly = 0;
    bool m_bHoming = false;
    C3DSound* m_pRunSound = nullptr;
    float m_fRelationTimer = 0.0f;
    ObjectPtr m_pTarget;
    NetShotRecord m_shot;
    bool m_bNetworkCopy = false;
    float3 m_vcNetworkTarget{};
    bool m_bNetworkTargetUsed = true;
    std::unique_ptr<IProjectileSyncObject> m_pSyncObject;
};

// The debug torpedo of scripts: an "Elco_Torpedo" in front of the current
// camera, running along its view. Null without a camera or a scene root.
CTorpedo* SpawnTorpedoAtCamera();
