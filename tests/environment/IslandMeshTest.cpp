// The island mesh's reading of its file: the vegetation map through three
// textured points, the terrain's subset roles and the objects of a mesh.
#include "environment/CIslandMesh.h"
#include "environment/IslandDesc.h"
#include "environment/IslandVegetationMap.h"
#include "scene/XMesh.h"

#include "LevelLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using testsupport::LevelLog;

// One vertex as the tests write it. AddIslandSubset copies the two members separately, so padding
// inside the struct would not reach the stream.
struct IslandCorner {
    float3 position;
    float2 uv;
};

// A subset of corners with a position and texture-coordinate stream.
XSubset& AddIslandSubset(XLevel& level, const char* pszName, const std::vector<IslandCorner>& corners)
{
    // The subset's name also names its texture, so "trees" gets "trees.dds", which the vegetation
    // test later expects back. The plain "lit" material is a marker: a subset still holding it
    // after the read was left alone.
    XSubset& subset = *level.m_aSubsets.AddNew();
    subset.m_sName = pszName;
    subset.m_sMaterial = "lit";
    subset.m_aTextures.Add(StringA((std::string(pszName) + ".dds").c_str()));
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    // The order and sizes declared here must agree with the copies below: 12 bytes of position at
    // offset 0 of the vertex, then 8 bytes of texture coordinate at offset 12.
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    stream.AddElement(XVertexStream::TexCoord, 0, XVertexStream::Float2, 8);
    for (const IslandCorner& c : corners) {
        // The old size is taken before the stream grows, because it is the byte offset where the
        // new vertex begins.
        const uint32_t at = stream.m_aData.GetSize();
        stream.m_aData.SetSize(at + stream.m_wStride, true);
        std::memcpy(stream.m_aData.GetData() + at, &c.position, 12);
        std::memcpy(stream.m_aData.GetData() + at + 12, &c.uv, 8);
        // Corners are not shared: the index is the vertex count before it goes up, so three
        // corners give the indices 0, 1, 2 and a count of 3.
        subset.m_aIndices.Add(subset.m_nVertexCount++);
    }
    return subset;
}

XLevel& AddIslandLevel(XMesh& mesh, const char* pszName)
{
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = pszName;
    return level;
}

// A level right triangle at height 5 with legs of 10 along x and z, so u = x / 10 and v = z / 10.
const std::vector<IslandCorner> kIslandTriangle = {{{0, 5, 0}, {0, 0}}, {{10, 5, 0}, {1, 0}}, {{0, 5, 10}, {0, 1}}};

// Applies the map's six factors to a point of the ground plane: a, b, c give u and d, e, f give v.
// The tests' float2 points carry z in their y member, hence the calls with p.y.
float2 MapIslandPoint(const IslandVegetationMap& map, float x, float z)
{
    return {map.a * x + map.b * z + map.c, map.d * x + map.e * z + map.f};
}

} // namespace

TEST(IslandVegetationMap, PassesThroughItsThreePointsAndTheirTextureCoordinates)
{
    // Points are pairs of x and z, each matched by index with its texture coordinate.
    struct Case {
        float2 p[3];
        float2 uv[3];
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {1, 0}, {0, 1}}},
        {{{-50, 20}, {30, -40}, {80, 90}}, {{0.25f, 0.5f}, {0.75f, 0.25f}, {0.5f, 0.75f}}},
        // Turned a quarter and mirrored: u runs along z, v against x.
        {{{100, 100}, {100, 200}, {0, 100}}, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        const IslandVegetationMap map = IslandVegetationMap::FromTriangle(c.p, c.uv);
        for (int i = 0; i < 3; ++i) {
            const float2 uv = MapIslandPoint(map, c.p[i].x, c.p[i].y);
            EXPECT_NEAR(uv.x, c.uv[i].x, 1e-4f) << i;
            EXPECT_NEAR(uv.y, c.uv[i].y, 1e-4f) << i;
        }
        // The rectangle's corners map to the texture bounds, which hold 0.
        const float2 origin = MapIslandPoint(map, map.vcOrigin.x, map.vcOrigin.y);
        // The origin is checked through the map because it differs from case to case. In the
        // turned case u = (z - 100) / 100 and v = (100 - x) / 100, so both are 0 at x = 100, z =
        // 100.
        EXPECT_NEAR(origin.x, 0.0f, 1e-4f);
        EXPECT_NEAR(origin.y, 0.0f, 1e-4f);
    }
}

TEST(IslandVegetationMap, PointsOnOneLineGiveZeros)
{
    // With edges (5, 5) and (10, 10) the determinant is 5 * 10 - 5 * 10 = 0, so the three points
    // fix no single map. The comparison is exact: the result has to be plain zeros, not large or
    // undefined numbers from a division by nothing.
    const float2 p[3] = {{0, 0}, {5, 5}, {10, 10}};
    const float2 uv[3] = {{0.1f, 0.2f}, {0.5f, 0.6f}, {0.9f, 1.0f}};
    const IslandVegetationMap map = IslandVegetationMap::FromTriangle(p, uv);
    for (float k : {map.a, map.b, map.c, map.d, map.e, map.f, map.vcOrigin.x, map.vcOrigin.y, map.vcUEdge.x,
                    map.vcUEdge.y, map.vcVEdge.x, map.vcVEdge.y})
        EXPECT_EQ(k, 0.0f);
}

// Texture coordinates all in [0.25, 0.75]: the rectangle starts where u
// and v are 0 and its edges reach 0.75.
TEST(IslandVegetationMap, RectangleStartsAtZeroAndCoversUpToTheLargestCoordinate)
{
    // u = x / 100, v = z / 100 over the points.
    const float2 p[3] = {{25, 25}, {75, 25}, {25, 75}};
    const float2 uv[3] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}};
    const IslandVegetationMap map = IslandVegetationMap::FromTriangle(p, uv);
    EXPECT_NEAR(map.vcOrigin.x, 0.0f, 1e-3f);
    EXPECT_NEAR(map.vcOrigin.y, 0.0f, 1e-3f);
    // The edge runs from u = 0 to the largest u, 0.75, which is 75 along x. It is not the 50
    // between the points themselves.
    EXPECT_NEAR(map.vcUEdge.x, 75.0f, 1e-3f);
    EXPECT_NEAR(map.vcUEdge.y, 0.0f, 1e-3f);
    EXPECT_NEAR(map.vcVEdge.x, 0.0f, 1e-3f);
    EXPECT_NEAR(map.vcVEdge.y, 75.0f, 1e-3f);
}

TEST(IslandMesh, SubsetRolesGoByTheFirstFourLettersInAnyCaseAndTheFirstWins)
{
    // Builds subsets that have a name and nothing else, which is enough for a search by role.
    const auto subsets = [](std::initializer_list<const char*> names) {
        ARRAY<GameObjectSubset> out;
        for (const char* pszName : names)
            out.AddNew()->m_sName = pszName;
        return out;
    };
    struct Case {
        std::initializer_list<const char*> names;
        const char* pszRole;
        int32_t nExpected;
    };
    // The expected number is the index of the subset, or -1 for no match. "mai" is too short,
    // while "xmain" and "domain" hold the letters but do not begin with them. "MaInLand" beats the
    // exact "main" because it comes earlier.
    const Case cases[] = {
        {{"foam", "MAIN_terrain", "main"}, "main", 1},
        {{"MaInLand", "main"}, "main", 0},
        {{"mai", "xmain", "domain"}, "main", -1},
        {{"Bottom", "bott"}, "bott", 0},
        {{"main", "FOAMY"}, "foam", 1},
        {{}, "main", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIslandMesh::FindSubsetByRole(subsets(c.names), c.pszRole), c.nExpected) << c.pszRole;
}

TEST(IslandMesh, ReadsTheTerrainObjectsMaterialsAndTheVegetationPolygon)
{
    XMesh mesh;
    // This object has a subset named "main" too, but the object's own name does not mark it as
    // terrain, so its material must survive the read.
    XLevel& other = AddIslandLevel(mesh, "COLL");
    AddIslandSubset(other, "main", kIslandTriangle);
    // The object's name may have other letters round MAIN, unlike a subset's role, which has to
    // stand at the start of the name.
    XLevel& terrain = AddIslandLevel(mesh, "xMAINx");
    AddIslandSubset(terrain, "foam", kIslandTriangle);
    AddIslandSubset(terrain, "MAIN_hill", kIslandTriangle);
    AddIslandSubset(terrain, "main_second", kIslandTriangle);
    AddIslandSubset(terrain, "Bottom", kIslandTriangle);
    XLevel& trees = AddIslandLevel(mesh, "TREE01");
    AddIslandSubset(trees, "trees", {{{-10, 0, -10}, {0.25f, 0.25f}}, {{10, 0, -10}, {0.75f, 0.25f}},
                               {{-10, 0, 10}, {0.25f, 0.75f}}});

    IslandDesc desc;
    CIslandMesh island(desc);
    // The read changes the materials in the mesh it is given, so the checks look at the mesh
    // itself. Only the first "main" subset and the "bott" one are switched; the foam and the
    // second "main" keep theirs.
    EXPECT_TRUE(island.ReadIslandObjects(mesh));
    EXPECT_EQ(terrain.m_aSubsets[0].m_sMaterial, "lit");
    EXPECT_EQ(terrain.m_aSubsets[1].m_sMaterial, "\\Environment\\IslandBlend");
    EXPECT_EQ(terrain.m_aSubsets[2].m_sMaterial, "lit");
    EXPECT_EQ(terrain.m_aSubsets[3].m_sMaterial, "\\Environment\\IslandFloor");
    EXPECT_EQ(other.m_aSubsets[0].m_sMaterial, "lit");
    ASSERT_TRUE(island.HasVegetation());
    EXPECT_EQ(island.GetVegetationTexture(), "trees.dds");
    const IslandVegetationMap& map = island.GetVegetationMap();
    // The polygon gives u = x / 40 + 0.5 and v = z / 40 + 0.5: x = -10 yields 0.25 and x = 10
    // yields 0.75, so the middle falls on 0.5.
    const float2 centre = MapIslandPoint(map, 0.0f, 0.0f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
}

// A vegetation polygon of fewer than three corners is not read past its
// end: the island gets no vegetation map; a mesh without a terrain object
// says so.
TEST(IslandMesh, ShortVegetationPolygonAndMissingTerrainAreRefused)
{
    XMesh mesh;
    AddIslandLevel(mesh, "TREE");
    // Two corners are one too few for FromTriangle, which takes three points.
    AddIslandSubset(mesh.m_aLevels[0], "trees", {kIslandTriangle[0], kIslandTriangle[1]});
    LevelLog log;
    IslandDesc desc;
    CIslandMesh island(desc);
    // False is the answer to the missing terrain object; the short polygon shows in the log and in
    // the absent map.
    EXPECT_FALSE(island.ReadIslandObjects(mesh));
    EXPECT_FALSE(island.HasVegetation());
    EXPECT_EQ(island.GetVegetationMap().a, 0.0f);
    EXPECT_GE(log.Count("vegetation polygon needs three corners"), 1);
    // Without a mesh file the island mesh is empty and says which file.
    EXPECT_EQ(island.GetMesh(), nullptr);
    // The same -1 that FindSubsetByRole gives for no match, so callers must test it before using
    // it as an index.
    EXPECT_EQ(island.GetMainSubset(), -1);
}
