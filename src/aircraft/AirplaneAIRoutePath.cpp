// The path-flight routes (two circles and a tangent, pursuit of a target or
// a point) and the patrols that push the routes.
#include "aircraft/AirplaneAIRoute.h"

#include "aircraft/CAirplaneAI.h"
#include "platform/os/Random.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>
#include <cmath>

namespace AirplaneAI {

namespace {

constexpr float kKeptTime = 10000.0f;

float2 XZ(const float3& v)
{
    return {v.x, v.z};
}

float Dot2(const float2& a, const float2& b)
{
    return a.x * b.x + a.y * b.y;
}

// The vertical component of a x b for horizontal vectors.
float CrossY(const float3& a, const float3& b)
{
    return a.z * b.x - a.x * b.z;
}

float FlatDistance(const float3& a, const float3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Behind the aircraft: the offset to the point against the nose, in x and z.
bool IsBehind(const float2& vcPoint, const SFlightController& flight)
{
    return Dot2(vcPoint - XZ(flight.m_vcPosition), XZ(flight.m_vcForward)) < 0.0f;
}

float RandomSide()
{
    return 1.0f - 2.0f * float(os::Random::Next() % 2);
}

bool IsZero(const float3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

// ---- two circles and a tangent -----------------------------------------------------

void SGoToLanding::Set(const float3& vcDestination, const float3& vcArrival)
{
    m_vcDestination = vcDestination;
    m_vcArrival = vcArrival;
}

void SGoToLanding::Start()
{
    SManeuver::Start();
    m_nPhase = PH_MOVE_TO_SOURCE_CIRCLE;
    SetupPathFlight();
    AI().Flight().FlyStraight();
    const float s1 = RandomSide();
    const float s2 = RandomSide();
    Plan(s1, s2);
}

void SGoToLanding::Plan(float fSourceSide, float fTargetSide)
{
    const SFlightController& flight = AI().Flight();
    const float2 f = Normalize(XZ(flight.m_vcForward));
    const float2 b = Normalize(XZ(m_vcArrival));
    const float R = flight.m_fTurnRadius;
    const float2 vcPosition = XZ(flight.m_vcPosition);
    m_vcTargetCentre = XZ(m_vcDestination) + float2{b.y, -b.x} * (R * fTargetSide);
    // Lead out straight until the circles stand apart, but not for ever.
    float fLength = 0.0f;
    for (;;) {
        m_vcSourceCentre = vcPosition + f * fLength + float2{f.y, -f.x} * (R * fSourceSide);
        if (Length(m_vcTargetCentre - m_vcSourceCentre) > 2.0f * R || fLength >= 4.0f * R || !(R > 0.0f))
            break;
        fLength = std::min(fLength + 0.3f * R, 4.0f * R);
    }
    m_vcLeadOutEnd = vcPosition + f * fLength;
    m_bExitAhead = 0;
    TangentPoints(m_vcSourceCentre, m_vcTargetCentre, R, fSourceSide, fTargetSide, m_vcExit, m_vcEntry);
}

void SGoToLanding::TangentPoints(const float2& vcSource, const float2& vcTarget, float r, float fSourceSide,
                                 float fTargetSide, float2& vcExit, float2& vcEntry) noexcept
{
    const float2 d = vcTarget - vcSource;
    const float2 c = Normalize(d);
    const float2 n{-c.y, c.x};
    if (fSourceSide * fTargetSide > 0.0f) {
        // Both turns the same way: the outer tangent on the turns' side.
        const float2 k = n * (fSourceSide > 0.0f ? r : -r);
        vcExit = vcSource + k;
        vcEntry = vcTarget + k;
        return;
    }
    // The crossing tangent through the middle. Circles that overlap have
    // none: the ratio is held at 1, and the path runs through the centres'
    // line instead of producing no number.
    const float h = 0.5f * Length(d);
    const float fRatio = h > 0.0f ? std::min(r / h, 1.0f) : 1.0f;
    const float g = std::asin(std::max(fRatio, -1.0f));
    const float fCos = r * std::cos(g);
    const float fSin = r * std::sin(g);
    const float fSide = fSourceSide > 0.0f && fTargetSide < 0.0f ? 1.0f : -1.0f;
    vcExit = vcSource + c * fSin + n * (fCos * fSide);
    vcEntry = vcTarget - c * fSin - n * (fCos * fSide);
}

void SGoToLanding::Step()
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    const float2 vcPosition = XZ(flight.m_vcPosition);
    const float2 vcForward = XZ(flight.m_vcForward);
    switch (m_nPhase) {
    case PH_MOVE_TO_SOURCE_CIRCLE:
        flight.FlyStraight();
        if (IsBehind(m_vcLeadOutEnd, flight))
            m_nPhase = PH_MOVE_BY_SOURCE_CIRCLE;
        break;
    case PH_MOVE_BY_SOURCE_CIRCLE: {
        flight.TurnTo({m_vcSourceCentre.x, flight.m_vcPosition.y, m_vcSourceCentre.y});
        const float2 vcToExit = m_vcExit - m_vcSourceCentre;
        const float2 vcToSelf = vcPosition - m_vcSourceCentre;
        // Started just past the exit, the circle is flown round first.
        if (Dot2(vcToExit, vcForward) >= 0.0f)
            m_bExitAhead = 1;
        else if (m_bExitAhead && Dot2(Normalize(vcToSelf), Normalize(vcToExit)) > 0.9f)
            m_nPhase = PH_MOVE_TO_TARGET_CIRCLE;
        break;
    }
    case PH_MOVE_TO_TARGET_CIRCLE:
        flight.FlyStraight();
        if (IsBehind(m_vcEntry, flight))
            m_nPhase = PH_MOVE_BY_TARGET_CIRCLE;
        break;
    case PH_MOVE_BY_TARGET_CIRCLE: {
        flight.TurnTo({m_vcTargetCentre.x, flight.m_vcPosition.y, m_vcTargetCentre.y});
        const float2 vcArrival = XZ(m_vcArrival);
        if (Dot2(vcArrival, vcPosition - m_vcTargetCentre) > 0.0f && Dot2(vcForward, vcArrival) > 0.9f &&
            IsBehind(XZ(m_vcDestination), flight))
            m_nPhase = -1;
        break;
    }
    default:
        CompleteRoute(*this);
        break;
    }
}

void SGoToLanding::DescribePhase(int32_t nIgnored, std::ostream& out) const
{
    (void)nIgnored;
    static const char* const kNames[] = {"PH_MOVE_TO_SOURCE_CIRCLE", "PH_MOVE_BY_SOURCE_CIRCLE",
                                         "PH_MOVE_TO_TARGET_CIRCLE", "PH_MOVE_BY_TARGET_CIRCLE"};
    WritePhase(out, m_nPhase, kNames, 4);
}

// ---- after a target, or to a point -------------------------------------------------

CAbstractInteractiveObject* SGoToTarget::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

bool SGoToTarget::HasFixedPoint() const noexcept
{
    return !IsZero(m_vcFixedPoint);
}

void SGoToTarget::Start()
{
    SManeuver::Start();
    m_nPhase = HasFixedPoint() ? PH_AIMING : PH_APPROACH;
    m_fSide = 0.0f;
    SetupPathFlight();
    AI().Flight().FlyStraight();
}

float3 SGoToTarget::AimPoint(CAbstractInteractiveObject* pTarget) const
{
    if (HasFixedPoint())
        return m_vcFixedPoint;
    if (!pTarget)
        return AI().Flight().m_vcPosition;
    // Lead the target by where it will be, bending the lead with its turn.
    const float3 v = pTarget->GetVelocity();
    const float3 u = Normalize(v);
    float3 d = pTarget->GetDirection();
    if (Dot(d, u) < 0.0f)
        d = -d;
    const float s = std::clamp(CrossY(d, u), -1.0f, 1.0f);
    const float3 vcLead = Transform(d, RotationMatrixFromAngles(1.5f * std::asin(s), 0.0f, 0.0f));
    return pTarget->GetPosition() + vcLead * (Length(v) * (Manual().m_fCruiseHeight * 0.0135f));
}

void SGoToTarget::Steer(const float3& vcAim)
{
    SFlightController& flight = AI().Flight();
    const float3 u = FlatUnit(vcAim - flight.m_vcPosition);
    const float c = Dot(u, flight.m_vcForward);
    const float s = CrossY(u, flight.m_vcForward);
    const bool bDamped = flight.m_eMode == FM_STRAIGHT_DAMPED && !flight.m_bFreeFlight;
    if ((std::fabs(s) < 0.01f && c > 0.0f) || (bDamped && std::fabs(s) < 0.03f && c > 0.0f)) {
        flight.FlyStraightDamped();
        return;
    }
    // The turn centre one radius beside the aircraft, on the aim's side.
    const float3 f = FlatUnit(flight.m_vcForward);
    const float3 vcSide{-f.z, 0.0f, f.x};
    flight.LevelTurnTo(flight.m_vcPosition + vcSide * (Sign(s) * flight.m_fTurnRadius), s);
}

void SGoToTarget::Step()
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    CAbstractInteractiveObject* pTarget = GetTarget();
    const float R = flight.m_fTurnRadius;
    if (!HasFixedPoint() && !pTarget)
        m_nPhase = -1;
    else if (HasFixedPoint())
        // A point on the sea is flown over, not into.
        flight.m_fTargetHeight = std::max(m_vcFixedPoint.y, Manual().m_fMinHeight);

    if (m_nPhase == PH_AIMING) {
        float3 vcAim = AimPoint(pTarget);
        if (pTarget && !HasFixedPoint()) {
            const float3 vcDirection = FlatUnit(pTarget->GetDirection());
            const float3 vcAway = FlatUnit(flight.m_vcPosition - vcAim);
            if (FlatDistance(vcAim, flight.m_vcPosition) > 2.0f * R &&
                Dot(vcAim - flight.m_vcPosition, flight.m_vcForward) > 0.0f && Dot(vcAway, vcDirection) < 0.9f) {
                // Close in from the target's side, the side chosen once.
                if (m_fSide == 0.0f)
                    m_fSide = Sign(CrossY(flight.m_vcForward, vcDirection));
                vcAim = vcAim + float3{vcDirection.z, 0.0f, -vcDirection.x} * (R * m_fSide);
            }
        }
        Steer(vcAim);
        if (FlatDistance(vcAim, flight.m_vcPosition) < m_fArrivalDistance)
            m_nPhase = -1;
    } else if (m_nPhase == PH_APPROACH) {
        const float3 vcAim = pTarget ? pTarget->GetPosition() + pTarget->GetDirection() * (6.0f * R)
                                     : flight.m_vcPosition;
        Steer(vcAim);
        if (FlatDistance(vcAim, flight.m_vcPosition) < R)
            m_nPhase = PH_AIMING;
    }
    if (m_nPhase == -1)
        CompleteRoute(*this);
}

void SGoToTarget::DescribePhase(int32_t nIgnored, std::ostream& out) const
{
    (void)nIgnored;
    static const char* const kNames[] = {"PH_AIMING", "PH_APPROACH"};
    WritePhase(out, m_nPhase, kNames, 2);
}

// ---- patrols -----------------------------------------------------------------------

void SPatrol::Step()
{
    auto* pGoTo = dynamic_cast<SGoTo*>(AI().FindManeuver(GO_TO));
    if (!pGoTo)
        return;
    // A leg of up to 500 m in any direction, arriving outward.
    const float r = float(os::Random::Next()) * 0.0152592547f;
    const float t = float(os::Random::Next()) * 0.000191753454f - 3.14159265f;
    const float3 vcOffset{r * std::sin(t), 0.0f, r * std::cos(t)};
    // A centre on the sea (a ship, a catapult) is patrolled above, not at.
    float3 vcDestination = m_vcCentre + vcOffset;
    vcDestination.y = std::max(vcDestination.y, Manual().m_fMinHeight);
    pGoTo->Set(vcDestination, Normalize(vcOffset), kKeptTime);
    AI().PushManeuver(pGoTo);
}

void SPatrolPoints::Start()
{
    SManeuver::Start();
    SetupPathFlight();
    AI().m_bAltitudeGuard = 1;
    m_bLoop = 0;
    m_nNext = 0;
}

void SPatrolPoints::Step()
{
    CAirplaneAI& ai = AI();
    if (m_nNext >= int32_t(m_vecWaypoints.GetSize())) {
        // Round again; with no point to go to, or once done, patrol here.
        if (!m_bLoop || m_vecWaypoints.IsEmpty()) {
            ai.Patrol(ai.Flight().m_vcPosition);
            return;
        }
        m_nNext = 0;
    }
    auto* pLeg = dynamic_cast<SGoToTarget*>(ai.FindManeuver(GO_TO_TARGET));
    if (!pLeg)
        return;
    pLeg->m_vcFixedPoint = m_vecWaypoints[uint32_t(m_nNext++)];
    pLeg->m_fArrivalDistance = ai.Flight().m_fTurnRadius;
    ai.PushManeuver(pLeg);
}

} // namespace AirplaneAI
