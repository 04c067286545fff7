// A bird's flight model, run at every physics step, and what strikes it.
#include "ambient/AmbientFrame.h"
#include "ambient/AmbientHits.h"
#include "ambient/AmbientRandom.h"
#include "ambient/CBirdUnit.h"
#include "ambient/CBirdsSwarm.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysicsAPI.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Speeds below this get no drag: their direction is not worth a square root.
constexpr float kDragFloorSq = 0.005f;

float3 QuadraticDrag(const float3& v, float fDamping)
{
    const float fSq = Dot(v, v);
    if (!(fSq > kDragFloorSq))
        return {};
    return v * (-std::sqrt(fSq) * fDamping);
}

// Scales v down to the limit when faster; a zero or missing limit stops it.
void LimitSpeed(float3& v, float fLimitSq)
{
    const float fSq = Dot(v, v);
    // Direction is kept: speed 30 against a squared limit of 225 is scaled by sqrt(225 / 900) =
    // 0.5, down to 15.
    if (fSq > fLimitSq)
        v = v * std::sqrt(std::max(fLimitSq, 0.0f) / fSq);
}

float3 Divided(const float3& v, const float3& by)
{
    return {v.x * ambient::SafeInverse(by.x), v.y * ambient::SafeInverse(by.y), v.z * ambient::SafeInverse(by.z)};
}

// One bad component clears the whole vector, so no half-valid direction survives.
void KeepFinite(float3& v)
{
    if (!ambient::IsFinite(v))
        v = {};
}

void KeepFinite(float& f)
{
    if (!std::isfinite(f))
        f = 0.0f;
}

} // namespace

// Integrates one physics step using the force left by the last Update, which may serve several
// steps. Velocities are updated and limited before they move position and angles, so the limits
// already hold for this step's movement.
void CBirdUnit::Fly(float dt)
{
    const SPhysParams& p = m_PhysParams;
    if (!std::isfinite(dt) || dt <= 0.0f)
        return;
    const float3 vcForward = m_mxOrientation.Row(2);
    // Zero when the thrust lies along the nose, so only an off-axis push turns the bird.
    const float3 vcTorque = Cross(vcForward, m_vcForce) * p.m_fLever;
    float3 vcAcceleration = m_vcForce * ambient::SafeInverse(p.m_fMass);
    float3 vcAngularAcceleration = Divided(vcTorque, m_vcInertia);
    // A dead bird falls without drag, but the speed limits below still apply to it.
    if (!m_bDead) {
        vcAcceleration = vcAcceleration + QuadraticDrag(m_vcLinearVelocity, p.m_fLinearDamping);
        vcAngularAcceleration = vcAngularAcceleration + QuadraticDrag(m_vcAngularVelocity, p.m_fAngularDamping);
    }
    m_vcLinearVelocity = m_vcLinearVelocity + vcAcceleration * dt;
    m_vcAngularVelocity = m_vcAngularVelocity + vcAngularAcceleration * dt;
    // Roll is never integrated; the bank below is derived from the yaw rate instead.
    m_vcAngularVelocity.z = 0.0f;
    // A degenerate record (no mass, no inertia, NaN thrust) must not carry
    // its bird off to infinity: such a step leaves it at rest.
    KeepFinite(m_vcLinearVelocity);
    KeepFinite(m_vcAngularVelocity);
    LimitSpeed(m_vcLinearVelocity, m_fMaxLinearSpeedSq);
    LimitSpeed(m_vcAngularVelocity, m_fMaxAngularSpeedSq);
    // The yaw rate's share of its limit, mapped to a quarter turn at most: turning at half the
    // limit gives 0.5 * -pi / 2, about -0.785. It needs the limited rate from above to stay in
    // range.
    m_fBank = p.m_fMaxAngularSpeed != 0.0f
                  ? m_vcAngularVelocity.y / p.m_fMaxAngularSpeed * (-std::numbers::pi_v<float> * 0.5f)
                  : 0.0f;
    KeepFinite(m_fBank);
    m_vcPosition = m_vcPosition + m_vcLinearVelocity * dt;
    // A live bird skims the sea at the most: a glide nosed down would
    // otherwise carry it under the water.
    if (!m_bDead && m_vcPosition.y < kSeaLevel) {
        // Only downward speed is removed, so a bird already climbing leaves the surface
        // unhindered.
        m_vcPosition.y = kSeaLevel;
        m_vcLinearVelocity.y = std::max(m_vcLinearVelocity.y, 0.0f);
    }
    m_fPitch += m_vcAngularVelocity.x * dt;
    m_fYaw += m_vcAngularVelocity.y * dt;
    // Climb pitch is the lower bound and land pitch the upper, as positive is nose down: with -0.5
    // and 0.3, a pitch of 0.4 becomes 0.3. The inner max keeps the upper bound from falling below
    // the lower. A dead bird may tumble past both.
    if (!m_bDead)
        m_fPitch = std::min(std::max(m_fPitch, p.m_fClimbPitch), std::max(p.m_fLandPitch, p.m_fClimbPitch));
    KeepFinite(m_fPitch);
    KeepFinite(m_fYaw);
    BuildLocalMatrix();
}

// Keeps two orientations: m_mxOrientation without bank, which steering and torque use, and the
// banked one in m_mxLocal for the pose. Banking thus never feeds back into the turn.
void CBirdUnit::BuildLocalMatrix()
{
    const float sp = std::sin(m_fPitch);
    const float cp = std::cos(m_fPitch);
    const float sy = std::sin(m_fYaw);
    const float cy = std::cos(m_fYaw);
    const float3 vcRight{cy, 0.0f, -sy};
    const float3 vcUp{sp * sy, cp, sp * cy};
    const float3 vcForward{cp * sy, -sp, cp * cy};
    m_mxOrientation = float3x3(vcRight, vcUp, vcForward);
    const float sb = std::sin(m_fBank);
    const float cb = std::cos(m_fBank);
    // Turns right and up about the forward axis, which itself stays unchanged.
    const float3x3 banked(vcRight * cb + vcUp * sb, vcUp * cb - vcRight * sb, vcForward);
    m_mxLocal = float4x3(banked, m_vcPosition);
    if (CPhysActor* pActor = GetActor())
        pActor->SetGlobalPose(m_mxLocal);
}

void CBirdUnit::Migrate()
{
    if (auto* pFlock = dynamic_cast<CBirdsSwarm*>(m_pSwarm))
        pFlock->StartMigration();
}

void CBirdUnit::OnContact(const PhysContactInfo& info)
{
    // Force times step is an impulse: 100 over 0.02 gives 2, which at mass 0.5 changes velocity by
    // 4 and costs 0.2 hit points. A non-finite impulse does neither, but the flock still migrates.
    const float3 J = info.vSumNormalForce * PhysicsAPI::Instance().GetStep();
    if (ambient::IsFinite(J)) {
        m_vcLinearVelocity = m_vcLinearVelocity + J * ambient::SafeInverse(m_PhysParams.m_fMass);
        KeepFinite(m_vcLinearVelocity);
        m_PhysParams.m_fHitPoints -= std::sqrt(Dot(J, J)) * 0.1f;
    }
    Migrate();
}

void CBirdUnit::OnHit(const ProjectileHitReport& report)
{
    if (report.dwKind != ProjectileHitReport::kBullet)
        return;
    ambient::StartEffectAt(m_sClashEffect, m_vcPosition);
    const float fMomentum = ambient::ProjectileMomentum(report);
    if (std::isfinite(fMomentum)) {
        m_vcLinearVelocity =
            m_vcLinearVelocity + report.vcDirection * (fMomentum * ambient::SafeInverse(m_PhysParams.m_fMass));
        KeepFinite(m_vcLinearVelocity);
        // A bullet costs its full momentum in hit points, ten times the rate of a contact impulse.
        // Death follows in the next Update.
        m_PhysParams.m_fHitPoints -= fMomentum;
    }
    Migrate();
}
