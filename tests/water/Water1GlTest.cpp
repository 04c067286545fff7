// The first water surface loaded and drawn through the graphics API (the
// Direct3D 9 back end over OpenGL under Xvfb), from the game's own effects
// and the generated sea textures.
#include "config/FrameValues.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Surface.h"
#include "core/XmlDocument.h"
#include "render/API3DEffect.h"
#include "render/EffectCache.h"
#include "render/EffectNames.h"
#include "render/ShaderConstantProviders.h"
#include "water/Water1.h"
#include "water/WaterObject.h"

#include "../core/LogCapture.h"
#include "Water1GlFixture.h"
#include "WaterTestCamera.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using watertest::TestCamera;

using Water1Gl = watertest::Water1GlFixture;

TEST_F(Water1Gl, MaterialsAndDrawsFollowBehaviourAndShaderLevel)
{
    struct Case {
        uint32_t behaviour;
        int32_t shaderLevel;
        std::vector<std::pair<const char*, uint32_t>> draws;
        uint32_t textures;
    };
    const Case cases[] = {
        {0, 2, {{"WATER/SeaWater1", 0}}, 2},
        {2, 2, {{"WATER/SeaWater1", 0}, {"WATER/SeaWaterFoam1", 1}}, 3},
        {3, 2, {{"WATER/SeaWater1", 0}, {"WATER/SeaWaterFoam1", 1}, {"WATER/SeaWaterFlare1", 2}}, 3},
        {0, 3, {{"WATER/SeaWater1", 0}}, 2},
        {1, 3, {{"WATER/SeaWaterFlare1", 0}}, 2},
        {2, 3, {{"WATER/SeaWaterFoam1", 0}}, 3},
        {3, 3, {{"WATER/SeaWaterFoamAndFlare1", 0}}, 3},
    };
    TestCamera camera({0, 10, 0}, {0, 5, 100});
    for (const Case& c : cases) {
        m_pApi->m_nShaderLevel = c.shaderLevel;
        CWater1& sea = Sea();
        sea.m_dwBehaviour = c.behaviour;
        ASSERT_TRUE(sea.Load());
        EXPECT_EQ(sea.GetTextureList().GetSize(), c.textures) << c.behaviour;
        EXPECT_EQ(sea.GetBumpFrameCount(), 16u);
        sea.StartFrame(camera);
        sea.WaitForWorker(camera);
        const auto& draws = sea.GetWaterDraws();
        ASSERT_EQ(draws.GetSize(), uint32_t(c.draws.size())) << c.behaviour << " at " << c.shaderLevel;
        for (uint32_t i = 0; i < draws.GetSize(); ++i) {
            EXPECT_EQ(draws[i].pMaterial->m_sName, NormalizeEffectName(StringA(c.draws[i].first)))
                << c.behaviour << " at " << c.shaderLevel;
            EXPECT_EQ(draws[i].dwKind, c.draws[i].second);
        }
    }
    Sea().Unload();
    EXPECT_FALSE(Sea().IsLoaded());
    EXPECT_EQ(Sea().GetTextureList().GetSize(), 0u);
}

TEST_F(Water1Gl, BumpFramesAdvanceWithGameTime)
{
    for (int i = 0; i < 30; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "ENVIRONMENTS/Ripples/%02d.dds", i);
        WriteImage(name, 8, [i](uint8_t* p, uint32_t x, uint32_t) { p[0] = uint8_t(i * 8 + x), p[3] = 255; });
    }
    CWater1& sea = Sea();
    sea.m_sBumpSequence = "Ripples/%02d.dds";
    sea.m_fBumpPeriod = 3.0f;
    ASSERT_TRUE(sea.Load());
    ASSERT_EQ(sea.GetBumpFrameCount(), 30u);
    struct Case {
        float t;
        uint32_t frame;
    };
    // Ten frames a second, wrapping after three seconds.
    for (const Case& c : {Case{0, 0}, Case{0.05f, 0}, Case{0.15f, 1}, Case{0.95f, 9}, Case{2.95f, 29},
                          Case{3.05f, 0}, Case{4.25f, 12}})
        EXPECT_EQ(sea.BumpFrameAt(c.t), c.frame) << c.t;

    TestCamera camera({0, 10, 0}, {0, 5, 100});
    CurrentFrame().fGameTime = 0.0f;
    sea.AddToRenderCycle(camera, 0, 0);
    const RefPtr<API3DBaseTexture> first = sea.GetTextureList()[0];
    CurrentFrame().fGameTime = 1.25f;
    sea.AddToRenderCycle(camera, 0, 0);
    EXPECT_NE(sea.GetTextureList()[0], first) << "frame 12 replaces frame 0";
    camera.m_dwId = 0x10;  // a reflection camera chooses no frame
    CurrentFrame().fGameTime = 0.0f;
    const RefPtr<API3DBaseTexture> kept = sea.GetTextureList()[0];
    sea.AddToRenderCycle(camera, 0, 0);
    EXPECT_EQ(sea.GetTextureList()[0], kept);

    // No period, no frames or a pattern that is not a number pattern: frame 0.
    sea.m_fBumpPeriod = 0.0f;
    EXPECT_EQ(sea.BumpFrameAt(1.0f), 0u);
    testsupport::LogCapture log;
    sea.m_sBumpSequence = "Ripples/%s.dds";
    ASSERT_TRUE(sea.Load());
    EXPECT_EQ(sea.GetBumpFrameCount(), 0u);
    EXPECT_TRUE(log.Contains("bump sequence"));
    EXPECT_EQ(sea.BumpFrameAt(1.0f), 0u);
    sea.m_sBumpSequence = "Missing/%02d.dds";
    ASSERT_TRUE(sea.Load());
    EXPECT_EQ(sea.GetBumpFrameCount(), 0u);
    CurrentFrame().fGameTime = 5.0f;
    sea.AddToRenderCycle(camera, 0, 0);
    sea.StartFrame(camera);
    sea.WaitForWorker(camera);
}

// A level count beyond any texture's chain (a negative number read as
// unsigned) is held to the chain, and said when it passes every chain.
TEST_F(Water1Gl, BumpMipsAreHeldToWhatTheFramesCanHave)
{
    struct Case {
        uint32_t dwMips;
        uint32_t dwLevels;
        bool bLogged;
    };
    // The generated bump frames are 64 texels a side: seven levels.
    for (const Case& c : {Case{0, 1, false}, Case{3, 3, false}, Case{9, 7, false}, Case{40, 7, true},
                          Case{uint32_t(-3), 7, true}}) {
        testsupport::LogCapture log;
        CWater1& sea = Sea();
        sea.m_dwBumpMips = c.dwMips;
        ASSERT_TRUE(sea.Load());
        ASSERT_EQ(sea.GetBumpFrameCount(), 16u) << c.dwMips;
        const RefPtr<API3DBaseTexture>& frame = sea.GetTextureList()[0];
        ASSERT_TRUE(frame);
        EXPECT_NE(frame, m_pApi->GetDefaultTexture()) << c.dwMips;
        EXPECT_EQ(frame->GetLevelCount(), c.dwLevels) << c.dwMips;
        EXPECT_EQ(log.Contains("Sea bump_mips"), c.bLogged) << c.dwMips;
    }
}

// A script setting the environment again starts the sea again between two
// frames: the water effects still hold the textures of the last frame and
// start the next pass from them, so none of them may be gone by then.
TEST_F(Water1Gl, StartingTheSeaAgainKeepsWhatTheLastFrameDrewWith)
{
    m_pApi->m_nShaderLevel = 3;
    CWater1& sea = Sea();
    m_pWater->m_dwWaterMode = 1;
    TestCamera camera({3, 10, -7}, {3, 5, 100});
    CurrentFrame().pCamera = &camera;
    for (int frame = 0; frame < 4; ++frame) {
        // Every other frame the water object starts again, as the
        // environment's set does.
        if (frame % 2 == 0)
            ASSERT_TRUE(m_pWater->Init());
        ASSERT_TRUE(sea.IsLoaded());
        CurrentFrame().fGameTime = 0.7f * float(frame);
        m_pWater->Update();
        m_pWater->AddToRenderCycle(camera);
        m_pWater->WaitForSurface(camera);
        ASSERT_GT(sea.GetWaterDraws().GetSize(), 0u);
        ASSERT_NO_FATAL_FAILURE(DrawQueued(sea, camera, m_pWater.get()));
    }
    CurrentFrame().pCamera = nullptr;
}

// Above the generated sea the water fills the picture from its bottom edge
// up to the horizon, and the sky above it stays the clear colour.
TEST_F(Water1Gl, ShippedSeaIsDrawnToTheHorizon)
{
    m_pApi->m_nShaderLevel = 3;
    // The game's own sea description, driven through the water object.
    const std::filesystem::path ocean = m_dir.path() / "prog" / "gamedata" / "ENVIRONMENTS" / "Ocean.xml";
    ASSERT_TRUE(std::filesystem::exists(ocean));
    XmlDocument doc(StringA(ocean.string().c_str()), false);
    // The sea of the renderer this device runs.
    ASSERT_TRUE(doc.EnterChild("dx9c"));
    ASSERT_TRUE(doc.EnterChild("sea"));
    m_pWater->LoadXml(doc);
    m_pWater->m_dwWaterMode = 1;
    ASSERT_TRUE(m_pWater->Init());
    CWater1& sea = *static_cast<CWater1*>(m_pWater->GetSurface(1));
    ASSERT_TRUE(sea.IsLoaded());
    ASSERT_EQ(sea.m_vecLods.GetSize(), 4u);
    EXPECT_EQ(sea.m_vecLods[3].iEndRow, 26);
    EXPECT_EQ(sea.m_dwBehaviour, 3u);
    CurrentFrame().fGameTime = 0.5f;
    TestCamera camera({3, 10, -7}, {3, 10, 100}, 0.6283185f, 1.0f, 1.0f, 5000.0f);
    CurrentFrame().pCamera = &camera;
    m_pWater->Update();
    m_pWater->AddToRenderCycle(camera);
    m_pWater->WaitForSurface(camera);
    CurrentFrame().pCamera = nullptr;
    auto target = gpu::Surface::Create(64, 64, gpu::FMT_A8R8G8B8, gpu::USAGE_RENDERTARGET);
    ASSERT_TRUE(target);
    m_device->SetRenderTarget(0, target.get());
    m_device->Clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFFFF00FF, 1.0f, 0);
    ASSERT_NO_FATAL_FAILURE(DrawQueued(sea, camera, m_pWater.get()));
    ASSERT_GT(sea.GetGridIndexCount(), 0u);
    ASSERT_GT(sea.GetFarIndexCount(), 0u);
    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
    m_device->SetRenderTarget(0, nullptr);
    ASSERT_EQ(w, 64u);
    auto isClear = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
        return p[0] == 255 && p[1] == 0 && p[2] == 255;
    };
    // The horizon of a level camera is the middle row.
    int water = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (y + 2 < h / 2) {
                EXPECT_TRUE(isClear(x, y)) << "sky at " << x << "," << y;
            }
            if (y > h / 2 + 1) {
                EXPECT_FALSE(isClear(x, y)) << "no water at " << x << "," << y;
                const uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
                EXPECT_FALSE(p[0] == 0 && p[1] == 0 && p[2] == 0) << "black (NaN) at " << x << "," << y;
                water += !isClear(x, y);
            }
        }
    EXPECT_GT(water, 0);

    // From below the surface the same sea is drawn with the other winding.
    TestCamera under({3, -10, -7}, {3, -10, 100});
    m_device->SetRenderTarget(0, target.get());
    m_device->Clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFFFF00FF, 1.0f, 0);
    ASSERT_NO_FATAL_FAILURE(DrawFrame(sea, under));
    ASSERT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
    m_device->SetRenderTarget(0, nullptr);
    EXPECT_FALSE(isClear(w / 2, 4)) << "the surface above the eye";
}

} // namespace
