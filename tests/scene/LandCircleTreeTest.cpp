// The land's circle trees: leaf circles, parents, the greedy pairing, the
// stored sizes and the face search.
#include "scene/XLandData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

LANDFACE Face(float2 a, float2 b, float2 c)
{
    LANDFACE face;
    LANDVERTEX* corners[3] = {&face.m_Vertex0, &face.m_Vertex1, &face.m_Vertex2};
    const float2 points[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        corners[i]->m_vPosition = {points[i].x, float(i), points[i].y};
        // The texture corners are the positions halved, so both trees differ.
        corners[i]->m_vTexCoord = points[i] * 0.5f;
        corners[i]->m_dwData = uint32_t(i);
    }
    face.ComputeNormal();
    return face;
}

std::unique_ptr<LANDCIRCLENODE> Leaf(float2 centre, float fRadius)
{
    auto pLeaf = std::make_unique<LANDCIRCLENODE>();
    pLeaf->InitLeaf(Face(centre, centre, centre), LANDCIRCLENODE::Space::Position);
    pLeaf->m_fRadius = fRadius;
    pLeaf->m_fRadiusSq = fRadius * fRadius;
    return pLeaf;
}

// The brute-force answer: inside by the three edge signs (edges included).
bool Contains(const LANDFACE& face, float2 p)
{
    const float2 a = LANDCIRCLENODE::CornerOf(face.m_Vertex0, LANDCIRCLENODE::Space::Position);
    const float2 b = LANDCIRCLENODE::CornerOf(face.m_Vertex1, LANDCIRCLENODE::Space::Position);
    const float2 c = LANDCIRCLENODE::CornerOf(face.m_Vertex2, LANDCIRCLENODE::Space::Position);
    const float o = (b.x - a.x) * (b.y - c.y) - (b.x - c.x) * (b.y - a.y);
    const float e0 = (a.x - b.x) * (p.y - b.y) - (a.y - b.y) * (p.x - b.x);
    const float e1 = (b.x - c.x) * (p.y - c.y) - (b.y - c.y) * (p.x - c.x);
    const float e2 = (c.x - a.x) * (p.y - a.y) - (c.y - a.y) * (p.x - a.x);
    if (o == 0.0f)
        return false;
    return o > 0.0f ? (e0 >= 0 && e1 >= 0 && e2 >= 0) : (e0 <= 0 && e1 <= 0 && e2 <= 0);
}

void ExpectEnclosesFaces(const LANDCIRCLENODE& node, LANDCIRCLENODE::Space space)
{
    for (const LANDFACE* pFace : node.m_aFaces)
        for (const LANDVERTEX* pCorner : {&pFace->m_Vertex0, &pFace->m_Vertex1, &pFace->m_Vertex2}) {
            const float d = Length(LANDCIRCLENODE::CornerOf(*pCorner, space) - node.m_vCentre);
            EXPECT_LE(d, node.m_fRadius * (1.0f + 1e-5f) + 1e-5f);
        }
    if (!node.m_bLeaf) {
        ASSERT_TRUE(node.m_pChild0 && node.m_pChild1);
        EXPECT_EQ(node.m_aFaces.GetSize(), node.m_pChild0->m_aFaces.GetSize() + node.m_pChild1->m_aFaces.GetSize());
        ExpectEnclosesFaces(*node.m_pChild0, space);
        ExpectEnclosesFaces(*node.m_pChild1, space);
    }
}

} // namespace

TEST(LandCircleTreeTest, RecordsKeepTheirStoredSizes)
{
    // Chunk payloads: a vertex 66, a face 204 and a leaf 244 bytes with their 6-byte headers.
    LANDCIRCLENODE leaf;
    leaf.InitLeaf(Face({0, 0}, {1, 0}, {0, 1}), LANDCIRCLENODE::Space::Position);
    EXPECT_EQ(leaf.m_Face.m_Vertex0.Measure() + 6, 66u);
    EXPECT_EQ(leaf.m_Face.Measure() + 6, 204u);
    EXPECT_EQ(leaf.Measure() + 6, 244u);
}

TEST(LandCircleTreeTest, LeafCircleIsTheSmallestAroundTheTriangle)
{
    const float s = 6.0f;
    const float h = s * std::sqrt(3.0f) / 2.0f;
    struct Case {
        const char* pszName;
        float2 a, b, c;
        float2 centre;
        float fRadius;
    } cases[] = {
        {"right", {0, 0}, {4, 0}, {0, 3}, {2, 1.5f}, 2.5f},
        {"right, hypotenuse first", {4, 0}, {0, 3}, {0, 0}, {2, 1.5f}, 2.5f},
        {"obtuse", {0, 0}, {10, 0}, {1, 1}, {5, 0}, 5.0f},
        {"equilateral", {0, 0}, {s, 0}, {s / 2, h}, {s / 2, h / 3}, s / std::sqrt(3.0f)},
        {"acute", {0, 0}, {4, 0}, {1, 3}, {2, 1}, std::sqrt(5.0f)},
        {"collinear", {0, 0}, {2, 0}, {6, 0}, {3, 0}, 3.0f},
        {"one point", {5, 5}, {5, 5}, {5, 5}, {5, 5}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        LANDCIRCLENODE leaf;
        leaf.InitLeaf(Face(c.a, c.b, c.c), LANDCIRCLENODE::Space::Position);
        EXPECT_NEAR(leaf.m_vCentre.x, c.centre.x, 1e-4f);
        EXPECT_NEAR(leaf.m_vCentre.y, c.centre.y, 1e-4f);
        EXPECT_NEAR(leaf.m_fRadius, c.fRadius, 1e-4f);
        EXPECT_FLOAT_EQ(leaf.m_fRadiusSq, leaf.m_fRadius * leaf.m_fRadius);
        EXPECT_EQ(leaf.m_bLeaf, 1u);
        ASSERT_EQ(leaf.m_aFaces.GetSize(), 1u);
        EXPECT_EQ(leaf.m_aFaces[0], &leaf.m_Face);
        // The texture tree measures the texture corners (half the size here).
        LANDCIRCLENODE texLeaf;
        texLeaf.InitLeaf(Face(c.a, c.b, c.c), LANDCIRCLENODE::Space::TexCoord);
        EXPECT_NEAR(texLeaf.m_fRadius, c.fRadius / 2, 1e-4f);
    }
}

TEST(LandCircleTreeTest, ParentCircleEnclosesBothChildren)
{
    struct Case {
        float2 c0;
        float r0;
        float2 c1;
        float r1;
        float fRadius;
        float2 centre;
    } cases[] = {
        {{0, 0}, 1, {1, 0}, 5, 5, {1, 0}},      // the first inside the second
        {{1, 0}, 5, {0, 0}, 1, 5, {1, 0}},      // the second inside the first
        {{0, 0}, 1, {10, 0}, 1, 6, {5, 0}},     // apart: the circle around both
        {{0, 0}, 2, {0, 4}, 1, 3.5f, {0, 1.5f}},
        {{3, 3}, 2, {3, 3}, 2, 2, {3, 3}},      // equal circles
    };
    for (const Case& c : cases) {
        const float r = LANDCIRCLENODE::MergedRadius(c.c1, c.r1, c.c0, c.r0);
        EXPECT_FLOAT_EQ(r, c.fRadius);
        EXPECT_FLOAT_EQ(LANDCIRCLENODE::MergedRadius(c.c0, c.r0, c.c1, c.r1), r);
        LANDCIRCLENODE parent;
        parent.InitParent(Leaf(c.c0, c.r0), Leaf(c.c1, c.r1), r);
        EXPECT_NEAR(parent.m_vCentre.x, c.centre.x, 1e-5f);
        EXPECT_NEAR(parent.m_vCentre.y, c.centre.y, 1e-5f);
        EXPECT_EQ(parent.m_bLeaf, 0u);
        EXPECT_FLOAT_EQ(parent.m_fRadiusSq, r * r);
        ASSERT_EQ(parent.m_aFaces.GetSize(), 2u);
        EXPECT_EQ(parent.m_aFaces[0], &parent.m_pChild0->m_Face);
    }
}

TEST(LandCircleTreeTest, PairingJoinsEachFirstNodeWithItsNearestPartner)
{
    ARRAY<LANDFACE> faces;
    EXPECT_FALSE(LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::Position));
    faces.Add(Face({0, 0}, {1, 0}, {0, 1}));
    std::unique_ptr<LANDCIRCLENODE> pOne = LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::Position);
    ASSERT_TRUE(pOne);
    EXPECT_EQ(pOne->m_bLeaf, 1u);

    // Face 2 lies by face 0, face 1 far away: (0, 2) pair first and 1 is carried.
    faces.Add(Face({100, 0}, {101, 0}, {100, 1}));
    faces.Add(Face({2, 0}, {3, 0}, {2, 1}));
    std::unique_ptr<LANDCIRCLENODE> pRoot = LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::Position);
    ASSERT_TRUE(pRoot && !pRoot->m_bLeaf);
    ASSERT_FALSE(pRoot->m_pChild0->m_bLeaf);
    EXPECT_EQ(pRoot->m_pChild0->m_pChild0->m_Face.m_Vertex0.m_vPosition.x, 0.0f);
    EXPECT_EQ(pRoot->m_pChild0->m_pChild1->m_Face.m_Vertex0.m_vPosition.x, 2.0f);
    ASSERT_TRUE(pRoot->m_pChild1->m_bLeaf);
    EXPECT_EQ(pRoot->m_pChild1->m_Face.m_Vertex0.m_vPosition.x, 100.0f);

    // Of two equally near partners the earlier wins.
    ARRAY<LANDFACE> tie;
    tie.Add(Face({0, 0}, {1, 0}, {0, 1}));
    tie.Add(Face({5, 0}, {6, 0}, {5, 1}));
    tie.Add(Face({-5, 0}, {-4, 0}, {-5, 1}));
    pRoot = LANDCIRCLENODE::BuildTree(tie, LANDCIRCLENODE::Space::Position);
    EXPECT_EQ(pRoot->m_pChild0->m_pChild1->m_Face.m_Vertex0.m_vPosition.x, 5.0f);
}

class LandCircleTreeRandomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> where(-500.0f, 500.0f);
        std::uniform_real_distribution<float> size(-30.0f, 30.0f);
        for (int i = 0; i < 300; ++i) {
            const float2 a(where(rng), where(rng));
            m_faces.Add(Face(a, a + float2(size(rng), size(rng)), a + float2(size(rng), size(rng))));
        }
    }
    ARRAY<LANDFACE> m_faces;
};

TEST_F(LandCircleTreeRandomTest, EveryNodeEnclosesItsFacesInBothSpaces)
{
    for (auto space : {LANDCIRCLENODE::Space::Position, LANDCIRCLENODE::Space::TexCoord}) {
        std::unique_ptr<LANDCIRCLENODE> pRoot = LANDCIRCLENODE::BuildTree(m_faces, space);
        ASSERT_TRUE(pRoot);
        EXPECT_EQ(pRoot->m_aFaces.GetSize(), m_faces.GetSize());
        ExpectEnclosesFaces(*pRoot, space);
    }
}

TEST_F(LandCircleTreeRandomTest, SearchFindsTheFirstFaceHoldingThePoint)
{
    std::unique_ptr<LANDCIRCLENODE> pRoot = LANDCIRCLENODE::BuildTree(m_faces, LANDCIRCLENODE::Space::Position);
    std::unique_ptr<LANDCIRCLENODE> pTexRoot = LANDCIRCLENODE::BuildTree(m_faces, LANDCIRCLENODE::Space::TexCoord);
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> where(-520.0f, 520.0f);
    int nCornerMisses = 0;
    for (int i = 0; i < 2000; ++i) {
        // Half the points are corners and edge midpoints, which count as inside.
        float2 p(where(rng), where(rng));
        if (i % 2) {
            const LANDFACE& face = m_faces[uint32_t(i / 2) % m_faces.GetSize()];
            const float3 a = face.m_Vertex0.m_vPosition;
            const float3 b = face.m_Vertex1.m_vPosition;
            p = (i % 4 == 1) ? float2(a.x, a.z) : float2((a.x + b.x) / 2, (a.z + b.z) / 2);
        }
        const LANDFACE* pExpected = nullptr;
        for (const LANDFACE* pFace : pRoot->m_aFaces)
            if (Contains(*pFace, p)) {
                pExpected = pFace;
                break;
            }
        const LANDCIRCLENODE* pFound = pRoot->FindFace(p);
        ASSERT_EQ(pFound ? &pFound->m_Face : nullptr, pExpected) << p.x << ", " << p.y;
        nCornerMisses += (i % 4 == 1) && !pFound;
        // The texture tree answers the same face at half the coordinates.
        const LANDCIRCLENODE* pByTex = pTexRoot->FindFaceByTexCoord(p * 0.5f);
        EXPECT_EQ(pByTex != nullptr, pFound != nullptr);
    }
    // A corner lies exactly on its face's edges.
    EXPECT_EQ(nCornerMisses, 0);
}

TEST(LandCircleTreeTest, SearchCountsEdgesAndCornersInsideAndSkipsFlatFaces)
{
    ARRAY<LANDFACE> faces;
    faces.Add(Face({0, 0}, {10, 0}, {0, 10}));
    faces.Add(Face({20, 0}, {30, 0}, {40, 0}));   // no area
    std::unique_ptr<LANDCIRCLENODE> pRoot = LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::Position);
    for (float2 p : {float2(0, 0), float2(10, 0), float2(0, 10), float2(5, 5), float2(5, 0), float2(2, 3)})
        EXPECT_TRUE(pRoot->FindFace(p)) << p.x << ", " << p.y;
    for (float2 p : {float2(5.01f, 5.01f), float2(-0.01f, 1), float2(25, 0), float2(200, 200)})
        EXPECT_FALSE(pRoot->FindFace(p)) << p.x << ", " << p.y;
}

TEST(LandCircleTreeTest, BuiltTreesReadBackWhole)
{
    ARRAY<LANDFACE> faces;
    for (int i = 0; i < 7; ++i)
        faces.Add(Face({float(i * 3), 0}, {float(i * 3 + 2), 1}, {float(i * 3), 4}));
    XLandData land;
    land.m_bHasLand = 1;
    land.m_pFirstTree = LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::Position);
    land.m_pSecondTree = LANDCIRCLENODE::BuildTree(faces, LANDCIRCLENODE::Space::TexCoord);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(land.SaveToMemory(bytes));
    XLandData read;
    ASSERT_EQ(read.ReadFromMemory(bytes.data(), bytes.size()), VQStruct::ReadResult::Ok);
    for (auto [pBuilt, pRead] : {std::pair{land.m_pFirstTree.get(), read.m_pFirstTree.get()},
                                 std::pair{land.m_pSecondTree.get(), read.m_pSecondTree.get()}}) {
        ASSERT_TRUE(pRead);
        EXPECT_EQ(pRead->m_fRadius, pBuilt->m_fRadius);
        EXPECT_EQ(pRead->m_vCentre, pBuilt->m_vCentre);
        ASSERT_EQ(pRead->m_aFaces.GetSize(), pBuilt->m_aFaces.GetSize());
        for (uint32_t i = 0; i < pRead->m_aFaces.GetSize(); ++i) {
            EXPECT_EQ(pRead->m_aFaces[i]->m_Vertex1.m_vPosition, pBuilt->m_aFaces[i]->m_Vertex1.m_vPosition);
            EXPECT_EQ(pRead->m_aFaces[i]->m_Vertex2.m_dwData, 2u);
            EXPECT_EQ(pRead->m_aFaces[i]->m_vNormal, pBuilt->m_aFaces[i]->m_vNormal);
        }
    }
    std::vector<uint8_t> again;
    ASSERT_TRUE(read.SaveToMemory(again));
    EXPECT_EQ(again, bytes);
}
