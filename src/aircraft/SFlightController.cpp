// The controller's record, its mode setters and how it reads the aircraft:
// sensing before a controlled step, reading the body back, taking a pose.
#include "aircraft/SFlightController.h"

#include "aircraft/AirDrag.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"
#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float RandomUnit()
{
    // A draw of 32767 gives exactly 1, so the upper end is included.
    return static_cast<float>(os::Random::Next()) / 32767.0f;
}

} // namespace

SFlightController::SFlightController(CAirPlane* pAirPlane) noexcept : m_pAirPlane(pAirPlane) {}

float SFlightController::WrapAngle(float fAngle) noexcept
{
    // Infinities and NaN go back unchanged, so callers must check for them. The remainder is taken
    // to the nearest whole turn: 3.5 becomes 3.5 - 6.283 = -2.783.
    if (!std::isfinite(fAngle))
        return fAngle;
    fAngle = std::remainder(fAngle, 2.0f * kPi);
    return fAngle;
}

const SPlanePhysParams& SFlightController::PlaneParams() const
{
    static const SPlanePhysParams s_defaults;
    return m_pAirPlane ? m_pAirPlane->GetPhysParams() : s_defaults;
}

void SFlightController::ReadLocalMotion()
{
    // Pose, position and velocity must be current before this runs, which is why SyncWithActor
    // calls it last.
    m_vcForward = m_mxTransform.Row(2);
    m_fAltitude = m_bFreeFlight ? m_vcPosition.y : 0.0f;
    // Below about 0.032 in speed the forward speed reads as zero; moving backwards makes it
    // negative.
    m_fForwardSpeed = LengthSq(m_vcVelocity) > 0.001f ? Dot(m_vcVelocity, m_vcForward) : 0.0f;
    m_vcLocalVelocity = airdrag::InAxes(m_vcVelocity, m_mxTransform);
}

void SFlightController::Sense(float fStep)
{
    m_fStep = fStep;
    // Without a main part the mass and inertia keep their last values.
    if (const CAirPlane::CPart* pMain = m_pAirPlane ? m_pAirPlane->GetMainPart() : nullptr) {
        m_fMass = pMain->PhysParams().m_fTreeMass;
        m_vcInertia = pMain->PhysParams().m_vcTreeInertia;
    }
    ReadLocalMotion();
    m_vcExtraAngularAccel = {};
    // Cleared every step, so a wobble drawn below lasts for one step only.
    m_vcWobble = {};
    m_fWobbleTimer += fStep;
    const bool bCopy = m_pAirPlane && m_pAirPlane->IsDamageLocked();
    // The timer must pass the period plus half a second. With draws from 0 to 1 the period runs
    // from -2 to 2: a draw of 0.25 gives -1, so the next short step may draw again, while a draw
    // of 1 makes it wait until the timer passes 2.5. Long steps draw nothing, though the timer
    // still counts them.
    if (fStep <= 0.1f && m_fWobbleTimer > m_fWobblePeriod + 0.5f && !bCopy) {
        m_fWobbleTimer = 0.0f;
        // The draws in this order: period, then yaw, pitch and roll.
        m_fWobblePeriod = 4.0f * RandomUnit() - 2.0f;
        m_vcWobble.y = 200.0f * RandomUnit() - 100.0f;
        m_vcWobble.x = 200.0f * RandomUnit() - 100.0f;
        m_vcWobble.z = 400.0f * RandomUnit() - 200.0f;
    }
}

void SFlightController::SyncWithActor()
{
    // Set before the body is looked up, so the step is current even when there is no body and the
    // rest keeps its old values.
    m_fStep = CurrentFrame().fStep;
    const CAirPlane::CPart* pMain = m_pAirPlane ? m_pAirPlane->GetMainPart() : nullptr;
    const CPhysActor* pActor = pMain ? pMain->GetActor() : nullptr;
    if (!pActor)
        return;
    m_mxTransform = pActor->GetGlobalPose();
    m_vcPosition = m_mxTransform.Row(3);
    m_vcForward = m_mxTransform.Row(2);
    const float3 n = m_vcForward;
    const float3 r = m_mxTransform.Row(0);
    m_fYaw = WrapAngle(std::atan2(n.x, n.z));
    // The clamp keeps asin defined when rounding pushes a component just past 1. The minus makes a
    // raised nose a negative pitch: n.y = 0.5 gives about -0.524.
    m_fPitch = WrapAngle(-std::asin(std::clamp(n.y, -1.0f, 1.0f)));
    m_fRoll = WrapAngle(std::asin(std::clamp(r.y, -1.0f, 1.0f)));
    m_vcAngularVelocity = pActor->GetAngularVelocity();
    m_vcVelocity = pActor->GetLinearVelocity();
    ReadLocalMotion();
}

void SFlightController::SetTransform(const float4x3& mx)
{
    // Only pose, position and angles change here; m_vcForward and the velocities stay as they were
    // until something refreshes them.
    m_mxTransform = mx;
    m_vcPosition = mx.Row(3);
    if (CAirPlane::CPart* pMain = m_pAirPlane ? m_pAirPlane->GetMainPart() : nullptr)
        pMain->SetTreePose(mx);
    // The rotation as a unit quaternion, then as a rotation vector.
    const float3 r0 = mx.Row(0), r1 = mx.Row(1), r2 = mx.Row(2);
    const float m[3][3] = {{r0.x, r0.y, r0.z}, {r1.x, r1.y, r1.z}, {r2.x, r2.y, r2.z}};
    const float fTrace = m[0][0] + m[1][1] + m[2][2];
    float x, y, z, w;
    // Each branch first finds a component that is large for a proper rotation, since the others
    // are divided by it. A half turn about y has the diagonal (-1, 1, -1) and trace -1, so it
    // takes the y branch with y = 1 and w = 0.
    if (fTrace >= 0.0f) {
        w = std::sqrt(fTrace + 1.0f) * 0.5f;
        const float f = 0.25f / w;
        x = (m[1][2] - m[2][1]) * f;
        y = (m[2][0] - m[0][2]) * f;
        z = (m[0][1] - m[1][0]) * f;
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        x = std::sqrt(std::max(1.0f + m[0][0] - m[1][1] - m[2][2], 0.0f)) * 0.5f;
        const float f = 0.25f / x;
        w = (m[1][2] - m[2][1]) * f;
        y = (m[0][1] + m[1][0]) * f;
        z = (m[0][2] + m[2][0]) * f;
    } else if (m[1][1] >= m[2][2]) {
        y = std::sqrt(std::max(1.0f + m[1][1] - m[0][0] - m[2][2], 0.0f)) * 0.5f;
        const float f = 0.25f / y;
        w = (m[2][0] - m[0][2]) * f;
        x = (m[0][1] + m[1][0]) * f;
        z = (m[1][2] + m[2][1]) * f;
    } else {
        z = std::sqrt(std::max(1.0f + m[2][2] - m[0][0] - m[1][1], 0.0f)) * 0.5f;
        const float f = 0.25f / z;
        w = (m[0][1] - m[1][0]) * f;
        x = (m[0][2] + m[2][0]) * f;
        y = (m[1][2] + m[2][1]) * f;
    }
    // A quaternion and its negative are the same rotation; a non-negative w picks the one that
    // turns by at most pi.
    if (w < 0.0f) {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }
    const float fSin = std::sqrt(std::max(1.0f - w * w, 0.0f));
    // With almost no rotation the axis is undefined, so the angles become zero. The negated
    // comparison catches NaN as well.
    if (!(fSin > 5e-8f) || !std::isfinite(fSin)) {
        m_fPitch = m_fYaw = m_fRoll = 0.0f;
        return;
    }
    // Twice acos(w) is the turn, and dividing by the sine makes the axis unit length. For a
    // quarter turn about y, w and y are both 0.7071, the scale is 2.221 and the yaw comes out as
    // 1.571.
    const float fScale = 2.0f * std::acos(std::clamp(w, -1.0f, 1.0f)) / fSin;
    m_fPitch = x * fScale;
    m_fYaw = y * fScale;
    m_fRoll = z * fScale;
}

void SFlightController::SetSpeed(float fSpeed)
{
    // Takes the nose from the pose, so a new pose must be set before the speed. Thrust grows with
    // the square: twice the speed needs four times as much.
    m_vcVelocity = m_mxTransform.Row(2) * fSpeed;
    m_fThrust = PlaneParams().m_vcLinearDrugConstant.z * fSpeed * fSpeed;
}

// ---- modes ------------------------------------------------------------------------

void SFlightController::EnterMode(FLIGHT_MODE eMode) noexcept
{
    // The path memory is dropped only on leaving free flight; a change from one path mode to
    // another keeps it.
    if (m_bFreeFlight) {
        m_vcPathDir = {};
        m_vcPrevPos = {};
        m_bFreeFlight = 0;
    }
    m_eMode = eMode;
}

void SFlightController::EnterCurve(FLIGHT_MODE eMode, FLIGHT_CURVE eKind, const float3& vcFrom, const float3& vcTo,
                                   float fSpeed)
{
    EnterMode(eMode);
    m_Curve.m_eKind = eKind;
    m_Curve.m_fElapsed = 0.0f;
    m_Curve.m_vcFrom = vcFrom;
    m_Curve.m_vcTo = vcTo;
    const float dx = vcTo.x - vcFrom.x;
    const float dz = vcTo.z - vcFrom.z;
    // Height doesn't count: 300 across at speed 60 lasts 5 seconds, however much the path climbs.
    // A zero speed gives infinity or NaN, which the check below turns into zero.
    const float fDuration = std::sqrt(dx * dx + dz * dz) / fSpeed;
    // No speed or no distance: a curve that is over at once.
    m_Curve.m_fDuration = std::isfinite(fDuration) && fDuration > 0.0f ? fDuration : 0.0f;
}

void SFlightController::FlyStraight()
{
    EnterMode(FM_STRAIGHT);
    const float3 h{m_vcForward.x, 0.0f, m_vcForward.z};
    // The floor on the length avoids dividing by zero; a vertical nose leaves a zero heading.
    m_vcHeading = h * (1.0f / std::max(std::sqrt(LengthSq(h)), 1e-20f));
}

void SFlightController::FlyStraightDamped()
{
    FlyStraight();
    // Must follow FlyStraight, which sets the undamped mode itself.
    m_eMode = FM_STRAIGHT_DAMPED;
}

void SFlightController::TurnTo(const float3& vcPoint)
{
    EnterMode(FM_TURN_TO);
    m_vcTarget = vcPoint;
}

void SFlightController::LevelTurnTo(const float3& vcPoint, float fBankLimit)
{
    EnterMode(FM_LEVEL_TURN_TO);
    m_fBankLimit = fBankLimit;
    m_vcTarget = vcPoint;
}

void SFlightController::Loop(const float3& vcPoint)
{
    EnterMode(FM_LOOP);
    m_bInverted = 1;
    // The nose as it points on entry, kept as the loop's reference while m_vcForward moves on.
    m_vcLoopRef = m_vcForward;
    m_vcTarget = vcPoint;
}

void SFlightController::Glide(const float3& vcFrom, const float3& vcTo, float fSpeed)
{
    EnterCurve(FM_GLIDE, FC_S_CURVE, vcFrom, vcTo, fSpeed);
}

void SFlightController::Touchdown(const float3& vcFrom, const float3& vcTo, float fSpeed)
{
    EnterCurve(FM_TOUCHDOWN, FC_LANDING, vcFrom, vcTo, fSpeed);
}

void SFlightController::Float()
{
    EnterMode(FM_FLOAT);
}

void SFlightController::Transfer(const float3& vcFrom, const float3& vcTo, float fSpeed)
{
    // Same curve shape as Glide; only the mode differs.
    EnterCurve(FM_TRANSFER, FC_S_CURVE, vcFrom, vcTo, fSpeed);
}

void SFlightController::TaxiTo(const float2& vcXZ)
{
    EnterMode(FM_TAXI);
    m_vcTaxiTarget = vcXZ;
}

void SFlightController::TaxiTurnTo(const float2& vcXZ)
{
    EnterMode(FM_TAXI_TURN);
    m_vcTaxiTurnTarget = vcXZ;
}

void SFlightController::TakeOffRun(const float3& vcFrom, const float3& vcTo, float fSpeed)
{
    EnterCurve(FM_TAKEOFF_RUN, FC_TAKEOFF, vcFrom, vcTo, fSpeed);
}

void SFlightController::Pursue(const float3& vcPoint)
{
    EnterMode(FM_PURSUE);
    m_vcPursuePoint = vcPoint;
}
