// The land without a device: pieces read and sorted into layers, the land
// data built once, and the ground queries.
#include "environment/LandData.h"
#include "environment/LandObject.h"

#include "config/IEnvironment.h"
#include "config/UserFolder.h"
#include "scene/XMesh.h"

#include "GameDataFolder.h"
#include "LandPieceSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// The height the queries give where no land is met or where the land lies lower. Misses are
// compared with it exactly, while the land built here at heights 1, 5 or 7 stands well above it,
// so a miss can't pass for a hit.
constexpr float kFloor = -30.0f;

// Gives the land its floor height without loading an environment. The fixture hands its address to
// the land, so it has to outlive it.
struct FloorAt : IEnvironment {
    float GetFloorHeight() const override { return kFloor; }
};

using landtest::Corner;

XSubset Triangles(const char* pszLayer, std::initializer_list<Corner> corners)
{
    return landtest::LandTriangles(pszLayer, corners);
}

// The triangle (0, 0), (10, 0), (0, 10) in (x, z) at height h, its texture
// coordinates the corners over 10.
XSubset GroundTriangle(const char* pszLayer, float h)
{
    // Seen from above, a point is on this ground when x and z are not negative and x + z is at
    // most 10: (2, 3) is inside, (8, 8) is not. A point's texture coordinates times 10 give its x
    // and z, which the colour map test relies on.
    return Triangles(pszLayer, {{0, h, 0, 0, 0}, {10, h, 0, 1, 0}, {0, h, 10, 0, 1}});
}

// Each test adds its pieces first and calls Init() afterwards, since a piece becomes ground for
// the queries only when the land is built. Tests that change the matrix or the behaviour bits do
// so before Init() too, and build again after a later change.
class LandObjectTest : public ::testing::Test {
protected:
    // Writes a piece file below the game data and names it in the land.
    std::filesystem::path AddPiece(XMesh& mesh)
    {
        // The number is taken before the piece is entered in the list, so the first file is 1.vq
        // and no two pieces of a test share a file.
        const std::string sName = "LAND/Test/" + std::to_string(m_land.m_vecSubsets.GetSize() + 1) + ".vq";
        const std::filesystem::path path = m_data.GameData() / sName;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(mesh.SaveToFile(StringA(path.string().c_str())));
        m_land.m_vecSubsets.AddNew()->mesh_name = sName.c_str();
        return path;
    }
    std::filesystem::path AddGroundPiece(float h)
    {
        XMesh mesh;
        // The box covers the whole square, the triangle half of it. A point such as (8, 8) is
        // therefore inside the bounds and still off the land, and a query has to test the triangle
        // itself.
        mesh.m_Bounds = AABB({0, h, 0}, {10, h, 10});
        XLevel& level = *mesh.m_aLevels.AddNew();
        level.m_sName = "MAIN";
        level.m_aSubsets.Add(GroundTriangle("LandTop", h));
        return AddPiece(mesh);
    }
    float Height(float x, float z)
    {
        // The result holds the surface normal in its first three values and the height in the
        // fourth.
        float afResult[4];
        m_land.GetSurfaceAt(afResult, {x, z});
        return afResult[3];
    }

    testsupport::GameDataFolder m_data;
    testsupport::LogCapture m_log;
    FloorAt m_environment;
    // Declared after the environment it points to, so it is destroyed before it.
    CLandObject m_land{&m_environment};
};

// Reads in binary mode, so that equal strings mean equal files. A file that can't be opened gives
// an empty string.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The colour map's blend: red, the total detail weight, stays; green, blue
// and alpha are scaled to share it out; with nothing to share they are 0.
TEST(LandColorMapTest, TexelsShareTheirRedAmongTheThreeDetails)
{
    struct Case {
        uint32_t in, out;
    };
    // For 0x31C8110A red is 200 and the details are 17, 10 and 49, together 76. Each is scaled by
    // 200 / 76 and cut to a whole number: 44, 26 and 128, or 0x2C, 0x1A and 0x80. The equal values
    // of 0x80808080 show the cut as well: 42.67 becomes 42, or 0x2A.
    for (const Case& c : {Case{0x00FFFF00, 0x00FFFF00}, Case{0xFFFF0000, 0xFFFF0000}, Case{0x00FF0000, 0x00FF0000},
                          Case{0x80808080, 0x2A802A2A}, Case{0x31C8110A, 0x80C82C1A}, Case{0xFF00FFFF, 0x00000000},
                          Case{0x00000000, 0x00000000}})
        EXPECT_EQ(CLandObject::BlendColorMapTexel(c.in), c.out) << std::hex << c.in;
}

// Names match by a part of them and in either case. Where two layer words meet, the order of the
// tests decides: TOP_SHORE is Top, foam_top is Foam. With foam off a foam name gives -1, meaning
// no layer, and must not fall through to Top.
TEST(LandLayerTest, SubsetNamesChooseTheLayerAlikeInEveryPass)
{
    struct Case {
        const char* pszName;
        int nFoamOn;
        int nFoamOff;
    } cases[] = {
        {"TOP", CLandMesh::Top, CLandMesh::Top},
        {"landtop", CLandMesh::Top, CLandMesh::Top},
        {"TOP_SHORE", CLandMesh::Top, CLandMesh::Top},
        {"Shore", CLandMesh::Shore, CLandMesh::Shore},
        {"SHORE_MID", CLandMesh::Shore, CLandMesh::Shore},
        {"MID", CLandMesh::Mid, CLandMesh::Mid},
        {"Bottom", CLandMesh::Bottom, CLandMesh::Bottom},
        {"FOAM", CLandMesh::Foam, -1},
        {"foam_top", CLandMesh::Foam, -1},
        {"rocks", -1, -1},
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLandMesh::ClassifySubset(c.pszName, true), c.nFoamOn) << c.pszName;
        EXPECT_EQ(CLandMesh::ClassifySubset(c.pszName, false), c.nFoamOff) << c.pszName;
    }
    // Here the level's name decides, not the subset's, and again case and a suffix such as _1
    // don't matter.
    for (const char* pszLevel : {"COLL", "coll_1", "Reflect", "RACE"})
        EXPECT_TRUE(landdata::IsReflectLevelName(pszLevel)) << pszLevel;
    EXPECT_FALSE(landdata::IsReflectLevelName("MAIN"));
}

TEST(LandLayerTest, SurfFramesFollowTheGameTime)
{
    // The period is that of the whole cycle, not of one frame: 0.7 of the way through 3 frames is
    // 2.1, so frame 2. At 1.2 the cycle has begun again, and 0.2 * 3 = 0.6 gives frame 0.
    EXPECT_EQ(CLandMesh::SurfFrameAt(0.7f, 3, 1.0f), 2u);
    EXPECT_EQ(CLandMesh::SurfFrameAt(1.2f, 3, 1.0f), 0u);
    EXPECT_EQ(CLandMesh::SurfFrameAt(5.0f, 0, 1.0f), 0u);   // no frames
    EXPECT_EQ(CLandMesh::SurfFrameAt(5.0f, 4, 0.0f), 0u);   // no period
    EXPECT_EQ(CLandMesh::SurfFrameAt(-1.0f, 4, 1.0f), 0u);  // before the clock runs
}

TEST(LandDataTest, FacesComeFromWholeIndexGroupsNamingRealVertices)
{
    XSubset subset = GroundTriangle("TOP", 5);
    // A fourth index left over and a group naming a vertex past the count.
    subset.m_aIndices.Add(0);
    // Copied after the extra index was added, so its indices are 0, 7, 2 and 0 over three
    // vertices. Its one whole group names vertex 7 and has to be dropped.
    XSubset broken = subset;
    broken.m_aIndices[1] = 7;
    ARRAY<LANDFACE> faces;
    landdata::CollectSubsetFaces(subset, faces);
    landdata::CollectSubsetFaces(broken, faces);
    // Both calls append to the same array, so a single face shows that the first subset gave one
    // and the broken one none.
    ASSERT_EQ(faces.GetSize(), 1u);
    EXPECT_EQ(faces[0].m_Vertex1.m_vPosition, float3(10, 5, 0));
    EXPECT_EQ(faces[0].m_Vertex2.m_vTexCoord, float2(0, 1));
    EXPECT_EQ(faces[0].m_Vertex2.m_dwData, 2u);
    // A layout without texture coordinates gives nothing.
    XSubset bare = GroundTriangle("TOP", 5);
    // Cuts the declaration to position and normal; the vertex bytes stay as they were.
    bare.m_aStreams[0].m_aDeclaration.SetSize(2);
    // Emptied because collecting appends; the face from before would otherwise hide the result.
    faces.SetSize(0);
    landdata::CollectSubsetFaces(bare, faces);
    EXPECT_TRUE(faces.IsEmpty());
}

TEST_F(LandObjectTest, PiecesLayersAndLandDataAreBuiltOnceAndStored)
{
    XMesh mesh;
    mesh.m_Bounds = AABB({0, 0, 0}, {30, 5, 10});
    XLevel& main = *mesh.m_aLevels.AddNew();
    main.m_sName = "MAIN";
    // This name holds two layer words and has to count once, as Top. The four subsets of this
    // level lie at different places or heights, so a wrong layer shows up in the counts, the trees
    // or the heights below.
    main.m_aSubsets.Add(GroundTriangle("TOP_SHORE", 5));
    main.m_aSubsets.Add(Triangles("FOAM", {{20, 0, 0, 0, 0}, {21, 0, 0, 0, 0}, {20, 0, 1, 0, 0}}));
    main.m_aSubsets.Add(Triangles("rocks", {{20, 9, 0, 0, 0}, {21, 9, 0, 0, 0}, {20, 9, 1, 0, 0}}));
    main.m_aSubsets.Add(Triangles("SHORE", {{10, 1, 0, 0, 0}, {20, 1, 0, 1, 0}, {10, 1, 10, 0, 1}}));
    XLevel& coll = *mesh.m_aLevels.AddNew();
    coll.m_sName = "Coll";
    // The subset's name says nothing about a layer; it becomes the Reflect range through the name
    // of its level.
    coll.m_aSubsets.Add(GroundTriangle("anything", 5));
    const std::filesystem::path path = AddPiece(mesh);
    // Taken before Init(), as the reference for the checks that building the land never writes
    // into the piece's own file.
    const std::string shipped = FileBytes(path);

    m_land.Init();
    CLandMesh* pMesh = m_land.GetLandMesh();
    ASSERT_TRUE(pMesh);
    ASSERT_EQ(pMesh->GetPieces().size(), 1u);
    const CLandMesh::LandPiece& piece = pMesh->GetPieces()[0];
    EXPECT_EQ(piece.aRanges[CLandMesh::Top].dwTriangleCount, 1u);
    EXPECT_EQ(piece.aRanges[CLandMesh::Shore].dwTriangleCount, 1u);
    EXPECT_EQ(piece.aRanges[CLandMesh::Foam].dwTriangleCount, 1u);
    EXPECT_EQ(piece.aRanges[CLandMesh::Reflect].dwTriangleCount, 1u);
    EXPECT_EQ(pMesh->GetLayer(CLandMesh::Top).nTriangles, 1u);
    EXPECT_EQ(pMesh->GetLayer(CLandMesh::Mid).nTriangles, 0u);
    ASSERT_TRUE(piece.pPositionTree && piece.pCollision);
    // The trees hold the two ground triangles: not the foam, the rocks or the reflection.
    EXPECT_EQ(piece.pPositionTree->m_aFaces.GetSize(), 2u);
    EXPECT_FALSE(piece.pTexCoordTree);   // kept only for the items
    EXPECT_FLOAT_EQ(Height(2, 3), 5.0f);
    // (12, 3) lies on the SHORE triangle, which starts at x = 10 and has height 1, so both ground
    // layers answer queries.
    EXPECT_FLOAT_EQ(Height(12, 3), 1.0f);

    // The piece's file is left as it was: its copy in the user's cache holds
    // the land data and the collision tree. A second load reads the copy and
    // writes nothing.
    EXPECT_EQ(FileBytes(path), shipped);
    const std::filesystem::path copy = GetCacheFilePath(StringA(path.string().c_str())).c_str();
    // Finding the folder at position 0 means the path begins with it.
    EXPECT_EQ(copy.string().rfind(std::string(GetUserFolderPath().c_str()) + "Cache/", 0), 0u) << copy;
    XMesh stored;
    ASSERT_TRUE(stored.LoadFromFile(StringA(copy.string().c_str())));
    EXPECT_EQ(stored.m_LandData.m_bHasLand, 1u);
    ASSERT_FALSE(stored.m_aLevels.IsEmpty());
    EXPECT_FALSE(stored.m_aLevels[0].m_CollisionSurface.m_aCorners.IsEmpty());
    const std::string bytes = FileBytes(copy);
    // The time is compared as well as the bytes, since writing the same bytes again would leave
    // the content equal.
    const auto written = std::filesystem::last_write_time(copy);
    // The second load also asks for the texture coordinate tree, which has to come from the stored
    // copy without the copy being written again.
    m_land.m_eBehaviour = CLandObject::ItemsBit;
    m_land.Init();
    EXPECT_EQ(FileBytes(copy), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(copy), written);
    EXPECT_EQ(FileBytes(path), shipped);
    EXPECT_TRUE(m_land.GetLandMesh()->GetPieces()[0].pTexCoordTree);
    EXPECT_FLOAT_EQ(Height(2, 3), 5.0f) << "the copy answers as the piece did";

    // A piece changed after its copy was made is read again and its copy
    // made anew.
    XMesh raised;
    raised.m_Bounds = AABB({0, 7, 0}, {10, 7, 10});
    XLevel& level = *raised.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    level.m_aSubsets.Add(GroundTriangle("TOP", 7));
    // Ages the copy by an hour before the piece is saved again. Two writes close together could
    // carry the same time on a coarse file system, and the piece would not look newer than its
    // copy.
    std::filesystem::last_write_time(copy, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_TRUE(raised.SaveToFile(StringA(path.string().c_str())));
    m_land.Init();
    EXPECT_FLOAT_EQ(Height(2, 3), 7.0f);
    EXPECT_NE(FileBytes(copy), bytes);
}

TEST_F(LandObjectTest, APieceWithoutGroundOrFileLeavesTheFloor)
{
    XMesh foamOnly;
    foamOnly.m_aLevels.AddNew()->m_aSubsets.Add(Triangles("FOAM", {{0, 0, 0, 0, 0}, {9, 0, 0, 0, 0}, {0, 0, 9, 0, 0}}));
    const std::filesystem::path path = AddPiece(foamOnly);
    m_land.m_vecSubsets.AddNew()->mesh_name = "LAND/Test/missing.vq";
    m_land.Init();
    ASSERT_TRUE(m_land.GetLandMesh());
    // A piece whose file can't be read keeps its place in the list, so the pieces still line up
    // with the names in the land.
    EXPECT_EQ(m_land.GetLandMesh()->GetPieces().size(), 2u);
    EXPECT_FALSE(m_land.GetLandMesh()->GetPieces()[0].pPositionTree);
    EXPECT_FLOAT_EQ(Height(1, 1), kFloor);
    XMesh stored;
    ASSERT_TRUE(stored.LoadFromFile(StringA(path.string().c_str())));
    EXPECT_EQ(stored.m_LandData.m_bHasLand, 0u);
}

TEST_F(LandObjectTest, HeightsOnAFlatTriangleAndOverOpenWater)
{
    float afResult[4];
    // Before the land is built: the floor.
    m_land.GetSurfaceAt(afResult, {2, 3});
    EXPECT_EQ(afResult[3], kFloor);
    AddGroundPiece(5);
    m_land.Init();
    // Every inside point, the corners and edges included.
    for (float2 p : {float2(0, 0), float2(10, 0), float2(0, 10), float2(5, 5), float2(2, 3), float2(0.001f, 0)}) {
        m_land.GetSurfaceAt(afResult, p);
        EXPECT_FLOAT_EQ(afResult[3], 5.0f) << p.x << ", " << p.y;
        // The sign is left open. With this order of corners the cross product of the edges (10, 0,
        // 0) and (0, 0, 10) points down, although the stored vertex normals point up.
        EXPECT_FLOAT_EQ(std::fabs(afResult[1]), 1.0f);
        EXPECT_TRUE(std::isfinite(afResult[0]) && std::isfinite(afResult[2]));
    }
    m_land.GetSurfaceAt(afResult, {8, 8});
    EXPECT_EQ(afResult[3], kFloor);
    EXPECT_EQ(float3(afResult[0], afResult[1], afResult[2]), float3());
    float afEdge[4];
    // Off the land the two queries differ: GetSurfaceAt() leaves a zero normal, while this one
    // answers an upward normal and 100000 as its distance. The height is the floor in both.
    EXPECT_EQ(m_land.GetSurfaceAndEdgeDistance(afEdge, {8, 8}), 100000.0f);
    EXPECT_EQ(float3(afEdge[0], afEdge[1], afEdge[2]), float3(0, 1, 0));
    EXPECT_EQ(afEdge[3], kFloor);
}

TEST_F(LandObjectTest, EdgeDistanceIsTheNearestEdgeLine)
{
    AddGroundPiece(5);
    m_land.Init();
    float afResult[4];
    // Squared distances 9, 12.5 and 4 to the three edge lines.
    EXPECT_FLOAT_EQ(m_land.GetSurfaceAndEdgeDistance(afResult, {2, 3}), 4.0f);
    EXPECT_FLOAT_EQ(afResult[3], 5.0f);
    // (5, 0) lies on the edge z = 0, so the distance is 0 although the point still counts as land.
    EXPECT_FLOAT_EQ(m_land.GetSurfaceAndEdgeDistance(afResult, {5, 0}), 0.0f);
    // From (3, 3) the two straight edges are 9 away, squared, and the slanted one (10 - 6)² / 2 =
    // 8, so here the slanted edge is the nearest.
    EXPECT_NEAR(m_land.GetSurfaceAndEdgeDistance(afResult, {3, 3}), 4.0f * 4.0f / 2.0f, 1e-4f);
}

TEST_F(LandObjectTest, LandBelowTheFloorAnswersTheFloor)
{
    AddGroundPiece(-50);
    m_land.Init();
    float afResult[4];
    m_land.GetSurfaceAt(afResult, {2, 3});
    EXPECT_EQ(afResult[3], kFloor);
    // At -50 the triangle is below the floor of -30. GetSurfaceAt() raises the height to the floor
    // but keeps the triangle's normal; the edge query treats the same point as having no land.
    EXPECT_FLOAT_EQ(std::fabs(afResult[1]), 1.0f);
    EXPECT_EQ(m_land.GetSurfaceAndEdgeDistance(afResult, {2, 3}), 100000.0f);
    EXPECT_EQ(afResult[3], kFloor);
}

TEST_F(LandObjectTest, ARotatedAndMovedLandAnswersInTheWorld)
{
    AddGroundPiece(5);
    // A quarter turn about the vertical, then 100 along x and 2 up.
    m_land.GetLocalMatrix() = MakeYRotation(float3(100, 2, 0), 3.14159265f / 2);
    m_land.Init();
    // The world point comes from the land's own matrix, so the query is tested without working out
    // by hand where the turn carries (2, 3). Its height is 5 + 2 = 7.
    const float3 vcWorld = TransformPoint(float3(2, 5, 3), m_land.GetLocalMatrix());
    float afResult[4];
    m_land.GetSurfaceAt(afResult, {vcWorld.x, vcWorld.z});
    EXPECT_NEAR(afResult[3], 7.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(afResult[1]), 1.0f, 1e-5f);
    // The point itself in land coordinates misses the land now.
    EXPECT_EQ(Height(2, 3), kFloor);
    AABB box;
    m_land.GetWorldBounds(box);
    EXPECT_NEAR(box.m_vcMin.y, 7.0f, 1e-4f);
    // A quarter turn exchanges the extents along x and z. Both are 10, so the width stays 10, and
    // the box has to lie at about 100 to 110.
    EXPECT_NEAR(box.m_vcMax.x - box.m_vcMin.x, 10.0f, 1e-3f);
    EXPECT_TRUE(box.m_vcMin.x >= 99.0f && box.m_vcMax.x <= 111.0f);
}

TEST_F(LandObjectTest, CachedAnswersGoWithARebuild)
{
    AddGroundPiece(5);
    m_land.Init();
    EXPECT_FLOAT_EQ(Height(2, 3), 5.0f);
    // Asked again at the same point, so that an answer kept from the first call is tested too.
    // After the rebuild the same point must give 5 + 10 = 15, not the kept 5.
    EXPECT_FLOAT_EQ(Height(2, 3), 5.0f);
    m_land.GetLocalMatrix() = MakeYRotation(float3(0, 10, 0), 0.0f);
    m_land.Init();
    EXPECT_FLOAT_EQ(Height(2, 3), 15.0f);
    m_land.FreeLand();
    EXPECT_EQ(Height(2, 3), kFloor);
}

TEST_F(LandObjectTest, QueriesFromTwoThreadsAgree)
{
    AddGroundPiece(5);
    m_land.Init();
    // Each thread counts its mismatches in its own variable, and the sum is read after the join,
    // so the test itself shares nothing that is written.
    auto ask = [this](float fOffset, int& nWrong) {
        for (int i = 0; i < 2000; ++i) {
            float afResult[4];
            const float x = float(i % 7) + fOffset;
            m_land.GetSurfaceAt(afResult, {x, 1.0f});
            // At z = 1 the slanted edge is at x = 9. The offset 0.25 gives x from 0.25 to 6.25,
            // always on land; 4.5 gives 4.5 to 10.5, so that thread moves between land and floor
            // while the other asks.
            const float fExpected = x <= 9.0f ? 5.0f : kFloor;
            nWrong += afResult[3] != fExpected;
            m_land.GetSurfaceAndEdgeDistance(afResult, {x, 1.0f});
            nWrong += afResult[3] != fExpected;
        }
    };
    int nWrongA = 0;
    int nWrongB = 0;
    std::thread other(ask, 4.5f, std::ref(nWrongB));
    ask(0.25f, nWrongA);
    other.join();
    EXPECT_EQ(nWrongA + nWrongB, 0);
}

TEST_F(LandObjectTest, NearLandByTheFloorOrTheCollisionGeometry)
{
    EXPECT_TRUE(m_land.IsNearLand({5000, kFloor + 20, 5000}, 25.0f));   // anywhere above a shallow floor
    EXPECT_FALSE(m_land.IsNearLand({2, 40, 3}, 25.0f));                   // no land built
    AddGroundPiece(5);
    m_land.Init();
    // 20 is 15 above the land, within the radius of 25, but 50 above the floor, so the land itself
    // has to give the answer. At height 40 the land is 35 away, which is too far.
    EXPECT_TRUE(m_land.IsNearLand({2, 20, 3}, 25.0f));
    EXPECT_FALSE(m_land.IsNearLand({2, 40, 3}, 25.0f));
    // 40 is 70 above the floor, more than the radius of 60, and the piece is hundreds of units
    // away to the side.
    EXPECT_FALSE(m_land.IsNearLand({500, 40, 500}, 60.0f));
}

TEST_F(LandObjectTest, PointsOfTheColourMapNeedTheTextureTrees)
{
    AddGroundPiece(5);
    m_land.Init();
    // The nines are marks: a search that finds nothing must leave the position as the caller set
    // it.
    float3 vcNormal(9, 9, 9);
    float3 vcPosition(9, 9, 9);
    EXPECT_EQ(m_land.GetPointAtTexCoord({0.2f, 0.3f}, vcNormal, vcPosition), CLandObject::kNotFound);
    EXPECT_EQ(vcPosition, float3(9, 9, 9));
    m_land.m_eBehaviour = CLandObject::ItemsBit;
    m_land.Init();
    ASSERT_EQ(m_land.GetPointAtTexCoord({0.2f, 0.3f}, vcNormal, vcPosition), 0);
    EXPECT_NEAR(vcPosition.x, 2.0f, 1e-5f);
    EXPECT_NEAR(vcPosition.z, 3.0f, 1e-5f);
    EXPECT_NEAR(vcPosition.y, 5.0f, 1e-5f);
    EXPECT_NEAR(vcNormal.y, 1.0f, 1e-5f);
    // 0.8 + 0.8 is more than 1, so the point is off the triangle in texture space too.
    EXPECT_EQ(m_land.GetPointAtTexCoord({0.8f, 0.8f}, vcNormal, vcPosition), CLandObject::kNotFound);
    // The colour-map anchor is the land point at the map's centre; the
    // second point (0.57, 0.57) lies off this triangle and counts as the origin.
    EXPECT_NEAR(m_land.GetColorMapAnchor().x, 5.0f, 1e-4f);
    EXPECT_NEAR(m_land.GetColorMapAnchor().y, 5.0f, 1e-4f);
    // From the anchor's 5 to the origin's 0 is -5, and times 0.07 that is -0.35.
    EXPECT_NEAR(m_land.GetColorMapStep().x, -5.0f * 0.07f, 1e-4f);
}

// Cloud shadows reach the pieces their boxes meet in the world: the land's
// matrix carries the pieces' land-space boxes there first, and only pieces
// seen in the last main pass take patches.
TEST_F(LandObjectTest, CloudShadowPatchesAttachToTheVisiblePiecesTheyMeetInTheWorld)
{
    AddGroundPiece(5);
    m_land.GetLocalMatrix() = MakeYRotation(float3(100, 0, 0), 0.0f);
    m_land.Init();
    ASSERT_TRUE(m_land.GetLandMesh());
    // No main pass runs here, so the mark it would leave on a piece it saw is set by hand.
    m_land.GetLandMesh()->MutablePieces()[0].bVisible = 1;
    struct Case {
        const char* name;
        float x, z;
        bool bAttached;
    };
    // The moved piece covers x from 100 to 110, and a patch reaches its width to each side. At 113
    // it begins at 110 and just touches, which counts as meeting; at 120 it begins at 117 and
    // misses.
    const Case cases[] = {
        {"over the moved piece", 105.0f, 5.0f, true},
        {"touching its edge", 113.0f, 5.0f, true},
        {"where the piece lies in land space", 5.0f, 5.0f, false},
        {"beside it", 120.0f, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Patches add up until they are cleared; without this, later cases would find more than
        // the one entry they expect.
        m_land.ClearCloudShadows();
        CloudShadowPatch patch;
        patch.width = 3.0f;
        patch.depth = 3.0f;
        patch.x = c.x;
        patch.z = c.z;
        m_land.AddCloudShadowPatch(patch);
        m_land.BuildCloudShadowLists();
        const CLandObject::LandPieceShadows& piece = m_land.GetPieceShadows()[0];
        EXPECT_EQ(piece.dwSkip, c.bAttached ? 0u : 1u);
        // The piece keeps an entry for a patch it doesn't meet and marks it to be skipped, so the
        // count is 1 in each case.
        ASSERT_EQ(piece.aShadows.size(), 1u);
        EXPECT_EQ(piece.aShadows[0].dwSkip, c.bAttached ? 0u : 1u);
    }
    // A piece the camera did not see takes none.
    m_land.GetLandMesh()->MutablePieces()[0].bVisible = 0;
    m_land.BuildCloudShadowLists();
    EXPECT_EQ(m_land.GetPieceShadows()[0].dwSkip, 1u);
}
