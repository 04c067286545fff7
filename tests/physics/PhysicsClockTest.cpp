/*
 * Feeds game times to the physics system's Step and checks how many fixed steps are simulated and
 * where the clock ends up. Steps are counted through the post-step signal, so a test that destroys
 * the instance has to connect its counter again on the new one. Most tests use a step of 1/64 s,
 * which a float holds exactly, so clock values can be compared with EXPECT_EQ.
 */
#include "PhysicsFixture.h"

#include <cmath>

namespace {

using physicstest::PhysicsFixture;

class PhysicsClockTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        // The base SetUp copies m_fStep into the settings, so it is set first; the signal is
        // connected last because the base SetUp replaces the instance.
        m_fStep = 1.0f / 64.0f;
        PhysicsFixture::SetUp();
        Api().m_sigPostStep.connect([this](float) { ++m_nSimulated; });
    }

    // The first step of a fresh system simulates once and puts the clock one
    // step ahead; the counter starts after it.
    void StartClock(float fNow)
    {
        Api().Step(fNow);
        ASSERT_EQ(m_nSimulated, 1);
        ASSERT_FLOAT_EQ(Api().GetClock(), fNow + Api().GetStep());
        m_nSimulated = 0;
    }

    int m_nSimulated = 0;
};

TEST_F(PhysicsClockTest, FirstStepSimulatesEvenWithNoTimePassed)
{
    EXPECT_EQ(Api().GetClock(), -1.0f);
    Api().Step(5.0f);
    EXPECT_EQ(m_nSimulated, 1);
    Api().Step(5.0f);
    EXPECT_EQ(m_nSimulated, 1);
}

TEST_F(PhysicsClockTest, LongFrameSimulatesTheLimitAndSkipsTheRest)
{
    Api().SetMaxSteps(6);
    StartClock(10.0f);
    const float fStart = Api().GetClock();
    // 0.25 s is 16 steps of 1/64 s. Six are simulated, yet the clock moves on by all 16, so the
    // other ten are dropped and not caught up later.
    Api().Step(fStart + 0.25f);
    EXPECT_EQ(m_nSimulated, 6);
    EXPECT_EQ(Api().GetClock(), fStart + 16.0f / 64.0f);
}

TEST_F(PhysicsClockTest, ShortFrameCarriesOverOrStepsAheadWhenInterpolating)
{
    for (const bool bInterpolate : {false, true}) {
        SCOPED_TRACE(bInterpolate);
        PhysicsAPI::DestroyInstance();
        Api().SetStepSettings({1.0f / 64.0f, 6});
        Api().Init();
        Api().m_sigPostStep.connect([this](float) { ++m_nSimulated; });
        m_nSimulated = 0;
        Api().SetInterpolate(bInterpolate);
        StartClock(10.0f);
        const float fClock = Api().GetClock();
        // A quarter of a step is too little for a whole one: the clock stays put without
        // interpolation, and runs one step ahead with it.
        Api().Step(fClock + 0.25f / 64.0f);
        const int nExpected = bInterpolate ? 1 : 0;
        EXPECT_EQ(m_nSimulated, nExpected);
        EXPECT_EQ(Api().GetClock(), fClock + float(nExpected) / 64.0f);
    }
}

TEST_F(PhysicsClockTest, TimeRunningBackwardsResetsTheClock)
{
    StartClock(10.0f);
    Api().Step(3.0f);
    EXPECT_EQ(m_nSimulated, 0);
    EXPECT_EQ(Api().GetClock(), 3.0f);
}

TEST_F(PhysicsClockTest, DisabledSystemFollowsTheGameTime)
{
    StartClock(10.0f);
    Api().SetEnabled(false);
    Api().Step(20.0f);
    EXPECT_EQ(m_nSimulated, 0);
    EXPECT_EQ(Api().GetClock(), 20.0f);
}

// Settings that would make the clock loop for ever or never advance are
// clamped, and the surplus of a huge gap is skipped in one addition.
TEST_F(PhysicsClockTest, BadSettingsAreClampedAndHugeGapsReturnAtOnce)
{
    struct Case {
        float fStep;
        uint32_t nMaxSteps;
        float fExpectStep;
        uint32_t nExpectMax;
    };
    // Steps of 1e-9 and 5.0 are pulled to the bounds 0.001 and 0.1, while zero, negative and NaN
    // steps take the default 1/60. A limit of 0 becomes 6 and a billion becomes 60.
    const Case cases[] = {
        {1e-9f, 1000000000u, 0.001f, 60u},
        {5.0f, 0u, 0.1f, 6u},
        {0.0f, 3u, 1.0f / 60.0f, 3u},
        {-1.0f, 0u, 1.0f / 60.0f, 6u},
        {std::nanf(""), 0u, 1.0f / 60.0f, 6u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fStep);
        PhysicsAPI::DestroyInstance();
        Api().SetStepSettings({c.fStep, c.nMaxSteps});
        Api().Init();
        EXPECT_FLOAT_EQ(Api().GetStep(), c.fExpectStep);
        EXPECT_EQ(Api().GetMaxSteps(), c.nExpectMax);
        int nSimulated = 0;
        Api().m_sigPostStep.connect([&](float) { ++nSimulated; });
        Api().Step(1.0f);
        nSimulated = 0;
        Api().Step(100000.0f);
        EXPECT_EQ(nSimulated, int(c.nExpectMax));
        // Floats near 100000 lie 1/128 apart, wider than a step of 0.001, so the clock is compared
        // loosely.
        EXPECT_NEAR(Api().GetClock(), 100000.0f, 1.0f);
    }
}

} // namespace
