/*
 * Checks how the water's pools age, trim and drop trails, with trails put straight into the lists
 * and no track driving them. A test fills a trail, sets the game time with At, calls UpdateTrails
 * and reads what is left. nDirection decides the outcome: 0 marks a released trail that may leave
 * the pool, any other value an owned one that has to stay. The last test is apart from this and
 * samples a wave profile map built from raw texels.
 */
#include "water/WakeTrails.h"
#include "water/WaveProfileMap.h"

#include "WakeFixture.h"

#include <cmath>
#include <deque>
#include <vector>

using watertest::kHullBox;
using watertest::kNorth;

namespace {

class WakePoolTest : public watertest::WakeFixture {
protected:
    // Points go in oldest first, 2 apart from y = 2 on, so each one trimmed shortens the ribbon by
    // 2. Callers keep the returned reference while adding more trails, which needs a list that
    // does not move its elements.
    WAVE_TRAIL& AddWave(const std::vector<float>& times, int32_t nDirection, float fLifetime = 10.0f)
    {
        WAVE_TRAIL& trail = m_water.m_lstWaveTrails.AddTail(WAVE_TRAIL())->value;
        trail.nDirection = nDirection;
        trail.fLifeTime = fLifetime;
        float z = 0.0f;
        for (float t : times) {
            WAVE_TRAIL::POINT p;
            p.fTime = t;
            p.vcPos = float2(0.0f, z += 2.0f);
            trail.lstPoints.AddTail(p);
        }
        return trail;
    }
    // The oldest spot is at the head and farthest out: three spots lie at y = -3, -2 and -1, each
    // drifting by -1 in y.
    FOAM_TRAIL& AddSpots(uint32_t dwCount, int32_t nDirection, float fLife)
    {
        FOAM_TRAIL& trail = m_water.m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
        trail.nKind = 1;
        trail.nDirection = nDirection;
        trail.fLifeTime = 4.0f;
        trail.vcStart = float2(0.0f, 10.0f);
        for (uint32_t i = 0; i < dwCount; ++i) {
            FOAM_TRAIL::SPOT spot;
            spot.fTime = float(i) * 0.01f;
            spot.fLife = fLife;
            spot.vcPos = float2(0.0f, -float(dwCount - i));
            spot.vcDrift = float2(0.0f, -1.0f);
            trail.lstSpots.AddTail(spot);
        }
        return trail;
    }
};

} // namespace

// At 100 with a lifetime of 10, the points of times 0 and 1 have both expired, yet one stays
// because it ends the stretch leading to the live point of 95. The dropped stretch of 2 goes into
// fAlongStart. At 106 the last point has expired too and the trail leaves.
TEST_F(WakePoolTest, ReleasedWaveTrailShrinksThenLeaves)
{
    AddWave({0.0f, 1.0f, 95.0f}, 0);
    At(100.0f);
    m_water.UpdateTrails();
    ASSERT_EQ(m_water.m_lstWaveTrails.GetSize(), 1u);
    const WAVE_TRAIL& trail = m_water.m_lstWaveTrails.GetHead()->value;
    EXPECT_EQ(trail.lstPoints.GetSize(), 2u);
    EXPECT_FLOAT_EQ(trail.fAlongStart, 2.0f);
    At(106.0f);
    m_water.UpdateTrails();
    EXPECT_TRUE(m_water.m_lstWaveTrails.IsEmpty());
}

TEST_F(WakePoolTest, OwnedTrailsKeepThreePointsAndWaveTrailsAtMostFifty)
{
    WAVE_TRAIL& old = AddWave({0, 1, 2, 3, 4, 5}, 1);
    // One point over the cap of 50 and all still young, so what is trimmed here goes by count, not
    // by age.
    std::vector<float> fresh(51, 99.0f);
    WAVE_TRAIL& full = AddWave(fresh, 1);
    FOAM_TRAIL& band = m_water.m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
    band.nDirection = 1;
    band.fLifeTime = 10.0f;
    for (int i = 0; i < 60; ++i)
        band.lstSpots.AddTail(FOAM_TRAIL::SPOT{.fTime = 99.0f});
    At(100.0f);
    m_water.UpdateTrails();
    EXPECT_EQ(old.lstPoints.GetSize(), 3u);
    EXPECT_EQ(full.lstPoints.GetSize(), 50u);
    EXPECT_FLOAT_EQ(full.fAlongStart, 2.0f);
    // Flat bands age by time alone.
    EXPECT_EQ(band.lstSpots.GetSize(), 60u);
    // Now every point is past its lifetime, but an owned trail keeps three and stays in the pool.
    At(200.0f);
    m_water.UpdateTrails();
    EXPECT_EQ(full.lstPoints.GetSize(), 3u);
    EXPECT_EQ(band.lstSpots.GetSize(), 3u);
    EXPECT_EQ(m_water.m_lstWaveTrails.GetSize(), 2u);
}

// The trimming has to work on a standard container as well as on the pool's own list. The points
// lie 1 apart, so dropping the one above the cap of 50 moves the scroll by 1.
TEST_F(WakePoolTest, TrimmingIsTheSameOnAStdDeque)
{
    std::deque<WAVE_TRAIL::POINT> points(51);
    for (size_t i = 0; i < points.size(); ++i)
        points[i].vcPos = float2(float(i), 0.0f);
    float fScroll = 0.0f;
    waketrails::TrimOldest(points, 10.0f, 5.0f, false, 50, fScroll);
    EXPECT_EQ(points.size(), 50u);
    EXPECT_FLOAT_EQ(fScroll, 1.0f);
}

TEST_F(WakePoolTest, ReleasedSpotFoamFadesAndLeavesOnceItsSpotsAreGone)
{
    m_water.m_dwWaterMode = 1;
    FOAM_TRAIL& trail = AddSpots(3, 0, 1.0f);
    At(0.5f, 0.1f);
    m_water.UpdateTrails();
    for (const FOAM_TRAIL::SPOT& spot : trail.lstSpots) {
        EXPECT_EQ(spot.fSizeScale, 0.0f);
        // A released trail loses step over lifetime each update, 0.1 / 4 = 0.025.
        EXPECT_FLOAT_EQ(spot.fOpacity, 1.0f - 0.1f / 4.0f);
    }
    // The oldest spot plus its drift is the head target; the start moves
    // away from it.
    EXPECT_FLOAT_EQ(trail.vcEnd.y, -4.0f);
    EXPECT_FLOAT_EQ(trail.vcStart.y, 10.8f);
    // The span is measured before the start moves: 10 - (-4) = 14, not 10.8 + 4.
    EXPECT_FLOAT_EQ(trail.fSpan, 14.0f);
    // The youngest spot ends at 0.02 + 1 = 1.02, so at 2.0 none is left and the released trail
    // goes.
    At(2.0f, 0.1f);
    m_water.UpdateTrails();
    EXPECT_TRUE(m_water.m_lstFoamTrails.IsEmpty());
}

TEST_F(WakePoolTest, OwnedSpotFoamHeadTargetFollowsTheOldestSpot)
{
    FOAM_TRAIL& trail = AddSpots(2, 1, 10.0f);
    At(0.5f, 0.1f);
    m_water.UpdateTrails();
    // The oldest spot is at -2 and its drift adds -1; from the start at 10 that makes a span of
    // 13.
    EXPECT_FLOAT_EQ(trail.vcEnd.y, -3.0f);
    EXPECT_FLOAT_EQ(trail.fSpan, 13.0f);
    // The oldest spot left: the target drifts toward the next at reach/life
    // per second instead of jumping.
    trail.lstSpots.Erase(trail.lstSpots.GetHead());
    // A copy of the remaining spot keeps the count at two, so only the change of the oldest spot
    // matters.
    trail.lstSpots.AddTail(trail.lstSpots.GetHead()->value);
    m_water.UpdateTrails();
    // The new head asks for -2, but the target moves just 13 / 10 * 0.1 = 0.13 in this step, to
    // -2.87.
    EXPECT_FLOAT_EQ(trail.vcEnd.y, -3.0f + 13.0f / 10.0f * 0.1f);
    EXPECT_EQ(trail.lstSpots.GetHead()->value.fSizeScale, 1.0f);
}

TEST_F(WakePoolTest, SpotListsAreBoundedOnTheFirstSurfaceOnly)
{
    FOAM_TRAIL& first = AddSpots(50, 1, 100.0f);
    At(1.0f);
    m_water.UpdateTrails();
    EXPECT_EQ(first.lstSpots.GetSize(), 50u);
    m_water.m_dwWaterMode = 1;
    m_water.UpdateTrails();
    ASSERT_EQ(first.lstSpots.GetSize(), 41u);
    // Nine of the fifty spots went from the old end, so the head is now the one laid at 0.09.
    EXPECT_FLOAT_EQ(first.lstSpots.GetHead()->value.fTime, 0.09f);
    // A spot ends by its own life wherever it stands in the list: the newest, laid at 0.49, is
    // over at 0.99, before the present 1.0.
    first.lstSpots.GetTail()->value.fLife = 0.5f;
    m_water.UpdateTrails();
    EXPECT_EQ(first.lstSpots.GetSize(), 40u);
}

// Bytes count from 128 as zero. Position 0.5 falls on column 2 of 4, giving 20, and on row 1.5 of
// 3, half-way between 20 and 40, giving 30. A negative side reads the same texels and flips the
// sign of fSide alone.
TEST(WaveProfileMapTest, SamplesFlipTheSideValueAndKeepTheHeight)
{
    // 4 x 3 texels: red by column, green 140, alpha by row, blue 255.
    std::vector<uint8_t> texels;
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            texels.insert(texels.end(), {255, 140, uint8_t(128 + 10 * x), uint8_t(128 + 20 * y)});
    WaveProfileMap map;
    BuildWaveProfileMap(texels.data(), 4, 3, map);
    ASSERT_EQ(map.dwRows, 2u);
    const WaveProfileSample right = SampleWaveProfileMap(map, 0.5f, 0.5f);
    const WaveProfileSample left = SampleWaveProfileMap(map, -0.5f, 0.5f);
    EXPECT_FLOAT_EQ(right.fSide, 20.0f);
    EXPECT_FLOAT_EQ(left.fSide, -20.0f);
    EXPECT_FLOAT_EQ(right.fHeight, 30.0f);
    EXPECT_FLOAT_EQ(left.fHeight, right.fHeight);
    EXPECT_FLOAT_EQ(right.fSecond, 12.0f);
    EXPECT_FLOAT_EQ(right.fShade, 1.0f);
    // Bilinear between the columns 1 and 2.
    EXPECT_FLOAT_EQ(SampleWaveProfileMap(map, 0.375f, 0.0f).fSide, 15.0f);
    // Beyond the last texel there is nothing to blend with: 0.8 * 4 = 3.2 is past column 3 and 0.7
    // * 3 = 2.1 past row 2. Such positions, like a NaN, have to give a zero sample instead of
    // reading outside the map.
    for (auto [a, b] : std::vector<std::pair<float, float>>{{1.0f, 0.5f}, {-1.0f, 0.5f}, {0.5f, 1.0f}, {0.5f, -0.1f},
                                                             {0.8f, 0.2f}, {0.2f, 0.7f}, {NAN, 0.5f}}) {
        const WaveProfileSample out = SampleWaveProfileMap(map, a, b);
        EXPECT_EQ(out.fHeight, 0.0f) << a << "," << b;
        EXPECT_EQ(out.fSide, 0.0f);
        EXPECT_EQ(out.fShade, 0.0f);
    }
    // A single row has no second one to blend with, so the map yields zero everywhere it is asked.
    WaveProfileMap flat;
    BuildWaveProfileMap(texels.data(), 4, 1, flat);
    EXPECT_EQ(SampleWaveProfileMap(flat, 0.1f, 0.1f).fShade, 0.0f);
}
