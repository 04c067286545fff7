// The free-flight routes: to a destination on a heading, and to a point on
// the sea within a radius. Both push the basic maneuvers on themselves.
#include "aircraft/AirplaneAIRoute.h"

#include "aircraft/AirplaneAIBasic.h"
#include "aircraft/CAirplaneAI.h"

#include <cmath>
#include <numbers>

namespace AirplaneAI {

namespace {

// Replaces a route time that is not above 0, and is also the time handed to the climbs that SGoTo2
// pushes.
constexpr float kKeptTime = 10000.0f;
// A height error beyond this pushes a climb.
constexpr float kHeightSlack = 10.0f;
// How far beside the arrival line the turns may carry the aircraft before
// it must loop round.
constexpr float kLateralSlack = 5.0f;

// Gives null when the pool's object for the id is not a T, so callers test the result before they
// set it up or push it.
template <class T>
T* Pooled(const CAirplaneAI& ai, int32_t nId)
{
    return dynamic_cast<T*>(ai.FindManeuver(nId));
}

// Zero and negative values mean "not given"; a NaN fails the comparison too and takes the default.
float OrDefault(float fValue, float fDefault)
{
    return fValue > 0.0f ? fValue : fDefault;
}

// Only drops the height: the length is kept, unlike FlatUnit, so callers normalize where they need
// a direction.
float3 Flat(const float3& v)
{
    return {v.x, 0.0f, v.z};
}

// Stays squared to save the root, so it must be compared with squared distances.
float FlatDistanceSq(const float3& a, const float3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The free-flight maneuvers fly the integrator: a path mode left on by the
// maneuver before ends here, and the altitude (0 in path flight) is read
// again, or the safety check would take the aircraft for crashed.
void EnsureFreeFlight(SFlightController& flight)
{
    if (flight.m_bFreeFlight)
        return;
    flight.StartFreeFlight();
    flight.ReadLocalMotion();
}

} // namespace

// Both routes here reach this through their default phase, one step after setting the phase to -1.
void CompleteRoute(SManeuver& route)
{
    route.m_bFinished = 1;
    route.m_pAI->RaiseSignal(CAirplaneAI::SIGNAL_GO_TO);
}

// ---- to a destination on a heading -------------------------------------------------

void SGoTo::Set(const float3& vcDestination, const float3& vcArrival, float fTime)
{
    m_vcDestination = vcDestination;
    // The y slot carries the destination's height, not a slope, which is why Start flattens the
    // vector before normalizing it.
    m_vcArrival = {vcArrival.x, vcDestination.y, vcArrival.z};
    m_fTime = OrDefault(fTime, kKeptTime);
}

// Plans the whole route from the position and heading at the push. Step reads the flags and
// offsets set here and never computes them again, so Set must come first.
void SGoTo::Start()
{
    SManeuver::Start();
    SFlightController& flight = AI().Flight();
    EnsureFreeFlight(flight);
    m_vcStartPosition = flight.m_vcPosition;
    m_vcStartDirection = flight.m_vcForward;
    m_nPhase = 0;
    m_bLoop = m_bNear = 0;
    const float L = AI().Characteristics().m_fGoToFinishLineLength;
    m_fFinishLength = L;
    m_vcArrivalVector = {m_vcArrival.x * L, 0.0f, m_vcArrival.z * L};
    m_vcArrivalUnit = Normalize(m_vcArrivalVector);
    const float3& n = m_vcArrivalUnit;
    m_vcArrivalNormal = {n.z, 0.0f, -n.x};
    const float3 D = m_vcDestination - m_vcStartPosition;

    m_fA1 = SignedHorizontalAngle(m_vcStartDirection, Normalize(Flat(m_vcArrival)));
    const bool bNoOffset = std::fabs(D.x) < 1e-6f && std::fabs(D.y) < 1e-6f && std::fabs(D.z) < 1e-6f;
    // A start right on the destination has no direction to normalize. The first turn is then 0 and
    // the whole change of heading falls to the second.
    m_fA2 = bNoOffset ? 0.0f : SignedHorizontalAngle(m_vcStartDirection, Normalize(D));
    // The turn left after facing the destination. With A1 at 170 degrees and A2 at -100 the
    // difference is 270, wrapped to -90.
    m_fA3 = WrapAngle(m_fA1 - m_fA2);

    // Where the two turns would carry the aircraft, by the turn table.
    const SPlaneManual& manual = Manual();
    // The table is read by the size of the turn alone, so the sideways offset is mirrored below
    // for negative angles.
    float3 e1 = LookupTurnTable(manual, std::fabs(m_fA2)).vcPosition;
    float3 e2 = LookupTurnTable(manual, std::fabs(m_fA3)).vcPosition;
    if (m_fA2 < 0.0f)
        e1.x = -e1.x;
    if (m_fA3 < 0.0f)
        e2.x = -e2.x;
    const float3x3 R = flight.m_mxTransform.Rotation();
    // The second turn starts on the heading where the first ended, so its offset is rotated by A2
    // before both go into world axes and are added.
    const float3 Q = Transform(e1, R) + Transform(Transform(e2, RotationMatrixFromAngles(m_fA2, 0.0f, 0.0f)), R);

    const float3& p = m_vcArrivalNormal;
    const float l = Dot(D, p);
    const float q = Dot(Q, p);
    m_afLateral[0] = l;
    m_afLateral[1] = q;
    m_afLateral[2] = l - q;
    // A loop is needed when the turns would carry the aircraft across the arrival line by more
    // than the slack. With l = 100 and q = 108 the rest is -8, which loops; q = 103 leaves -3,
    // which does not.
    m_bLoop = (l > 0.0f && l - q < -kLateralSlack) || (l < 0.0f && l - q > kLateralSlack);
    m_afAlong[0] = Dot(D, n);
    m_afAlong[1] = Dot(Q, n);
    m_afAlong[2] = m_afAlong[0] - m_afAlong[1];
    // Near means that less than the finish length is left along the arrival course once both turns
    // are flown.
    m_bNear = m_afAlong[2] < L;
}

void SGoTo::PushClimbTo(float fHeight)
{
    if (auto* pLift = Pooled<SLift>(AI(), LIFT)) {
        pLift->Set(fHeight, 0.0f, 0.0f);
        AI().PushManeuver(pLift);
    }
}

void SGoTo::PushCourse(const float3& vcDirection, const float3& vcPoint)
{
    auto* pCourse = Pooled<SSetCourse>(AI(), SET_COURSE);
    if (!pCourse)
        return;
    const SPlaneCharacteristics& c = AI().Characteristics();
    pCourse->Set(vcDirection, vcPoint, c.m_fSetCourseDirPrecision, c.m_fSetCoursePerpendicularPrecision);
    AI().PushManeuver(pCourse);
}

// Each push puts another maneuver on top, so the phase is moved on in the same step and is where
// the route resumes. The numbers do not follow the flight order: a direct route runs 0, 2, 3, 6,
// 1, 5, and a looping or near one 0, 6, 4, 7, 1, 5.
void SGoTo::Step()
{
    CAirplaneAI& ai = AI();
    const SFlightController& flight = ai.Flight();
    const float3 vcArrivalFlat = Flat(m_vcArrival);
    const bool bFlag = m_bLoop || m_bNear;
    const bool bOffHeight = std::fabs(m_vcDestination.y - flight.m_fAltitude) > kHeightSlack;
    switch (m_nPhase) {
    case 0:
        if (bOffHeight)
            PushClimbTo(m_vcDestination.y);
        m_nPhase = bFlag ? 6 : 2;
        break;
    case 2:
        if (auto* pTurn = Pooled<STurn>(ai, TURN)) {
            // Uses the offset Start planned with, even if a climb has moved the aircraft since.
            pTurn->m_vcDirection = m_vcDestination - m_vcStartPosition;
            ai.PushManeuver(pTurn);
        }
        m_nPhase = 3;
        break;
    case 3:
        if (auto* pTurn = Pooled<STurn>(ai, TURN)) {
            pTurn->m_vcDirection = m_vcArrival * 100.0f;
            ai.PushManeuver(pTurn);
        }
        m_nPhase = 6;
        break;
    case 6:
        if (bFlag) {
            // First out along the reverse course, beside the line far
            // enough to come round onto it.
            const float fOffset =
                LookupTurnTable(Manual(), std::numbers::pi_v<float>).vcPosition.x * Sign(m_afLateral[0]);
            const float3& p = m_vcArrivalNormal;
            // A positive lateral offset puts the destination on the p side of the aircraft. If a
            // half turn is 400 wide, a loop flies its reverse leg 400 beyond the line, and a near
            // start 400 short of it, on the aircraft's own side. With both flags set, the loop
            // decides.
            const float3 vcPoint = m_bLoop ? m_vcDestination + p * fOffset : m_vcDestination - p * fOffset;
            PushCourse(-vcArrivalFlat, vcPoint);
            m_nPhase = 4;
            break;
        }
        [[fallthrough]];
    // Entered directly after the reverse leg: the flags stay set, so going back to phase 6 would
    // send the aircraft out again.
    case 7:
        PushCourse(m_vcArrival, m_vcDestination);
        m_nPhase = 1;
        break;
    case 4: {
        // The distance left along the arrival course, which grows on the reverse leg. With a
        // finish length of 500 the aircraft flies on at 300 and turns in from 500.
        const float fAlong = Dot(m_vcArrivalUnit, m_vcDestination - flight.m_vcPosition);
        if (m_fFinishLength - fAlong > 0.0f)
            ai.FlyLevelAt(SignedHorizontalAngle(-m_vcArrival, {0.0f, 0.0f, 1.0f}), m_vcDestination.y);
        else
            m_nPhase = 7;
        break;
    }
    case 1:
        if (bOffHeight)
            PushClimbTo(m_vcDestination.y);
        m_nPhase = 5;
        break;
    case 5: {
        const float fAlong = Dot(m_vcArrivalUnit, m_vcDestination - flight.m_vcPosition);
        // The heading is passed as the turn from the course to +z, so a course along +x gives
        // -pi/2. The leg ends on crossing the destination's plane square to the course; the
        // distance beside it is not tested.
        if (fAlong > 0.0f)
            ai.FlyLevelAt(SignedHorizontalAngle(m_vcArrival, {0.0f, 0.0f, 1.0f}), m_vcDestination.y);
        else
            m_nPhase = -1;
        break;
    }
    default:
        CompleteRoute(*this);
        break;
    }
}

// ---- to a point within a radius ----------------------------------------------------

void SGoTo2::Set(const float2& vcTarget, float fRadius, float fMinHeight, float fMaxHeight, float fTime,
                 float fStraightDistance, float fAzimuthPrecision)
{
    const SPlaneManual& manual = Manual();
    // The y of the 2D point is the world's z.
    m_vcTarget = {vcTarget.x, 0.0f, vcTarget.y};
    // Taken as given, with no default. Step tests for strictly less, so a radius of 0 would never
    // be reached.
    m_fRadius = fRadius;
    m_fRadiusSq = fRadius * fRadius;
    m_fMinHeight = OrDefault(fMinHeight, manual.m_fMinHeight);
    m_fMaxHeight = OrDefault(fMaxHeight, manual.m_fMaxHeight);
    m_fTime = OrDefault(fTime, kKeptTime);
    m_fStraightDistance =
        OrDefault(fStraightDistance, AI().Characteristics().m_fSetCourseDestinationPosCorrection);
    m_fAzimuthPrecision = OrDefault(fAzimuthPrecision, manual.m_fDefAzimuthPrecision);
    // The middle of the band: 100 to 500 gives 300. The minimum must not exceed the maximum, or
    // every height would count as outside.
    m_fWorkingHeight = m_fMinHeight + (m_fMaxHeight - m_fMinHeight) * 0.5f;
}

void SGoTo2::Start()
{
    SManeuver::Start();
    SFlightController& flight = AI().Flight();
    EnsureFreeFlight(flight);
    m_vcStartDirection = flight.m_vcForward;
    m_vcStartPosition = flight.m_vcPosition;
    AI().m_bAltitudeGuard = 0;
    m_nPhase = 0;
}

// The limits themselves count as inside.
bool SGoTo2::IsOutsideBand() const
{
    const float y = AI().Flight().m_vcPosition.y;
    return y < m_fMinHeight || y > m_fMaxHeight;
}

void SGoTo2::PushBandClimb(float fPrecision)
{
    CAirplaneAI& ai = AI();
    const SManeuver* pTop = ai.GetCurrentManeuver();
    // Step can ask for a climb twice in one frame. The second request finds the first on top and
    // leaves its precision alone.
    if (pTop && pTop->m_nId == LIFT)
        return;
    if (auto* pLift = Pooled<SLift>(ai, LIFT)) {
        pLift->Set(m_fWorkingHeight, fPrecision, kKeptTime);
        ai.PushManeuver(pLift);
    }
}

void SGoTo2::Step()
{
    CAirplaneAI& ai = AI();
    const SPlaneManual& manual = Manual();
    // Checked in every phase. The rest of the step still runs after the push.
    if (IsOutsideBand())
        PushBandClimb(manual.m_fDefHeightPrecision);
    const float fDistanceSq = FlatDistanceSq(m_vcTarget, ai.Flight().m_vcPosition);
    switch (m_nPhase) {
    case 0:
        // Even a start inside the band first goes to the working height.
        PushBandClimb(0.0f);
        m_nPhase = 1;
        break;
    case 1:
        // Tested only before the turn in; phase 2 never returns here. With a straight distance of
        // 1000 and a radius of 200, a start at 600 flies out to 1000, then turns and ends inside
        // 200.
        if (fDistanceSq < m_fStraightDistance * m_fStraightDistance) {
            // Too close to turn in: straight on until far enough.
            ai.HoldSpeed(manual.m_fSpeed, manual.m_fDefSpeedPrecision);
            ai.HoldLevel(manual.m_fDefHeightSpeedPrecision);
            ai.RollTo(0.0f, manual.m_fDefRollPrecision);
        } else {
            m_nPhase = 2;
        }
        break;
    case 2: {
        const bool bAligned = ai.TurnTowards(m_vcTarget, m_fAzimuthPrecision);
        ai.HoldSpeed(manual.m_fSpeed, manual.m_fDefSpeedPrecision);
        if (bAligned && IsOutsideBand())
            PushBandClimb(0.0f);
        ai.HoldLevel(manual.m_fDefHeightSpeedPrecision);
        // Only the horizontal distance decides, so the route can end while still outside the
        // height band.
        if (fDistanceSq < m_fRadiusSq)
            m_nPhase = -1;
        break;
    }
    default:
        CompleteRoute(*this);
        break;
    }
}

} // namespace AirplaneAI
