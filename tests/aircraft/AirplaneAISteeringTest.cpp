// The steering holds: horizontal angles and wrapping, the channels and
// their centring, the speed band and thrust limits, the strict attitude
// tolerance, the heading hold and the path-flight set-up.
#include "AirplaneAIFixture.h"

#include <cmath>
#include <numbers>

namespace airtest {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

TEST(AirplaneAISteeringTest, HorizontalAnglesAreSignedFiniteAndIgnoreHeight)
{
    struct Case {
        float3 from, to;
        float fExpected;
    };
    // The angle is measured on the x-z plane from the first vector to the second, positive from +z
    // toward +x. For {0, 5, 1} and {1, -3, 1} the heights drop out, leaving +z against the
    // diagonal, a quarter of pi. Exact opposites must give +pi, not -pi. A vector with no
    // horizontal part has no bearing, so the answer is 0 instead of a division by a zero length.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 1}, 0.0f},
        {{0, 0, 1}, {0, 0, -1}, kPi},
        {{0, 0, 1}, {1, 0, 0}, kPi * 0.5f},
        {{0, 0, 1}, {-1, 0, 0}, -kPi * 0.5f},
        {{0, 5, 1}, {1, -3, 1}, kPi * 0.25f},
        {{0, 1, 0}, {1, 0, 0}, 0.0f},
        // Nearly parallel: the dot product rounds to 1 or past it.
        {{0.6f, 0, 0.8f}, {0.6000001f, 0, 0.8f}, 0.0f},
        {{1e-30f, 0, 1e-30f}, {3, 0, 3}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        const float f = AirplaneAI::SignedHorizontalAngle(c.from, c.to);
        ASSERT_TRUE(std::isfinite(f));
        // The tolerance is wide because an arc cosine is steep near 1: a rounding error of 6e-8 in
        // the dot product already shows as about 3.5e-4 radians.
        EXPECT_NEAR(f, c.fExpected, 1e-3f);
    }
    // Each vector is compared with itself over bearings from 0 to 1.999 radians. Rounding can put
    // a normalised dot product just above 1 at some of them, where an arc cosine gives NaN, so
    // finiteness is what matters here and not the value.
    for (int i = 0; i < 2000; ++i) {
        const float a = 0.001f * float(i);
        const float3 v{std::sin(a) * 7.0f, 0.0f, std::cos(a) * 7.0f};
        ASSERT_TRUE(std::isfinite(AirplaneAI::SignedHorizontalAngle(v, v))) << a;
    }
}

TEST(AirplaneAISteeringTest, WrappingKeepsTheSignAndLandsInsideHalfATurn)
{
    // An input past half a turn comes back by whole turns: 1.5 pi less 2 pi is -0.5 pi, and 7
    // becomes about 0.717. The -20 case needs three turns, -20 + 18.85 = -1.15, so a single
    // correction of 2 pi would not pass.
    const float cases[][2] = {{0.0f, 0.0f},           {1.0f, 1.0f},          {-1.0f, -1.0f},
                              {1.5f * kPi, -0.5f * kPi}, {-1.5f * kPi, 0.5f * kPi}, {7.0f, 7.0f - 2.0f * kPi},
                              {-20.0f, -20.0f + 6.0f * kPi}};
    for (const auto& c : cases)
        EXPECT_NEAR(AirplaneAI::WrapAngle(c[0]), c[1], 1e-5f) << c[0];
}

TEST_F(AirplaneAIFixture, AChannelStepsWithinItsLimitsAndCentringKeepsItsDeadZone)
{
    const float fMove = 2.0f * kAIStep;
    struct Case {
        float fFrom;
        void (CAirplaneAI::*op)();
        float fTo;
    };
    // The first two rows would step past the limit and must stop at 1 and -1. The centring rows
    // bracket the dead zone: 0.05 is still left alone, while 0.06 moves a whole step toward zero
    // from either side.
    const Case cases[] = {
        {0.99f, &CAirplaneAI::IncreaseRoll, 1.0f},
        {-0.99f, &CAirplaneAI::DecreaseRoll, -1.0f},
        {0.2f, &CAirplaneAI::IncreaseRoll, 0.2f + fMove},
        {0.03f, &CAirplaneAI::CentreRoll, 0.03f},
        {-0.05f, &CAirplaneAI::CentreRoll, -0.05f},
        {0.06f, &CAirplaneAI::CentreRoll, 0.06f - fMove},
        {-0.06f, &CAirplaneAI::CentreRoll, -0.06f + fMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        ai.Flight().m_vcControl.z = c.fFrom;
        // The odd starting value shows that a moving channel rewrites its acceleration from the
        // new position: at the limit of 1 that is sin(1) * 3, about 2.52. A channel resting in the
        // dead zone does not move, so its acceleration is not checked.
        ai.Flight().m_vcControlAccel.z = 99.0f;
        (ai.*c.op)();
        EXPECT_NEAR(ai.Flight().m_vcControl.z, c.fTo, 1e-6f);
        if (c.fTo != c.fFrom)
            EXPECT_NEAR(ai.Flight().m_vcControlAccel.z, std::sin(c.fTo) * 3.0f, 1e-5f);
    }
    ai.Flight().m_vcControl = {};
    ai.IncreasePitch();
    // Pitch moves at 1.5 per second where roll moves at 2, so the two channels cannot share one
    // step size.
    EXPECT_NEAR(ai.Flight().m_vcControl.x, 1.5f * kAIStep, 1e-6f);
    EXPECT_FLOAT_EQ(ai.Flight().m_vcControl.z, 0.0f) << "one channel only";
}

TEST_F(AirplaneAIFixture, SpeedHoldsOnTheBandEdgesAndOtherwiseMovesThrustOneStepWithinLimits)
{
    SPlanePhysParams& phys = ai.OwnPhysParams();
    phys.m_fDeltaPropulsion = 600.0f;
    phys.m_fMinPropulsion = 1000.0f;
    phys.m_fMaxPropulsion = 5000.0f;
    const float fDelta = 600.0f * kAIStep;
    struct Case {
        float fSpeed, fThrust;
        bool bHeld;
        float fThrustAfter;
    };
    // The call below asks for 60 with a band of 5, so 55 and 65 themselves count as held and leave
    // the thrust alone. Just outside, 54.9 adds one step and 65.1 takes one off. The last two rows
    // start one unit from a limit and must end on it.
    const Case cases[] = {
        {55.0f, 3000.0f, true, 3000.0f},  {65.0f, 3000.0f, true, 3000.0f},
        {54.9f, 3000.0f, false, 3000.0f + fDelta}, {65.1f, 3000.0f, false, 3000.0f - fDelta},
        {40.0f, 4999.0f, false, 5000.0f}, {80.0f, 1001.0f, false, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        ai.Flight().m_vcLocalVelocity = {0.0f, 0.0f, c.fSpeed};
        ai.Flight().m_fThrust = c.fThrust;
        // A thrust of -1 marks the controls as untouched. It must survive a held speed, while a
        // change of thrust overwrites it with the value from before the step, so the controls
        // trail the flight state by one change.
        ai.OwnControls().m_fThrust = -1.0f;
        EXPECT_EQ(ai.HoldSpeed(60.0f, 5.0f), c.bHeld);
        EXPECT_NEAR(ai.Flight().m_fThrust, c.fThrustAfter, 1e-3f);
        EXPECT_FLOAT_EQ(ai.OwnControls().m_fThrust, c.bHeld ? -1.0f : c.fThrust) << "the thrust before the change";
    }
    ai.Flight().m_fThrust = 4999.0f;
    ai.ThrottleUp();
    EXPECT_FLOAT_EQ(ai.Flight().m_fThrust, 5000.0f);
    EXPECT_FLOAT_EQ(ai.OwnControls().m_fThrust, 4999.0f);
}

TEST_F(AirplaneAIFixture, AnAttitudeExactlyAtTheToleranceIsNotReached)
{
    SFlightController& flight = ai.Flight();
    // Inside: the damping acceleration, and the channel centres.
    flight.m_fPitch = 0.0f;
    flight.m_vcControl.x = 0.5f;
    // The pitch is 0.1 off with a tolerance of 0.25, so this counts as reached. The expected
    // damping is the square of the error times the dissipation coefficient, 0.01 of it, and the
    // channel gives back one pitch step from 0.5.
    EXPECT_TRUE(ai.PitchTo(0.1f, 0.25f));
    EXPECT_NEAR(flight.m_vcExtraAngularAccel.x, 0.1f * 0.1f * ai.PhysParams().m_vcAngularDissipationCoefficient.x,
                1e-4f);
    EXPECT_NEAR(flight.m_vcControl.x, 0.5f - 1.5f * kAIStep, 1e-6f);
    // On the edge: still steering, toward the target while not turning.
    flight.m_fPitch = 0.0f;
    flight.m_vcControl.x = 0.0f;
    flight.m_vcAngularVelocity = {};
    // The comparison is strict: an error of 0.25 against a tolerance of 0.25 still steers. This
    // call moves the channel up one step and the mirrored call below moves it down one, which is
    // why it ends at zero again.
    EXPECT_FALSE(ai.PitchTo(0.25f, 0.25f));
    EXPECT_GT(flight.m_vcControl.x, 0.0f);
    EXPECT_FALSE(ai.PitchTo(-0.25f, 0.25f));
    EXPECT_NEAR(flight.m_vcControl.x, 0.0f, 1e-6f);
    // Turning fast toward it already: ease off.
    flight.m_vcControl.x = 0.0f;
    flight.m_vcAngularVelocity.x = 2.0f;
    EXPECT_FALSE(ai.PitchTo(0.5f, 0.1f));
    EXPECT_LT(flight.m_vcControl.x, 0.0f);
    // A roll target the short way round past half a turn.
    flight.m_fRoll = 3.0f;
    flight.m_vcControl.z = 0.0f;
    flight.m_vcAngularVelocity = {};
    // The plain difference is -6 radians, far outside the tolerance. Wrapped it is -6 + 6.283 =
    // 0.283, inside 0.3 and positive, so the roll is reached and the damping points on through pi.
    EXPECT_TRUE(ai.RollTo(-3.0f, 0.3f));
    EXPECT_GT(flight.m_vcExtraAngularAccel.z, 0.0f) << "the short way is on toward +pi";
}

TEST_F(AirplaneAIFixture, TheHeadingHoldBanksTowardThePointAndLevelsOverIt)
{
    SFlightController& flight = ai.Flight();
    struct Case {
        float3 point;
        float fRoll;
        bool bAligned;
        float fSign;
    };
    const Case cases[] = {
        // Straight above and straight below: no turn, the wings level.
        {{0.0f, 900.0f, 0.0f}, 0.5f, true, -1.0f},
        {{0.0f, -10.0f, 0.0f}, -0.5f, true, 1.0f},
        // To the right: bank to -max roll; to the left, the other way.
        {{500.0f, 200.0f, 0.0f}, 0.0f, false, -1.0f},
        {{-500.0f, 200.0f, 0.0f}, 0.0f, false, 1.0f},
        // Dead behind is half a turn away, not aligned.
        {{0.0f, 200.0f, -500.0f}, 0.0f, false, -1.0f},
        {{0.0f, 200.0f, 500.0f}, 0.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        // The state is reset for each row because a turn writes to the control channel. Without
        // this, a row would start from the deflection the row before it left behind, and the sign
        // check would prove nothing.
        Place({0.0f, 200.0f, 0.0f});
        flight.m_fRoll = c.fRoll;
        flight.m_vcControl = {};
        flight.m_vcAngularVelocity = {};
        EXPECT_EQ(ai.TurnTowards(c.point, 0.05f), c.bAligned);
        if (c.fSign == 0.0f)
            EXPECT_FLOAT_EQ(flight.m_vcControl.z, 0.0f);
        else
            EXPECT_GT(flight.m_vcControl.z * c.fSign, 0.0f);
    }
}

TEST_F(AirplaneAIFixture, PathFlightTakesTheManualAndSurvivesAManualThatCannotTurn)
{
    AirplaneAI::SManeuver* pManeuver = ai.GetManeuver(AirplaneAI::SManeuver::TURN);
    ai.Manual().m_fMaxVerticalAccel = 4.0f;
    ai.Manual().m_fMaxVerticalSpeed = 12.0f;
    pManeuver->SetupPathFlight();
    SFlightController& flight = ai.Flight();
    // The radius is speed over the sine of the greatest roll times the turn coefficient: 60 /
    // (0.8415 * 0.3), about 237.7.
    EXPECT_NEAR(flight.m_fTurnRadius, 60.0f / (std::sin(1.0f) * 0.3f), 1e-2f);
    EXPECT_FLOAT_EQ(flight.m_fSpeed, 60.0f);
    EXPECT_FLOAT_EQ(flight.m_fTargetHeight, 220.0f);
    EXPECT_FLOAT_EQ(flight.m_fClimbAccel, 4.0f);
    EXPECT_FLOAT_EQ(flight.m_fMaxClimbRate, 12.0f);
    EXPECT_FLOAT_EQ(flight.m_fMaxRoll, 1.0f);
    const float fRadius = flight.m_fTurnRadius;
    // A zero coefficient would divide by zero, so the set-up keeps the radius it had.
    ai.OwnPhysParams().m_fTurnCoefficient = 0.0f;
    pManeuver->SetupPathFlight();
    EXPECT_FLOAT_EQ(flight.m_fTurnRadius, fRadius);
    ai.OwnPhysParams().m_fTurnCoefficient = 0.3f;
    // The sine of pi as a float is not zero but about -8.7e-8, which would give a huge negative
    // radius. The test for a usable divisor therefore has to reject tiny and negative values as
    // well as an exact zero.
    ai.Manual().m_fMaxRoll = kPi;
    pManeuver->SetupPathFlight();
    EXPECT_FLOAT_EQ(flight.m_fTurnRadius, fRadius);
}

} // namespace airtest
