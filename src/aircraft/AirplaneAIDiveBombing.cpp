// Throws at mast height and the dive bomber's loop over its target.
#include "aircraft/AirplaneAIBombing.h"

#include "aircraft/AirplaneAIBasic.h"
#include "aircraft/CAirWeaponSocket.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirplaneAI.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"

#include <cmath>

namespace AirplaneAI {

namespace {

// The test is written as "above zero", so a NaN falls to the tuning as well as zero and negative
// values. No caller can therefore ask for a height or radius of exactly 0.
float OrDefault(float fValue, float fDefault) noexcept
{
    return fValue > 0.0f ? fValue : fDefault;
}

} // namespace

// ---- mast height -------------------------------------------------------------------

void STopMastBombing::SetCommon(int32_t bSharp, uint8_t bFlag, float fFirstRadius, float fSecondRadius,
                                float fInitHeight, float fFinalMin, float fFinalMax, float fAzimuthPrecision,
                                float fElevationPrecision, float fOptional)
{
    const SPlaneCharacteristics& c = AI().Characteristics();
    m_bSharp = bSharp;
    m_bFlag = bFlag;
    // Unlike the fields below, which are rewritten on each call, a value not above 0 here leaves
    // what an earlier call stored.
    if (fOptional > 0.0f)
        m_fOptional = fOptional;
    m_fFirstRadius = OrDefault(fFirstRadius, c.m_fTopMastBombingFirstRad);
    m_fSecondRadius = OrDefault(fSecondRadius, c.m_fTopMastBombingSecondRad);
    m_fInitHeight = OrDefault(fInitHeight, c.m_fTopMastBombingInitHeight);
    m_fFinalMin = OrDefault(fFinalMin, c.m_fTopMastBombingFinalMinHeight);
    m_fFinalMax = OrDefault(fFinalMax, c.m_fTopMastBombingFinalMaxHeight);
    m_fAzimuthPrecision = OrDefault(fAzimuthPrecision, c.m_fTopMastBombingAzimuthPrecision);
    m_fElevationPrecision = OrDefault(fElevationPrecision, c.m_fTopMastBombingElevationPrecision);
    // Taken from the resolved limits, so it has to follow both: limits of 20 and 40 give 30, the
    // height Run climbs or sinks back to.
    m_fFinalMiddle = (m_fFinalMin + m_fFinalMax) * 0.5f;
}

void STopMastBombing::SetTarget(CAbstractInteractiveObject* pTarget, int32_t bSharp, uint8_t bFlag,
                                float fFirstRadius, float fSecondRadius, float fInitHeight, float fFinalMin,
                                float fFinalMax, float fForestalling, float fAzimuthPrecision,
                                float fElevationPrecision, float fOptional)
{
    // The form is kept apart from the pointer so that Step can tell a lost ship, which ends the
    // attack, from a point attack, where a null target is normal.
    m_bTargetForm = 1;
    m_pTarget.Reset(pTarget);
    m_fForestalling = OrDefault(fForestalling, AI().Characteristics().m_fTopMastBombingForestallingTime);
    SetCommon(bSharp, bFlag, fFirstRadius, fSecondRadius, fInitHeight, fFinalMin, fFinalMax, fAzimuthPrecision,
              fElevationPrecision, fOptional);
}

void STopMastBombing::SetPoint(const float3& vcPoint, int32_t bSharp, uint8_t bFlag, float fFirstRadius,
                               float fSecondRadius, float fInitHeight, float fFinalMin, float fFinalMax,
                               float fAzimuthPrecision, float fElevationPrecision, float fOptional)
{
    m_bTargetForm = 0;
    m_pTarget.Reset();
    m_vcPoint = vcPoint;
    SetCommon(bSharp, bFlag, fFirstRadius, fSecondRadius, fInitHeight, fFinalMin, fFinalMax, fAzimuthPrecision,
              fElevationPrecision, fOptional);
}

CAbstractInteractiveObject* STopMastBombing::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

// Start and Step may call this with no ship in hand. The target form then falls back to m_vcPoint
// instead of reading through null.
float3 STopMastBombing::Aim(const CAbstractInteractiveObject* pTarget) const
{
    return m_bTargetForm && pTarget ? pTarget->GetPosition() : m_vcPoint;
}

void STopMastBombing::Start()
{
    SManeuver::Start();
    // Only the horizontal distance picks the entry phase, so the aircraft's height plays no part
    // in where the attack is joined.
    const float d = HorizontalLength(Aim(GetTarget()) - AI().Flight().m_vcPosition);
    m_nPhase = LowApproach::FirstPhase(d, m_fFirstRadius, m_fSecondRadius);
}

void STopMastBombing::Step()
{
    CAirplaneAI& ai = AI();
    CAbstractInteractiveObject* pTarget = GetTarget();
    // kAfterThrow is exempt because the throw may have used the last bomb or the ship may be gone,
    // and the climb away must still be started. The check catches both on the next step, once the
    // phase has moved on.
    if (m_nPhase != kAfterThrow && (!ai.BombsReady() || (m_bTargetForm && !pTarget)))
        m_nPhase = kDone;
    const float3 r = Aim(pTarget) - ai.Flight().m_vcPosition;
    // A true result means the shared way in has dealt with this step. Only the attack's own phases
    // should get past this line.
    if (LowApproach::Step(ai, m_nPhase, Aim(pTarget), r, m_fFirstRadius, m_fAzimuthPrecision))
        return;
    switch (m_nPhase) {
    case kOpenBays:
        ai.OpenBombBays();
        m_nPhase = kRun;
        break;
    case kRun:
        Run(pTarget);
        break;
    case kAfterThrow:
        // The phase moves on before the lift is pushed, so when control comes back the attack goes
        // round for another pass, or ends if no bombs are ready.
        m_nPhase = kClimbOut;
        if (auto* pLift = dynamic_cast<SLift*>(ai.FindManeuver(LIFT))) {
            pLift->Set(m_fInitHeight, Manual().m_fDefHeightPrecision, 10000.0f);
            ai.PushManeuver(pLift);
        }
        break;
    default:
        m_bFinished = 1;
        ai.RaiseSignal(CAirplaneAI::SIGNAL_TORPEDO);
        ai.Patrol(ai.Flight().m_vcPosition);
        break;
    }
}

void STopMastBombing::Run(const CAbstractInteractiveObject* pTarget)
{
    CAirplaneAI& ai = AI();
    const SPlaneCharacteristics& c = ai.Characteristics();
    const SFlightController& flight = ai.Flight();
    const float3 P = Aim(pTarget);
    const float3 r = P - flight.m_vcPosition;
    const float3 v = flight.m_vcVelocity;
    // A point stands still.
    const float3 V = m_bTargetForm && pTarget ? pTarget->GetAvgVelocity() : float3{};
    // Fall time from height = v.y*t - g*t*t/2 with g = 9.81: 19.62 is 2g and 0.1019368 is 1/g. In
    // level flight 20 above the aim, the root is 19.8 and the time about 2.02 s. The absolute
    // value keeps the root real when the aim lies higher than the aircraft.
    const float tf = (v.y + std::sqrt(v.y * v.y + 19.62f * std::fabs(r.y))) * 0.1019368f;
    const float d = HorizontalLength(r);
    const float fSpeed = HorizontalLength(v);
    // The fixed 100 s stands in when there is almost no horizontal speed, which would otherwise
    // mean dividing by zero.
    const float T = fSpeed > 0.001f ? d / fSpeed : 100.0f;
    // Close in, the aim is led by one and a half flying times of the ship's average velocity: 600
    // away at speed 100 gives T = 6, so a ship moving at 10 is led by 90. Farther out the run
    // points at the ship itself, and a point gets no lead as its V is zero.
    const float3 L = d < c.m_fTopMastBombingSecondRad ? V * (T * 1.5f) : float3{};
    ai.TurnTowards(P + L, m_fAzimuthPrecision);
    ai.PitchTo(0.0f, m_fElevationPrecision);
    const float fHitRadius = c.m_fBombingHitSpot * (m_bSharp ? c.m_fBombingHomingSpotCoefficient : 1.0f);
    // The gap between the led aim and where a bomb let go now would come down. At speed 100 and a
    // fall of 2.02 s the bomb carries 202, so it is released once the led aim is within the hit
    // radius of 202 ahead. Height is left out of the comparison because tf has already used it.
    const float3 vcMiss = r + L - v * tf;
    if (HorizontalLength(vcMiss) < fHitRadius) {
        // The launch parameters go in before the request below, so that they already describe this
        // throw when a rack acts on it. A point throw passes a null target.
        if (SPlaneControls* pControls = ai.Controls()) {
            pControls->m_LaunchParams.vcInitialVelocity = v;
            pControls->m_LaunchParams.dwGuidance = uint32_t(m_bSharp);
            pControls->m_LaunchParams.SetTarget(m_bTargetForm ? const_cast<CAbstractInteractiveObject*>(pTarget)
                                                              : nullptr);
        }
        ai.RequestBombs(1, StringA());
        m_nPhase = kAfterThrow;
    } else if (std::fabs(SignedHorizontalAngle(flight.m_vcForward, r + L)) > c.m_fTorpedingTakingSector) {
        // The aim has slid too far to one side, as it also does when overflown without a release.
        // The pass is given up with the bomb still aboard and the approach starts again.
        m_nPhase = kClimbOut;
    } else if (flight.m_fAltitude < m_fFinalMin || flight.m_fAltitude > m_fFinalMax) {
        // Height is corrected only on a step that neither throws nor breaks off. Aiming for the
        // middle of the band instead of its nearer edge keeps small drifts from triggering another
        // lift at once.
        if (auto* pLift = dynamic_cast<SLift*>(ai.FindManeuver(LIFT))) {
            pLift->Set(m_fFinalMiddle, 0.0f, 0.0f);
            ai.PushManeuver(pLift);
        }
    }
}

// ---- the dive bomber's loop --------------------------------------------------------

CAbstractInteractiveObject* SJunkersBombing::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_pTarget.Get());
}

// FlyAway calls this too, for each further pass, so all per-pass state has to be reset here. A
// leftover m_vcFlyAway would make the next fly-away skip its transfer, and a leftover
// m_bBombsDropped would hold the bombs back.
void SJunkersBombing::Start()
{
    SManeuver::Start();
    m_nPhase = PH_GOTO_INIT_POS;
    m_bLoopStarted = 0;
    m_bBombsDropped = 0;
    m_vcFlyAway = {};
}

void SJunkersBombing::Finish()
{
    SFlightController& flight = AI().Flight();
    if (!flight.m_bFreeFlight)
        flight.StartFreeFlight();
}

void SJunkersBombing::DescribePhase(int32_t nIgnored, std::ostream& out) const
{
    (void)nIgnored;
    // Indexed by phase, so the order must follow the Phase enum and the count passed below must
    // match.
    static const char* const apNames[] = {"PH_GOTO_INIT_POS", "PH_DROP", "PH_FLY_AWAY"};
    WritePhase(out, m_nPhase, apNames, 3);
}

void SJunkersBombing::Step()
{
    CAirplaneAI& ai = AI();
    CAbstractInteractiveObject* pTarget = GetTarget();
    // This has to come before the switch: PH_FLY_AWAY dereferences the target.
    if (!pTarget)
        m_nPhase = kDone;
    switch (m_nPhase) {
    case PH_GOTO_INIT_POS:
        m_nPhase = PH_DROP;
        // The value matches the radius Loop takes when entered at cruise height: a height of 500
        // gives 240 in both places. Changing one formula means changing the other.
        ai.GoToTarget(pTarget, Manual().m_fCruiseHeight * 0.5f - 10.0f);
        break;
    case PH_DROP:
        Loop();
        break;
    case PH_FLY_AWAY:
        FlyAway(*pTarget);
        break;
    default:
        m_bFinished = 1;
        ai.RaiseSignal(CAirplaneAI::SIGNAL_BOMBING);
        ai.Patrol(ai.Flight().m_vcPosition);
        break;
    }
}

void SJunkersBombing::Loop()
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    if (!m_bLoopStarted) {
        const float3 m = flight.m_vcPosition;
        const float3 f = flight.m_vcForward;
        // Sounds start on the main thread: the aircraft starts it there.
        ai.RaiseSignal(CAirplaneAI::START_DIVE_SIREN);
        // The centre lies straight below the aircraft, a little above half its height. From 500 it
        // is at 260 with a radius of 240, so the bottom of the loop is at 20, and it stays at 20
        // for any entry height above that.
        m_vcLoopPoint = {m.x, m.y * 0.5f + 10.0f, m.z};
        flight.Loop(m_vcLoopPoint);
        // The level axis across the nose, fixed at entry, against which the end test below
        // measures the turn.
        m_vcLoopAxis = {-f.z, 0.0f, f.x};
        m_bLoopStarted = 1;
        SetupPathFlight();
        flight.m_fTurnRadius = std::fabs(m.y - m_vcLoopPoint.y);
    }
    const float3 f = flight.m_vcForward;
    // Once a loop: as the nose passes the vertical.
    if (Dot(flight.m_vcLoopRef, f) < 0.0f && !m_bBombsDropped) {
        ai.DropBombs();
        m_bBombsDropped = 1;
    }
    // The component along the axis changes sign as the nose swings past half a turn from the loop
    // reference, and that ends the loop.
    if (Dot(m_vcLoopAxis, Cross(flight.m_vcLoopRef, f)) > 0.0f)
        m_nPhase = PH_FLY_AWAY;
}

void SJunkersBombing::FlyAway(const CAbstractInteractiveObject& target)
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    const float3 m = flight.m_vcPosition;
    const float3 f = flight.m_vcForward;
    const float h = Manual().m_fCruiseHeight;
    if (m_vcFlyAway == float3{}) {
        // Two cruise heights along the nose, then set to cruise height: for 500, a point 1000 off
        // at height 500. It is set once, so the transfer is not restarted on later steps.
        m_vcFlyAway = m + f * (2.0f * h);
        m_vcFlyAway.y = h;
        flight.Transfer(m, m_vcFlyAway, Manual().m_fSpeed);
    }
    // Arrival is the moment the point falls behind the nose, so passing wide of it still ends the
    // leg.
    if (Dot(m_vcFlyAway - m, f) >= 0.0f)
        return;
    bool bBombsLeft = false;
    if (CAirPlane* pAirPlane = ai.GetAirPlane())
        for (CAirPlaneComponent* pComponent : pAirPlane->GetComponents()) {
            auto* pSocket = dynamic_cast<CAirWeaponSocket*>(pComponent);
            CWeaponObject* pWeapon = pSocket && pSocket->GetKind() == CAirWeaponSocket::kBomb ? pSocket->GetWeapon()
                                                                                              : nullptr;
            bBombsLeft = bBombsLeft || (pWeapon && pWeapon->GetReadyAmmoCount() > 0);
        }
    // Another pass needs both a loaded bomb socket and a living target. Start sends the attack
    // back to PH_GOTO_INIT_POS with the same target.
    if (bBombsLeft && !target.IsDead())
        Start();
    else
        m_nPhase = kDone;
}

} // namespace AirplaneAI
