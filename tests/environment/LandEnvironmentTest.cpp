// Trees, grass and stones near the camera without a device: the kinds of
// their names, the square of cells and its wrap around the eye, the ground
// asked again only for moved cells, the trees listed from the item set, and
// the environment's container of grass and stones.
#include "environment/LandEnvironment.h"
#include "environment/LandGadgets.h"
#include "environment/LandItem.h"
#include "environment/LandObject.h"
#include "environment/LandTrees.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "core/XmlDocument.h"
#include "scene/XMesh.h"

#include "GameDataFolder.h"
#include "LandPieceSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// The floor lies 35 below the test square at height 5, so a cell height of 5 can only have come
// from the land's mesh.
struct GadgetFloorAt : IEnvironment {
    float GetFloorHeight() const override { return -30.0f; }
};

// Pass flags and the under-water answer are fixed at construction, so a test makes a second camera
// to change either and keeps the eye the same.
class PassCamera : public ICamera {
public:
    explicit PassCamera(uint32_t dwFlags, bool bUnder = false) : m_dwFlags(dwFlags), m_bUnder(bUnder) {}
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return m_dwFlags; }
    bool IsUnderWater() const override { return m_bUnder; }
    float3 GetEyePosition() const override { return m_vcEye; }

    // OnCameraMoved gets the eye as an argument of its own, but AddToRenderCycle gets only the
    // camera, so this has to be set before that call.
    float3 m_vcEye;

private:
    uint32_t m_dwFlags;
    bool m_bUnder;
};

// A land of one flat square, 0..200 in x and z at height 5, and a tuft mesh
// of two subsets below the game data.
class LandEnvironmentTest : public ::testing::Test {
protected:
    // The piece has to be on disk before m_land.Init(), and the tuft before a test calls Init() on
    // its grass.
    LandEnvironmentTest()
    {
        XMesh piece;
        piece.m_Bounds = AABB({0, 5, 0}, {200, 5, 200});
        XLevel& level = *piece.m_aLevels.AddNew();
        level.m_sName = "MAIN";
        // The two triangles meet on the diagonal x + z = 200, and tests that care about edge lines
        // choose their eye by it.
        level.m_aSubsets.Add(landtest::LandTriangles(
            "TOP", {{0, 5, 0, 0, 0}, {200, 5, 0, 1, 0}, {0, 5, 200, 0, 1}, {200, 5, 0, 1, 0}, {200, 5, 200, 1, 1},
                    {0, 5, 200, 0, 1}}));
        Save(piece, "LAND/Test/1.vq");
        m_land.m_vecSubsets.AddNew()->mesh_name = "LAND/Test/1.vq";
        XMesh tuft;
        tuft.m_Bounds = AABB({-1, 0, -1}, {1, 1, 1});
        XLevel& tuftLevel = *tuft.m_aLevels.AddNew();
        tuftLevel.m_sName = "MAIN";
        // Stored first although it starts 3 from the centre, so the order in the file is the
        // reverse of the order by distance.
        tuftLevel.m_aSubsets.Add(landtest::LandTriangles("far", {{3, 0, 0, 0, 0}, {4, 0, 0, 1, 0}, {3, 1, 0, 0, 1}}));
        tuftLevel.m_aSubsets.Add(landtest::LandTriangles("near", {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}));
        Save(tuft, "LAND/Test/tuft.vq");
        m_land.Init();
        // The frame values live outside the fixture, so the origin is set here rather than
        // inherited from an earlier test.
        CurrentFrame().vcOrigin = float3();
    }
    // The body runs before the members are destroyed, so the land and the data folder still exist
    // while the frame is unbound.
    ~LandEnvironmentTest() override { CurrentFrame().Unbind(); }

    // ASSERT_TRUE needs a function that returns void. A failed write is recorded and leaves only
    // this function; the constructor that called it goes on.
    void Save(XMesh& mesh, const std::string& sName)
    {
        const std::filesystem::path path = m_data.GameData() / sName;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(mesh.SaveToFile(StringA(path.string().c_str())));
    }

    // Returned without Init(), so that a test can still change the mask or other settings. The
    // caller has to call Init() before moving a camera, and m_land has to outlive the result.
    std::unique_ptr<CLandEnvironment> Grass(uint32_t dwDensity, float fReach)
    {
        auto pGrass = std::make_unique<CLandEnvironment>("Grass");
        pGrass->SetLand(&m_land);
        pGrass->m_dwVisibilityMask = CAbstractLandEnvironment::LandBit;
        pGrass->m_sMeshName = "LAND/Test/tuft.vq";
        pGrass->m_dwDensity = dwDensity;
        // The z component is the reach D: cells are kept within D of the eye in x and in z, a
        // window 2D wide.
        pGrass->m_vcDistance = float3(-1, -1, fReach);
        return pGrass;
    }

    testsupport::GameDataFolder m_data;
    testsupport::LogCapture m_log;
    // Declared before m_land, which is given its address, so it is built earlier and destroyed
    // later than the land.
    GadgetFloorAt m_environment;
    CLandObject m_land{&m_environment};
};

} // namespace

TEST(LandEnvironmentKinds, NamesGiveTheirKindFlag)
{
    struct Case {
        const char* pszName;
        uint32_t dwKind;
    };
    // The match is exact: a lower-case letter or a trailing space already gives 0xffff, the answer
    // for an unknown name. The known kinds are single bits, so they can be combined in a behaviour
    // mask.
    for (const Case& c : {Case{"Grass", 8}, Case{"Stones", 16}, Case{"Trees", 4}, Case{"grass", 0xffff},
                          Case{"Trees ", 0xffff}, Case{"", 0xffff}, Case{"Rocks", 0xffff}})
        EXPECT_EQ(LandEnvironmentKindFromName(c.pszName), c.dwKind) << '"' << c.pszName << '"';
}

TEST(LandEnvironmentWrap, CellsStayWithinTheReachOfTheEye)
{
    // The result is base minus eye, shifted by whole periods of 2D into -D..D. With base 3 and eye
    // 100 that is -97 + 5 * 20 = 3, so the cell stands at 103, a place of the same pattern as 3.
    struct Case {
        float fBase, fEye, fOffset;
    };
    // D = 10: the pattern repeats every 20.
    for (const Case& c : {Case{15, 0, -5}, Case{0, 0, 0}, Case{-15, 0, 5}, Case{25, 0, 5}, Case{3, 100, 3},
                          Case{-3, -100, -3}, Case{9.5f, 0, 9.5f}})
        EXPECT_NEAR(CLandEnvironment::WrapOffset(c.fBase, c.fEye, 10.0f), c.fOffset, 1e-4f)
            << c.fBase << " from " << c.fEye;
}

TEST_F(LandEnvironmentTest, DensityBecomesASquareAndIsSavedSo)
{
    auto pGrass = Grass(1000, 10.0f);
    CLandEnvironment& grass = *pGrass;
    grass.Init();
    // The density is rounded down to a whole number of columns squared: the root of 1000 is 31.6,
    // and 31 * 31 = 961.
    EXPECT_EQ(grass.m_dwDensity, 961u);
    EXPECT_EQ(grass.GetCells().size(), 961u);
    XmlDocument written;
    grass.TransferXml(written, EDAX_MODE_FILES, 0);
    // This one is not initialised, so the 961 below has to come from the saved text and not from a
    // rounding of its own.
    CLandEnvironment read("Grass");
    read.LoadXml(written);
    EXPECT_EQ(read.m_dwDensity, 961u);

    // Four cells of reach 10: columns and rows at -10 and 0, each moved by
    // at most half a step.
    auto pFour = Grass(4, 10.0f);
    CLandEnvironment& four = *pFour;
    four.Init();
    // Two columns share a window of 2 * 10, which makes the step 10. Half a step of jitter on
    // columns -10 and 0 gives the range -15..5 checked below.
    EXPECT_FLOAT_EQ(four.GetStep(), 10.0f);
    for (const LandEnvironmentCell& cell : four.GetCells())
        for (float f : {cell.vcBaseOffset.x, cell.vcBaseOffset.y}) {
            EXPECT_GE(f, -15.0f);
            EXPECT_LE(f, 5.0f);
        }
    // These count one tuft, not the four cells: two subsets of one triangle, with three corners
    // each.
    EXPECT_EQ(four.GetTriangleCount(), 2u);
    EXPECT_EQ(four.GetVertexCount(), 6u);

    // With no cells there are no columns to divide the window by, and Init() still has to come
    // through with an empty list.
    auto pNone = Grass(0, 10.0f);
    CLandEnvironment& none = *pNone;
    none.Init();
    EXPECT_TRUE(none.GetCells().empty());
}

TEST_F(LandEnvironmentTest, OnlyMovedCellsAskTheGroundAgain)
{
    auto pGrass = Grass(16, 10.0f);
    CLandEnvironment& grass = *pGrass;
    grass.Init();
    PassCamera camera(1);
    grass.OnCameraMoved(float3(100, 6, 100), camera);
    ASSERT_TRUE(grass.IsBuilt());
    EXPECT_EQ(grass.GetLastRequeried(), 16u);
    // Copied, because the positions are compared with those after the next move.
    std::vector<LandEnvironmentCell> before = grass.GetCells();
    for (const LandEnvironmentCell& cell : before) {
        EXPECT_FLOAT_EQ(cell.fHeight, 5.0f);
        EXPECT_LE(std::fabs(cell.vcPosition.x - 100.0f), 10.0f);
        EXPECT_LE(std::fabs(cell.vcPosition.y - 100.0f), 10.0f);
    }
    // A move shorter than every cell's distance to the window's edge keeps
    // every cell where it stands on the ground.
    float fRoom = 10.0f;
    // Moving towards +x, the window 90..110 first loses cells at its low edge, so the smallest
    // distance from 90 is the limit. If the nearest cell stood at 93, the room would be 3 and the
    // eye would move 1.5, to a window starting at 91.5.
    for (const LandEnvironmentCell& cell : before)
        fRoom = std::min(fRoom, cell.vcPosition.x - 90.0f);
    ASSERT_GT(fRoom, 0.0f);
    grass.OnCameraMoved(float3(100.0f + fRoom * 0.5f, 6, 100), camera);
    EXPECT_EQ(grass.GetLastRequeried(), 0u);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(grass.GetCells()[i].vcPosition, before[i].vcPosition);
    // A whole window on, every cell moves.
    grass.OnCameraMoved(float3(120.0f + fRoom * 0.5f, 6, 100), camera);
    // A step of 20 is one whole period, so the offsets from the eye repeat, but each place on the
    // ground is 20 further on and its height has to be asked again.
    EXPECT_EQ(grass.GetLastRequeried(), 16u);
    // Far from land nothing is drawn.
    grass.OnCameraMoved(float3(5000, 6, 5000), camera);
    // The call also clears the built state left by the earlier ones, which the gadgets test
    // further down uses as a marker.
    EXPECT_FALSE(grass.IsBuilt());
}

TEST_F(LandEnvironmentTest, TheMediumMaskChoosesTheCameras)
{
    auto pGrass = Grass(4, 10.0f);
    CLandEnvironment& grass = *pGrass;
    grass.m_dwVisibilityMask = CAbstractLandEnvironment::FloorBit;
    grass.Init();
    // Both cameras have the same pass flags and are given the same eye, so only the water decides
    // the outcome.
    PassCamera above(1, false);
    grass.OnCameraMoved(float3(100, 6, 100), above);
    EXPECT_FALSE(grass.IsBuilt());
    PassCamera under(1, true);
    grass.OnCameraMoved(float3(100, 6, 100), under);
    EXPECT_TRUE(grass.IsBuilt());
}

TEST_F(LandEnvironmentTest, SubsetsNearestTheCentreDrawWhereTheGroundAllows)
{
    auto pGrass = Grass(4, 10.0f);
    CLandEnvironment& grass = *pGrass;
    grass.Init();
    PassCamera camera(1);
    // Inside the big triangles every cell is far from an edge line: both
    // subsets are drawn; the near one comes first.
    grass.OnCameraMoved(float3(100, 6, 60), camera);
    // Cells reach at most x = 110 and z = 70, a sum of 180, which is about 14 away from the
    // diagonal x + z = 200. Each subset has one triangle, so 2 means the whole tuft.
    for (const LandEnvironmentCell& cell : grass.GetCells())
        EXPECT_EQ(cell.nTriangles, 2u);
}

TEST_F(LandEnvironmentTest, TreesStandOnTheirItemsNearTheReferencePoint)
{
    CLandItem& items = m_land.GetItems();
    // One patch of 2 x 2 cells gives four places for an item.
    items.xsz = items.ysz = 1;
    items.patch_size = 2;
    items.land_items.AddNew()->prob_factor = 1.0f;
    LandItemSources sources;
    sources.aMeshes.emplace_back();
    LandItemMap white;
    white.dwWidth = white.dwHeight = 1;
    white.aBytes = {255};
    sources.aProbability.push_back(white);
    // The box is 200 wide over two cells, so cells are 100 apart and their corners lie at 10 and
    // 110 on both axes.
    sources.landBox = AABB({10, 0, 10}, {210, 5, 210});
    sources.bHasLand = true;
    sources.fnSurface = [](float, float, float3& n, float& h) {
        n = float3(0, 1, 0);
        h = 5.0f;
    };
    // A constant 0 leaves no jitter, so the trees' positions can be worked out by hand.
    sources.fnRandom = [] { return 0; };
    items.land_items[0].min_scale = items.land_items[0].max_scale = 0.7f;
    items.land_items[0].item_scale = 1.0f;
    items.land_items[0].max_angle = 90.0f;
    items.Generate(sources);
    ASSERT_EQ(items.GetItemCount(), 4u);
    // The order counts: Generate makes the patches, the circle tree is built over them, and the
    // collection then picks those around (110, 110), the middle of the box.
    items.BuildPatchCircleTree();
    items.CollectPatchesAt(110, 110);
    ASSERT_EQ(items.GetCameraPatches().size(), 1u);

    // Tree indices come from a counter shared between the objects, so trees made by another test
    // would otherwise move this one off kind 0.
    CLandTrees::ResetCounter();
    CLandTrees trees("Trees");
    trees.SetLand(&m_land);
    EXPECT_EQ(trees.GetTreeIndex(), 0u);
    trees.m_vcDistance = float3(-1, -1, 1000);
    trees.Init();
    PassCamera camera(1);
    camera.m_vcEye = float3(0, 10, 0);
    trees.OnCameraMoved(camera.m_vcEye, camera);
    ASSERT_TRUE(trees.IsVisible());
    // The four cells' trees stand at their corners (jitter 0), at scale 0.7.
    ASSERT_EQ(trees.GetListed(0).size(), 4u);
    // Index 3 is the last of the 2 x 2 cells, with its corner at 10 + 100 on both axes. The record
    // holds the two ground coordinates, then the height, then the scale.
    const CLandTrees::TreeRecord& tree = trees.GetTree(0, 3);
    EXPECT_FLOAT_EQ(tree.afValues[0], 110.0f);
    EXPECT_FLOAT_EQ(tree.afValues[1], 110.0f);
    EXPECT_FLOAT_EQ(tree.afValues[2], 5.0f);
    EXPECT_FLOAT_EQ(tree.afValues[3], 0.7f);
    EXPECT_FLOAT_EQ(trees.GetTree(0, 0).afValues[0], 10.0f);

    // Under water no tree is listed.
    PassCamera under(1, true);
    trees.OnCameraMoved(camera.m_vcEye, under);
    EXPECT_FALSE(trees.IsVisible());
    // A second trees environment takes the next kind, which the set lacks.
    CLandTrees second("Trees");
    second.SetLand(&m_land);
    second.m_vcDistance = float3(-1, -1, 1000);
    second.Init();
    second.OnCameraMoved(camera.m_vcEye, camera);
    // The camera is the one that listed the first object's trees, so the missing second kind is
    // the only reason left.
    EXPECT_FALSE(second.IsVisible());
}

TEST_F(LandEnvironmentTest, TheLandMakesOneTreesEnvironment)
{
    EdaxStruct* pFirst = m_land.CreateItem("Trees");
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(m_land.CreateItem("Trees"), pFirst);
    EXPECT_EQ(m_land.CreateItem("Grass"), nullptr);
    // The pointer goes down to the concrete class first and then up to the list's element type, so
    // that each cast follows a real inheritance step.
    m_land.m_vecDetails.AddTail(static_cast<CAbstractLandEnvironment*>(static_cast<CLandTrees*>(pFirst)));
    EXPECT_EQ(m_land.GetDetail(CLandObject::TreesBit), nullptr);   // not in the behaviour
    // The list is the same for both lookups; only the behaviour bit differs, so GetDetail needs
    // the bit as well as the entry.
    m_land.m_eBehaviour = CLandObject::TreesBit;
    EXPECT_EQ(m_land.GetDetail(CLandObject::TreesBit), pFirst);
}

TEST_F(LandEnvironmentTest, GadgetsRefreshOnlyForAMovedMainCamera)
{
    CEnvironmentObject::LandGadgetsObject gadgets;
    EXPECT_EQ(gadgets.CreateItem("Rocks"), nullptr);
    auto* pGrass = static_cast<CLandEnvironment*>(gadgets.CreateItem("Grass"));
    auto* pStones = static_cast<CLandEnvironment*>(gadgets.CreateItem("Stones"));
    ASSERT_TRUE(pGrass && pStones);
    for (CLandEnvironment* p : {pGrass, pStones}) {
        p->SetLand(&m_land);
        p->m_dwVisibilityMask = CAbstractLandEnvironment::LandBit;
        p->m_sMeshName = "LAND/Test/tuft.vq";
        p->m_dwDensity = 4;
        p->m_vcDistance = float3(-1, -1, 10);
        gadgets.m_vecDetails.AddTail(p);
    }
    // The value is the flag of the name Grass; the flag of Stones, 16, is left out, so Init()
    // passes the stones by.
    gadgets.m_eBehaviour = 8;   // grass only
    gadgets.Init();
    EXPECT_TRUE(pGrass->IsInitialized());
    EXPECT_FALSE(pStones->IsInitialized());

    // It has the same eye as the main camera below, so only the pass flags can keep the grass from
    // being built.
    PassCamera reflection(0x10);
    reflection.m_vcEye = float3(100, 6, 100);
    gadgets.AddToRenderCycle(reflection, 0, -1);
    EXPECT_FALSE(pGrass->IsBuilt());
    PassCamera camera(1);
    camera.m_vcEye = float3(100, 6, 100);
    gadgets.AddToRenderCycle(camera, 0, -1);
    EXPECT_TRUE(pGrass->IsBuilt());
    EXPECT_EQ(pGrass->GetLastRequeried(), 4u);
    EXPECT_FALSE(pStones->IsBuilt());
    // The same eye again: no refresh at all.
    pGrass->OnCameraMoved(float3(5000, 6, 5000), camera);   // marks it unbuilt
    gadgets.AddToRenderCycle(camera, 0, -1);
    EXPECT_FALSE(pGrass->IsBuilt());
    // Saved with both details, the cleared kind's too.
    XmlDocument written;
    gadgets.TransferXml(written, EDAX_MODE_INLINE, 0);
    CEnvironmentObject::LandGadgetsObject read;
    read.LoadXml(written);
    EXPECT_EQ(read.m_vecDetails.GetSize(), 2u);
    // The stones are kept in the saved text but stay switched off, since the behaviour comes back
    // unchanged.
    EXPECT_EQ(read.m_eBehaviour, 8u);
}
