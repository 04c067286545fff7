/*
 * Handles aircraft on and onto water: floating, taxiing, a prepared landing, a take-off and a
 * forced landing, and it fires the guns of a taxiing aircraft. Start puts a maneuver in its first
 * phase, Step lays a path or steers and then waits for a place, height or speed to be reached, and
 * the last phase hands over to waiting or patrol and raises a signal. Path ends are judged by
 * whether they have fallen behind the aircraft. Finish undoes what would outlast the maneuver: the
 * on-water marks, the path flight or the push force.
 */
#include "aircraft/AirplaneAIWater.h"

#include "aircraft/AirplaneAIBasic.h"
#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirWeaponSocket.h"
#include "aircraft/CAirplaneAI.h"
#include "platform/os/Random.h"
#include "weapons/CWeaponObject.h"

#include <algorithm>
#include <cmath>

namespace AirplaneAI {

namespace {

// Where the forced landing pushes the body: well ahead of its origin, so
// the push also keeps the nose up.
const float3 kPushPoint{0.0f, 0.0f, 100.0f};

// A length divided so that zero gives zero.
float Reciprocal(float f) noexcept
{
    // Zero gives 1e20 instead of infinity, so a zero vector multiplied by it stays zero and does
    // not become NaN. The sign is kept: -4 gives -0.25.
    return std::copysign(1.0f, f) / std::max(std::fabs(f), 1e-20f);
}

// Back to free flight; the altitude a path left at 0 is read again at once,
// so the safety check of this very step sees the real height.
void LeaveToFreeFlight(SFlightController& flight) noexcept
{
    // Free flight that is already running is left alone, not started again.
    if (flight.m_bFreeFlight)
        return;
    flight.StartFreeFlight();
    flight.ReadLocalMotion();
}

} // namespace

bool IsBehind(const float3& vcPoint, const float3& vcPosition, const float3& vcForward) noexcept
{
    // This is a test against the plane through the aircraft, so passing wide of the point counts
    // too. With the point at z = 100, the aircraft at z = 120 and forward +z, the product is -20
    // and the point is behind. Exactly abreast is not behind.
    return Dot(vcPoint - vcPosition, vcForward) < 0.0f;
}

void SetOnWater(CAirplaneAI& ai, bool bOn)
{
    CAirPlane* pAirPlane = ai.GetAirPlane();
    CAirPlane::CPart* pMain = pAirPlane ? pAirPlane->GetMainPart() : nullptr;
    if (!pMain)
        return;
    // The main part is marked directly and then the parts it collects, so the whole aircraft
    // agrees. Start and Finish calls must pair up, or the marks stay on.
    pMain->SetOnWater(bOn);
    ARRAY<CAirPlane::CPart*> parts;
    pMain->CollectParts(parts);
    for (CAirPlane::CPart* pPart : parts)
        pPart->SetOnWater(bOn);
}

// ---- floating ----------------------------------------------------------------------

void SOrderAwaitingOnWater::Start()
{
    SManeuver::Start();
    CAirplaneAI& ai = AI();
    ai.m_bAltitudeGuard = 0;
    SFlightController& flight = ai.Flight();
    flight.Float();
    flight.SetSpeed(0.0f);
    // Copied after Float and SetSpeed, so the controls get the thrust the controller holds once it
    // is floating at zero speed.
    if (SPlaneControls* pControls = ai.Controls())
        pControls->m_fThrust = flight.m_fThrust;
    SetOnWater(ai, true);
}

void SOrderAwaitingOnWater::Finish()
{
    SetOnWater(AI(), false);
    LeaveToFreeFlight(AI().Flight());
}

// ---- taxiing -----------------------------------------------------------------------

void SGoToWater::Start()
{
    SManeuver::Start();
    m_nPhase = PH_GOTO;
    CAirplaneAI& ai = AI();
    SetOnWater(ai, true);
    const float3& m = ai.Flight().m_vcPosition;
    // m_vcPoint is a flat point whose y holds the world z. The turn radius is a third of the
    // distance at the start: 90 away gives 30, and Steer caps it at kMaxTurnRadius.
    m_fTurnRadius = HorizontalLength({m_vcPoint.x - m.x, 0.0f, m_vcPoint.y - m.z}) / 3.0f;
    SetupPathFlight();
    ai.Flight().Float();
}

void SGoToWater::Step()
{
    CAirplaneAI& ai = AI();
    ai.FireAtAttackTarget(*this);
    if (m_nPhase == PH_GOTO) {
        Steer();
        return;
    }
    // Reached on the step after Steer has set the phase to -1.
    ai.OrderAwaitingOnWater();
    m_bFinished = 1;
    ai.RaiseSignal(CAirplaneAI::SIGNAL_GO_TO);
}

void SGoToWater::Steer()
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    const float3& m = flight.m_vcPosition;
    const float3& f = flight.m_vcForward;
    const float3 vcTo{m_vcPoint.x - m.x, 0.0f, m_vcPoint.y - m.z};
    const float3 u = FlatUnit(vcTo);
    // Only the thrust, which drives the engines, changes on the water.
    ai.HoldSpeed(Manual().m_fSpeed, 5.0f);
    // Has to be read before the next line overwrites the speed: a speed of 20 gives a rate of
    // 0.05.
    flight.m_fTaxiFactorRate = Reciprocal(flight.m_fSpeed);
    flight.m_fSpeed = kTaxiSpeed;
    flight.m_fTurnRadius = std::min(m_fTurnRadius, kMaxTurnRadius);
    // For a level nose, c is the sine of the angle to the point and its sign tells the side.
    // Forward (0, 0, 1) with the point towards +x gives -1.
    const float c = u.z * f.x - u.x * f.z;
    const float d = Dot(u, f);
    // A point straight behind also has a sine near zero, so d must be positive as well. The second
    // limit counts only while the mode is already FM_TAXI, so the choice also depends on what the
    // aircraft was doing.
    const bool bAhead = d > 0.0f && (std::fabs(c) < kStraightSine ||
                                     (flight.m_eMode == FM_TAXI && std::fabs(c) < kKeepStraightSine));
    if (bAhead) {
        flight.TaxiTo(m_vcPoint);
    } else {
        const float3 n = FlatUnit({-f.z, 0.0f, f.x});
        // The centre lies on the side of the point: with forward +z, n is -x, so c = -1 puts the
        // centre towards +x. A point dead astern, with c = 0, takes that side too.
        const float3 vcCentre = c > 0.0f ? m + n * flight.m_fTurnRadius : m - n * flight.m_fTurnRadius;
        flight.TaxiTurnTo({vcCentre.x, vcCentre.z});
    }
    const float fDistance = HorizontalLength(vcTo);
    if (m_bStopAtPoint) {
        const float v = flight.m_fTaxiFactor * flight.m_fSpeed;
        // Stopping distance v²/2a: a speed of 10 and a deceleration of 5 need 10 units. Nearer
        // than that the rate turns negative. It is set afresh above, so braking is decided anew at
        // each step.
        const float fBraking = v * v * Reciprocal(2.0f * std::fabs(flight.m_fTaxiFactorRate * flight.m_fSpeed));
        if (fDistance < fBraking)
            flight.m_fTaxiFactorRate = -std::fabs(flight.m_fTaxiFactorRate);
    }
    // Being within 1 unit ends the taxi, whether or not a stop was asked for.
    if (fDistance < 1.0f)
        m_nPhase = -1;
}

void SGoToWater::Finish()
{
    SetOnWater(AI(), false);
    LeaveToFreeFlight(AI().Flight());
}

void SGoToWater::DescribePhase(int32_t nIgnored, std::ostream& out) const
{
    (void)nIgnored;
    static const char* const kNames[] = {"PH_GOTO"};
    WritePhase(out, m_nPhase, kNames, 1);
}

// ---- the prepared landing ----------------------------------------------------------

void SWaterLanding::Set(const float3& vcPoint, const float3& vcDirection)
{
    m_vcPoint = vcPoint;
    // A zero direction stays zero here and is replaced by +z on the next line, so the approach has
    // a direction to back off along.
    const float3 v = vcDirection * Reciprocal(std::sqrt(LengthSq(vcDirection)));
    m_vcDirection = LengthSq(v) > 0.0f ? v : float3{0.0f, 0.0f, 1.0f};
    m_fAzimuthPrecision = 0.05f;
    m_fTime = 10000.0f;
}

float3 SWaterLanding::ApproachPoint(const float3& vcPoint, const float3& vcDirection, float fDistance, float fHeight)
{
    // Backs off against the landing direction: for a point at the origin, direction +z, distance
    // 2000 and height 300, the approach starts at (0, 300, -2000).
    return {vcPoint.x - vcDirection.x * fDistance, fHeight, vcPoint.z - vcDirection.z * fDistance};
}

float3 SWaterLanding::GlideEnd(const float3& vcPosition, const float3& vcPoint, float fHeight)
{
    // Seven tenths of the way to the point: from z = -1000 towards 0 the glide ends at z = -300,
    // leaving room for the touchdown.
    float3 v = vcPoint * 0.7f + vcPosition * 0.3f;
    v.y = fHeight;
    return v;
}

float3 SWaterLanding::TouchdownEnd(const float3& vcPosition, const float3& vcPoint, float fHeight)
{
    // Two thirds of the way that remains: from z = -300 towards 0 the touchdown path ends at z =
    // -100.
    float3 v = (vcPoint * 2.0f + vcPosition) * (1.0f / 3.0f);
    v.y = fHeight;
    return v;
}

void SWaterLanding::Start()
{
    SManeuver::Start();
    m_nPhase = PH_GOTO_INIT_POS;
    // Cleared so that a repeated landing lays both paths again from its new position.
    m_bGlideStarted = 0;
    m_bTouchdownStarted = 0;
}

void SWaterLanding::Step()
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    const float3 m = flight.m_vcPosition;
    const float3 f = flight.m_vcForward;
    switch (m_nPhase) {
    case PH_GOTO_INIT_POS:
        // Without an approach maneuver the landing still goes on and glides from wherever the
        // aircraft is.
        if (auto* pApproach = dynamic_cast<SGoToLanding*>(ai.FindManeuver(GO_TO_LANDING))) {
            pApproach->Set(ApproachPoint(m_vcPoint, m_vcDirection,
                                         ai.Characteristics().m_fWaterLandingPreparingDistance,
                                         Manual().m_fCruiseHeight),
                           m_vcDirection);
            // Set before the push, so the landing resumes with the glide and does not order the
            // approach again.
            m_nPhase = PH_GLISSADE;
            ai.PushManeuver(pApproach);
            return;
        }
        m_nPhase = PH_GLISSADE;
        break;
    case PH_GLISSADE:
        // The glide is laid once, from the position where the phase begins. Later steps only watch
        // for its end.
        if (!m_bGlideStarted) {
            m_bGlideStarted = 1;
            m_vcGlideEnd = GlideEnd(m, m_vcPoint, ai.Characteristics().m_fWaterLandingLandingHeight);
            flight.Glide(m, m_vcGlideEnd, Manual().m_fSpeed);
        }
        if (IsBehind(m_vcGlideEnd, m, f))
            m_nPhase = PH_LANDING;
        break;
    case PH_LANDING: {
        if (!m_bTouchdownStarted) {
            m_bTouchdownStarted = 1;
            m_vcTouchdownEnd = TouchdownEnd(m, m_vcPoint, ai.PhysParams().m_fWaterHeight);
            flight.Touchdown(m, m_vcTouchdownEnd, Manual().m_fSpeed);
        }
        if (SPlaneControls* pControls = ai.Controls())
            pControls->m_fThrust = flight.m_fThrust;
        const SPlanePhysParams& p = ai.PhysParams();
        // Thrust falls with time down to the minimum: 1.0 with a delta of 0.2 and a step of 0.1
        // becomes 0.98. The controls were given the value from before this cut.
        flight.m_fThrust = std::max(flight.m_fThrust - p.m_fDeltaPropulsion * flight.m_fStep, p.m_fMinPropulsion);
        // Tests the landing point, not the end of the touchdown path, so the aircraft runs on past
        // that end before its speed is set to zero.
        if (IsBehind(m_vcPoint, m, f)) {
            flight.SetSpeed(0.0f);
            m_nPhase = -1;
        }
        break;
    }
    default:
        ai.OrderAwaitingOnWater();
        ai.RaiseSignal(CAirplaneAI::SIGNAL_WATER_LANDING);
        break;
    }
}

void SWaterLanding::Finish()
{
    LeaveToFreeFlight(AI().Flight());
}

void SWaterLanding::DescribePhase(int32_t nIgnored, std::ostream& out) const
{
    (void)nIgnored;
    static const char* const kNames[] = {"PH_GOTO_INIT_POS", "PH_GLISSADE", "PH_LANDING"};
    WritePhase(out, m_nPhase, kNames, 3);
}

// ---- the take-off ------------------------------------------------------------------

void SWaterTakeOff::Start()
{
    SManeuver::Start();
    CAirplaneAI& ai = AI();
    ai.m_bAltitudeGuard = 0;
    m_nPhase = PH_ACCELERATION;
    ai.Flight().Float();
    ai.Flight().m_fSpeed = Manual().m_fSpeed;
}

void SWaterTakeOff::Step()
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    const float3 m = flight.m_vcPosition;
    const float3 f = flight.m_vcForward;
    const float fSpeed = Manual().m_fSpeed;
    switch (m_nPhase) {
    case PH_ACCELERATION:
        m_vcRunEnd = m + f * (fSpeed * kRunSeconds);
        // Kept at the aircraft's own height, so a raised or lowered nose does not tilt the run.
        m_vcRunEnd.y = m.y;
        flight.TakeOffRun(m, m_vcRunEnd, fSpeed);
        // Comes after the run is laid for full speed: the aircraft starts at 10, and HoldSpeed
        // works it up in the next phase.
        flight.SetSpeed(10.0f);
        m_nPhase = PH_PROCESS_ACCELERATION;
        ai.RaiseSignal(CAirplaneAI::START_ENGINES);
        break;
    case PH_PROCESS_ACCELERATION:
        ai.HoldSpeed(fSpeed, 5.0f);
        ai.ThrottleUp();
        // The run ends by place, not by speed: once its end is behind, the climb begins whatever
        // speed has been reached.
        if (IsBehind(m_vcRunEnd, m, f))
            m_nPhase = PH_TAKEOFF;
        break;
    case PH_TAKEOFF:
        // The climb covers the same distance as the landing's approach and ends at cruise height.
        m_vcClimbEnd = m + f * ai.Characteristics().m_fWaterLandingPreparingDistance;
        m_vcClimbEnd.y = Manual().m_fCruiseHeight;
        flight.Transfer(m, m_vcClimbEnd, fSpeed);
        m_nPhase = PH_PROCESS_TAKEOFF;
        break;
    case PH_PROCESS_TAKEOFF:
        if (IsBehind(m_vcClimbEnd, m, f))
            m_nPhase = -1;
        break;
    default:
        ai.Patrol(m);
        ai.RaiseSignal(CAirplaneAI::SIGNAL_WATER_TAKE_OFF);
        break;
    }
}

void SWaterTakeOff::Finish()
{
    LeaveToFreeFlight(AI().Flight());
}

void SWaterTakeOff::DescribePhase(int32_t nIgnored, std::ostream& out) const
{
    (void)nIgnored;
    static const char* const kNames[] = {"PH_ACCELERATION", "PH_PROCESS_ACCELERATION", "PH_TAKEOFF",
                                         "PH_PROCESS_TAKEOFF"};
    WritePhase(out, m_nPhase, kNames, 4);
}

// ---- the forced landing ------------------------------------------------------------

void SCrashWaterLanding::Start()
{
    SManeuver::Start();
    const SFlightController& flight = AI().Flight();
    m_vcStartDirection = flight.m_vcForward;
    m_vcAheadPoint =
        flight.m_vcPosition + flight.m_vcForward * AI().Characteristics().m_fCrashWaterLandingPreparingDistance;
    m_nPhase = 0;
    m_bSpeedReached = 0;
}

void SCrashWaterLanding::Step()
{
    CAirplaneAI& ai = AI();
    switch (m_nPhase) {
    case 0:
        ai.m_bAltitudeGuard = 0;
        m_nPhase = 1;
        // The lift maneuver brings the aircraft down to the landing height. If there is none,
        // settling begins from the present height.
        if (auto* pLift = dynamic_cast<SLift*>(ai.FindManeuver(LIFT))) {
            pLift->Set(ai.Characteristics().m_fCrashWaterLandingLandingHeight, 0.0f, 0.0f);
            ai.PushManeuver(pLift);
        }
        break;
    case 1:
        Settle();
        break;
    case 2:
        RunOut();
        break;
    default:
        ai.OrderAwaiting();
        ai.RaiseSignal(CAirplaneAI::SIGNAL_DIRECT_LANDING);
        break;
    }
}

void SCrashWaterLanding::Settle()
{
    CAirplaneAI& ai = AI();
    // Slow, wings level: the aircraft sinks onto the water.
    ai.HoldSpeed(kSinkSpeed, 5.0f);
    ai.PitchTo(0.0f, 0.05f);
    ai.RollTo(0.0f, 0.05f);
    const SFlightController& flight = ai.Flight();
    // Repeats the slow, level sink on each step until the altitude is below kTouchHeight. What
    // follows therefore runs once, at the change to phase 2.
    if (!(flight.m_fAltitude < kTouchHeight))
        return;
    if (CAirPlane* pAirPlane = ai.GetAirPlane())
        pAirPlane->SetFlightStatePhysical();
    const float3& f = flight.m_vcForward;
    // The nose's own rise is replaced by one taken from the elevation angle: level forward +z at
    // 30 degrees gives (0, 0.5, 1), scaled to about (0, 0.45, 0.89).
    const float fRise = std::sin(ai.Characteristics().m_fCrashWaterLandingElevationAngle) * Length(f);
    const float3 v{f.x, fRise, f.z};
    m_vcPushDirection = v * Reciprocal(Length(v));
    m_bSpeedReached = 0;
    m_nPhase = 2;
}

void SCrashWaterLanding::RunOut()
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    // Worked out again on each step, because HoldSpeed changes the thrust while it slows the
    // aircraft to zero. The push fades with it.
    const float3 vcForce = m_vcPushDirection * flight.m_fThrust;
    if (!m_bSpeedReached) {
        flight.SetPushForce(vcForce, kPushPoint);
        m_bSpeedReached = ai.HoldSpeed(0.0f, 5.0f) ? 1 : 0;
        return;
    }
    // The engines are off: nothing pushes the floating aircraft on.
    flight.m_fThrust = 0.0f;
    flight.SetPushForce({}, kPushPoint);
    m_nPhase = -1;
}

void SCrashWaterLanding::Finish()
{
    // RunOut clears the force only when it completes, so a landing broken off earlier needs this
    // to stop the push.
    AI().Flight().SetPushForce({}, kPushPoint);
}

} // namespace AirplaneAI

// ---- the taxiing aircraft's guns ---------------------------------------------------

void CAirplaneAI::FireAtAttackTarget(AirplaneAI::SGoToWater& taxi)
{
    CAbstractInteractiveObject* pTarget = GetAttackTarget();
    CAirPlane::CPart* pMain = m_pAirPlane ? m_pAirPlane->GetMainPart() : nullptr;
    if (!pTarget || !pMain || pMain->GetAccumulatedState().m_bGunsLoaded == 0)
        return;
    // The taxi maneuver remembers the target its guns were given, so they are aimed again only
    // when the attack target changes.
    const bool bNewTarget = taxi.m_pArmedTarget.Get() != pTarget;
    if (bNewTarget)
        taxi.m_pArmedTarget.Reset(pTarget);
    for (CAirPlaneComponent* pComponent : m_pAirPlane->GetComponents()) {
        auto* pSocket = dynamic_cast<CAirWeaponSocket*>(pComponent);
        // Only gun sockets that hold a weapon take part.
        CWeaponObject* pWeapon = pSocket && pSocket->GetKind() == CAirWeaponSocket::kGun ? pSocket->GetWeapon() : nullptr;
        if (!pWeapon)
            continue;
        if (bNewTarget)
            pWeapon->SetTarget(pTarget, {});
        // A locked gun gets a timer from 0.1 up to 0.15, halfway through the random range 0.125,
        // so the guns do not all fire at the same moment.
        if (pWeapon->IsTargetLocked())
            pSocket->SetFireTimer(0.1f + 0.05f * float(os::Random::Next()) / float(os::Random::kMax));
    }
}
