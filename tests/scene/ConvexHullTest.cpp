/*
 * Builds convex hulls from small hand-made point sets and from random clouds, then compares face,
 * edge and vertex counts and plane queries with values that can be worked out by hand. Flat and
 * degenerate inputs go through Build, GetVertices and Extrude in that order. A separate test
 * writes a LANDFILERECORD to bytes, reads it back, and then feeds the reader cut and altered
 * copies of the same bytes. That test sets a static grid side and puts it back to 0 at its end.
 */
#include "scene/ConvexHull.h"
#include "scene/LANDFILERECORD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The three low bits of i choose x, y and z, so i = 5 (binary 101) gives the corner (fSize, 0,
// fSize).
std::vector<float3> CubeCorners(float fSize = 2.0f)
{
    std::vector<float3> p;
    for (int i = 0; i < 8; ++i)
        p.push_back({i & 1 ? fSize : 0, i & 2 ? fSize : 0, i & 4 ? fSize : 0});
    return p;
}

TEST(ConvexHullTest, CubeGivesTwelveFacesEightVerticesEighteenEdges)
{
    std::vector<float3> points = CubeCorners();
    points.push_back({1, 1, 1});           // inside
    points.push_back({1, 1, 2.005f});      // within 0.01 of the top face
    ConvexHull hull;
    hull.Build(points.data(), uint32_t(points.size()));
    EXPECT_EQ(hull.GetFaceCount(), 12u);
    EXPECT_EQ(hull.GetEdgeCount(), 18u);
    ARRAY<float3> vertices;
    hull.GetVertices(vertices);
    EXPECT_EQ(vertices.GetSize(), 8u);
    for (const float3& v : vertices)
        EXPECT_FALSE(v == float3(1, 1, 1) || v == float3(1, 1, 2.005f));

    ARRAY<float3> crossings;
    hull.GetPlaneCrossings({0, 1, 0, -1}, crossings);
    // y = 1: the four vertical edges at their midpoints, and the diagonal of
    // each side face (every face is a triangle) at that face's centre.
    ASSERT_EQ(crossings.GetSize(), 8u);
    int nMidpoints = 0;
    for (const float3& c : crossings) {
        EXPECT_NEAR(c.y, 1.0f, 1e-5f);
        // Only a vertical edge crosses with both x and z on a side of the cube. A face diagonal
        // crosses at a centre such as (1, 1, 0), where one of the two is 1.
        nMidpoints += (c.x == 0 || c.x == 2) && (c.z == 0 || c.z == 2);
    }
    EXPECT_EQ(nMidpoints, 4);
    ARRAY<float3> none;
    hull.GetPlaneCrossings({0, 1, 0, 0}, none);   // through the bottom corners: one end on the plane
    EXPECT_EQ(none.GetSize(), 0u);
    ARRAY<float3> front;
    hull.GetPointsInFront({0, 1, 0, -1}, front);
    EXPECT_EQ(front.GetSize(), 4u);
}

TEST(ConvexHullTest, FlatSquareExtrudesToABox)
{
    // The fifth point is the centre of the square and must not count as a corner.
    const std::vector<float3> square = {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {0, 0, 3}, {1.5f, 0, 1.5f}};
    ConvexHull hull;
    hull.Build(square.data(), uint32_t(square.size()));
    ARRAY<float3> corners;
    hull.GetVertices(corners);
    EXPECT_EQ(corners.GetSize(), 4u) << "a flat input keeps its outline";
    // The direction has length one and the top ends at y = 10, so the extrusion is ten units long.
    // Four corners become eight, and six sides of two triangles each give twelve faces.
    hull.Extrude({0, 1, 0});
    ARRAY<float3> box;
    hull.GetVertices(box);
    ASSERT_EQ(box.GetSize(), 8u);
    float fTop = 0.0f;
    for (const float3& v : box)
        fTop = std::max(fTop, v.y);
    EXPECT_EQ(fTop, 10.0f);
    EXPECT_EQ(hull.GetFaceCount(), 12u);
}

TEST(ConvexHullTest, DegenerateInputsGiveNoCrash)
{
    const std::vector<float3> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<float3> equal(5, float3(2, 2, 2));
    const std::vector<float3> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    // A count below the size of the list lets one list of points serve several cases.
    struct Case {
        const std::vector<float3>* points;
        uint32_t count;
        uint32_t vertices;
    };
    // A lone point and five equal points leave no vertices, a triangle keeps its three, and a line
    // keeps its two ends without the middle point.
    for (const Case& c : {Case{&three, 0, 0}, Case{&three, 1, 0}, Case{&three, 3, 3}, Case{&equal, 5, 0},
                          Case{&line, 3, 2}}) {
        ConvexHull hull;
        hull.Build(c.points->data(), c.count);
        ARRAY<float3> vertices;
        hull.GetVertices(vertices);
        EXPECT_EQ(vertices.GetSize(), c.vertices) << c.count;
        // Extruding has to return even for a hull without vertices, so nothing is expected of the
        // result here.
        hull.Extrude({0, 0, 1});
    }
}

TEST(ConvexHullTest, EveryPointLiesBehindEveryFaceOnRandomClouds)
{
    // A fixed seed gives the same clouds on every run with the same library, so a failure can be
    // repeated.
    std::mt19937 rng(9);
    std::normal_distribution<float> d(0.0f, 5.0f);
    for (int round = 0; round < 20; ++round) {
        std::vector<float3> points(200);
        for (float3& p : points)
            p = {d(rng), d(rng), d(rng)};
        ConvexHull hull;
        hull.Build(points.data(), uint32_t(points.size()));
        ARRAY<float3> vertices;
        hull.GetVertices(vertices);
        ASSERT_GE(vertices.GetSize(), 4u);
        // Euler: V - E + F = 2 for a closed triangulated hull.
        EXPECT_EQ(int(vertices.GetSize()) - int(hull.GetEdgeCount()) + int(hull.GetFaceCount()), 2);
        // A point may lie in front of a face by up to kOnPlane, because Build leaves out points
        // that close to the surface.
        ARRAY<float4> planes;
        hull.GetFacePlanes(planes);
        for (const float4& plane : planes)
            for (const float3& p : points)
                ASSERT_LE(PlaneValue(plane, p), ConvexHull::kOnPlane);
    }
}

TEST(LandFileRecordTest, LayoutRoundTripsAndBoundsItsLengths)
{
    // With side 2 each grid must hold 2 * 2 = 4 floats.
    LANDFILERECORD::SetGridSide(2);
    LANDFILERECORD empty;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(empty.Write(bytes));
    EXPECT_EQ(bytes.size(), 76u);

    LANDFILERECORD record;
    record.m_aValues[2] = 7;
    record.m_aArrays[1].Add(5u);
    record.m_aRecords.AddNew()->bytes[35] = 9;
    record.m_aList.Add(11u);
    ARRAY<float>& grid = *record.m_aGrids.AddNew();
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f})
        grid.Add(f);
    bytes.clear();
    ASSERT_TRUE(record.Write(bytes));
    // On top of the 76 bytes of an empty record come one array word (4), one record (36), one list
    // word (4), and for the grid 4 bytes plus four floats (16).
    EXPECT_EQ(bytes.size(), 76u + 4 + 36 + 4 + 4 + 16);
    LANDFILERECORD read;
    size_t nUsed = 0;
    ASSERT_TRUE(read.Read(bytes.data(), bytes.size(), nUsed));
    EXPECT_EQ(nUsed, bytes.size());
    EXPECT_EQ(read.m_aValues[2], 7u);
    EXPECT_EQ(read.m_aArrays[1][0], 5u);
    EXPECT_EQ(read.m_aRecords[0].bytes[35], 9);
    ASSERT_EQ(read.m_aGrids.GetSize(), 1u);
    ASSERT_EQ(read.m_aGrids[0].GetSize(), 4u);
    EXPECT_EQ(read.m_aGrids[0][3], 4.0f);
    EXPECT_EQ(read.m_Bounds, AABB::Empty());

    // A grid of three floats at side 2 is refused; nothing is written.
    record.m_aGrids[0].SetSize(3);
    std::vector<uint8_t> refused;
    EXPECT_FALSE(record.Write(refused));
    EXPECT_TRUE(refused.empty());

    // Cut and oversized lengths fail cleanly.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_FALSE(read.Read(cut.data(), cut.size(), nUsed)) << n;
    }
    std::vector<uint8_t> odd = bytes;
    // A length of 6 bytes is no whole number of 4-byte words.
    const uint32_t nNotWords = 6;
    std::memcpy(odd.data() + 24 + 4, &nNotWords, 4);   // the second array's length
    EXPECT_FALSE(read.Read(odd.data(), odd.size(), nUsed));
    // This length is a multiple of four, so only a check against the bytes that remain can refuse
    // it.
    const uint32_t nHuge = 0xFFFFFFF0;
    std::memcpy(odd.data() + 24 + 4, &nHuge, 4);
    EXPECT_FALSE(read.Read(odd.data(), odd.size(), nUsed));
    // The earlier successful read had filled one record, and a failed read must not leave it
    // behind.
    EXPECT_EQ(read.m_aRecords.GetSize(), 0u);
    // The side is static, so it would otherwise carry over into later tests.
    LANDFILERECORD::SetGridSide(0);
}

} // namespace
