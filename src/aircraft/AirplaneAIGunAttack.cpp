/*
 * Flies strafing passes at a target or a fixed point, chains a bombing attack with a strafe, and
 * lets the guns fire in passing while the aircraft keeps its course. A strafing pass alternates
 * between legs, pushed as separate go-to manoeuvres, and a dive flown by the strafe itself; the
 * next phase is stored before a leg is pushed, so the attack resumes in the right place. Guns are
 * given a target once, then get short fire timers for as long as they report a lock. Passes repeat
 * until the target is lost or the guns are no longer loaded, and the ending must take back both
 * targets and timers.
 */
#include "aircraft/AirplaneAIGunAttack.h"

#include "aircraft/AirplaneAIBombing.h"
#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/CAirWeaponSocket.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirplaneAI.h"
#include "platform/os/Random.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"

namespace AirplaneAI {

namespace {

// Calls fn(socket, weapon) for every gun socket that carries a weapon.
template <class Fn>
void ForEachGun(CAirplaneAI& ai, Fn&& fn)
{
    CAirPlane* pAirPlane = ai.GetAirPlane();
    if (!pAirPlane)
        return;
    for (CAirPlaneComponent* pComponent : pAirPlane->GetComponents()) {
        auto* pSocket = dynamic_cast<CAirWeaponSocket*>(pComponent);
        if (!pSocket || pSocket->GetKind() != CAirWeaponSocket::kGun)
            continue;
        if (CWeaponObject* pWeapon = pSocket->GetWeapon())
            fn(*pSocket, *pWeapon);
    }
}

// A missing aircraft or main part counts as unloaded, which ends a strafe and keeps course fire
// silent.
bool GunsLoaded(const CAirplaneAI& ai)
{
    const CAirPlane* pAirPlane = ai.GetAirPlane();
    const CAirPlane::CPart* pMain = pAirPlane ? pAirPlane->GetMainPart() : nullptr;
    return pMain && pMain->GetAccumulatedState().m_bGunsLoaded != 0;
}

} // namespace

// ---- strafing ----------------------------------------------------------------------

void SGroundFiring::SetTarget(CAbstractInteractiveObject* pTarget, float fAzimuthPrecision,
                              float fElevationPrecision, float fTime)
{
    m_pTarget.Reset(pTarget);
    // Point mode has its own flag because a null target means two things: the end of the attack in
    // target mode, and nothing unusual in point mode.
    m_nPointMode = 0;
    m_fAzimuthPrecision = fAzimuthPrecision;
    m_fElevationPrecision = fElevationPrecision;
    m_fAimOffset = 0.0f;
    m_fTime = fTime;
}

void SGroundFiring::SetPoint(const float3& vcPoint)
{
    m_pTarget.Reset();
    m_vcPoint = vcPoint;
    m_nPointMode = 1;
    m_fAzimuthPrecision = 0.05f;
    m_fElevationPrecision = 0.075f;
    m_fAimOffset = 0.0f;
    m_fTime = 10000.0f;
}

CAbstractInteractiveObject* SGroundFiring::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

void SGroundFiring::Start()
{
    SManeuver::Start();
    AI().m_bAltitudeGuard = 0;
    SetupPathFlight();
    m_nPhase = PH_APPROACH;
    // Makes ArmAndFire hand the guns their target again, since it may have changed since the last
    // run.
    m_bGunsArmed = 0;
}

void SGroundFiring::Finish()
{
    SFlightController& flight = AI().Flight();
    if (!flight.m_bFreeFlight)
        flight.StartFreeFlight();
}

void SGroundFiring::DescribePhase(int32_t nIgnored, std::ostream& out) const
{
    (void)nIgnored;
    static const char* const apNames[] = {"PH_APPROACH",       "PH_TURN", "PH_LIFT",
                                          "PH_AIM_PREPARING", "PH_AIM",  "PH_GO_AWAY"};
    WritePhase(out, m_nPhase, apNames, 6);
}

SGroundFiring::Aim SGroundFiring::AimNow(const CAbstractInteractiveObject* pTarget) const
{
    if (!m_nPointMode && pTarget)
        return {pTarget->GetPosition(), pTarget->GetDirection(), pTarget->GetVelocity()};
    // A point has no heading, so the aircraft's own nose stands in for it when the side point is
    // worked out. Zero velocity means the dive takes no lead.
    return {m_vcPoint, AI().Flight().m_vcForward, {}};
}

void SGroundFiring::ArmAndFire(CAbstractInteractiveObject* pTarget)
{
    CAirplaneAI& ai = AI();
    if (m_nPhase != kDone && !m_bGunsArmed) {
        m_bGunsArmed = 1;
        CAbstractInteractiveObject* pAimed = m_nPointMode ? nullptr : pTarget;
        ForEachGun(ai, [pAimed](CAirWeaponSocket&, CWeaponObject& weapon) { weapon.SetTarget(pAimed, {}); });
    }
    // Runs on every step, so a locked gun keeps having its timer renewed, while one that loses its
    // lock just runs out the burst it has. On the ending step EndAttack comes later and sets these
    // timers back to zero.
    ForEachGun(ai, [](CAirWeaponSocket& socket, CWeaponObject& weapon) {
        if (weapon.IsTargetLocked())
            socket.SetFireTimer(BurstLength());
    });
}

float SGroundFiring::BurstLength()
{
    // A draw of half kMax adds half of kBurstSpread. Both numbers are turned into floats first, as
    // an integer division would lose the fraction.
    return kBurst + kBurstSpread * float(os::Random::Next()) / float(os::Random::kMax);
}

// Reuses the AI's own go-to manoeuvre, so its old target is cleared to leave the fixed point in
// charge. If there is none, nothing is pushed and the phase the caller has already stored runs on
// the next step.
void SGroundFiring::PushLeg(const float3& vcPoint, float fArrival)
{
    auto* pLeg = dynamic_cast<SGoToTarget*>(AI().FindManeuver(GO_TO_TARGET));
    if (!pLeg)
        return;
    pLeg->m_pTarget.Reset();
    pLeg->m_vcFixedPoint = vcPoint;
    pLeg->m_fArrivalDistance = fArrival;
    AI().PushManeuver(pLeg);
}

void SGroundFiring::Step()
{
    CAirplaneAI& ai = AI();
    CAbstractInteractiveObject* pTarget = GetTarget();
    if ((!m_nPointMode && !pTarget) || !GunsLoaded(ai))
        m_nPhase = kDone;
    ArmAndFire(pTarget);
    const SFlightController& flight = ai.Flight();
    const float R = flight.m_fTurnRadius;
    const float F = ai.Characteristics().m_fGroundFiringFiringDistance;
    const float fCruise = Manual().m_fCruiseHeight;
    switch (m_nPhase) {
    case PH_APPROACH: {
        const Aim aim = AimNow(pTarget);
        m_nPhase = PH_TURN;
        // With a turn radius of 200 and a firing distance of 600 the side point lies 1000 off the
        // target, and the leg ends 200 short of it, leaving room to turn in.
        PushLeg(SidePoint(aim.vcPosition, aim.vcDirection, flight.m_vcForward, 2.0f * R + F, fCruise), R);
        break;
    }
    case PH_TURN: {
        const Aim aim = AimNow(pTarget);
        m_nPhase = PH_AIM;
        // Flown at cruise height towards the target and cut off at the firing distance, which is
        // where the dive takes over.
        PushLeg({aim.vcPosition.x, fCruise, aim.vcPosition.z}, F);
        break;
    }
    case PH_AIM:
        Dive(AimNow(pTarget));
        break;
    case PH_GO_AWAY: {
        const float3 m = flight.m_vcPosition;
        // Flattened so that the break-away leg keeps the present height even if the nose is not
        // quite level. It runs one turn radius ahead before a new approach.
        const float3 h = FlatUnit(flight.m_vcForward);
        m_nPhase = PH_APPROACH;
        PushLeg({m.x + h.x * R, m.y, m.z + h.z * R}, 10.0f);
        break;
    }
    case kDone:
        EndAttack();
        break;
    default:
        break;
    }
}

void SGroundFiring::Dive(const Aim& aim)
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    const float3 m = flight.m_vcPosition;
    const float fBullet = ai.Characteristics().m_fGroundFiringBulletVelocity;
    // Without a bullet speed (refused at load) the guns aim without lead.
    const float t = fBullet > 0.0f ? HorizontalLength(aim.vcPosition - m) / fBullet : 0.0f;
    // A target 600 away with bullets at 800 gives t = 0.75 s, so one moving at 20 is led by 15.
    // The distance is horizontal only, leaving out the height of the dive.
    const float3 vcLead = aim.vcPosition + aim.vcVelocity * t;
    // Once pursuing, the aim closes a tenth of the gap each step: a jump of 10 moves it by 1, then
    // to 1.9. The first step has no earlier aim to blend with and takes the lead point directly.
    if (flight.m_eMode == FM_PURSUE && !flight.m_bFreeFlight)
        flight.m_vcPursuePoint = flight.m_vcPursuePoint * 0.9f + vcLead * 0.1f;
    else
        flight.Pursue(vcLead);
    if (m.y < ai.Characteristics().m_fGroundFiringCriticalHeight) {
        // Pull out to level flight, then break away.
        const float3 h = FlatUnit(flight.m_vcForward);
        // Replaces the pursuit set just above, so below the critical height the pull-out wins over
        // the target. The 0.999 lets go once the nose is within about 2.6 degrees of level.
        flight.Pursue(m + h);
        if (Dot(flight.m_vcForward, h) > 0.999f)
            m_nPhase = PH_GO_AWAY;
    }
}

void SGroundFiring::EndAttack()
{
    CAirplaneAI& ai = AI();
    ForEachGun(ai, [](CAirWeaponSocket& socket, CWeaponObject& weapon) {
        weapon.UnsetTarget();
        socket.SetFireTimer(0.0f);
        // A gun the player holds is his to stop.
        if (!weapon.IsInFocus())
            weapon.StopFire(-1);
    });
    m_bFinished = 1;
    // The clearing must come before Patrol, or it would throw away the patrol just ordered.
    ai.ClearManeuvers();
    ai.Patrol(ai.Flight().m_vcPosition);
    ai.RaiseSignal(CAirplaneAI::SIGNAL_GUNNING);
}

// ---- bomb, then strafe -------------------------------------------------------------

CAbstractInteractiveObject* SAttack::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

void SAttack::Start()
{
    SManeuver::Start();
    m_nState = kBomb;
}

// Each state stores its successor before handing over, so this resumes one state further on when
// the bombing or the strafe is done. Losing the target in any state skips what remains.
void SAttack::Step()
{
    CAirplaneAI& ai = AI();
    CAbstractInteractiveObject* pTarget = GetTarget();
    if (!pTarget)
        m_nState = kDone;
    switch (m_nState) {
    case kBomb:
        // A dive bomber's dive ends in a patrol: no strafing follows it.
        m_nState = kStrafe;
        ai.BombingTarget(pTarget, false);
        break;
    case kStrafe:
        // If there is no ground-firing manoeuvre to push, the next step simply finishes the
        // attack.
        m_nState = kDone;
        if (auto* pGuns = dynamic_cast<SGroundFiring*>(ai.FindManeuver(GROUND_FIRING))) {
            pGuns->SetTarget(pTarget, 0.05f, 0.075f, 10000.0f);
            ai.PushManeuver(pGuns);
        }
        break;
    default:
        m_bFinished = 1;
        break;
    }
}

} // namespace AirplaneAI

// Only aims and fires; it pushes no manoeuvre, so the flight path is left alone. A reach of zero,
// or no controls, turns it off.
void CAirplaneAI::FireOnCourse()
{
    const float fReach = m_pControls ? m_pControls->m_fCourseFireDistance : 0.0f;
    CAbstractInteractiveObject* pTarget = GetAttackTarget();
    if (!(fReach > 0.0f) || !pTarget || !AirplaneAI::GunsLoaded(*this))
        return;
    const float3 vcToTarget = pTarget->GetPosition() - m_Flight.m_vcPosition;
    // Squared lengths save a root. The dot product drops targets abeam or behind, but lets the
    // whole forward half through and leaves the finer choice to each weapon's lock.
    if (LengthSq(vcToTarget) > fReach * fReach || Dot(vcToTarget, m_Flight.m_vcForward) <= 0.0f)
        return;
    // The last target is remembered so that the guns are re-aimed only when it changes, not on
    // every call.
    if (m_pCourseTarget.Get() != pTarget) {
        m_pCourseTarget.Reset(pTarget);
        AirplaneAI::ForEachGun(*this,
                               [pTarget](CAirWeaponSocket&, CWeaponObject& weapon) { weapon.SetTarget(pTarget, {}); });
    }
    AirplaneAI::ForEachGun(*this, [](CAirWeaponSocket& socket, CWeaponObject& weapon) {
        if (weapon.IsTargetLocked())
            socket.SetFireTimer(AirplaneAI::SGroundFiring::BurstLength());
    });
}
