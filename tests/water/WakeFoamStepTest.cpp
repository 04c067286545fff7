/*
 * Drives a fitted track at chosen speeds and checks the side lines, spot foams and second-mode
 * spot it lays in the water's foam pool. Setup or ApplyTrackPreset has to fit the track to the
 * hull before the first Drive, and At sets the shared game time that each Drive then works with.
 * The track keeps pointers to the trails it owns in m_trails, while the trails themselves live in
 * m_water. The long circling run also calls UpdateTrails, so there the pool's ageing and trimming
 * take part.
 */
#include "WakeFixture.h"

#include <cmath>
#include <vector>

using watertest::kHullBox;
using watertest::kNorth;

namespace {

class WakeFoamStepTest : public watertest::WakeFixture {
protected:
    // Begin and end are fractions of the hull length from its middle: on the 20 long hull, 0.4 is
    // 8 ahead and -0.5 is 10 astern, a line of 18. A nonzero nType3d makes the part type 2 instead
    // of 1.
    static WATER_TRACK SideTrack(float fDensity, int32_t nType3d = 0)
    {
        WATER_TRACK track;
        WATER_TRACK::FOAM side = Foam(1, 2.0f, 12.0f);
        side.spot_density = fDensity;
        side.track_begin = 0.4f;
        side.track_end = -0.5f;
        side.spot_height = 0.5f;
        side.track_type_3d = nType3d;
        side.track_type = nType3d ? 2 : 1;
        track.foamSideward.Add(side);
        return track;
    }
};

} // namespace

TEST_F(WakeFoamStepTest, SideLineLaysItsPointsAlongTheHull)
{
    struct Case {
        float fSpeed;
        float fDevelopment;
    };
    for (const Case& c : std::vector<Case>{{2.5f, 0.05f}, {7.0f, 0.5f}, {20.0f, 1.0f}}) {
        // The pool outlives the previous pass's track and still holds its released line, which
        // would spoil the count of one below.
        m_water.m_lstFoamTrails.Clear();
        WATER_TRACK track = SideTrack(5.0f);
        track.Setup(nullptr, kHullBox);
        At(1.0f);
        Drive(track, c.fSpeed, float2(0.0f, 100.0f));
        ASSERT_EQ(m_water.m_lstFoamTrails.GetSize(), 1u);
        const FOAM_TRAIL& line = m_water.m_lstFoamTrails.GetHead()->value;
        EXPECT_EQ(line.nDirection, 1);
        EXPECT_EQ(line.nSecondMode, 0);
        EXPECT_FALSE(line.bForwardSpawn);
        EXPECT_FLOAT_EQ(line.fLength, 300.0f);
        EXPECT_NEAR(line.fSpeedFactor, c.fDevelopment, 1e-5f);
        // Half development gives 0.5, the part's own spot_height; the slowest case gives 0.32 and
        // the fastest 0.7.
        EXPECT_NEAR(line.fSpotHeight, 0.3f + 0.4f * c.fDevelopment, 1e-5f);
        // Widths from 1 to 2 hull widths with the development.
        EXPECT_NEAR(line.fWidth, 4.0f + 4.0f * c.fDevelopment, 1e-4f);
        // For a side line the density is the number of points, here 5.
        ASSERT_EQ(line.lstSpots.GetSize(), 5u);
        int i = 0;
        for (const FOAM_TRAIL::SPOT& p : line.lstSpots) {
            // Dividing by the count, not the count less one, leaves the last point short of the
            // line's end: t = 0.8 puts it at 108 - 14.4 = 93.6, while the end is at 90.
            const float t = float(i++) / 5.0f;
            EXPECT_NEAR(p.vcPos.y, 100.0f + 8.0f - 18.0f * t, 1e-3f);
            EXPECT_FLOAT_EQ(p.fSizeFactor, 1.0f - 0.5f * t);
            EXPECT_EQ(p.fRandom1, 0.0f);
            EXPECT_FLOAT_EQ(p.fLife, 0.5f);
            EXPECT_FLOAT_EQ(p.fTexScale, 20.0f * 0.05f);
        }
    }
}

TEST_F(WakeFoamStepTest, SideLineFollowsAndIsReleasedBelowZeroSpeedOrAstern)
{
    WATER_TRACK track = SideTrack(4.0f, 1);
    track.Setup(nullptr, kHullBox);
    At(0.1f);
    Drive(track, 1.0f);
    // Speed 1 is below the part's zero speed of 2, so no line is taken yet.
    EXPECT_TRUE(m_water.m_lstFoamTrails.IsEmpty());
    float2 pos;
    // Ten steps of 0.1 s at speed 6 move the hull 0.6 each. pos is advanced after the drive, so
    // after the loop it is one step ahead of the last place the track was told.
    for (int i = 0; i < 10; ++i) {
        At(0.1f * float(i + 2));
        Drive(track, 6.0f, pos);
        pos += kNorth * 0.6f;
    }
    FOAM_TRAIL* pLine = track.m_trails.aSideTrails[0];
    ASSERT_NE(pLine, nullptr);
    EXPECT_TRUE(pLine->bThreeDimensional);
    // The head of the list is the bow end, 1.4 times as opaque as the stern end at the tail.
    EXPECT_FLOAT_EQ(pLine->lstSpots.GetHead()->value.fOpacity, 1.4f * 0.5f);
    EXPECT_FLOAT_EQ(pLine->lstSpots.GetTail()->value.fOpacity, 0.5f);
    // The points ride with the hull; their drifts point back along it.
    EXPECT_NEAR(pLine->lstSpots.GetHead()->value.vcPos.y, pos.y - 0.6f + 8.0f, 1e-3f);
    EXPECT_LT(pLine->lstSpots.GetHead()->value.vcDrift.y, 0.0f);
    At(2.0f);
    Drive(track, -6.0f, pos);
    EXPECT_EQ(track.m_trails.aSideTrails[0], nullptr);
    // The track has dropped its pointer, but the line can still be read: a released trail stays in
    // the pool until UpdateTrails removes it, and that is not called here.
    EXPECT_EQ(pLine->nDirection, 0);
}

// The density sets the point count directly, so without the cap of 64 this value would ask for a
// billion points.
TEST_F(WakeFoamStepTest, HugeDensityKeepsTheSideLineBounded)
{
    WATER_TRACK track = SideTrack(1e9f);
    track.Setup(nullptr, kHullBox);
    At(0.1f);
    Drive(track, 6.0f);
    ASSERT_EQ(m_water.m_lstFoamTrails.GetSize(), 1u);
    EXPECT_EQ(m_water.m_lstFoamTrails.GetHead()->value.lstSpots.GetSize(), 64u);
}

TEST_F(WakeFoamStepTest, SpotFoamLaysSpotsFromTheBowAtItsSpacing)
{
    WATER_TRACK track;
    WATER_TRACK::FOAM spots = Foam(1, 2.0f, 10.0f);
    spots.track_begin = 0.5f;
    spots.spot_density = 0.5f;
    spots.spot_lifetime = 20.0f;
    track.foamForward.Add(spots);
    track.Setup(nullptr, kHullBox);
    float2 pos;
    // A hundred steps of 0.4; the last drive is at 39.6, one step behind the final pos.
    for (int i = 0; i < 100; ++i) {
        At(0.05f * float(i + 1));
        Drive(track, 8.0f, pos);
        pos += kNorth * 0.4f;
    }
    FOAM_TRAIL* pTrail = track.m_trails.aForwardTrails[0];
    ASSERT_NE(pTrail, nullptr);
    EXPECT_EQ(pTrail->nSecondMode, 1);
    EXPECT_TRUE(pTrail->bForwardSpawn);
    EXPECT_FLOAT_EQ(pTrail->fLength, 30.0f * 40.0f);
    // Spacing max(0.5 x 8, 2) = 4 over about 40 travelled.
    EXPECT_GE(pTrail->lstSpots.GetSize(), 8u);
    EXPECT_LE(pTrail->lstSpots.GetSize(), 11u);
    const float2 bow = pos - kNorth * 0.4f + kNorth * 10.0f;
    // 39.6 is no multiple of the spacing 4, so a tail exactly at the bow means the newest spot
    // rides with the bow until the next one is laid.
    EXPECT_NEAR(pTrail->lstSpots.GetTail()->value.vcPos.y, bow.y, 1e-3f);
    EXPECT_FLOAT_EQ(pTrail->vcStart.y, bow.y);
    // Spot foam takes speed over normal speed, 8 / 10. The side line's formula would give (8 - 2)
    // / (10 - 2) = 0.75.
    EXPECT_FLOAT_EQ(pTrail->fSpeedFactor, 0.8f);
    const FOAM_TRAIL::SPOT& first = pTrail->lstSpots.GetHead()->value;
    EXPECT_EQ(first.nKind, 1);
    // With a spot_lifetime of 20 the full life is 20, the life 18 and the start of the fade 12.6.
    EXPECT_FLOAT_EQ(first.fFullLife, (0.3f + 0.7f) * 20.0f);
    EXPECT_FLOAT_EQ(first.fLife, 0.9f * 20.0f);
    EXPECT_FLOAT_EQ(first.fFadeStart, 0.7f * 0.9f * 20.0f);
    // The spot drifts against the heading at about half the hull's speed.
    EXPECT_NEAR(first.vcDrift.y, -4.0f, 0.5f);
    // Slowing below the off speed lets the trail go.
    At(6.0f);
    Drive(track, 1.0f, pos);
    EXPECT_EQ(track.m_trails.aForwardTrails[0], nullptr);
}

// The astern foam has no slot of its own: it uses slot 0 of the forward trails with direction -1,
// and the second ahead foam stays without a trail.
TEST_F(WakeFoamStepTest, AsternTheFirstSpotFoamSlotRunsTheAsternFoam)
{
    WATER_TRACK track;
    track.foamForward.Add(Foam(1, 2.0f));
    track.foamForward.Add(Foam(2, 2.0f));
    track.foamBackward = Foam(1, 2.0f);
    track.Setup(nullptr, kHullBox);
    At(0.1f);
    Drive(track, -5.0f);
    ASSERT_NE(track.m_trails.aForwardTrails[0], nullptr);
    EXPECT_EQ(track.m_trails.aForwardTrails[0]->nDirection, -1);
    EXPECT_EQ(track.m_trails.aForwardTrails[1], nullptr);
}

TEST_F(WakeFoamStepTest, TwentyBoatsCirclingForTenMinutesStayBounded)
{
    // Mode 1 is the one in which UpdateTrails also limits the spot lists, which the bound of 41
    // below needs.
    m_water.m_dwWaterMode = 1;
    std::vector<WATER_TRACK> tracks;
    tracks.reserve(20);
    for (int b = 0; b < 20; ++b) {
        WATER_TRACK& track = tracks.emplace_back(Track());
        track.foamForward[0] = Foam(1, 2.0f);
        track.foamForward.Add(Foam(2, 3.0f));
        track.foamSideward.Add(Foam(1, 2.0f));
        track.foamSideward[0].spot_density = 6.0f;
        track.Setup(nullptr, kHullBox);
    }
    const float fStep = 1.0f / 30.0f;
    uint32_t dwMaxWave = 0, dwMaxSpots = 0, dwMaxTrails = 0, dwTrailsAtHalf = 0;
    const int nFrames = 10 * 60 * 30;
    for (int f = 0; f < nFrames; ++f) {
        const float t = float(f) * fStep;
        At(t, fStep);
        for (int b = 0; b < 20; ++b) {
            // Circles of radius 60 to 155 at 4 to 13.5 m/s; some stop now and then.
            const float r = 60.0f + 5.0f * float(b), v = 4.0f + 0.5f * float(b);
            // Angular speed is v / r, so the boat covers v metres of arc a second; the added b
            // spreads the starting angles.
            const float a = v / r * t + float(b);
            // Boats 0, 5, 10 and 15 halt for the last 20 s of every 120 s, so their trails are
            // released and taken anew many times.
            const bool bStopped = b % 5 == 0 && std::fmod(t, 120.0f) > 100.0f;
            // The tangent of the circle, so the heading matches the way pos moves. Centres 400
            // apart keep neighbouring circles, at most 155 in radius, from meeting.
            const float2 heading(-std::sin(a), std::cos(a));
            const float2 pos(r * std::cos(a) + 400.0f * float(b), r * std::sin(a));
            tracks[size_t(b)].Update(m_water, heading, pos, heading * (bStopped ? 0.0f : v), true);
        }
        m_water.UpdateTrails();
        for (const WAVE_TRAIL& trail : m_water.m_lstWaveTrails)
            dwMaxWave = std::max(dwMaxWave, trail.lstPoints.GetSize());
        for (const FOAM_TRAIL& trail : m_water.m_lstFoamTrails)
            dwMaxSpots = std::max(dwMaxSpots, trail.lstSpots.GetSize());
        const uint32_t dwTrails = m_water.m_lstWaveTrails.GetSize() + m_water.m_lstFoamTrails.GetSize();
        dwMaxTrails = std::max(dwMaxTrails, dwTrails);
        if (f == nFrames / 2)
            dwTrailsAtHalf = dwTrails;
    }
    EXPECT_LE(dwMaxWave, 50u);
    EXPECT_LE(dwMaxSpots, 41u);
    // Guards against a run that stays bounded merely because hardly any spots were laid.
    EXPECT_GT(dwMaxSpots, 3u);
    // Released trails leave: the pools hold about one set per boat.
    EXPECT_LE(dwMaxTrails, 20u * 8u);
    // Compared with the count at five minutes, so a slow leak of released trails shows even while
    // the total is under the upper bound.
    EXPECT_LE(m_water.m_lstWaveTrails.GetSize() + m_water.m_lstFoamTrails.GetSize(), dwTrailsAtHalf + 20u);
}

// The maximum speed 20 turns the preset's fractions into normal speed 10, zero speed 2 and
// second-mode speed 5. At 7.5 the intensity is (10 - 7.5) / (10 - 5) = 0.5.
TEST_F(WakeFoamStepTest, SecondModeKeepsOneRenewedSpotWhoseIntensityFallsWithSpeed)
{
    WriteData("NAVALS/NavalsTrackPresets.xml",
              R"(<root><track_preset><water_track_name>s</water_track_name>
<foam_forward><race_textures>a.dds</race_textures><normal_speed val="0.5"/><zero_speed val="0.1"/>
<ssmode_speed val="0.25"/><spot_height val="2"/></foam_forward></track_preset></root>)");
    WATER_TRACK track;
    m_water.ApplyTrackPreset(track, "s", nullptr, kHullBox, 20.0f);
    ASSERT_TRUE(track.foamForward[0].m_bSecondSpeedMode);
    float2 pos;
    for (int i = 0; i < 40; ++i) {
        At(0.05f * float(i + 1));
        Drive(track, 7.5f, pos);
        pos += kNorth * 0.375f;
    }
    const FOAM_TRAIL* pTrail = track.m_trails.aForwardTrails[0];
    ASSERT_NE(pTrail, nullptr);
    EXPECT_EQ(pTrail->nSecondMode, 0);
    ASSERT_EQ(pTrail->lstSpots.GetSize(), 1u);
    // Speeds 5 (second mode) and 10 (normal): half-way, half the height.
    EXPECT_FLOAT_EQ(pTrail->fSpotHeight, 1.0f);
    const FOAM_TRAIL::SPOT& spot = pTrail->lstSpots.GetHead()->value;
    // The time is now 2.0 and life counts from fTime, so the renewal adds the spot's age: it ends
    // at fTime + fLife = 4.0, again 2 s from now.
    EXPECT_NEAR(spot.fLife, 2.0f + (2.0f - spot.fTime), 1e-4f);
    EXPECT_NEAR(spot.vcPos.y, pos.y - 0.375f, 1e-3f);
}

TEST_F(WakeFoamStepTest, SpotsLaidInATurnAreMarked)
{
    WATER_TRACK track;
    track.foamForward.Add(Foam(1, 2.0f, 10.0f));
    track.Setup(nullptr, kHullBox);
    float2 pos;
    float fAngle = 0.0f;
    for (int i = 0; i < 200; ++i) {
        At(0.05f * float(i + 1));
        const float2 heading(std::sin(fAngle), std::cos(fAngle));
        Drive(track, 8.0f, pos, heading);
        pos += heading * 0.4f;
        // The first half runs straight, then the heading turns 0.05 a step, 1 radian a second, so
        // one trail holds spots of both sorts.
        if (i > 100)
            fAngle += 0.05f;
    }
    const FOAM_TRAIL* pTrail = track.m_trails.aForwardTrails[0];
    ASSERT_NE(pTrail, nullptr);
    int nStraight = 0, nTurn = 0;
    for (const FOAM_TRAIL::SPOT& spot : pTrail->lstSpots)
        (spot.nKind == 2 ? nTurn : nStraight) += 1;
    EXPECT_GT(nStraight, 0);
    EXPECT_GT(nTurn, 0);
    for (const FOAM_TRAIL::SPOT& spot : pTrail->lstSpots) {
        EXPECT_TRUE(std::isfinite(spot.vcPos.x) && std::isfinite(spot.vcDrift.y));
        EXPECT_EQ(spot.vcDirection, float2());
    }
}
