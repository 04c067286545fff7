/*
 * Checks which grid cells a polygon or a circle around the eye turns into, and how the resulting
 * triangle indices are stored in the shared pool. A patch is decoded back into column and row
 * pairs by CellsOf and compared with exact rectangles, with hand-made row spans or with the cells
 * a brute-force sampler finds. The projector decides where a cell lies on the plane, so SetQuad
 * must run before a patch is built or sampled. A patch made of the whole grid uses the grid's own
 * index buffer and takes nothing from the pool.
 */
#include "water/SeaGrid.h"
#include "water/SeaGridValues.h"
#include "water/SeaPatch.h"
#include "water/SeaProjector.h"

#include "SeaTestSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<uint32_t, uint32_t>;  // column, row

class SeaPatchTest : public ::testing::Test {
protected:
    // Different counts per axis, so code that swaps columns and rows gives wrong cells.
    static constexpr uint32_t X = 31, Z = 23;

    void SetUp() override
    {
        m_dwOldSize = GetSeaGridSize();
        ASSERT_TRUE(PublishSeaGrid(X, Z));
        SetCurrentSea3(&m_sea);
        m_sea.pool.SetSize(24 * X * Z);
        SetQuad({{0, 100}, {0, 0}, {100, 0}, {100, 100}}, 0.5f);
    }
    void TearDown() override
    {
        SetCurrentSea3(nullptr);
        ClearSeaGrid();
        SetSeaGridSize(m_dwOldSize);
        SeaProjector() = SEA_PROJECTOR();
    }

    // Replaces the global projector's corners, horizon and eye and rebuilds it; leaving out the
    // eye puts it back to the default. Patches built earlier keep the cells of the old projection.
    static void SetQuad(std::initializer_list<float2> corners, float k, float2 eye = {})
    {
        SEA_PROJECTOR& p = SeaProjector();
        std::copy(corners.begin(), corners.end(), p.vcCorners);
        p.fHorizon = k;
        p.vcEye = eye;
        BuildSeaProjector();
    }

    // The cells a patch's indices name, each cell's two triangles checked
    // for the grid's order.
    std::vector<Cell> CellsOf(const SEA_PATCH& patch)
    {
        std::vector<Cell> cells;
        // Such a patch refers to the grid's own buffer, not to the pool, so its cells are listed
        // directly and no indices are read.
        if (patch.dwFirstIndex == 0 && patch.nTriangles == 2 * X * Z) {
            for (uint32_t r = 0; r < Z; ++r)
                for (uint32_t c = 0; c < X; ++c)
                    cells.emplace_back(c, r);
            return cells;
        }
        const uint16_t* p = m_sea.pool.GetData() + patch.dwFirstIndex;
        EXPECT_LE(patch.dwFirstIndex + 3 * patch.nTriangles, m_sea.pool.GetUsed());
        for (uint32_t i = 0; i < patch.nTriangles / 2; ++i, p += 6) {
            // The second index is the cell's base vertex, and a row holds X + 1 = 32 vertices. For
            // d = 33 the neighbours are 34 in the same row and 65 in the next, and the cell is
            // column 33 % 32 = 1, row 33 / 32 = 1.
            const uint32_t d = p[1];
            EXPECT_EQ(p[0], d + 1);
            EXPECT_EQ(p[2], d + X + 1);
            EXPECT_EQ(p[5], d + 1);
            cells.emplace_back(d % (X + 1), d / (X + 1));
        }
        return cells;
    }

    static float Cross(const float2& a, const float2& b) { return a.x * b.y - a.y * b.x; }

    // A point is inside when it lies on the same side of all edges, so either winding works, but
    // the polygon has to be convex. A cross product of 0 means the point is on the edge's line and
    // does not decide anything.
    static bool InConvex(const std::vector<float2>& poly, const float2& q)
    {
        float sign = 0.0f;
        for (size_t i = 0; i < poly.size(); ++i) {
            const float c = Cross(poly[(i + 1) % poly.size()] - poly[i], q - poly[i]);
            if (c == 0.0f)
                continue;
            if (sign == 0.0f)
                sign = c;
            else if ((c > 0.0f) != (sign > 0.0f))
                return false;
        }
        return true;
    }

    // The cells a region touches, by sampling every cell densely on the plane.
    template <class Inside>
    static std::set<Cell> Rasterise(Inside inside)
    {
        std::set<Cell> touched;
        for (uint32_t r = 0; r < Z; ++r)
            for (uint32_t c = 0; c < X; ++c)
                for (int j = 0; j < 6 && !touched.count({c, r}); ++j)
                    for (int i = 0; i < 6; ++i) {
                        // Takes 6 x 6 sample centres per cell and stops at the first hit. A region
                        // that slips between samples is missed, so the result is a lower bound:
                        // tests may demand that these cells are covered, not that no others are.
                        const float u = (c + (i + 0.5f) / 6.0f) / X, v = (r + (j + 0.5f) / 6.0f) / Z;
                        if (inside(SeaGridToPlane(u, v))) {
                            touched.insert({c, r});
                            break;
                        }
                    }
        return touched;
    }

    watertest::SeaTestSurface m_sea;
    uint32_t m_dwOldSize = 0;
};

} // namespace

TEST_F(SeaPatchTest, AQuadOutsideTheSeaGivesNoPatch)
{
    const float2 outside[] = {{200, 200}, {300, 200}, {300, 300}, {200, 300}};
    EXPECT_EQ(BuildPolygonPatch(outside, 4), nullptr);
    const float2 two[] = {{10, 10}, {20, 20}};
    EXPECT_EQ(BuildPolygonPatch(two, 2), nullptr);
    const float2 broken[] = {{10, 10}, {NAN, 20}, {20, 30}};
    EXPECT_EQ(BuildPolygonPatch(broken, 3), nullptr);
    // A refused polygon must not leave indices behind in the pool.
    EXPECT_EQ(m_sea.pool.GetUsed(), 0u);
}

TEST_F(SeaPatchTest, ASmallQuadTakesItsBoundingRectangle)
{
    const float2 small[] = {{10, 30}, {15, 30}, {15, 35}, {10, 35}};
    const auto pPatch = BuildPolygonPatch(small, 4);
    ASSERT_NE(pPatch, nullptr);
    // u 0.10..0.15 -> columns 3..5 of 31; v 0.30..0.35 -> rows 6..9 of 23.
    EXPECT_EQ(pPatch->dwRect, PackGridRect(3, 6, 5, 9));
    EXPECT_EQ(pPatch->nTriangles, 2u * 2 * 3);
    std::vector<uint16_t> expected(6 * 2 * 3);
    AppendGridRectIndices(expected.data(), pPatch->dwRect);
    EXPECT_EQ(std::vector<uint16_t>(m_sea.pool.GetData() + pPatch->dwFirstIndex,
                                    m_sea.pool.GetData() + pPatch->dwFirstIndex + expected.size()),
              expected);
}

TEST_F(SeaPatchTest, CirclesOfRadiusZero)
{
    const auto pOutside = BuildOutsideCirclePatch(0.0f);
    ASSERT_NE(pOutside, nullptr);
    EXPECT_EQ(pOutside->dwFirstIndex, 0u);
    EXPECT_EQ(pOutside->nTriangles, 2 * X * Z);
    EXPECT_EQ(pOutside->dwRect, PackGridRect(0, 0, X, Z));
    EXPECT_EQ(BuildInsideCirclePatch(0.0f), nullptr);
    // A radius this small is treated like 0 and does not reach the rasteriser as a tiny circle.
    EXPECT_EQ(BuildInsideCirclePatch(5e-7f), nullptr);
    EXPECT_EQ(m_sea.pool.GetUsed(), 0u) << "the whole grid needs no pool";
}

TEST_F(SeaPatchTest, ARowReachedByTwoFanTrianglesHasOneSpan)
{
    const float2 big[] = {{20, 20}, {80, 25}, {85, 80}, {15, 75}};
    const auto pPatch = BuildPolygonPatch(big, 4);
    ASSERT_NE(pPatch, nullptr);
    std::map<uint32_t, std::vector<uint32_t>> rows;
    for (const auto& [c, r] : CellsOf(*pPatch))
        rows[r].push_back(c);
    // Guards the test itself: a quad covering few rows would take the bounding rectangle, and the
    // checks below would pass without touching the row spans.
    ASSERT_GT(rows.size(), Z / 5) << "scanned, not bounded";
    for (auto& [r, cols] : rows) {
        std::sort(cols.begin(), cols.end());
        EXPECT_EQ(std::adjacent_find(cols.begin(), cols.end()), cols.end()) << "row " << r << " written twice";
        EXPECT_EQ(cols.back() - cols.front() + 1, cols.size()) << "row " << r << " split";
    }
}

TEST_F(SeaPatchTest, EveryTouchedCellIsCoveredAgainstAReferenceRasteriser)
{
    // The fixed seed makes a failing quad number repeatable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-150.0f, 500.0f);
    for (int iQuad = 0; iQuad < 60; ++iQuad) {
        switch (iQuad % 3) {
        case 0: SetQuad({{-300, 420}, {-6, 3}, {8, 1}, {330, 380}}, 0.2f); break;
        case 1: SetQuad({{-150, 300}, {-20, 5}, {25, 5}, {140, 320}}, 0.45f); break;
        default: SetQuad({{-100, 450}, {-100, -50}, {400, -60}, {420, 460}}, 0.3f); break;
        }
        // Starts the indices at 0 again for each quad; the patch of the previous round is already
        // gone.
        m_sea.pool.Reset();
        std::vector<float2> poly;
        const float2 centre(coord(rng) * 0.6f, coord(rng) * 0.6f);
        const float radius = 2.0f + std::fabs(coord(rng)) * 0.3f;
        for (int i = 0; i < 4; ++i) {
            // The four angles are a quarter turn apart plus at most 1.2, less than a quarter turn,
            // so they stay in order. Points in order on a circle form a convex polygon, which
            // InConvex requires.
            const float a = i * 1.5707963f + std::uniform_real_distribution<float>(0.0f, 1.2f)(rng);
            poly.push_back(centre + float2(std::cos(a), std::sin(a)) * radius);
        }
        const auto pPatch = BuildPolygonPatch(poly.data(), uint32_t(poly.size()));
        const std::set<Cell> touched = Rasterise([&](const float2& q) { return InConvex(poly, q); });
        std::set<Cell> covered;
        // A null patch is acceptable only if the sampler found no cell either, which the loop
        // below enforces.
        if (pPatch)
            for (const Cell& cell : CellsOf(*pPatch))
                covered.insert(cell);
        for (const Cell& cell : touched)
            ASSERT_TRUE(covered.count(cell)) << "quad " << iQuad << " misses cell " << cell.first << ","
                                             << cell.second;
    }
}

TEST_F(SeaPatchTest, InsideAndOutsideCirclesSplitTheGrid)
{
    // The negative radius must act like its positive twin, as the reference compares with r * r.
    // At 6 the circle around (1, -20) does not reach the near edge of the quad, so the inside part
    // may be missing altogether.
    for (const float r : {6.0f, 40.0f, 400.0f, -40.0f}) {
        SetQuad({{-300, 420}, {-6, 3}, {8, 1}, {330, 380}}, 0.3f, {1, -20});
        m_sea.pool.Reset();
        const auto pInside = BuildInsideCirclePatch(r);
        const auto pOutside = BuildOutsideCirclePatch(r);
        std::set<Cell> in, out;
        if (pInside)
            for (const Cell& c : CellsOf(*pInside))
                in.insert(c);
        if (pOutside)
            for (const Cell& c : CellsOf(*pOutside))
                EXPECT_TRUE(out.insert(c).second);
        const float2 eye(1, -20);
        for (const Cell& c : Rasterise([&](const float2& q) { return LengthSq(q - eye) < r * r; }))
            EXPECT_TRUE(in.count(c)) << r << ": cell " << c.first << "," << c.second;
        for (const Cell& c : in)
            EXPECT_FALSE(out.count(c)) << r;
        // Together with the check for shared cells this makes the two patches an exact partition
        // of the 31 x 23 = 713 cells.
        EXPECT_EQ(in.size() + out.size(), size_t(X * Z)) << r;
    }
}

TEST_F(SeaPatchTest, OutsideSpansCoverTheRestAndTheirBounds)
{
    SeaRowSpans spans;
    spans.Insert(3, 0, 4);
    spans.Insert(5, 10, X);  // reaches the right edge
    spans.Insert(5, 8, 12);  // widens to 8..X
    SEA_PATCH patch;
    ASSERT_TRUE(PatchIndicesOutsideSpans(spans, patch));
    std::set<Cell> cells;
    for (const Cell& c : CellsOf(patch))
        EXPECT_TRUE(cells.insert(c).second);
    // Row 3 gives up 4 cells and row 5 gives up 31 - 8 = 23, which leaves 713 - 27 = 686.
    EXPECT_EQ(cells.size(), size_t(X * Z - 4 - (X - 8)));
    EXPECT_FALSE(cells.count({2, 3}));
    EXPECT_TRUE(cells.count({4, 3}));
    EXPECT_TRUE(cells.count({0, 4})) << "a row between span rows lies wholly outside";
    EXPECT_FALSE(cells.count({8, 5}));
    EXPECT_TRUE(cells.count({7, 5}));
    EXPECT_EQ(patch.dwRect, PackGridRect(0, 0, X, Z));

    SEA_PATCH inside;
    ASSERT_TRUE(PatchIndicesFromSpans(spans, inside));
    EXPECT_EQ(inside.nTriangles, 2u * (4 + X - 8));
    // Row 4 has no span and adds no triangles, yet it lies within the bounds, which run from row 3
    // to the exclusive end 6.
    EXPECT_EQ(inside.dwRect, PackGridRect(0, 3, X, 6));
}

TEST_F(SeaPatchTest, EmptyAndOversizedSpansGiveNoPatch)
{
    SeaRowSpans none;
    SEA_PATCH patch;
    EXPECT_FALSE(PatchIndicesFromSpans(none, patch));
    SeaRowSpans all;
    for (uint32_t r = 0; r < Z; ++r)
        all.Insert(r, 0, X);
    EXPECT_FALSE(PatchIndicesOutsideSpans(all, patch)) << "nothing outside";
    ASSERT_TRUE(PatchIndicesFromSpans(all, patch));
    EXPECT_EQ(patch.dwFirstIndex, 0u) << "the whole grid from its own buffer";
    // 24 rows of 31 cells are 744, more than the 713 the grid has, so the request is refused.
    all.Insert(Z + 5, 0, X);  // a row the grid does not have pushes the count beyond it
    EXPECT_FALSE(PatchIndicesFromSpans(all, patch));
}

TEST_F(SeaPatchTest, WithoutASurfaceOnlyTheWholeGridIsAPatch)
{
    SetCurrentSea3(nullptr);
    const float2 small[] = {{10, 30}, {15, 30}, {15, 35}, {10, 35}};
    EXPECT_EQ(BuildPolygonPatch(small, 4), nullptr);
    // The whole grid needs no pool, so it works without a current sea, while the polygon fails
    // both without a sea and with one that has no pool.
    EXPECT_NE(BuildOutsideCirclePatch(0.0f), nullptr);
    m_sea.bHasPool = false;
    SetCurrentSea3(&m_sea);
    EXPECT_EQ(BuildPolygonPatch(small, 4), nullptr);
}

TEST(SeaPatchIndexPoolTest, GrowsByHalfAgainAndKeepsWhatItHolds)
{
    SeaPatchIndexPool pool;
    pool.SetSize(4);
    SeaIndexRequest a{3, nullptr};
    EXPECT_EQ(pool.Alloc(a), 0u);
    ASSERT_NE(a.pIndices, nullptr);
    a.pIndices[0] = 11, a.pIndices[2] = 13;
    SeaIndexRequest b{5, nullptr};
    EXPECT_EQ(pool.Alloc(b), 3u);
    // The second request needs 3 + 5 = 8 and the pool holds 4, so it grows to 8 * 1.5 = 12. The
    // first values are read back through GetData, because growing may move the storage that
    // a.pIndices points into.
    EXPECT_EQ(pool.GetSize(), 12u);
    EXPECT_EQ(pool.GetUsed(), 8u);
    EXPECT_EQ(pool.GetData()[0], 11);
    EXPECT_EQ(pool.GetData()[2], 13);
    pool.Reset();
    SeaIndexRequest c{2, nullptr};
    EXPECT_EQ(pool.Alloc(c), 0u);
    // Reset sets only the used count back; the grown storage stays for the next round.
    EXPECT_EQ(pool.GetSize(), 12u);
}
