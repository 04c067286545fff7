// The island tree field: its fixed jitter tables, the tree counts a map
// byte grants, the patch grid over the vegetation rectangle, the heights
// stored per tree, and how a layer's array is filled from it.
#include "environment/IslandTrees.h"
#include "environment/TreeField.h"
#include "environment/TreeImpostor.h"
#include "environment/TreeLayerDraw.h"
#include "environment/TreeMesh.h"
#include "config/ICamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A square rectangle of the given edge from (x0, z0), u along x and v along z.
IslandVegetationMap SquareMap(float fEdge, float x0 = 0.0f, float z0 = 0.0f)
{
    IslandVegetationMap map;
    map.a = 1.0f / fEdge;
    map.c = -x0 / fEdge;
    map.e = 1.0f / fEdge;
    map.f = -z0 / fEdge;
    map.vcOrigin = float2(x0, z0);
    map.vcUEdge = float2(fEdge, 0.0f);
    map.vcVEdge = float2(0.0f, fEdge);
    return map;
}

// An N × N map whose texels all hold the two bytes (blue, green).
std::vector<uint8_t> UniformMap(uint32_t n, uint8_t blue, uint8_t green)
{
    std::vector<uint8_t> bgra(size_t(n) * n * 4, 0);
    for (size_t t = 0; t < size_t(n) * n; ++t) {
        bgra[t * 4] = blue;
        bgra[t * 4 + 1] = green;
    }
    return bgra;
}

class TestCamera : public ICamera {
public:
    explicit TestCamera(bool bSees) : m_bSees(bSees) {}
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    int32_t IsSphereVisibleRelative(const float3&, float) const override { return m_bSees ? 0 : -1; }

private:
    bool m_bSees;
};

} // namespace

TEST(TreeField, JitterTablesFollowTheFixedSequenceAcrossBothLayers)
{
    // At a patch size of 511 an entry is the sequence's raw pair.
    const IslandVegetationMap map = SquareMap(1022.0f);
    const TreeField field(511.0f, &map);
    struct Golden {
        int layer;
        uint32_t index;
        float2 entry;
    };
    const Golden golden[] = {{0, 0, {356, 464}}, {0, 1, {347, 427}}, {0, 2, {390, 138}}, {0, 3, {469, 413}},
                             {0, 255, {241, 9}}, {1, 0, {100, 208}}, {1, 1, {91, 171}}, {1, 255, {497, 265}}};
    for (const Golden& g : golden) {
        EXPECT_NEAR(field.GetJitter(g.layer)[g.index].x, g.entry.x, 1e-3f) << g.layer << "/" << g.index;
        EXPECT_NEAR(field.GetJitter(g.layer)[g.index].y, g.entry.y, 1e-3f) << g.layer << "/" << g.index;
    }
    // Scaled by the patch size over 511.
    const TreeField small(40.0f, &map);
    EXPECT_NEAR(small.GetJitter(0)[0].x, 356.0f * 40.0f / 511.0f, 1e-4f);
}

TEST(TreeField, AMapByteGrantsUpToFifteenTreesScaledByThePatchSizeUpToForty)
{
    struct Case {
        uint8_t byte;
        float fPatch;
        uint32_t nTrees;
    };
    const Case cases[] = {{0, 40, 0},   {15, 40, 0},   {16, 40, 1},   {100, 40, 6}, {255, 40, 15},
                          {255, 50, 15}, {16, 50, 1},   {255, 20, 7},  {200, 20, 6}, {255, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TreeField::TreesForByte(c.byte, c.fPatch), c.nTrees) << int(c.byte) << " at " << c.fPatch;
}

// A 100 × 100 rectangle in patches of 50: counts from the map, jitter
// blocks from the fixed sequence running on from layer 0 into layer 1.
TEST(TreeField, PatchesTakeTheirCountsFromTheMapAndTheirBlocksFromTheSequence)
{
    const IslandVegetationMap map = SquareMap(100.0f, -50.0f, 20.0f);
    TreeField field(50.0f, &map);
    ASSERT_EQ(field.GetPatchCountU(), 2);
    ASSERT_EQ(field.GetPatchCountV(), 2);
    // Texel (x, y) of a 2 × 2 map belongs to patch (x, y).
    std::vector<uint8_t> bgra = UniformMap(2, 0, 0);
    const uint8_t blue[4] = {255, 16, 0, 100}, green[4] = {0, 255, 255, 255};
    for (int t = 0; t < 4; ++t) {
        bgra[size_t(t) * 4] = blue[t];
        bgra[size_t(t) * 4 + 1] = green[t];
    }
    field.Plant(bgra.data(), 2, [](float, float) { return 3.0f; });
    const uint32_t blocks[2][4] = {{2, 7, 8, 5}, {14, 3, 0, 0}};
    const uint32_t counts[2][4] = {{15, 1, 0, 6}, {0, 15, 15, 15}};
    for (int layer = 0; layer < 2; ++layer)
        for (int32_t p = 0; p < 4; ++p) {
            const TREEPATCH& patch = field.GetPatch(layer, p % 2, p / 2);
            EXPECT_EQ(patch.Count(), counts[layer][p]) << layer << "/" << p;
            if (layer == 0 || p < 2)
                EXPECT_EQ(patch.Block(), blocks[layer][p]) << layer << "/" << p;
        }
    EXPECT_EQ(field.PatchOrigin(1, 1), float2(0.0f, 70.0f));
}

// Heights are measured once and kept as bytes between the patch's lowest
// and highest ground; flat ground puts every tree at its lowest height.
TEST(TreeField, TreesStandOnTheGroundMeasuredAtLoad)
{
    const IslandVegetationMap map = SquareMap(80.0f);
    const std::vector<uint8_t> bgra = UniformMap(4, 255, 255);
    struct Case {
        const char* pszName;
        TreeField::GroundHeight ground;
        float fTolerance;
    };
    const Case cases[] = {{"slope", [](float x, float z) { return 0.5f * x + 0.25f * z; }, 20.0f / 255.0f},
                          {"flat", [](float, float) { return 12.0f; }, 0.0f},
                          {"almost flat", [](float x, float) { return 12.0f + x * 0.0001f; }, 0.01f}};
    for (const Case& c : cases) {
        TreeField field(20.0f, &map);
        field.Plant(bgra.data(), 4, c.ground);
        float afTrees[15 * 3];
        for (int layer = 0; layer < 2; ++layer) {
            const uint32_t n = field.EmitInstances(afTrees, layer, 2, 1);
            ASSERT_EQ(n, 7u) << c.pszName;
            const TREEPATCH& patch = field.GetPatch(layer, 2, 1);
            for (uint32_t t = 0; t < n; ++t) {
                const float x = afTrees[t * 3], y = afTrees[t * 3 + 1], z = afTrees[t * 3 + 2];
                EXPECT_GE(x, 40.0f) << c.pszName;
                EXPECT_LE(x, 60.0f) << c.pszName;
                EXPECT_GE(z, 20.0f) << c.pszName;
                EXPECT_LE(z, 40.0f) << c.pszName;
                EXPECT_NEAR(y, c.ground(x, z), c.fTolerance + 1e-4f) << c.pszName << " tree " << t;
                EXPECT_GE(y, patch.fLowest) << c.pszName;
            }
            if (c.fTolerance <= 0.01f)
                for (uint32_t t = 0; t < n; ++t)
                    EXPECT_EQ(afTrees[t * 3 + 1], patch.fLowest) << c.pszName << ": at the lowest height";
        }
    }
}

TEST(TreeField, APointFindsItsPatchClampedToTheRectangle)
{
    const IslandVegetationMap map = SquareMap(100.0f, 0.0f, 0.0f);
    const TreeField field(25.0f, &map);
    struct Case {
        float x, z;
        int32_t i, j;
    };
    const Case cases[] = {{10, 10, 0, 0}, {60, 30, 2, 1}, {-500, 60, 0, 2}, {99, 400, 3, 4}};
    for (const Case& c : cases) {
        int32_t i = -9, j = -9;
        EXPECT_TRUE(field.WorldToPatch(c.x, c.z, i, j));
        EXPECT_EQ(i, c.i) << c.x << ", " << c.z;
        EXPECT_EQ(j, c.j) << c.x << ", " << c.z;
    }
    // No mesh, or no grid: no patch, and nothing emitted.
    const TreeField bare(25.0f, nullptr);
    int32_t i = 0, j = 0;
    EXPECT_FALSE(bare.WorldToPatch(10, 10, i, j));
    EXPECT_EQ(i, -1);
    IslandVegetationMap line = map;
    line.vcVEdge = float2();
    EXPECT_FALSE(TreeField(25.0f, &line).WorldToPatch(10, 10, i, j));
    float afTrees[45];
    EXPECT_EQ(bare.EmitInstances(afTrees, 0, 0, 0), 0u);
}

// However small the patch, the grid stays bounded.
TEST(TreeField, ATinyPatchSizeKeepsTheGridBounded)
{
    const IslandVegetationMap map = SquareMap(1000.0f);
    const TreeField field(0.0001f, &map);
    EXPECT_EQ(field.GetPatchCountU(), TreeField::kMaxPatchesPerEdge);
    EXPECT_EQ(field.GetPatchCountV(), TreeField::kMaxPatchesPerEdge);
}

TEST(TreeField, TwoIslandsWithOneMapShareOnePattern)
{
    const IslandVegetationMap mapA = SquareMap(100.0f), mapB = SquareMap(100.0f, 500.0f, -300.0f);
    const std::vector<uint8_t> bgra = UniformMap(8, 200, 120);
    TreeField a(20.0f, &mapA), b(20.0f, &mapB);
    a.Plant(bgra.data(), 8, [](float, float) { return 1.0f; });
    b.Plant(bgra.data(), 8, [](float, float) { return 1.0f; });
    float afA[45], afB[45];
    for (int layer = 0; layer < 2; ++layer)
        for (int32_t j = 0; j < 5; ++j)
            for (int32_t i = 0; i < 5; ++i) {
                EXPECT_EQ(a.GetPatch(layer, i, j).info, b.GetPatch(layer, i, j).info);
                const uint32_t n = a.EmitInstances(afA, layer, i, j);
                ASSERT_EQ(b.EmitInstances(afB, layer, i, j), n);
                for (uint32_t t = 0; t < n; ++t) {
                    EXPECT_FLOAT_EQ(afB[t * 3] - afA[t * 3], 500.0f);
                    EXPECT_FLOAT_EQ(afB[t * 3 + 2] - afA[t * 3 + 2], -300.0f);
                }
            }
}

// A row stops at the patch that would fill the array; later rows still add
// patches that fit, and the array never fills to its last place.
TEST(IslandTrees, ARowEndsAtCapacityWhileLaterRowsAddWhatFits)
{
    const IslandVegetationMap map = SquareMap(2000.0f);
    TreeField field(40.0f, &map);
    ASSERT_EQ(field.GetPatchCountU(), 50);
    // Rows 0 to 43 full (15 trees), row 44 one tree a patch, the rest none.
    std::vector<uint8_t> bgra = UniformMap(50, 0, 0);
    for (uint32_t y = 0; y < 45; ++y)
        for (uint32_t x = 0; x < 50; ++x)
            bgra[(size_t(y) * 50 + x) * 4] = y < 44 ? 255 : 16;
    field.Plant(bgra.data(), 50, [](float, float) { return 0.0f; });
    TreeLayerDraw draw;
    draw.Init("", "");
    ASSERT_EQ(draw.GetInstanceCapacity(), TreeLayerDraw::kCapacity);
    TestCamera sees(true), blind(false);
    EXPECT_EQ(IslandTrees::CollectVisible(field, 0, draw, sees, 0, 50, 0, 50), TreeLayerDraw::kCapacity - 1);
    EXPECT_EQ(IslandTrees::CollectVisible(field, 0, draw, sees, 0, 50, 44, 45), 50u) << "one row of single trees";
    EXPECT_EQ(IslandTrees::CollectVisible(field, 0, draw, blind, 0, 50, 0, 50), 0u);
}

// An upload keeps at most the capacity; nothing uploaded draws nothing.
TEST(TreeLayerDraw, UploadsAreCappedAtTheCapacity)
{
    TreeLayerDraw draw;
    EXPECT_EQ(draw.GetInstanceCapacity(), 0u) << "no array before it is set up";
    draw.UploadInstances(10);
    EXPECT_EQ(draw.GetInstanceCount(), 0u);
    draw.Init("", "");
    draw.UploadInstances(40000);
    EXPECT_EQ(draw.GetInstanceCount(), TreeLayerDraw::kCapacity);
    draw.UploadInstances(0);
    EXPECT_EQ(draw.GetInstanceCount(), 0u);
    EXPECT_NE(draw.GetImpostor(), nullptr);
    EXPECT_FALSE(draw.GetImpostor()->HasPass()) << "no branch to draw";
}

// The branch seen from straight behind along +z: the crown's centre at the
// middle of the target, 6 units out at its edges, and depth 16 ahead.
TEST(TreeMesh, TheBranchTransformLooksAlongTheCamerasDirection)
{
    const float4x4 wvp = TreeMesh::BuildBranchTransform({0, 0, 1}, {0, 1, 0});
    struct Case {
        float3 p;
        float4 expected;
    };
    const float fDepth = 16.0f / 30.0f - 1.0f / 15.0f;
    const Case cases[] = {{{0, 6, 0}, {0, 0, fDepth, 1}},
                          {{0, 12, 0}, {0, 1, fDepth, 1}},
                          {{6, 6, 0}, {-1, 0, fDepth, 1}},
                          {{0, 6, 15}, {0, 0, 31.0f / 30.0f - 1.0f / 15.0f, 1}}};
    for (const Case& c : cases) {
        const float4 q = Transform(float4(c.p.x, c.p.y, c.p.z, 1.0f), wvp);
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-5f);
        EXPECT_NEAR(q.w, c.expected.w, 1e-5f);
    }
    // The fourth column stays (0, 0, 0, 1) for any direction.
    const float4x4 side = TreeMesh::BuildBranchTransform({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(side.m[3][3], 1.0f);
    EXPECT_EQ(side.m[0][3], 0.0f);
}
