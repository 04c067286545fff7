// A dolphin's swimming: the forces of each physics step, and its states
// and steering in each frame.
#include "ambient/AmbientFrame.h"
#include "ambient/AmbientRandom.h"
#include "ambient/AnimalSteering.h"
#include "ambient/CDolphinFacing.h"
#include "ambient/CDolphinUnit.h"
#include "ambient/CDolphinsSwarm.h"
#include "physics/PhysActor.h"

#include <cmath>

void CDolphinUnit::Swim()
{
    // Runs before a physics step. Update leaves the thrust and both levers in members, and the
    // steps until the next Update reuse them.
    CPhysActor* pActor = GetActor();
    if (!pActor)
        return;
    const SPhysParams& p = m_PhysParams;
    const float3 v = pActor->GetLinearVelocity();
    const float fSpeedSq = Dot(v, v);
    if (fSpeedSq > 0.0f) {
        // Speed times velocity, negated, gives a force against the motion that grows with the
        // square of the speed: speed 4, damping 0.1 and mass 50 give 4 * 4 * 0.1 * 50 = 80.
        const float3 vcDrag = v * (-std::sqrt(fSpeedSq) * p.m_fLinearDamping * p.m_fMass);
        if (ambient::IsFinite(vcDrag))
            pActor->AddForce(vcDrag);
    }
    const float3 w = pActor->GetAngularVelocity();
    const float fSpinSq = Dot(w, w);
    if (fSpinSq > 0.0f && !pActor->IsKinematic() && !pActor->IsImmovable()) {
        const float3 vcTorque = w * (-std::sqrt(fSpinSq) * p.m_fAngularDamping * p.m_fMass);
        if (ambient::IsFinite(vcTorque))
            pActor->AddTorque(vcTorque);
    }
    const float3 vcPosition = pActor->GetGlobalPose().Translation();
    const float fDepth = ambient::WaterHeightAt(vcPosition.x, vcPosition.z) - vcPosition.y;
    const float fLift = BuoyancyForce(fDepth, p.m_fPhysRad);
    // A positive lever puts the point of lift above the centre on the body's own y axis, so lift
    // turns a tilted body upright.
    if (fLift > 0.0f && std::isfinite(fLift) && ambient::IsFinite(m_vcBuoyancyLever))
        pActor->AddForceAtLocalPos(float3{0.0f, fLift, 0.0f}, m_vcBuoyancyLever);
    if (ambient::IsFinite(m_vcThrust) && ambient::IsFinite(m_vcThrustLever))
        pActor->AddForceAtLocalPos(m_vcThrust, m_vcThrustLever);
}

bool CDolphinUnit::Update(const float4x3& mParentWorld)
{
    const float dt = ambient::FrameStep();
    CPhysActor* pActor = GetActor();
    if (pActor) {
        const float4x3 pose = pActor->GetGlobalPose();
        // A non-finite pose is dropped and the last matrix kept, so it does not spread into
        // steering and drawing.
        if (ambient::IsFinite(pose.Translation()))
            m_mxLocal = pose;
    }
    CSwarmUnit::Update(mParentWorld);
    ComputeNodeWorlds();
    const float3 vcPosition = m_mxLocal.Translation();
    auto* pSchool = dynamic_cast<CDolphinsSwarm*>(m_pSwarm);
    const float dx = m_vcTarget.x - vcPosition.x;
    const float dz = m_vcTarget.z - vcPosition.z;
    // Arrival is judged on the horizontal distance alone, under 1 unit, whatever the depth.
    if (pSchool && dx * dx + dz * dz < 1.0f)
        m_vcTarget = pSchool->PatrolPoint();
    const float3 vcForward = ambient::UnitOrZero(m_mxLocal.Row(2));
    // The forward direction flattened to the horizontal; it has no length left when the nose
    // points straight up or down.
    const float3 vcHeading = ambient::UnitOrZero(float3{vcForward.x, 0.0f, vcForward.z});
    const float3 vcDir = ambient::UnitOrZero(m_vcTarget - vcPosition);
    if (m_PhysParams.m_fHitPoints < 0.0f)
        m_bDead = true;

    const SPhysParams& p = m_PhysParams;
    m_vcThrustLever = {0.0f, 0.0f, p.m_fLever};
    m_vcBuoyancyLever = {0.0f, p.m_fBuoyancyLever, 0.0f};
    const float fDepth = ambient::WaterHeightAt(vcPosition.x, vcPosition.z) - vcPosition.y;
    const float3 v = pActor ? pActor->GetLinearVelocity() : float3{};
    // A splash needs the depth to change sign since the last frame and enough speed: a threshold
    // of 3 is held as 9, so speed 4 (16) splashes and speed 2 (4) does not.
    if (!m_sSplashEffect.IsEmpty() && ambient::CrossedZero(m_fPrevDepth, fDepth) && Dot(v, v) > m_fSplashSpeedSq)
        ambient::StartEffectAt(m_sSplashEffect, vcPosition);
    m_fPrevDepth = fDepth;
    if (m_bDead)
        return true;

    const float fThrust = p.m_fMaxLinearAcceleration * p.m_fMass;
    // The states form a ring: Swimming until the jump timer runs out, TakingOff until the centre
    // is above water, Airborne until it is below again, then one frame of Reentering that draws
    // the next jump timer.
    switch (m_nState) {
    case Swimming:
        m_fGlideTimer -= dt;
        // Both timers count only while swimming. They start at 0, so the first update with a
        // positive step leads straight into a leap.
        m_fJumpTimer -= dt;
        if (m_fJumpTimer < 0.0f) {
            m_nState = TakingOff;
            break;
        }
        SwimTowards(vcForward, vcHeading, vcDir, dt);
        break;
    case TakingOff:
        // The climb angle is taken from the current nose direction, so the thrust keeps turning
        // the body for as long as this state lasts.
        m_vcThrust = ambient::TurnedDirection(vcForward, 0.0f, p.m_fClimbPitch) * fThrust;
        if (fDepth < 0.0f)
            m_nState = Airborne;
        break;
    case Airborne:
        FollowFlightPath(vcHeading, dt);
        if (fDepth > 0.0f)
            m_nState = Reentering;
        break;
    default:
        m_fJumpTimer = ambient::RandUnit() * p.m_fJumpInterval;
        m_nState = Swimming;
        break;
    }
    return true;
}

void CDolphinUnit::SwimTowards(const float3& vcForward, const float3& vcHeading, const float3& vcDir, float dt)
{
    // Steering works through the thrust alone: the forward direction is turned by a yaw and a
    // pitch, and since Swim applies the force at the nose lever, the body turns with it. A gliding
    // dolphin gets a straight push at the minimum acceleration instead.
    const SPhysParams& p = m_PhysParams;
    if (m_bGliding) {
        const CPhysActor* pActor = GetActor();
        const float3 v = pActor ? pActor->GetLinearVelocity() : float3{};
        if (m_fGlideTimer < 0.0f) {
            m_fGlideTimer = ambient::RandUnit() * p.m_fHoverInterval;
            m_bGliding = false;
        }
        // Too slow a glide ends early without a new draw of the timer, so the powered swim that
        // follows lasts only for the time that was left.
        if (Dot(v, v) < p.m_fMinLinearSpeed * p.m_fMinLinearSpeed)
            m_bGliding = false;
        m_vcThrust = vcForward * (p.m_fMass * p.m_fMinLinearAcceleration);
        if (const auto* pFacing = dynamic_cast<const CDolphinFacing*>(m_pFacing))
            if (pFacing->GetSwimmingAnimation() >= 0)
                SampleNodes(pFacing->GetSwimmingAnimation(), 0.0f);
        return;
    }
    // One timer serves both phases: here its end starts a glide, above it ends one. The flag takes
    // effect in the next frame; this one still swims under power.
    if (m_fGlideTimer < 0.0f) {
        m_fGlideTimer = ambient::RandUnit() * p.m_fHoverInterval;
        m_bGliding = true;
    }
    const float fYaw = ambient::ClampSymmetric(ambient::YawTo(vcForward, vcDir), p.m_fMaxLeverYaw);
    // The body's own nose-down pitch against the horizontal.
    const float fBodyPitch = ambient::PitchTo(vcHeading, vcForward);
    float fPitch = 0.0f;
    // Positive pitch is nose down. Outside the range from climb to land pitch the target is
    // ignored and the body is brought back to the limit: with a land pitch of 0.5 and a body pitch
    // of 0.7 the result is -0.2, nose up.
    if (fBodyPitch > p.m_fLandPitch)
        fPitch = p.m_fLandPitch - fBodyPitch;
    else if (fBodyPitch < p.m_fClimbPitch)
        fPitch = p.m_fClimbPitch - fBodyPitch;
    else
        fPitch = ambient::ClampSymmetric(ambient::PitchTo(vcForward, vcDir), p.m_fMaxLeverPitch);
    m_vcThrust = ambient::TurnedDirection(vcForward, fYaw, fPitch) * (p.m_fMaxLinearAcceleration * p.m_fMass);
    if (const auto* pFacing = dynamic_cast<const CDolphinFacing*>(m_pFacing))
        Animate(pFacing->GetSwimmingAnimation(), dt);
}

void CDolphinUnit::FollowFlightPath(const float3& vcHeading, float dt)
{
    const CPhysActor* pActor = GetActor();
    const float3 v = pActor ? pActor->GetLinearVelocity() : float3{};
    const float fSpeedSq = Dot(v, v);
    // A body at rest has no flight path to follow, so the thrust stays as it was.
    if (fSpeedSq > 0.0f) {
        // The vertical angle from the flight path to the heading, turned
        // into a push on the nose along the body's up axis.
        const float fAngle = ambient::ElevationOf(vcHeading) - ambient::ElevationOf(v);
        // The push turns the nose towards the path. The heading is level, so a path elevation of
        // -0.5 gives an angle of 0.5; with speed 4 and angular damping 2 the push is -0.5 * 16 * 2
        // = -16, downward.
        m_vcThrust = m_mxLocal.Row(1) * (-fAngle * fSpeedSq * m_PhysParams.m_fAngularDamping);
        if (!ambient::IsFinite(m_vcThrust))
            m_vcThrust = {};
    }
    if (const auto* pFacing = dynamic_cast<const CDolphinFacing*>(m_pFacing))
        Animate(pFacing->GetJumpAnimation(), dt);
}

void CDolphinUnit::Animate(int nAnimation, float dt)
{
    m_fAniTime += dt;
    // Wraps to 0 and drops the excess. The sample position is a share of the delay: time 0.5 of
    // delay 2 gives 0.25, and a delay of 0 holds position 0.
    if (m_fAniTime > m_PhysParams.m_fAniDelay)
        m_fAniTime = 0.0f;
    if (nAnimation >= 0)
        SampleNodes(nAnimation, m_PhysParams.m_fAniDelay > 0.0f ? m_fAniTime / m_PhysParams.m_fAniDelay : 0.0f);
}
