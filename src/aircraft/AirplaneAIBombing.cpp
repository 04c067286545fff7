// The bomb release operations of the AI and the level bombing attacks.
#include "aircraft/AirplaneAIBombing.h"

#include "aircraft/AirplaneAIBasic.h"
#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/CAirWeaponSocket.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirplaneAI.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Twice the time a fall takes per metre, squared: 2 / g.
constexpr float kTwoOverG = 0.2038736f;
// The inverse of gravity, 1 / 9.81; the 19.62 in the fall formulas is twice gravity.
constexpr float kOneOverG = 0.101936795f;
// Staggered racks release in pairs this far apart.
constexpr float kStaggerStep = 0.3f;

// Searches the part and then its children, stopping at the first one with bombs ready.
bool PartHasBombs(CAirPlane::CPart& part)
{
    if (part.OwnState().m_nBombsReady != 0)
        return true;
    for (CAirPlane::CPart* pChild : part.GetChildParts())
        if (pChild && PartHasBombs(*pChild))
            return true;
    return false;
}

void RequestOnParts(CAirPlane::CPart& part, uint32_t nCount, const StringA& sWeapon)
{
    if (part.OwnState().m_nBombsReady != 0)
        if (SPlaneControls* pControls = part.GetControls()) {
            // The full count is written to each part that has bombs ready; it is not shared out
            // among them. Parts without ready bombs keep their old request, but their children are
            // still visited.
            pControls->m_nBombRequest = nCount;
            pControls->m_sBombWeapon = sWeapon;
        }
    for (CAirPlane::CPart* pChild : part.GetChildParts())
        if (pChild)
            RequestOnParts(*pChild, nCount, sWeapon);
}

CAirWeaponSocket* BombSocket(CAirPlaneComponent* pComponent)
{
    auto* pSocket = dynamic_cast<CAirWeaponSocket*>(pComponent);
    return pSocket && pSocket->GetKind() == CAirWeaponSocket::kBomb ? pSocket : nullptr;
}

// The fall time of a bomb from a height at a vertical speed, as the aims
// reckon it.
float FallTime(float fVerticalSpeed, float fHeight) noexcept
{
    // The later root of the fall equation, with upward speed positive: from 100 up at no vertical
    // speed it gives 4.5 seconds, and climbing at 10 gives 5.6. Taking the height's magnitude lets
    // Aim and Dive pass the difference with opposite signs.
    return (fVerticalSpeed + std::sqrt(fVerticalSpeed * fVerticalSpeed + 19.62f * std::fabs(fHeight))) * 0.1019368f;
}

} // namespace

// ---- the release operations --------------------------------------------------------

bool CAirplaneAI::BombsReady() const
{
    CAirPlane::CPart* pMain = m_pAirPlane ? m_pAirPlane->GetMainPart() : nullptr;
    return pMain && PartHasBombs(*pMain);
}

void CAirplaneAI::RequestBombs(uint32_t nCount, const StringA& sWeapon)
{
    if (CAirPlane::CPart* pMain = m_pAirPlane ? m_pAirPlane->GetMainPart() : nullptr)
        RequestOnParts(*pMain, nCount, sWeapon);
}

void CAirplaneAI::ReleaseBombs(bool bStaggered)
{
    if (!m_pAirPlane)
        return;
    // Bombs leave with the aircraft's motion.
    m_pControls->m_LaunchParams.vcInitialVelocity = m_Flight.m_vcVelocity;
    // The first bomb socket with ready ammunition settles which weapon is dropped; sockets holding
    // another weapon are left out of this release.
    StringA sWeapon;
    uint32_t k = 0;
    for (CAirPlaneComponent* pComponent : m_pAirPlane->GetComponents()) {
        CAirWeaponSocket* pSocket = BombSocket(pComponent);
        CWeaponObject* pWeapon = pSocket ? pSocket->GetWeapon() : nullptr;
        if (!pWeapon || pWeapon->GetReadyAmmoCount() == 0)
            continue;
        if (k == 0)
            sWeapon = pWeapon->GetName();
        else if (pWeapon->GetName() != sWeapon)
            continue;
        // Integer division pairs the sockets: numbers 0 and 1 fire at once, 2 and 3 after 0.3, 4
        // and 5 after 0.6. The timer therefore has to be set before the count goes up.
        if (bStaggered)
            pSocket->SetFireTimer(float(k / 2) * kStaggerStep);
        ++k;
    }
    // The request waits for the end of the loop because it carries the number of sockets found.
    // With none found, earlier requests stay untouched.
    if (k != 0)
        RequestBombs(k, sWeapon);
}

void CAirplaneAI::OpenBombBays()
{
    if (!m_pAirPlane)
        return;
    // Opens the bays of all bomb sockets, whatever their weapon or remaining ammunition.
    for (CAirPlaneComponent* pComponent : m_pAirPlane->GetComponents())
        if (CAirWeaponSocket* pSocket = BombSocket(pComponent))
            pSocket->SetBayRequest(CAirWeaponSocket::kBayOpen);
}

namespace AirplaneAI {

float3 SidePoint(const float3& vcTarget, const float3& vcTargetDirection, const float3& vcForward, float fDistance,
                 float fHeight) noexcept
{
    const float3& d = vcTargetDirection;
    // A sideways vector to the target's direction, turned over if needed to the side the nose
    // points to. For a target heading along z and an aircraft heading along positive x, (-1, 0, 0)
    // becomes (1, 0, 0), and a distance of 500 puts the point 500 to positive x. A target with no
    // direction leaves the vector at zero, and the point lies over the target.
    float3 n{-d.z, d.y, d.x};
    if (Dot(n, vcForward) < 0.0f)
        n = n * -1.0f;
    const float fLength = Length(n);
    if (fLength > 1e-20f)
        n = n * (1.0f / fLength);
    return {vcTarget.x + n.x * fDistance, fHeight, vcTarget.z + n.z * fDistance};
}

float BombThrow(float fPitch, float fSpeed, float fHeight) noexcept
{
    // Positive pitch is nose down, so this is the downward speed, which shortens the fall. At
    // speed 100 from a height of 100, level flight throws a bomb about 452 and a dive of 0.5 about
    // 155. The height must not be negative enough to make the root's argument negative;
    // DiveDistance limits it to 0 beforehand.
    const float s = std::sin(fPitch) * fSpeed;
    return std::cos(fPitch) * fSpeed * (std::sqrt(s * s + 19.62f * fHeight) - s) * kOneOverG;
}

// ---- level runs over a target ------------------------------------------------------

void SBombingTarget::Set(CAbstractInteractiveObject* pTarget, int32_t bSharp)
{
    m_pTarget.Reset(pTarget);
    m_bSharp = bSharp;
    m_fApproachFactor = 4.0f;
    m_fAzimuthPrecision = 0.05f;
    m_fElevationPrecision = 0.05f;
    m_fTime = 10000.0f;
}

CAbstractInteractiveObject* SBombingTarget::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

void SBombingTarget::Start()
{
    SManeuver::Start();
    SetupPathFlight();
    const CAbstractInteractiveObject* pTarget = GetTarget();
    const float d = pTarget ? HorizontalLength(pTarget->GetPosition() - AI().Flight().m_vcPosition) : 0.0f;
    // Too close to the target, the attack first flies out to a side point to gain room. With an
    // aiming distance of 1000 that happens below 1500. Without a target the distance is 0, and
    // Step ends the attack before reading the target.
    m_nPhase = d < 1.5f * AI().Characteristics().m_fBombingPitchAimingDistance ? kSidePoint : kRunIn;
    m_bRun = 0;
    m_vcRunStart = {};
}

void SBombingTarget::Finish()
{
    // Path flight was set up in Start, so the controller is handed back in free flight unless it
    // has already returned to it.
    SFlightController& flight = AI().Flight();
    if (!flight.m_bFreeFlight)
        flight.StartFreeFlight();
}

void SBombingTarget::Step()
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    CAbstractInteractiveObject* pTarget = GetTarget();
    // This check has to stay ahead of the switch, whose cases use the target without testing it.
    // The return leg is exempt because it needs neither target nor bombs; the attack then ends on
    // the following step.
    if (m_nPhase != kReturn && (!pTarget || !ai.BombsReady()))
        m_nPhase = kDone;
    const SFlightController& flight = ai.Flight();
    const float3 m = flight.m_vcPosition;
    const float3 f = flight.m_vcForward;
    const float R = flight.m_fTurnRadius;
    auto* pLeg = dynamic_cast<SGoToTarget*>(ai.FindManeuver(GO_TO_TARGET));
    const auto pushLeg = [&](const float3& vcPoint, float fArrival) {
        // Without a go-to maneuver the leg is skipped, though the phase has already moved on.
        // Clearing the old target first leaves the fixed point as the destination.
        if (!pLeg)
            return;
        pLeg->m_pTarget.Reset();
        pLeg->m_vcFixedPoint = vcPoint;
        pLeg->m_fArrivalDistance = fArrival;
        ai.PushManeuver(pLeg);
    };
    switch (m_nPhase) {
    case kSidePoint: {
        const float3 t = pTarget->GetPosition();
        // The next phase is set before the leg is pushed, so the attack continues there when it
        // steps again after the leg. The same order is used for the other legs.
        m_nPhase = kRunIn;
        pushLeg(SidePoint(t, pTarget->GetDirection(), f, 2.0f * R + c.m_fBombingPitchAimingDistance,
                          c.m_fBombingInitialHight),
                R);
        break;
    }
    case kRunIn: {
        const float3 t = pTarget->GetPosition();
        m_nPhase = kBombRun;
        // The leg is aimed above the target, but its arrival distance ends it one aiming distance
        // short, which is where the bomb run takes over.
        pushLeg({t.x, c.m_fBombingInitialHight, t.z}, c.m_fBombingPitchAimingDistance);
        break;
    }
    case kBombRun:
        BombRun(*pTarget);
        break;
    case kRunOut:
        m_nPhase = kReturn;
        pushLeg(m + f * 150.0f, 10.0f);
        ai.Flight().m_fClimbRate = 0.0f;
        break;
    case kReturn:
        m_nPhase = kSidePoint;
        // Heads one turn radius further on at the attack height, after which the side point opens
        // a new pass.
        pushLeg({m.x + f.x * R, c.m_fBombingInitialHight, m.z + f.z * R}, 10.0f);
        break;
    default:
        m_bFinished = 1;
        ai.RaiseSignal(CAirplaneAI::SIGNAL_BOMBING);
        break;
    }
}

void SBombingTarget::BombRun(const CAbstractInteractiveObject& target)
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    const float Hc = ai.Characteristics().m_fBombingCriticalHight;
    const float3 m = flight.m_vcPosition;
    const float3 t = target.GetPosition();
    // Fall time from the critical height, about 3.2 seconds for 50. A negative height counts as 0,
    // which keeps the root defined.
    const float tc = std::sqrt(std::fmax(Hc, 0.0f) * kTwoOverG);
    // The point at sea level where the target will be after that fall, if it keeps its velocity.
    const float3 A = float3{t.x, 0.0f, t.z} + target.GetVelocity() * tc;
    // A zero vector means that no run has begun; the start is recorded once and cleared again at
    // release.
    if (m_vcRunStart == float3{})
        m_vcRunStart = m;
    // The descent ends at the critical height halfway between the start of the run and the lead
    // point, leaving the second half for level flight.
    const float3 C{(m_vcRunStart.x + A.x) * 0.5f, Hc, (m_vcRunStart.z + A.z) * 0.5f};
    if (!m_bRun) {
        m_bRun = 1;
        m_fRunLength = HorizontalLength(C - m_vcRunStart);
        const float3 h = FlatUnit(flight.m_vcForward);
        const float e = HorizontalLength(C - m);
        // The curve is created once per run. It first ends straight ahead along the nose, at the
        // distance of the halfway point; the blending below then pulls that end toward the
        // target's side.
        flight.Transfer(m, {m.x + h.x * e, Hc, m.z + h.z * e}, Manual().m_fSpeed);
    }
    // The end of the descent follows the moving target.
    float3 T = m_vcRunStart + FlatUnit(C - m_vcRunStart) * m_fRunLength;
    T.y = Hc;
    // Moves the end of the curve by one hundredth of the gap per step, so the path bends without a
    // jump. After 100 steps with a steady goal, about 37 percent of the gap is left. The rate
    // depends on the number of steps, not on time.
    flight.m_Curve.m_vcTo = flight.m_Curve.m_vcTo * 0.99f + T * 0.01f;
    const float fDrop = m.y - A.y;
    // At or below the lead point's height there is no fall to reckon, and the division below would
    // be by zero or by an undefined root.
    if (fDrop <= 0.0f)
        return;
    // Compares the speed a bomb needs to cover the remaining distance during its fall with the
    // manual's speed. From 50 up at speed 100, it reaches once the target is nearer than about
    // 319.
    const bool bReaches = HorizontalLength(A - m) / std::sqrt(fDrop * kTwoOverG) < Manual().m_fSpeed;
    // The end of the descent must also lie behind the nose, so nothing is dropped while still
    // descending toward it.
    if (bReaches && Dot(T - m, flight.m_vcForward) < 0.0f) {
        ai.DropBombsStaggered();
        // Clearing both run values makes the next pass record a new start and build a new curve.
        m_bRun = 0;
        m_vcRunStart = {};
        m_nPhase = kRunOut;
    }
}

// ---- the pitch-aimed attack -------------------------------------------------------

void SBombing::SetTarget(CAbstractInteractiveObject* pTarget, float fAzimuthPrecision, float fElevationPrecision,
                         float fTime)
{
    m_pTarget.Reset(pTarget);
    // Leaves point mode, so that the target's position is used and not a point set earlier.
    m_nPointMode = 0;
    m_fAzimuthPrecision = fAzimuthPrecision;
    m_fElevationPrecision = fElevationPrecision;
    m_fTime = fTime;
}

CAbstractInteractiveObject* SBombing::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

void SBombing::Start()
{
    SManeuver::Start();
    m_nPhase = kClimb;
}

void SBombing::Step()
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    CAbstractInteractiveObject* pTarget = GetTarget();
    // Either a point or a living reference to a target will do, but bombs are needed in both
    // cases. Since each release leads back to the climb, this is also what ends the repeated
    // passes.
    if (!((m_nPointMode || pTarget) && ai.BombsReady()))
        m_nPhase = kDone;
    const float3 vcAim = !m_nPointMode && pTarget ? pTarget->GetPosition() : m_vcPoint;
    switch (m_nPhase) {
    case kClimb:
        m_nPhase = kOpenOut;
        ai.PushLift(c.m_fBombingInitialHight);
        ai.m_bAltitudeGuard = 0;
        break;
    case kOpenOut:
        // Flies straight on until there is at least the aiming distance to work with, so the aim
        // starts far enough out to line up.
        if (HorizontalLength(vcAim - ai.Flight().m_vcPosition) >= c.m_fBombingPitchAimingDistance) {
            m_nPhase = kAim;
        } else {
            ai.FlyStraightOn(10.0f);
        }
        break;
    case kAim:
        Aim(pTarget);
        break;
    default:
        m_bFinished = 1;
        ai.RaiseSignal(CAirplaneAI::SIGNAL_BOMBING);
        ai.Patrol(ai.Flight().m_vcPosition);
        break;
    }
}

void SBombing::Aim(const CAbstractInteractiveObject* pTarget)
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    const SFlightController& flight = ai.Flight();
    const float3 m = flight.m_vcPosition;
    const bool bTarget = !m_nPointMode && pTarget;
    const float3 vcAim = bTarget ? pTarget->GetPosition() : m_vcPoint;
    // Where the target will be when a bomb released now comes down.
    const float t = FallTime(flight.m_vcVelocity.y, m.y - vcAim.y);
    const float3 vcLead = vcAim + (bTarget ? pTarget->GetVelocity() * t : float3{});
    const float3 r = vcLead - m;
    const float d = HorizontalLength(r);
    ai.TurnTowards(vcLead, m_fAzimuthPrecision);
    if (d >= c.m_fBombingPitchAimingDistance) {
        ai.PitchTo(0.0f, 0.05f);
    } else {
        // Nose down toward the lead point (a positive pitch lowers the nose).
        ai.PitchTo(std::atan2(-r.y, d), m_fAzimuthPrecision);
        const float fCos = Dot(flight.m_vcForward, Normalize(r));
        // The cosine is limited because rounding can push it just above 1, where acos gives NaN
        // and the release test would fail with the nose exactly on the point. Angle and distance
        // must both be small enough.
        if (std::acos(std::clamp(fCos, -1.0f, 1.0f)) < kReleaseAngle && d < kReleaseDistance) {
            ai.RequestBombs(1, StringA());
            m_nPhase = kClimb;
        }
    }
    // Breaks off below the critical height whether or not a bomb was released.
    if (flight.m_fAltitude < c.m_fBombingCriticalHight)
        m_nPhase = kClimb;
}

// ---- shallow dives on a point ------------------------------------------------------

void SBombingPoint::Set(const float3& vcPoint, int32_t bSharp)
{
    m_vcPoint = vcPoint;
    m_bSharp = bSharp;
    m_fAzimuthPrecision = 0.05f;
    m_fElevationPrecision = 0.05f;
    // Start does not touch the phase, so this is what makes a new attack begin with the climb.
    m_nPhase = kClimb;
}

float SBombingPoint::DiveDistance() const
{
    const SPlaneCharacteristics& c = AI().Characteristics();
    const float theta = c.m_fBombingMinPitch;
    const float fTan = std::tan(theta);
    // A dive angle with no tangent (refused at load) leaves only the throw.
    const float fAiming = std::fabs(fTan) > 1e-6f && std::isfinite(fTan)
                              ? (c.m_fBombingInitialHight - c.m_fBombingCriticalHight) *
                                    c.m_fBombingPitchAimingCoefficient / fTan
                              : 0.0f;
    // The distance covered while descending between the two heights, plus the bomb's throw. From
    // 500 down to 100 at a pitch of 0.5 with a coefficient of 1, the descent takes 732; at speed
    // 100 the throw adds 155, making 887.
    return fAiming + BombThrow(theta, Manual().m_fSpeed, std::fmax(c.m_fBombingCriticalHight, 0.0f));
}

void SBombingPoint::Start()
{
    SManeuver::Start();
    // Fixed for the whole attack; a later change of the manual's speed does not alter it.
    m_fDiveDistance = DiveDistance();
}

void SBombingPoint::Step()
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    if (!ai.BombsReady())
        m_nPhase = kDone;
    const float d = HorizontalLength(m_vcPoint - ai.Flight().m_vcPosition);
    switch (m_nPhase) {
    case kClimb:
        m_nPhase = kOpenOut;
        ai.PushLift(c.m_fBombingInitialHight);
        ai.m_bAltitudeGuard = 0;
        break;
    case kOpenOut:
        if (d >= c.m_fBombingPitchAimingDistance) {
            m_nPhase = kApproach;
        } else {
            ai.FlyStraightOn(5.0f);
        }
        break;
    case kApproach: {
        const bool bAligned = ai.TurnTowards(m_vcPoint, m_fAzimuthPrecision);
        ai.HoldSpeed(Manual().m_fSpeed, 5.0f);
        ai.PitchTo(0.0f, 0.5f);
        // Reaching the dive distance before moving on to the dive means there is too little room
        // left, so the pass starts again, even if the nose is aligned by then.
        if (d < m_fDiveDistance)
            m_nPhase = kClimb;
        else if (bAligned)
            m_nPhase = kDive;
        break;
    }
    case kDive:
        Dive();
        break;
    default:
        m_bFinished = 1;
        ai.RaiseSignal(CAirplaneAI::SIGNAL_BOMBING);
        ai.Patrol(ai.Flight().m_vcPosition);
        break;
    }
}

void SBombingPoint::Dive()
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    const SFlightController& flight = ai.Flight();
    const float3 r = m_vcPoint - flight.m_vcPosition;
    const float3 v = flight.m_vcVelocity;
    const float t = FallTime(v.y, r.y);
    // The offset from the aircraft at which a bomb released now would come down; the second
    // coordinate holds z.
    const float2 vcImpact{v.x * t, v.z * t};
    ai.TurnTowards(m_vcPoint, m_fAzimuthPrecision);
    ai.HoldSpeed(Manual().m_fSpeed, 5.0f);
    const float d = HorizontalLength(r);
    bool bReached = false;
    // Stays level until the dive distance is reached. The release test below applies here too, so
    // a bomb can leave in level flight if its fall already ends near the point.
    if (d >= m_fDiveDistance) {
        bReached = ai.PitchTo(0.0f, m_fElevationPrecision);
    } else {
        bReached = ai.PitchTo(c.m_fBombingMinPitch - m_fElevationPrecision, m_fElevationPrecision);
        // More than 1 radian, about 57 degrees, off the nose means the point is being passed; the
        // pass is given up before anything can be released.
        if (std::fabs(SignedHorizontalAngle(flight.m_vcForward, Normalize(r))) > 1.0f) {
            m_nPhase = kClimb;
            return;
        }
    }
    const float fHitRadius = c.m_fBombingHitSpot * (m_bSharp ? c.m_fBombingHomingSpotCoefficient : 1.0f);
    // The gap between the point and the reckoned impact: a point 400 ahead and a fall of 390 miss
    // by 10, which counts as a hit for any radius above that.
    const float fMiss = std::hypot(r.x - vcImpact.x, r.z - vcImpact.y);
    if (bReached && fMiss < fHitRadius) {
        if (SPlaneControls* pControls = ai.Controls()) {
            // The launch parameters are filled in before the bombs are requested, so they already
            // hold this release's velocity and guidance point when the request is made.
            pControls->m_LaunchParams.vcInitialVelocity = v;
            pControls->m_LaunchParams.dwGuidance = uint32_t(m_bSharp);
            pControls->m_LaunchParams.vcGuidancePoint = m_vcPoint;
        }
        ai.RequestBombs(1, StringA());
        m_nPhase = kClimb;
    }
    if (flight.m_fAltitude < c.m_fBombingCriticalHight)
        m_nPhase = kClimb;
}

} // namespace AirplaneAI
