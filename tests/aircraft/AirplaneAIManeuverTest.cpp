// The basic maneuvers, traced frame by frame: fly-forward's climb back into
// its band, the climb's stop and pitch, turn-to and set-course ending at
// once, the turn's bank, and a minute of free flight on the fallback.
#include "AirplaneAIFixture.h"

#include <cmath>

namespace airtest {

using AirplaneAI::SManeuver;

TEST_F(AirplaneAIFixture, ForwardBelowItsBandClimbsAndResumes)
{
    Place({0.0f, 50.0f, 0.0f});
    ai.Forward(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    ai.Step(kAIStep);
    ASSERT_EQ(StackIds(), (std::vector<int32_t>{SManeuver::FORWARD, SManeuver::LIFT}));
    const auto* pLift = static_cast<const AirplaneAI::SLift*>(ai.GetCurrentManeuver());
    EXPECT_FLOAT_EQ(pLift->m_fHeight, 200.0f) << "the working height";
    // Climbing: the nose comes up (a negative pitch).
    ai.Flight().m_vcControl = {};
    ai.Step(kAIStep);
    EXPECT_LT(ai.Flight().m_vcControl.x, 0.0f);
    Place({0.0f, 199.0f, 300.0f});
    ai.Step(kAIStep);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::FORWARD});
    EXPECT_EQ(ai.TakeSignals(), uint32_t(CAirplaneAI::SIGNAL_LIFT));
    ai.Step(kAIStep);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::FORWARD});
}

TEST_F(AirplaneAIFixture, ForwardForADistanceEndsOnceFlownAndAligned)
{
    ai.Forward(500.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    Place({0.0f, 200.0f, 400.0f});
    ai.Step(kAIStep);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::FORWARD});
    Place({0.0f, 200.0f, 501.0f});
    ai.Step(kAIStep);
    EXPECT_EQ(ai.GetStackSize(), 0u);
    EXPECT_EQ(ai.TakeSignals(), uint32_t(CAirplaneAI::SIGNAL_FORWARD));
}

TEST_F(AirplaneAIFixture, TheClimbStopsInsideItsPrecisionAndOtherwiseCommandsItsPitch)
{
    ai.Lift(198.0f, 5.0f, 0.0f, true);
    ai.Step(kAIStep);
    EXPECT_EQ(ai.GetStackSize(), 0u);
    EXPECT_EQ(ai.TakeSignals(), uint32_t(CAirplaneAI::SIGNAL_LIFT));
    // With a precision of 1 it pitches down by the commanded angle: set the
    // aircraft 0.05 past it and the damping says so.
    const float fPitch = -std::asin((0.1f * -2.0f - 3.0f) / 60.0f);
    ai.Lift(198.0f, 1.0f, 0.0f, true);
    Place({0.0f, 200.0f, 0.0f});
    ai.Flight().SetTransform(MatrixFromAngles(0.0f, fPitch + 0.05f, 0.0f, {0.0f, 200.0f, 0.0f}));
    ai.Step(kAIStep);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::LIFT});
    EXPECT_NEAR(ai.Flight().m_vcExtraAngularAccel.x, -0.05f * 0.05f * ai.PhysParams().m_vcAngularDissipationCoefficient.x,
                1e-2f);
    EXPECT_EQ(ai.TakeSignals(), 0u);
    // Without a speed it still commands a number.
    ai.Manual().m_fSpeed = 0.0f;
    const auto* pLift = static_cast<const AirplaneAI::SLift*>(ai.GetCurrentManeuver());
    EXPECT_TRUE(std::isfinite(pLift->CommandedPitch(0.0f)));
    EXPECT_FLOAT_EQ(pLift->CommandedPitch(-2.0f), ai.Manual().m_fMaxPitch);
}

TEST_F(AirplaneAIFixture, TurnToDeadAheadEndsAtItsFirstStepAndBehindDoesNot)
{
    ai.TurnTo({0.0f, 2000.0f}, 0.0f, 0.0f, 0.0f, 0.0f, true);
    ai.Step(kAIStep);
    EXPECT_EQ(ai.GetStackSize(), 0u);
    EXPECT_EQ(ai.TakeSignals(), uint32_t(CAirplaneAI::SIGNAL_TURN_TO));
    ai.TurnTo({0.0f, -2000.0f}, 0.0f, 0.0f, 0.0f, 0.0f, true);
    ai.Step(kAIStep);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::TURN_TO});
    EXPECT_EQ(ai.TakeSignals(), 0u);
}

TEST_F(AirplaneAIFixture, SetCourseOnTheLineEndsInOneStepAndOffItSteersBack)
{
    ai.OwnCharacteristics().m_fSetCourseDestinationPosCorrection = 300.0f;
    ai.SetCourse(true, {0.0f, 4.0f, 2.0f}, {0.0f, 0.0f, 900.0f});
    const auto* pCourse = static_cast<const AirplaneAI::SSetCourse*>(ai.GetCurrentManeuver());
    EXPECT_NEAR(pCourse->m_vcAim.z, 300.0f, 1e-3f) << "ahead of the foot point by the correction";
    EXPECT_NEAR(pCourse->m_vcDirection.z, 1.0f, 1e-6f);
    ai.Step(kAIStep);
    EXPECT_EQ(ai.GetStackSize(), 0u);
    // 50 m to the left of a course due +z: not on it, turning right.
    ai.SetCourse(true, {0.0f, 0.0f, 1.0f}, {50.0f, 0.0f, 0.0f});
    ai.Flight().m_vcControl = {};
    ai.Step(kAIStep);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::SET_COURSE});
    EXPECT_LT(ai.Flight().m_vcControl.z, 0.0f);
}

TEST_F(AirplaneAIFixture, TheTurnBanksTowardItsDirectionEasingOffAndSetsTheGuard)
{
    auto* pTurn = static_cast<AirplaneAI::STurn*>(ai.GetManeuver(SManeuver::TURN));
    struct Case {
        float3 direction;
        float fRoll;
        bool bDone;
    };
    const Case cases[] = {
        // Half a radian to the right: the target bank is -(0.5 - 0.05).
        {{std::sin(0.5f), 0.0f, std::cos(0.5f)}, -0.45f, false},
        {{-std::sin(0.5f), 0.0f, std::cos(0.5f)}, 0.45f, false},
        {{std::sin(0.04f), 0.0f, std::cos(0.04f)}, 0.01f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        ai.ClearManeuvers();
        pTurn->m_vcDirection = c.direction;
        ai.PushManeuver(pTurn);
        EXPECT_EQ(ai.m_bAltitudeGuard, 1);
        // Rolled onto the target bank: inside the roll tolerance.
        ai.Flight().SetTransform(MatrixFromAngles(0.0f, 0.0f, c.fRoll, {0.0f, 200.0f, 0.0f}));
        ai.Flight().m_vcExtraAngularAccel = {};
        pTurn->Step();
        EXPECT_NEAR(ai.Flight().m_vcExtraAngularAccel.z, 0.0f, 1e-2f);
        EXPECT_EQ(pTurn->m_bFinished != 0, c.bDone);
    }
}

TEST_F(AirplaneAIFixture, IdleAndAwaitingClearTheGuardAndIdleLevelsTheWings)
{
    ai.m_bAltitudeGuard = 1;
    ai.OrderAwaiting();
    EXPECT_EQ(ai.m_bAltitudeGuard, 0);
    ai.ClearManeuvers();
    ai.m_bAltitudeGuard = 1;
    ai.PushManeuver(ai.GetManeuver(SManeuver::IDLE));
    EXPECT_EQ(ai.m_bAltitudeGuard, 0);
    ai.Flight().SetTransform(MatrixFromAngles(0.0f, 0.0f, 0.4f, {0.0f, 200.0f, 0.0f}));
    ai.Flight().m_vcControl = {};
    for (int i = 0; i < 30; ++i)
        ai.Step(kAIStep);
    EXPECT_LT(ai.Flight().m_vcControl.z, 0.0f) << "rolling back to level";
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::IDLE});
}

// A minute of free flight on the fallback with the controller integrating:
// the aircraft stays inside its band, on its heading, and keeps flying.
TEST_F(AirplaneAIFixture, TheFallbackFliesAMinuteInsideItsBand)
{
    SFlightController& flight = ai.Flight();
    flight.m_fMass = 3000.0f;
    flight.m_vcInertia = {1e9f, 1e9f, 1e9f};
    ai.ClearManeuvers();
    float fLow = 1e9f, fHigh = -1e9f;
    for (int i = 0; i < 60 * 60; ++i) {
        ai.Step(kAIStep);
        flight.Step(kAIStep);
        fLow = std::min(fLow, flight.m_vcPosition.y);
        fHigh = std::max(fHigh, flight.m_vcPosition.y);
    }
    EXPECT_GE(fLow, 100.0f);
    EXPECT_LE(fHigh, 300.0f);
    EXPECT_EQ(ai.GetCurrentManeuver()->m_nId, SManeuver::FORWARD);
    EXPECT_GT(flight.m_vcPosition.z, 1000.0f);
    EXPECT_LT(std::fabs(flight.m_vcPosition.x), 200.0f);
}

} // namespace airtest
