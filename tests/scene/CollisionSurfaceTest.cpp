/*
 * Tests the collision surface of a mesh from the bottom up: bounding spheres and their merging,
 * single ray, sphere and box tests, then the welded mesh with its sphere tree. Most tests turn
 * plain corner lists into an XLevel, construct a CCollisionSurface from it and look at its public
 * arrays or query it. Others go through the stored form, XCollisionSurface, which is written by
 * Store and read by a second constructor. The patch tests depend on state outside any surface:
 * CCollisionSurface::Patch() carries the radius into CollectPatch and the triangles out, so the
 * radius has to be set before the call.
 */
#include "scene/CCollisionSurface.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/SphereLeaf.h"
#include "scene/XLevel.h"
#include "scene/XMesh.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <functional>
#include <set>

namespace scenetest {
namespace {

constexpr float kTol = 1e-5f;

// Triangles face where (C - A) x (B - A) points: rays from that side hit.
// A level whose single subset holds the given triangles (positions only,
// normal up, no colour), one vertex per corner.
XLevel TriangleLevel(const std::vector<float3>& corners, const std::vector<uint32_t>& indices = {})
{
    XLevel level;
    level.m_sName = "COLL";
    XSubset& subset = *level.m_aSubsets.AddNew();
    subset.m_sName = "hull";
    XVertexStream& s = *subset.m_aStreams.AddNew();
    s.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    s.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    subset.m_nVertexCount = uint32_t(corners.size());
    // Each vertex takes 24 bytes, the position at offset 0 and the normal at 12, matching the two
    // elements declared above. The copies below rely on float3 being three packed floats.
    s.m_aData.SetSize(subset.m_nVertexCount * 24);
    for (uint32_t i = 0; i < corners.size(); ++i) {
        const float3 up(0, 1, 0);
        std::memcpy(s.m_aData.GetData() + i * 24, &corners[i], 12);
        std::memcpy(s.m_aData.GetData() + i * 24 + 12, &up, 12);
    }
    // Without indices every three corners in a row form a triangle of their own. Shared corners
    // then appear as repeated positions, and it is left to the surface to weld them.
    if (indices.empty())
        for (uint32_t i = 0; i < corners.size(); ++i)
            subset.m_aIndices.Add(i);
    else
        for (uint32_t i : indices)
            subset.m_aIndices.Add(i);
    return level;
}

// The eight corners of the unit cube, twelve triangles facing out (their
// plane normal (C - A) x (B - A) points outwards).
XLevel CubeLevel()
{
    const std::vector<float3> p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const std::vector<uint32_t> quads = {0, 3, 2, 1, 4, 5, 6, 7, 0, 4, 7, 3, 1, 2, 6, 5, 3, 7, 6, 2, 0, 1, 5, 4};
    std::vector<uint32_t> indices;
    // Each quad a b c d becomes the triangles a c b and a d c. The first, 0 3 2 1, gives 0 2 3 and
    // 0 1 2; for 0 2 3 the product (C - A) x (B - A) is (0, 0, -1), which points out of the face
    // at z = 0.
    for (size_t q = 0; q < quads.size(); q += 4)
        for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u})
            indices.push_back(quads[q + k]);
    XLevel level = TriangleLevel(p, indices);
    // One normal for every corner, so the cube's corners weld across faces.
    return level;
}

TEST(CollisionSurfaceTest, LeafSpheresOfRightAndEquilateralTriangles)
{
    // A right triangle's sphere is centred on the middle of its hypotenuse: sides 3, 4 and 5 give
    // the centre (2, 1.5) and the radius 2.5.
    const auto right = SphereLeaf::FromTriangle({0, 0, 0}, {4, 0, 0}, {0, 3, 0}, 7);
    EXPECT_EQ(right->m_nTriangle, 7u);
    EXPECT_NEAR(right->m_fRadius, 2.5f, kTol);
    EXPECT_NEAR(right->m_vCentre.x, 2.0f, kTol);
    EXPECT_NEAR(right->m_vCentre.y, 1.5f, kTol);
    EXPECT_NEAR(right->m_fRadiusSq, 6.25f, 1e-4f);
    const float h = std::sqrt(3.0f);
    // With side 2 the height is sqrt(3). The centre lies a third of the way up, at 0.577, and the
    // radius is the other two thirds, 2 / sqrt(3) = 1.155.
    const auto equilateral = SphereLeaf::FromTriangle({0, 0, 0}, {2, 0, 0}, {1, h, 0}, 0);
    EXPECT_NEAR(equilateral->m_fRadius, 2.0f / h, kTol);
    EXPECT_NEAR(equilateral->m_vCentre.x, 1.0f, kTol);
    EXPECT_NEAR(equilateral->m_vCentre.y, h / 3.0f, kTol);
}

TEST(CollisionSurfaceTest, MergedSpheres)
{
    struct Case {
        float3 a;
        float ra;
        float3 b;
        float rb;
        float3 centre;
        float radius;
    };
    // Spheres that lie apart get the radius (distance + ra + rb) / 2, here (4 + 1 + 1) / 2 = 3,
    // and span x from -1 to 5. When one holds the other, the larger comes back unchanged, and both
    // argument orders are tried. Coincident centres have no direction between them, so they need a
    // case of their own.
    const Case cases[] = {
        {{1, 1, 1}, 1, {1, 1, 1}, 3, {1, 1, 1}, 3},      // coincident: a's centre, the larger radius
        {{0, 0, 0}, 1, {0.5f, 0, 0}, 5, {0.5f, 0, 0}, 5},  // a inside b
        {{0.5f, 0, 0}, 5, {0, 0, 0}, 1, {0.5f, 0, 0}, 5},  // b inside a
        {{4, 0, 0}, 1, {0, 0, 0}, 1, {2, 0, 0}, 3},      // apart
    };
    for (const Case& c : cases) {
        float3 centre;
        float radius;
        MergeSpheres(c.a, c.ra, c.b, c.rb, centre, radius);
        EXPECT_NEAR(radius, c.radius, kTol);
        EXPECT_NEAR(Length(centre - c.centre), 0.0f, kTol);
    }
}

TEST(CollisionSurfaceTest, TreesOverOneAndThreeTriangles)
{
    CCollisionSurface one(TriangleLevel({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}));
    // A single triangle needs no inner node: the root itself is the leaf.
    ASSERT_TRUE(one.m_pSphereTree);
    EXPECT_TRUE(one.m_pSphereTree->IsLeaf());
    // Two close triangles pair; the far third is carried up and joins at the root.
    CCollisionSurface three(TriangleLevel({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {50, 0, 0}, {50, 0, 1}, {51, 0, 0},
                                           {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}));
    const SphereNode& root = *three.m_pSphereTree;
    ASSERT_FALSE(root.IsLeaf());
    EXPECT_FALSE(root.m_pChild0->IsLeaf());
    // Leaves name triangles by their place in the index list. Numbers 0 and 2 lie at the origin
    // and pair up although 1, at x = 50, comes between them.
    EXPECT_EQ(root.m_pChild0->m_pChild0->GetTriangle(), 0);
    EXPECT_EQ(root.m_pChild0->m_pChild1->GetTriangle(), 2);
    EXPECT_EQ(root.m_pChild1->GetTriangle(), 1);
    // No triangles: an empty root that finds nothing.
    CCollisionSurface none(TriangleLevel({}));
    ARRAY<CCollisionSurface::RAYHIT> hits;
    // This query takes the direction first and the origin second.
    EXPECT_FALSE(none.IntersectRay(hits, {0, -1, 0}, {0, 5, 0}));
    EXPECT_FALSE(none.IntersectSphere({0, 0, 0}, 100, 10000));
}

TEST(CollisionSurfaceTest, RayAgainstATriangle)
{
    // Front face seen from +y ((C - A) x (B - A) points up).
    const float3 a(0, 0, 0), b(1, 0, 0), c(0, 0, 1);
    struct Case {
        float3 origin, dir;
        bool hit;
    };
    // The triangle covers x + z <= 1 in the plane y = 0. Its edges belong to it, so a ray through
    // a seam between two triangles is not lost, while a ray that starts on the plane does not hit
    // it.
    const Case cases[] = {
        {{0.2f, 1, 0.2f}, {0, -1, 0}, true},
        {{0.2f, -1, 0.2f}, {0, 1, 0}, false},   // from behind
        {{0, 1, 0.5f}, {0, -1, 0}, true},       // on the edge (u = 0)
        {{0.2f, 0, 0.2f}, {0, -1, 0}, false},   // t = 0
        {{2, 1, 2}, {0, -1, 0}, false},
    };
    for (const Case& k : cases) {
        float u = 0, v = 0, t = 0;
        float3 p;
        // Only the verdict is compared; u, v, t and the point are there because the call needs
        // them.
        EXPECT_EQ(IntersectRayTriangle(a, b, c, k.origin, k.dir, u, v, t, p), k.hit) << k.origin.x << " " << k.origin.y;
    }
}

TEST(CollisionSurfaceTest, SphereAgainstATriangle)
{
    const float3 a(0, 0, 0), b(4, 0, 0), c(0, 0, 4);
    const TRIANGLEPLANE plane = ComputeTrianglePlane(a, b, c);
    struct Case {
        float3 centre;
        float radius;
        bool touch;
    };
    // The distances decide. Beside the edge they are sqrt(0.3² + 0.3²) = 0.42 against the radius
    // 0.5, then sqrt(0.3² + 0.5²) = 0.58, which misses. At the corner it is sqrt(0.2² + 0.2²) =
    // 0.28 against 0.3.
    const Case cases[] = {
        {{1, 0.5f, 1}, 0.6f, true},      // above the interior
        {{1, 0.7f, 1}, 0.6f, false},
        {{2, 0.3f, -0.3f}, 0.5f, true},  // only an edge's interior
        {{2, 0.3f, -0.5f}, 0.5f, false},
        {{-0.2f, 0, -0.2f}, 0.3f, true}, // a corner
    };
    for (const Case& k : cases)
        EXPECT_EQ(IntersectSphereTriangle(plane, k.centre, a, b, c, k.radius, k.radius * k.radius), k.touch)
            << k.centre.x << " " << k.centre.y << " " << k.centre.z;
    // Three points on one line span no plane. The normal comes out as zero, the distance is
    // reported as -1 for a point that is 1 above the line, and even a sphere of radius 10 centred
    // on a corner touches nothing.
    const TRIANGLEPLANE flat = ComputeTrianglePlane(a, b, {8, 0, 0});
    EXPECT_EQ(flat.vNormal, float3());
    EXPECT_EQ(DistanceToPlane(flat, {0, 1, 0}, a), -1.0f);
    EXPECT_FALSE(IntersectSphereTriangle(flat, a, a, b, {8, 0, 0}, 10, 100));
}

TEST(CollisionSurfaceTest, SegmentsAndRaysAgainstAPlacedBox)
{
    const AABB box({-1, -1, -1}, {1, 1, 1});
    // The placement moves the box to x from 9 to 11. Rays, segments and the returned hit points
    // are all in world space, not in the box's own.
    const float4x3 placed = MatrixFromAngles(0, 0, 0, {10, 0, 0});
    float3 hit;
    // Entering through maximum x: the entry face, not the far one.
    ASSERT_TRUE(IntersectRayBox(box, placed, {20, 0, 0}, {-1, 0, 0}, &hit));
    EXPECT_NEAR(hit.x, 11.0f, kTol);
    struct Case {
        float3 start, end;
        bool hit;
        float entryX;
    };
    // A segment is bounded where a ray is not: the first one points straight at the box but stops
    // at 12, short of the face at 11. From the other side the entry is the face at 9.
    const Case cases[] = {
        {{20, 0, 0}, {12, 0, 0}, false, 0},   // ends before the box
        {{20, 0, 0}, {10, 0, 0}, true, 11},   // ends inside: hit at its entry
        {{0, 0, 0}, {20, 0, 0}, true, 9},
        {{0, 5, 0}, {20, 5, 0}, false, 0},
    };
    for (const Case& c : cases) {
        float3 entry;
        EXPECT_EQ(SegmentIntersectsBox(c.start, c.end, box, placed, &entry), c.hit) << c.end.x;
        if (c.hit)
            EXPECT_NEAR(entry.x, c.entryX, kTol);
    }
    // A singular placement inverts to zero and is missed, not hit at random.
    EXPECT_FALSE(IntersectRayBox(box, float4x3(), {20, 0, 0}, {-1, 0, 0}, &hit));
}

TEST(CollisionSurfaceTest, WeldingNeighboursVertexListsAndNormals)
{
    CCollisionSurface cube(CubeLevel());
    EXPECT_EQ(cube.m_aVertices.GetSize(), 8u);
    // A neighbour below zero marks an open edge, and a closed cube has none on its 36 triangle
    // sides.
    for (int32_t n : cube.m_aNeighbours)
        EXPECT_GE(n, 0);
    // A corner of three faces: its triangles and the normalised sum of their normals.
    const uint32_t nCorner = cube.m_aCorners[0].nVertex;   // vertex (0, 0, 0)
    std::set<uint32_t> faces;
    for (uint32_t t : cube.m_aVertexTriangles[nCorner])
        faces.insert(t);
    // A set drops repeats, so equal sizes show that the vertex lists no triangle twice. Here the
    // three quads at the corner are all split through it, which gives six triangles.
    EXPECT_EQ(faces.size(), cube.m_aVertexTriangles[nCorner].GetSize());
    EXPECT_GE(faces.size(), 3u);
    float3 sum;
    for (uint32_t t : faces)
        sum += cube.m_aPlanes[t].vNormal;
    // Each face counts twice with equal area, so the sum points along (-1, -1, -1), out of the
    // cube.
    const float3 expected = Normalize(sum);
    EXPECT_NEAR(Length(cube.m_aVertices[nCorner].vNormal - expected), 0.0f, kTol);

    CCollisionSurface quad(TriangleLevel({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, {0, 1, 2, 2, 1, 3}));
    int nLinks = 0, nOpen = 0;
    for (int32_t n : quad.m_aNeighbours)
        (n >= 0 ? nLinks : nOpen)++;
    // The two triangles share the edge between vertices 1 and 2. It counts once from each side,
    // which leaves four of the six sides open.
    EXPECT_EQ(nLinks, 2);
    EXPECT_EQ(nOpen, 4);

    // Equal keys weld, a different normal splits.
    XLevel two = TriangleLevel({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    two.m_aSubsets.Add(two.m_aSubsets[0]);
    CCollisionSurface welded(two);
    EXPECT_EQ(welded.m_aVertices.GetSize(), 3u);
    // Welding merges vertices, not corners: corner 3, the first of the second subset, uses a
    // shared vertex but keeps its own subset.
    EXPECT_EQ(welded.m_aCorners[3].nSubset, 1);
    const float3 side(1, 0, 0);
    // Offset 12 is the normal of the second subset's first vertex. Only that one stops matching,
    // so three vertices become four.
    std::memcpy(two.m_aSubsets[1].m_aStreams[0].m_aData.GetData() + 12, &side, 12);
    CCollisionSurface split(two);
    EXPECT_EQ(split.m_aVertices.GetSize(), 4u);
    EXPECT_EQ(split.m_aVertices[0].fWeight, 1.0f) << "no colour: decals show fully";
}

TEST(CollisionSurfaceTest, BuildStoreAndRebuildAgree)
{
    CCollisionSurface built(CubeLevel());
    XCollisionSurface stored;
    built.Store(stored);
    EXPECT_EQ(stored.m_aTree.GetSize(), 23u);   // 12 leaves, 11 inner nodes
    CCollisionSurface loaded(stored);
    ASSERT_TRUE(loaded.m_pSphereTree);
    ASSERT_EQ(loaded.m_aCorners.GetSize(), built.m_aCorners.GetSize());
    for (uint32_t i = 0; i < built.m_aCorners.GetSize(); ++i)
        EXPECT_EQ(loaded.m_aCorners[i].nVertex, built.m_aCorners[i].nVertex);
    for (uint32_t i = 0; i < built.m_aNeighbours.GetSize(); ++i)
        EXPECT_EQ(loaded.m_aNeighbours[i], built.m_aNeighbours[i]);
    // Planes are compared for exact equality, since a reloaded surface must answer queries just as
    // the built one does.
    for (uint32_t i = 0; i < built.m_aPlanes.GetSize(); ++i) {
        EXPECT_EQ(loaded.m_aPlanes[i].vNormal, built.m_aPlanes[i].vNormal);
        EXPECT_EQ(loaded.m_aPlanes[i].fArea, built.m_aPlanes[i].fArea);
    }
    XCollisionSurface again;
    loaded.Store(again);
    // A record is 28 bytes: centre 12, radius 4, triangle 4 and two child indices of 4 each. Equal
    // bytes mean that loading and storing again changes neither the values nor the order of the
    // nodes.
    EXPECT_EQ(std::memcmp(again.m_aTree.GetData(), stored.m_aTree.GetData(), stored.m_aTree.GetSize() * 28), 0);
}

TEST(CollisionSurfaceTest, StoredTreesMustDescribeATree)
{
    XCollisionSurface stored;
    CCollisionSurface(TriangleLevel({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {5, 0, 0}, {5, 0, 1}, {6, 0, 0}})).Store(stored);
    // The two triangles give a root at index 0 and leaves at 1 and 2, which the cases below spoil
    // one at a time.
    ASSERT_EQ(stored.m_aTree.GetSize(), 3u);
    struct Case {
        const char* what;
        void (*spoil)(XCollisionSurface&);
        bool loads;
    };
    // A node has both children or neither, a child's index is greater than its parent's and inside
    // the array, and no node is used twice; together these rule out cycles. Leaves and corners
    // must name an existing triangle and vertex. A lone leaf for triangle 1 still loads, so a tree
    // need not reach every triangle.
    const Case cases[] = {
        {"as stored", [](XCollisionSurface&) {}, true},
        {"one leaf", [](XCollisionSurface& s) { s.m_aTree.SetSize(1); s.m_aTree[0] = SPHERENODERECORD{{0, 0, 0}, 1, 1, -1, -1}; }, true},
        {"first child only", [](XCollisionSurface& s) { s.m_aTree[0].m_nChild1 = -1; }, false},
        {"child before parent", [](XCollisionSurface& s) { s.m_aTree[0].m_nChild1 = 0; }, false},
        {"child past the end", [](XCollisionSurface& s) { s.m_aTree[0].m_nChild1 = 3; }, false},
        {"shared child", [](XCollisionSurface& s) { s.m_aTree[0].m_nChild1 = s.m_aTree[0].m_nChild0; }, false},
        {"leaf past the triangles", [](XCollisionSurface& s) { s.m_aTree[1].m_nTriangle = 9; }, false},
        {"corner past the vertices", [](XCollisionSurface& s) { s.m_aCorners[2].m_dwVertex = 99; }, false},
    };
    for (const Case& c : cases) {
        XCollisionSurface copy = stored;
        c.spoil(copy);
        CCollisionSurface loaded(copy);
        // A rejected record does not stop the construction; the sign of it is a null sphere tree.
        EXPECT_EQ(bool(loaded.m_pSphereTree), c.loads) << c.what;
    }
}

TEST(CollisionSurfaceTest, QueriesAgreeWithBruteForceOnRandomMeshes)
{
    // The fixed seed makes a failing mesh come back on the next run of the same build.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> d(-10.0f, 10.0f);
    for (int round = 0; round < 5; ++round) {
        std::vector<float3> corners;
        for (int i = 0; i < 60 * 3; ++i)
            corners.push_back({d(rng), d(rng), d(rng)});
        CCollisionSurface surface(TriangleLevel(corners));
        for (int q = 0; q < 100; ++q) {
            const float3 origin(d(rng), d(rng), d(rng));
            const float3 dir = Normalize(float3(d(rng), d(rng), d(rng)));
            // Minus one stands for no hit yet. It cannot be mistaken for a result, since hits lie
            // in front of the origin with t above zero.
            float best = -1.0f;
            for (uint32_t t = 0; t < surface.GetTriangleCount(); ++t) {
                float u, v, tt;
                float3 p;
                if (IntersectRayTriangle(surface.CornerPosition(t, 0), surface.CornerPosition(t, 1),
                                         surface.CornerPosition(t, 2), origin, dir, u, v, tt, p)
                    && (best < 0 || tt < best))
                    best = tt;
            }
            ARRAY<CCollisionSurface::RAYHIT> hits;
            // The surface gets the direction at three times its length while the loop above used
            // the unit one. The t values still have to agree, so the query must measure along the
            // normalised direction. The first hit must also be the nearest.
            ASSERT_EQ(surface.IntersectRay(hits, dir * 3.0f, origin), best >= 0);
            if (best >= 0)
                EXPECT_NEAR(hits[0].t, best, 1e-4f);
            const float r = std::fabs(d(rng)) * 0.3f;
            bool bAny = false;
            // The loop may stop at the first touching triangle, because the sphere query answers
            // only yes or no.
            for (uint32_t t = 0; t < surface.GetTriangleCount() && !bAny; ++t)
                bAny = IntersectSphereTriangle(surface.m_aPlanes[t], origin, surface.CornerPosition(t, 0),
                                               surface.CornerPosition(t, 1), surface.CornerPosition(t, 2), r, r * r);
            EXPECT_EQ(surface.IntersectSphere(origin, r, r * r), bAny);
        }
    }
}

TEST(CollisionSurfaceTest, PatchesFollowSharedEdgesOnly)
{
    // A strip of two triangles and, touching the sphere too, a separate one.
    CCollisionSurface surface(TriangleLevel({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0.5f, 0.01f, 0.5f},
                                             {0.5f, 0.01f, 0.6f}, {0.6f, 0.01f, 0.5f}},
                                            {0, 2, 1, 2, 3, 1, 4, 5, 6}));
    ARRAY<CCollisionSurface::RAYHIT> hits;
    // The ray comes down at (0.2, 0.2) inside triangle 0, which becomes the start of the patch.
    ASSERT_TRUE(surface.IntersectRay(hits, {0, -1, 0}, {0.2f, 1, 0.2f}));
    // The radius and its square are separate fields, and both have to be set.
    CCollisionSurface::Patch().fRadius = 2.0f;
    CCollisionSurface::Patch().fRadiusSq = 4.0f;
    surface.CollectPatch(hits);
    std::set<uint32_t> patch(CCollisionSurface::Patch().aTriangles.begin(), CCollisionSurface::Patch().aTriangles.end());
    // Triangle 2 lies well within the radius of 2, yet it shares no edge with the strip and is
    // left out.
    EXPECT_EQ(patch, (std::set<uint32_t>{0, 1}));
    EXPECT_EQ(CCollisionSurface::Patch().vCentre, hits[0].vPoint);
}

TEST(CollisionSurfaceTest, LongStripCollectsWholeWithoutDeepRecursion)
{
    // 50,000 triangles in a strip; the tree is a balanced record made here.
    constexpr uint32_t kTriangles = 50000;
    XCollisionSurface stored;
    const uint32_t nVertices = kTriangles + 2;
    stored.m_aVertices.SetSize(nVertices);
    // Vertices come in pairs at each x, one at z = 0 and one at 0.01, so the strip runs from x = 0
    // to 250.
    for (uint32_t i = 0; i < nVertices; ++i)
        stored.m_aVertices[i] = XCollisionVertex{{float(i / 2) * 0.01f, 0, float(i % 2) * 0.01f}, {0, 1, 0}, 1};
    stored.m_aCorners.SetSize(kTriangles * 3);
    for (uint32_t t = 0; t < kTriangles; ++t) {
        const uint32_t a = t, b = t + 1, c = t + 2;
        // Each triangle uses three vertices in a row, which turns the winding round every time.
        // Swapping b and c on even ones keeps all normals up, as the ray from above needs.
        const bool even = t % 2 == 0;
        stored.m_aCorners[t * 3] = XCollisionCorner{a, 0, {0, 0, 0}, t * 3};
        stored.m_aCorners[t * 3 + 1] = XCollisionCorner{even ? c : b, 0, {0, 0, 0}, t * 3 + 1};
        stored.m_aCorners[t * 3 + 2] = XCollisionCorner{even ? b : c, 0, {0, 0, 0}, t * 3 + 2};
    }
    stored.m_aSubsetNames.Add(StringA("strip"));
    // Balanced tree over triangle ranges, in pre-order, every sphere large.
    stored.m_aTree.SetSize(0);
    stored.m_aTree.AddNew();
    // A slot is reserved before its subtree is laid, so children always come after their parent,
    // as loading demands. The record is filled in locally and written by index at the end, because
    // AddNew can move the array. Three triangles would give the root 0 with children 1 and 2, and
    // node 2 the children 3 and 4. Halving the range keeps this recursion about 16 deep for 50,000
    // triangles.
    std::function<void(uint32_t, uint32_t, uint32_t)> lay = [&](uint32_t lo, uint32_t hi, uint32_t index) {
        // A radius of 200 about x = 125 covers the whole strip, so no sphere ever cuts a query
        // short.
        SPHERENODERECORD r{{125, 0, 0}, 200, -1, -1, -1};
        if (hi - lo == 1) {
            r.m_nTriangle = int32_t(lo);
            stored.m_aTree[index] = r;
            return;
        }
        const uint32_t mid = (lo + hi) / 2;
        r.m_nChild0 = int32_t(stored.m_aTree.GetSize());
        stored.m_aTree.AddNew();
        lay(lo, mid, uint32_t(r.m_nChild0));
        r.m_nChild1 = int32_t(stored.m_aTree.GetSize());
        stored.m_aTree.AddNew();
        lay(mid, hi, uint32_t(r.m_nChild1));
        stored.m_aTree[index] = r;
    };
    lay(0, kTriangles, 0);
    // The record carries no neighbour links, so the surface has to work them out from the shared
    // vertices.
    CCollisionSurface surface(stored);
    ASSERT_TRUE(surface.m_pSphereTree);
    ARRAY<CCollisionSurface::RAYHIT> hits;
    ASSERT_TRUE(surface.IntersectRay(hits, {0, -1, 0}, {0.002f, 1, 0.001f}));
    // The radius exceeds the strip's length of 250, so only a missing link could end the walk
    // early. It starts at triangle 0 and has to pass along the chain to the far end.
    CCollisionSurface::Patch().fRadius = 1000.0f;
    CCollisionSurface::Patch().fRadiusSq = 1e6f;
    surface.CollectPatch(hits);
    EXPECT_EQ(CCollisionSurface::Patch().aTriangles.GetSize(), kTriangles);
}

TEST(CollisionSurfaceTest, SceneObjectsTakeTheStoredSurfaceOrBuildAndStoreOne)
{
    XMesh mesh;
    XLevel& coll = *mesh.m_aLevels.Add(CubeLevel());
    coll.m_sName = "Coll_hull";
    CSceneObject* pBuilt = CSceneObject::Create(mesh, nullptr, false);
    ASSERT_TRUE(pBuilt->m_pCollision);
    // Building a surface writes it back into the mesh and marks the mesh as modified; the 36
    // corners are those of the cube's 12 triangles.
    EXPECT_EQ(mesh.m_bModified, 1u);
    EXPECT_EQ(mesh.m_aLevels[0].m_CollisionSurface.m_aCorners.GetSize(), 36u);
    CSceneObject::RayHit hit;
    // Here the origin comes first, the reverse of the surface's own query. The ray meets the top
    // face on the diagonal its two triangles share, so either may be the one struck; both give the
    // same point, normal and subset.
    ASSERT_TRUE(pBuilt->IntersectRay({0.5f, 5, 0.5f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.vPoint.y, 1.0f, kTol);   // the near face, not the far one
    EXPECT_EQ(hit.sSubset, "hull");
    EXPECT_NEAR(hit.vNormal.y, 1.0f, kTol) << "the struck face's normal faces the ray's start";

    XMesh again = mesh;
    // The copy already holds the stored surface, so with the mark cleared any rebuild would show
    // as a 1.
    again.m_bModified = 0;
    CSceneObject* pStored = CSceneObject::Create(again, nullptr, false);
    ASSERT_TRUE(pStored->m_pCollision);
    EXPECT_EQ(again.m_bModified, 0u) << "the stored surface was used";
    EXPECT_FALSE(pStored->IntersectRay({5, 5, 5}, {0, 1, 0}, hit));
    // The test keeps only raw pointers to the objects; emptying the registry leaves nothing of
    // them for later tests to find.
    ClearSceneObjectRegistry();
}

} // namespace
} // namespace scenetest
