#include "naval/NavalFoam.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A locator moving straight down from y0 at t = 0 to y1 at t = 1 over a
// flat sea at height 0.
struct StraightTrack {
    float y0;
    float y1;
    int nProbes = 0;
    float3 operator()(float t)
    {
        ++nProbes;
        return float3{0.0f, y0 + (y1 - y0) * t, 0.0f};
    }
};

float FlatSeaDepth(const float3& p)
{
    return 0.0f - p.y;
}

} // namespace

TEST(NavalFoamTest, WaterLineSearchTable)
{
    struct Case {
        const char* pszWhat;
        float y0, y1;
        bool bValid;
        float fPointY;
    };
    const Case cases[] = {
        {"both ends above by more than 0.3", 2.0f, 0.5f, false, 0.5f},
        {"both ends above, the lower within 0.3", 2.0f, 0.2f, true, 0.2f},
        {"both ends under water", -0.5f, -2.0f, false, -2.0f},
        {"the end point higher than the start", -1.0f, 1.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        NavalFoamLocator loc;
        loc.precision = 0.01f;
        StraightTrack track{c.y0, c.y1};
        NavalFoam::SearchWaterLine(loc, track, FlatSeaDepth, 0.1f);
        EXPECT_EQ(loc.m_bValid, c.bValid);
        EXPECT_FLOAT_EQ(loc.m_vcPoint.y, c.fPointY);
    }
}

TEST(NavalFoamTest, CrossingIsFoundWithinItsProbesAndTheRiseGivesStress)
{
    NavalFoamLocator loc;
    loc.precision = 0.05f;
    StraightTrack track{1.0f, -3.0f};
    NavalFoam::SearchWaterLine(loc, track, FlatSeaDepth, 0.1f);
    EXPECT_TRUE(loc.m_bValid);
    // Five bisections of a 4 m track leave at most 4 / 32 of error.
    EXPECT_NEAR(loc.m_vcPoint.y, 0.0f, 4.0f / 32.0f + 1e-4f);
    EXPECT_LE(track.nProbes, 2 + 5 + 1);
    const float fFirstHeight = loc.m_fLastHeight;
    EXPECT_GT(loc.m_fStress, 0.0f);

    // The sea rises under the same locator: the water line climbs, and the
    // search starts from the last answer.
    auto raisedSea = [](const float3& p) { return 0.5f - p.y; };
    NavalFoam::SearchWaterLine(loc, track, raisedSea, 0.1f);
    EXPECT_TRUE(loc.m_bValid);
    EXPECT_GT(loc.m_fLastHeight, fFirstHeight);
    EXPECT_NEAR(loc.m_fStress, (loc.m_fLastHeight - fFirstHeight) / 0.1f, 1e-3f);

    // A falling sea never gives negative stress; a zero step keeps it.
    NavalFoam::SearchWaterLine(loc, track, FlatSeaDepth, 0.1f);
    EXPECT_EQ(loc.m_fStress, 0.0f);
    loc.m_bLongSearch = true;
    loc.m_fLastT = -1.0f;
    StraightTrack longTrack{1.0f, -3.0f};
    NavalFoam::SearchWaterLine(loc, longTrack, raisedSea, 0.0f);
    EXPECT_NEAR(loc.m_vcPoint.y, 0.5f, 0.05f);
    EXPECT_EQ(loc.m_fStress, 0.0f);
}

TEST(NavalFoamTest, BurstsAreCappedByTheQueueAndCarryTheRemainder)
{
    NavalFoamEmitter e;
    e.speed_k = 1.0f;
    e.speed_exp = 1.0f;
    e.max_queue_size = 3.0f;
    // 10 m/s owes 10 bursts a frame; the queue lets 3 through.
    EXPECT_EQ(NavalFoam::TakeFoamBursts(e, 10.0f, 0.0f, 1.0f, 1.0f), 3);
    EXPECT_EQ(e.m_fAccumulator, 0.0f);
    // Below the threshold nothing is owed; half a burst waits for the next.
    e.velocity_threshold = 2.0f;
    EXPECT_EQ(NavalFoam::TakeFoamBursts(e, 2.5f, 0.0f, 1.0f, 1.0f), 0);
    EXPECT_FLOAT_EQ(e.m_fAccumulator, 0.5f);
    EXPECT_EQ(NavalFoam::TakeFoamBursts(e, 2.5f, 0.0f, 1.0f, 1.0f), 1);
    // Faded out, nothing is emitted and nothing kept; time scale 2 doubles.
    EXPECT_EQ(NavalFoam::TakeFoamBursts(e, 10.0f, 0.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(e.m_fAccumulator, 0.0f);
    e.velocity_threshold = 0.0f;
    e.max_queue_size = 1.0f;
    EXPECT_EQ(NavalFoam::TakeFoamBursts(e, 10.0f, 0.0f, 1.0f, 2.0f), 2);
    EXPECT_EQ(e.m_fAccumulator, 0.0f);
}

TEST(NavalFoamTest, SoundsExhaustAndScaledFoamNumbers)
{
    EXPECT_FLOAT_EQ(NavalFoam::FoamSoundPitch(2.0f), 0.5f);
    EXPECT_FLOAT_EQ(NavalFoam::FoamSoundPitch(7.0f), 0.7f);
    EXPECT_FLOAT_EQ(NavalFoam::FoamSoundPitch(30.0f), 1.0f);
    // K = (V0 + 10000) x 0.7 - 10000; at the speed limit the file's volume.
    EXPECT_EQ(NavalFoam::FoamSoundVolume(0.0f, 20.0f, -1000), -3700);
    EXPECT_EQ(NavalFoam::FoamSoundVolume(20.0f, 20.0f, -1000), -1000);
    EXPECT_EQ(NavalFoam::FoamSoundVolume(10.0f, 20.0f, -1000), -2350);
    // Without a speed limit the file's volume, never a division by zero.
    EXPECT_EQ(NavalFoam::FoamSoundVolume(10.0f, 0.0f, -1000), -1000);

    // An engine's load: its speed over its maximum, capped by its power;
    // without a maximum 0, never infinity.
    struct Load {
        float fPower, fSpeed, fMax, fLoad;
    };
    for (const Load& c : {Load{1.0f, 5.0f, 10.0f, 0.5f}, Load{0.25f, 5.0f, 10.0f, 1.0f}, Load{1.0f, -5.0f, 10.0f, 0.5f},
                          Load{1.0f, 5.0f, 0.0f, 0.0f}, Load{1.0f, 5.0f, 0.0009f, 0.0f}, Load{1.0f, 5.0f, NAN, 0.0f}})
        EXPECT_FLOAT_EQ(NavalFoam::EngineLoad(c.fPower, c.fSpeed, c.fMax), c.fLoad) << c.fMax;
    EXPECT_EQ(NavalFoam::FoamSoundVolume(10.0f, 0.0009f, -1000), -1000);
    EXPECT_EQ(NavalFoam::FoamSoundVolume(INFINITY, 20.0f, -1000), -1000);

    EXPECT_FLOAT_EQ(NavalFoam::ExhaustDistanceFactor(100.0f, 0.3f, 1800.0f), 1.0f);
    EXPECT_NEAR(NavalFoam::ExhaustDistanceFactor(1100.0f, 0.3f, 1800.0f), 0.65f, 1e-5f);
    EXPECT_FLOAT_EQ(NavalFoam::ExhaustDistanceFactor(5000.0f, 0.3f, 1800.0f), 0.3f);

    EXPECT_FLOAT_EQ(NavalFoam::DistanceFade(300.0f, 400.0f, 500.0f), 1.0f);
    EXPECT_FLOAT_EQ(NavalFoam::DistanceFade(450.0f, 400.0f, 500.0f), 0.5f);
    EXPECT_FLOAT_EQ(NavalFoam::DistanceFade(900.0f, 400.0f, 500.0f), 0.0f);

    NavalScaledFoamEmitter record;
    NavalFoamLocator loc;
    loc.m_fStress = 7.0f;
    const float2 ahead{0.0f, 1.0f};
    struct Drive {
        uint32_t dwFlag;
        float2 v;
        float g;
    };
    const Drive drives[] = {
        {0, {0.0f, 3.0f}, 3.0f}, {0, {0.0f, -3.0f}, -3.0f}, {1, {0.0f, -3.0f}, 3.0f},
        {1, {0.0f, 3.0f}, -3.0f}, {2, {0.0f, -3.0f}, 3.0f}, {3, {4.0f, -3.0f}, 5.0f},
    };
    for (const Drive& d : drives) {
        loc.direction_flag = d.dwFlag;
        EXPECT_FLOAT_EQ(NavalFoam::ScaledFoamDrive(record, loc, ahead, d.v), d.g) << d.dwFlag;
    }
    record.m_dwStressFlag = 1;
    EXPECT_FLOAT_EQ(NavalFoam::ScaledFoamDrive(record, loc, ahead, float2{0.0f, 3.0f}), 7.0f);

    float fFactor = -1.0f;
    EXPECT_TRUE(NavalFoam::ScaledFoamQuality(1, fFactor));
    EXPECT_FLOAT_EQ(fFactor, 0.75f);
    EXPECT_FALSE(NavalFoam::ScaledFoamQuality(7, fFactor));
    EXPECT_FLOAT_EQ(fFactor, 0.75f);

    struct Quality {
        uint32_t dwQuality;
        float af[3];
    };
    const Quality qualities[] = {
        {0, {0.75f, 1.25f, 0.5f}}, {1, {0.875f, 1.125f, 0.75f}}, {2, {1.0f, 1.0f, 1.0f}}};
    for (const Quality& q : qualities) {
        float af[3] = {};
        ASSERT_TRUE(NavalExhaustEmitter::QualityFactors(q.dwQuality, af));
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(af[i], q.af[i]);
    }
    float afKept[3] = {9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(NavalExhaustEmitter::QualityFactors(3, afKept));
    EXPECT_EQ(afKept[0], 9.0f);
}
