// The autopilot's free flight and how it reads and drives the aircraft:
// angles from a pose, level flight, the banked turn, the wobble's timing,
// guarded divisions, and the physical and falling flight states on the
// seaplane's real bodies.
#include "AirPlanePartFixture.h"

#include "aircraft/SFlightController.h"
#include "platform/os/Random.h"

#include <cmath>
#include <limits>

namespace airtest {

namespace {

// A step of a sixtieth of a second, shared by the tests that integrate free flight.
constexpr float kDt = 1.0f / 60.0f;

// Free flight without an aircraft: the default flight constants.
SFlightController FreeFlyer(float fMass)
{
    // The huge inertia makes ordinary torques change the spin by next to nothing, so a test sees
    // the effect of lift, drag, thrust and bank without the attitude drifting.
    SFlightController flight;
    flight.m_fMass = fMass;
    flight.m_vcInertia = {1e9f, 1e9f, 1e9f};
    return flight;
}

void FlySeconds(SFlightController& flight, float fSeconds)
{
    // Rounded rather than cut off: 10 s divided by the step may come out a hair under 600 and
    // would lose a step.
    for (int i = 0; i < static_cast<int>(std::lround(fSeconds / kDt)); ++i) {
        // Refreshes the speeds in the aircraft's own axes from the pose before the forces of this
        // step are worked out from them.
        flight.ReadLocalMotion();
        flight.Step(kDt);
    }
}

} // namespace

// A mode setter called in free flight drops the path's memory, since it belongs to an earlier
// path; one called while a path is already flown keeps it, so the motion goes on without a break.
TEST(FlightControllerTest, ItStartsInFreeFlightAndAModeSetterLeavesItClearingThePathOnce)
{
    SFlightController flight;
    EXPECT_EQ(flight.m_bFreeFlight, 1);
    EXPECT_FLOAT_EQ(flight.m_fMaxRoll, 1.0f);
    flight.m_vcPathDir = {1.0f, 0.0f, 0.0f};
    flight.m_vcPrevPos = {5.0f, 6.0f, 7.0f};
    flight.m_vcForward = {3.0f, -1.0f, 4.0f};
    flight.FlyStraight();
    EXPECT_EQ(flight.m_bFreeFlight, 0);
    EXPECT_EQ(flight.m_eMode, FM_STRAIGHT);
    EXPECT_FLOAT_EQ(LengthSq(flight.m_vcPathDir), 0.0f);
    EXPECT_FLOAT_EQ(LengthSq(flight.m_vcPrevPos), 0.0f);
    // The heading is the forward vector laid flat and made a unit one: (3, -1, 4) becomes (3, 4) /
    // 5.
    EXPECT_NEAR(flight.m_vcHeading.x, 0.6f, 1e-6f);
    EXPECT_NEAR(flight.m_vcHeading.z, 0.8f, 1e-6f);
    flight.m_vcPrevPos = {1.0f, 2.0f, 3.0f};
    flight.Loop({0.0f, 100.0f, 0.0f});
    EXPECT_FLOAT_EQ(flight.m_vcPrevPos.y, 2.0f) << "in path flight the path stays";
    EXPECT_EQ(flight.m_bInverted, 1);
    flight.Touchdown({0.0f, 50.0f, 0.0f}, {0.0f, 0.0f, 300.0f}, 0.0f);
    EXPECT_EQ(flight.m_Curve.m_eKind, FC_LANDING);
    // Duration is length over speed, so a speed of 0 needs its own answer instead of a division.
    EXPECT_FLOAT_EQ(flight.m_Curve.m_fDuration, 0.0f) << "no speed: a curve over at once";
    flight.TakeOffRun({0.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 40.0f}, 10.0f);
    // The run is 50 m long, the hypotenuse of 30 and 40, and takes 5 s at 10 m/s.
    EXPECT_FLOAT_EQ(flight.m_Curve.m_fDuration, 5.0f);
    flight.StartFreeFlight();
    EXPECT_EQ(flight.m_bFreeFlight, 1);
}

TEST(FlightControllerTest, APoseAboutOneAxisGivesBackThatAngleAndTheIdentityGivesZeros)
{
    struct Case {
        float fYaw, fPitch, fRoll;
    };
    // One axis at a time, so the order in which the rotations are combined cannot affect the
    // result.
    const Case cases[] = {{0.7f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, {0.0f, 0.4f, 0.0f},
                          {0.0f, -1.2f, 0.0f}, {0.0f, 0.0f, -0.9f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        // Traces the row's index by pointer difference, which works only while the loop variable
        // is a reference into the array.
        SCOPED_TRACE(&c - cases);
        SFlightController flight;
        flight.SetTransform(MatrixFromAngles(c.fYaw, c.fPitch, c.fRoll, {1.0f, 2.0f, 3.0f}));
        EXPECT_NEAR(flight.m_fYaw, c.fYaw, 1e-4f);
        EXPECT_NEAR(flight.m_fPitch, c.fPitch, 1e-4f);
        EXPECT_NEAR(flight.m_fRoll, c.fRoll, 1e-4f);
        EXPECT_FLOAT_EQ(flight.m_vcPosition.y, 2.0f);
    }
}

TEST(FlightControllerTest, LevelFlightAtTheSpeedSetHoldsItsSpeedAndHeightForTenSeconds)
{
    const SPlanePhysParams defaults;
    const float v = 60.0f;
    // Lift balances gravity at this speed for this mass.
    SFlightController flight = FreeFlyer(defaults.m_fLiftConstant * v * v / SFlightController::kGravity);
    flight.SetTransform(MatrixFromAngles(0.3f, 0.0f, 0.0f, {0.0f, 500.0f, 0.0f}));
    flight.SetSpeed(v);
    // Setting the speed also sets the thrust that equals the drag at that speed, which is why the
    // speed can hold without any control.
    EXPECT_FLOAT_EQ(flight.m_fThrust, defaults.m_vcLinearDrugConstant.z * v * v);
    FlySeconds(flight, 10.0f);
    // The last step moved the aircraft after its local speeds were read, so they are read once
    // more before the check.
    flight.ReadLocalMotion();
    EXPECT_NEAR(flight.m_fForwardSpeed, v, 0.05f);
    EXPECT_NEAR(flight.m_vcPosition.y, 500.0f, 0.1f);
    EXPECT_NEAR(flight.m_fYaw, 0.3f, 1e-4f);
    EXPECT_TRUE(IsFinitePose(flight.m_mxTransform));
}

TEST(FlightControllerTest, ABankedAircraftTurnsTowardItsLoweredWing)
{
    SFlightController flight = FreeFlyer(1000.0f);
    flight.m_fRoll = 0.5f;
    FlySeconds(flight, 1.0f);
    // The yaw rate settles at -0.3 times the sine of the roll: sin(0.5) is 0.479, which gives
    // -0.1438. A positive roll therefore turns toward negative yaw.
    EXPECT_NEAR(flight.m_vcAngularVelocity.y, -std::sin(0.5f) * 0.3f, 2e-3f);
    EXPECT_NEAR(flight.m_vcAngularVelocity.y, -0.1438f, 2e-3f);
}

TEST(FlightControllerTest, TheWobbleComesAfterItsPeriodWithItsDrawsInOrderAndNeverOnLongSteps)
{
    os::Random::Seed(1234);
    // Takes the same four numbers the controller will draw, in its order: period, yaw, pitch,
    // roll. Reordering the draws there breaks this test. The period runs from -2 to 2, yaw and
    // pitch from -100 to 100, and roll from -200 to 200.
    const float fPeriod = 4.0f * static_cast<float>(os::Random::Next()) / 32767.0f - 2.0f;
    const float fYaw = 200.0f * static_cast<float>(os::Random::Next()) / 32767.0f - 100.0f;
    const float fPitch = 200.0f * static_cast<float>(os::Random::Next()) / 32767.0f - 100.0f;
    const float fRoll = 400.0f * static_cast<float>(os::Random::Next()) / 32767.0f - 200.0f;
    // Seeded again so that the controller meets the sequence from its beginning.
    os::Random::Seed(1234);
    SFlightController flight;
    int nFirst = -1;
    for (int i = 0; i < 20 && nFirst < 0; ++i) {
        flight.Sense(0.04f);
        if (LengthSq(flight.m_vcWobble) > 0.0f)
            nFirst = i;
    }
    // Index 12 is the thirteenth call: 12 * 0.04 = 0.48 is not yet past 0.5, 13 * 0.04 = 0.52 is.
    EXPECT_EQ(nFirst, 12) << "once the timer passes 0.5 s";
    EXPECT_FLOAT_EQ(flight.m_fWobblePeriod, fPeriod);
    EXPECT_FLOAT_EQ(flight.m_vcWobble.y, fYaw);
    EXPECT_FLOAT_EQ(flight.m_vcWobble.x, fPitch);
    EXPECT_FLOAT_EQ(flight.m_vcWobble.z, fRoll);
    // The next one waits for the period drawn, at once for a period near -2.
    flight.Sense(0.04f);
    // A wobble lasts a single call, so the vector is zero again unless the next one is already
    // due. After one step of 0.04 that happens only for a period below -0.46.
    EXPECT_EQ(LengthSq(flight.m_vcWobble) > 0.0f, 0.04f > fPeriod + 0.5f);

    SFlightController slow;
    CAirPlane copy;
    // The lock on damage is what marks this aircraft as a network copy for the controller.
    copy.SetDamageLocked(true);
    SFlightController network(&copy);
    // Fifty calls add up to 10 s and 2 s, both well past the first half second, so a missing
    // wobble is not just one that has yet to come.
    for (int i = 0; i < 50; ++i) {
        slow.Sense(0.2f);
        network.Sense(0.04f);
        EXPECT_FLOAT_EQ(LengthSq(slow.m_vcWobble), 0.0f) << "a long step";
        EXPECT_FLOAT_EQ(LengthSq(network.m_vcWobble), 0.0f) << "a network copy";
    }
}

TEST(FlightControllerTest, NoMassNoInertiaOrABrokenAngleLeaveAFinitePose)
{
    // With no mass and no inertia, both the linear and the angular acceleration would divide by
    // zero.
    SFlightController flight = FreeFlyer(0.0f);
    flight.m_vcInertia = {};
    flight.m_vcAngularVelocity = {0.5f, 0.5f, 0.5f};
    flight.m_vcWobble = {10.0f, 10.0f, 10.0f};
    flight.SetTransform(MatrixFromAngles(0.0f, 0.0f, 0.0f, {0.0f, 100.0f, 0.0f}));
    flight.Step(kDt);
    EXPECT_TRUE(IsFinitePose(flight.m_mxTransform));
    const float4x3 before = flight.m_mxTransform;
    flight.m_fRoll = std::numeric_limits<float>::quiet_NaN();
    flight.Step(kDt);
    // The comparison is exact: a step that would give a broken pose must leave the old matrix
    // untouched, not merely close to it.
    EXPECT_TRUE(flight.m_mxTransform == before) << "the last pose stands";
}

using FlightControllerSeaTest = AirPlanePartFixture;

TEST(FlightControllerTest, EachCurveRunsFromItsStartThroughItsMiddleToItsEndAndGoesOnBeyond)
{
    struct Case {
        FLIGHT_CURVE eKind;
        float3 vcFrom, vcTo;
        float s;
        float3 vcExpected;
    };
    const float3 kHigh{0.0f, 100.0f, 0.0f}, kLow{0.0f, 0.0f, 200.0f};
    const float3 kStart{}, kClimbed{0.0f, 100.0f, 200.0f};
    // Plan distance grows evenly with s, only height is shaped. The landing fits 100 * (1 - s)^2,
    // so 25 at the middle; the take-off fits 100 * s * (1 + s) / 2, so 37.5. Past the end each
    // goes on along its final slope: flat for the landing and the S-curve, while the take-off
    // climbs at 150 per unit of s and reaches 100 + 0.5 * 150 = 175.
    const Case cases[] = {
        {FC_LANDING, kHigh, kLow, 0.0f, kHigh},
        {FC_LANDING, kHigh, kLow, 0.5f, {0.0f, 25.0f, 100.0f}},
        {FC_LANDING, kHigh, kLow, 1.0f, kLow},
        {FC_LANDING, kHigh, kLow, 1.5f, {0.0f, 0.0f, 300.0f}},
        {FC_TAKEOFF, kStart, kClimbed, 0.0f, kStart},
        {FC_TAKEOFF, kStart, kClimbed, 0.5f, {0.0f, 37.5f, 100.0f}},
        {FC_TAKEOFF, kStart, kClimbed, 1.0f, kClimbed},
        {FC_TAKEOFF, kStart, kClimbed, 1.5f, {0.0f, 175.0f, 300.0f}},
        {FC_S_CURVE, kStart, kClimbed, 0.0f, kStart},
        {FC_S_CURVE, kStart, kClimbed, 0.25f, {0.0f, 12.5f, 50.0f}},
        {FC_S_CURVE, kStart, kClimbed, 0.5f, {0.0f, 50.0f, 100.0f}},
        {FC_S_CURVE, kStart, kClimbed, 1.0f, kClimbed},
        {FC_S_CURVE, kStart, kClimbed, 1.5f, {0.0f, 100.0f, 300.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        SFlightCurve curve;
        curve.m_eKind = c.eKind;
        curve.m_vcFrom = c.vcFrom;
        curve.m_vcTo = c.vcTo;
        curve.m_fDuration = 10.0f;
        curve.m_fElapsed = c.s * 10.0f;
        const float3 p = SFlightController::EvaluateCurve(curve);
        EXPECT_NEAR(p.x, c.vcExpected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.vcExpected.y, 1e-3f);
        EXPECT_NEAR(p.z, c.vcExpected.z, 1e-3f);
        // The elapsed time is left as it was, so the end must be returned for whatever time has
        // passed, without dividing by the duration.
        curve.m_fDuration = 0.0f;
        const float3 end = SFlightController::EvaluateCurve(curve);
        EXPECT_NEAR(end.z, c.vcTo.z, 1e-4f) << "no duration: at its end";
        EXPECT_NEAR(end.y, c.vcTo.y, 1e-4f);
    }
}

TEST(FlightControllerTest, AnglesLerpTheShortWayAndControlsFollowTheAngleUpToFullDeflection)
{
    // The gap across pi is 2 * pi - 6, about 0.283; half of it added to 3 gives 3.1416.
    EXPECT_NEAR(SFlightController::LerpAngle(-3.0f, 3.0f, 0.5f), 3.1416f, 1e-3f) << "across pi, not back through 0";
    // The factor weighs the first argument, not the second: 0.25 of the way from 0 toward 1 is
    // 0.25, where the usual order would give 0.75.
    EXPECT_NEAR(SFlightController::LerpAngle(1.0f, 0.0f, 0.25f), 0.25f, 1e-6f);
    // The control is three times the angle, held within -1 and 1: 0.2 gives 0.6, while -0.5 would
    // give -1.5 and stops at -1.
    const struct {
        float a, control;
    } cases[] = {{0.0f, 0.0f}, {0.2f, 0.6f}, {-0.1f, -0.3f}, {-0.5f, -1.0f}, {2.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(SFlightController::ControlFromAngle(c.a), c.control, 1e-6f) << c.a;
}

namespace {

// Water rising 0.1 m per metre along +z.
struct Slope : IFlightWaterHeight {
    float GetWaterHeight(float, float z) const override { return fRise * z; }
    float fRise = 0.1f;
};

} // namespace

TEST_F(FlightControllerSeaTest, OnTheWaterTheNoseFollowsTheSlopeAndALevelSeaLeavesOnlyTheTrim)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    const SPlanePhysParams& p = pAirPlane->GetPhysParams();
    SFlightController flight(pAirPlane);
    Slope slope;
    flight.m_pWaterHeight = &slope;
    flight.SetTransform(MatrixFromAngles(0.0f, 0.0f, 0.0f, {0.0f, 5.0f, 0.0f}));
    float3 angles;
    const float fHeight = flight.AlignToWater(angles);
    // A negative pitch raises the nose. The slope adds atan(0.1), about 0.0997, to the constant
    // trim.
    EXPECT_NEAR(angles.x, -std::atan(0.1f) - p.m_fFloatingSlope, 1e-4f) << "the nose rises with the water";
    EXPECT_NEAR(angles.z, 0.0f, 1e-5f);
    // The height is the mean of three samples plus the hull's height: one sample a lever behind
    // gives -0.1 * L, two a lever ahead give 0.1 * L each, so the mean is 0.1 * L / 3.
    EXPECT_NEAR(fHeight, 0.1f * p.m_fParallelStabilityLever / 3.0f + p.m_fWaterHeight, 1e-4f);
    EXPECT_NEAR(flight.m_vcWaterSamples[0].y, -0.1f * p.m_fParallelStabilityLever, 1e-5f) << "the rear sample";

    slope.fRise = 0.0f;
    // On level water the result must not depend on heading or place; the yaw is passed through
    // unchanged.
    for (float fYaw : {0.0f, 1.0f, -2.5f}) {
        flight.SetTransform(MatrixFromAngles(fYaw, 0.0f, 0.0f, {10.0f, 5.0f, -4.0f}));
        flight.AlignToWater(angles);
        EXPECT_NEAR(angles.x, -p.m_fFloatingSlope, 1e-4f) << fYaw;
        EXPECT_NEAR(angles.z, 0.0f, 1e-4f) << fYaw;
        EXPECT_NEAR(angles.y, flight.m_fYaw, 1e-6f);
    }
    pAirPlane->Release();

    SFlightController levers;
    slope.fRise = 0.1f;
    levers.m_pWaterHeight = &slope;
    levers.SetTransform(MatrixFromAngles(0.0f, 0.0f, 0.0f, {0.0f, 5.0f, 20.0f}));
    // Without an aircraft both levers are 0, so all samples fall on z = 20, where the water stands
    // at 2. The slopes then have no length to be measured over and must still come out finite.
    EXPECT_NEAR(levers.AlignToWater(angles), 2.0f, 1e-5f) << "both levers 0: the water under the origin";
    EXPECT_TRUE(std::isfinite(angles.x) && std::isfinite(angles.z));
}

TEST_F(FlightControllerSeaTest, InPhysicalFlightOnlyThePushMovesABodyAtRest)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    SFlightController flight(pAirPlane);
    pAirPlane->SetFlightController(&flight);
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 300.0f, 0.0f});
    pAirPlane->SetFlightTransform(mx);
    m_pRoot->AttachChild(pAirPlane);
    pAirPlane->SetFlightStatePhysical();
    Frames(1);
    CPhysActor* pActor = pAirPlane->GetMainPart()->GetActor();
    ASSERT_FALSE(pActor->IsKinematic());
    // The first frame may already have given the body some speed, so it is brought to rest before
    // the frame that is measured.
    pActor->SetLinearVelocity({});
    pActor->SetAngularVelocity({});
    Frames(1);
    // Only x is checked, because gravity acts on y during the same frame.
    EXPECT_NEAR(pActor->GetLinearVelocity().x, 0.0f, 1e-4f) << "no drag at rest, no push";
    flight.SetPushForce({2.0e5f, 0.0f, 0.0f}, {});
    Frames(2);
    EXPECT_GT(pActor->GetLinearVelocity().x, 0.5f) << "the push still acts";
    EXPECT_EQ(pAirPlane->GetFlightState(), FS_PHYSICAL);
    // The controller is a local of this test while the aircraft stays in the scene, so the pointer
    // has to be taken back before the controller goes.
    pAirPlane->SetFlightController(nullptr);
}

TEST_F(FlightControllerSeaTest, AControlledAircraftWhoseMainPartTurnedDynamicFallsAfterOneStep)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    SFlightController flight(pAirPlane);
    pAirPlane->SetFlightController(&flight);
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 300.0f, 0.0f});
    pAirPlane->SetFlightTransform(mx);
    m_pRoot->AttachChild(pAirPlane);
    Frames(2);
    EXPECT_EQ(pAirPlane->GetFlightState(), FS_CONTROLLED);
    EXPECT_LT(flight.m_vcPosition.y, 300.0f) << "free flight without speed sinks";
    EXPECT_NEAR(pAirPlane->GetMainPart()->GetLocalMatrix().Translation().y, flight.m_vcPosition.y, 1e-3f)
        << "the tree follows the controller";
    // Only the body is switched over; the flight state is left alone, and the aircraft has to
    // notice the change itself in its next step.
    pAirPlane->GetMainPart()->SetKinematic(false);
    Frames(1);
    EXPECT_EQ(pAirPlane->GetFlightState(), FS_FALLING);
    pAirPlane->SetFlightController(nullptr);
}

} // namespace airtest
