// The water object started on real height-map files through the graphics
// API (the Direct3D 9 back end over OpenGL under Xvfb): the mode fallbacks,
// the sequence loader and the heights it answers.
#include "config/FrameValues.h"
#include "physics/WaterSeam.h"
#include "physics/PhysDebugBuffer.h"
#include "physics/PhysicsAPI.h"
#include "render/EffectCache.h"
#include "water/WaterObject.h"

#include "../core/LogCapture.h"
#include "WaterGlFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

// A surface whose start succeeds or fails as told; counts its calls.
class TestSurface : public IWaterSurface {
public:
    // The default detail distances are the 600 and 1000 of the usual height square, so tests that
    // do not care about them see the same fade.
    explicit TestSurface(bool bStarts, float2 detail = {600, 1000}) : m_bStarts(bStarts), m_detail(detail) {}
    bool Init() override
    {
        // Counted before the outcome is known, so failed starts show up as well.
        ++nInits;
        return m_bStarts;
    }
    void ReleaseResources() override { ++nReleases; }
    void UpdateSurface() override { ++nUpdates; }
    float2 GetDetailDistances() const override { return m_detail; }
    int nInits = 0, nReleases = 0, nUpdates = 0;

private:
    bool m_bStarts;
    float2 m_detail;
};

// Holds one water object at a time on top of the graphics fixture, with the game time fixed at 0
// so that the phase of the sequence is known.
class WaterObjectGl : public watertest::WaterGlFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WaterGlFixture::SetUp());
        CurrentFrame().fGameTime = 0.0f;
    }
    void TearDown() override
    {
        // The water goes first, while the graphics API still exists; the base class then cleans up
        // and destroys that API.
        m_pWater.reset();
        // The frame values outlive the test, so the fixed time must not remain for the next one.
        CurrentFrame().fGameTime = FrameValues::kUnboundTime;
        WaterGlFixture::TearDown();
    }

    // Frame f of a size: every texel's alpha is 128 + f + x, red 128 + 1.
    void WriteFrame(const std::string& relative, uint32_t f, uint32_t size)
    {
        // The loader takes 128 as zero, so the height byte in column x of frame f is f + x. The
        // row is ignored: heights differ only along x.
        WriteImage("ENVIRONMENTS/" + relative, size, [f](uint8_t* p, uint32_t x, uint32_t) {
            p[0] = 128, p[1] = 128, p[2] = 129, p[3] = uint8_t(128 + f + x);
        });
    }

    // Destroys the water of an earlier call, so references and surface pointers from that call
    // must not be used any more. Modes 3 and 4 get test surfaces that start or fail as asked.
    CWaterObject& MakeWater(bool bSea4Starts, bool bSea3Starts)
    {
        m_pWater = std::make_unique<CWaterObject>();
        m_pWater->m_fAmplitude = 128.0f;  // one height unit per byte
        auto sea3 = std::make_unique<TestSurface>(bSea3Starts);
        auto sea4 = std::make_unique<TestSurface>(bSea4Starts);
        // The raw pointers are taken before the surfaces move into the water. They only observe:
        // the water owns the surfaces from then on.
        m_pSea3 = sea3.get();
        m_pSea4 = sea4.get();
        m_pWater->SetSurface(3, std::move(sea3));
        m_pWater->SetSurface(4, std::move(sea4));
        return *m_pWater;
    }

    std::unique_ptr<CWaterObject> m_pWater;
    TestSurface* m_pSea3 = nullptr;
    TestSurface* m_pSea4 = nullptr;
};

} // namespace

TEST_F(WaterObjectGl, SequenceLoadsUntilTheFirstMissingFrame)
{
    for (uint32_t f = 0; f < 3; ++f)
        WriteFrame("2/Sea_HeightMap.0" + std::to_string(f) + ".dds", f, 4);
    // Frame 3 is missing on purpose. Were the gap skipped, the sequence would hold four frames
    // instead of three.
    WriteFrame("2/Sea_HeightMap.04.dds", 4, 4);
    CWaterObject& water = MakeWater(false, true);
    // The other thread below asks WaterSeam for the height bound, which goes to the current water.
    CWaterObject::SetCurrent(&water);
    water.m_sHeightSequence = "2/Sea_HeightMap.%02d.tga";  // read as .dds
    ASSERT_TRUE(water.Init());
    EXPECT_STREQ(water.m_sHeightSequence.c_str(), "2/Sea_HeightMap.%02d.dds");
    ASSERT_TRUE(water.m_pHeightSequence);
    EXPECT_EQ(water.m_pHeightSequence->GetFrameCount(), 3u);
    EXPECT_EQ(water.m_pHeightSequence->dwWidth, 4u);
    // Heights answer only inside the square of the last camera pass.
    EXPECT_EQ(water.GetWaterHeight(0.3f, 0.0f), 0.0f);
    // The camera pass centres the square; until then every height is 0, as the line above shows.
    water.AddToRenderCycle(float3(0, 10, 0), 1, true);
    // 0.3 falls in column 1 of frame 0, height 0 + 1. -0.3 falls in column -1, which wraps to 3.
    EXPECT_FLOAT_EQ(water.GetWaterHeight(0.3f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(water.GetWaterHeight(-0.3f, 0.0f), 3.0f);
    // 1.5 / 3 * 3 frames = 1.5. Column 1 holds 2 in frame 1 and 3 in frame 2, which blend to 2.5.
    CurrentFrame().fGameTime = 1.5f;  // period 3 s: halfway, frame 1 and 2 blended at t = 0.5
    // The new time takes effect here: Update moves the blend on and refreshes the copy that the
    // physics reads.
    water.Update();
    EXPECT_FLOAT_EQ(water.GetWaterHeight(0.3f, 0.0f), 2.5f);
    // The physics copy follows only at the update.
    HeightSnapshot snapshot;
    water.MakeHeightSnapshot(snapshot, 1.5f);
    EXPECT_FLOAT_EQ(water.GetPhysicsView().GetWaterHeight(snapshot.blend, 0.3f, 0.0f), 2.5f);
    // Another thread reads that copy; the height bound is the amplitude.
    float fOther = 0.0f, fBound = 0.0f;
    // Joined at once, so the locals captured by reference outlive the thread and are not read
    // while it writes them.
    std::thread([&] {
        fOther = water.GetWaterHeight(0.3f, 0.0f);
        fBound = WaterSeam::CurrentHeightBound();
    }).join();
    EXPECT_FLOAT_EQ(fOther, 2.5f);
    EXPECT_FLOAT_EQ(fBound, 128.0f);
    CWaterObject::SetCurrent(nullptr);
}

TEST_F(WaterObjectGl, FramesOfAnotherSizeEndTheSequence)
{
    testsupport::LogCapture log;
    WriteFrame("2/Sea_HeightMap.00.dds", 0, 4);
    WriteFrame("2/Sea_HeightMap.01.dds", 1, 4);
    // 8 x 8 after two frames of 4 x 4. The start still succeeds and keeps the frames before the
    // change of size.
    WriteFrame("2/Sea_HeightMap.02.dds", 2, 8);
    CWaterObject& water = MakeWater(false, true);
    ASSERT_TRUE(water.Init());
    EXPECT_EQ(water.m_pHeightSequence->GetFrameCount(), 2u);
    EXPECT_TRUE(log.Contains("the sequence ends at 2 frames"));
}

TEST_F(WaterObjectGl, RefusedPatternsAndMissingFramesAnswerZero)
{
    testsupport::LogCapture log;
    WriteFrame("2/Sea_HeightMap.00.dds", 0, 4);
    // The first pattern has a conversion other than a frame number and is refused with a log line;
    // the second is well formed but names no files. Either way the start succeeds with a sequence
    // of 0 frames.
    for (const char* pszPattern : {"2/Sea_HeightMap.%s.dds", "2/None.%02d.dds"}) {
        CWaterObject& water = MakeWater(false, true);
        water.m_sHeightSequence = pszPattern;
        ASSERT_TRUE(water.Init());
        EXPECT_EQ(water.m_pHeightSequence->GetFrameCount(), 0u) << pszPattern;
        // With the square in place, the 0 below comes from the empty sequence and not from a
        // missing camera pass.
        water.AddToRenderCycle(float3(), 1, true);
        EXPECT_EQ(water.GetWaterHeight(0.3f, 0.0f), 0.0f) << pszPattern;
    }
    EXPECT_TRUE(log.Contains("Refused height sequence '2/Sea_HeightMap.%s.dds'"));
}

TEST_F(WaterObjectGl, SurfacesFallBackByMode)
{
    testsupport::LogCapture log;
    WriteFrame("2/Sea_HeightMap.00.dds", 0, 4);
    // The Direct3D 10 sea failing: the Direct3D 9 sea takes over.
    CWaterObject& first = MakeWater(false, true);
    first.m_dwWaterMode = 4;
    ASSERT_TRUE(first.Init());
    // Init writes the mode that really started back into the member. Callers have to read it again
    // afterwards.
    EXPECT_EQ(first.m_dwWaterMode, 3u);
    EXPECT_EQ(m_pSea4->nInits, 1);
    EXPECT_EQ(m_pSea3->nInits, 1);
    // Only the surface of the mode now running gets the update.
    first.Update();
    EXPECT_EQ(m_pSea3->nUpdates, 1);

    // Both failing below shader level 9: the first water surface's mode.
    CWaterObject& second = MakeWater(false, false);
    second.m_dwWaterMode = 4;
    EXPECT_TRUE(second.Init());
    EXPECT_EQ(second.m_dwWaterMode, 1u);
    EXPECT_TRUE(log.Contains("Initialization of water3 failed, trying to load water1..."));
    EXPECT_EQ(second.m_pPublishedTexture, m_pApi->GetDefaultTexture());

    // At shader level 9 a failing Direct3D 9 sea leaves no sea at all.
    m_pApi->m_nShaderLevel = 9;
    CWaterObject& third = MakeWater(false, false);
    third.m_dwWaterMode = 3;
    EXPECT_FALSE(third.Init());
    EXPECT_FALSE(third.IsInitializedFlag());
    // After a failed start the calls of a normal frame are still allowed: heights answer 0 and the
    // surface gets no update.
    third.AddToRenderCycle(float3(), 1, true);
    EXPECT_EQ(third.GetWaterHeight(0.3f, 0.0f), 0.0f);
    third.Update();
    EXPECT_EQ(m_pSea3->nUpdates, 0);
}

TEST_F(WaterObjectGl, SquareFollowsMainCamerasAndTheSurfaceDetail)
{
    WriteFrame("2/Sea_HeightMap.00.dds", 0, 4);
    CWaterObject& water = MakeWater(false, true);
    // The distances of surface 1 differ from the sea's, so the values below show which surface was
    // asked.
    water.SetSurface(1, std::make_unique<TestSurface>(true, float2(100, 200)));
    ASSERT_TRUE(water.Init());
    water.AddToRenderCycle(float3(2000, 5, 0), 1, true);
    // 1 / (1000 - 600) and the outer half size of 1000; the 100 and 200 of surface 1 play no part
    // here.
    EXPECT_EQ(water.GetHeightFade(), float2(1.0f / 400.0f, 1000.0f));
    // A reflection camera (no main bits) leaves the square.
    water.AddToRenderCycle(float3(0, 5, 0), 0x10, false);
    EXPECT_EQ(water.m_vcCameraPos, float3(2000, 5, 0));
    EXPECT_EQ(water.GetWaterHeight(0.3f, 0.0f), 0.0f) << "beyond the square around x = 2000";

    CWaterObject& first = MakeWater(false, false);
    first.SetSurface(1, std::make_unique<TestSurface>(true, float2(100, 200)));
    first.m_dwWaterMode = 1;
    ASSERT_TRUE(first.Init());
    first.AddToRenderCycle(float3(), 1, true);
    // Mode 1 stretches its surface's distances by 1.5: 200 becomes 300 and 100 becomes 150, which
    // leaves a band of 300 - 150 = 150 to fade over.
    EXPECT_FLOAT_EQ(first.GetHeightFade().y, 300.0f);
    EXPECT_FLOAT_EQ(first.GetHeightFade().x, 1.0f / 150.0f);
}

// Mode 3 makes the scene's depth pass for its sea; a later start in another
// mode drops it.
TEST_F(WaterObjectGl, ModeThreeMakesTheDepthPass)
{
    WriteFrame("2/Sea_HeightMap.00.dds", 0, 4);
    // The game's own depth effect.
    const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
    m_pApi->GetEffectCache().SetTechniquesPath(EffectCache::FK_SOURCE,
                                               ((built / "Materials" / "dx9c.techniques").string() + "/").c_str());
    // Compiled effects go under the temporary folder of this test, apart from the sources in the
    // build folder.
    m_pApi->GetEffectCache().SetTechniquesPath(EffectCache::FK_COMPILED, (m_dir.str() + "/compiled/").c_str());
    CWaterObject& water = MakeWater(false, true);
    EXPECT_EQ(water.GetDepthPass(), nullptr);
    water.m_dwWaterMode = 3;
    ASSERT_TRUE(water.Init());
    ASSERT_NE(water.GetDepthPass(), nullptr);
    EXPECT_EQ(water.GetDepthPass()->sFilter, "main");
    EXPECT_EQ(water.GetDepthPass()->clearColour, float4(1.0f, 0.0f, 0.0f, 1.0f));
    const RenderTargetSet& targets = RenderToTexturePass::GetTargets(*water.GetDepthPass());
    ASSERT_EQ(targets.GetTargetCount(), 1u);
    // Half the back buffer in each direction, rounded down for odd sizes.
    EXPECT_EQ(targets.GetTargetDesc(0).Width, uint32_t(m_pApi->m_nBackBufferWidth / 2));
    EXPECT_EQ(targets.GetTargetDesc(0).Height, uint32_t(m_pApi->m_nBackBufferHeight / 2));
    EXPECT_EQ(targets.GetTargetDesc(0).Format, 114u);
    // The same object is started a second time, so Init also has to clear away what the former
    // mode made.
    water.m_dwWaterMode = 1;
    ASSERT_TRUE(water.Init());
    EXPECT_EQ(water.GetDepthPass(), nullptr);
}

// While the physics draws its debug picture, every update hands it the grid
// of sampled heights, z mirrored; otherwise nothing.
TEST_F(WaterObjectGl, DebugDrawingGetsTheGridOfHeights)
{
    for (uint32_t f = 0; f < 2; ++f)
        WriteFrame("2/Sea_HeightMap.0" + std::to_string(f) + ".dds", f, 4);
    // Starts from a new physics instance, so no debug points or settings remain from an earlier
    // test.
    PhysicsAPI::DestroyInstance();
    PhysicsAPI& physics = PhysicsAPI::Instance();
    physics.Init();
    ASSERT_NE(physics.GetDebugBuffer(), nullptr);
    CWaterObject& water = MakeWater(false, true);
    ASSERT_TRUE(water.Init());
    water.AddToRenderCycle(float3(0, 10, -800), 1, true);
    water.Update();
    EXPECT_EQ(physics.GetDebugBuffer()->m_Points.GetSize(), 0u) << "debug drawing off";
    physics.SetDebugDraw(true);
    water.Update();
    const auto& points = physics.GetDebugBuffer()->m_Points;
    const uint32_t n = CWaterObject::kDebugGridSide;
    ASSERT_EQ(points.GetSize(), n * n);
    // The first point, its neighbour along z, its neighbour along x and the last point are enough
    // to fix the order of the grid: z runs fastest.
    for (const uint32_t k : {0u, 1u, n, n * n - 1}) {
        // The grid starts 25 before the camera on both axes and moves in steps of 0.25. For k = 1
        // that is x = -25 and z = -824.75, and the point is stored with z = 824.75.
        const float x = -25.0f + float(k / n) * 0.25f, z = -825.0f + float(k % n) * 0.25f;
        EXPECT_EQ(points[k].vPos, float3(x, water.GetWaterHeight(x, z), -z)) << k;
        EXPECT_EQ(points[k].dwColor, 0xFFFFFFu);
        EXPECT_EQ(points[k].fSize, 0.5f);
    }
    // Column 0 of frame 0 has height 0 even inside the square, so the check takes a point one step
    // along x from the first.
    EXPECT_NE(points[n].vPos.y, 0.0f) << "inside the square the heights are sampled";
    PhysicsAPI::DestroyInstance();
}

TEST_F(WaterObjectGl, CurrentWaterReachesThePhysics)
{
    WriteFrame("2/Sea_HeightMap.00.dds", 0, 4);
    CWaterObject& water = MakeWater(false, true);
    CWaterObject::SetCurrent(&water);
    // The water is registered before it is started, so users of the seam must ask IsInitialized
    // and not rely on the pointer alone.
    EXPECT_EQ(WaterSeam::Current(), &water);
    EXPECT_FALSE(WaterSeam::Current()->IsInitialized());
    ASSERT_TRUE(water.Init());
    EXPECT_TRUE(WaterSeam::Current()->IsInitialized());
    const std::unique_ptr<WaveSnapshot> pSnapshot = WaterSeam::Current()->CreateSnapshot();
    WaterSeam::Current()->MakeHeightSnapshot(*pSnapshot, 2.0f);
    EXPECT_EQ(pSnapshot->fTime, 2.0f);
    // The seam hands out the base type. The cast to a reference throws if the snapshot is of
    // another type, which fails the test.
    EXPECT_NE(dynamic_cast<HeightSnapshot&>(*pSnapshot).blend.pFrameA, nullptr);
    // Destroying the current water clears both pointers, so the physics keeps no pointer to a dead
    // object.
    m_pWater.reset();
    EXPECT_EQ(WaterSeam::Current(), nullptr);
    EXPECT_EQ(CWaterObject::GetCurrent(), nullptr);
}

// The game's own sea: the generated frames, the shipped effects and scheme.
TEST_F(WaterObjectGl, ShippedSeaLoadsWithItsEffects)
{
    const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "ENVIRONMENTS";
    ASSERT_TRUE(std::filesystem::exists(built / "2" / "Sea_HeightMap.15.dds"));
    // The program folder points into the temporary folder, so the shipped files have to be copied
    // there before Init looks for them.
    std::filesystem::copy(built, m_dir.path() / "prog" / "gamedata" / "ENVIRONMENTS",
                          std::filesystem::copy_options::recursive);
    CWaterObject& water = MakeWater(false, true);
    // Replaces the 128 from MakeWater before the start, so the sampled heights must lie between -1
    // and 1.
    water.m_fAmplitude = 1.0f;
    water.m_sEffectScheme = "default";
    CWaterObject::SetCurrent(&water);
    ASSERT_TRUE(water.Init());
    ASSERT_EQ(water.m_pHeightSequence->GetFrameCount(), 16u);
    EXPECT_EQ(water.m_pHeightSequence->dwWidth, 256u);
    EXPECT_EQ(water.m_lstEffectLibrary.GetSize(), 10u);
    // The network game's self-destruction plays this one.
    bool bDeepCharge = false;
    for (const WATER_EFFECT& effect : water.m_lstEffectLibrary)
        bDeepCharge |= effect.sName == StringA("DeepCharge1") && effect.vecDrops.GetSize() > 0;
    EXPECT_TRUE(bDeepCharge);
    EXPECT_EQ(water.m_lstSchemes.GetSize(), 2u);

    water.AddToRenderCycle(float3(0, 10, 0), 1, true);
    float fLow = 0.0f, fHigh = 0.0f;
    // The points reach x = 147.63 and z = 43.89, well within the inner square, so no fade lowers
    // the heights.
    for (int i = 0; i < 400; ++i) {
        const float h = water.GetWaterHeight(float(i) * 0.37f, float(i) * 0.11f);
        fLow = std::min(fLow, h);
        fHigh = std::max(fHigh, h);
    }
    EXPECT_LT(fLow, -0.3f);
    EXPECT_GT(fHigh, 0.3f);
    EXPECT_GE(fLow, -1.0f);
    EXPECT_LE(fHigh, 1.0f);

    // A torpedo hit raises waves around the point where it struck.
    water.PlayWaterEffect("torpedo_hit", float2(5, 5), nullptr, -1.0f, 0.0f, false, float3x3::Identity());
    ASSERT_EQ(water.m_lstRunningEffects.GetSize(), 1u);
    // The name played is not the name of the effect: the scheme chosen above leads from
    // torpedo_hit to torpedo_explosion.
    EXPECT_STREQ(water.m_lstRunningEffects.GetHead()->value.sName.c_str(), "torpedo_explosion");
    ASSERT_NE(water.m_lstRunningEffects.GetHead()->value.vecDrops[0].m_pHeightMap, nullptr);
    HeightSnapshot snapshot;
    // The game time is still 0 when the effect starts, so this snapshot looks 0.6 into it. It must
    // come before the collecting, which fills in the wave sources for the snapshot's time.
    water.MakeHeightSnapshot(snapshot, 0.6f);
    water.CollectWaveSources(snapshot);
    ASSERT_EQ(snapshot.aWaveSources.GetSize(), 1u);
    float fChange = 0.0f;
    for (int i = 0; i < 40; ++i) {
        const float x = 5.0f + float(i) * 0.2f;
        fChange = std::max(fChange, std::fabs(water.GetWaterHeightWithWaves(snapshot, x, 5.0f) -
                                              water.GetWaterHeight(x, 5.0f)));
    }
    EXPECT_GT(fChange, 0.05f);
    CWaterObject::SetCurrent(nullptr);
}
