// The steering holds the maneuvers share: the three control channels, the
// throttle, attitude, speed, level flight and heading holds, and the
// path-flight set-up. Each moves a channel or the thrust by one frame's
// worth; the controller integrates the result. Physics step: no allocation.
#include "aircraft/CAirplaneAI.h"

#include "core/Logger.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace AirplaneAI;

namespace {

// Flies the aircraft by small corrections repeated every frame. The heading and level-flight holds
// work out a target attitude and pass it through PitchTo and RollTo to SteerTo, which nudges one
// control channel through StepChannel and SetControl; HoldSpeed does the same for thrust. They
// share m_Flight, reading attitude, rates and the frame step from it and writing deflections,
// accelerations and thrust back, so a hold has to be called again until it returns true. Limits
// and rates come from Manual() and PhysParams(). SetupPathFlight stands apart: it derives the turn
// radius and copies the manual's limits into the flight controller.
constexpr float kHalfTurn = std::numbers::pi_v<float>;
constexpr float kFullTurn = 2.0f * kHalfTurn;
// Inside it centring leaves a channel alone.
constexpr float kCentreDeadZone = 0.05f;

// Channel 0 is pitch (x) and 2 is roll (z), as PitchTo and RollTo use them; a number other than 0
// and 1 lands on z. The reference lets callers write the component in place.
float& Channel(float3& v, int n)
{
    return n == 0 ? v.x : (n == 1 ? v.y : v.z);
}

float ChannelValue(const float3& v, int n)
{
    return n == 0 ? v.x : (n == 1 ? v.y : v.z);
}

} // namespace

// The result lies within half a turn either side of 0, with the sign kept through the fmod: 1.5 pi
// becomes -0.5 pi, and -1.5 pi becomes 0.5 pi. Infinity and NaN come back unchanged, so callers
// must not count on the range for them.
float AirplaneAI::WrapAngle(float fAngle) noexcept
{
    if (!std::isfinite(fAngle))
        return fAngle;
    float f = std::copysign(std::fmod(std::fabs(fAngle), kFullTurn), fAngle);
    if (std::fabs(f) > kHalfTurn)
        f -= std::copysign(kFullTurn, f);
    return f;
}

float AirplaneAI::HorizontalLength(const float3& v) noexcept
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// A vector that is vertical or zero has no heading; it gives the zero vector instead of a division
// by almost nothing.
float3 AirplaneAI::FlatUnit(const float3& v) noexcept
{
    const float fLength = HorizontalLength(v);
    return fLength > 1e-20f ? float3{v.x / fLength, 0.0f, v.z / fLength} : float3{};
}

// Positive is the turn from +z toward +x: from (0, 0, 1) to (1, 0, 0) the cross term is 1 and the
// dot product 0, so the result is +pi/2. A vector without horizontal length flattens to zero,
// which makes both terms 0 and the angle 0.
float AirplaneAI::SignedHorizontalAngle(const float3& vcFrom, const float3& vcTo) noexcept
{
    const auto flat = [](const float3& v) {
        const float fLength = std::max(std::sqrt(v.x * v.x + v.z * v.z), 1e-20f);
        return float2{v.x / fLength, v.z / fLength};
    };
    const float2 a = flat(vcFrom);
    const float2 b = flat(vcTo);
    const float fCross = a.y * b.x - a.x * b.y;
    if (fCross == 0.0f) {
        // Parallel or opposite: no side to turn to, but a reversed heading
        // is still half a turn away.
        return a.x * b.x + a.y * b.y < 0.0f ? kHalfTurn : 0.0f;
    }
    // Rounding can carry the dot product past 1: acos would give no number.
    const float fAngle = std::acos(std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f));
    return fCross > 0.0f ? fAngle : -fAngle;
}

// ---- channels ----------------------------------------------------------------------

void CAirplaneAI::SetControl(int nChannel, float fValue)
{
    // Deflection and angular acceleration are written together so they cannot drift apart. The
    // sine means full deflection yields about 0.84 of the manual's acceleration. The value is not
    // clamped here; StepChannel does that.
    Channel(m_Flight.m_vcControl, nChannel) = fValue;
    Channel(m_Flight.m_vcControlAccel, nChannel) = std::sin(fValue) * ChannelValue(Manual().m_vcAngularAcceleration, nChannel);
}

void CAirplaneAI::StepChannel(int nChannel, float fSign)
{
    // The channel travels at its own rate whatever the frame length: a velocity of 2 and a step of
    // 0.02 move it by 0.04.
    const float fMove = ChannelValue(Manual().m_vcControlVelocities, nChannel) * m_Flight.m_fStep;
    SetControl(nChannel, std::clamp(ChannelValue(m_Flight.m_vcControl, nChannel) + fSign * fMove, -1.0f, 1.0f));
}

void CAirplaneAI::CentreChannel(int nChannel)
{
    const float fControl = ChannelValue(m_Flight.m_vcControl, nChannel);
    if (fControl < -kCentreDeadZone)
        StepChannel(nChannel, 1.0f);
    else if (fControl > kCentreDeadZone)
        StepChannel(nChannel, -1.0f);
}

// ---- throttle and speed ------------------------------------------------------------

void CAirplaneAI::CopyThrust()
{
    if (m_pControls)
        m_pControls->m_fThrust = m_Flight.m_fThrust;
}

void CAirplaneAI::ThrottleUp()
{
    CopyThrust();
    m_Flight.m_fThrust =
        std::min(m_Flight.m_fThrust + PhysParams().m_fDeltaPropulsion * m_Flight.m_fStep, PhysParams().m_fMaxPropulsion);
}

// The band includes its ends: for speed 100 and tolerance 10, forward speeds from 90 to 110 return
// true and leave the thrust alone. Outside it the thrust moves one step, stopping at the
// propulsion limits.
bool CAirplaneAI::HoldSpeed(float fSpeed, float fTolerance)
{
    const float v = m_Flight.m_vcLocalVelocity.z;
    if (fSpeed - fTolerance <= v && v <= fSpeed + fTolerance)
        return true;
    CopyThrust();
    const SPlanePhysParams& p = PhysParams();
    const float fDelta = p.m_fDeltaPropulsion * m_Flight.m_fStep;
    if (v < fSpeed - fTolerance)
        m_Flight.m_fThrust = std::min(m_Flight.m_fThrust + fDelta, p.m_fMaxPropulsion);
    else
        m_Flight.m_fThrust = std::max(m_Flight.m_fThrust - fDelta, p.m_fMinPropulsion);
    return false;
}

// ---- attitude ----------------------------------------------------------------------

bool CAirplaneAI::SteerTo(int nChannel, float fTarget, float fCurrent, float fTolerance)
{
    float fError = AirplaneAI::WrapAngle(fTarget - fCurrent);
    if (fError > kHalfTurn)
        fError -= kFullTurn;
    else if (fError < -kHalfTurn)
        fError += kFullTurn;
    if (-fTolerance < fError && fError < fTolerance) {
        // Close to the target a small extra acceleration takes over from the stick. It grows with
        // the square of the error but keeps its sign, while the channel itself runs back to the
        // centre.
        Channel(m_Flight.m_vcExtraAngularAccel, nChannel) =
            fError * std::fabs(fError) * ChannelValue(PhysParams().m_vcAngularDissipationCoefficient, nChannel);
        CentreChannel(nChannel);
        return true;
    }
    // Ease off as the rate would carry the attitude to the target.
    const float r = ChannelValue(m_Flight.m_vcAngularVelocity, nChannel);
    // Compares the signed square of the rate with a limit proportional to the remaining error.
    // With acceleration 2 and error 0.5 the limit is 0.05: at rate 0.2 (0.04) the channel is still
    // pushed toward the target, at rate 0.3 (0.09) it is pushed back to brake.
    const float s = ChannelValue(Manual().m_vcAngularAcceleration, nChannel) * fError * 0.05f;
    const float fRate = std::fabs(r) * r;
    if (fRate < s || (fRate == s && !(fError > 0.0f)))
        StepChannel(nChannel, 1.0f);
    else
        StepChannel(nChannel, -1.0f);
    return false;
}

bool CAirplaneAI::PitchTo(float fPitch, float fTolerance)
{
    return SteerTo(0, fPitch, m_Flight.m_fPitch, fTolerance);
}

bool CAirplaneAI::RollTo(float fRoll, float fTolerance)
{
    return SteerTo(2, fRoll, m_Flight.m_fRoll, fTolerance);
}

// Success is judged by vertical speed, not by pitch, so PitchTo's own result is dropped.
bool CAirplaneAI::HoldLevel(float fTolerance)
{
    const float fVertical = m_Flight.m_vcVelocity.y;
    if (-fTolerance < fVertical && fVertical < fTolerance)
        return true;
    // Level flight is pitch 0, kept inside the manual's pitch limits.
    PitchTo(std::clamp(0.0f, std::min(Manual().m_fMinPitch, Manual().m_fMaxPitch), Manual().m_fMaxPitch), 0.05f);
    return false;
}

// ---- heading -----------------------------------------------------------------------

bool CAirplaneAI::TurnTowards(const float3& vcPoint, float fPrecision)
{
    const float3 d = vcPoint - m_Flight.m_vcPosition;
    float fAzimuth = 0.0f;
    // Normalize needs a length; on top of the point the azimuth stays 0 and the wings are
    // levelled.
    if (LengthSq(d) > 1.1920929e-07f)
        fAzimuth = SignedHorizontalAngle(m_Flight.m_vcForward, Normalize(d));
    float fBank = 0.0f;
    if (fAzimuth != 0.0f) {
        fBank = fAzimuth;
        // Already swinging toward the point fast enough: bank against the
        // turn so it does not overshoot.
        const float fYawRate = m_Flight.m_vcAngularVelocity.y;
        // For a turn factor of 0.4 and an azimuth of 0.5, fTurn is 0.2, so a yaw rate above about
        // 0.32 toward the point reverses the bank.
        const float fTurn = std::sin(Manual().m_fMaxRoll) * PhysParams().m_fTurnCoefficient * fAzimuth;
        if (fYawRate * fAzimuth > 0.0f && fYawRate * fYawRate > 0.5f * std::fabs(fTurn))
            fBank = -fAzimuth;
    }
    const float fMaxRoll = std::fabs(Manual().m_fMaxRoll);
    // Roll has the opposite sign to azimuth. With a limit of 0.6, an azimuth of 0.5 asks for
    // -0.525, and 1.0 is cut to -0.6. The fabs above keeps the clamp bounds in order when the
    // manual's roll is negative.
    fBank = std::clamp(fBank * -1.05f, -fMaxRoll, fMaxRoll);
    RollTo(fBank, 0.05f);
    return std::fabs(fAzimuth) < fPrecision;
}

void CAirplaneAI::FlyStraightOn(float fSpeedTolerance)
{
    HoldSpeed(Manual().m_fSpeed, fSpeedTolerance);
    HoldLevel(0.5f);
    RollTo(0.0f, 0.1f);
}

bool CAirplaneAI::FlyLevelAt(float fHeading, float fHeight)
{
    // Lift is pushed only when more than 10 off the height; nearer than that, level flight alone
    // holds it.
    if (std::fabs(m_Flight.m_fAltitude - fHeight) > 10.0f)
        PushLift(fHeight);
    FlyStraightOn(10.0f);
    return std::fabs(m_Flight.m_fYaw - fHeading) < 0.05f && std::fabs(m_Flight.m_fAltitude - fHeight) < 10.0f;
}

// ---- path flight -------------------------------------------------------------------

void SManeuver::SetupPathFlight()
{
    SFlightController& flight = AI().Flight();
    const SPlaneManual& manual = Manual();
    const float fTurn = std::sin(manual.m_fMaxRoll) * AI().PhysParams().m_fTurnCoefficient;
    // A bank or turn coefficient that gives no turn keeps the last radius
    // rather than an infinite one.
    if (fTurn > 1e-6f)
        flight.m_fTurnRadius = manual.m_fSpeed / fTurn;
    else
        Logger::Instance().Log(Logger::Error, __FILE__, __LINE__,
                               "Aircraft cannot turn (bank %g, turn coefficient %g); its turn radius stays %g",
                               double(manual.m_fMaxRoll), double(AI().PhysParams().m_fTurnCoefficient),
                               double(flight.m_fTurnRadius));
    // These limits are copied even when the radius could not be computed.
    flight.m_fSpeed = manual.m_fSpeed;
    flight.m_fTargetHeight = manual.m_fCruiseHeight;
    flight.m_fClimbAccel = manual.m_fMaxVerticalAccel;
    flight.m_fMaxClimbRate = manual.m_fMaxVerticalSpeed;
    flight.m_fMaxRoll = manual.m_fMaxRoll;
}
