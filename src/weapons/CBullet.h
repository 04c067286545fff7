#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "weapons/CAmmoTypeManager.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/HitSources.h"
#include "world/ObjectPtr.h"

#include <cstdint>

class CMissionNavalStats;
class CPhysActor;
struct ProjectileHitReport;

// The shell of guns, machine guns and flak. Bullets have no body and no
// mesh: the bullet manager keeps them in its pool and steps the flying
// ones, each step moving the shell ballistically and testing its path with
// one ray. The owner of the body it strikes applies the damage and asks it
// for its impact effects; a shell with a charge explodes, one that reaches
// the sea splashes, and an air-burst shell bursts at its lifetime or beside
// an enemy aircraft. Its only picture is its tracer.
class CBullet : public CAbstractInteractiveObject, public IShellHit, public IBulletHit {
    friend class CBulletManager;

public:
    static const char TYPEID[];
    static constexpr float kRayMargin = 0.5f;
    static constexpr float kMaxRayLength = 1000.0f;
    static constexpr float kGravity = 9.8f;
    // Slower than this a shell has no direction: it ends.
    static constexpr float kMinSpeed = 1e-6f;
    // The proximity fuse's reach and the delay of a scheduled tracer.
    static constexpr float kFuseReach = 30.0f;
    static constexpr float kTracerDelay = 0.05f;
    // Friendly-fire bit of the profile's game options.
    static constexpr uint32_t kFriendlyFireBit = 0x2;
    // Object type of torpedo boats, which a filtered shell overflies.
    static constexpr int32_t kTorpedoBoatType = 9;
    static constexpr float kOverflightHeight = 1.0f;
    // Collision group whose bodies take at most this velocity change.
    static constexpr int32_t kLimitedImpulseGroup = 22;
    static constexpr float kMaxVelocityChange = 20.0f;

    enum MaterialKind : int32_t { kUnclassified = 0, kOtherMaterial = 1, kMetal = 2, kWood = 3, kGlass = 4 };

    explicit CBullet(int32_t nPoolIndex = -1);
    ~CBullet() override;

    // Makes an idle pool member a new shot.
    void Launch(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition, const float3& vcVelocity,
                float fMass, float fLaunchTime, const CAmmoTypeManager::AMMO_PARAMS& params);
    // Stores the shooter and counts the shot in a vessel's statistics.
    void SetShooter(CAbstractInteractiveObject* pShooter);
    // Starts the tracer now, or schedules it shortly after the time when the
    // shot is a tracer shot fired with delay.
    void StartTracer(bool bTracerShot, bool bDelayed, float fTime);
    void SetTarget(CAbstractInteractiveObject* pTarget) { m_pTarget.Reset(pTarget); }
    void EnableTargetFilter(bool bOn = true) noexcept { m_bTargetFilter = bOn; }
    void SetFlownDistanceOffset(float fOffset) noexcept { m_fFlownOffset = fOffset; }
    void SetNetworkCopy(bool bCopy) noexcept { m_bNetworkCopy = bCopy; }

    // One step; false once the shell is finished.
    bool Update(const float4x3& mParentWorld) override;
    // Back to idle: children released, tracer ended, detached. The manager
    // owns and deletes the object.
    void Release() override;

    // A struck body's owner: impact effects for the material at the point.
    void PlayImpactEffects(const float3& vcPoint, const StringA& sMaterial, const float3& vcNormal) override;
    bool IsPlayerShot() const override { return m_params.dwPlayerShot != 0; }

    CMissionNavalStats* GetShooterStats() const noexcept { return m_pShooterStats; }
    void GetLaunchParams(CAmmoTypeManager::AMMO_PARAMS& out) const { out = m_params; }
    // The shooter while it is a living registered object.
    CAbstractInteractiveObject* GetLiveShooter();
    CAbstractInteractiveObject* GetTarget() const;

    const CAmmoTypeManager::AMMO_TTX* GetAmmoType() const noexcept { return m_pAmmo; }
    float3 GetBulletPosition() const noexcept { return m_vcPosition; }
    int32_t GetPoolIndex() const noexcept { return m_nPoolIndex; }
    int32_t GetTracerHandle() const noexcept { return m_hTracer; }
    float GetTracerStartTime() const noexcept { return m_fTracerStartTime; }
    int32_t GetMaterialKind() const noexcept { return m_nMaterialKind; }
    bool IsDetonated() const noexcept { return m_bDetonated != 0; }
    bool IsInWater() const noexcept { return m_bInWater != 0; }
    bool IsArmed() const noexcept { return m_bArmed; }
    bool IsTargetFilterOn() const noexcept { return m_bTargetFilter; }
    bool IsShotCounted() const noexcept { return m_nShotCounted != 0; }

    // IWeaponHit / IShellHit / IBulletHit
    CAbstract3DObject* GetOwner() const override;
    CAbstract3DObject* GetShooter() const override { return GetOwner(); }
    float GetMass() const override { return m_fMass; }
    float GetAmmoMass() const override { return m_pAmmo ? m_pAmmo->mass : m_fMass; }
    float3 GetVelocity() const override { return m_vcVelocity; }
    void SetArmorFactor(float fFactor) override { m_fArmorFactor = fFactor; }
    float GetArmorFactor() const override { return m_fArmorFactor; }
    float GetCalibre() const override { return m_pAmmo ? m_pAmmo->calibre : 0.0f; }
    // Shells leave the decal table's "shell" mark at unit scale.
    float GetMarkScale() const override { return 1.0f; }
    StringA GetMarkKind() const override { return StringA("shell"); }

private:
    // The steps of Update.
    void StartScheduledTracer(float fNow);
    void UpdateProximityFuse();
    // True when the ray struck a body the shell may hit.
    bool CastRay(const float3& vcDirection, float fSpeed, float fLength);
    bool IsValidHit(CAbstractInteractiveObject* pHit);
    void PushBody(CPhysActor& actor, const float3& vcDirection, float fSpeed, const float3& vcPoint) const;
    // False once the ray reaches below the sea (the shell splashes there).
    bool EnterWater(const float3& vcDirection, float fLength);
    // Ends the tracer; false either way.
    bool OnRayHit(float fMomentum, const float3& vcPoint);
    bool Detonate(const float3& vcPoint, bool bWithEffect);
    void EndTracer(float fTime);
    // The tracer side: add one for the current time of day, move, release.
    void AddTracer(bool bTracerShot, float fStartTime);
    void MoveTracer();

    int32_t m_nPoolIndex = -1;
    int32_t m_nNext = -1;
    int32_t m_nPrev = -1;
    int32_t m_nShotCounted = 0;
    float m_fFlownOffset = 0.0f;
    float m_fRayMargin = kRayMargin;
    float3 m_vcPosition{};
    float3 m_vcVelocity{};
    float m_fLifetime = 0.0f;
    float m_fExpiryTime = 0.0f;
    float m_fLastUpdateTime = 0.0f;
    float m_fStep = 0.0f;
    float m_fMass = 0.0f;
    int32_t m_nMaterialKind = kUnclassified;
    int32_t m_bDetonated = 0;
    int32_t m_bInWater = 0;
    float m_fTracerStartTime = 0.0f;
    int32_t m_hTracer = -1;
    const CAmmoTypeManager::AMMO_TTX* m_pAmmo = nullptr;
    CAmmoTypeManager::AMMO_PARAMS m_params;
    ObjectPtr m_pShooter;
    CMissionNavalStats* m_pShooterStats = nullptr;
    ObjectPtr m_pTarget;
    bool m_bTargetFilter = false;
    bool m_bArmed = false;
    bool m_bNetworkCopy = false;
    float m_fArmorFactor = 1.0f;
};
