// The land drawn on a real device: each layer in its material's colour where
// the camera's medium and pass want it, read back from the screen, through
// the Direct3D 9 back end and through the Direct3D 10 one.
#include "BoundSceneGl.h"
#include "LandPieceSupport.h"

#include "environment/LandObject.h"
#include "platform/gpu/DdsFile.h"
#include "platform/window/Dxut.h"
#include "render/dx10/CAPID3Ddx10.h"
#include "scene/XMesh.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"

#include "../view/CameraFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using environmenttest::BoundSceneGl;

// A flat square at height y over x0..x1 and z 0..40, in a layer.
void AddSquare(XLevel& level, const char* pszLayer, const char* pszMaterial, float x0, float x1, float y = 1.0f)
{
    level.m_aSubsets.Add(landtest::LandTriangles(
        pszLayer, {{x0, y, 0, 0, 0}, {x0, y, 40, 0, 0}, {x1, y, 0, 0, 0}, {x1, y, 0, 0, 0}, {x0, y, 40, 0, 0},
                   {x1, y, 40, 0, 0}},
        pszMaterial));
}

bool IsGrass(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return g > r + 20 && g > b + 40;
}

bool IsSeaBottom(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return std::abs(r - 77) < 14 && std::abs(g - 87) < 14 && std::abs(b - 77) < 14;
}

bool IsSand(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 170 && g > 150 && b < g - 30;
}

// The slopes' brown.
bool IsSlope(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return std::abs(r - 117) < 14 && std::abs(g - 102) < 14 && std::abs(b - 82) < 14;
}

// The surf's lit near-white.
bool IsSurf(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 200 && g > 200 && b > 200;
}

class LandGl : public BoundSceneGl {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BoundSceneGl::SetUp());
        // Five bands along x: surf, top, shore, the sea bottom and slopes.
        XMesh piece;
        XLevel& main = *piece.m_aLevels.AddNew();
        main.m_sName = "MAIN";
        AddSquare(main, "FOAM", "surf", -50, -30);
        AddSquare(main, "TOP", "LandTop", -30, -10);
        AddSquare(main, "SHORE", "LandShore", -10, 10);
        AddSquare(main, "BOTTOM", "LandBottom", 10, 30);
        AddSquare(main, "MID", "LandMid", 30, 50);
        // The reflection's copy covers all five a little lower: main cameras
        // never draw it, reflection cameras draw nothing else.
        XLevel& reflect = *piece.m_aLevels.AddNew();
        reflect.m_sName = "REFLECT";
        AddSquare(reflect, "TOP", "LandTop", -50, 50, 0.5f);
        piece.m_Bounds = AABB({-50, 0.5f, 0}, {50, 1, 40});
        m_dir.write("prog/gamedata/LAND/Gl/1.vq", "");
        ASSERT_TRUE(piece.SaveToFile(StringA((GameData() / "LAND/Gl/1.vq").string().c_str())));
        const std::string sLand = "<behaviour val=\"256\" /><land><subsets><mesh_name>LAND/Gl/1.vq</mesh_name>"
                                  "</subsets></land>";
        WriteEnvironment("Land.xml", "<?xml version=\"1.0\"?>\n<root><dx9c>" + sLand + "</dx9c><dx10>" + sLand +
                                         "</dx10></root>\n");
        BindScene(Load("Land.xml"));
    }
    // Seen from above, the surf, top, shore and slopes in their colours and
    // no bottom.
    void CheckAboveTheWater()
    {
        CLandObject* pLand = m_pEnvironment->GetLand();
        ASSERT_TRUE(pLand && pLand->GetLandMesh());
        const CLandMesh& mesh = *pLand->GetLandMesh();
        for (uint32_t nLayer : {CLandMesh::Top, CLandMesh::Shore, CLandMesh::Bottom}) {
            ASSERT_TRUE(mesh.GetLayer(nLayer).pMaterial) << nLayer;
            EXPECT_EQ(mesh.GetLayer(nLayer).dwStride, 32u);
            ASSERT_TRUE(mesh.GetLayer(nLayer).pIndexBuffer) << nLayer;
        }
        m_pCamera->SetProjection(0.9f, Aspect(), 1.0f, 500.0f);
        m_pCamera->SetLookAt({0, 110, 20}, {0, 0, 20}, {0, 0, 1});
        m_pCamera->SetOrigin({0, 0, 0});
        m_pEnvironment->Update(float4x3::Identity());
        m_pEnvironment->AddToRenderCycle(*m_pCamera, 0, -1);
        const dxut::BmpImage image = testsupport::ShowCamera(*m_pCamera, *m_pApi);
        const uint32_t surf = PixelAt(image, {-40, 1, 20});
        const uint32_t top = PixelAt(image, {-20, 1, 20});
        const uint32_t shore = PixelAt(image, {0, 1, 20});
        const uint32_t bottom = PixelAt(image, {20, 1, 20});
        const uint32_t slope = PixelAt(image, {40, 1, 20});
        EXPECT_TRUE(IsSurf(surf)) << std::hex << surf;
        EXPECT_TRUE(IsGrass(top)) << std::hex << top;
        EXPECT_TRUE(IsSand(shore)) << std::hex << shore;
        EXPECT_TRUE(IsSlope(slope)) << std::hex << slope;
        // Under the bottom band lies only the reflection's copy, not drawn here.
        EXPECT_FALSE(IsGrass(bottom) || IsSand(bottom) || IsSeaBottom(bottom)) << std::hex << bottom;
        EXPECT_TRUE(mesh.GetPieces()[0].bVisible);
    }
    // Seen from under the water, the surf, the bottom and the slopes in the
    // bottom's material; no top or shore.
    void CheckUnderTheWater()
    {
        // Without a sea the water line is at 0: the land sunk to -89 (above
        // the floor at -100) with the camera at -2 above it, seeing wide.
        CLandObject* pLand = m_pEnvironment->GetLand();
        ASSERT_TRUE(pLand && pLand->GetLandMesh());
        pLand->GetLocalMatrix().m[3][1] = -90.0f;
        pLand->SetPendingKey(CLandObject::kRefreshAll);
        m_pCamera->SetProjection(1.2f, Aspect(), 1.0f, 500.0f);
        m_pCamera->SetLookAt({0, -2, 20}, {0, -89, 20}, {0, 0, 1});
        m_pCamera->SetOrigin({0, 0, 0});
        // The camera watches the bound root, whose environment tells the medium.
        m_pCamera->SetObserved(m_pRoot);
        m_pCamera->Update();
        ASSERT_TRUE(m_pCamera->IsUnderWater());
        m_pEnvironment->Update(float4x3::Identity());
        m_pEnvironment->AddToRenderCycle(*m_pCamera, 0, -1);
        const dxut::BmpImage image = testsupport::ShowCamera(*m_pCamera, *m_pApi);
        const uint32_t surf = PixelAt(image, {-40, -89, 20});
        const uint32_t top = PixelAt(image, {-20, -89, 20});
        const uint32_t shore = PixelAt(image, {0, -89, 20});
        const uint32_t bottom = PixelAt(image, {20, -89, 20});
        const uint32_t slope = PixelAt(image, {40, -89, 20});
        EXPECT_TRUE(IsSurf(surf)) << std::hex << surf;
        EXPECT_FALSE(IsGrass(top) || IsSeaBottom(top)) << std::hex << top;
        EXPECT_FALSE(IsSand(shore) || IsSeaBottom(shore)) << std::hex << shore;
        EXPECT_TRUE(IsSeaBottom(bottom)) << std::hex << bottom;
        EXPECT_TRUE(IsSeaBottom(slope)) << "the slopes in the bottom's material " << std::hex << slope;
        // The ground answers from where it now lies.
        EXPECT_NEAR(m_pEnvironment->GetLandHeight(0, 20), -89.0f, 1e-4f);
    }
    // A reflection camera draws the reflection's copy alone: grass over
    // every band, the bands above it not drawn.
    void CheckTheReflectionCamera()
    {
        CCamera reflection(0x10);
        ASSERT_EQ(CLandMesh::SelectLevel(reflection), 1);
        reflection.SetProjection(0.9f, Aspect(), 1.0f, 500.0f);
        reflection.SetLookAt({0, 110, 20}, {0, 0, 20}, {0, 0, 1});
        reflection.SetOrigin({0, 0, 0});
        m_pEnvironment->Update(float4x3::Identity());
        m_pEnvironment->AddToRenderCycle(reflection, 0, -1);
        const dxut::BmpImage image = testsupport::ShowCamera(reflection, *m_pApi);
        for (const float x : {-40.0f, -20.0f, 0.0f, 20.0f, 40.0f}) {
            const auto [px, py] =
                viewtest::PixelOf(reflection, {x, 0.5f, 20}, m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
            EXPECT_TRUE(IsGrass(image.PixelRgb(px, py))) << x << " " << std::hex << image.PixelRgb(px, py);
        }
    }
    uint32_t PixelAt(const dxut::BmpImage& image, const float3& p) const
    {
        const auto [x, y] =
            viewtest::PixelOf(*m_pCamera, p, m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
        return image.PixelRgb(x, y);
    }

};

} // namespace

TEST_F(LandGl, AboveTheWaterTheTopSlopesShoreAndSurfAreDrawnAndTheBottomIsNot)
{
    CheckAboveTheWater();
}

TEST_F(LandGl, UnderTheWaterTheSlopesInTheBottomsMaterialTheBottomAndTheSurfAreDrawn)
{
    CheckUnderTheWater();
}

TEST_F(LandGl, AReflectionCameraDrawsOnlyTheReflectionsCopy)
{
    CheckTheReflectionCamera();
}

// The blended colour map weighs the detail textures over the land: red is
// their total weight, and green, blue and alpha share it out among the
// top's three details (here pure red, green and blue); the shore's one
// detail (black) takes the red weight whole. What red leaves keeps the
// layer's own colour.
TEST_F(LandGl, TheColourMapWeighsTheDetailTexturesOfEachLayer)
{
    CLandObject* pLand = m_pEnvironment->GetLand();
    ASSERT_TRUE(pLand && pLand->GetLandMesh());
    auto writeSolid = [&](const std::string& name, uint32_t argb) {
        gpu::Image image;
        image.info.width = image.info.height = 1;
        image.info.format = 21;
        ASSERT_TRUE(image.Allocate());
        std::memcpy(image.data.data(), &argb, 4);
        const std::filesystem::path path = GameData() / "LAND/Gl" / name;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(gpu::WriteDds(path.string(), image));
    };
    writeSolid("Red.dds", 0xFFFF0000);
    writeSolid("Green.dds", 0xFF00FF00);
    writeSolid("Blue.dds", 0xFF0000FF);
    writeSolid("Black.dds", 0xFF000000);
    pLand->m_LandTexDefaults.sTextureName0 = "LAND/Gl/Red.dds";
    pLand->m_LandTexDefaults.sTextureName1 = "LAND/Gl/Green.dds";
    pLand->m_LandTexDefaults.sTextureName2 = "LAND/Gl/Blue.dds";
    pLand->m_LandTexDefaults.sShoreTextureName = "LAND/Gl/Black.dds";
    m_pCamera->SetProjection(0.9f, Aspect(), 1.0f, 500.0f);
    m_pCamera->SetLookAt({0, 60, 20}, {0, 0, 20}, {0, 0, 1});
    m_pCamera->SetOrigin({0, 0, 0});
    // The top's and the shore's pixels under a one-texel map.
    int nMap = 0;
    auto draw = [&](uint32_t argb) {
        const std::string name = "Map" + std::to_string(nMap++) + ".dds";
        writeSolid(name, argb);
        pLand->m_sTextureColorMap = StringA(("LAND/Gl/" + name).c_str());
        pLand->SetPendingKey(CLandObject::kRefreshAll);
        m_pEnvironment->Update(float4x3::Identity());
        m_pEnvironment->AddToRenderCycle(*m_pCamera, 0, -1);
        const dxut::BmpImage image = testsupport::ShowCamera(*m_pCamera, *m_pApi);
        return std::pair{PixelAt(image, {-20, 1, 20}), PixelAt(image, {0, 1, 20})};
    };
    auto channel = [](uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); };
    auto expectNear = [&](uint32_t got, float r, float g, float b, const char* pszWhat) {
        EXPECT_NEAR(channel(got, 16), r, 6.0f) << pszWhat << " " << std::hex << got;
        EXPECT_NEAR(channel(got, 8), g, 6.0f) << pszWhat << " " << std::hex << got;
        EXPECT_NEAR(channel(got, 0), b, 6.0f) << pszWhat << " " << std::hex << got;
    };

    // No detail weight: the layers' own colours.
    const auto [top, shore] = draw(0x00000000);
    EXPECT_TRUE(IsGrass(top)) << std::hex << top;
    EXPECT_TRUE(IsSand(shore)) << std::hex << shore;
    const float r = float(channel(top, 16)), g = float(channel(top, 8)), b = float(channel(top, 0));
    const float sr = float(channel(shore, 16)), sg = float(channel(shore, 8)), sb = float(channel(shore, 0));
    // All the weight on the first detail, then on the third.
    const auto [topRed, shoreBlack] = draw(0x00FFFF00);
    expectNear(topRed, r, 0, 0, "the first detail");
    expectNear(shoreBlack, 0, 0, 0, "the shore's detail");
    expectNear(draw(0xFFFF0000).first, 0, 0, b, "the third detail");
    // Half the weight shared out evenly: half the colour plus a sixth of each
    // detail's; the shore keeps half its own.
    const auto [topHalf, shoreHalf] = draw(0x80808080);
    const float k = 1.0f - 128.0f / 255.0f + 42.0f / 255.0f;
    expectNear(topHalf, r * k, g * k, b * k, "an even share");
    const float h = 1.0f - 128.0f / 255.0f;
    expectNear(shoreHalf, sr * h, sg * h, sb * h, "half the shore");
}

namespace {

// The same land through the Direct3D 10 back end, whose land effects come
// from its own techniques folder.
class LandGlDx10 : public LandGl {
protected:
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        return std::make_unique<CAPID3Ddx10>(pSettings);
    }
    void AttachApi() override { AttachDeviceD3D10(m_device.get(), nullptr, m_pApi.get()); }
};

} // namespace

TEST_F(LandGlDx10, AboveTheWaterTheTopSlopesShoreAndSurfAreDrawnAndTheBottomIsNot)
{
    ASSERT_EQ(m_pApi->GetShaderModel(), 40);
    CheckAboveTheWater();
}

TEST_F(LandGlDx10, UnderTheWaterTheSlopesInTheBottomsMaterialTheBottomAndTheSurfAreDrawn)
{
    CheckUnderTheWater();
}

TEST_F(LandGlDx10, AReflectionCameraDrawsOnlyTheReflectionsCopy)
{
    CheckTheReflectionCamera();
}
