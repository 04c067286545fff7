// The mode-3 sea on the real drawing path (the Direct3D 9 back end over
// OpenGL under Xvfb).
#include "water/HeightDesigner_SM30.h"
#include "water/Sea3Helper.h"
#include "water/FoamTrail.h"
#include "water/Sea3Object.h"
#include "water/SeaGridValues.h"
#include "world/CubeReflectCameras.h"
#include "world/RenderList.h"

#include "../core/LogCapture.h"
#include "SeaGlFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using watertest::ListCamera;
using watertest::RecordingEffect;
using watertest::TestCamera;

class Sea3Gl : public watertest::SeaGlFixture {
protected:
    // The dx9c sea of the shipped ocean, started in mode 3.
    CSea3Object& StartShippedSea()
    {
        LoadShippedSea("dx9c", 3);
        return *static_cast<CSea3Object*>(m_pWater->GetSurface(3));
    }
};

// The cube faces the client was asked to draw, with their cameras.
std::vector<int32_t> g_cubeFaces;
std::vector<std::unique_ptr<TestCamera>> g_cubeCameras;

// The shipped sea starts in mode 3 with everything its draw needs, and
// asks for one reflection camera for each cube face but the one below.
TEST_F(Sea3Gl, ShippedSeaStartsInModeThree)
{
    testsupport::LogCapture log;
    SetCubeReflectCameraMaker([](const RenderTargetSet& targets, ICamera*) -> ICamera* {
        g_cubeFaces.push_back(targets.GetTargetFace(0));
        g_cubeCameras.push_back(std::make_unique<TestCamera>(float3(0, 1, 0), float3(0, 1, 1)));
        return g_cubeCameras.back().get();
    });
    CSea3Object& sea = StartShippedSea();
    SetCubeReflectCameraMaker(nullptr);
    EXPECT_EQ(g_cubeFaces, (std::vector<int32_t>{0, 1, 2, 4, 5}));
    EXPECT_EQ(sea.GetCubeCameraCount(), 5u);
    EXPECT_EQ(m_pWater->m_dwWaterMode, 3u);
    EXPECT_FALSE(log.Contains("water3 failed"));
    EXPECT_EQ(SeaGrid().pCurrentSea3, &sea);
    EXPECT_EQ(SeaGrid().nGridX, sea.quad_size_x);
    EXPECT_EQ(sea.GetVertexCount(), (sea.quad_size_x + 1) * (sea.quad_size_z + 1));
    ARRAY<RefPtr<API3DBaseTexture>>& textures = sea.GetTextures();
    ASSERT_EQ(textures.GetSize(), 3u);
    EXPECT_TRUE(textures[0]) << "the helper's screen texture";
    ASSERT_TRUE(textures[1]);
    API3DLevelDesc cube;
    ASSERT_TRUE(textures[1]->GetDesc(cube));
    EXPECT_EQ(cube.Width, CSea3Object::ReflectionSize(m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight, 0));
    ASSERT_TRUE(textures[2]);
    CSea3Helper& helper = sea.GetHelper();
    ASSERT_NE(dynamic_cast<HeightDesigner_SM30*>(helper.GetDesigner()), nullptr);
    const RenderTargetSet& heights = helper.GetDesigner()->GetHeights();
    ASSERT_EQ(heights.GetTargetCount(), 1u);
    EXPECT_EQ(heights.GetTargetDesc(0).Width, sea.quad_size_x + 1);
    EXPECT_EQ(heights.GetTargetDesc(0).Format, 113u);
    EXPECT_TRUE(helper.m_pWindMap);
    EXPECT_TRUE(helper.m_pFloorMap);
    EXPECT_GT(helper.GetDetailBumpSequence().aFrames.GetSize(), 1u);
    EXPECT_GT(helper.GetFarBumpSequence().aFrames.GetSize(), 1u);
    EXPECT_TRUE(helper.GetTextures()[2]) << "the foam texture";
    EXPECT_TRUE(helper.GetTextures()[3]) << "the depth pass";
    m_pWater->ReleaseResources();
    EXPECT_EQ(SeaGrid().pCurrentSea3, nullptr);
    EXPECT_EQ(SeaGrid().nGridX, 0u);
    EXPECT_EQ(sea.GetCubeCameraCount(), 0u);
    g_cubeCameras.clear();
}

// A level camera above the sea: the sea below the horizon, the clear colour
// above it; the sea moves from one second to the next; a camera without the
// sea's pass bits gets nothing queued.
TEST_F(Sea3Gl, SeaReachesTheHorizon)
{
    StartShippedSea();
    ASSERT_EQ(m_pWater->m_dwWaterMode, 3u);
    ListCamera camera({3, 10, -7}, {3, 10, 100}, 0.6283185f, 1.0f, 1.0f, 5000.0f);
    const std::vector<uint8_t> first = DrawFrame(camera, 0.5f);
    ASSERT_FALSE(first.empty());
    int sea = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            if (y + 2 < 32) {
                EXPECT_TRUE(IsClear(first, x, y)) << "sky at " << x << "," << y;
            }
            if (y > 34) {
                EXPECT_FALSE(IsClear(first, x, y)) << "no sea at " << x << "," << y;
                // Sea water: green and blue over red, never black.
                const uint8_t* p = &first[(size_t(y) * 64 + x) * 4];
                EXPECT_TRUE(p[0] > p[2] && p[1] > p[2]) << "no sea colour at " << x << "," << y;
                sea += !IsClear(first, x, y);
            }
        }
    EXPECT_GT(sea, 0);
    const std::vector<uint8_t> second = DrawFrame(camera, 1.5f);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NE(std::memcmp(first.data() + 40 * 64 * 4, second.data() + 40 * 64 * 4, 20 * 64 * 4), 0)
        << "the sea stood still for a second";

    ListCamera reflection({3, 10, -7}, {3, 10, 100});
    reflection.m_dwId = 0x10;
    m_pWater->AddToRenderCycle(reflection);
    EXPECT_TRUE(reflection.list.IsEmpty());
}

// The designer's share of a camera pass: one base quad with the values its
// effect reads, the height patches only while the eye is below the height
// fade's end, one effect begun for patches of one material, the targets
// and the effect left as they were found.
TEST_F(Sea3Gl, HeightDesignerDrawsOneQuadAndNearPatches)
{
    CSea3Object& sea = StartShippedSea();
    CSea3Helper& helper = sea.GetHelper();
    HeightDesigner& designer = *helper.GetDesigner();
    RefPtr<RecordingEffect> pPatchEffect(new RecordingEffect);
    RefPtr<API3DMaterial> pMaterial(new API3DMaterial(m_pApi->GetEffectCache(), "recording", nullptr));
    pMaterial->m_mapVariants[0] = pPatchEffect;
    for (int i = 0; i < 3; ++i) {
        SEA_PATCH& patch = helper.GetPatches().Add();
        patch.dwFlags = SEA_PATCH::kHeightPass;
        patch.nTriangles = 2;
        patch.passes[1].pMaterial = pMaterial;
    }
    // A patch of another pass is not the designer's.
    SEA_PATCH& bump = helper.GetPatches().Add();
    bump.dwFlags = SEA_PATCH::kBumpPass;
    bump.nTriangles = 2;
    bump.passes[1].pMaterial = pMaterial;

    const float fFade = sea.m_Properties.look.fHeightFadeDist.y;
    for (const float y : {fFade - 1.0f, fFade + 1.0f}) {
        RecordingEffect main;
        main.Begin(nullptr, 6);
        main.BeginPass(0);
        const RenderTargetSet before = m_pApi->m_CurrentTargets;
        pPatchEffect->nBegins = pPatchEffect->nCommits = 0;
        ListCamera camera({0, y, 0}, {0, y - 10, 100});
        designer.DrawQueuedItem(camera, &main, 0, 0);
        EXPECT_EQ(main.nApplied, 1) << "one base quad";
        EXPECT_EQ(main.nBegun, 1);
        EXPECT_EQ(main.nOpen, 1) << "pass 0 open again";
        for (const auto& [name, count] : std::map<std::string, uint32_t>{{"SS_TEXTURE_SCALE", 2},
                                                                         {"SS_TEXTURE_SIZE", 2},
                                                                         {"SS_RT_SIZE", 2},
                                                                         {"SS_PROJ_MX", 9},
                                                                         {"SS_HORIZON_PROJ_MX", 4},
                                                                         {"SS_SEA_PROPERTIES", 39},
                                                                         {"SS_HEIGHT_AMP", 1},
                                                                         {"SS_DEPTH_PARAM", 1},
                                                                         {"SS_QUAD_CORNERS", 8}})
            EXPECT_EQ(main.counts[name], count) << name;
        const bool bNear = y < fFade;
        EXPECT_EQ(pPatchEffect->nBegins, bNear ? 1 : 0) << "eye at " << y;
        EXPECT_EQ(pPatchEffect->nCommits, bNear ? 3 : 0) << "eye at " << y;
        EXPECT_EQ(pPatchEffect->nBegun, 0);
        ASSERT_EQ(m_pApi->m_CurrentTargets.GetTargetCount(), before.GetTargetCount());
        for (uint32_t i = 0; i < before.GetTargetCount(); ++i)
            EXPECT_EQ(m_pApi->m_CurrentTargets.GetTarget(i), before.GetTarget(i));
        EXPECT_EQ(m_pApi->m_CurrentTargets.GetDepthStencil(), before.GetDepthStencil());
    }
    EXPECT_EQ(pPatchEffect->counts["SS_SEA_PROPERTIES"], 39u);
    EXPECT_EQ(pPatchEffect->counts["SS_RT_SIZE"], 2u);
    helper.ClearPatches();
}

// The patch index pool keeps what it handed out when it grows; the device
// copy is made again only when a frame needs more than it holds, and a
// frame without patch indices leaves it alone.
TEST_F(Sea3Gl, PatchIndicesGrowAndUpload)
{
    CSea3Object& sea = StartShippedSea();
    CSea3Helper& helper = sea.GetHelper();
    SeaPatchIndexPool& pool = helper.GetPatchIndexPool();
    const uint32_t size = pool.GetSize();
    ASSERT_EQ(size, 24 * sea.quad_size_x * sea.quad_size_z);
    SeaIndexRequest a{6, nullptr};
    EXPECT_EQ(AllocSeaPatchIndices(a), 0u);
    ASSERT_NE(a.pIndices, nullptr);
    for (uint16_t i = 0; i < 6; ++i)
        a.pIndices[i] = uint16_t(100 + i);
    SeaIndexRequest big{size, nullptr};
    EXPECT_EQ(AllocSeaPatchIndices(big), 6u);
    EXPECT_EQ(pool.GetSize(), uint32_t(double(size + 6) * 1.5));
    EXPECT_EQ(pool.GetData()[5], 105);
    helper.UploadPatchIndices();
    const RefPtr<API3DIndexBuffer> pFirst = helper.GetPatchIB();
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(helper.GetPatchIBSize(), size + 6);
    // A smaller frame reuses the buffer; an empty one leaves it.
    helper.ClearPatches();
    SeaIndexRequest small{12, nullptr};
    AllocSeaPatchIndices(small);
    helper.UploadPatchIndices();
    EXPECT_EQ(helper.GetPatchIB(), pFirst);
    helper.ClearPatches();
    helper.UploadPatchIndices();
    EXPECT_EQ(helper.GetPatchIB(), pFirst);
    EXPECT_EQ(helper.GetPatchIBSize(), size + 6);
}

// A foam band astern, laid along the view, shows brighter than the same sea
// without it; the sea beside the band stays as it was.
TEST_F(Sea3Gl, WakeFoamShowsAlongItsTrack)
{
    CSea3Object& sea = StartShippedSea();
    ExpectBandFoamOnTrack(sea.GetHelper().GetTextures()[2]);
}

} // namespace
