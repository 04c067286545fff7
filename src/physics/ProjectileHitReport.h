#pragma once
#include "core/Vector.h"

#include <cstdint>

class IPhysOwner;

namespace rigid {
class Shape;
}

// What a projectile that found a body with its ray hands to the body's
// owner through the actor's bullet hit signal: who hit, where and how.
struct ProjectileHitReport {
    // 1 a bullet; rockets and air bombs use their own kinds.
    static constexpr uint32_t kBullet = 1;

    uint32_t dwKind = kBullet;
    // The projectile that hit (an interactive object of a higher library).
    IPhysOwner* pProjectile = nullptr;
    rigid::Shape* pShape = nullptr;
    float3 vcPoint;
    float3 vcNormal;
    // Unit direction of flight.
    float3 vcDirection;
    float fDistance = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t dwMaterial = 0;
    uint32_t dwFlags = 0;
};
