// The motion commands the controllers give a person's mover.
#include "crew/HUMAN_MOVER.h"

#include <algorithm>
#include <cmath>

// Counts as an arrival. The speed is cleared too, and the motion commands here do not set it, so
// it must be given again before the next walk.
void HUMAN_MOVER::Stop()
{
    m_nPrevMode = m_nMode;
    m_nMode = kStand;
    m_bArrived = 1;
    m_fSpeed = 0.0f;
}

// Leaves the facing alone. A free capsule is pushed along its facing, so that has to be pointed at
// the target separately.
void HUMAN_MOVER::MoveStraight(const float3& vcTarget)
{
    m_nPrevMode = m_nMode;
    m_nMode = kStraight;
    m_bArrived = 0;
    m_vcTarget = vcTarget;
    m_bFloating = 0;
}

void HUMAN_MOVER::MoveCurved(const float3& vcTarget, const float2& vcStartTangent, const float2& vcEndTangent)
{
    const float d = Length(vcTarget - m_vcPos);
    // Already there: mode, target and facing stay as they were.
    if (d < kCurveMinDistance) {
        m_bArrived = 1;
        return;
    }
    m_bArrived = 0;
    m_nPrevMode = m_nMode;
    m_nMode = kCurve;
    m_vcTarget = vcTarget;
    const float3 vcArrive(vcEndTangent.x, 0.0f, vcEndTangent.y);
    m_vcTargetFacing = vcArrive * (1.0f / std::max(Length(vcArrive), 1e-20f));

    // Hermite p(t) = a t^3 + b t^2 + T0 t + P0 over (x, z), stepped by
    // forward differences about 200 times a metre.
    const float f = d > 0.001f ? 1.0f / (d * kCurveStepsPerMetre) : 1.0f;
    const float2 p0(m_vcPos.x, m_vcPos.z);
    const float2 p1(vcTarget.x, vcTarget.z);
    const float2 a = vcEndTangent + vcStartTangent + p0 * 2.0f - p1 * 2.0f;
    const float2 b = p0 * -3.0f + p1 * 3.0f - vcStartTangent * 2.0f - vcEndTangent;
    const float f2 = f * f;
    const float f3 = f2 * f;
    // The differences of p at t = 0 for a step of f; the third is constant for a cubic.
    m_vcCurveStep1 = a * f3 + b * f2 + vcStartTangent * f;
    m_vcCurveStep2 = a * (6.0f * f3) + b * (2.0f * f2);
    m_vcCurveStep3 = a * (6.0f * f3);
    m_vcCurvePoint = p0;
    m_fTravelled = 0.0f;
    m_fToTravel = 0.0f;
    m_nSegment = 1;
    m_nSegments = static_cast<uint32_t>(1.0f / f);
}

void HUMAN_MOVER::TurnToDirection(const float3& vcDirection)
{
    m_bArrived = 0;
    m_nPrevMode = m_nMode;
    m_nMode = kTurn;
    // Stored as given, height and length included, and it becomes the facing unchanged when the
    // turn ends.
    m_vcTargetFacing = vcDirection;
}

void HUMAN_MOVER::SwimTo(const float3& vcTarget)
{
    m_nPrevMode = m_nMode;
    m_bArrived = 0;
    m_nMode = kStraight;
    m_vcTarget = vcTarget;
    m_vcVelocity.y = -2.0f;
    m_bFloating = 1;
    m_vcFacing.y = 0.0f;
    m_vcFacing = Normalize(m_vcFacing);
}

// Spin and angular velocity are not reset, so an earlier tumble carries on.
void HUMAN_MOVER::FreeFlight(const float3& vcVelocity)
{
    m_nMode = kFlight;
    m_vcVelocity = vcVelocity;
    m_bArrived = 0;
}

void HUMAN_MOVER::SetFixedMatrix(const float4x3& mx)
{
    m_nMode = kFixed;
    m_mxPlacement = mx;
    // Position and facing follow the matrix, so the next motion starts from it.
    m_vcPos = mx.Translation();
    m_vcFacing = mx.Row(2);
}
