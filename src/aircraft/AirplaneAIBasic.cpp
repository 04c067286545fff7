// The basic maneuvers: wait, level off, fly on, turn toward a point, turn
// to a direction, climb and join a course.
#include "aircraft/AirplaneAIBasic.h"

#include "aircraft/CAirplaneAI.h"

#include <algorithm>
#include <cmath>

namespace AirplaneAI {

namespace {

// Time stored when a caller gives none above 0.
constexpr float kManeuverKeptTime = 10000.0f;

float ManeuverDefault(float fValue, float fDefault)
{
    // Zero, negative values and NaN all fail the test and give the default.
    return fValue > 0.0f ? fValue : fDefault;
}

float ManeuverSign(float f)
{
    // Zero stays 0, so a height error of exactly 0 in CommandedPitch asks for no climb at all.
    return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f);
}

// What fly-forward and turn-to share after their heading hold: speed,
// level flight, and a climb back into the band when outside it.
void HoldBand(CAirplaneAI& ai, float fMinHeight, float fMaxHeight, float fWorkingHeight)
{
    const SPlaneManual& manual = ai.Manual();
    ai.HoldSpeed(manual.m_fSpeed, manual.m_fDefSpeedPrecision);
    ai.HoldLevel(manual.m_fDefHeightSpeedPrecision);
    const float fHeight = ai.Flight().m_vcPosition.y;
    // A height exactly on a limit still counts as inside. The climb goes to the working height in
    // the middle of the band, not to the nearest limit, so it ends well clear of both.
    if (fHeight < fMinHeight || fHeight > fMaxHeight)
        ai.PushLift(fWorkingHeight);
}

} // namespace

void SOrderAwaiting::Start()
{
    SManeuver::Start();
    AI().m_bAltitudeGuard = 0;
}

// ---- level off ---------------------------------------------------------------------

void SIdle::Start()
{
    SManeuver::Start();
    AI().m_bAltitudeGuard = 0;
    m_vcPosition = AI().Flight().m_vcPosition;
    m_vcDirection = AI().Flight().m_vcForward;
}

void SIdle::Step()
{
    // A zero direction counts as not yet recorded, so the pose is taken here instead. The
    // levelling below uses neither value.
    if (LengthSq(m_vcDirection) == 0.0f) {
        m_vcDirection = AI().Flight().m_vcForward;
        m_vcPosition = AI().Flight().m_vcPosition;
    }
    AI().RollTo(0.0f, 0.0f);
    AI().PitchTo(0.0f, 0.0f);
}

// ---- fly on ------------------------------------------------------------------------

void SForward::Set(float fDistance, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision)
{
    const SPlaneManual& manual = Manual();
    m_fDistance = fDistance;
    m_fMinHeight = ManeuverDefault(fMinHeight, manual.m_fMinHeight);
    m_fMaxHeight = ManeuverDefault(fMaxHeight, manual.m_fMaxHeight);
    m_fTime = ManeuverDefault(fTime, kManeuverKeptTime);
    m_fAzimuthPrecision = ManeuverDefault(fAzimuthPrecision, manual.m_fDefAzimuthPrecision);
    // Worked out after the defaults are filled in, so it fits the band in force: limits of 200 and
    // 600 give 400.
    m_fWorkingHeight = m_fMinHeight + (m_fMaxHeight - m_fMinHeight) * 0.5f;
}

void SForward::Start()
{
    SManeuver::Start();
    AI().m_bAltitudeGuard = 0;
    m_vcStartPosition = AI().Flight().m_vcPosition;
    m_vcStartDirection = AI().Flight().m_vcForward;
}

void SForward::Step()
{
    CAirplaneAI& ai = AI();
    const float3 vcPosition = ai.Flight().m_vcPosition;
    // The aim lies 200 ahead of the present position, not of the start, so the maneuver holds a
    // heading and does not steer back to its first track after drifting sideways.
    const bool bAligned = ai.TurnTowards(vcPosition + m_vcStartDirection * 200.0f, m_fAzimuthPrecision);
    // Progress is measured along the starting heading, so sideways movement does not count. A
    // distance of 0 or less switches this ending off.
    if (bAligned && m_fDistance > 0.0f && Dot(m_vcStartDirection, vcPosition - m_vcStartPosition) > m_fDistance) {
        m_bFinished = 1;
        ai.RaiseSignal(CAirplaneAI::SIGNAL_FORWARD);
    }
    HoldBand(ai, m_fMinHeight, m_fMaxHeight, m_fWorkingHeight);
}

// ---- turn toward a point -----------------------------------------------------------

void STurnTo::Set(const float2& vcPoint, float fMinHeight, float fMaxHeight, float fTime, float fAzimuthPrecision)
{
    const SPlaneManual& manual = Manual();
    // The second coordinate of the flat point is the world's z; the height is set to 0.
    m_vcTarget = {vcPoint.x, 0.0f, vcPoint.y};
    m_fMinHeight = ManeuverDefault(fMinHeight, manual.m_fMinHeight);
    m_fMaxHeight = ManeuverDefault(fMaxHeight, manual.m_fMaxHeight);
    m_fTime = ManeuverDefault(fTime, kManeuverKeptTime);
    m_fAzimuthPrecision = ManeuverDefault(fAzimuthPrecision, manual.m_fDefAzimuthPrecision);
    m_fWorkingHeight = m_fMinHeight + (m_fMaxHeight - m_fMinHeight) * 0.5f;
}

void STurnTo::Start()
{
    SManeuver::Start();
    m_vcStartPosition = AI().Flight().m_vcPosition;
    const float3 d = m_vcTarget - m_vcStartPosition;
    // Starting exactly on the target leaves a zero direction, since a vector of no length cannot
    // be normalised.
    m_vcDirection = LengthSq(d) > 0.0f ? Normalize(d) : float3{};
}

void STurnTo::Step()
{
    CAirplaneAI& ai = AI();
    // The bearing taken in Start is kept and not measured again on the way. The finished flag
    // limits the signal to one.
    if (ai.TurnTowards(ai.Flight().m_vcPosition + m_vcDirection * 200.0f, m_fAzimuthPrecision) && !m_bFinished) {
        m_bFinished = 1;
        ai.RaiseSignal(CAirplaneAI::SIGNAL_TURN_TO);
    }
    HoldBand(ai, m_fMinHeight, m_fMaxHeight, m_fWorkingHeight);
}

// ---- turn to a direction -----------------------------------------------------------

void STurn::Start()
{
    SManeuver::Start();
    // Unlike level-off and fly-on, which clear the guard, the turn sets it; Step holds level
    // flight but checks no height band.
    AI().m_bAltitudeGuard = 1;
}

void STurn::Step()
{
    CAirplaneAI& ai = AI();
    const SPlaneManual& manual = Manual();
    const float fAzimuth = SignedHorizontalAngle(ai.Flight().m_vcForward, m_vcDirection);
    // The bank eases off a little before the direction is reached.
    const float fMaxRoll = std::fabs(manual.m_fMaxRoll);
    // The bank is opposite in sign to the remaining angle. With a limit of 0.5, an angle of 0.3
    // gives -0.25 and an angle of 1 gives -0.5. The limit is made positive first because clamp
    // needs its lower bound not above its upper one.
    const float fBank = std::clamp(-(fAzimuth - 0.05f * ManeuverSign(fAzimuth)), -fMaxRoll, fMaxRoll);
    ai.CentreYaw();
    ai.HoldLevel(1.0f);
    ai.HoldSpeed(manual.m_fSpeed, 10.0f);
    ai.RollTo(fBank, 0.05f);
    if (std::fabs(fAzimuth) < 0.05f)
        m_bFinished = 1;
}

// Overwrites the controller's pose and speed and does not put them back. Samples are keyed at half
// steps: entry 3 is stored at 3.5 times the step.
void STurn::BuildTurnTable()
{
    SFlightController& flight = AI().Flight();
    SPlaneManual& manual = AI().Manual();
    flight.SetTransform(float4x3::Identity());
    flight.SetSpeed(manual.m_fSpeed);
    // The nose axis of the new pose, not the one read before it.
    flight.ReadLocalMotion();
    // Each sample is keyed by the middle of its entry, so rounding of the
    // entry's own angle never files it under the one before.
    for (uint32_t i = 0; i < SPlaneManual::kTurnEntries; ++i)
        StoreTurnSample(manual, (float(i) + 0.5f) * SPlaneManual::kTurnStep, flight.m_vcPosition, flight.m_vcForward);
}

// ---- climb -------------------------------------------------------------------------

void SLift::Set(float fHeight, float fPrecision, float fTime)
{
    m_fHeight = fHeight;
    m_fPrecision = ManeuverDefault(fPrecision, Manual().m_fDefHeightPrecision);
    m_fTime = ManeuverDefault(fTime, kManeuverKeptTime);
}

float SLift::CommandedPitch(float fError) const
{
    const SPlaneManual& manual = Manual();
    // The demand is a vertical speed: a tenth of the error, plus 3 toward the goal so that the
    // climb does not fade out near the height. An error of 100 at speed 50 gives 13, a sine of
    // 0.26 and a pitch of -0.263, nose up. Limiting the sine to 1 keeps asin defined for large
    // errors.
    const float fDemand = 0.1f * fError + 3.0f * ManeuverSign(fError);
    // Without a speed the climb asks for the steepest pitch its way.
    const float q = manual.m_fSpeed > 0.0f ? std::clamp(fDemand / manual.m_fSpeed, -1.0f, 1.0f) : ManeuverSign(fDemand);
    // Taking the smaller value keeps the clamp's bounds in order even if the manual's minimum
    // pitch lies above its maximum.
    const float fLow = std::min(manual.m_fMinPitch, manual.m_fMaxPitch);
    return std::clamp(-std::asin(q), fLow, manual.m_fMaxPitch);
}

void SLift::Step()
{
    CAirplaneAI& ai = AI();
    const SPlaneManual& manual = Manual();
    const float fError = m_fHeight - ai.Flight().m_fAltitude;
    ai.HoldSpeed(manual.m_fSpeed, manual.m_fDefSpeedPrecision);
    ai.PitchTo(CommandedPitch(fError), manual.m_fDefPitchPrecision);
    ai.RollTo(0.0f, manual.m_fDefRollPrecision);
    // Being near the height is enough to end; the remaining vertical speed is not checked.
    if (std::fabs(fError) < m_fPrecision) {
        ai.RaiseSignal(CAirplaneAI::SIGNAL_LIFT);
        m_bFinished = 1;
    }
}

// ---- join a course -----------------------------------------------------------------

void SSetCourse::Set(const float3& vcDirection, const float3& vcPoint, float fDirectionPrecision,
                     float fPerpendicularPrecision)
{
    // A unit horizontal direction: the aim slides by the distance flown.
    const float3 vcFlat{vcDirection.x, 0.0f, vcDirection.z};
    m_vcDirection = LengthSq(vcFlat) > 0.0f ? Normalize(vcFlat) : float3{};
    // Holds the caller's point until Start moves it. Later changes shift it along the course
    // alone, so it stays on the line given here.
    m_vcAim = vcPoint;
    m_fDirectionPrecision = fDirectionPrecision;
    m_fPerpendicularPrecision = fPerpendicularPrecision;
    m_fTime = kManeuverKeptTime;
}

void SSetCourse::Start()
{
    SManeuver::Start();
    const SFlightController& flight = AI().Flight();
    m_vcStartDirection = flight.m_vcForward;
    m_vcStartPosition = flight.m_vcPosition;
    const float3& d = m_vcDirection;
    // Moves the aim to the aircraft's foot on the line, then ahead by the correction. With a
    // course along z, a point at (100, 0, 500), the aircraft at the origin and a correction of
    // 300, the foot is (100, 0, 0) and the aim (100, 0, 300).
    m_vcAim = m_vcAim - d * Dot(d, m_vcAim - flight.m_vcPosition) +
              d * AI().Characteristics().m_fSetCourseDestinationPosCorrection;
    // Horizontal and square to the course, so a dot product with it gives the sideways distance
    // from the line.
    m_vcNormal = {d.z, 0.0f, -d.x};
    m_vcLastPosition = flight.m_vcPosition;
}

void SSetCourse::Step()
{
    CAirplaneAI& ai = AI();
    const float3 vcPosition = ai.Flight().m_vcPosition;
    const float fAngle = SignedHorizontalAngle(ai.Flight().m_vcForward, m_vcDirection);
    ai.TurnTowards(m_vcAim, 0.05f);
    ai.PitchTo(0.0f, 0.05f);
    // The aim advances by the progress made along the course since the last step, which keeps its
    // lead over the aircraft constant. Without this the aircraft would catch up with it and turn
    // back.
    m_vcAim = m_vcAim + m_vcDirection * Dot(m_vcDirection, vcPosition - m_vcLastPosition);
    m_vcLastPosition = vcPosition;
    // Both conditions are needed: crossing the line at a steep angle does not count as having
    // joined it, nor does flying parallel to it from far off.
    if (std::fabs(Dot(m_vcAim - vcPosition, m_vcNormal)) < m_fPerpendicularPrecision &&
        std::fabs(fAngle) < m_fDirectionPrecision)
        m_bFinished = 1;
}

} // namespace AirplaneAI
