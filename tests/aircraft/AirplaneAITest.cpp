// The AI's stack of maneuvers: what a fresh AI flies, the fly-forward
// fallback, the climb guard, clearing orders, popping rules, the falling
// state, the dive bomber's redirect and the turn table.
#include "AirplaneAIFixture.h"

#include <cmath>

namespace airtest {

using AirplaneAI::SManeuver;

TEST_F(AirplaneAIFixture, AFreshAIHoldsOnlyIdleAndAnUnknownIdGivesThePoolsFirst)
{
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::IDLE});
    EXPECT_EQ(ai.m_bAltitudeGuard, 0);
    // The two lookups differ on an unknown id: this one falls back to a maneuver that can be
    // flown, while FindManeuver returns null and leaves the check to its caller.
    EXPECT_EQ(ai.GetManeuver(99)->m_nId, SManeuver::TURN);
    // Every kind is in the pool under its own id; an unknown one finds none.
    for (int32_t nId = 0; nId < SManeuver::COUNT; ++nId)
        EXPECT_EQ(ai.FindManeuver(nId) ? ai.FindManeuver(nId)->m_nId : -1, nId);
    EXPECT_EQ(ai.FindManeuver(SManeuver::COUNT), nullptr);
    // A kind that joins later is found from the back of the pool.
    SpyManeuver* pSpy = AddSpy(SManeuver::LIFT);
    EXPECT_EQ(ai.GetManeuver(SManeuver::LIFT), pSpy);
}

TEST_F(AirplaneAIFixture, AnEmptyStackFliesForwardAtTheMiddleOfTheBandAndNeverEnds)
{
    ai.ClearManeuvers();
    // The fallback is pushed by the step, not by the clearing, so the stack really is empty
    // between the two calls.
    ai.Step(kAIStep);
    ASSERT_EQ(StackIds(), std::vector<int32_t>{SManeuver::FORWARD});
    const auto* pForward = static_cast<const AirplaneAI::SForward*>(ai.GetCurrentManeuver());
    EXPECT_FLOAT_EQ(pForward->m_fWorkingHeight, 200.0f);
    EXPECT_FLOAT_EQ(pForward->m_fAzimuthPrecision, ai.Manual().m_fDefAzimuthPrecision);
    EXPECT_FLOAT_EQ(pForward->m_fDistance, 0.0f);
    // A distance of 0 means no end. The aircraft covers 5990 units here, and the maneuver must
    // neither finish nor raise a signal on the way.
    for (int i = 0; i < 600; ++i) {
        // The aircraft moves on along its heading.
        Place({0.0f, 200.0f, 10.0f * float(i)});
        ai.Step(kAIStep);
    }
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::FORWARD});
    EXPECT_EQ(ai.TakeSignals(), 0u);
}

TEST_F(AirplaneAIFixture, TheClimbGuardReplacesAClimbOnTopAndStacksOverAnyOther)
{
    Place({0.0f, 50.0f, 0.0f});
    struct Case {
        int32_t nTop;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {SManeuver::LIFT, {SManeuver::IDLE, SManeuver::LIFT}},
        {SManeuver::TURN, {SManeuver::IDLE, SManeuver::TURN, SManeuver::LIFT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTop);
        ai.ClearManeuvers();
        ai.PushManeuver(ai.GetManeuver(SManeuver::IDLE));
        // The climb starts with a height of 900 so that the check for 220 below can tell a
        // replaced order from one left alone; the ids on the stack are the same in both cases.
        // Over a turn the climb is added, and the turn stays beneath it to resume.
        if (c.nTop == SManeuver::LIFT)
            ai.Lift(900.0f, 0.0f, 0.0f, false);
        else
            ai.PushManeuver(ai.GetManeuver(c.nTop));
        ai.m_bAltitudeGuard = 1;
        ai.CheckSafety();
        EXPECT_EQ(StackIds(), c.expected);
        const auto* pLift = static_cast<const AirplaneAI::SLift*>(ai.GetCurrentManeuver());
        EXPECT_FLOAT_EQ(pLift->m_fHeight, 220.0f) << "the cruise height";
        EXPECT_FLOAT_EQ(pLift->m_fPrecision, ai.Manual().m_fDefHeightPrecision);
    }
    // Without the guard, or in path flight, nothing is pushed.
    ai.ClearManeuvers();
    ai.OrderAwaiting();
    ai.CheckSafety();
    ai.m_bAltitudeGuard = 1;
    // With the guard on and the aircraft still low, free flight is the one condition missing, so
    // this second check covers path flight alone. The stack is compared once, after both checks.
    ai.Flight().m_bFreeFlight = 0;
    ai.CheckSafety();
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::ORDER_AWAITING});
}

TEST_F(AirplaneAIFixture, AClearingOrderFinishesEveryActiveManeuverTopDownBeforeItsStart)
{
    AddSpy(SManeuver::BOMBING_TARGET);
    AddSpy(SManeuver::JUNKERS_BOMBING);
    ai.ClearManeuvers();
    ai.PushManeuver(ai.GetManeuver(SManeuver::JUNKERS_BOMBING));
    ai.PushManeuver(ai.GetManeuver(SManeuver::BOMBING_TARGET));
    // The set-up pushes have logged their own starts, which must not count toward the order under
    // test.
    log.clear();
    // The bombing maneuver, id 17, is on top and finishes first, then the dive, id 23. The dive
    // that starts is the same pooled object that was just finished, so a finish that came after
    // the start would undo the new order.
    ai.JunkersBombing(nullptr, true);
    EXPECT_EQ(log, (std::vector<std::string>{"finish 17", "finish 23", "start 23"}));
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::JUNKERS_BOMBING});
    // Without the clear argument the order pushes.
    log.clear();
    ai.BombingTarget(nullptr, false);
    EXPECT_EQ(log, std::vector<std::string>{"start 17"});
    EXPECT_EQ(StackIds(), (std::vector<int32_t>{SManeuver::JUNKERS_BOMBING, SManeuver::BOMBING_TARGET}));
}

TEST_F(AirplaneAIFixture, ADiveBombersBombingOrderDivesInstead)
{
    AddSpy(SManeuver::BOMBING_TARGET);
    AddSpy(SManeuver::JUNKERS_BOMBING);
    // The same order with the same arguments is given twice, with just this flag changed. It
    // clears the stack each time, so the single id left names the maneuver the order chose.
    ai.SetOwnDiveBomber(true);
    ai.BombingTarget(nullptr, true);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::JUNKERS_BOMBING});
    ai.SetOwnDiveBomber(false);
    ai.BombingTarget(nullptr, true);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::BOMBING_TARGET});
}

TEST_F(AirplaneAIFixture, WaitingOnTheWaterClearsTheStackFloatsAndHandsBackFreeFlight)
{
    ai.OrderAwaitingOnWater();
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::ORDER_AWAITING_ON_WATER});
    EXPECT_EQ(ai.Flight().m_eMode, FM_FLOAT);
    EXPECT_EQ(ai.Flight().m_bFreeFlight, 0);
    EXPECT_EQ(LengthSq(ai.Flight().m_vcVelocity), 0.0f);
    EXPECT_FLOAT_EQ(ai.Controls()->m_fThrust, ai.Flight().m_fThrust);
    // The float mode took free flight away, and clearing gives it back as the maneuver finishes.
    // Without that, the next order would start with free flight still off.
    ai.ClearManeuvers();
    EXPECT_EQ(ai.Flight().m_bFreeFlight, 1);
}

TEST_F(AirplaneAIFixture, OnlyTheFinishedTopIsPoppedAndAtMostOncePerStep)
{
    SpyManeuver* pLower = AddSpy(SManeuver::BOMBING_TARGET);
    SpyManeuver* pUpper = AddSpy(SManeuver::JUNKERS_BOMBING);
    ai.ClearManeuvers();
    ai.PushManeuver(pLower);
    ai.PushManeuver(pUpper);
    // The upper one pushes a climb in its step and says it is done: it stays.
    pUpper->m_bFinishOnStep = true;
    // By the time the pop is decided the climb is on top, so the finished maneuver under it has to
    // wait. Popping without looking at which one is on top would throw away the new climb.
    pUpper->m_pPush = ai.GetManeuver(SManeuver::LIFT);
    ai.Step(kAIStep);
    EXPECT_EQ(StackIds(), (std::vector<int32_t>{SManeuver::BOMBING_TARGET, SManeuver::JUNKERS_BOMBING,
                                                SManeuver::LIFT}));
    // Two finished maneuvers go one per step.
    ai.ClearManeuvers();
    pUpper->m_pPush = nullptr;
    pLower->m_bFinishOnStep = true;
    pLower->m_bFinished = 1;
    ai.PushManeuver(pLower);
    // The flag is raised again after the push, so it is up whatever the push does to it.
    pLower->m_bFinished = 1;
    ai.PushManeuver(pUpper);
    ai.Step(kAIStep);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::BOMBING_TARGET});
    // The lower maneuver was neither popped nor stepped in the step that removed the one above it;
    // its turn comes with the next step.
    EXPECT_EQ(pLower->m_nSteps, 0);
    ai.Step(kAIStep);
    EXPECT_EQ(ai.GetStackSize(), 0u);
}

TEST_F(AirplaneAIFixture, FallingStepsNothingAndChecksNothing)
{
    SpyManeuver* pSpy = AddSpy(SManeuver::BOMBING_TARGET);
    ai.ClearManeuvers();
    ai.PushManeuver(pSpy);
    ai.Flight().m_vcControl = {0.5f, 0.5f, 0.5f};
    Place({0.0f, 1.0f, 0.0f});
    ai.m_bAltitudeGuard = 1;
    ai.OwnControls().m_eFlightState = FS_FALLING;
    // At a height of 1 with the guard on, a controlled aircraft would be told to fall or be given
    // a climb. A falling one returns false before either. Its channels at 0.5 would have put the
    // elevator at 0.25, so the 0 below shows that they were not copied.
    EXPECT_FALSE(ai.Step(kAIStep));
    EXPECT_EQ(pSpy->m_nSteps, 0);
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::BOMBING_TARGET});
    EXPECT_FLOAT_EQ(ai.OwnControls().m_fElevator, 0.0f) << "the surfaces are not written";
}

TEST_F(AirplaneAIFixture, BelowTheCriticalHeightTheAircraftMustFall)
{
    Place({0.0f, 4.0f, 0.0f});
    EXPECT_TRUE(ai.Step(kAIStep));
    EXPECT_EQ(ai.GetFlightState(), FS_FALLING);
    Place({0.0f, 6.0f, 0.0f});
    // The first step left the aircraft falling, and a falling step returns false at any height.
    // The state is put back so that false here means that 6 is above the critical height.
    ai.OwnControls().m_eFlightState = FS_CONTROLLED;
    EXPECT_FALSE(ai.Step(kAIStep));
}

TEST_F(AirplaneAIFixture, TheSurfacesFollowTheControlChannels)
{
    ai.OrderAwaiting();
    ai.Flight().m_vcControl = {0.2f, -0.4f, 1.0f};
    ai.Step(kAIStep);
    // A channel c from -1 to 1 becomes a surface from 1 to 0 as (1 - c) / 2: 0.2 gives 0.4, -0.4
    // gives 0.7 and 1 gives 0. The order is pitch, yaw, roll.
    EXPECT_FLOAT_EQ(ai.OwnControls().m_fElevator, 0.4f);
    EXPECT_FLOAT_EQ(ai.OwnControls().m_fRudder, 0.7f);
    EXPECT_FLOAT_EQ(ai.OwnControls().m_fAileron, 0.0f);
}

TEST_F(AirplaneAIFixture, TheTurnTableHoldsTheIdentityPoseUnderEveryKey)
{
    // The start lies off the origin and is turned by one radian, so a table that took over the
    // present position or heading would fail the checks below.
    Place({5.0f, 200.0f, 7.0f}, 1.0f);
    ai.PrepareTurnTable();
    const SPlaneManual& manual = ai.Manual();
    for (uint32_t i = 0; i < SPlaneManual::kTurnEntries; ++i) {
        SCOPED_TRACE(i);
        const SPlaneManual::STurnEntry& entry = manual.m_aTurnTable[i];
        EXPECT_NEAR(entry.fKey, float(i) * 0.05f, 1e-6f);
        EXPECT_FLOAT_EQ(LengthSq(entry.vcPosition), 0.0f);
        EXPECT_FLOAT_EQ(entry.vcDirection.z, 1.0f);
    }
    // An angle of 3.2 gives the entry with key 3.05, index 61, instead of reading past the table;
    // 0.1 gives its own entry, index 2.
    EXPECT_NEAR(LookupTurnTable(manual, 3.2f).fKey, 3.05f, 1e-6f);
    EXPECT_NEAR(LookupTurnTable(manual, 0.1f).fKey, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(ai.Flight().m_vcVelocity.z, 60.0f) << "at the manual's speed";
}

} // namespace airtest
