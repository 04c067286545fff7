#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "weapons/CAmmoTypeManager.h"
#include "world/CAbstractInteractiveObject.h"

#include <cstdint>
#include <memory>

class CGameObject;
class IProjectileSyncObject;
class CPhysActor;
class IShellHit;
struct PhysContactInfo;

// A floating sea mine: one sphere kept afloat by four buoyancy cubes of its
// own. A hard strike by a vessel or aircraft, a strong explosion close by,
// or a lucky bullet sets it off; bullets also hole it, and it floods, grows
// heavier and sinks. Its physics-step handlers only push its own actor and
// set its flag and hit points; the next update acts on them.
class CDriftMine : public CAbstractInteractiveObject {
public:
    static const char* const TYPEID;
    // One quarter of the sphere's volume as a cube around a point.
    struct BuoyancyCube {
        float3 vcCentre;
        float fHalfEdge = 0.0f;
        float fQuarterMass = 0.0f;
    };

    static constexpr float kSphereVolumeFactor = 4.1887903f;
    static constexpr float kWaterWeight = 9810.0f;
    static constexpr float kDefaultDensity = 0.8f;
    static constexpr float kDefaultHitPoints = 100.0f;
    // Bullets of at most this momentum glance off.
    static constexpr float kHitMomentumThreshold = 15.0f;
    static constexpr float kFloodRate = 0.3f;
    // Mines that sank this deep are gone.
    static constexpr float kRemovalDepth = 500.0f;
    // Explosions smaller than this never set a mine off.
    static constexpr float kMinExplosionRadius = 5.0f;
    static constexpr float kExplosionReachFactor = 0.085f;

    // A density of 0 or less (or not finite) takes the default, logged.
    CDriftMine(const CAmmoTypeManager::AMMO_TTX& ammo, const float3& vcPosition, const float3& vcFacing,
               const float3& vcVelocity, const float3& vcAngularVelocity, float fDensity, float fHitPoints,
               float fUserValue);
    ~CDriftMine() override;

    bool Update(const float4x3& mParentWorld) override;
    // The explosion, effects and sounds: false once it exploded, true when
    // its type has no explosion power.
    bool Detonate();
    // Goes off at its next update.
    void RequestDetonation() noexcept { m_bDetonate = true; }
    // A copy of the server's mine: only the server's word sets it off.
    void SetNetworkCopy(bool bCopy) noexcept { m_bNetworkCopy = bCopy; }
    bool IsNetworkCopy() const noexcept { return m_bNetworkCopy; }
    // The network's replica of the projectile, owned; null outside a game.
    void AttachSyncObject(IProjectileSyncObject* pSync);
    IProjectileSyncObject* GetSyncObject() const noexcept { return m_pSyncObject.get(); }

    // Physics-step slots.
    void ApplyBuoyancy(CPhysActor* pActor, float fStep);
    void OnContact(const PhysContactInfo& info);
    // A bullet struck it at a point: its impact effects, its push along its
    // flight, and the damage of its momentum.
    void OnBulletHit(IShellHit& bullet, const float3& vcPoint, const float3& vcNormal, const float3& vcVelocity,
                     float fBulletMass);
    // The damage and chance to go off of a hit of that momentum.
    void ApplyHitMomentum(float fMomentum);

    static float SphereVolume(float fRadius) noexcept { return kSphereVolumeFactor * fRadius * fRadius * fRadius; }
    static float MassOfVolume(float fDensity, float fVolume) noexcept { return fDensity * fVolume * 1000.0f; }
    // The lift of one cube of that half-edge whose centre lies h below the
    // surface (negative: above it).
    static float CubeLift(float fHalfEdge, float h) noexcept;

    const ARRAY<BuoyancyCube>& GetCubes() const noexcept { return m_cubes; }
    float GetDensity() const noexcept { return m_fDensity; }
    float GetMass() const noexcept { return m_fMass; }
    float GetFloodingMass() const noexcept { return m_fFloodingMass; }
    float GetRadius() const noexcept { return m_fRadius; }
    float GetUserValue() const noexcept { return m_fUserValue; }
    bool IsDetonating() const noexcept { return m_bDetonate; }
    float GetDepth() const;
    const CAmmoTypeManager::AMMO_PARAMS* GetLaunchParams() const noexcept { return &m_params; }
    const CAmmoTypeManager::AMMO_TTX* GetAmmoType() const noexcept { return m_pAmmo; }
    CPhysActor* GetActor() const;

private:
    // The sphere's local centre and radius, from the mesh's box.
    void CreateBody(float3& vcCentre, float& fRadius);
    void BuildCubes(const float3& c, float r);
    void SetUpActor(const float3& vcVelocity, const float3& vcAngularVelocity);
    void Flood(float fStep);

    ARRAY<BuoyancyCube> m_cubes;
    CGameObject* m_pMesh = nullptr;
    const CAmmoTypeManager::AMMO_TTX* m_pAmmo = nullptr;
    CAmmoTypeManager::AMMO_PARAMS m_params;
    float m_fDensity = kDefaultDensity;
    float m_fMass = 0.0f;
    float m_fFloodingMass = 0.0f;
    float m_fRadius = 0.0f;
    float m_fUserValue = 0.0f;
    bool m_bDetonate = false;
    bool m_bNetworkCopy = false;
    std::unique_ptr<IProjectileSyncObject> m_pSyncObject;
};

// The mine creator of scripts and of the network: the ammunition type by
// name (the manager's fallback when absent). Null, logged, for a density of
// 0 or less, values that are not finite or lie beyond the world, or without
// a scene root.
CDriftMine* CreateDriftMine(const StringA& sAmmoType, const float3& vcPosition, float fDensity, float fHitPoints,
                            const float3& vcFacing, const float3& vcVelocity, const float3& vcAngularVelocity,
                            float fUserValue);
