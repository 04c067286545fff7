// The scene root's game clock on the client's real time: pause, resume,
// reset, render skipping, time scales and time curves.
#include "WorldFixture.h"

#include "physics/PhysicsAPI.h"

#include <cmath>
#include <limits>

namespace worldtest {
namespace {

using RootClockTest = WorldFixture;

// The pointer leads to a plain static int, so it is good only for being non-null. Code reached
// with it may test it or pass it on, but reading a member through it would be undefined.
CMission* SomeMission() {
    static int s_nMission = 0;
    return reinterpret_cast<CMission*>(&s_nMission);
}

TEST_F(RootClockTest, NewRootStandsPausedUntilResumed) {
    RootHolder root;
    EXPECT_TRUE(root->IsPaused());
    EXPECT_FLOAT_EQ(root->Clock().fOffset, 100.0f) << "the real time at construction";
    // The comparisons are exact on purpose: a paused frame reports a tiny step that is not zero,
    // yet adds none of it to the time, which stays at 0.01 through 1.5 real seconds.
    for (int i = 0; i < 3; ++i) {
        Frame(*root, 0.5f);
        EXPECT_EQ(root->Clock().fStep, 0.000001f);
        EXPECT_EQ(root->Clock().fTime, 0.01f);
        EXPECT_EQ(CurrentFrame().fGameTime, 0.01f) << "the update publishes the clock";
    }
    root->Resume();
    EXPECT_EQ(root->Clock().fStep, 0.01f);
    // Previous time 0 and step 0.01 agree with the time of 0.01, so time minus previous time
    // equals the step right after a resume.
    EXPECT_FLOAT_EQ(root->Clock().fPrevTime, 0.0f);
    Frame(*root, 0.25f);
    EXPECT_NEAR(root->Clock().fStep, 0.25f, 1e-5f) << "the real time since the resume";
    // 0.01 from before the resume plus 0.25 real seconds; the three paused frames add nothing.
    EXPECT_NEAR(root->Clock().fTime, 0.26f, 1e-5f);
}

TEST_F(RootClockTest, PauseAndResumeTellTheSoundSystemAndClickForAMission) {
    RootHolder root;
    root->Resume();
    root->Pause();
    // The list is in call order: scale 1 from the resume, then 0 from the pause.
    EXPECT_EQ(m_services.scales, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_TRUE(m_services.sounds.empty()) << "no mission, no click";
    root->SetMission(SomeMission());
    root->Resume();
    EXPECT_EQ(m_services.sounds, (std::vector<std::string>{"Sounds\\Menu\\Button_Click_08.wav with mission"}));
    Frame(*root, 1.0f);
    // The time is read back instead of worked out, so what follows checks only how far the clock
    // moves from here: not at all while paused, then by 0.5.
    const float fTime = root->Clock().fTime;
    root->Pause();
    Frame(*root, 1.0f);
    EXPECT_EQ(root->Clock().fTime, fTime);
    root->Resume();
    Frame(*root, 0.5f);
    EXPECT_NEAR(root->Clock().fTime, fTime + 0.5f, 1e-4f) << "paused time is not made up";
}

TEST_F(RootClockTest, ResetClockStartsAgainAtOneHundredthAndFixedTimeIgnoresRequests) {
    RootHolder root;
    root->Resume();
    // Moves the clock well away from 0.01 first, so that the reset has something to undo.
    Frame(*root, 3.0f);
    root->ResetClock();
    EXPECT_EQ(root->Clock().fTime, 0.01f);
    EXPECT_EQ(root->Clock().fPrevTime, 0.0001f);
    // 0.01 - 0.0001 = 0.0099: after a reset the step still matches the distance between the two
    // times.
    EXPECT_EQ(root->Clock().fStep, 0.0099f);
    EXPECT_FLOAT_EQ(root->Clock().fOffset, CurrentFrame().fRealTime - 0.01f);
    EXPECT_FALSE(root->IsPaused()) << "a reset keeps the clock running";

    // From here on the pause, the reset, the scale and the curve must all be without effect. The
    // curve itself is valid, so its refusal comes from the mode alone.
    root->SetFixedTimeMode(true);
    Frame(*root, 1.0f);
    const SceneClock before = root->Clock();
    root->Pause();
    root->ResetClock();
    root->SetTimeScale(2.0f);
    EXPECT_FALSE(root->AddTimeCurve(TimeCurve({{0.0f, 3.0f}, {1.0f, 3.0f}})));
    EXPECT_FALSE(root->IsPaused());
    EXPECT_EQ(root->Clock().fTime, before.fTime);
    EXPECT_EQ(root->GetTimeScale(), 1.0f);
    EXPECT_EQ(root->GetTimeCurveCount(), 0u);
}

TEST_F(RootClockTest, LongFramesAreCutToThePhysicsLimitUnlessNetworked) {
    PhysicsAPI& physics = PhysicsAPI::Instance();
    physics.SetStep(1.0f / 64.0f);
    physics.SetMaxSteps(6);
    // Six steps of 1/64 s make 0.09375 s, the most one frame may advance the game clock in single
    // player.
    const float fLimit = 6.0f / 64.0f;
    for (const bool bNetwork : {false, true}) {
        SCOPED_TRACE(bNetwork ? "network game" : "single player");
        m_services.bNetwork = bNetwork;
        // A new root for each pass, made after the network flag is set, so neither clock carries
        // over anything from the other case.
        RootHolder root;
        root->Resume();
        const float fStart = root->Clock().fTime;
        Frame(*root, 0.5f);
        const float fExpected = bNetwork ? 0.5f : fLimit;
        EXPECT_NEAR(root->Clock().fStep, fExpected, 1e-5f);
        EXPECT_NEAR(root->Clock().fTime - fStart, fExpected, 1e-5f);
        // The offset stays real time minus game time. In single player the frame loses 0.5 -
        // 0.09375 = 0.40625 s, which goes into the offset; otherwise the next frame would catch it
        // up.
        EXPECT_NEAR(root->Clock().fOffset, CurrentFrame().fRealTime - root->Clock().fTime, 1e-4f)
            << "the time cut off is never made up";
        Frame(*root, 0.05f);
        EXPECT_NEAR(root->Clock().fStep, 0.05f, 1e-5f) << "short frames run in real time";
    }
}

TEST_F(RootClockTest, SettingTheGameTimeStartsThePhysicsClockAgain) {
    RootHolder root;
    // Steps the physics before the call, so that the clock value read at the end shows a restart
    // and not a simulation that never ran.
    PhysicsAPI::Instance().Step(5.0f);
    root->SetGameTime(42.0f);
    EXPECT_EQ(root->Clock().fTime, 42.0f);
    // Both times are set to the same value, so the jump to 42 does not look like 42 seconds of
    // elapsed game time.
    EXPECT_EQ(root->Clock().fPrevTime, 42.0f);
    EXPECT_FLOAT_EQ(root->Clock().fOffset, CurrentFrame().fRealTime - 42.0f);
    EXPECT_EQ(PhysicsAPI::Instance().GetClock(), -1.0f);
}

TEST_F(RootClockTest, RenderSkippingAdvancesHalfASecondPerFrameEvenPaused) {
    RootHolder root;
    root->SetRenderSkipping(true);
    // The root is never resumed, and the real 0.016 s per frame does not count: the time goes
    // 0.51, 1.01, 1.51, 2.01.
    for (int i = 1; i <= 4; ++i) {
        Frame(*root, 0.016f);
        EXPECT_FLOAT_EQ(root->Clock().fTime, 0.01f + 0.5f * float(i));
        EXPECT_EQ(root->Clock().fStep, 0.5f);
    }
    root->SetRenderSkipping(false);
    Frame(*root, 0.016f);
    EXPECT_EQ(root->Clock().fStep, 0.000001f) << "still paused";
}

TEST_F(RootClockTest, TimeScaleSettersStopAtTheLargestScale) {
    RootHolder root;
    // The cases build on one another. 8 is cut to 4, and a NaN leaves the scale as it was, so its
    // row must follow the one that sets 0.25.
    const struct { float requested, kept; } cases[] = {
        {2.0f, 2.0f}, {8.0f, 4.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.25f}};
    for (const auto& c : cases) {
        root->SetTimeScale(c.requested);
        EXPECT_EQ(root->GetTimeScale(), c.kept) << c.requested;
    }
    root->Resume();
    Frame(*root, 0.4f);
    // The scale left by the last case is 0.25, and 0.4 real seconds times 0.25 give a step of 0.1.
    EXPECT_NEAR(root->Clock().fStep, 0.1f, 1e-5f);
}

TEST_F(RootClockTest, CurveAddedBeforeItsTimeRampsHoldsRampsBackAndIsDropped) {
    RootHolder root;
    root->SetGameTime(99.0f);
    root->Resume();
    // The points are given latest first, and the curve must still run from 100 to 102. Their
    // distance of 2 is also the length of each ramp: one real second in, the scale is halfway from
    // 1 to 0.5, at 0.75.
    ASSERT_TRUE(root->AddTimeCurve(TimeCurve({{102.0f, 0.5f}, {100.0f, 0.5f}})));
    // Real seconds since the curve's first evaluation, and the scale then.
    const struct { float elapsed, scale; } expected[] = {
        {0.0f, 1.0f}, {1.0f, 0.75f}, {2.0f, 0.5f}, {3.0f, 0.5f}, {4.0f, 0.5f}, {5.0f, 0.75f}, {6.5f, 1.0f}};
    // The first frame below comes half a second from now, and the curve starts counting its own
    // time there.
    const float fStart = CurrentFrame().fRealTime + 0.5f;
    // Moves on only when a sample's moment is met, so the check after the loop also catches a
    // moment that no frame hit.
    size_t next = 0;
    for (int i = 0; i < 40 && next < std::size(expected); ++i) {
        Frame(*root, 0.5f);
        const float fElapsed = CurrentFrame().fRealTime - fStart;
        if (std::fabs(fElapsed - expected[next].elapsed) < 1e-3f) {
            EXPECT_NEAR(root->GetTimeScale(), expected[next].scale, 1e-4f) << "at " << fElapsed << " s";
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(expected));
    // The shape runs on real time but the end is judged by game time: last point 102 plus spacing
    // 2 is 104. The frame that first passes 104 still keeps the curve, and the one after it drops
    // it.
    while (root->Clock().fTime <= 104.0f)
        Frame(*root, 0.5f);
    EXPECT_EQ(root->GetTimeCurveCount(), 1u) << "dropped only once the time has passed its end";
    Frame(*root, 0.5f);
    EXPECT_EQ(root->GetTimeCurveCount(), 0u);
}

TEST_F(RootClockTest, CurveReachingEightRunsTheClockEightTimesRealTime) {
    RootHolder root;
    root->Resume();
    // Points one game second apart: the curve eases in over one real second
    // and lasts long enough in game time to be seen holding.
    std::vector<float2> points;
    // 201 points reach from 0.5 to 200.5. At eight game seconds per real second that is about 25
    // real seconds, far more than the 1.6 used here.
    for (int i = 0; i <= 200; ++i)
        points.push_back({0.5f + float(i), 8.0f});
    ASSERT_TRUE(root->AddTimeCurve(TimeCurve(points)));
    for (int i = 0; i < 15; ++i)
        Frame(*root, 0.1f);  // ramped up over the spacing of 1 s: now holding
    // A curve may go beyond 4, where SetTimeScale stops.
    EXPECT_NEAR(root->GetTimeScale(), 8.0f, 1e-4f);
    Frame(*root, 0.1f);
    EXPECT_NEAR(root->Clock().fStep, 0.8f, 1e-4f);
}

TEST_F(RootClockTest, CurvesThatEndedOrHaveNoNumbersAreDroppedOrRefused) {
    RootHolder root;
    root->SetGameTime(50.0f);
    root->Resume();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // One NaN scale or one infinite time is enough to refuse the whole curve, and a refused curve
    // is not counted.
    EXPECT_FALSE(root->AddTimeCurve(TimeCurve({{51.0f, kNaN}, {52.0f, 1.0f}})));
    EXPECT_FALSE(root->AddTimeCurve(TimeCurve({{kInf, 2.0f}})));
    EXPECT_TRUE(m_logCapture.Contains("Time curve refused"));
    EXPECT_EQ(root->GetTimeCurveCount(), 0u);

    // Being over is no reason for refusal: both curves are accepted here and go at the next frame,
    // before they can touch the scale. The spacing of 10 after the last point at 20 gives the end.
    EXPECT_TRUE(root->AddTimeCurve(TimeCurve({{10.0f, 0.1f}, {20.0f, 0.1f}})));  // ended at 30
    EXPECT_TRUE(root->AddTimeCurve(TimeCurve()));                                // no points: ends at -1
    Frame(*root, 0.5f);
    EXPECT_EQ(root->GetTimeCurveCount(), 0u);
    EXPECT_EQ(root->GetTimeScale(), 1.0f) << "dropped without any effect";
    EXPECT_NEAR(root->Clock().fStep, 0.5f, 1e-4f);
}

TEST(TimeCurve, EvaluatesRampsPointsAndSegmentsOnItsOwnLocalTime) {
    // The first Evaluate call fixes the curve's local zero, so the cases must run in order with
    // 1000 first. The first point is reached one spacing later, at 1001; 1001.5 lies midway
    // between 2 and 4, giving 3, and 1003.5 midway on the way back from 3 to 1, giving 2.
    TimeCurve curve({{10.0f, 2.0f}, {11.0f, 4.0f}, {12.0f, 3.0f}});  // spacing 1
    const struct { float real, scale; } cases[] = {
        {1000.0f, 1.0f},  {1000.5f, 1.5f}, {1001.0f, 2.0f}, {1001.5f, 3.0f},
        {1002.0f, 4.0f},  {1003.0f, 3.0f}, {1003.5f, 2.0f}, {1004.5f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(curve.Evaluate(c.real), c.scale, 1e-4f) << c.real;
    EXPECT_EQ(TimeCurve().Evaluate(5.0f), 1.0f);
    // A single point has no neighbour to measure a distance to, so the spacing falls back to 1.
    EXPECT_EQ(TimeCurve({{3.0f, 2.0f}}).GetSpacing(), 1.0f);
}

} // namespace
} // namespace worldtest
