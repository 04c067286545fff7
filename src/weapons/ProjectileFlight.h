#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"
#include "physics/ProjectileHitReport.h"

#include <cstdint>

class CPhysActor;
class IPhysOwner;

namespace rigid {
struct RaycastHit;
}

// What shells, rockets and air bombs share in flight: the report of a ray
// that found a body, the test for a body that takes pushes, the fins' torque
// and the pose along a facing.
namespace projectiles {

// The report kind of rockets and air bombs (a shell's is ProjectileHitReport::kBullet).
constexpr uint32_t kFinnedHitKind = 8;

ProjectileHitReport MakeHitReport(IPhysOwner& projectile, uint32_t dwKind, const rigid::RaycastHit& hit,
                                  const float3& vcDirection);
// Dynamic in the engine, not kinematic, and colliding.
bool IsFreeBody(const CPhysActor& actor);
// 100 × (forward × unit velocity) turns the nose onto the flight path; the
// spin w is damped by |w|² × 0.6 once |w|² exceeds 0.0005; at most 1000 long.
float3 FinTorque(const float3& vcForward, const float3& vcUnitVelocity, const float3& w);
// Forward axis z along the facing, x = up × z, y = z × x, at the position.
float4x3 FacingMatrix(const float3& vcPosition, const float3& vcFacing);
// The box's extents in descending order.
void SortedExtents(const float3& vcSize, float& a, float& b, float& c);
// Seconds a rocket takes to cover a distance: from its launch speed the
// motor speeds it up by the acceleration for the burn time or until the top
// speed, after which it keeps the speed it reached. Without a motor that is
// the distance over the launch speed.
float RocketFlightTime(float fLaunchSpeed, float fAcceleration, float fBurnTime, float fTopSpeed, float fDistance);

} // namespace projectiles
