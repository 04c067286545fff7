// Path flight: one step of each mode from a fixed state, the curve modes'
// progress, the guards that keep the pose finite, and the seaplane floating
// on the shaped sea under its controller.
#include "AirPlanePartFixture.h"

#include "aircraft/SFlightController.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace airtest {

namespace {

// Level at a height, nose along +z, flying a mode at 50 m/s.
SFlightController Flyer(float fHeight)
{
    // The yaw, pitch and roll of zero make the heading exactly +z, so in the tests below distance
    // flown shows up in z, turning in x and climbing in y.
    SFlightController flight;
    flight.SetTransform(MatrixFromAngles(0.0f, 0.0f, 0.0f, {0.0f, fHeight, 0.0f}));
    flight.ReadLocalMotion();
    flight.m_fSpeed = 50.0f;
    flight.m_fClimbAccel = 2.0f;
    flight.m_fMaxClimbRate = 10.0f;
    flight.m_fTurnRadius = 400.0f;
    return flight;
}

} // namespace

TEST(FlightPathTest, StraightFlightClimbsAtItsAccelerationFarFromItsHeightAndInProportionNearIt)
{
    struct Case {
        float fBelow, fRate, fStartRate, fClimbRate;
    };
    // With a step of 0.1 s, the second case would reach 9.95 + 2 x 0.1 = 10.15 and is held at 10.
    // The third jumps from 4 straight to 6, though the acceleration alone would allow 4.2: near
    // the target height the rate is set from the distance left, not built up. At 50 m that formula
    // gives 10 x 50 x 0.02 = 10, so it meets the maximum rate without a jump.
    const Case cases[] = {
        {80.0f, 0.0f, 0.0f, 0.2f},  // +2/s per second
        {80.0f, 0.0f, 9.95f, 10.0f}, // up to 10
        {30.0f, 0.0f, 4.0f, 6.0f},  // 10 x 30 x 0.02 within 50 m
        {-80.0f, 0.0f, 0.0f, -0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        SFlightController flight = Flyer(100.0f);
        flight.FlyStraight();
        // Height and rate are written after FlyStraight, so the step starts from the case's values
        // whatever the call itself sets.
        flight.m_fTargetHeight = 100.0f + c.fBelow;
        flight.m_fClimbRate = c.fStartRate;
        flight.Step(0.1f);
        EXPECT_NEAR(flight.m_fClimbRate, c.fClimbRate, 1e-4f);
        // The height moves by the new rate, not the old one: the first case starts at rate 0 and
        // still gains 0.2 x 0.1 = 0.02 m in this step.
        EXPECT_NEAR(flight.m_vcPosition.y, 100.0f + c.fClimbRate * 0.1f, 1e-4f);
        // Climbing takes nothing from the forward speed. If the 50 m/s were shared with a climb of
        // 10 m/s, z would be about 4.9 and not 5.
        EXPECT_NEAR(flight.m_vcPosition.z, 5.0f, 1e-4f) << "on along the heading";
        // A negative pitch is nose up, so pitch and climb rate must have opposite signs. The
        // product checks climbs and the descent alike and also rejects a pitch of zero.
        EXPECT_LT(flight.m_fPitch * c.fClimbRate, 0.0f) << "the nose rises into a climb";
        EXPECT_TRUE(IsFinitePose(flight.m_mxTransform));
    }
}

TEST(FlightPathTest, ALevelTurnTightensWithItsBankAndItsBankLimitCapsTheRoll)
{
    const float3 vcTarget{1000.0f, 100.0f, 0.0f};
    for (float fRoll : {0.0f, 1.0f}) {
        SFlightController flight = Flyer(100.0f);
        flight.LevelTurnTo(vcTarget, 1.0f);
        flight.m_fTargetHeight = 100.0f;
        flight.m_fRoll = fRoll;
        flight.Step(0.1f);
        // Wings level still gives a very wide turn of 10000 m; a roll equal to the bank limit of 1
        // gives the full turn radius of 400 m.
        const float fRadius = fRoll == 0.0f ? 10000.0f : flight.m_fTurnRadius;
        // Sideways acceleration is v²/r, and the step adds it to the velocity before moving, hence
        // dt² without a half. At 400 m that is 2500 / 400 x 0.01 = 0.0625 m, at 10000 m it is
        // 0.0025 m.
        EXPECT_NEAR(flight.m_vcPosition.x, 50.0f * 50.0f / fRadius * 0.01f, 1e-4f) << fRoll;
        EXPECT_NEAR(flight.m_vcPosition.z, 5.0f, 1e-4f);
    }
    for (float fRoll : {0.4f, -0.4f}) {
        SFlightController flight = Flyer(100.0f);
        flight.LevelTurnTo(vcTarget, 0.1f);
        flight.m_fTargetHeight = 100.0f;
        flight.m_fRoll = fRoll;
        flight.Step(1.0f / 30.0f);
        // The bank limit of 0.1 allows a roll of 0.25, so 0.4 is cut back within a single step,
        // and copysign checks that a left bank stays a left bank.
        EXPECT_FLOAT_EQ(flight.m_fRoll, std::copysign(0.25f, fRoll)) << "2.5 times the bank limit";
    }
}

TEST(FlightPathTest, ALoopTurnsItsAttitudeOverByPiWhenItsMotionTurnsAgainstItsReference)
{
    SFlightController flight = Flyer(500.0f);
    flight.Loop({0.0f, 800.0f, 0.0f});
    EXPECT_EQ(flight.m_bInverted, 1);
    // Flying back against the reference: the second half of the loop.
    flight.m_vcPrevPos = flight.m_vcPosition + float3{0.0f, 0.0f, 1.0f};
    // The previous position lies a metre ahead on +z, so the last motion points along -z, the same
    // way as this path direction, while the loop was begun with the nose along +z.
    flight.m_vcPathDir = {0.0f, 0.0f, -1.0f};
    flight.m_fYaw = 0.3f;
    flight.m_fRoll = 0.2f;
    flight.Step(0.05f);
    EXPECT_EQ(flight.m_bInverted, 0);
    // Adding pi to 0.3 gives 3.44, which is beyond pi, so the angle is expected wrapped by a full
    // turn to about -2.84. The roll wraps the same way to about -2.94.
    EXPECT_NEAR(flight.m_fYaw, 0.3f + std::numbers::pi_v<float> - 2.0f * std::numbers::pi_v<float>, 1e-4f);
    EXPECT_NEAR(flight.m_fRoll, 0.2f + std::numbers::pi_v<float> - 2.0f * std::numbers::pi_v<float>, 1e-4f);
    EXPECT_TRUE(IsFinitePose(flight.m_mxTransform));
}

TEST(FlightPathTest, TheTakeOffRunStartsAtAHundredthAndATouchdownNeverPassesOneAndAHalf)
{
    SFlightController takeOff = Flyer(0.0f);
    takeOff.TakeOffRun({0.0f, 0.0f, 0.0f}, {0.0f, 50.0f, 400.0f}, 40.0f);
    takeOff.Step(0.1f);
    EXPECT_NEAR(takeOff.m_Curve.m_fElapsed, 0.01f * 0.1f, 1e-7f);

    SFlightController landing = Flyer(50.0f);
    landing.Touchdown({0.0f, 50.0f, 0.0f}, {0.0f, 0.0f, 400.0f}, 40.0f);
    const float fDuration = landing.m_Curve.m_fDuration;
    // The duration is the 400 m of ground distance over 40 m/s. The 50 m of descent does not
    // count: the slant of 403.1 m would give 10.08 s.
    ASSERT_NEAR(fDuration, 10.0f, 1e-5f);
    // This is 2000 s of flight for a 10 s curve, so progress has to level off just under 1.5 and
    // not merely be slow to get there.
    for (int i = 0; i < 20000; ++i)
        landing.Step(0.1f);
    EXPECT_LT(landing.m_Curve.m_fElapsed / fDuration, 1.5f);
    EXPECT_GT(landing.m_Curve.m_fElapsed / fDuration, 1.45f);
    EXPECT_NEAR(landing.m_vcPosition.y, landing.GetAircraftWaterHeight(), 0.05f) << "settled on the water";
    EXPECT_TRUE(IsFinitePose(landing.m_mxTransform));
}

TEST(FlightPathTest, NoStepRadiusRollLimitOrDurationNorABrokenAngleLeavesThePoseUnfinite)
{
    // The loop relies on the modes having consecutive values. A mode placed outside this range is
    // not covered.
    for (int nMode = FM_STRAIGHT; nMode <= FM_PURSUE; ++nMode) {
        SCOPED_TRACE(nMode);
        SFlightController flight = Flyer(100.0f);
        // Both ends of the run coincide and the speed is zero, which leaves a curve without length
        // for the curve modes. The mode is then written directly, because a mode's own start call
        // could replace that curve.
        flight.TakeOffRun({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f);
        flight.m_eMode = static_cast<FLIGHT_MODE>(nMode);
        flight.m_fTurnRadius = 0.0f;
        flight.m_fMaxRoll = 0.0f;
        flight.m_fRoll = 0.3f;
        flight.m_vcTarget = {100.0f, 100.0f, 100.0f};
        flight.m_vcPursuePoint = {100.0f, 100.0f, 100.0f};
        // The step of zero comes first, to catch any division by the time step before normal steps
        // follow.
        for (float dt : {0.0f, 0.1f, 0.1f})
            flight.Step(dt);
        EXPECT_TRUE(IsFinitePose(flight.m_mxTransform));
        const float4x3 before = flight.m_mxTransform;
        // A broken angle must not reach the transform: the step has to keep the previous pose
        // exactly, not just produce some finite one.
        flight.m_fRoll = std::numeric_limits<float>::quiet_NaN();
        flight.Step(0.1f);
        EXPECT_TRUE(IsFinitePose(flight.m_mxTransform));
        EXPECT_TRUE(flight.m_mxTransform == before) << "the last pose stands";
    }
}

using FlightPathSeaTest = AirPlanePartFixture;

TEST_F(FlightPathSeaTest, AFloatingSeaplaneLiesOnTheWavesUnderItsController)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    SFlightController flight(pAirPlane);
    pAirPlane->SetFlightController(&flight);
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({20.0f, 3.0f, -10.0f});
    pAirPlane->SetFlightTransform(mx);
    m_pRoot->AttachChild(pAirPlane);
    flight.Float();
    Frames(120);
    const float3* s = flight.m_vcWaterSamples;
    // The resting height is the mean of the three water samples under the aircraft plus its own
    // water height from the physics parameters.
    const float fWater = (s[0].y + s[1].y + s[2].y) / 3.0f + pAirPlane->GetPhysParams().m_fWaterHeight;
    EXPECT_NEAR(flight.m_vcPosition.y, fWater, 1e-3f) << "on the water under it";
    EXPECT_NEAR(pAirPlane->GetMainPart()->GetLocalMatrix().Translation().y, flight.m_vcPosition.y, 0.05f);
    float3 angles;
    flight.AlignToWater(angles);
    EXPECT_NEAR(flight.m_fPitch, angles.x, 0.05f) << "its nose follows the waves";
    EXPECT_NEAR(flight.m_fRoll, angles.z, 0.05f);
    EXPECT_TRUE(IsFinitePose(flight.m_mxTransform));
    // The controller is a local, while the aircraft hangs from the fixture's root and outlives
    // this body, so the pointer must be taken back before the local is destroyed.
    pAirPlane->SetFlightController(nullptr);
}

} // namespace airtest

namespace airtest {

using FlightPathThreadTest = AirPlanePartFixture;

// The controller runs inside the main part's physics step, on the worker
// with the multicore scheduler; the fall it asks for is served on the main
// thread.
TEST_F(FlightPathThreadTest, AControlledSeaplaneFliesAndFallsWithItsStepsOnAWorker)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    SFlightController flight(pAirPlane);
    pAirPlane->SetFlightController(&flight);
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 300.0f, 0.0f});
    pAirPlane->SetFlightTransform(mx);
    m_pRoot->AttachChild(pAirPlane);
    flight.m_fSpeed = 50.0f;
    flight.m_fTargetHeight = 300.0f;
    flight.Sense(0.0f);
    flight.FlyStraight();
    FramesOnWorker(10);
    EXPECT_GT(flight.m_vcPosition.z, 1.0f) << "on along its heading";
    EXPECT_NEAR(pAirPlane->GetMainPart()->GetLocalMatrix().Translation().z, flight.m_vcPosition.z, 1e-3f);
    // Releasing the main part from kinematic motion under a flying controller is what brings on
    // the fall. The state changes within the next two frames, not inside this call.
    pAirPlane->GetMainPart()->SetKinematic(false);
    FramesOnWorker(2);
    EXPECT_EQ(pAirPlane->GetFlightState(), FS_FALLING);
    pAirPlane->SetFlightController(nullptr);
}

} // namespace airtest
