// The land's dressing on a real device, through the Direct3D 9 back end
// and through the Direct3D 10 one: houses placed by a white probability map
// stand on the ground in their texture's colour, and the grass cells the
// environment refreshes stay where they stand on the ground while the
// camera moves less than a cell.
#include "BoundSceneGl.h"
#include "LandPieceSupport.h"

#include "config/UserFolder.h"
#include "environment/LandEnvironment.h"
#include "environment/LandGadgets.h"
#include "environment/LandItem.h"
#include "environment/LandObject.h"
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/window/Dxut.h"
#include "render/dx10/CAPID3Ddx10.h"
#include "scene/CSceneObject.h"
#include "scene/XMesh.h"
#include "view/CCamera.h"
#include "world/CRootObject.h"

#include "../view/CameraFixture.h"

#include <cmath>
#include <algorithm>
#include <filesystem>

namespace {

using environmenttest::BoundSceneGl;

// A one-colour 4 x 4 texture.
void WriteColour(const std::filesystem::path& path, uint8_t r, uint8_t g, uint8_t b)
{
    gpu::Image image;
    image.info.width = image.info.height = 4;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (size_t i = 0; i + 3 < image.data.size(); i += 4) {
        image.data[i] = b;
        image.data[i + 1] = g;
        image.data[i + 2] = r;
        image.data[i + 3] = 255;
    }
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(gpu::WriteDds(path.string(), image));
}

// A one-byte-a-texel 4 x 4 map, as probability maps are shipped.
void WriteLuminance(const std::filesystem::path& path, uint8_t l)
{
    gpu::Image image;
    image.info.width = image.info.height = 4;
    image.info.format = gpu::FMT_L8;
    image.Allocate();
    std::fill(image.data.begin(), image.data.end(), l);
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(gpu::WriteDds(path.string(), image));
}

// A level square of side 2s at height y, centred on the mesh's origin.
XMesh FlatSquareMesh(float s, float y, const char* pszTexture)
{
    XMesh mesh;
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    XSubset subset = landtest::LandTriangles(
        "item", {{-s, y, -s, 0, 0}, {-s, y, s, 0, 1}, {s, y, -s, 1, 0}, {s, y, -s, 1, 0}, {-s, y, s, 0, 1},
                 {s, y, s, 1, 1}});
    subset.m_aTextures.Add(pszTexture);
    level.m_aSubsets.Add(subset);
    mesh.m_Bounds = AABB({-s, y, -s}, {s, y, s});
    return mesh;
}

bool IsRed(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 120 && g < 60 && b < 60;
}

bool IsTuft(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return g > 150 && r < 80 && b < 80;
}

class LandDressingGl : public BoundSceneGl {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BoundSceneGl::SetUp());
        // The ground: a level square over -80..80 at height 1.
        XMesh piece;
        XLevel& main = *piece.m_aLevels.AddNew();
        main.m_sName = "MAIN";
        main.m_aSubsets.Add(landtest::LandTriangles(
            "TOP", {{-80, 1, -80, 0, 0}, {-80, 1, 80, 0, 1}, {80, 1, -80, 1, 0}, {80, 1, -80, 1, 0},
                    {-80, 1, 80, 0, 1}, {80, 1, 80, 1, 1}}));
        piece.m_Bounds = AABB({-80, 1, -80}, {80, 1, 80});
        Save(piece, "LAND/Gl/1.vq");
        XMesh house = FlatSquareMesh(3.0f, 2.0f, "red.dds");
        Save(house, "LAND/Gl/house.vq");
        XMesh tuft = FlatSquareMesh(0.6f, 0.5f, "green.dds");
        Save(tuft, "LAND/Gl/tuft.vq");
        WriteColour(GameData() / "LAND/Gl/red.dds", 220, 20, 20);
        WriteColour(GameData() / "LAND/Gl/green.dds", 20, 230, 20);
        WriteLuminance(GameData() / "LAND/Gl/white.dds", 255);
        const std::string sLand =
            "<behaviour val=\"257\" />"
            "<land><behaviour val=\"2\" />"
            "<land_items><land_items><mesh>LAND/Gl/house.vq</mesh><prob_map>LAND/Gl/white.dds</prob_map>"
            "<prob_factor val=\"1\" /><min_height val=\"-100\" /><max_angle val=\"90\" /><min_scale val=\"1\" />"
            "<max_scale val=\"1\" /><item_scale val=\"1\" /><max_visible_dist val=\"1000\" /><dist val=\"500\" />"
            "</land_items><xsz val=\"2\" /><ysz val=\"2\" /><patch_size val=\"4\" />"
            "<texture>LAND/Gl/red.dds</texture></land_items>"
            "<subsets><mesh_name>LAND/Gl/1.vq</mesh_name></subsets><mesh_sequence>LAND/Gl/%d.vq</mesh_sequence>"
            "</land>"
            "<land_gadgets><behaviour val=\"8\" /><details><clsid>Grass</clsid><visibility_mask val=\"1\" />"
            "<technique>grass</technique><mesh_name>LAND/Gl/tuft.vq</mesh_name>"
            "<distance><x val=\"-1\" /><y val=\"-1\" /><z val=\"40\" /></distance>"
            // A scale left out reads as 0, and every tuft would shrink to a point.
            "<scale><x val=\"1\" /><y val=\"1\" /><z val=\"1\" /></scale><density val=\"64\" />"
            "</details></land_gadgets>";
        WriteEnvironment("Dress.xml", "<?xml version=\"1.0\"?>\n<root><dx9c>" + sLand + "</dx9c><dx10>" + sLand +
                                          "</dx10></root>\n");
        BindScene(Load("Dress.xml"));
        m_pCamera->SetProjection(0.9f, Aspect(), 1.0f, 500.0f);
    }
    void Save(XMesh& mesh, const std::string& sName)
    {
        const std::filesystem::path path = GameData() / sName;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(mesh.SaveToFile(StringA(path.string().c_str())));
    }
    dxut::BmpImage Show(const float3& vcEye)
    {
        m_pCamera->SetLookAt(vcEye, vcEye - float3(0, vcEye.y, 0), {0, 0, 1});
        m_pCamera->SetOrigin({0, 0, 0});
        m_pEnvironment->Update(float4x3::Identity());
        m_pEnvironment->AddToRenderCycle(*m_pCamera, 0, -1);
        return testsupport::ShowCamera(*m_pCamera, *m_pApi);
    }
    // Houses placed by a white map stand on the ground in their colour.
    void CheckHouses()
    {
        CLandObject* pLand = m_pEnvironment->GetLand();
        ASSERT_TRUE(pLand && pLand->GetLandMesh());
        const CLandItem& items = pLand->GetItems();
        ASSERT_TRUE(items.IsBuilt());
        // A white map places one house in each of the 64 cells.
        EXPECT_EQ(items.GetItemCount(), 64u);
        // Cached in the user's cache, never beside the land's meshes.
        EXPECT_FALSE(std::filesystem::exists(GameData() / "ENVIRONMENTS/LAND/Gl/Items.itm"));
        const std::filesystem::path shipped = GameData() / "ENVIRONMENTS/LAND/Gl/Items.itm";
        EXPECT_TRUE(std::filesystem::exists(GetCacheFilePath(StringA(shipped.string().c_str())).c_str()));
        // They draw as the set's own scene object: one subset over the merged
        // buffers.
        const CSceneObject* pMesh = items.GetMesh();
        ASSERT_TRUE(pMesh);
        EXPECT_EQ(pMesh->m_sName, "LandItem");
        ASSERT_EQ(pMesh->m_aSubsets.GetSize(), 1u);
        ASSERT_EQ(pMesh->m_aLevels.GetSize(), 1u);
        EXPECT_GT(pMesh->m_aSubsets[0].m_nTriangleCount, 0);
        const dxut::BmpImage image = Show({0, 120, 0});
        int nRed = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                nRed += IsRed(image.PixelRgb(x, y));
        EXPECT_GT(nRed, image.width * image.height / 50) << "the houses show";
        // Each house stands where its patch placed it: at its cell's corner
        // plus the jitter, 1 above the ground.
        const LandItemPatch& patch = *items.GetPatches().back();
        const float2 vcCorner = items.GetCellCorner(patch, 5);
        const float2& jitter = items.GetJitter()[0][5];
        EXPECT_TRUE(IsRed(PixelAt(image, {vcCorner.x + jitter.x, 3.0f, vcCorner.y + jitter.y})));
    }
    // The grass cells stay on the ground while the eye moves less than a cell.
    void CheckGrassStaysPut()
    {
        auto& gadgets = m_pEnvironment->GetLandGadgets();
        ASSERT_EQ(gadgets.m_vecDetails.GetSize(), 1u);
        const auto* pGrass = static_cast<const CLandEnvironment*>(*gadgets.m_vecDetails.begin());
        ASSERT_TRUE(pGrass->IsInitialized());
        ASSERT_EQ(pGrass->GetCells().size(), 64u);
        Show({20, 30, 20});
        ASSERT_TRUE(pGrass->IsBuilt());
        const std::vector<LandEnvironmentCell> cells = pGrass->GetCells();
        for (const LandEnvironmentCell& cell : cells) {
            EXPECT_LE(std::fabs(cell.vcPosition.x - 20.0f), 40.0f);
            EXPECT_LE(std::fabs(cell.vcPosition.y - 20.0f), 40.0f);
            EXPECT_FLOAT_EQ(cell.fHeight, 1.0f);
            EXPECT_GT(cell.nTriangles, 0u);
        }
        // The nearest cell's edge decides how far the eye may go with every
        // cell keeping its place on the ground.
        float fRoom = 40.0f;
        for (const LandEnvironmentCell& cell : cells)
            fRoom = std::min(fRoom, cell.vcPosition.x - (20.0f - 40.0f));
        ASSERT_GT(fRoom, 0.0f);
        // The tufts in view show in their texture's colour, each on its cell.
        auto tuftsInView = [&](const dxut::BmpImage& image, int& nSeen) {
            nSeen = 0;
            int nTufts = 0;
            for (const LandEnvironmentCell& cell : cells) {
                const auto [x, y] = viewtest::PixelOf(*m_pCamera, {cell.vcPosition.x, 1.5f, cell.vcPosition.y},
                                                      m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
                if (x < 2 || y < 2 || x >= image.width - 2 || y >= image.height - 2)
                    continue;
                ++nSeen;
                nTufts += IsTuft(image.PixelRgb(x, y));
            }
            return nTufts;
        };
        int nSeen = 0;
        const dxut::BmpImage before = Show({20, 30, 20});
        EXPECT_EQ(tuftsInView(before, nSeen), nSeen);
        EXPECT_GT(nSeen, 0);
        const dxut::BmpImage after = Show({20.0f + fRoom * 0.5f, 30, 20});
        EXPECT_EQ(pGrass->GetLastRequeried(), 0u);
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(pGrass->GetCells()[i].vcPosition, cells[i].vcPosition);
        EXPECT_EQ(tuftsInView(after, nSeen), nSeen) << "the tufts stayed on their cells";
        EXPECT_GT(nSeen, 0);
    }
    uint32_t PixelAt(const dxut::BmpImage& image, const float3& p) const
    {
        const auto [x, y] =
            viewtest::PixelOf(*m_pCamera, p, m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
        return image.PixelRgb(x, y);
    }

};

} // namespace

TEST_F(LandDressingGl, HousesStandOnTheGroundInTheirColour)
{
    CheckHouses();
}

TEST_F(LandDressingGl, GrassStaysPutWhileTheCameraMovesLessThanACell)
{
    CheckGrassStaysPut();
}

namespace {

// The same dressing through the Direct3D 10 back end and its effects.
class LandDressingGlDx10 : public LandDressingGl {
protected:
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        return std::make_unique<CAPID3Ddx10>(pSettings);
    }
    void AttachApi() override { AttachDeviceD3D10(m_device.get(), nullptr, m_pApi.get()); }
};

} // namespace

TEST_F(LandDressingGlDx10, HousesStandOnTheGroundInTheirColour)
{
    CheckHouses();
}

TEST_F(LandDressingGlDx10, GrassStaysPutWhileTheCameraMovesLessThanACell)
{
    CheckGrassStaysPut();
}
