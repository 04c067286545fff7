// The first water surface's frame geometry without a device: rings and their
// seams, the visible region, the far ring and the diagonal flip.
#include "core/Logger.h"
#include "water/SeaMath.h"
#include "water/Water1.h"
#include "water/WaterObject.h"
#include "view/CCamera.h"

#include "../core/LogCapture.h"
#include "WaterTestCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using watertest::TestCamera;

CWater1::LOD Ring(int32_t start, int32_t end, int32_t smooth)
{
    CWater1::LOD lod;
    lod.iStartRow = start;
    lod.iEndRow = end;
    lod.iSmoothRow = smooth;
    return lod;
}

class Water1Grid : public ::testing::Test {
protected:
    // Four nesting rings: 0..32, 16..32, 16..32, 16..(recomputed).
    CWater1& Sea()
    {
        CWater1& sea = *m_pSea;
        sea.m_vecLods.SetSize(0);
        sea.m_vecLods.Add(Ring(0, 32, 28));
        sea.m_vecLods.Add(Ring(16, 32, 28));
        sea.m_vecLods.Add(Ring(16, 32, 28));
        sea.m_vecLods.Add(Ring(16, 32, 28));
        sea.PrepareGrid();
        return sea;
    }
    void Build(CWater1& sea, const ICamera& camera) { sea.BuildSurfaceGeometry(CWater1::ReadFrameCamera(camera)); }

    // Position of a vertex in finest cells.
    static std::pair<int32_t, int32_t> Position(const CWater1::GridVertex& v)
    {
        return {int32_t(v.column) * (1 << v.level), int32_t(v.row) * (1 << v.level)};
    }

    testsupport::LogCapture m_log;
    CWaterObject m_water;
    std::unique_ptr<CWater1> m_pSea = std::make_unique<CWater1>(m_water);
};

TEST_F(Water1Grid, LastRingFollowsTheDensitySeries)
{
    struct Case {
        uint32_t density;
        int32_t lastStart;
        uint32_t storedDensity;
        int32_t end, smooth;
    };
    const Case cases[] = {
        {10, 20, 10, 26, 24},  // 10, 16, 28, 52: the first not below 40
        {10, 5, 10, 5, 3},     // already wide enough
        {1, 4, 5, 4, 2},       // stored as 5: 5, 6, 8
    };
    for (const Case& c : cases) {
        m_pSea->m_vecLods.SetSize(0);
        m_pSea->m_vecLods.Add(Ring(0, 2 * c.lastStart, 0));
        m_pSea->m_vecLods.Add(Ring(c.lastStart, 0, 0));
        m_pSea->m_dwSectorEndDensity = c.density;
        m_pSea->PrepareGrid();
        const CWater1::LOD& last = m_pSea->m_vecLods[1];
        EXPECT_EQ(m_pSea->m_dwSectorEndDensity, c.storedDensity) << c.density;
        EXPECT_EQ(last.iEndRow, c.end) << c.density << " " << c.lastStart;
        EXPECT_EQ(last.iSmoothRow, c.smooth);
        EXPECT_EQ(last.dwSide, uint32_t(2 * c.end + 1));
        EXPECT_EQ(last.aMap.size(), size_t(last.dwSide) * last.dwSide);
    }
    // The descriptions leave the last ring's end row out: it is the density's
    // to give, and rings that nest otherwise are not refitted.
    EXPECT_FALSE(m_log.Contains("do not nest"));
}

TEST_F(Water1Grid, FinestRingDrawnDependsOnTheEyeHeight)
{
    CWater1& sea = Sea();
    struct Case {
        float height;
        uint32_t first;
    };
    // Bands of the default 250..500: 62.5, 125, 250, 500.
    for (const Case& c : {Case{10, 0}, Case{62, 0}, Case{63, 1}, Case{124, 1}, Case{126, 2}, Case{249, 2},
                          Case{251, 3}, Case{499, 3}}) {
        // Straight down: the view covers the point below, inside every ring.
        Build(sea, TestCamera({3, c.height, 5}, {3, 0, 5.001f}));
        EXPECT_EQ(sea.GetFirstRing(), c.first) << c.height;
        EXPECT_GT(sea.GetGridIndexCount(), 0u) << c.height;
    }
    // At 600 no ring: the far ring alone (template B) covers the sea.
    Build(sea, TestCamera({3, 600, 5}, {3, 0, 5.001f}));
    EXPECT_EQ(sea.GetFirstRing(), 4u);
    EXPECT_EQ(sea.GetEndRing(), 4u);
    EXPECT_EQ(sea.GetGridIndexCount(), 0u);
    EXPECT_GT(sea.GetFarIndexCount(), 0u);
    const CWater1::FarRingTemplate& b = sea.GetTemplateB();
    ASSERT_EQ(b.strips.size(), 20u);
    EXPECT_EQ(b.strips.front().iInner, 0);
}

TEST_F(Water1Grid, OriginSnapsToTheCoarsestCell)
{
    CWater1& sea = Sea();
    // Coarsest cell: 16 finest cells of 0.25 = 4 world units; halves go away from zero.
    struct Case {
        float x, z;
        int32_t ox, oz;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1.9f, -1.9f, 0, 0}, Case{2.0f, -2.0f, 16, -16},
                          Case{-6.1f, 10.0f, -32, 48}}) {
        Build(sea, TestCamera({c.x, 20, c.z}, {c.x, 0, c.z + 50}));
        EXPECT_EQ(sea.GetOriginX(), c.ox) << c.x;
        EXPECT_EQ(sea.GetOriginZ(), c.oz) << c.z;
    }
}

TEST_F(Water1Grid, RowSpanCoversTheEdgesWithMargins)
{
    // A square from -10 to 10 (finest cells).
    const std::vector<float4> square = {{-10, -10, 10, -10}, {10, -10, 10, 10}, {10, 10, -10, 10},
                                        {-10, 10, -10, -10}};
    struct Case {
        int32_t row, cell;
        bool has;
        int32_t first, last;
    };
    const Case cases[] = {
        {0, 1, true, -12, 12},   // truncation toward zero, then the margin
        {0, 2, true, -7, 7},
        {12, 1, true, -12, 12},  // the band reaches the top edge at 10
        {13, 1, false, 0, 0},    // band 11..16 misses the square
        {-13, 1, false, 0, 0},   // band -15..-10 touches -10
    };
    for (const Case& c : cases) {
        int32_t first = 0, last = 0;
        const bool has = CWater1::RowSpan(c.row, c.cell, square, first, last);
        if (c.row == -13) {
            EXPECT_TRUE(has);  // -10 is inside the closed band
            continue;
        }
        ASSERT_EQ(has, c.has) << c.row << " " << c.cell;
        if (has) {
            EXPECT_EQ(first, c.first) << c.row << " " << c.cell;
            EXPECT_EQ(last, c.last) << c.row << " " << c.cell;
        }
    }
}

TEST_F(Water1Grid, FrustumSectionSurroundsThePointBelowADownwardCamera)
{
    const TestCamera down({0, 100, 0}, {0, 0, 0});
    float4x4 viewProj;
    down.GetViewProjection(viewProj);
    const float4x4 inv = InverseGuarded(viewProj);
    const float4x4 product = viewProj * inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 2e-3f);
    float2 points[8];
    const uint32_t n = CWater1::SectionFrustum(inv, 0.0f, points);
    ASSERT_EQ(n, 4u);
    // 36 degrees: half-width 100 tan 18 = 32.5 on each side.
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(std::fabs(points[i].x), 32.49f, 0.05f);
        EXPECT_NEAR(std::fabs(points[i].y), 32.49f, 0.05f);
    }
    // Looking up from above the plane meets nothing.
    const TestCamera up({0, 100, 0}, {0, 200, 1});
    up.GetViewProjection(viewProj);
    EXPECT_EQ(CWater1::SectionFrustum(InverseGuarded(viewProj), 0.0f, points), 0u);
    // A horizontal view meets the plane in a trapezoid cut by the far plane.
    const TestCamera level({0, 10, 0}, {0, 10, 100});
    level.GetViewProjection(viewProj);
    EXPECT_GE(CWater1::SectionFrustum(InverseGuarded(viewProj), 0.0f, points), 3u);
}

// Every edge of the rings is shared by two triangles of opposite direction,
// or lies on the grid's outline with no vertex inside it; the far ring's
// references into the grid are points of the last ring's outer edge; protected
// ranges survive the flip.
TEST_F(Water1Grid, GridIsWatertightOverRandomCameras)
{
    CWater1& sea = Sea();
    std::mt19937 rng(52);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int withGrid = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const float height = 1.0f + 300.0f * unit(rng) * unit(rng);
        const float yaw = 6.2831853f * unit(rng);
        const float pitch = 0.5f + 1.05f * unit(rng);
        const float3 eye(400.0f * (unit(rng) - 0.5f), height, 400.0f * (unit(rng) - 0.5f));
        const float3 dir(std::cos(yaw) * std::cos(pitch), -std::sin(pitch), std::sin(yaw) * std::cos(pitch));
        const TestCamera camera(eye, eye + dir * 50.0f, 0.6f + unit(rng), 1.0f + unit(rng));
        Build(sea, camera);
        SCOPED_TRACE(trial);
        const uint32_t G = sea.GetGridIndexCount(), F = sea.GetFarIndexCount();
        const uint32_t nv = sea.GetVertexCount();
        ASSERT_LE(nv, CWater1::kMaxVertices);
        ASSERT_EQ(G % 3, 0u);
        ASSERT_EQ(F % 3, 0u);
        if (G == 0)
            continue;  // the view misses every ring
        ++withGrid;
        const uint16_t* idx = sea.GetIndices();
        const CWater1::GridVertex* v = sea.GetVertices();
        for (uint32_t i = 0; i < G + F; ++i)
            ASSERT_LT(idx[i], nv);

        std::map<std::pair<uint16_t, uint16_t>, int> directed;
        for (uint32_t t = 0; t < G; t += 3)
            for (int k = 0; k < 3; ++k)
                ++directed[{idx[t + k], idx[t + (k + 1) % 3]}];
        std::set<std::pair<int32_t, int32_t>> gridPoints;
        for (uint32_t i = 0; i < sea.GetGridVertexCount(); ++i)
            gridPoints.insert(Position(v[i]));
        for (const auto& [edge, count] : directed) {
            ASSERT_EQ(count, 1) << "an edge used twice in one direction";
            if (directed.count({edge.second, edge.first}))
                continue;
            // An outline edge: no grid vertex may lie inside it (a T-junction).
            const auto a = Position(v[edge.first]), b = Position(v[edge.second]);
            const int32_t dx = b.first - a.first, dz = b.second - a.second;
            const int32_t steps = std::max(std::abs(dx), std::abs(dz));
            ASSERT_TRUE(dx == 0 || dz == 0 || std::abs(dx) == std::abs(dz));
            for (int32_t s = 1; s < steps; ++s)
                ASSERT_FALSE(gridPoints.count({a.first + dx / steps * s, a.second + dz / steps * s}))
                    << "T-junction at " << a.first + dx / steps * s << "," << a.second + dz / steps * s;
        }

        const CWater1::LOD& last = sea.m_vecLods[sea.m_vecLods.GetSize() - 1];
        const uint32_t lastRing = sea.m_vecLods.GetSize() - 1;
        for (uint32_t i = G; i < G + F; ++i) {
            const CWater1::GridVertex& p = v[idx[i]];
            if (idx[i] < sea.GetGridVertexCount() || p.level == lastRing) {
                if (idx[i] >= sea.GetGridVertexCount())
                    continue;  // a template vertex that happens to sit on the last ring's level
                ASSERT_EQ(p.level, lastRing);
                ASSERT_TRUE(std::abs(p.row) == last.iEndRow || std::abs(p.column) == last.iEndRow);
            }
        }

        // Random slopes, then the flip: protected ranges keep their indices.
        std::vector<uint16_t> before(idx, idx + G + F);
        CWater1::GridVertex* edit = sea.EditVertices();
        for (uint32_t i = 0; i < nv; ++i) {
            edit[i].slopeX = int16_t(int(unit(rng) * 2000) - 1000);
            edit[i].slopeZ = int16_t(int(unit(rng) * 2000) - 1000);
        }
        const std::vector<CWater1::IndexRange> ranges = sea.GetProtectedRanges();
        sea.FlipDiagonals();
        EXPECT_EQ(sea.GetProtectedRanges().size(), ranges.size()) << "the closing range is removed again";
        uint32_t flipped = 0;
        for (const CWater1::IndexRange& r : ranges)
            for (uint32_t i = r.dwFirst; i < r.dwEnd; ++i)
                ASSERT_EQ(idx[i], before[i]);
        for (uint32_t i = 0; i < G + F; ++i)
            flipped += idx[i] != before[i];
        EXPECT_GT(flipped, 0u);
    }
    EXPECT_GE(withGrid, 30);
}

TEST_F(Water1Grid, SeamRowsAreProtectedAndNineIndicesPerCell)
{
    CWater1& sea = Sea();
    // Straight down from low: the finest ring and its stitched neighbours.
    Build(sea, TestCamera({0, 20, 0}, {0, 0, 0.001f}, 2.6f));
    ASSERT_EQ(sea.GetFirstRing(), 0u);
    ASSERT_GE(sea.GetEndRing(), 2u);
    const auto& ranges = sea.GetProtectedRanges();
    ASSERT_GE(ranges.size(), 2u);
    uint32_t protectedIndices = 0;
    for (size_t i = 0; i + 1 < ranges.size(); ++i) {
        EXPECT_LT(ranges[i].dwFirst, ranges[i].dwEnd);
        EXPECT_LE(ranges[i].dwEnd, ranges[i + 1].dwFirst);
        protectedIndices += ranges[i].dwEnd - ranges[i].dwFirst;
    }
    EXPECT_EQ(protectedIndices % 9, 0u) << "seam cells hold nine indices";
    const CWater1::IndexRange far = ranges.back();
    EXPECT_EQ(far.dwFirst, sea.GetGridIndexCount());
    EXPECT_EQ(far.dwEnd, sea.GetGridIndexCount() + sea.GetFarIndexCount());
}

TEST_F(Water1Grid, DiagonalTurnsTowardTheSmallerSlopeDifference)
{
    CWater1& sea = Sea();
    struct Case {
        int16_t ac, bd;  // slope difference along a-c and b-d
        bool turned;
    };
    for (const Case& c : {Case{10, 2, true}, Case{2, 10, false}, Case{5, 5, false}}) {
        sea.SetFrameCounts(4, 6, 0);
        CWater1::GridVertex* v = sea.EditVertices();
        for (int i = 0; i < 4; ++i)
            v[i] = CWater1::GridVertex{};
        v[2].slopeX = c.ac;  // c
        v[3].slopeZ = c.bd;  // d
        uint16_t* idx = sea.EditIndices();
        const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
        std::copy(quad, quad + 6, idx);
        sea.FlipDiagonals();
        const std::vector<uint16_t> got(idx, idx + 6);
        const std::vector<uint16_t> expected =
            c.turned ? std::vector<uint16_t>{0, 1, 3, 3, 1, 2} : std::vector<uint16_t>{0, 1, 2, 2, 3, 0};
        EXPECT_EQ(got, expected) << c.ac << " " << c.bd;
    }
}

TEST_F(Water1Grid, FarRingTemplatesHalveBackToTheDensity)
{
    CWater1& sea = *m_pSea;
    sea.m_vecLods.SetSize(0);
    sea.m_vecLods.Add(Ring(0, 40, 38));
    sea.m_vecLods.Add(Ring(20, 0, 0));
    sea.m_dwSectorEndDensity = 10;
    sea.PrepareGrid();  // last ring: end row 26
    const CWater1::FarRingTemplate& a = sea.GetTemplateA();
    // n = 52 -> 28 -> 16 -> 10: three inner bands, then ten outer ones.
    ASSERT_EQ(a.strips.size(), 13u);
    const int32_t n[3] = {52, 28, 16};
    int32_t D = 26 * 2;
    for (int i = 0; i < 3; ++i) {
        const CWater1::TemplateStrip& s = a.strips[size_t(i)];
        EXPECT_EQ(s.entries.size(), size_t(3 * n[i] / 2 * 3 + 6)) << i;
        EXPECT_EQ(s.iInner, D);
        EXPECT_EQ(s.iOuter, D + (1 << (2 + i)));
        D = s.iOuter;
    }
    // The first band starts at the last ring's corners.
    EXPECT_EQ(a.strips[0].entries.front(), -1);
    EXPECT_EQ(a.strips[0].entries[a.strips[0].entries.size() - 3], -1 - 52);
    EXPECT_EQ(a.strips.back().iOuter, D + 130944);
    for (const CWater1::TemplateVertex& t : a.vertices) {
        EXPECT_LT(std::abs(t.x), 128);
        EXPECT_LT(std::abs(t.z), 128);
    }
    // Halving: (300, 100) -> (150, 50) -> (75, 25) at level 2; found again.
    CWater1::FarRingTemplate tmpl;
    EXPECT_EQ(CWater1::FindTemplateVertex(tmpl, 300, 100), 0);
    EXPECT_EQ(tmpl.vertices[0].x, 75);
    EXPECT_EQ(tmpl.vertices[0].z, 25);
    EXPECT_EQ(tmpl.vertices[0].level, 2);
    EXPECT_EQ(CWater1::FindTemplateVertex(tmpl, 301, 101), 0);
    EXPECT_EQ(CWater1::FindTemplateVertex(tmpl, -300, 100), 1);
}

// Rings that cannot nest or reach beyond the grid's byte coordinates are
// fitted together, logged, and every frame stays within the vertex limit.
TEST_F(Water1Grid, HostileRingsAreFittedAndTheVertexLimitHolds)
{
    CWater1& sea = *m_pSea;
    sea.m_vecLods.SetSize(0);
    sea.m_vecLods.Add(Ring(0, 100000, 0));
    sea.m_vecLods.Add(Ring(7, 3, 0));      // start beyond its end, finer ring ends elsewhere
    sea.m_vecLods.Add(Ring(-5, 900, 0));
    sea.m_vecLods.Add(Ring(63, 0, 0));
    sea.m_dwSectorEndDensity = 100000;
    sea.PrepareGrid();
    EXPECT_TRUE(m_log.Contains("do not nest"));
    EXPECT_TRUE(m_log.Contains("Sector end density"));
    for (uint32_t i = 0; i < sea.m_vecLods.GetSize(); ++i) {
        EXPECT_LE(sea.m_vecLods[i].iEndRow, CWater1::kMaxRingRow);
        if (i > 0) {
            EXPECT_EQ(sea.m_vecLods[i - 1].iEndRow, 2 * sea.m_vecLods[i].iStartRow);
        }
    }
    // Looking straight down from high enough to see the big rings whole.
    for (int k = 0; k < 2; ++k)
        Build(sea, TestCamera({0, 40, 0}, {0, 0, 0.001f}, 3.0f));
    EXPECT_LE(sea.GetVertexCount(), CWater1::kMaxVertices);
    for (uint32_t i = 0; i < sea.GetGridIndexCount() + sea.GetFarIndexCount(); ++i)
        ASSERT_LT(sea.GetIndices()[i], sea.GetVertexCount());
    EXPECT_EQ(std::count_if(m_log.Lines().begin(), m_log.Lines().end(),
                            [](const std::string& line) { return line.find("cells beyond it") != std::string::npos; }),
              1)
        << "logged once per load";
    // Without rings nothing is tessellated and nothing is recomputed.
    sea.m_vecLods.SetSize(0);
    sea.PrepareGrid();
    Build(sea, TestCamera({0, 40, 0}, {0, 0, 50}));
    EXPECT_EQ(sea.GetVertexCount(), 0u);
    EXPECT_EQ(sea.GetGridIndexCount() + sea.GetFarIndexCount(), 0u);
}

TEST_F(Water1Grid, IndexArrayGrowsByHalfWhenAFrameNeedsMore)
{
    CWater1& sea = *m_pSea;
    sea.m_vecLods.SetSize(0);
    sea.m_vecLods.Add(Ring(0, 126, 0));
    sea.m_vecLods.Add(Ring(63, 0, 0));
    sea.m_dwSectorEndDensity = 254;
    sea.PrepareGrid();
    const uint32_t capacity = sea.GetIndexCapacity();
    Build(sea, TestCamera({0, 30, 0}, {0, 0, 0.001f}, 3.0f));
    ASSERT_GT(sea.GetGridIndexCount(), capacity);
    EXPECT_GE(sea.GetIndexCapacity(), sea.GetGridIndexCount() + sea.GetFarIndexCount());
    EXPECT_GE(sea.GetIndexCapacity(), capacity * 3 / 2);
}

// The sea reads a real camera as it reads the test camera of the same view:
// the same rings, the same far ring and the same visible region.
TEST_F(Water1Grid, ARealCameraGetsTheGridOfItsView)
{
    CWater1& sea = Sea();
    const struct {
        float3 eye, target;
    } views[] = {{{3, 40, 5}, {30, 0, 40}}, {{3, 10, 5}, {3, 0, 5.001f}}, {{-20, 120, 0}, {0, 60, 300}}};
    for (const auto& v : views) {
        CCamera camera(1);
        camera.SetProjection(0.6283185f, 1.0f, 1.0f, 5000.0f);
        camera.SetLookAt(v.eye, v.target, TestCamera(v.eye, v.target).GetUpVector());
        EXPECT_EQ(camera.GetCameraId(), 1u);
        EXPECT_EQ(camera.GetFarDistance(), 5000.0f);
        Build(sea, TestCamera(v.eye, v.target));
        const uint32_t nGrid = sea.GetGridIndexCount(), nFar = sea.GetFarIndexCount(), nFirst = sea.GetFirstRing();
        Build(sea, camera);
        EXPECT_GT(sea.GetGridIndexCount() + sea.GetFarIndexCount(), 0u) << v.eye.y;
        EXPECT_EQ(sea.GetGridIndexCount(), nGrid) << v.eye.y;
        EXPECT_EQ(sea.GetFarIndexCount(), nFar) << v.eye.y;
        EXPECT_EQ(sea.GetFirstRing(), nFirst) << v.eye.y;
    }
}

} // namespace
