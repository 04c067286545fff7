#pragma once
#include "physics/PhysOwner.h"
#include "physics/ProjectileHitReport.h"
#include "world/HitSources.h"

#include <cmath>

namespace ambient {

// The mass and velocity of the projectile of a hit; zero for a projectile of
// no known kind.
inline void ProjectileMotion(const ProjectileHitReport& report, float& fMass, float3& vcVelocity)
{
    fMass = 0.0f;
    vcVelocity = {};
    if (const auto* pWeapon = dynamic_cast<const IWeaponHit*>(report.pProjectile)) {
        fMass = pWeapon->GetMass();
        vcVelocity = pWeapon->GetVelocity();
    } else if (const auto* pBullet = dynamic_cast<const IBulletHit*>(report.pProjectile)) {
        fMass = pBullet->GetAmmoMass();
        vcVelocity = pBullet->GetVelocity();
    }
}

// |velocity| x mass of the hit's projectile.
inline float ProjectileMomentum(const ProjectileHitReport& report)
{
    float fMass = 0.0f;
    float3 vcVelocity;
    ProjectileMotion(report, fMass, vcVelocity);
    return std::sqrt(Dot(vcVelocity, vcVelocity)) * fMass;
}

} // namespace ambient
