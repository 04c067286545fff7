// The mode-4 sea on the Direct3D 10 back end over OpenGL (Xvfb): the
// shipped ocean's dx10 section and the Sea4 effects, drawn as a camera
// draws its list.
#include "render/dx10/CAPID3Ddx10.h"
#include "water/HeightDesignerDX10.h"
#include "water/Sea4Helper.h"
#include "water/Sea4Object.h"
#include "water/SeaGridValues.h"
#include "world/CubeReflectCameras.h"

#include "../core/LogCapture.h"
#include "SeaGlFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using watertest::ListCamera;
using watertest::RecordingEffect;
using watertest::TestCamera;

// A reflection camera of the client that keeps whether it is drawn.
class Sea4CubeCamera : public TestCamera {
public:
    explicit Sea4CubeCamera(int32_t nFace) : TestCamera({0, 1, 0}, {0, 1, 1}), face(nFace) {}
    void SetEnabled(bool bEnabled) override { this->bEnabled = bEnabled; }
    int32_t face;
    bool bEnabled = true;
};

std::vector<std::unique_ptr<Sea4CubeCamera>> g_sea4CubeCameras;

class Sea4Gl : public watertest::SeaGlFixture {
protected:
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        return std::make_unique<CAPID3Ddx10>(pSettings);
    }
    void Attach() override { AttachDeviceD3D10(m_device.get(), nullptr, m_pApi.get()); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SeaGlFixture::SetUp());
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        m_pApi->GetEffectCache().SetTechniquesPath(
            EffectCache::FK_SOURCE, ((built / "Materials" / "dx10.techniques").string() + "/").c_str());
        SetCubeReflectCameraMaker([](const RenderTargetSet& targets, ICamera*) -> ICamera* {
            g_sea4CubeCameras.push_back(std::make_unique<Sea4CubeCamera>(targets.GetTargetFace(0)));
            return g_sea4CubeCameras.back().get();
        });
    }
    void TearDown() override
    {
        m_pWater->ReleaseResources();
        SetCubeReflectCameraMaker(nullptr);
        g_sea4CubeCameras.clear();
        SeaGlFixture::TearDown();
    }

    // The dx10 sea of the shipped ocean in the mode the device's shader
    // level and capabilities give a data load.
    CSea4Object& StartShippedSea()
    {
        int32_t nForce = -1;
        LoadShippedSea("dx10", CWaterObject::ChooseWaterMode(1, true, m_pApi->m_nShaderLevel, m_pApi->m_dwCaps, nForce));
        return *static_cast<CSea4Object*>(m_pWater->GetSurface(4));
    }
};

// The grid by water quality, and the reflection cube's edge by back buffer
// and quality, not rounded to a power of two.
TEST(Sea4Tables, GridAndReflectionSizes)
{
    struct GridCase {
        uint32_t dwQuality, dwCells;
    };
    for (const GridCase c : {GridCase{0, 120}, GridCase{1, 170}, GridCase{2, 240}, GridCase{3, 150}, GridCase{9, 150}})
        EXPECT_EQ(CSea4Object::QualityGridSize(c.dwQuality), c.dwCells) << "quality " << c.dwQuality;
    struct CubeCase {
        int32_t w, h;
        uint32_t dwQuality, dwEdge;
    };
    for (const CubeCase c : {CubeCase{1280, 1024, 0, 256}, CubeCase{1280, 1024, 1, 341}, CubeCase{1280, 1024, 2, 1024},
                             CubeCase{800, 600, 3, 600}, CubeCase{4096, 2160, 2, 1024}, CubeCase{-5, 600, 1, 0}})
        EXPECT_EQ(CSea4Object::GetSea4ReflectionSize(c.w, c.h, c.dwQuality), c.dwEdge)
            << c.w << " x " << c.h << " quality " << c.dwQuality;
}

// At shader level 9 the shipped ocean starts the Direct3D 10 sea: a grid of
// 150 x 150 cells at quality 3, the packed-float cube with its five
// reflection cameras, the Direct3D 10 designer and the Sea4 effects. Its
// release keeps the helper's screen texture in the first entry.
TEST_F(Sea4Gl, ShippedSeaStartsInModeFour)
{
    m_pSettings->water_quality = 3;
    testsupport::LogCapture log;
    CSea4Object& sea = StartShippedSea();
    ASSERT_EQ(m_pWater->m_dwWaterMode, 4u);
    EXPECT_FALSE(log.Contains("failed"));
    EXPECT_EQ(SeaGrid().pCurrentSea4, &sea);
    EXPECT_EQ(sea.quad_size_x, 150u);
    EXPECT_EQ(sea.quad_size_z, 150u);
    EXPECT_EQ(sea.GetVertexCount(), 151u * 151u);
    EXPECT_EQ(sea.GetTriangleCount(), 45000u);
    std::vector<int32_t> faces;
    for (const auto& pCamera : g_sea4CubeCameras)
        faces.push_back(pCamera->face);
    EXPECT_EQ(faces, (std::vector<int32_t>{0, 1, 2, 4, 5}));
    ARRAY<RefPtr<API3DBaseTexture>>& textures = sea.GetTextures();
    ASSERT_EQ(textures.GetSize(), 4u);
    ASSERT_TRUE(textures[0]) << "the helper's screen texture";
    ASSERT_TRUE(textures[1]) << "the reflection cube";
    API3DLevelDesc cube;
    ASSERT_TRUE(textures[1]->GetDesc(cube));
    EXPECT_EQ(cube.Width, CSea4Object::GetSea4ReflectionSize(m_pApi->m_nBackBufferWidth,
                                                              m_pApi->m_nBackBufferHeight, 3));
    EXPECT_TRUE(textures[2]) << "the Fresnel table";
    CSea3Helper& helper = sea.GetHelper();
    ASSERT_NE(dynamic_cast<CSea4Helper*>(&helper), nullptr);
    HeightDesignerDX10* pDesigner = sea.GetDesignerDX10();
    ASSERT_NE(dynamic_cast<HeightDesignerDX10*>(helper.GetDesigner()), nullptr);
    ASSERT_EQ(pDesigner->GetHeights().GetTargetCount(), 1u);
    EXPECT_EQ(pDesigner->GetHeights().GetTargetDesc(0).Width, 151u);
    EXPECT_TRUE(pDesigner->GetWaveHeights());
    EXPECT_TRUE(pDesigner->GetDropHeights());
    for (const RefPtr<API3DMaterial>* pMaterial :
         {&sea.GetPassMaterials().pPaths, &sea.GetPassMaterials().pFoamTrail, &sea.GetPassMaterials().pFoamTrail2,
          &sea.GetPassMaterials().pWaveTrail2h, &sea.GetPassMaterials().pWaveTrail2n, &sea.GetPassMaterials().pDrops}) {
        ASSERT_TRUE(*pMaterial);
        EXPECT_NE((*pMaterial)->m_sName.View().find("Sea4"), std::string_view::npos) << (*pMaterial)->m_sName.c_str();
        const RefPtr<API3DEffect> pEffect = (*pMaterial)->GetEffect(0);
        EXPECT_TRUE(pEffect && pEffect != m_pApi->GetSharedEffect()) << (*pMaterial)->m_sName.c_str() << " did not build";
    }
    for (const char* pszName : {"Environment/Sea4/Sea", "Environment/Sea4/SeaTexture", "Environment/Sea4/Details/FarBump",
                                "Environment/Sea4/Details/DetailBump", "Environment/Sea4/HeightDesign/MainHeights"}) {
        const RefPtr<API3DMaterial> pMaterial = m_pApi->GetMaterial(pszName, nullptr);
        const RefPtr<API3DEffect> pEffect = pMaterial ? pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
        EXPECT_TRUE(pEffect && pEffect != m_pApi->GetSharedEffect()) << pszName << " did not build";
    }
    const RefPtr<API3DBaseTexture> pScreen = textures[0];
    sea.ReleaseResources();
    EXPECT_EQ(sea.GetTextures()[0], pScreen);
    for (uint32_t i = 1; i < 4; ++i)
        EXPECT_FALSE(sea.GetTextures()[i]) << "entry " << i;
    EXPECT_FALSE(sea.GetDepthCube());
    EXPECT_EQ(SeaGrid().pCurrentSea4, nullptr);
    EXPECT_EQ(sea.GetCubeCameraCount(), 0u);
}

// The reflection cameras are drawn only while some sea is in view: a camera
// looking at the sky turns them off and queues nothing, one looking at the
// sea again turns them on.
TEST_F(Sea4Gl, CubeCamerasFollowTheSeaInView)
{
    StartShippedSea();
    ASSERT_EQ(m_pWater->m_dwWaterMode, 4u);
    ASSERT_EQ(g_sea4CubeCameras.size(), 5u);
    auto enabled = [] {
        int n = 0;
        for (const auto& pCamera : g_sea4CubeCameras)
            n += pCamera->bEnabled;
        return n;
    };
    struct Case {
        float3 target;
        int nEnabled;
        bool bQueued;
    };
    for (const Case c : {Case{{3, 0, 60}, 5, true}, Case{{3, 200, 5}, 0, false}, Case{{3, 0, 60}, 5, true}}) {
        ListCamera camera({3, 10, -7}, c.target);
        CurrentFrame().pCamera = &camera;
        m_pWater->Update();
        m_pWater->AddToRenderCycle(camera);
        EXPECT_EQ(enabled(), c.nEnabled) << "looking at " << c.target.y;
        EXPECT_EQ(!camera.list.IsEmpty(), c.bQueued) << "looking at " << c.target.y;
        static_cast<CSea4Object*>(m_pWater->GetSurface(4))->GetHelper().ClearPatches();
    }
    CurrentFrame().pCamera = nullptr;
}

// The values the twins hand their effects: the 35-float property block
// everywhere, neither the delta colour nor the screen size on the surface,
// neither the height grid's size nor the corners on the designer's base
// quad, no target size on its patch effects; every effect is left begun
// with its first pass open, the device's targets as they were.
TEST_F(Sea4Gl, TwinsSetTheirOwnValues)
{
    CSea4Object& sea = StartShippedSea();
    ASSERT_EQ(m_pWater->m_dwWaterMode, 4u);
    CSea3Helper& helper = sea.GetHelper();
    RefPtr<RecordingEffect> pPatchEffect(new RecordingEffect);
    RefPtr<API3DMaterial> pMaterial(new API3DMaterial(m_pApi->GetEffectCache(), "recording", nullptr));
    pMaterial->m_mapVariants[0] = pPatchEffect;
    SEA_PATCH& patch = helper.GetPatches().Add();
    patch.dwFlags = SEA_PATCH::kHeightPass;
    patch.nTriangles = 2;
    patch.passes[1].pMaterial = pMaterial;
    ListCamera camera({3, 10, -7}, {3, 0, 60});
    CurrentFrame().pCamera = &camera;
    m_pWater->Update();
    const RenderTargetSet before = m_pApi->m_CurrentTargets;
    struct Drawer {
        const char* pszName;
        CAbstract3DObject* pObject;
        std::vector<const char*> absent;
    };
    for (const Drawer& d : {Drawer{"designer", helper.GetDesigner(), {"SS_TEXTURE_SIZE", "SS_QUAD_CORNERS"}},
                            Drawer{"helper", &helper, {}},
                            Drawer{"surface", &sea, {"SS_SEA_DELTA_COLOR", "SS_SCREEN_RESOLUTION"}}}) {
        RecordingEffect main;
        main.Begin(nullptr, 6);
        main.BeginPass(0);
        d.pObject->DrawQueuedItem(camera, &main, 0, 0);
        EXPECT_EQ(main.counts["SS_SEA_PROPERTIES"], 35u) << d.pszName;
        for (const char* pszAbsent : d.absent)
            EXPECT_EQ(main.sets[pszAbsent], 0) << d.pszName << " sets " << pszAbsent;
        EXPECT_EQ(main.nBegun, 1) << d.pszName;
        EXPECT_EQ(main.nOpen, 1) << d.pszName;
        ASSERT_EQ(m_pApi->m_CurrentTargets.GetTargetCount(), before.GetTargetCount()) << d.pszName;
        for (uint32_t i = 0; i < before.GetTargetCount(); ++i)
            EXPECT_EQ(m_pApi->m_CurrentTargets.GetTarget(i), before.GetTarget(i)) << d.pszName;
    }
    EXPECT_EQ(pPatchEffect->nBegins, 1) << "the height patch";
    EXPECT_EQ(pPatchEffect->counts["SS_SEA_PROPERTIES"], 35u);
    EXPECT_EQ(pPatchEffect->sets["SS_RT_SIZE"], 0);
    EXPECT_TRUE(helper.GetPatches().empty()) << "the surface's draw ends the frame's patches";
    CurrentFrame().pCamera = nullptr;
}

// A level camera above the sea: the sea below the horizon, the clear colour
// above it; the sea moves from one second to the next.
TEST_F(Sea4Gl, SeaReachesTheHorizon)
{
    StartShippedSea();
    ASSERT_EQ(m_pWater->m_dwWaterMode, 4u);
    ListCamera camera({3, 10, -7}, {3, 10, 100}, 0.6283185f, 1.0f, 1.0f, 5000.0f);
    const std::vector<uint8_t> first = DrawFrame(camera, 0.5f);
    ASSERT_FALSE(first.empty());
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            if (y + 2 < 32)
                EXPECT_TRUE(IsClear(first, x, y)) << "sky at " << x << "," << y;
            if (y > 34) {
                const uint8_t* p = &first[(size_t(y) * 64 + x) * 4];
                EXPECT_TRUE(p[0] > p[2] && p[1] > p[2]) << "no sea colour at " << x << "," << y;
            }
        }
    const std::vector<uint8_t> second = DrawFrame(camera, 1.5f);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NE(std::memcmp(first.data() + 40 * 64 * 4, second.data() + 40 * 64 * 4, 20 * 64 * 4), 0)
        << "the sea stood still for a second";
    CurrentFrame().pCamera = nullptr;
}

// A foam band astern shows on its track in mode 4 as in mode 3.
TEST_F(Sea4Gl, WakeFoamShowsAlongItsTrack)
{
    CSea4Object& sea = StartShippedSea();
    ASSERT_EQ(m_pWater->m_dwWaterMode, 4u);
    ExpectBandFoamOnTrack(sea.GetHelper().GetTextures()[2]);
    CurrentFrame().pCamera = nullptr;
}

} // namespace
