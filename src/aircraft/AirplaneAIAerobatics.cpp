/*
 * Flies rolls, loops and the combat turn by adding up angular velocity times the frame step, and
 * runs a demonstration that pushes other maneuvers one after another. The summed angle decides
 * when a turn is complete, while the controller's own roll or pitch decides when to stop forcing
 * the rotation and steer to the final angle. Start has to come before Step, since it clears the
 * sums and stage flags. The loop reuses the barrel roll's Start and total angle but turns about
 * the pitch axis.
 */
#include "aircraft/AirplaneAIAerobatics.h"

#include "aircraft/AirplaneAIBombing.h"
#include "aircraft/AirplaneAIGunAttack.h"
#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/AirplaneAIWater.h"
#include "aircraft/CAirplaneAI.h"
#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "world/CAbstractInteractiveObject.h"

#include <cmath>
#include <numbers>

namespace AirplaneAI {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

// The object the demonstration attacks, under the current scene root.
CAbstractInteractiveObject* DemonstrationTarget()
{
    auto* pRoot = dynamic_cast<CAbstract3DObject*>(CurrentFrame().pRoot);
    return pRoot ? dynamic_cast<CAbstractInteractiveObject*>(pRoot->FindChild(StringA(SDemonstrator::kTargetName)))
                 : nullptr;
}

} // namespace

// ---- barrel roll -------------------------------------------------------------------

void SBarrel::Set(float fRotations, float fTime)
{
    // The sign of the rotations is kept; 1 gives a total of 6.28 and -1 gives -6.28 in Start.
    m_fRotations = fRotations;
    m_fTime = fTime > 0.0f ? fTime : 10000.0f;
}

void SBarrel::Start()
{
    SManeuver::Start();
    m_fAngle = 0.0f;
    m_fTotalAngle = m_fRotations * kTwoPi;
}

void SBarrel::Step()
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    m_fAngle += flight.m_vcAngularVelocity.z * flight.m_fStep;
    const float p = Manual().m_fDefRollPrecision;
    const float dz = ai.PhysParams().m_vcAngularDissipationCoefficient.z;
    if (m_fRotations > 0.0f) {
        // For the last quarter turn the roll is steered to its final angle. One rotation switches
        // over once the roll passes 6.28 - 1.57 = 4.71; until then an extra acceleration keeps it
        // turning. The product with the absolute value squares the rate but keeps its sign.
        if (flight.m_fRoll + kPi * 0.5f > m_fTotalAngle)
            ai.RollTo(m_fTotalAngle, 0.05f);
        else
            flight.m_vcExtraAngularAccel.z = 3.0f * p * std::fabs(3.0f * p) * dz;
        // The finished flag also keeps the signal from being raised twice.
        if (m_fAngle > m_fTotalAngle && !m_bFinished) {
            m_bFinished = 1;
            ai.RaiseSignal(CAirplaneAI::SIGNAL_BARREL);
        }
    } else {
        if (m_fTotalAngle > flight.m_fRoll - kPi * 0.5f)
            ai.RollTo(m_fTotalAngle, 0.05f);
        else
            flight.m_vcExtraAngularAccel.z = -2.0f * p * std::fabs(-2.0f * p) * dz;
        if (m_fTotalAngle > m_fAngle)
            m_bFinished = 1;
    }
    ai.CentreYaw();
    ai.CentrePitch();
}

// ---- loop --------------------------------------------------------------------------

void SLoop::Step()
{
    CAirplaneAI& ai = AI();
    const SFlightController& flight = ai.Flight();
    m_fAngle += flight.m_vcAngularVelocity.x * flight.m_fStep;
    if (m_fRotations > 0.0f) {
        // Steering to the final angle starts half a turn before the end, not a quarter as in the
        // roll. With the default of -1 rotation the total is -6.28, so PitchTo takes over below
        // -3.14 and the loop ends when the summed angle drops below -6.23.
        if (flight.m_fPitch + kPi > m_fTotalAngle)
            ai.PitchTo(m_fTotalAngle, 0.05f);
        else
            ai.IncreasePitch();
        if (m_fAngle > m_fTotalAngle - 0.05f)
            m_bFinished = 1;
    } else {
        if (m_fTotalAngle > flight.m_fPitch - kPi)
            ai.PitchTo(m_fTotalAngle, 0.05f);
        else
            ai.DecreasePitch();
        if (m_fTotalAngle + 0.05f > m_fAngle)
            m_bFinished = 1;
    }
    ai.CentreYaw();
    ai.RollTo(0.0f, 0.05f);
}

// ---- combat turn -------------------------------------------------------------------

void SCombatTurn::Start()
{
    SManeuver::Start();
    // Negative pitch raises the nose, so this is half a loop upward.
    m_fPitchChange = -kPi;
    m_fPitchTurned = 0.0f;
    m_bHalfLoopDone = 0;
    m_bWingsLevelled = 0;
}

void SCombatTurn::Step()
{
    CAirplaneAI& ai = AI();
    SFlightController& flight = ai.Flight();
    // The stages run in order: wings level, half loop, then roll upright. Levelling comes first
    // because the pose change after the half loop adds half a turn to the roll, which gives
    // inverted flight only if the roll was near 0.
    if (!m_bWingsLevelled) {
        m_bWingsLevelled = ai.RollTo(0.0f, 0.05f) ? 1 : 0;
    } else if (!m_bHalfLoopDone) {
        m_fPitchTurned += flight.m_vcAngularVelocity.x * flight.m_fStep;
        if (m_fPitchChange > flight.m_fPitch - kPi * 0.5f)
            ai.PitchTo(m_fPitchChange, 0.05f);
        else
            ai.DecreasePitch();
        ai.RollTo(0.0f, 0.05f);
        if (m_fPitchChange + 0.05f > m_fPitchTurned) {
            // Upside down heading back: the same pose in upright angles.
            m_bHalfLoopDone = 1;
            // A pitch of -3.09 becomes -0.05, and a roll of 0 becomes 3.14. The aircraft itself
            // does not move, but the last stage can now aim for zero roll and pitch.
            flight.m_fPitch = -(flight.m_fPitch + kPi);
            flight.m_fRoll += kPi;
            flight.m_fYaw += kPi;
        }
    } else {
        // Both calls are made before their results are joined, so a roll still under way does not
        // hold back the pitch.
        const bool bRolled = ai.RollTo(0.0f, 0.05f);
        const bool bLevel = ai.PitchTo(0.0f, 0.05f);
        m_bFinished = bRolled && bLevel ? 1 : 0;
    }
    ai.CentreYaw();
}

// ---- demonstration -----------------------------------------------------------------

void SDemonstrator::Start()
{
    SManeuver::Start();
    for (int32_t& b : m_abStage)
        b = 0;
}

void SDemonstrator::Step()
{
    CAirplaneAI& ai = AI();
    // One stage a frame; a kind this pilot does not fly is passed over.
    if (!m_abStage[0]) {
        // The flag is set before the push, so the stage is not repeated when this maneuver steps
        // again, nor when its kind or target is missing.
        m_abStage[0] = 1;
        if (auto* p = dynamic_cast<SWaterLanding*>(ai.FindManeuver(WATER_LANDING))) {
            p->Set({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
            ai.PushManeuver(p);
        }
    } else if (!m_abStage[1]) {
        m_abStage[1] = 1;
        CAbstractInteractiveObject* pTarget = DemonstrationTarget();
        auto* p = dynamic_cast<SBombing*>(ai.FindManeuver(BOMBING));
        if (p && pTarget) {
            p->SetTarget(pTarget, 0.05f, 0.05f, 10000.0f);
            ai.PushManeuver(p);
        }
    } else if (!m_abStage[2]) {
        m_abStage[2] = 1;
        CAbstractInteractiveObject* pTarget = DemonstrationTarget();
        auto* p = dynamic_cast<SGroundFiring*>(ai.FindManeuver(GROUND_FIRING));
        if (p && pTarget) {
            p->SetTarget(pTarget, 0.05f, 0.075f, 10000.0f);
            ai.PushManeuver(p);
        }
    } else if (!m_abStage[3]) {
        m_abStage[3] = 1;
        if (auto* p = dynamic_cast<SGoTo*>(ai.FindManeuver(GO_TO))) {
            p->Set({1100.0f, 500.0f, 1100.0f}, {0.0f, 500.0f, 1.0f}, 10000.0f);
            ai.PushManeuver(p);
        }
    }
}

} // namespace AirplaneAI
