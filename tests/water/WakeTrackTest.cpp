/*
 * Follows a track's wakes from fitting to release: how presets, hull box, water quality and
 * multipliers shape its parts, and when its trails are taken, extended and given back. Setup or
 * ApplyTrackPreset fits the track first; each Drive then moves it one update at the time set by
 * At. The trails live in the pools of m_water and the track only points to them through m_trails.
 * nDirection on a trail is 1 for ahead, -1 for astern and 0 once released. UpdateTrails is not
 * called here, so released trails stay in the pools and can be counted.
 */
#include "WakeFixture.h"

#include <cmath>
#include <vector>

using watertest::kHullBox;
using watertest::kNorth;

namespace {

class WakeTrackTest : public watertest::WakeFixture {};

// Speeds are fractions of the maximum speed given to ApplyTrackPreset. There is no backward wave
// and no foam in it, so what a track already has for these has to survive.
const char kWavePreset[] = R"(<root><track_preset><water_track_name>p</water_track_name>
<wave_forward><texture_name>w.dds</texture_name><normal_speed val="0.8"/><zero_speed val="0.5"/></wave_forward>
</track_preset></root>)";

} // namespace

TEST_F(WakeTrackTest, PresetSpeedsAreFractionsOfTheHullsMaximumSpeed)
{
    // Without foams the track is never fitted, so the scaled speeds show as
    // the preset left them.
    WriteData("NAVALS/NavalsTrackPresets.xml", kWavePreset);
    WATER_TRACK bare;
    m_water.ApplyTrackPreset(bare, "p", nullptr, kHullBox, 20.0f);
    // With a maximum speed of 20, 0.8 becomes 16 and 0.5 becomes 10.
    EXPECT_FLOAT_EQ(bare.waveForward.fNormalSpeed, 16.0f);
    EXPECT_FLOAT_EQ(bare.waveForward.fZeroSpeed, 10.0f);
    EXPECT_FLOAT_EQ(bare.waveForward.fOffSpeed, 10.2f);
    EXPECT_FALSE(bare.IsReady());

    // The wave setup then lowers the off speed to the zero speed; the
    // track's own preset name serves when none is given.
    WATER_TRACK track;
    // One side foam is enough for the track to be fitted, which the bare track above was not.
    track.foamSideward.Add(Foam(1));
    track.waveBackward.sTextureName = "own.dds";
    track.water_track_preset = "p";
    m_water.ApplyTrackPreset(track, "", nullptr, kHullBox, 20.0f);
    EXPECT_TRUE(track.IsReady());
    EXPECT_FLOAT_EQ(track.waveForward.fNormalSpeed, 16.0f);
    EXPECT_FLOAT_EQ(track.waveForward.fOffSpeed, 10.0f);
    EXPECT_EQ(track.waveForward.sTextureName, StringA("w.dds"));
    // A preset wave without texture leaves the track's own textured one.
    EXPECT_EQ(track.waveBackward.sTextureName, StringA("own.dds"));
    // Speeds the preset does not name keep their default; 5 is not scaled by the maximum speed.
    EXPECT_FLOAT_EQ(track.waveBackward.fZeroSpeed, 5.0f);

    // An unknown preset name changes nothing, but the track is still fitted with its own values.
    WATER_TRACK unknown = Track();
    m_water.ApplyTrackPreset(unknown, "nothing", nullptr, kHullBox, 20.0f);
    EXPECT_TRUE(unknown.IsReady());
    EXPECT_FLOAT_EQ(unknown.waveForward.fZeroSpeed, 5.0f);
}

// Taking and releasing use different speeds so that a hull hovering near one of them does not keep
// starting new trails. Between 3 and 5 the track stays as it was: speed 4 gives no trail on the
// way up, keeps the one it has after 5, and gives none again after the drop to 3.
TEST_F(WakeTrackTest, WaveTrailStartsAtZeroSpeedAndIsReleasedAtOffSpeed)
{
    WATER_TRACK track = Track();
    track.Setup(nullptr, kHullBox);
    ASSERT_TRUE(track.IsReady());
    // Default speeds 5 (zero) and 3 (off).
    struct Step {
        float fSpeed;
        bool bOwned;
    };
    const std::vector<Step> steps = {{0, false}, {4, false}, {5, true}, {4, true}, {3.5f, true}, {3, false}, {4, false}};
    float t = 0.0f;
    for (const Step& step : steps) {
        At(t += 0.1f);
        Drive(track, step.fSpeed);
        EXPECT_EQ(track.m_trails.pWaveTrail != nullptr, step.bOwned) << "speed " << step.fSpeed;
    }
    // The track has let go, but the trail remains in the pool, released and still active, so that
    // it can fade by itself.
    ASSERT_EQ(m_water.m_lstWaveTrails.GetSize(), 1u);
    const WAVE_TRAIL& trail = m_water.m_lstWaveTrails.GetHead()->value;
    EXPECT_EQ(trail.nDirection, 0);
    EXPECT_TRUE(trail.bActive);
    EXPECT_EQ(trail.sTextureName, StringA("wave.dds"));
    // A missing profile texture leaves the trail without a profile.
    EXPECT_EQ(trail.pWaveTable, nullptr);
    EXPECT_GE(trail.lstPoints.GetSize(), 2u);
}

TEST_F(WakeTrackTest, WaveRibbonKeepsItsFarEndAndFollowsTheHull)
{
    WATER_TRACK track = Track();
    track.Setup(nullptr, kHullBox);
    float2 pos;
    for (int i = 0; i < 200; ++i) {
        At(0.05f * float(i));
        Drive(track, 8.0f, pos);
        pos += kNorth * 0.4f;
    }
    const WAVE_TRAIL& trail = *track.m_trails.pWaveTrail;
    const float2 newest = trail.lstPoints.GetTail()->value.vcPos;
    // pos was advanced after the last drive, so the hull's last known place is one step of 0.4
    // back.
    const float2 last = pos - kNorth * 0.4f;
    // An owner that is no vessel leads its band from its middle; the point
    // laid at the take, half a hull astern, stays.
    EXPECT_NEAR(newest.y, last.y, 1e-3f);
    EXPECT_NEAR(trail.lstPoints.GetHead()->value.vcPos.y, -5.0f, 1e-3f);
    float fPrev = -1.0f;
    for (const WAVE_TRAIL::POINT& p : trail.lstPoints) {
        // Times never fall from head to tail; trimming from the oldest end relies on this order.
        EXPECT_GE(p.fTime, fPrev);
        fPrev = p.fTime;
    }
    // A straight run of nearly 10 s splits only by age.
    EXPECT_GE(trail.lstPoints.GetSize(), 3u);
    const float2 drift = trail.lstPoints.GetTail()->value.vcVelocity;
    EXPECT_EQ(drift.x, 0.0f);
    // The water moves along the heading, between half and twice the hull's speed of 8.
    EXPECT_GT(drift.y, 4.0f);
    EXPECT_LT(drift.y, 16.0f);
}

// The straight track is the control: both run at the same speed for the same 60 steps, so extra
// points can only come from the bend of 0.03 radians a step.
TEST_F(WakeTrackTest, ATurnLeavesPointsWhereTheRibbonBends)
{
    WATER_TRACK straight = Track(), turning = Track();
    straight.Setup(nullptr, kHullBox);
    turning.Setup(nullptr, kHullBox);
    float2 pos;
    float fAngle = 0.0f;
    for (int i = 0; i < 60; ++i) {
        At(0.05f * float(i));
        Drive(straight, 8.0f, kNorth * (0.4f * float(i)));
        const float2 heading(std::sin(fAngle), std::cos(fAngle));
        Drive(turning, 8.0f, pos, heading);
        pos += heading * 0.4f;
        fAngle += 0.03f;
    }
    EXPECT_GT(turning.m_trails.pWaveTrail->lstPoints.GetSize(), straight.m_trails.pWaveTrail->lstPoints.GetSize());
}

// A single update does both halves of the change: it releases the ahead trails and takes astern
// ones. The saved pointers stay readable because released trails are still in the pools, which is
// also why each pool then holds two.
TEST_F(WakeTrackTest, ReversingReleasesTheTrailsAndStartsAsternOnes)
{
    WATER_TRACK track = Track();
    track.Setup(nullptr, kHullBox);
    At(0.1f);
    Drive(track, 8.0f);
    WAVE_TRAIL* pAhead = track.m_trails.pWaveTrail;
    FOAM_TRAIL* pFoamAhead = track.m_trails.aForwardTrails[0];
    ASSERT_NE(pAhead, nullptr);
    ASSERT_NE(pFoamAhead, nullptr);
    EXPECT_EQ(pAhead->nDirection, 1);
    At(0.2f);
    Drive(track, -8.0f);
    EXPECT_EQ(pAhead->nDirection, 0);
    EXPECT_EQ(pFoamAhead->nDirection, 0);
    ASSERT_NE(track.m_trails.pWaveTrail, nullptr);
    EXPECT_EQ(track.m_trails.pWaveTrail->nDirection, -1);
    ASSERT_NE(track.m_trails.aForwardTrails[0], nullptr);
    EXPECT_EQ(track.m_trails.aForwardTrails[0]->nDirection, -1);
    EXPECT_EQ(m_water.m_lstWaveTrails.GetSize(), 2u);
    EXPECT_EQ(m_water.m_lstFoamTrails.GetSize(), 2u);
}

TEST_F(WakeTrackTest, FlatFoamBandTakesItsPartsLook)
{
    WATER_TRACK track = Track();
    track.foamForward[0].width_max = 3.0f;
    track.Setup(nullptr, kHullBox);
    At(0.1f);
    Drive(track, 8.0f);
    ASSERT_EQ(m_water.m_lstFoamTrails.GetSize(), 1u);
    const FOAM_TRAIL& band = m_water.m_lstFoamTrails.GetHead()->value;
    EXPECT_EQ(band.nKind, 0);
    // width_max counts hull widths: 3 * 4 = 12.
    EXPECT_FLOAT_EQ(band.fWidth, 12.0f);
    EXPECT_FLOAT_EQ(band.fSecondWidth, 12.0f);
    EXPECT_FLOAT_EQ(band.fHalfLength, 10.0f);
    EXPECT_FLOAT_EQ(band.fLength, 2000.0f);
    // The first update already lays two points, so the band has a length from the start. The tail
    // is the one nearer the hull.
    ASSERT_EQ(band.lstSpots.GetSize(), 2u);
    for (const FOAM_TRAIL::SPOT& p : band.lstSpots) {
        EXPECT_GE(p.fRandom1, 0.0f);
        EXPECT_LE(p.fRandom1, 1.0f);
        EXPECT_GE(p.fRandom2, 0.0f);
        EXPECT_LE(p.fRandom2, 1.0f);
    }
    // Ahead the band runs from 0.45 to 0.55 hull lengths astern.
    EXPECT_NEAR(band.lstSpots.GetTail()->value.vcPos.y, -9.0f, 1e-4f);
    EXPECT_NEAR(band.lstSpots.GetHead()->value.vcPos.y, -11.0f, 1e-4f);
}

// Quality 0 switches off the waves of both tracks at Setup and strips the vessel's foams of their
// textures. The track without an owner keeps its foam, so the one trail in the pool is its band.
TEST_F(WakeTrackTest, WaterQualityZeroLeavesOnlyTheFoamsOfOwnersThatAreNoVessels)
{
    // The seam's naval type is what makes the fake object count as a vessel, so it has to be
    // registered before Setup; TearDown takes it out again.
    PolicyVesselSeam::Register(&m_seam);
    watertest::FakeVessel vessel;
    WaterQuality::Set(0);
    WATER_TRACK onVessel = Track(), onPlane = Track();
    onVessel.Setup(&vessel, kHullBox);
    onPlane.Setup(nullptr, kHullBox);
    EXPECT_FALSE(onVessel.waveForward.m_bEnabled);
    EXPECT_FALSE(onPlane.waveBackward.m_bEnabled);
    EXPECT_FALSE(onVessel.foamForward[0].HasTextures());
    EXPECT_TRUE(onPlane.foamForward[0].HasTextures());
    At(0.1f);
    Drive(onVessel, 8.0f);
    Drive(onPlane, 8.0f);
    EXPECT_TRUE(m_water.m_lstWaveTrails.IsEmpty());
    ASSERT_EQ(m_water.m_lstFoamTrails.GetSize(), 1u);
    EXPECT_EQ(m_water.m_lstFoamTrails.GetHead()->value.fHalfLength, 10.0f);

    // A vessel's ahead wave leads from 0.3 half-lengths before the bow, an
    // other owner's from the hull's middle.
    WaterQuality::Set(2);
    WATER_TRACK vesselTrack = Track(), planeTrack = Track();
    vesselTrack.Setup(&vessel, kHullBox);
    planeTrack.Setup(nullptr, kHullBox);
    // 0.3 of the half-length 10.
    EXPECT_FLOAT_EQ(vesselTrack.waveForward.m_fLeadOffset, 3.0f);
    EXPECT_FLOAT_EQ(planeTrack.waveForward.m_fLeadOffset, 0.0f);
    EXPECT_FLOAT_EQ(planeTrack.waveForward.m_fSecondOffset, -5.0f);
}

TEST_F(WakeTrackTest, WaveFitsTheHull)
{
    WATER_TRACK track = Track();
    track.Setup(nullptr, kHullBox);
    const WATER_TRACK::WAVE& ahead = track.waveForward;
    const WATER_TRACK::WAVE& astern = track.waveBackward;
    // n = 10: A = 1, B = 1; box height 4, bottom -1.
    const float C = std::log(5.0f) / std::log(101.0f), D = std::log(2.0f) / std::log(11.0f);
    EXPECT_FLOAT_EQ(ahead.m_fHeight, D * 2.5f);
    EXPECT_FLOAT_EQ(ahead.m_fLifetime, std::max(C * 7.0f, 2.0f));
    // The ahead wave is half as wide as the astern one, 16 against 32 on a hull 4 wide.
    EXPECT_FLOAT_EQ(ahead.m_fWidth, 0.5f * 8.0f * 4.0f);
    EXPECT_FLOAT_EQ(astern.m_fWidth, 8.0f * 4.0f);
    EXPECT_FLOAT_EQ(astern.m_fLeadOffset, -10.0f);
    EXPECT_FLOAT_EQ(astern.m_fSpan, 10.0f);
    EXPECT_FLOAT_EQ(ahead.m_fSpan, 2.0f);
    EXPECT_FLOAT_EQ(astern.fNormalPower, std::min(0.4f * astern.m_fHeight, 0.2f));
}

// The multipliers have to be set before Setup, which works them into the foam parts: height 2 * 3
// = 6, side lifetime 4 * 0.5 = 2.
TEST_F(WakeTrackTest, TrackMultipliersScaleTheFoamsWhenSet)
{
    WATER_TRACK track;
    track.foamForward.Add(Foam(2));
    track.foamSideward.Add(Foam(1));
    track.foamForward[0].track_type_3d = 1;
    track.foamForward[0].spot_height = 2.0f;
    track.foamSideward[0].spot_lifetime = 4.0f;
    track.mod_3dwaves_height = 3.0f;
    track.mod_spot_lifetime = 0.5f;
    track.mod_spotwidth_mul = 2.0f;
    // A value this close to zero counts as not set. Used as a factor it would leave almost no
    // density, yet 1 is expected below.
    track.mod_density = 1e-7f;
    track.mod_bbox_mul = 2.0f;
    track.Setup(nullptr, kHullBox);
    const WATER_TRACK::FOAM& ahead = track.foamForward[0];
    EXPECT_FLOAT_EQ(ahead.spot_height, 6.0f);
    EXPECT_FLOAT_EQ(ahead.spot_lifetime, 3.5f);
    EXPECT_FLOAT_EQ(ahead.spot_density, 1.0f);
    // The box doubled about its centre: 8 wide.
    EXPECT_FLOAT_EQ(ahead.m_fMaxWidth, 2.0f * 2.0f * 8.0f);
    // The doubled box is 40 long as well as 8 wide.
    EXPECT_FLOAT_EQ(ahead.m_fHullLength, 40.0f);
    EXPECT_FLOAT_EQ(track.foamSideward[0].spot_lifetime, 2.0f);
    EXPECT_FLOAT_EQ(track.foamSideward[0].m_fMaxWidth, 2.0f * 8.0f);
}

// The pools are emptied by hand and the generation goes from 7 to 8, as a new start of the water
// would do. The track's pointers then lead to trails that no longer exist, so on seeing the other
// generation it has to drop them without writing to them.
TEST_F(WakeTrackTest, AReinitialisedWaterMakesTracksForgetTheirTrails)
{
    WATER_TRACK track = Track();
    track.Setup(nullptr, kHullBox);
    At(0.1f);
    Drive(track, 8.0f);
    ASSERT_NE(track.m_trails.pWaveTrail, nullptr);
    // The pools went with the old start.
    m_water.m_lstWaveTrails.Clear();
    m_water.m_lstFoamTrails.Clear();
    m_water.m_dwInitGeneration = 8;
    track.DetachTrails(m_water, false);
    EXPECT_EQ(track.m_trails.pWaveTrail, nullptr);
    EXPECT_EQ(track.m_trails.aForwardTrails[0], nullptr);
    At(0.2f);
    Drive(track, 8.0f);
    // The first update after the change takes no trail; the next one does.
    EXPECT_TRUE(m_water.m_lstWaveTrails.IsEmpty());
    At(0.3f);
    Drive(track, 8.0f);
    EXPECT_EQ(m_water.m_lstWaveTrails.GetSize(), 1u);
}

// Two ways of letting go are compared. DetachTrails with false releases the trails and stops their
// drawing, while the end of the track's scope releases them but leaves them drawn.
TEST_F(WakeTrackTest, DetachingHandsTrailsBackWithTheDrawFlag)
{
    {
        WATER_TRACK track = Track();
        track.Setup(nullptr, kHullBox);
        At(0.1f);
        Drive(track, 8.0f);
        track.DetachTrails(m_water, false);
        EXPECT_EQ(track.m_trails.pWaveTrail, nullptr);
        for (const WAVE_TRAIL& trail : m_water.m_lstWaveTrails) {
            EXPECT_EQ(trail.nDirection, 0);
            EXPECT_FALSE(trail.bActive);
        }
        // The track can be driven on after detaching; having no trail, it takes a second one, the
        // tail of the pool.
        At(0.2f);
        Drive(track, 8.0f);
    }
    // The track's end lets its new trails go, still drawn.
    ASSERT_EQ(m_water.m_lstWaveTrails.GetSize(), 2u);
    EXPECT_EQ(m_water.m_lstWaveTrails.GetTail()->value.nDirection, 0);
    EXPECT_TRUE(m_water.m_lstWaveTrails.GetTail()->value.bActive);
}

// The wave has a texture and speed 8 is above the default zero speed of 5, so only the lack of
// foams keeps the track from being fitted and from laying its wave.
TEST_F(WakeTrackTest, ATrackWithoutAheadOrSideFoamsLeavesNoWake)
{
    WATER_TRACK track;
    track.waveForward.sTextureName = "wave.dds";
    track.Setup(nullptr, kHullBox);
    At(0.1f);
    Drive(track, 8.0f);
    EXPECT_TRUE(m_water.m_lstWaveTrails.IsEmpty());
}
