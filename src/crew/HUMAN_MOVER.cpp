/*
 * Advances a person's motion by one frame and turns the result into local and world matrices.
 * UpdateMover picks the step for the current mode. Most steps change only position and facing,
 * from which Place builds the placement; flight, a fixed matrix and a free capsule supply the
 * placement themselves. Offset fading, floating and the upright correction follow in that order. A
 * motion that reaches its goal sets m_bArrived and falls back to standing.
 */
#include "crew/HUMAN_MOVER.h"

#include "crew/IHumanMoverOwner.h"

#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "water/WaterObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float3 kWorldUp{0.0f, 1.0f, 0.0f};
// Share of the deck's tilt an upright person leans with.
constexpr float kDeckLean = 0.2f;
constexpr float kCapsulePush = 10.0f;
constexpr float kOffsetFade = 2.0f;
// A floating body rises at most this fast, and by 9 m/s per metre below the line.
constexpr float kMaxRise = 0.7f;
constexpr float kRisePerMetre = 9.0f;
constexpr float kRighting = 5.0f;
// Standing bodies float this much lower than swimming ones.
constexpr float kStandingDepth = 0.5f;
constexpr float kSpinDamping = 0.05f;

// The game time passed since the last frame, held at zero should the clock stand still or step
// back.
float FrameStep()
{
    const FrameValues& frame = CurrentFrame();
    return std::max(frame.fGameTime - frame.fPrevGameTime, 0.0f);
}

// Angle about the vertical, measured from +z towards +x: (0,0,1) gives 0 and (1,0,0) gives about
// 1.57.
float Heading(const float3& v) { return std::atan2(v.x, v.z); }

} // namespace

void HUMAN_MOVER::UpdateMover(const float4x3& mxParentWorld, float4x3& mxLocal, float4x3& mxWorld)
{
    const float dt = FrameStep();
    bool bPlace = false;
    switch (m_nMode) {
    case kStand:
        if (m_bFree)
            FollowCapsule();
        else
            bPlace = true;
        break;
    case kStraight:
        // A free body has its placement written by FollowCapsule, so Place must not overwrite it.
        bPlace = !m_bFree;
        StepStraight(dt);
        break;
    case kCurve:
        StepCurve(dt);
        bPlace = true;
        break;
    case kFlight:
        StepFlight(dt);
        break;
    case kTurn:
        StepTurn(dt);
        bPlace = true;
        break;
    case kFixed:
        break;
    default:
        // A mode nobody knows leaves the matrices as they are.
        FadeOffset(dt);
        return;
    }
    if (bPlace)
        Place();
    // Copied before the offset fades and before Float runs, so this frame shows the full offset,
    // and Float's changes to the capsule show only in a later frame.
    mxLocal = m_mxPlacement;
    FadeOffset(dt);
    if (m_bFloating && m_bFree)
        Float(mxLocal);
    mxWorld = mxLocal * mxParentWorld;
    // Only the world matrix is corrected. The stored placement keeps its own axes, so the lean
    // does not build up from frame to frame.
    if (!m_bFree && m_bUpright)
        KeepUpright(mxWorld);
}

// A free body is led by its capsule: position is read back from physics, and the walk only pushes.
// Otherwise the position itself moves along the line to the target.
void HUMAN_MOVER::StepStraight(float dt)
{
    if (m_bFree) {
        FollowCapsule();
        if (LengthSq(m_vcTarget - m_vcPos) >= kArriveDistanceSq) {
            PushCapsule(dt);
        } else {
            m_bArrived = 1;
            m_nMode = kStand;
        }
        return;
    }
    const float3 v = m_vcTarget - m_vcPos;
    const float fLengthSq = LengthSq(v);
    // Within about 0.1 of the target the body snaps onto it, so fLength below is never near zero
    // when it divides.
    if (fLengthSq < kArriveDistanceSq) {
        m_vcPos = m_vcTarget;
        m_bArrived = 1;
        m_nMode = kStand;
        return;
    }
    // A step never carries the body past the target: at a low frame rate a
    // longer one would swing it round the target for good.
    const float fLength = std::sqrt(fLengthSq);
    // With speed 1.5, scale 1 and dt 0.1 the step would be 0.15; if only 0.12 is left, it is 0.12.
    const float fStep = std::min(m_fSpeed * m_fSpeedScale * dt, fLength);
    m_vcPos += v * (fStep / fLength);
}

// Pushes along the facing, in proportion to the gap between wanted and actual horizontal velocity.
// At rest with speed 2 and dt 0.02, the gap is 2 and the push 2 * 10 * 0.02 = 0.4. Vertical
// velocity is left to physics.
void HUMAN_MOVER::PushCapsule(float dt)
{
    CPhysActor* pActor = GetPhysicsActor();
    if (!pActor || pActor->IsImmovable())
        return;
    const float3 w = pActor->GetLinearVelocity();
    const float fSpeed = m_fSpeed * m_fSpeedScale;
    const float e = Length(float2(m_vcFacing.x * fSpeed - w.x, m_vcFacing.z * fSpeed - w.z));
    const float k = e * kCapsulePush * dt;
    pActor->AddForce({m_vcFacing.x * k, 0.0f, m_vcFacing.z * k}, rigid::ForceMode::SmoothImpulse);
}

void HUMAN_MOVER::StepCurve(float dt)
{
    const float fStep = m_fSpeed * m_fSpeedScale * dt;
    m_fToTravel += fStep;
    // The curve covers only x and z, so height climbs separately along the slope of the straight
    // line to the target.
    m_vcPos.y += fStep * Normalize(m_vcTarget - m_vcPos).y;
    const float2 vcBefore(m_vcPos.x, m_vcPos.z);
    while (m_nSegment < m_nSegments) {
        const float2 vcNext = m_vcCurvePoint + m_vcCurveStep1;
        const float s = Length(m_vcCurveStep1);
        // m_fTravelled counts finished segments only. With 0.010 finished, a segment of 0.005 and
        // 0.012 to travel, the body stands 0.4 of the way along it. The cursor stays at the
        // segment's start for the next frame.
        if (m_fTravelled + s >= m_fToTravel) {
            const float fPart = s > 0.0f ? std::min((m_fToTravel - m_fTravelled) / s, 1.0f) : 1.0f;
            const float2 vcAt = m_vcCurvePoint + m_vcCurveStep1 * fPart;
            m_vcPos.x = vcAt.x;
            m_vcPos.z = vcAt.y;
            break;
        }
        m_fTravelled += s;
        m_vcCurvePoint = vcNext;
        // The order matters: each difference must gain the next one's old value, or the points
        // leave the cubic.
        m_vcCurveStep1 += m_vcCurveStep2;
        m_vcCurveStep2 += m_vcCurveStep3;
        ++m_nSegment;
    }
    const float2 vcMove = float2(m_vcPos.x, m_vcPos.z) - vcBefore;
    // A body that hardly moved keeps its facing, since so short a move has no usable direction.
    if (LengthSq(vcMove) > 1e-12f) {
        const float2 vcDir = Normalize(vcMove);
        m_vcFacing = {vcDir.x, 0.0f, vcDir.y};
    }
    if (m_nSegment >= m_nSegments)
        FinishCurve();
}

void HUMAN_MOVER::FinishCurve()
{
    // The last step is not walked: the body lands on the target with the
    // facing it was asked to arrive with, wherever the steps left it.
    m_vcPos = m_vcTarget;
    m_vcFacing = m_vcTargetFacing;
    m_bArrived = 1;
    m_nMode = kStand;
}

// Moves by the velocity held at the start of the frame, then applies gravity and drag. Nothing
// here ends the flight; another command has to change the mode.
void HUMAN_MOVER::StepFlight(float dt)
{
    const float3 v = m_vcVelocity;
    m_vcPos += v * dt;
    const float g = m_pHuman && m_pHuman->IsBodyDead() ? kDeadGravity : kGravity;
    m_vcVelocity.y += g * dt;
    // Drag grows with the square of the speed on each axis and opposes it: velocity 10, drag 0.01
    // and dt 0.1 give 9.9.
    m_vcVelocity.x -= Sign(m_vcVelocity.x) * m_fDrag * m_vcVelocity.x * m_vcVelocity.x * dt;
    m_vcVelocity.y -= Sign(m_vcVelocity.y) * m_fDrag * m_vcVelocity.y * m_vcVelocity.y * dt;
    m_vcVelocity.z -= Sign(m_vcVelocity.z) * m_fDrag * m_vcVelocity.z * m_vcVelocity.z * dt;

    const float3x3 mxFacing = BuildDirectionMatrix(-m_vcFacing, {}, kWorldUp).Rotation();
    const float fOffsetSq = LengthSq(m_vcMassOffset);
    // Gravity acting at the mass offset makes the body tumble. Dividing by the squared length
    // turns torque into angular acceleration, so an offset near zero is left out.
    if (fOffsetSq > 1e-5f) {
        const float3 r = Transform(m_vcMassOffset, m_mxSpin);
        m_vcAngularVelocity += Cross(r, float3(0.0f, g, 0.0f)) * (dt / fOffsetSq);
    }
    m_vcAngularVelocity -= m_vcAngularVelocity * (kSpinDamping * dt);
    const float fRate = Length(m_vcAngularVelocity);
    if (fRate > 1e-5f)
        m_mxSpin = m_mxSpin * MakeAxisRotation(m_vcAngularVelocity * (1.0f / fRate), fRate * dt);
    // Spin about the mass offset, then face, then stand at the position.
    const float4x3 mxAboutOffset(m_mxSpin, m_vcMassOffset - Transform(m_vcMassOffset, m_mxSpin));
    m_mxPlacement = mxAboutOffset * float4x3(mxFacing, m_vcPos);
}

void HUMAN_MOVER::StepTurn(float dt)
{
    constexpr float kPi = 3.14159265f;
    float fAngle = Heading(m_vcTargetFacing) - Heading(m_vcFacing);
    // Takes the shorter way round: from 170 to -170 degrees the raw difference is -340, which
    // becomes +20. Both headings lie within half a turn of zero, so one correction is enough.
    if (fAngle > kPi)
        fAngle -= 2.0f * kPi;
    else if (fAngle < -kPi)
        fAngle += 2.0f * kPi;
    if (std::fabs(fAngle) <= kTurnSnap) {
        m_vcFacing = m_vcTargetFacing;
        m_bArrived = 1;
        m_nMode = kStand;
        return;
    }
    const float fTurn = std::min(m_fTurnRate * dt, std::fabs(fAngle));
    const float fHeading = Heading(m_vcFacing) + std::copysign(fTurn, fAngle);
    m_vcFacing = {std::sin(fHeading), 0.0f, std::cos(fHeading)};
}

void HUMAN_MOVER::FollowCapsule()
{
    const CPhysActor* pActor = GetPhysicsActor();
    if (!pActor || !m_pHuman)
        return;
    // The capsule's pose is hips times placement, so the inverse hips matrix recovers the
    // placement. Position and facing are taken from it too, so a later motion starts where physics
    // left the body.
    m_mxPlacement = InverseAdjugate(m_pHuman->GetHipsMatrix()) * pActor->GetGlobalPose();
    m_vcPos = m_mxPlacement.Translation();
    m_vcFacing = m_mxPlacement.Row(2);
}

// The offset is added to the drawn place only; m_vcPos stays on the path, and the body returns to
// it as the offset fades.
void HUMAN_MOVER::Place()
{
    const float3 vcAt = m_vcPos + m_vcOffset;
    m_mxPlacement = BuildDirectionMatrix(vcAt - m_vcFacing, vcAt, kWorldUp);
}

void HUMAN_MOVER::FadeOffset(float dt)
{
    // The hold lasts one frame and must be set again to last longer. Without it the speed scale
    // also returns to 1.
    if (!m_bHoldOffset) {
        m_fSpeedScale = 1.0f;
        const float fLength = Length(m_vcOffset);
        // Shrinks by twice its length a second, never past nothing.
        if (fLength > 1e-5f)
            m_vcOffset *= std::max(1.0f - kOffsetFade * dt, 0.0f);
    }
    m_bHoldOffset = 0;
}

void HUMAN_MOVER::Float(const float4x3& mxLocal)
{
    if (!m_pHuman)
        return;
    CPhysActor* pActor = GetPhysicsActor();
    if (!pActor)
        return;
    if (const CWaterObject* pWater = CWaterObject::GetCurrent()) {
        const float3 vcWorld = m_pHuman->GetBodyWorldPosition();
        float fLevel = pWater->GetWaterHeight(vcWorld.x, vcWorld.z) + m_pHuman->GetFloatLevel();
        if (m_nMode != kStraight && m_nMode != kCurve)
            fLevel -= kStandingDepth;
        m_vcPos = vcWorld;
        if (m_vcPos.y <= fLevel) {
            // At 0.05 below the line the body rises at 0.45; from about 0.08 down the cap of 0.7
            // applies.
            const float d = std::min(fLevel - m_vcPos.y, 1.0f);
            const float3 w = pActor->GetLinearVelocity();
            float2 vcFlat(w.x, w.z);
            const float fFlat = Length(vcFlat);
            // Horizontal drift is limited to the walking speed, so after Stop, which zeroes that
            // speed, a submerged body does not drift.
            if (fFlat > m_fSpeed)
                vcFlat *= fFlat > 0.0f ? m_fSpeed / fFlat : 0.0f;
            pActor->SetLinearVelocity({vcFlat.x, std::min(kRisePerMetre * d, kMaxRise), vcFlat.y});
        }
    }
    // The cross product is zero when upright and grows with the tilt, turning the body's up axis
    // back towards the vertical.
    if (!pActor->IsImmovable())
        pActor->AddTorque(Cross(mxLocal.Row(1), kWorldUp) * kRighting);
}

void HUMAN_MOVER::KeepUpright(float4x3& mxWorld) const
{
    // Blends four parts world up with one part deck up: a deck tilted 20 degrees leaves the person
    // leaning about 4. The other axes are rebuilt at right angles to it, and the translation is
    // kept.
    const float3 vcUp = Normalize(kWorldUp * (1.0f - kDeckLean) + mxWorld.Row(1) * kDeckLean);
    const float3 vcRight = Normalize(Cross(vcUp, mxWorld.Row(2)));
    const float3 vcForward = Normalize(Cross(vcRight, vcUp));
    mxWorld.SetRow(0, vcRight);
    mxWorld.SetRow(1, vcUp);
    mxWorld.SetRow(2, vcForward);
}

float HUMAN_MOVER::DistanceToTarget() const { return Length(m_vcTarget - m_vcPos); }

CPhysActor* HUMAN_MOVER::GetPhysicsActor() const
{
    const CPhysModel* pModel = m_pHuman ? m_pHuman->GetBodyPhysModel() : nullptr;
    return pModel ? pModel->GetActor(0) : nullptr;
}
