/*
 * Checks the water heights on the processor with small hand-made data and no graphics device.
 * SetHeightPhase turns a phase into two neighbouring frames and their weights, the cell samplers
 * read through that blend, and WaterHeightView adds the fade around the camera and the waves of
 * drops. For waves the order is fixed: make a snapshot, collect the wave sources into it, then ask
 * for heights. The last tests cover the drop maps, the box test and the choice of water mode,
 * which need no sequence.
 */
#include "water/DropHeightMap.h"
#include "water/HeightSequence.h"
#include "water/WaterHeightView.h"
#include "water/WaterObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A W x H sequence whose frame f holds, at cell (x, z), the height byte
// f * 10 + x + 4 * z and slopes x and -z.
HeightSequence MakeSequence(uint32_t w, uint32_t h, uint32_t frames)
{
    HeightSequence seq;
    seq.dwWidth = w;
    seq.dwHeight = h;
    for (uint32_t f = 0; f < frames; ++f) {
        ARRAY<int8_t>& frame = *seq.aFrames.AddNew();
        // Three signed bytes per cell. The heights written here have to stay within 127; the
        // largest in use is frame 7 of a 2 x 2 sequence, 70 + 1 + 4 = 75.
        frame.SetSize(w * h * 3);
        for (uint32_t z = 0; z < h; ++z)
            for (uint32_t x = 0; x < w; ++x) {
                int8_t* c = frame.GetData() + (z * w + x) * 3;
                c[HeightSequence::kSlopeX] = int8_t(x);
                // z is unsigned, so it becomes an int before the sign is changed.
                c[HeightSequence::kSlopeZ] = int8_t(-int(z));
                c[HeightSequence::kHeight] = int8_t(f * 10 + x + 4 * z);
            }
    }
    return seq;
}

// A 4 x 4 view around the origin: inner square 600, outer 1000.
WaterHeightView MakeView(const HeightSequence& seq)
{
    WaterHeightView view;
    // The view keeps a pointer, so the sequence must outlive it; do not pass a temporary.
    view.pSequence = &seq;
    view.bInitialized = true;
    view.fOuterHalfSize = 1000.0f;
    // One over the width of the fading band, 1000 - 600. At 800 this gives (1000 - 800) / 400 =
    // 0.5.
    view.fFadeFactor = 1.0f / 400.0f;
    // Cells per world unit: x = 0.3 becomes 1.2 and falls in cell 1.
    view.fQuadScale = 4.0f;
    view.fAmplitude = 128.0f;  // weights of 1 per byte
    view.fHeightPeriod = 1.0f;
    return view;
}

// The blend points straight into the frames' data, so comparing addresses tells which frame was
// chosen. The result is -1 when no frame matches, null included.
int FrameIndex(const HeightSequence& seq, const int8_t* p)
{
    for (uint32_t i = 0; i < seq.GetFrameCount(); ++i)
        if (seq.aFrames[i].GetData() == p)
            return int(i);
    return -1;
}

} // namespace

TEST(WaterHeightTest, PhaseBlendsNeighbouringFrames)
{
    const HeightSequence seq = MakeSequence(2, 2, 8);
    struct Case {
        // Phase times 8 gives the frame position. 1.5 / 3 * 8 = 4 is exactly frame 4; 2.8125 gives
        // 7.5, so frame 7 blends with frame 0; 3.0 wraps to 0; -0.375 gives -1, which wraps to
        // frame 7.
        double fTime;
        int nA, nB;
        float t;
    };
    // 8 frames over a period of 3 s.
    for (const Case& c : {Case{1.5, 4, 5, 0.0f}, Case{2.8125, 7, 0, 0.5f}, Case{3.0, 0, 1, 0.0f},
                          Case{-0.375, 7, 0, 0.0f}}) {
        HeightBlend blend;
        SetHeightPhase(blend, seq, c.fTime / 3.0, 2.0f);
        EXPECT_EQ(FrameIndex(seq, blend.pFrameA), c.nA) << c.fTime;
        EXPECT_EQ(FrameIndex(seq, blend.pFrameB), c.nB) << c.fTime;
        // The weights carry the amplitude and the scale of a byte: for t = 0.5 and amplitude 2
        // each is 0.5 * 2 / 128.
        EXPECT_FLOAT_EQ(blend.fWeightB, c.t * 2.0f / 128.0f) << c.fTime;
        EXPECT_FLOAT_EQ(blend.fWeightA, (1.0f - c.t) * 2.0f / 128.0f) << c.fTime;
        EXPECT_EQ(blend.nStepB, int(c.t * 32)) << c.fTime;
        // The fixed-point steps leave the amplitude out: they are 32nds that add up to 32, 16 and
        // 16 at t = 0.5.
        EXPECT_EQ(blend.nStepA + blend.nStepB, 32);
    }
    // No frames: an empty blend samples 0.
    HeightBlend empty;
    SetHeightPhase(empty, HeightSequence(), 0.5, 1.0f);
    EXPECT_EQ(empty.pFrameA, nullptr);
    EXPECT_EQ(SampleHeightCell(HeightSequence(), empty, 1, 1), 0.0f);
}

TEST(WaterHeightTest, CellsWrapInBothDirectionsAndBlendInFixedPoint)
{
    const HeightSequence seq = MakeSequence(4, 4, 2);
    HeightBlend blend;
    // 0.25 * 2 frames = 0.5. Amplitude 128 cancels the division by 128, so each weight is 0.5.
    SetHeightPhase(blend, seq, 0.25, 128.0f);  // halfway from frame 0 to frame 1
    EXPECT_FLOAT_EQ(SampleHeightCell(seq, blend, 1, 2), 0.5f * 9 + 0.5f * 19);
    EXPECT_FLOAT_EQ(SampleHeightCell(seq, blend, -1, 0), SampleHeightCell(seq, blend, 3, 0));
    // In a grid of 4, cell 5 wraps to 1 and cell -5 to 3.
    EXPECT_FLOAT_EQ(SampleHeightCell(seq, blend, 5, -5), SampleHeightCell(seq, blend, 1, 3));
    const HeightCellFixed fixed = SampleHeightCellFixed(seq, blend, 1, 2);
    // The height bytes of cell (1, 2) are 1 + 4 * 2 = 9 and 10 more in frame 1. The sum of 448 is
    // 32 times the blended height of 14.
    EXPECT_EQ(fixed.nHeight, 9 * 16 + 19 * 16);
    // Both frames hold the same slopes, so blending only scales them by 32.
    EXPECT_EQ(fixed.nSlopeX, 1 * 32);
    EXPECT_EQ(fixed.nSlopeZ, -2 * 32);
}

TEST(WaterHeightTest, HeightFadesOverTheCameraSquare)
{
    const HeightSequence seq = MakeSequence(4, 4, 1);
    const WaterHeightView view = MakeView(seq);
    HeightBlend blend;
    SetHeightPhase(blend, seq, 0.0, view.fAmplitude);
    struct Case {
        float x, z, expected;
    };
    const std::vector<Case> cases = {
        {0.2f, 0.0f, 0.0f},
        {-0.2f, 0.0f, 0.0f},     // truncation toward zero: the same cell 0
        {-0.3f, 0.0f, 3.0f},     // cell -1 wraps to 3
        {0.3f, 0.0f, 1.0f},
        {600.0f, 0.25f, 4.0f},   // inner square: cell (2400, 1) = (0, 1), full height
        {800.0f, 0.25f, 2.0f},   // halfway out: half the height
        {1000.0f, 0.25f, 0.0f},  // on the outer boundary
        {0.25f, -1000.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(view.GetWaterHeight(blend, c.x, c.z), c.expected) << c.x << "," << c.z;
    // Before the first camera pass the square has no size.
    WaterHeightView unset = view;
    // x = 0.3 would otherwise answer 1, so the 0 comes from the missing square.
    unset.fOuterHalfSize = 0.0f;
    EXPECT_EQ(unset.GetWaterHeight(blend, 0.3f, 0.0f), 0.0f);
}

TEST(WaterHeightTest, SnapshotsAddDropWavesWithinTheirRadius)
{
    const HeightSequence seq = MakeSequence(4, 4, 1);
    WaterHeightView view = MakeView(seq);
    DropHeightMap map;
    map.dwWidth = 2;
    map.dwHeight = 2;
    map.aCells.SetSize(12);
    for (uint32_t i = 0; i < 12; i += 3) {
        map.aCells[i] = 64;  // height 0.5 everywhere
        map.aCells[i + 1] = 0;
        map.aCells[i + 2] = 0;
    }
    WaterDrop drop;
    // The wave at time 5 follows from these values: t = (5 - 0) / 10 = 0.5, the radius is the size
    // key 4 times fScaleX 1, and the amplitude is 3 times fScaleY 2.
    drop.vcPos = float2(10, 0);
    drop.fScaleX = 1;
    drop.fScaleY = 2;
    drop.fCreationTime = 0;
    drop.fDuration = 10;
    drop.fIntStartTime = 0;
    drop.fIntDuration = 1;
    drop.fAmplitude = 3;
    drop.fmSize.AddKey(0, 4);
    drop.pMap = &map;
    view.aDrops.Add(drop);

    HeightSnapshot snapshot;
    view.MakeHeightSnapshot(snapshot, 5.0f);  // t = 0.5
    view.CollectWaveSources(snapshot, 0.01f, 0.9f);
    ASSERT_EQ(snapshot.aWaveSources.GetSize(), 1u);
    EXPECT_FLOAT_EQ(snapshot.aWaveSources[0].fRadius, 4.0f);
    EXPECT_FLOAT_EQ(snapshot.aWaveSources[0].fAmplitude, 6.0f);
    const float base = view.GetWaterHeight(snapshot.blend, 14.0f, 0.0f);
    // Exactly at the radius the wave counts; just beyond it does not.
    EXPECT_FLOAT_EQ(view.GetWaterHeightWithWaves(snapshot, 14.0f, 0.0f), base + 6.0f * 0.5f);
    EXPECT_FLOAT_EQ(view.GetWaterHeightWithWaves(snapshot, 14.01f, 0.0f), view.GetWaterHeight(snapshot.blend, 14.01f, 0.0f));

    // Windows of the two collectors, and the query circles.
    struct Case {
        float fTime;
        size_t nPlain, nNear;
    };
    const WaveQueryCircle circles[] = {{100, 0, 0, 1}, {10, 0, 5.5f, 2}};
    // Divided by the duration of 10, the times are 0.005, 0.05, 0.95 and 0.995. The plain
    // collector takes 0.01 to 0.9 and the near one 0.001 to 0.99, so the first and third case pass
    // only the near one.
    for (const Case& c : {Case{0.05f, 0, 1}, Case{0.5f, 1, 1}, Case{9.5f, 0, 1}, Case{9.95f, 0, 0}}) {
        view.MakeHeightSnapshot(snapshot, c.fTime);
        view.CollectWaveSources(snapshot, 0.01f, 0.9f);
        EXPECT_EQ(snapshot.aWaveSources.GetSize(), c.nPlain) << c.fTime;
        // Collecting starts the list afresh: at 0.5 both collectors find the drop, and the count
        // is still 1.
        view.CollectWaveSourcesNear(snapshot, 0.001f, 0.99f, circles, 2);
        EXPECT_EQ(snapshot.aWaveSources.GetSize(), c.nNear) << c.fTime;
    }
    view.CollectWaveSourcesNear(snapshot, 0.001f, 0.99f, circles, 1);
    EXPECT_EQ(snapshot.aWaveSources.GetSize(), 0u) << "a circle out of reach";
}

TEST(WaterHeightTest, DropMapSamplesClampAtTheRim)
{
    DropHeightMap map;
    map.dwWidth = 3;
    map.dwHeight = 2;
    map.aCells.SetSize(18);
    const int8_t heights[6] = {0, 64, -64, 32, 32, 32};
    for (uint32_t i = 0; i < 6; ++i) {
        map.aCells[i * 3] = heights[i];
        map.aCells[i * 3 + 1] = 0;
        // The shade byte is read as unsigned: 128 / 256 = 0.5.
        map.aCells[i * 3 + 2] = int8_t(uint8_t(128));
    }
    // One row of 3 columns with 3 bytes each, filled by ResampleDropProfile below.
    map.aProfile.SetSize(9);
    // At u >= 0.9999 the sample stays between the last two columns.
    const DropSample rim = SampleDropHeightMap(map, 0.0f, 1.0f);
    // 0.9999 * 2 columns = 1.9998, so the last column weighs 0.9998 and the one before it 0.0002.
    EXPECT_NEAR(rim.fHeight, (-64 + (64 - -64) * 0.0002f) / 128.0f * 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(rim.fShade, 0.5f);
    const DropSample centre = SampleDropHeightMap(map, 0.0f, 0.0f);
    EXPECT_NEAR(centre.fHeight, 0.0f, 1e-3f);
    ResampleDropProfile(map, 0.25f);  // v = 0.5: halfway between the rows
    // Halfway between the rows: (0 + 32) / 2 = 16 in the first column and (64 + 32) / 2 = 48 in
    // the second.
    EXPECT_EQ(map.aProfile[0], 16);
    EXPECT_EQ(map.aProfile[3], 48);
    EXPECT_NEAR(SampleDropProfile(map, 0.0f).fHeight, 16.0f / 128.0f, 1e-3f);
    EXPECT_NEAR(SampleDropProfile(map, 0.0f).fShade, 0.5f, 1e-3f);
}

TEST(WaterHeightTest, BoxUnderWaterBelowTheLowestTrough)
{
    CWaterObject water;
    water.m_fAmplitude = 2.0f;
    const AABB box(float3(-1, -1, -1), float3(1, 1, 1));
    struct Case {
        float y;
        bool bUnder;
    };
    // The box reaches 1 above its centre and the lowest trough is at -2. At y = -3 the top is
    // exactly at -2, which counts as under water.
    for (const Case& c : {Case{-3.0f, true}, Case{-3.5f, true}, Case{-2.999f, false}, Case{0.0f, false}}) {
        float4x3 m = float4x3::Identity();
        m.SetTranslation(float3(50, c.y, -7));
        EXPECT_EQ(water.IsBoxUnderWater(m, box), c.bUnder) << c.y;
    }
}

TEST(WaterModeTest, ChoiceAndDemotion)
{
    struct Case {
        bool bDataLoad;
        int32_t nShaderLevel;
        uint32_t dwCaps;
        int32_t nForce;
        uint32_t dwMode;
        int32_t nForceAfter;
    };
    // A forced mode that the device cannot run is lowered, and the lowered value is written back:
    // 4 at shader level 8 becomes 3 with caps 1 and 1 with caps 0. With -1 nothing is forced and
    // the -1 stays. In the row without data load at level 9 the 3 passed in comes back.
    const std::vector<Case> cases = {
        {true, 9, 0, -1, 4, -1},  {true, 8, 1, -1, 3, -1}, {true, 8, 2, -1, 3, -1}, {true, 8, 0, -1, 1, -1},
        {true, 9, 3, 1, 1, 1},    {true, 9, 0, 3, 1, 1},   {true, 8, 0, 4, 1, 1},   {true, 8, 1, 4, 3, 3},
        {true, 9, 1, 4, 4, 4},    {false, 9, 3, -1, 3, -1}, {false, 0, 0, 3, 1, 1},
    };
    for (const Case& c : cases) {
        // ChooseWaterMode may change its last argument, so it gets a copy and the table row stays
        // as it is.
        int32_t nForce = c.nForce;
        EXPECT_EQ(CWaterObject::ChooseWaterMode(3, c.bDataLoad, c.nShaderLevel, c.dwCaps, nForce), c.dwMode)
            << c.nShaderLevel << " " << c.dwCaps << " " << c.nForce;
        EXPECT_EQ(nForce, c.nForceAfter) << c.nShaderLevel << " " << c.dwCaps << " " << c.nForce;
    }
}
