/*
 * Builds foam, wave, drop and decal patches through SeaPatchPasses and checks their count, pass
 * flags and shader values. A fixture test publishes a grid and a current sea, fills a trail or
 * source list by hand, lets a short-lived SeaPatchPasses append to m_patches and reads the named
 * arrays back with Value. What has to last between calls, such as spans and smoothed factors, is
 * written into the trail itself, so tests plant it before a call and read it after. Grid, sea
 * pointer and projector are global state, so set-up and tear-down must stay paired.
 */
#include "core/RecursiveSpinLock.h"
#include "render/EffectCache.h"
#include "water/FoamTrail.h"
#include "water/HeightSnapshot.h"
#include "water/SeaGrid.h"
#include "water/SeaGridValues.h"
#include "water/SeaPatchPasses.h"
#include "water/SeaProjector.h"
#include "water/WaterRenderItem.h"
#include "water/WaveTrail.h"

#include "SeaTestSurface.h"
#include "WaterTestCamera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace {

using watertest::TestCamera;

// Copies out the first array with that name, so the result stays valid after the patch list is
// cleared. A pass without values and an unknown name both give an empty vector, so a caller that
// indexes [0] relies on the name being there.
std::vector<float> Value(const SEA_PATCH_PASS& pass, const char* pszName)
{
    if (pass.pValues)
        for (const NamedFloatArray& v : *pass.pValues)
            if (v.m_sName == pszName)
                return {v.m_Values.GetData(), v.m_Values.GetData() + v.m_Values.GetSize()};
    return {};
}

// A plane point through a 3 x 3 map of row vectors (x, z, 1).
float2 Apply(const std::vector<float>& m, const float2& p)
{
    // The translation sits in m[6] and m[7] because points multiply from the left. An affine map
    // has m[2] = m[5] = 0 and m[8] = 1, which makes w 1; a projective one needs the division below
    // to land on the right point.
    const float x = p.x * m[0] + p.y * m[3] + m[6];
    const float y = p.x * m[1] + p.y * m[4] + m[7];
    const float w = p.x * m[2] + p.y * m[5] + m[8];
    return {x / w, y / w};
}

// Both arguments are evaluated once into locals, so a call such as Apply is not repeated per
// component. The do-while makes the macro a single statement, which the loops without braces below
// depend on.
#define EXPECT_NEAR2(a, b, eps)                                                                                        \
    do {                                                                                                               \
        const float2 a_ = (a), b_ = (b);                                                                               \
        EXPECT_NEAR(a_.x, b_.x, eps);                                                                                  \
        EXPECT_NEAR(a_.y, b_.y, eps);                                                                                  \
    } while (0)

// A grid of 63 x 63 cells over the square of +-1000 around the origin, a
// test surface as the current sea, and passes at game time 100.
class SeaPatchPassTest : public ::testing::Test {
protected:
    static constexpr uint32_t N = 63;

    void SetUp() override
    {
        // Saved before the assertion can fail: gtest still runs TearDown after a fatal failure in
        // SetUp, and TearDown writes this size back.
        m_dwOldSize = GetSeaGridSize();
        ASSERT_TRUE(PublishSeaGrid(N, N));
        SetCurrentSea3(&m_sea);
        // A cell takes two triangles, that is 6 indices, so 24 per cell leaves room for four times
        // the whole grid.
        m_sea.pool.SetSize(24 * N * N);
        SEA_PROJECTOR& p = SeaProjector();
        const float2 corners[4] = {{-1000, 1000}, {-1000, -1000}, {1000, -1000}, {1000, 1000}};
        std::copy(std::begin(corners), std::end(corners), p.vcCorners);
        p.fHorizon = 0.5f;
        // Has to follow the corners and the horizon, since it builds the projector from the values
        // set above.
        BuildSeaProjector();
    }
    void TearDown() override
    {
        // The current sea points at a member of this fixture, so it is unset before the fixture
        // object goes away.
        SetCurrentSea3(nullptr);
        ClearSeaGrid();
        SetSeaGridSize(m_dwOldSize);
        SeaProjector() = SEA_PROJECTOR();
    }

    // Makes a fresh object per call with the fixture's time, step and origin, so a test changes
    // those members first and calls this afterwards. Patches are appended to m_patches, which is
    // why tests that loop over cases clear the list at the top of each round.
    SeaPatchPasses Passes(const ICamera& camera)
    {
        SeaPatchPasses passes(m_sea.props.look, m_materials, m_patches, camera);
        passes.m_fTime = m_fNow;
        passes.m_fStep = m_fStep;
        passes.m_vcOrigin = m_vcOrigin;
        return passes;
    }

    watertest::SeaTestSurface m_sea;
    SeaPassMaterials m_materials;
    SeaPatchList m_patches;
    // Sits at the origin and looks along +z, so a point's distance from the eye is simply its
    // length on the plane unless a test brings its own camera.
    TestCamera m_camera{float3(0, 0, 0), float3(0, 0, 100)};
    float m_fNow = 100.0f;
    float m_fStep = 0.1f;
    // Subtracted from plane positions before they go into corner arrays and texture maps; tests
    // that set it check exactly that shift.
    float2 m_vcOrigin;

private:
    uint32_t m_dwOldSize = 0;
};

// A flat band along +z: points every 10 m, drifting along the band at the
// normal speed, made just now.
FOAM_TRAIL MakeBand(std::initializer_list<float> zs, float fNow)
{
    FOAM_TRAIL trail;
    trail.bActive = true;
    trail.fLifeTime = 10.0f;
    trail.fWidth = 4.0f;
    trail.fLowerSpeed = 0.0f;
    trail.fUpperSpeed = 10.0f;
    for (float z : zs) {
        FOAM_TRAIL::SPOT p;
        // The same time for the whole band gives its points age 0, so the ageing part of the
        // opacity stays out of the strip tests.
        p.fTime = fNow;
        p.vcPos = float2(0.0f, z);
        p.vcDirection = float2(0.0f, 10.0f);
        trail.lstSpots.AddTail(p);
    }
    return trail;
}

TEST(SeaPatchPassValues, PointOpacityByAgeAndDrift)
{
    struct Case {
        float fAge, fDrift, fZero, fNormal, fExpected;
    };
    // Lifetime 10: full opacity until 0.9 of it, then a tenth of it to go.
    const Case cases[] = {{9.0f, 10.0f, 0.0f, 10.0f, 1.0f},  {9.5f, 10.0f, 0.0f, 10.0f, 0.5f},
                          {9.5f, 15.0f, 0.0f, 10.0f, 0.75f}, {1.0f, 2.0f, 4.0f, 10.0f, 0.0f},
                          {1.0f, 5.0f, 5.0f, 5.0f, 1.0f},    {1.0f, 4.0f, 5.0f, 5.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(SeaPatchPasses::PointOpacity(c.fAge, 0.0f, 10.0f, c.fDrift, c.fZero, c.fNormal), c.fExpected,
                    1e-5f)
            << c.fAge << " " << c.fDrift;
    // A lifetime of 0 must give 0 instead of dividing by it.
    EXPECT_EQ(SeaPatchPasses::PointOpacity(1.0f, 0.0f, 0.0f, 10.0f, 0.0f, 10.0f), 0.0f);
}

TEST(SeaPatchPassValues, LineFocus)
{
    // Parallel lines have none; the meeting point is flagged only near the origin.
    EXPECT_EQ(SeaPatchPasses::LineFocus({0, 0}, {0, 1}, {2, 0}, {0, 3}), float3());
    // The arguments are point, direction, point, direction: the line z = 4 and the line x = 3 meet
    // at (3, 4), and z = 1 flags the point as usable. In the last check the lines meet at (200,
    // 0), too far out, so the flag is 0.
    const float3 near = SeaPatchPasses::LineFocus({0, 4}, {1, 0}, {3, 0}, {0, 2});
    EXPECT_NEAR(near.x, 3.0f, 1e-5f);
    EXPECT_NEAR(near.y, 4.0f, 1e-5f);
    EXPECT_EQ(near.z, 1.0f);
    EXPECT_EQ(SeaPatchPasses::LineFocus({0, 0}, {1, 0}, {200, 5}, {0, 1}).z, 0.0f);
}

// A strip's first and last points get opacity 0, as the next test shows, and with two points there
// are no others. The length is still measured and stored, so the span of 10 is there for the
// following call.
TEST_F(SeaPatchPassTest, TwoPointStripDrawsNothing)
{
    LIST<FOAM_TRAIL> trails;
    trails.AddTail(MakeBand({0.0f, 10.0f}, m_fNow));
    Passes(m_camera).AddFoamTrails(trails);
    EXPECT_TRUE(m_patches.empty());
    EXPECT_FLOAT_EQ(trails.GetHead()->value.fSpan, 10.0f);
}

TEST_F(SeaPatchPassTest, StripSegmentsFadeScrollAndMapTheirCorners)
{
    LIST<FOAM_TRAIL> trails;
    FOAM_TRAIL& trail = trails.AddTail(MakeBand({0.0f, 10.0f, 20.0f, 30.0f}, m_fNow))->value;
    // The fade is the stored span over this length, 10 / 40 = 0.25. The call then replaces the
    // span with the measured 30, which therefore affects only the next call.
    trail.fHalfLength = 40.0f;
    trail.fSpan = 10.0f;  // the band's length at the last call: fade 0.25
    trail.fAlongStart = 5.0f;
    m_vcOrigin = float2(1.0f, 2.0f);
    Passes(m_camera).AddFoamTrails(trails);
    ASSERT_EQ(m_patches.size(), 3u);
    EXPECT_FLOAT_EQ(trail.fSpan, 30.0f);
    // The two ends of the strip are forced to 0 and the inner points carry the fade of 0.25, so
    // neighbouring segments agree at the point they share.
    const float alphas[3][2] = {{0.0f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.0f}};
    for (uint32_t i = 0; i < 3; ++i) {
        const SEA_PATCH_PASS& pass = m_patches[i]->passes[0];
        EXPECT_EQ(m_patches[i]->dwFlags, SEA_PATCH::kBumpPass);
        EXPECT_FLOAT_EQ(Value(pass, "SS_ALPHA0")[0], alphas[i][0]) << i;
        EXPECT_FLOAT_EQ(Value(pass, "SS_ALPHA1")[0], alphas[i][1]) << i;
        // The along-strip coordinate starts at fAlongStart and grows by the segment length: 5 to
        // 15, 15 to 25, 25 to 35. The end of one segment equals the start of the next, which keeps
        // the texture continuous.
        EXPECT_EQ(Value(pass, "SS_FOAM_SEGMENT0_LENGTH"), std::vector<float>{5.0f + 10.0f * float(i)});
        EXPECT_EQ(Value(pass, "SS_FOAM_SEGMENT1_LENGTH"), std::vector<float>{15.0f + 10.0f * float(i)});
        EXPECT_EQ(Value(pass, "SS_FOAM_WHOLE_LENGTH"), std::vector<float>{5.0f});
        // A straight band of constant width: both pairs of edges are parallel.
        EXPECT_EQ(Value(pass, "SS_NORMAL_FOCUS"), std::vector<float>(3, 0.0f));
        EXPECT_EQ(Value(pass, "SS_TANGENT_FOCUS"), std::vector<float>(3, 0.0f));
    }
    // The corners (relative to the origin) go to the unit square: c1, c2, c3, c0.
    const SEA_PATCH_PASS& first = m_patches[0]->passes[0];
    const std::vector<float> c = Value(first, "SS_POS_CORNERS");
    ASSERT_EQ(c.size(), 8u);
    // The first corner is half the width of 4 to the side of the first point, at (-2, 0), and
    // becomes (-3, -2) once the origin (1, 2) is taken off.
    EXPECT_NEAR2(float2(c[0], c[1]), float2(-2.0f - 1.0f, 0.0f - 2.0f), 1e-5f);
    const std::vector<float> m = Value(first, "SS_CORNERS_PROJ");
    // Given in the order the corners are stored, so corner k of SS_POS_CORNERS must map to
    // unit[k].
    const float2 unit[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_NEAR2(Apply(m, float2(c[2 * k], c[2 * k + 1])), unit[k], 1e-4f);
}

TEST_F(SeaPatchPassTest, StripLengthCountsOnlySegmentsInReach)
{
    m_sea.props.look.fFarBumpDist = float2(50.0f, 50.0f);
    LIST<FOAM_TRAIL> trails;
    // With a reach of 50 the segments add 10, 0, 10 and 880; the fourth counts in full because its
    // end at 20 is near. The one from 900 to 910 has neither end in reach, which leaves 900.
    FOAM_TRAIL& trail = trails.AddTail(MakeBand({0.0f, 10.0f, 10.0f, 20.0f, 900.0f, 910.0f}, m_fNow))->value;
    Passes(m_camera).AddFoamTrails(trails);
    // The repeated point adds nothing, nor the segment with both ends away.
    EXPECT_FLOAT_EQ(trail.fSpan, 900.0f);
}

// A spot trail of n spots along +x, 10 m apart, the newest last, each
// drifting 2 m along -z and fully grown.
FOAM_TRAIL MakeSpots(uint32_t n, float fNow)
{
    FOAM_TRAIL trail;
    trail.bActive = true;
    trail.nKind = 1;
    trail.nSecondMode = 1;
    trail.bForwardSpawn = true;
    trail.fWidth = 4.0f;
    trail.fSecondWidth = 1.0f;
    trail.fSpotHeight = 1.0f;
    trail.fLength = 5000.0f;
    for (uint32_t i = 0; i < n; ++i) {
        FOAM_TRAIL::SPOT s;
        // One second old with fFullLife 1 means growth is just complete, and a life of 10 keeps
        // the spot well away from its end.
        s.fTime = fNow - 1.0f;
        s.fLife = 10.0f;
        s.fFullLife = 1.0f;
        s.vcPos = float2(10.0f * float(i), 50.0f);
        s.vcDrift = float2(0.0f, -2.0f);
        trail.lstSpots.AddTail(s);
    }
    return trail;
}

// Looks a spot's patch up by the x of its centre, because undrawn spots leave gaps and a list
// position does not identify a spot. The exact comparison works since the spots sit at whole
// multiples of ten. The list keeps ownership, and null means no such patch.
const SEA_PATCH* PatchAt(const SeaPatchList& patches, float x)
{
    for (const auto& p : patches) {
        const std::vector<float> c = Value(p->passes[0], "SS_POS_CENTER");
        if (!c.empty() && c[0] == x)
            return p.get();
    }
    return nullptr;
}

TEST_F(SeaPatchPassTest, SpotTrailKeepsItsNewestAndFadesByIndex)
{
    // Puts the distance fade far beyond the spots, the farthest of which is about 493 away, so
    // that only the fade by index shows.
    m_sea.props.look.fHeightFadeDist = float2(900.0f, 1000.0f);
    FOAM_TRAIL trail = MakeSpots(50, m_fNow);
    Passes(m_camera).AddFoamSpots(trail);
    // Surplus spots are removed from the trail itself. The head is then spot 9 at x = 90, so spots
    // 9 to 49 remain, 41 in number.
    ASSERT_EQ(trail.lstSpots.GetSize(), SeaPatchPasses::kMaxSpots);
    EXPECT_EQ(trail.lstSpots.GetHead()->value.vcPos.x, 90.0f);
    // The oldest kept spot (index 40) has faded out altogether.
    EXPECT_EQ(m_patches.size(), 40u);
    // Index 35 (from the newest) is spot 14, index 29 spot 20.
    const SEA_PATCH* p35 = PatchAt(m_patches, 140.0f);
    const SEA_PATCH* p29 = PatchAt(m_patches, 200.0f);
    ASSERT_TRUE(p35 && p29);
    // The ratio fits a fade that ends at index 40: index 35 has 5 of 10 steps left and so half the
    // opacity of index 29, which is not yet fading.
    EXPECT_NEAR(Value(p35->passes[0], "SS_ALPHA")[0], 0.5f * Value(p29->passes[0], "SS_ALPHA")[0], 1e-6f);
}

TEST_F(SeaPatchPassTest, SpotFadingOutDimsAndStretches)
{
    FOAM_TRAIL trail = MakeSpots(2, m_fNow);
    FOAM_TRAIL::SPOT& s = trail.lstSpots.GetHead()->value;
    // Age 6 lies halfway between fFadeStart 4 and the life of 8, so the opacity is (8 - 6) / (8 -
    // 4) = 0.5.
    s.fTime = m_fNow - 6.0f;
    s.fLife = 8.0f;
    s.fFadeStart = 4.0f;
    Passes(m_camera).AddFoamSpots(trail);
    const SEA_PATCH* p = PatchAt(m_patches, 0.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(Value(p->passes[0], "SS_ALPHA")[0], 0.5f);
    const std::vector<float> c = Value(p->passes[0], "SS_POS_CORNERS");
    // The edge between the first two corners grows as the spot dims: at half fade it is 1.15 times
    // its plain length of 2, that is 2.3.
    EXPECT_NEAR(Length(float2(c[2], c[3]) - float2(c[0], c[1])), 2.0f * 1.15f, 1e-5f);
    // The call stores the normalised drift in the spot: (0, -2) becomes (0, -1).
    EXPECT_EQ(s.vcDirection, float2(0.0f, -1.0f));
}

TEST_F(SeaPatchPassTest, DistantSpotsFadeWithTheCameraHeight)
{
    // D = 50 from the sea's detail distance; the camera 100 up sees the spot
    // 500 away at r = 0.2: a third of its intensity.
    m_sea.props.look.fHeightFadeDist = float2(40.0f, 50.0f);
    m_sea.props.look.fFarBumpDist = float2(50.0f, 60.0f);
    TestCamera camera(float3(0, 100, 0), float3(0, 0, 100));
    FOAM_TRAIL trail = MakeSpots(1, m_fNow);
    // The ground distance is chosen so that the slanted distance from the camera 100 up is exactly
    // 500, which makes r = 100 / 500.
    trail.lstSpots.GetHead()->value.vcPos = float2(std::sqrt(500.0f * 500.0f - 100.0f * 100.0f), 0.0f);
    Passes(camera).AddFoamSpots(trail);
    ASSERT_EQ(m_patches.size(), 1u);
    EXPECT_NEAR(Value(m_patches[0]->passes[0], "SS_ALPHA")[0], 1.0f / 3.0f, 1e-4f);
}

TEST_F(SeaPatchPassTest, SideLinesAndChainsSendTheirTrailStart)
{
    struct Case {
        int32_t nChain;
        bool bFirstSpot;
        float b1, b2, fPersp;
    };
    // Only a trail with both a chain and bForwardSpawn sends its own pair of 2 and 6; the other
    // three combinations get the same fixed pair. The perspective value depends on bForwardSpawn
    // alone: 0.4 with it, 1 without.
    const Case cases[] = {{0, false, 0.00001f, 77784.0f, 1.0f},
                          {1, false, 0.00001f, 77784.0f, 1.0f},
                          {0, true, 0.00001f, 77784.0f, 0.4f},
                          {1, true, 2.0f, 6.0f, 0.4f}};
    for (const Case& c : cases) {
        m_patches.Clear();
        FOAM_TRAIL trail = MakeSpots(1, m_fNow);
        trail.nSecondMode = c.nChain;
        trail.bForwardSpawn = c.bFirstSpot;
        trail.fSpan = 10.0f;
        trail.vcStart = float2(3.0f, 4.0f);
        Passes(m_camera).AddFoamSpots(trail);
        ASSERT_EQ(m_patches.size(), 1u);
        const SEA_PATCH_PASS& pass = m_patches[0]->passes[0];
        // The first two components are the trail's vcStart, passed on unchanged.
        EXPECT_EQ(Value(pass, "SS_POS_TRAILBEGIN"), (std::vector<float>{3.0f, 4.0f, c.b1, c.b2}));
        EXPECT_FLOAT_EQ(Value(pass, "SS_PERSPCORRECTION")[0], c.fPersp) << c.nChain << c.bFirstSpot;
    }
}

TEST_F(SeaPatchPassTest, NewestSpotSmoothsFromOneToItsWidthRatio)
{
    FOAM_TRAIL trail = MakeSpots(1, m_fNow);
    FOAM_TRAIL::SPOT& s = trail.lstSpots.GetHead()->value;
    // At age 0 the spot has not grown, so both size and smoothed factor start at 1. At age 1,
    // equal to fFullLife, the size reaches fWidth / fSecondWidth = 4 / 1. Both results are kept in
    // the spot, so the second call works on what the first one left.
    s.fTime = m_fNow;
    Passes(m_camera).AddFoamSpots(trail);
    EXPECT_FLOAT_EQ(s.fSize, 1.0f);
    EXPECT_FLOAT_EQ(s.fSmoothed, 1.0f);
    s.fTime = m_fNow - 1.0f;
    Passes(m_camera).AddFoamSpots(trail);
    EXPECT_FLOAT_EQ(s.fSize, 4.0f);
    EXPECT_FLOAT_EQ(s.fSmoothed, 0.4f);
}

TEST_F(SeaPatchPassTest, DegenerateSpotsKeepFiniteFactors)
{
    // The newest spot sits on the one before it without any drift, and once
    // the trail is let go the size cap falls to 0: no division may leave a
    // NaN in a smoothed factor, and the driftless spot is never drawn.
    FOAM_TRAIL trail = MakeSpots(3, m_fNow);
    // The node pointer stays good across both calls, because three spots are far below kMaxSpots
    // and none is trimmed.
    auto* pTail = trail.lstSpots.GetTail();
    pTail->value.vcDrift = float2();
    pTail->value.vcPos = pTail->pPrev->value.vcPos;
    Passes(m_camera).AddFoamSpots(trail);
    EXPECT_EQ(m_patches.size(), 2u);
    for (FOAM_TRAIL::SPOT& s : trail.lstSpots) {
        s.fSizeScale = 0.0f;
        // Planted inside 0 to 1, so a value outside that range after the call can only come from
        // the call itself.
        s.fSmoothed = 0.2f;
    }
    trail.fWidth = 0.0f;
    Passes(m_camera).AddFoamSpots(trail);
    for (const FOAM_TRAIL::SPOT& s : trail.lstSpots) {
        EXPECT_FLOAT_EQ(s.fSize, 4.0f);
        EXPECT_TRUE(std::isfinite(s.fSmoothed) && s.fSmoothed >= 0.0f && s.fSmoothed <= 1.0f) << s.fSmoothed;
    }
    // A zero drift has no direction, and normalising it must give the zero vector, not NaN.
    EXPECT_EQ(pTail->value.vcDirection, float2());
}

TEST_F(SeaPatchPassTest, WaveCrestsLiftTheSeaOnlyWhenThreeDimensional)
{
    for (bool b3d : {false, true}) {
        m_patches.Clear();
        FOAM_TRAIL trail = MakeSpots(1, m_fNow);
        trail.nKind = 2;
        trail.bThreeDimensional = b3d;
        Passes(m_camera).AddFoamSpots(trail);
        ASSERT_EQ(m_patches.size(), 1u);
        const SEA_PATCH& p = *m_patches[0];
        // The bump pass is there either way; bThreeDimensional only adds the height pass. Pass 0
        // belongs to kBumpPass and pass 1 to kHeightPass.
        EXPECT_EQ(p.dwFlags, b3d ? SEA_PATCH::kBumpPass | SEA_PATCH::kHeightPass : SEA_PATCH::kBumpPass);
        if (b3d) {
            EXPECT_EQ(Value(p.passes[1], "SS_ALPHA"), Value(p.passes[0], "SS_ALPHA"));
            // The height pass covers the patch's whole cell rectangle, so its corners must follow
            // from the dwRect the indices were built for.
            const std::array<float2, 4> q = SeaPatchPasses::QuadCorners(p.dwRect);
            EXPECT_EQ(Value(p.passes[1], "SS_QUAD_CORNERS"),
                      (std::vector<float>{q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y}));
        }
    }
}

TEST(SeaPatchPassValues, QuadCornersOfACellRectangle)
{
    // This test runs without the fixture, so it saves and restores the grid size itself. The
    // corners are returned by value and can be checked after the grid is gone.
    const uint32_t dwOld = GetSeaGridSize();
    ASSERT_TRUE(PublishSeaGrid(3, 7));
    const std::array<float2, 4> q = SeaPatchPasses::QuadCorners(PackGridRect(1, 2, 3, 5));
    ClearSeaGrid();
    SetSeaGridSize(dwOld);
    // A grid of 3 x 7 cells has 4 x 8 vertices, and a vertex maps to the centre of its texel:
    // column 3 gives (3 + 0.5) / 4 = 0.875, row 5 gives 5.5 / 8 = 0.6875. The order is high column
    // before low, and within a column high row before low.
    EXPECT_NEAR2(q[0], float2(3.5f / 4.0f, 5.5f / 8.0f), 1e-6f);
    EXPECT_NEAR2(q[1], float2(3.5f / 4.0f, 2.5f / 8.0f), 1e-6f);
    EXPECT_NEAR2(q[2], float2(1.5f / 4.0f, 5.5f / 8.0f), 1e-6f);
    EXPECT_NEAR2(q[3], float2(1.5f / 4.0f, 2.5f / 8.0f), 1e-6f);
}

// A wave trail along +z, points 10 m apart, drifting sideways at the
// normal speed; the last point's owner moves at fSpeed.
WAVE_TRAIL MakeWave(std::initializer_list<float> zs, float fNow, float fSpeed)
{
    WAVE_TRAIL trail;
    trail.bActive = true;
    trail.fWidth = 6.0f;
    trail.fHeightAmplitude = 0.7f;
    trail.fLowerSpeed = 6.0f;
    trail.fOffSpeed = 2.0f;
    trail.fUpperSpeed = 10.0f;
    for (float z : zs) {
        WAVE_TRAIL::POINT p;
        // Age 1 for every point by default; a test that needs the ages to differ changes fTime
        // afterwards.
        p.fTime = fNow - 1.0f;
        p.vcPos = float2(0.0f, z);
        p.vcVelocity = float2(0.0f, 10.0f);
        p.vcOwnerVelocity = float2(0.0f, fSpeed);
        trail.lstPoints.AddTail(p);
    }
    return trail;
}

TEST_F(SeaPatchPassTest, WaveTrailFadesWithItsHullsSpeed)
{
    struct Case {
        float fSpeed;
        size_t nPatches;
        float fFactor;
    };
    // Off 2, zero 6: below 2.4 nothing; at 4 half; from 6 on full.
    const Case cases[] = {{2.39f, 0, 0.0f}, {4.0f, 4, 0.5f}, {6.0f, 4, 1.0f}, {12.0f, 4, 1.0f}};
    for (const Case& c : cases) {
        m_patches.Clear();
        LIST<WAVE_TRAIL> trails;
        trails.AddTail(MakeWave({0.0f, 10.0f, 20.0f}, m_fNow, c.fSpeed));
        Passes(m_camera).AddWaveTrails(trails);
        ASSERT_EQ(m_patches.size(), c.nPatches) << c.fSpeed;
        // Nothing was drawn, so the patch lookups below would run past the end of the list.
        if (c.nPatches == 0)
            continue;
        // Two halves per segment; the last segment repeats its first opacity.
        const SEA_PATCH_PASS& last = m_patches[3]->passes[0];
        EXPECT_FLOAT_EQ(Value(m_patches[0]->passes[0], "SS_ALPHA1")[0], c.fFactor);
        EXPECT_FLOAT_EQ(Value(last, "SS_ALPHA1")[0], Value(last, "SS_ALPHA0")[0]);
    }
}

TEST_F(SeaPatchPassTest, WaveHalvesMeetOnTheCentreLine)
{
    LIST<WAVE_TRAIL> trails;
    WAVE_TRAIL& trail = trails.AddTail(MakeWave({0.0f, 10.0f}, m_fNow, 10.0f))->value;
    // The head is the older point. Different ages make the two ends of the segment differ in v, so
    // a swapped end would show.
    trail.lstPoints.GetHead()->value.fTime = m_fNow - 2.0f;
    Passes(m_camera).AddWaveTrails(trails);
    ASSERT_EQ(m_patches.size(), 2u);
    // Offsets point to -x; the first half lies on +x, u from the centre out.
    const float a0 = 0.2f, a1 = 0.1f;  // ages 2 and 1 of lifetime 10
    const std::vector<float> first = Value(m_patches[0]->passes[0], "SS_TEXTURE_PROJ_MX");
    const std::vector<float> second = Value(m_patches[1]->passes[0], "SS_TEXTURE_PROJ_MX");
    // Both halves put the centre line x = 0 at u = 0, so the texture meets there without a seam.
    // The outer edges at half the width of 6, x = 3 and x = -3, go to u = 1 and u = -1.
    EXPECT_NEAR2(Apply(first, {0.0f, 0.0f}), float2(0.0f, a0), 1e-4f);
    EXPECT_NEAR2(Apply(first, {3.0f, 10.0f}), float2(1.0f, a1), 1e-4f);
    EXPECT_NEAR2(Apply(second, {-3.0f, 0.0f}), float2(-1.0f, a0), 1e-4f);
    EXPECT_NEAR2(Apply(second, {0.0f, 10.0f}), float2(0.0f, a1), 1e-4f);
    // The order is lowest v, highest v, lowest u, highest u. The newer end has the smaller v, so
    // a1 comes before a0.
    EXPECT_EQ(Value(m_patches[0]->passes[0], "SS_TEXCOORD_RANGE"), (std::vector<float>{a1, a0, 0.0f, 1.0f}));
    EXPECT_EQ(Value(m_patches[1]->passes[0], "SS_TEXCOORD_RANGE"), (std::vector<float>{a1, a0, -1.0f, 0.0f}));
    EXPECT_EQ(Value(m_patches[0]->passes[1], "SS_PATH_AMP"), std::vector<float>{0.7f});
}

TEST_F(SeaPatchPassTest, WaveSegmentsByReach)
{
    // R = 100: an end beyond it draws nothing, beyond R / sqrt(2) no height.
    m_sea.props.look.fHeightFadeDist = float2(50.0f, 100.0f);
    m_sea.props.look.fFarBumpDist = float2(80.0f, 90.0f);
    struct Case {
        float z0, z1;
        size_t nPatches;
        uint32_t dwFlags;
    };
    // R / sqrt(2) is about 70.7: an end at 69 keeps the height pass and one at 75 loses it for the
    // segment. In the last case one end beyond R is enough to drop the segment, although 95 is
    // still within it.
    const Case cases[] = {{60.0f, 69.0f, 2, SEA_PATCH::kBumpPass | SEA_PATCH::kHeightPass},
                          {60.0f, 75.0f, 2, SEA_PATCH::kBumpPass},
                          {95.0f, 101.0f, 0, 0}};
    for (const Case& c : cases) {
        m_patches.Clear();
        LIST<WAVE_TRAIL> trails;
        trails.AddTail(MakeWave({c.z0, c.z1}, m_fNow, 10.0f));
        Passes(m_camera).AddWaveTrails(trails);
        ASSERT_EQ(m_patches.size(), c.nPatches) << c.z1;
        for (const auto& p : m_patches)
            EXPECT_EQ(p->dwFlags, c.dwFlags) << c.z1;
    }
}

TEST_F(SeaPatchPassTest, DropsByDistanceFromTheirRing)
{
    m_sea.props.look.fFarBumpDist = float2(80.0f, 90.0f);
    struct Case {
        float fCentre, fHeightFade;
        size_t nPatches;
        uint32_t dwFlags;
    };
    // Radius 5: from 12 away the ring is 7 away; inside it, 3 is the centre's distance.
    const Case cases[] = {{12.0f, 7.5f, 1, SEA_PATCH::kBumpPass | SEA_PATCH::kHeightPass},
                          {12.0f, 6.5f, 1, SEA_PATCH::kBumpPass},
                          {3.0f, 3.5f, 1, SEA_PATCH::kBumpPass | SEA_PATCH::kHeightPass},
                          {3.0f, 2.5f, 1, SEA_PATCH::kBumpPass},
                          {96.0f, 6.5f, 0, 0}};
    for (const Case& c : cases) {
        m_patches.Clear();
        m_sea.props.look.fHeightFadeDist = float2(1.0f, c.fHeightFade);
        ARRAY<WaveSource> sources;
        WaveSource* s = sources.AddNew();
        s->x = c.fCentre;
        s->fRadius = 5.0f;
        s->fAmplitude = 2.0f;
        s->t = 0.5f;
        Passes(m_camera).AddDrops(sources);
        ASSERT_EQ(m_patches.size(), c.nPatches) << c.fCentre << " " << c.fHeightFade;
        if (c.nPatches)
            EXPECT_EQ(m_patches[0]->dwFlags, c.dwFlags) << c.fCentre << " " << c.fHeightFade;
    }
}

TEST_F(SeaPatchPassTest, DropMapRunsRoundItsDiamond)
{
    m_vcOrigin = float2(10.0f, 0.0f);
    ARRAY<WaveSource> sources;
    WaveSource* s = sources.AddNew();
    s->x = 30.0f;
    s->z = 40.0f;
    s->fRadius = 5.0f;
    Passes(m_camera).AddDrops(sources);
    ASSERT_EQ(m_patches.size(), 1u);
    const SEA_PATCH_PASS& pass = m_patches[0]->passes[0];
    // The drop data keeps the plane position (30, 40), while the map below works relative to the
    // origin, where the centre is (20, 40). Mixing the two would shift the ring by the origin.
    EXPECT_EQ(Value(pass, "SS_DROP_DATA"), (std::vector<float>{30.0f, 40.0f, 5.0f, 0.0f, 0.0f, 0.0f}));
    const std::vector<float> m = Value(pass, "SS_TEXTURE_PROJ_MX");
    // The unit square's corners lie on the four points one radius from the centre, so the square's
    // sides run diagonally across the plane.
    EXPECT_NEAR2(Apply(m, {15.0f, 40.0f}), float2(0.0f, 0.0f), 1e-4f);  // west
    EXPECT_NEAR2(Apply(m, {20.0f, 35.0f}), float2(1.0f, 0.0f), 1e-4f);  // south
    EXPECT_NEAR2(Apply(m, {25.0f, 40.0f}), float2(1.0f, 1.0f), 1e-4f);  // east
    EXPECT_NEAR2(Apply(m, {20.0f, 45.0f}), float2(0.0f, 1.0f), 1e-4f);  // north
}

TEST_F(SeaPatchPassTest, ProjectedDecalCornersAndMap)
{
    m_vcOrigin = float2(1.0f, 2.0f);
    const float x = 40.0f, z = 60.0f;
    ARRAY<WaterRenderItem> items;
    WaterRenderItem* item = items.AddNew();
    item->mWorld = float4x4();
    // Rows are the decal's axes: local x reaches 2 along world x, local y reaches 3 along world z,
    // and the last row is the position. The footprint is therefore x +- 2 by z +- 3.
    const float rows[4][4] = {{2, 0, 0, 0}, {0, 0, 3, 0}, {0, 3, 0, 0}, {x, 0, z, 1}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            item->mWorld.m[r][k] = rows[r][k];
    item->vcColor = float4(0.1f, 0.2f, 0.3f, 0.4f);
    // A decal out of the grid is dropped.
    WaterRenderItem* away = items.AddNew();
    *away = *item;
    away->mWorld.m[3][0] = 5000.0f;
    Passes(m_camera).AddProjectedEffects(items);
    ASSERT_EQ(m_patches.size(), 1u);
    const SEA_PATCH& p = *m_patches[0];
    EXPECT_EQ(p.dwFlags, SEA_PATCH::kSurfacePass);
    EXPECT_EQ(Value(p.passes[2], "SS_COLOR"), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    const std::vector<float> m = Value(p.passes[2], "SS_TEXTURE_PROJ_MX");
    const float2 o = m_vcOrigin;
    // v runs against z: the far edge z + 3 is v = 0 and the near edge z - 3 is v = 1. The origin
    // is subtracted by hand because the map expects relative points.
    EXPECT_NEAR2(Apply(m, float2(x - 2, z + 3) - o), float2(0.0f, 0.0f), 1e-4f);
    EXPECT_NEAR2(Apply(m, float2(x + 2, z + 3) - o), float2(1.0f, 0.0f), 1e-4f);
    EXPECT_NEAR2(Apply(m, float2(x + 2, z - 3) - o), float2(1.0f, 1.0f), 1e-4f);
    EXPECT_NEAR2(Apply(m, float2(x - 2, z - 3) - o), float2(0.0f, 1.0f), 1e-4f);
}

} // namespace

// The list hands its patches out again frame after frame: a patch that was
// a wave half with a height pass comes back as a drop's far ring carrying
// only the drop's values and texture.
TEST_F(SeaPatchPassTest, PatchHandedOutAgainKeepsNothingOfItsLastFrame)
{
    RecursiveSpinLock lock;
    std::atomic<int32_t> bLockEnabled{0};
    EffectCache cache(lock, bLockEnabled);
    // Real material objects are needed here so that a reference left over in a pass can be told
    // from an empty one.
    for (RefPtr<API3DMaterial>* pMaterial : {&m_materials.pPaths, &m_materials.pWaveHeights, &m_materials.pDrops})
        *pMaterial = RefPtr<API3DMaterial>(new API3DMaterial(cache, "material", nullptr));
    LIST<WAVE_TRAIL> trails;
    trails.AddTail(MakeWave({0.0f, 10.0f}, m_fNow, 10.0f));
    Passes(m_camera).AddWaveTrails(trails);
    ASSERT_EQ(m_patches.size(), 2u);
    const SEA_PATCH* pFirst = m_patches[0];
    ASSERT_EQ(pFirst->dwFlags, SEA_PATCH::kBumpPass | SEA_PATCH::kHeightPass);
    // Clear empties the list but keeps the patch objects for reuse, which the pointer comparison
    // further down confirms.
    m_patches.Clear();
    EXPECT_TRUE(m_patches.empty());
    // The drop's ring is 60 - 5 = 55 away, far beyond a height distance of 1, so the reused patch
    // must lose its height pass.
    m_sea.props.look.fHeightFadeDist = float2(1.0f, 1.0f);
    ARRAY<WaveSource> sources;
    WaveSource* s = sources.AddNew();
    s->x = 0.0f;
    s->z = 60.0f;
    s->fRadius = 5.0f;
    Passes(m_camera).AddDrops(sources);
    ASSERT_EQ(m_patches.size(), 1u);
    EXPECT_EQ(m_patches[0], pFirst) << "the same patch again";
    const SEA_PATCH& p = *m_patches[0];
    EXPECT_EQ(p.dwFlags, SEA_PATCH::kBumpPass);
    ASSERT_TRUE(p.passes[0].pValues);
    std::vector<std::string> names;
    for (const NamedFloatArray& v : *p.passes[0].pValues)
        names.emplace_back(v.m_sName.c_str());
    // The whole list is compared, in order, so a leftover wave value such as SS_TEXCOORD_RANGE
    // fails the test even if the drop's own values are right.
    EXPECT_EQ(names, (std::vector<std::string>{"SS_DROP_DATA", "SS_TEXTURE_PROJ_MX"}));
    EXPECT_EQ(Value(p.passes[0], "SS_DROP_DATA"), (std::vector<float>{0.0f, 60.0f, 5.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(p.passes[0].aTextures.GetSize(), 1u);
    EXPECT_EQ(p.passes[0].pMaterial, m_materials.pDrops);
    for (int n = 1; n < 3; ++n) {
        EXPECT_FALSE(p.passes[n].pMaterial) << n;
        // A reused pass may keep its value container, provided that the container is empty.
        EXPECT_TRUE(!p.passes[n].pValues || p.passes[n].pValues->IsEmpty()) << n;
        EXPECT_TRUE(p.passes[n].aTextures.IsEmpty()) << n;
    }
    // The patches and the fixture's materials would outlive the local cache the materials were
    // created with, so both are let go while it still exists. Clear would not do, as it keeps the
    // patches.
    m_patches.Release();
    m_materials = SeaPassMaterials();
}
