#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/NetShotRecord.h"

class CAbstractInteractiveObject;
class CWeaponBarrel;
class CWeaponObject;

// One launch as a barrel hands it to the projectile that its ammunition
// class makes: where, how fast, for whom, and for a torpedo its course.
struct ProjectileLaunch {
    const CAmmoTypeManager::AMMO_TTX* pAmmo = nullptr;
    float3 vcPosition{};
    float3 vcFacing{0.0f, 0.0f, 1.0f};
    float3 vcVelocity{};
    float fTime = 0.0f;
    float fMass = 0.0f;
    float fExplosion = 0.0f;
    CAmmoTypeManager::AMMO_PARAMS params;
    CAbstractInteractiveObject* pShooter = nullptr;
    CAbstractInteractiveObject* pTarget = nullptr;
    // The weapon that fires, when a weapon does.
    CWeaponObject* pWeapon = nullptr;
    // Torpedoes: the course and its run time, the guidance, the engine delay.
    float3 vcCourse{};
    float fRunTime = 0.0f;
    float3 vcGuidancePoint{};
    float fGuidanceTime = 0.0f;
    float fEngineDelay = 0.0f;
    bool bReliable = false;
    // Shells: a tracer is due, the time it starts, the target filter flag.
    bool bTracer = false;
    float fTracerStart = 0.0f;
    bool bTargetFilter = false;
    // A copy of a shot fired on another peer, and for a shell the distance
    // it already flew there.
    bool bNetworkCopy = false;
    float fFlownOffset = 0.0f;
    // The shot's key, the same on every peer.
    NetShotRecord shot;
};

// The projectiles a barrel makes, by ammunition class: the bullet manager,
// torpedoes, depth charges, rockets and air bombs register here once they
// exist; a class nobody makes fires nothing.
class ProjectileLaunchers {
public:
    virtual ~ProjectileLaunchers() = default;
    // The projectile made, or null (the shot still counts).
    virtual CAbstractInteractiveObject* Launch(uint32_t dwClass, const ProjectileLaunch& launch)
    {
        (void)dwClass;
        (void)launch;
        return nullptr;
    }

    static ProjectileLaunchers& Get() noexcept;
    static void Set(ProjectileLaunchers* pLaunchers) noexcept;
};

// Helpers the barrels and projectiles share.
namespace projectiles {
// The mean without the shortest and the longest entry; zero for fewer than four.
float3 TrimmedMean(const ARRAY<float3>& samples);
// An entry chosen by the shared random generator; empty for an empty array.
StringA PickRandomString(const ARRAY<StringA>& names);
// A uniform number in 0..1 from the shared random generator.
float Uniform();
// v turned by the angle about the horizontal axis across it.
float3 RotateAboutHorizontal(const float3& v, float fAngle);
} // namespace projectiles
