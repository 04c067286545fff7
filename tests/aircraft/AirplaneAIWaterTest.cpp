// A seaplane's pilot on the water: the prepared landing's geometry, the
// taxi's straight and turning legs, the run of the take-off and the forced
// landing that descends first and stops pushing once the engines are off.
#include "AirplaneAIFixture.h"

#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/AirplaneAIWater.h"

#include <cmath>

namespace airtest {

using AirplaneAI::SCrashWaterLanding;
using AirplaneAI::SGoToLanding;
using AirplaneAI::SGoToWater;
using AirplaneAI::SManeuver;
using AirplaneAI::SWaterLanding;
using AirplaneAI::SWaterTakeOff;

namespace {

// Drives the seaplane's AI by hand: a test places the aircraft, steps the maneuver on top and
// reads back phases, flight modes, curve ends and signals. Except in the taxi run to the point, no
// test moves the aircraft along its path between steps; it is put just short of or just past the
// place where a phase should end. A phase change often shows after one step and the new flight
// mode only after the next, so many checks need two steps in a row.
class AirplaneAIWaterTest : public AirplaneAIFixture {
protected:
    AirplaneAIWaterTest()
    {
        // The three heights differ, so a mixed-up parameter shows in the results: 2 m ends the
        // ordinary glide, 3 m ends the forced descent and 1.6 m is the hull's height on the water.
        SPlaneCharacteristics& c = ai.OwnCharacteristics();
        c.m_fWaterLandingPreparingDistance = 1500.0f;
        c.m_fWaterLandingLandingHeight = 2.0f;
        c.m_fCrashWaterLandingLandingHeight = 3.0f;
        c.m_fCrashWaterLandingPreparingDistance = 600.0f;
        c.m_fCrashWaterLandingElevationAngle = 0.15f;
        SPlanePhysParams& p = ai.OwnPhysParams();
        p.m_fWaterHeight = 1.6f;
        p.m_fDeltaPropulsion = 600.0f;
        p.m_fMinPropulsion = 10000.0f;
        p.m_fMaxPropulsion = 400000.0f;
    }
    // One step of the maneuver on top, the controller left where it is.
    void StepTop() { ai.GetCurrentManeuver()->Step(); }
    // An empty stack gives -1, so a comparison of ids fails plainly instead of going through a
    // null pointer.
    int32_t TopId() const { return ai.GetCurrentManeuver() ? ai.GetCurrentManeuver()->m_nId : -1; }
    // Changes the position alone; speed, flight mode, curve and maneuver phase stay as the last
    // step left them.
    void MoveTo(const float3& vcAt) { ai.Flight().m_vcPosition = vcAt; }
};

void ExpectNear3(const float3& a, const float3& b, float fTolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

} // namespace

TEST_F(AirplaneAIWaterTest, ALandingApproachesBeforeThePointGlidesTouchesDownAndFloatsPastIt)
{
    const float3 P{1000.0f, 0.0f, 2000.0f};
    // Not a unit vector: the landing makes it one.
    ai.WaterLanding(P, {0.0f, 0.0f, 2.0f});
    auto* pLanding = dynamic_cast<SWaterLanding*>(ai.GetCurrentManeuver());
    ASSERT_NE(pLanding, nullptr);
    ExpectNear3(pLanding->m_vcDirection, {0.0f, 0.0f, 1.0f});

    // The approach ends 1500 m short of the point, at cruise height, along
    // the landing direction.
    StepTop();
    // This has to be an assertion that stops the test, because the cast below is used without a
    // null check.
    ASSERT_EQ(TopId(), SManeuver::GO_TO_LANDING);
    auto* pApproach = dynamic_cast<SGoToLanding*>(ai.GetCurrentManeuver());
    // The point lies at z = 2000 and the preparing distance is 1500, so the approach ends at z =
    // 500, with x unchanged because the landing runs along z.
    ExpectNear3(pApproach->m_vcDestination, {1000.0f, 220.0f, 500.0f});
    ExpectNear3(AirplaneAI::FlatUnit(pApproach->m_vcArrival), {0.0f, 0.0f, 1.0f});
    // Takes the approach off without flying it, so the landing beneath is on top again; placing
    // the aircraft at the approach's destination stands for having arrived.
    ai.PopManeuver();

    // The glide: seven tenths of the way, down to the landing height.
    Place({1000.0f, 220.0f, 500.0f});
    StepTop();
    EXPECT_EQ(ai.Flight().m_eMode, FM_GLIDE);
    // From z = 500 there are 1500 m to the point; seven tenths of that is 1050, which gives z =
    // 1550.
    ExpectNear3(pLanding->m_vcGlideEnd, {1000.0f, 2.0f, 1550.0f});
    ExpectNear3(ai.Flight().m_Curve.m_vcTo, pLanding->m_vcGlideEnd);
    // One metre short of the glide end the phase must hold, and one metre past it the phase must
    // change.
    MoveTo({1000.0f, 3.0f, 1549.0f});
    StepTop();
    EXPECT_EQ(pLanding->m_nPhase, SWaterLanding::PH_GLISSADE);

    // Past the glide end: the touchdown over two thirds of what remains,
    // down to the hull's water height, the engines slowing.
    MoveTo({1000.0f, 2.0f, 1551.0f});
    StepTop();
    EXPECT_EQ(pLanding->m_nPhase, SWaterLanding::PH_LANDING);
    // So close above the least thrust of 10000 that one step's cut would go below it, which shows
    // the clamp at work.
    ai.Flight().m_fThrust = 10005.0f;
    StepTop();
    EXPECT_EQ(ai.Flight().m_eMode, FM_TOUCHDOWN);
    // The touchdown is measured from where the aircraft is, not from the planned glide end: 1551 +
    // 2/3 * 449 = 1850.33.
    ExpectNear3(pLanding->m_vcTouchdownEnd, {1000.0f, 1.6f, (2.0f * 2000.0f + 1551.0f) / 3.0f});
    EXPECT_FLOAT_EQ(ai.Flight().m_fThrust, 10000.0f) << "never below the least thrust";
    EXPECT_FLOAT_EQ(ai.Controls()->m_fThrust, 10005.0f) << "the engines hear the thrust before the cut";

    // The run ends once the point is passed; the aircraft then floats.
    MoveTo({1000.0f, 1.6f, 1999.0f});
    StepTop();
    EXPECT_EQ(pLanding->m_nPhase, SWaterLanding::PH_LANDING);
    MoveTo({1000.0f, 1.6f, 2001.0f});
    StepTop();
    // Clears what earlier steps raised, so the landing signal checked below must come from the
    // final step.
    ai.TakeSignals();
    StepTop();
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::ORDER_AWAITING_ON_WATER});
    EXPECT_EQ(ai.Flight().m_eMode, FM_FLOAT);
    EXPECT_FALSE(ai.Flight().m_bFreeFlight);
    EXPECT_TRUE(ai.TakeSignals() & CAirplaneAI::SIGNAL_WATER_LANDING);
}

TEST_F(AirplaneAIWaterTest, TaxiingGoesStraightOnlyForAPointAheadAndKeepsStraightWithinTheWiderSine)
{
    struct Case {
        float fSine;
        bool bAhead;
        FLIGHT_MODE ePrior;
        FLIGHT_MODE eExpected;
    };
    // The limit depends on the mode before the step. A turning aircraft goes straight at a sine of
    // 0.019 but not at 0.05, while one already straight holds on at 0.119 and turns at 0.13. The
    // gap keeps the taxi from flickering between both modes. A point behind has a small sine too,
    // so the last two rows need the ahead test to turn at all.
    const Case cases[] = {
        {0.0f, true, FM_FLOAT, FM_TAXI},
        {0.019f, true, FM_TAXI_TURN, FM_TAXI},
        {0.05f, true, FM_TAXI_TURN, FM_TAXI_TURN},
        {0.05f, true, FM_TAXI, FM_TAXI},
        {0.119f, true, FM_TAXI, FM_TAXI},
        {0.13f, true, FM_TAXI, FM_TAXI_TURN},
        {-0.05f, true, FM_TAXI, FM_TAXI},
        {0.0f, false, FM_TAXI, FM_TAXI_TURN},
        {0.01f, false, FM_FLOAT, FM_TAXI_TURN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fSine) + (c.bAhead ? " ahead" : " behind"));
        Place({0.0f, 1.6f, 0.0f});
        // The cosine's sign alone puts the point ahead or behind. For a sine of 0.05 ahead the
        // point is at x = 3, z = 59.92.
        const float fCos = std::sqrt(1.0f - c.fSine * c.fSine) * (c.bAhead ? 1.0f : -1.0f);
        // Heading +z; the point 60 m off at that sine (toward +x for a
        // positive one).
        const float2 vcPoint{60.0f * c.fSine, 60.0f * fCos};
        ai.GoToWater(vcPoint, false);
        auto* pTaxi = dynamic_cast<SGoToWater*>(ai.GetCurrentManeuver());
        ASSERT_NE(pTaxi, nullptr);
        // The maneuver keeps a radius of 20, while the flight controller is given 10 below; the
        // two values are not interchangeable.
        EXPECT_NEAR(pTaxi->m_fTurnRadius, 20.0f, 1e-3f);
        ai.Flight().m_eMode = c.ePrior;
        StepTop();
        EXPECT_EQ(ai.Flight().m_eMode, c.eExpected);
        EXPECT_FLOAT_EQ(ai.Flight().m_fSpeed, 15.0f);
        EXPECT_FLOAT_EQ(ai.Flight().m_fTurnRadius, 10.0f);
        if (c.eExpected == FM_TAXI_TURN) {
            // The turn centre lies on the point's side, a radius across.
            const float fSide = ai.Flight().m_vcTaxiTurnTarget.x;
            // With the point dead astern the sine is 0 and names no side; the turn is then
            // expected toward +x.
            const float fPointSide = c.fSine != 0.0f ? c.fSine : 1.0f;
            EXPECT_NEAR(std::fabs(fSide), 10.0f, 1e-3f);
            EXPECT_GT(fSide * fPointSide, 0.0f);
        }
    }
}

TEST_F(AirplaneAIWaterTest, WithoutTheStopFlagTheTaxiRunsAtFullFactorToThePointThenFloats)
{
    struct Case {
        bool bStop;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.bStop);
        Place({0.0f, 0.0f, 0.0f});
        // Both cases share one controller, so the factor left by the first run has to be reset
        // before the second.
        ai.Flight().m_fTaxiFactor = 0.0f;
        ai.GoToWater({0.0f, 400.0f}, c.bStop);
        ai.TakeSignals();
        SFlightController& flight = ai.Flight();
        // Stays -1 until the aircraft first comes within 2 m; if it never does, the checks below
        // fail in either case.
        float fFactorNearThePoint = -1.0f;
        bool bBraked = false;
        // The bound on the steps turns a taxi that never arrives into a failed check instead of an
        // endless loop.
        for (int i = 0; i < 60 * 120 && TopId() == SManeuver::GO_TO_WATER; ++i) {
            StepTop();
            bBraked = bBraked || flight.m_fTaxiFactorRate < 0.0f;
            if (400.0f - flight.m_vcPosition.z < 2.0f && fFactorNearThePoint < 0.0f)
                fFactorNearThePoint = flight.m_fTaxiFactor;
            // The maneuver only sets the mode and the factor's rate; this call moves the aircraft,
            // so the factor above is read before the move of the same round.
            flight.StepPath(kAIStep);
        }
        EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::ORDER_AWAITING_ON_WATER});
        EXPECT_EQ(flight.m_eMode, FM_FLOAT);
        EXPECT_TRUE(ai.TakeSignals() & CAirplaneAI::SIGNAL_GO_TO);
        EXPECT_EQ(bBraked, c.bStop);
        if (!c.bStop) {
            EXPECT_FLOAT_EQ(fFactorNearThePoint, 1.0f);
        } else {
            // Slowed down to a crawl by the point.
            EXPECT_GE(fFactorNearThePoint, 0.0f);
            EXPECT_LT(fFactorNearThePoint, 0.3f);
        }
    }
}

TEST_F(AirplaneAIWaterTest, ATakeOffRunsSixCruiseSecondsThenClimbsToCruiseHeightAndPatrols)
{
    Place({0.0f, 1.6f, 0.0f});
    ai.ClearManeuvers();
    ai.PushManeuver(ai.FindManeuver(SManeuver::WATER_TAKE_OFF));
    auto* pTakeOff = dynamic_cast<SWaterTakeOff*>(ai.GetCurrentManeuver());
    ASSERT_NE(pTakeOff, nullptr);
    // Checked before any step: putting the take-off on the stack is enough to set the cruise
    // speed, from which the length of the run follows.
    EXPECT_FLOAT_EQ(ai.Flight().m_fSpeed, 60.0f);
    ai.TakeSignals();
    StepTop();
    EXPECT_EQ(ai.Flight().m_eMode, FM_TAKEOFF_RUN);
    // Six seconds at 60 m/s make 360 m along the heading, at the height the aircraft floats at.
    ExpectNear3(pTakeOff->m_vcRunEnd, {0.0f, 1.6f, 360.0f});
    EXPECT_TRUE(ai.TakeSignals() & CAirplaneAI::START_ENGINES);

    const float fThrust = ai.Flight().m_fThrust;
    MoveTo({0.0f, 1.6f, 359.0f});
    StepTop();
    EXPECT_EQ(pTakeOff->m_nPhase, SWaterTakeOff::PH_PROCESS_ACCELERATION);
    EXPECT_GT(ai.Flight().m_fThrust, fThrust) << "throttled up on the run";
    MoveTo({0.0f, 1.6f, 361.0f});
    StepTop();
    EXPECT_EQ(pTakeOff->m_nPhase, SWaterTakeOff::PH_TAKEOFF);
    StepTop();
    EXPECT_EQ(ai.Flight().m_eMode, FM_TRANSFER);
    // The climb is laid out from where the run really ended, z = 361, and not from the planned
    // 360, so it ends at z = 1861; the move to 1862 below is just past it.
    ExpectNear3(pTakeOff->m_vcClimbEnd, {0.0f, 220.0f, 361.0f + 1500.0f});
    MoveTo({0.0f, 220.0f, 1862.0f});
    StepTop();
    StepTop();
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::PATROL});
    EXPECT_TRUE(ai.TakeSignals() & CAirplaneAI::SIGNAL_WATER_TAKE_OFF);
}

TEST_F(AirplaneAIWaterTest, AForcedLandingStartedHighDescendsFirstAndEndsWithoutPush)
{
    Place({0.0f, 200.0f, 0.0f});
    ai.ClearManeuvers();
    ai.PushManeuver(ai.FindManeuver(SManeuver::CRASH_WATER_LANDING));
    auto* pCrash = dynamic_cast<SCrashWaterLanding*>(ai.GetCurrentManeuver());
    ASSERT_NE(pCrash, nullptr);
    StepTop();
    ASSERT_EQ(TopId(), SManeuver::LIFT);
    // The descent aims at the forced landing's own height of 3 m, not at the ordinary 2 m.
    EXPECT_FLOAT_EQ(dynamic_cast<AirplaneAI::SLift*>(ai.GetCurrentManeuver())->m_fHeight, 3.0f);
    ai.PopManeuver();

    // At 30 m/s, wings level, until below 3 m.
    SFlightController& flight = ai.Flight();
    flight.m_fAltitude = 10.0f;
    flight.m_vcLocalVelocity = {0.0f, 0.0f, 60.0f};
    flight.m_fThrust = 50000.0f;
    StepTop();
    EXPECT_EQ(pCrash->m_nPhase, 1);
    EXPECT_LT(flight.m_fThrust, 50000.0f) << "slowing to 30";
    flight.m_fAltitude = 2.9f;
    StepTop();
    EXPECT_EQ(pCrash->m_nPhase, 2);
    // The vector is made a unit one after the upward part is added: sin(0.15) is about 0.149, so
    // the push points roughly 8.5 degrees above the nose.
    ExpectNear3(pCrash->m_vcPushDirection, Normalize(float3{0.0f, std::sin(0.15f), 1.0f}));

    // Pushed at the nose while the engines wind down.
    flight.m_fThrust = 20000.0f;
    flight.m_vcLocalVelocity = {0.0f, 0.0f, 20.0f};
    StepTop();
    // The force is the unit direction times the thrust the step began with; the wider tolerance
    // suits values near 20000.
    ExpectNear3(flight.m_vcPushForce, pCrash->m_vcPushDirection * 20000.0f, 1e-1f);
    ExpectNear3(flight.m_vcPushPoint, {0.0f, 0.0f, 100.0f});
    // Slow enough to end the run-out. This step only notes it; the next one cuts the thrust and
    // the push, and one more hands over to waiting.
    flight.m_vcLocalVelocity = {0.0f, 0.0f, 2.0f};
    StepTop();
    EXPECT_EQ(pCrash->m_bSpeedReached, 1);
    StepTop();
    EXPECT_EQ(pCrash->m_nPhase, -1);
    EXPECT_FLOAT_EQ(flight.m_fThrust, 0.0f);
    ExpectNear3(flight.m_vcPushForce, {});
    ai.TakeSignals();
    StepTop();
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::ORDER_AWAITING});
    EXPECT_TRUE(ai.TakeSignals() & CAirplaneAI::SIGNAL_DIRECT_LANDING);

    // An order that ends the run-out early leaves no push behind either.
    ai.ClearManeuvers();
    // The maneuver object outlives its place on the stack, so the same pointer can be pushed
    // again; the phase is then set by hand to skip the descent.
    ai.PushManeuver(pCrash);
    pCrash->m_nPhase = 2;
    flight.m_fThrust = 20000.0f;
    flight.m_vcLocalVelocity = {0.0f, 0.0f, 20.0f};
    StepTop();
    EXPECT_GT(LengthSq(flight.m_vcPushForce), 0.0f);
    // The push is stored in the flight controller, not in the maneuver, so whatever interrupts the
    // run-out has to clear it or it would go on acting.
    ai.OrderAwaiting();
    ExpectNear3(flight.m_vcPushForce, {});
}

} // namespace airtest
