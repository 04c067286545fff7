/*
 * Gives projectiles their shared flight arithmetic: the torque that turns a body into its path, a
 * facing matrix, sorted sizes and the time a rocket needs for a distance. It also copies ray hits
 * into reports and tells whether an actor moves freely under physics. The functions keep no state
 * between calls.
 */
#include "weapons/ProjectileFlight.h"

#include "physics/PhysActor.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Descs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace projectiles {

namespace {
constexpr float kNoseGain = 100.0f;
constexpr float kSpinThreshold = 0.0005f;
constexpr float kSpinDamping = 0.6f;
constexpr float kMaxTorque = 1000.0f;
} // namespace

ProjectileHitReport MakeHitReport(IPhysOwner& projectile, uint32_t dwKind, const rigid::RaycastHit& hit,
                                  const float3& vcDirection)
{
    ProjectileHitReport report;
    report.dwKind = dwKind;
    report.pProjectile = &projectile;
    report.pShape = hit.shape;
    report.vcPoint = float3{hit.worldImpact.x, hit.worldImpact.y, hit.worldImpact.z};
    report.vcNormal = float3{hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z};
    report.vcDirection = vcDirection;
    report.fDistance = hit.distance;
    report.u = hit.u;
    report.v = hit.v;
    report.dwMaterial = static_cast<uint16_t>(hit.materialIndex);
    report.dwFlags = hit.faceID;
    return report;
}

bool IsFreeBody(const CPhysActor& actor)
{
    const rigid::Actor* pSDK = actor.GetSDKActor();
    return pSDK && pSDK->isDynamic() && !actor.IsKinematic() && actor.IsCollisionEnabled();
}

// Turns the nose towards the velocity and brakes the spin. For unit vectors 30 degrees apart the
// first part is 100 * 0.5 = 50; a spin of 2 is opposed by 0.6 * 4 = 2.4. The spin threshold also
// keeps the division away from zero.
float3 FinTorque(const float3& vcForward, const float3& vcUnitVelocity, const float3& w)
{
    float3 vcTorque = Cross(vcForward, vcUnitVelocity) * kNoseGain;
    const float fSpinSq = LengthSq(w);
    if (fSpinSq > kSpinThreshold)
        vcTorque = vcTorque - w * (1.0f / std::sqrt(fSpinSq)) * (fSpinSq * kSpinDamping);
    const float fLength = Length(vcTorque);
    if (fLength > kMaxTorque)
        vcTorque = vcTorque * (kMaxTorque / fLength);
    return vcTorque;
}

float4x3 FacingMatrix(const float3& vcPosition, const float3& vcFacing)
{
    const float3 z = Normalize(vcFacing);
    float3 x = Normalize(Cross(float3{0.0f, 1.0f, 0.0f}, z));
    // Facing straight up or down: any horizontal axis serves.
    if (LengthSq(x) == 0.0f)
        x = float3{1.0f, 0.0f, 0.0f};
    const float3 y = Normalize(Cross(z, x));
    return float4x3{x, y, z, vcPosition};
}

void SortedExtents(const float3& vcSize, float& a, float& b, float& c)
{
    float e[3] = {vcSize.x, vcSize.y, vcSize.z};
    std::sort(e, e + 3, [](float l, float r) { return l > r; });
    a = e[0];
    b = e[1];
    c = e[2];
}

// Adds a boost phase and a cruise at the speed then reached. Launched at 20 with acceleration 100,
// a burn of 1 and a top speed of 500, a rocket covers 70 in the boost; a distance of 310 takes 1 +
// 240 / 120 = 3.
float RocketFlightTime(float fLaunchSpeed, float fAcceleration, float fBurnTime, float fTopSpeed, float fDistance)
{
    const float v0 = std::max(fLaunchSpeed, 0.0f);
    const float d = std::max(fDistance, 0.0f);
    const bool bBoost = fAcceleration > 0.0f && fBurnTime > 0.0f && v0 < fTopSpeed;
    const float tBoost = bBoost ? std::min(fBurnTime, (fTopSpeed - v0) / fAcceleration) : 0.0f;
    const float dBoost = v0 * tBoost + 0.5f * fAcceleration * tBoost * tBoost;
    if (bBoost && d <= dBoost)
        return (std::sqrt(v0 * v0 + 2.0f * fAcceleration * d) - v0) / fAcceleration;
    const float vCruise = v0 + (bBoost ? fAcceleration * tBoost : 0.0f);
    // A rocket that never moves gets an infinite time, which avoids dividing by zero.
    if (vCruise <= 0.0f)
        return d > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
    return tBoost + (d - dBoost) / vCruise;
}

} // namespace projectiles
