/*
 * Flies torpedo attacks as phase machines: a Step finds the target, takes the vector r from the
 * aircraft to the aim point, and carries out the current phase. A phase either moves on by itself
 * or first sets the next phase and then orders a leg, so the attack picks up in the right place.
 * The beam attack and its variant share the approach, the run and the ending, while the quick
 * pattern has its own run and leaves the way in to LowApproach. A lost ship or an empty torpedo
 * count sends the machine to its done phase, which signals and patrols.
 */
#include "aircraft/AirplaneAITorpedo.h"

#include "aircraft/CAirplaneAI.h"
#include "world/CAbstractInteractiveObject.h"

#include <cmath>

namespace AirplaneAI {

namespace {

// The lead on a moving ship over a run of d: its mean velocity laid flat.
float3 Lead(const CAbstractInteractiveObject* pTarget, float d)
{
    // The factor 0.05 stands for travel time per unit of distance: a run of 400 gives 20, so a
    // ship moving at (5, 0, 0) is led by (100, 0, 0).
    if (!pTarget)
        return {};
    const float3 v = pTarget->GetAvgVelocity() * (0.05f * d);
    return {v.x, 0.0f, v.z};
}

// The forward axis of an object laid flat.
float3 FlatForward(const CAbstractInteractiveObject& object)
{
    const float3 t = object.GetWorldMatrix().Row(2);
    return {t.x, 0.0f, t.z};
}

} // namespace

// ---- the beam attack ---------------------------------------------------------------

void STorpeding::SetTarget(CAbstractInteractiveObject* pTarget)
{
    m_pTarget.Reset(pTarget);
    // The flag stays set when the ship is lost, which is how Step tells a vanished target from an
    // attack on a point.
    m_bTargetMode = 1;
    m_fAzimuthPrecision = 0.025f;
    m_fTime = 10000.0f;
}

void STorpeding::Set(const float3& vcPoint)
{
    m_vcPoint = vcPoint;
    m_pTarget.Reset();
    m_bTargetMode = 0;
    m_fAzimuthPrecision = 0.025f;
    m_fTime = 10000.0f;
}

CAbstractInteractiveObject* STorpeding::GetTarget() const
{
    // Null comes back both for a lost object and for one of another type, so callers have to check
    // it.
    return dynamic_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

void STorpeding::Start()
{
    SManeuver::Start();
    m_nPhase = kApproach;
}

// With the ship lost this falls back on m_vcPoint. Step still calls it then, but the done phase
// makes no use of the result.
float3 STorpeding::Aim(const CAbstractInteractiveObject* pTarget) const
{
    // The ship's place in the world plus the world's origin offset: game
    // coordinates, as the controller flies in.
    return m_bTargetMode && pTarget ? pTarget->GetPosition() : m_vcPoint;
}

void STorpeding::OrderApproach(const CAbstractInteractiveObject* pTarget, const float3& r)
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    float3 vcDestination;
    float3 vcArrival;
    if (m_bTargetMode && pTarget) {
        const float3 t = FlatForward(*pTarget);
        // s is square to the ship's course and is flipped to point the way the aircraft is going,
        // so the approach stays on the aircraft's own side. For a ship heading (0, 0, 1) and r =
        // (-500, 0, 0), s turns from (1, 0, 0) to (-1, 0, 0), and the destination lies on the +x
        // side.
        float3 s{t.z, 0.0f, -t.x};
        if (s.x * r.x + s.z * r.z < 0.0f)
            s = s * -1.0f;
        // At rest the controller's speed says nothing of the time to get
        // there: the manual's speed does, and without one the ship is taken
        // where it is now.
        float fSpeed = ai.Flight().m_fForwardSpeed;
        if (!(fSpeed > 1e-3f))
            fSpeed = Manual().m_fSpeed;
        // With a coefficient of 1, a speed of 50 and a distance of 1000, the ship is carried 20
        // time units forward along its mean velocity.
        const float fTime = fSpeed > 1e-3f ? c.m_fTorpedingTimeCoefficient / fSpeed * Length(r) : 0.0f;
        vcDestination = Aim(pTarget) + pTarget->GetAvgVelocity() * fTime - s * c.m_fTorpedingContactDistance;
        vcArrival = s;
    } else {
        const float fLength = Length(r);
        // Exactly over the point r has no direction, so the nose gives one. An aircraft already
        // nearer than the contact distance is sent back: at 300 with a contact distance of 1000,
        // the destination is 700 behind it.
        const float3 u = fLength > 1e-6f ? r * (1.0f / fLength) : ai.Flight().m_vcForward;
        vcDestination = m_vcPoint - u * c.m_fTorpedingContactDistance;
        vcArrival = u;
    }
    ai.GoTo(false, vcDestination, vcArrival);
}

void STorpeding::Run(const CAbstractInteractiveObject* pTarget, const float3& r, float fLevelTolerance)
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    const float d = Length(r);
    const float3 L = m_bTargetMode ? Lead(pTarget, d) : float3{};
    // Turning and levelling are both called before the test, because inside the && a failed turn
    // would skip the levelling for that step.
    const bool bAligned = ai.TurnTowards(Aim(pTarget) + L, m_fAzimuthPrecision);
    const bool bLevel = ai.HoldLevel(fLevelTolerance);
    // Equal counts mean that as many bays are open as there are torpedoes ready. Until then the
    // run goes on without launching.
    const bool bBaysOpen = ai.TorpedoesReady() == ai.TorpedoBaysOpen();
    // The launch is tested before the abandon limits, so a run that is lined up with open bays
    // still launches inside the minimum distance.
    if (bAligned && bLevel && bBaysOpen && d < c.m_fTorpedingMaxCriticalDistance) {
        ai.RequestTorpedoLaunch();
        ai.SetTorpedoBays(false);
        m_nPhase = kApproach;
    } else if (std::fabs(SignedHorizontalAngle(ai.Flight().m_vcForward, r + L)) > c.m_fTorpedingTakingSector ||
               d < c.m_fTorpedingMinCriticalDistance) {
        // An abandoned run closes the bays and goes back to phase 0 just as a launch does, so the
        // next Step sets up a new approach while torpedoes remain.
        ai.SetTorpedoBays(false);
        m_nPhase = kApproach;
    } else if (ai.Flight().m_fAltitude < c.m_fTorpedingCriticalHight) {
        ai.PushLift(c.m_fTorpedingAttackHight);
    }
}

void STorpeding::EndAttack()
{
    CAirplaneAI& ai = AI();
    m_bFinished = 1;
    ai.RaiseSignal(CAirplaneAI::SIGNAL_TORPEDO);
    ai.Patrol(ai.Flight().m_vcPosition);
}

void STorpeding::Step()
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    CAbstractInteractiveObject* pTarget = GetTarget();
    // Checked ahead of the switch, so the attack ends from whichever phase it is in.
    if (ai.TorpedoesReady() == 0 || (m_bTargetMode && !pTarget))
        m_nPhase = kDone;
    const float3 r = Aim(pTarget) - ai.Flight().m_vcPosition;
    switch (m_nPhase) {
    case kApproach:
        // The guard is on for the approach leg and off from the descent through the low run, so a
        // repeated attack has to switch it on again here.
        ai.m_bAltitudeGuard = 1;
        m_nPhase = kDescend;
        OrderApproach(pTarget, r);
        break;
    case kDescend:
        ai.m_bAltitudeGuard = 0;
        // A point attack descends at once. A ship must lie within the taking sector of the nose,
        // or a new approach is computed from where both are now.
        if (!m_bTargetMode ||
            std::fabs(SignedHorizontalAngle(ai.Flight().m_vcForward, r)) < c.m_fTorpedingTakingSector) {
            m_nPhase = kOpenBays;
            ai.PushLift(c.m_fTorpedingAttackHight);
        } else {
            m_nPhase = kApproach;
        }
        break;
    case kOpenBays:
        ai.SetTorpedoBays(true);
        m_nPhase = kRun;
        break;
    case kRun:
        Run(pTarget, r, 1.0f);
        break;
    default:
        EndAttack();
        break;
    }
}

// ---- the variant along the ship's course -------------------------------------------

void STorpeding2::Step()
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    CAbstractInteractiveObject* pTarget = GetTarget();
    if (ai.TorpedoesReady() == 0 || (m_bTargetMode && !pTarget))
        m_nPhase = kDone;
    const float3 r = Aim(pTarget) - ai.Flight().m_vcPosition;
    switch (m_nPhase) {
    case kJoinCourse:
        ai.m_bAltitudeGuard = 1;
        m_nPhase = kApproachLeg;
        // In point mode there is no course to join, so this step orders nothing and the approach
        // leg follows.
        if (m_bTargetMode && pTarget)
            ai.SetCourse(false, FlatForward(*pTarget), Aim(pTarget));
        break;
    case kApproachLeg:
        m_nPhase = kStraightLeg;
        OrderApproach(pTarget, r);
        break;
    case kStraightLeg:
        m_nPhase = kCheck;
        // Half the contact distance is flown straight before the check: 500 for a contact distance
        // of 1000.
        ai.Forward(c.m_fTorpedingContactDistance * 0.5f, 0.0f, 0.0f, 0.0f, m_fAzimuthPrecision, false);
        break;
    case kCheck:
        ai.m_bAltitudeGuard = 0;
        if (!m_bTargetMode ||
            std::fabs(SignedHorizontalAngle(ai.Flight().m_vcForward, r)) < c.m_fTorpedingTakingSector) {
            m_nPhase = kOpen;
            ai.PushLift(c.m_fTorpedingAttackHight);
        } else {
            // Missing the sector repeats the whole way in, from joining the course, not just the
            // last leg.
            m_nPhase = kJoinCourse;
        }
        break;
    case kOpen:
        ai.SetTorpedoBays(true);
        m_nPhase = kRun2;
        break;
    case kRun2:
        // A launch or an abandoned run starts over at joining the course
        // (the beam attack's approach has the same number).
        Run(pTarget, r, 0.5f);
        break;
    default:
        EndAttack();
        break;
    }
}

// ---- the quick pattern -------------------------------------------------------------

void SFastTorpeding::SetRadii(float fFirstRadius, float fFireRadius, float fSecondRadius, float fAzimuthPrecision)
{
    // Each value falls back on its own: radii of 0, 600 and 0 with precision 0 keep 600 as the
    // fire radius and take the other three from the aircraft.
    const SPlaneCharacteristics& c = AI().Characteristics();
    m_fFirstRadius = fFirstRadius > 0.0f ? fFirstRadius : c.m_fFastTorpedingFirstRad;
    m_fFireRadius = fFireRadius > 0.0f ? fFireRadius : c.m_fFastTorpedingFireRad;
    m_fSecondRadius = fSecondRadius > 0.0f ? fSecondRadius : c.m_fFastTorpedingSecondRad;
    m_fAzimuthPrecision = fAzimuthPrecision > 0.0f ? fAzimuthPrecision : c.m_fTorpedingAzimuthPrecision;
    m_fTime = 10000.0f;
}

void SFastTorpeding::SetTarget(CAbstractInteractiveObject* pTarget, uint8_t bModeFlag, float fFirstRadius,
                               float fFireRadius, float fSecondRadius, float fAzimuthPrecision)
{
    m_pTarget.Reset(pTarget);
    // Held until the launch, when Run writes it into the launch parameters as the guidance.
    m_bModeFlag = bModeFlag;
    m_bTargetForm = 1;
    SetRadii(fFirstRadius, fFireRadius, fSecondRadius, fAzimuthPrecision);
}

void SFastTorpeding::SetPoint(const float3& vcPoint, float fFirstRadius, float fFireRadius, float fSecondRadius,
                              float fAzimuthPrecision)
{
    m_vcPoint = vcPoint;
    m_pTarget.Reset();
    m_bModeFlag = 0;
    m_bTargetForm = 0;
    SetRadii(fFirstRadius, fFireRadius, fSecondRadius, fAzimuthPrecision);
}

CAbstractInteractiveObject* SFastTorpeding::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

float3 SFastTorpeding::Aim(const CAbstractInteractiveObject* pTarget) const
{
    return m_bTargetForm && pTarget ? pTarget->GetPosition() : m_vcPoint;
}

void SFastTorpeding::Start()
{
    SManeuver::Start();
    // The first phase depends on the flat distance and both radii, so SetTarget or SetPoint has to
    // come before Start.
    const float d = HorizontalLength(Aim(GetTarget()) - AI().Flight().m_vcPosition);
    m_nPhase = LowApproach::FirstPhase(d, m_fFirstRadius, m_fSecondRadius);
}

void SFastTorpeding::Run(CAbstractInteractiveObject* pTarget, const float3& r)
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    const float d = Length(r);
    const float3 L = m_bTargetForm ? Lead(pTarget, d) : float3{};
    const bool bAligned = ai.TurnTowards(Aim(pTarget) + L, m_fAzimuthPrecision);
    // The result is dropped: unlike the beam attack, this run may launch before the wings are
    // level.
    ai.HoldLevel(1.0f);
    if (bAligned && ai.TorpedoesReady() == ai.TorpedoBaysOpen() && d < m_fFireRadius) {
        if (m_bTargetForm)
            if (SPlaneControls* pControls = ai.Controls()) {
                // Guidance and target are written before the launch is requested, so the request
                // finds them in place. A point attack leaves them untouched.
                pControls->m_LaunchParams.dwGuidance = m_bModeFlag;
                pControls->m_LaunchParams.SetTarget(pTarget);
            }
        ai.RequestTorpedoLaunch();
        ai.SetTorpedoBays(false);
        m_nPhase = kAfterRun;
    } else if (std::fabs(SignedHorizontalAngle(ai.Flight().m_vcForward, r + L)) > c.m_fTorpedingTakingSector ||
               d < m_fSecondRadius) {
        ai.SetTorpedoBays(false);
        m_nPhase = kAfterRun;
    } else if (ai.Flight().m_fAltitude < c.m_fTorpedingCriticalHight) {
        ai.PushLift(c.m_fTorpedingAttackHight);
    }
}

void SFastTorpeding::Step()
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    CAbstractInteractiveObject* pTarget = GetTarget();
    // The break-away always completes before the readiness counts.
    if (m_nPhase != kAfterRun && m_nPhase != kBreakAway &&
        (ai.TorpedoesReady() == 0 || (m_bTargetForm && !pTarget)))
        m_nPhase = kDone;
    const float3 m = ai.Flight().m_vcPosition;
    const float3 r = Aim(pTarget) - m;
    // The way in is stepped first, and true ends this step. The switch handles only the phases it
    // leaves over.
    if (LowApproach::Step(ai, m_nPhase, Aim(pTarget), r, m_fFirstRadius, m_fAzimuthPrecision))
        return;
    switch (m_nPhase) {
    case kOpenBays:
        ai.SetTorpedoBays(true);
        m_nPhase = kRun;
        break;
    case kRun:
        Run(pTarget, r);
        break;
    case kAfterRun: {
        // The direction is fixed once: along the ship's course, or to the aircraft's right for a
        // point or a lost ship. Forward (0, 0, 1) gives (1, 0, 0), and a vertical nose, which has
        // no flat right, gives (0, 0, 1).
        const float3 f = ai.Flight().m_vcForward;
        const float3 vcRight{f.z, 0.0f, -f.x};
        const float fRight = HorizontalLength(vcRight);
        m_vcBreakAway = m_bTargetForm && pTarget ? FlatForward(*pTarget)
                                                 : (fRight > 1e-6f ? vcRight * (1.0f / fRight) : float3{0, 0, 1});
        m_nPhase = kBreakAway;
        ai.PushLift(c.m_fTorpedingAttackHight);
        break;
    }
    case kBreakAway: {
        // The aim moves along with the aircraft, always 200 ahead of it, so it sets a heading and
        // is never reached.
        const bool bAligned = ai.TurnTowards(m + m_vcBreakAway * kBreakAwayReach, m_fAzimuthPrecision);
        ai.HoldLevel(0.5f);
        // Back to a phase of the way in, which repeats the pattern. From here on the torpedo count
        // and the target are checked again.
        if (bAligned)
            m_nPhase = kClimbOut;
        break;
    }
    default:
        m_bFinished = 1;
        ai.RaiseSignal(CAirplaneAI::SIGNAL_TORPEDO);
        ai.Patrol(m);
        break;
    }
}

} // namespace AirplaneAI
