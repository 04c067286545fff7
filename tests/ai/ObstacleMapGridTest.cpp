// The island map's cell arithmetic, drawing, distance spreading and point
// queries, on islands drawn straight into the grid.
#include "ObstacleMapFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using AI::CObstacleMap;
using aitest::ObstacleMapFixture;

// Checks the island map as a stack of square grids over one 100000-unit square, where a cell holds
// 0 for land, a count of cells to the nearest land, or 255 for open water. Tests draw triangles or
// squares straight into the map, call Spread where they need distances, then read cells or ask
// point queries. Drawing alone writes the zeros; the counts appear with spreading. FindFreePoint
// hands its input back until the map is marked as built.
class ObstacleMapGridTest : public ObstacleMapFixture {};

TEST_F(ObstacleMapGridTest, LevelsHaveTheirSizesAndStartAsOpenWater)
{
    const struct {
        uint32_t nLevel, nCells;
        float fCellSize;
    } levels[] = {{0, 2000, 50.0f}, {1, 1000, 100.0f}, {2, 500, 200.0f}, {3, 200, 500.0f}, {4, 100, 1000.0f}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.nLevel);
        EXPECT_EQ(m_map.GetLevel(level.nLevel).GetRows(), level.nCells);
        EXPECT_EQ(m_map.GetLevel(level.nLevel).GetColumns(), level.nCells);
        EXPECT_FLOAT_EQ(m_map.GetCellSizeX(level.nLevel), level.fCellSize);
        EXPECT_FLOAT_EQ(m_map.GetCellSizeZ(level.nLevel), level.fCellSize);
        const auto& cells = m_map.GetLevel(level.nLevel).GetCells();
        EXPECT_EQ(std::count(cells.begin(), cells.end(), uint8_t(255)), ptrdiff_t(cells.size()));
    }
    EXPECT_FALSE(m_map.IsBuilt());
    m_map.Destroy();
    EXPECT_EQ(m_map.GetLevel(0).GetRows(), 0u);
    EXPECT_FLOAT_EQ(m_map.GetCellSizeX(0), 0.0f);
}

// The column comes from x and the row from z, as floor(v / size + 0.5) plus half the cell count,
// so cell 1000 of level 0 is centred on the origin. On level 2, x = 12000 gives 60 + 250 = 310. On
// level 4, z = 49999 rounds to 100 and is clamped to 99. A NaN coordinate counts as 0, while
// infinity ends in the last cell.
TEST_F(ObstacleMapGridTest, WorldToCellRoundsHalfUpAndClampsToTheGrid)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        uint32_t nLevel;
        float x, z;
        int32_t nRow, nColumn;
    } cases[] = {
        {0, 0.0f, 0.0f, 1000, 1000},
        {0, 0.0f, 25.0f, 1001, 1000},     // a border point goes to the upper cell
        {0, 0.0f, 24.9f, 1000, 1000},
        {0, -25.0f, -25.0f, 1000, 1000},  // -0.5: floor -1, half of a cell up again
        {0, -26.0f, -26.0f, 999, 999},
        {0, 75.0f, 125.0f, 1003, 1002},
        {0, 60000.0f, -60000.0f, 0, 1999},
        {0, kNaN, std::numeric_limits<float>::infinity(), 1999, 1000},
        {2, 12000.0f, 0.0f, 250, 310},
        {4, -49999.0f, 49999.0f, 99, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nLevel << " " << c.x << " " << c.z);
        EXPECT_EQ(m_map.WorldToCell(c.nLevel, c.x, c.z), (CObstacleMap::Cell{c.nRow, c.nColumn}));
    }
    // CellToWorld takes the column before the row, the reverse of Cell, and returns z in the y
    // field: (1002 - 1000) * 50 = 100 and (1003 - 1000) * 50 = 150.
    const float2 centre = m_map.CellToWorld(0, 1002, 1003);
    EXPECT_FLOAT_EQ(centre.x, 100.0f);
    EXPECT_FLOAT_EQ(centre.y, 150.0f);
}

TEST_F(ObstacleMapGridTest, ClearanceInCellsRoundsHalfDown)
{
    const struct {
        uint32_t nLevel;
        float fClearance;
        int32_t nNeed;
    } cases[] = {
        {0, 0.0f, 0}, {0, 24.0f, 0}, {0, 26.0f, 1}, {0, 75.0f, 1}, {0, 76.0f, 2},
        {0, 500.0f, 10}, {2, 300.0f, 1}, {2, 301.0f, 2}, {4, 1000.0f, 1},
        {0, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nLevel << " " << c.fClearance);
        EXPECT_EQ(m_map.Need(c.nLevel, c.fClearance), c.nNeed);
    }
}

TEST_F(ObstacleMapGridTest, TrianglesAtOrAboveTheWaterBlockTheirCellsOnEveryLevel)
{
    const struct {
        const char* pszWhat;
        float y0, y1, y2;
        bool bBlocks;
    } cases[] = {
        {"above", 5.0f, 5.0f, 5.0f, true},
        {"touching 0", 0.0f, -3.0f, -3.0f, true},
        {"one corner above", -3.0f, 2.0f, -3.0f, true},
        {"wholly under", -0.01f, -3.0f, -3.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Drawn land stays until it is cleared; without this the last case would still find the
        // cells of the earlier ones blocked.
        m_map.Clear();
        // Counter-clockwise and clockwise windings cover the same cells.
        m_map.RasterizeTriangle({-3000, c.y0, -3000}, {3000, c.y1, -3000}, {0, c.y2, 3000});
        m_map.RasterizeTriangle({10000, c.y0, 0}, {10000, c.y1, 3000}, {13000, c.y2, 0});
        for (uint32_t nLevel = 0; nLevel < CObstacleMap::kLevelCount; ++nLevel) {
            EXPECT_EQ(CellAt(nLevel, 0.0f, 0.0f), c.bBlocks ? 0 : 255) << nLevel;
            EXPECT_EQ(CellAt(nLevel, 10500.0f, 500.0f), c.bBlocks ? 0 : 255) << nLevel;
        }
        EXPECT_EQ(CellAt(0, 1000.0f, 2900.0f), 255);  // beside the apex: outside the triangle
        EXPECT_EQ(CellAt(0, 2990.0f, 2990.0f), 255);
    }
}

TEST_F(ObstacleMapGridTest, TrianglesBeyondTheMapOrBrokenDrawOnlyInsideIt)
{
    m_map.RasterizeTriangle({40000, 5, -1e9f}, {40000, 5, 1e9f}, {1e9f, 5, 0});
    m_map.RasterizeTriangle({std::numeric_limits<float>::quiet_NaN(), 5, 20000}, {20100, 5, 20000},
                            {20000, 5, 20100});
    // Near x = -20000 this sliver is about 100 units deep, so z = 25 falls in the row centred on
    // 50 and is land, while z = 200 is not.
    m_map.RasterizeTriangle({-1e30f, 5, 0}, {100, 5, 0}, {0, 5, 100});
    EXPECT_EQ(CellAt(0, 49990.0f, 0.0f), 0);
    EXPECT_EQ(CellAt(4, 49990.0f, 0.0f), 0);
    EXPECT_EQ(CellAt(0, 30000.0f, 0.0f), 255);
    EXPECT_EQ(CellAt(0, 20025.0f, 20025.0f), 255);  // the broken corner draws nothing
    EXPECT_EQ(CellAt(0, -20000.0f, 25.0f), 0);     // the far corner is clipped, not lost
    EXPECT_EQ(CellAt(0, -20000.0f, 200.0f), 255);
}

// The distance is the larger of the row and column gaps, so a diagonal step counts as one: (1000,
// 1000) is 10 cells from the land, just like (0, 1000).
TEST_F(ObstacleMapGridTest, DistancesSpreadToHalfAKilometreAroundTheLand)
{
    DrawSquare(0.0f, 0.0f, 500.0f);  // level 0: rows and columns 990..1010
    Spread();
    const struct {
        float x, z;
        uint8_t nDistance;
    } cases[] = {
        {0, 0, 0},      {0, 500, 0},     {0, 550, 1},     {0, -550, 1},   {550, 0, 1},   {-550, 0, 1},
        {600, 600, 2},  {-600, -600, 2}, {0, -1000, 10},  {-1000, 0, 10}, {0, 1000, 10}, {1000, 1000, 10},
        {-1000, -1000, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellAt(0, c.x, c.z), c.nDistance) << c.x << " " << c.z;
    // Coarser levels count their own cells: level 2 holds 200-unit cells.
    EXPECT_EQ(CellAt(2, 0.0f, 600.0f), 1);
    // z = -1100 lies in row 245 and the land starts in row 248, hence 3. On level 4 the land ends
    // in the middle column, so x = 2000 is 2 away.
    EXPECT_EQ(CellAt(2, 0.0f, -1100.0f), 3);
    EXPECT_EQ(CellAt(4, 2000.0f, 0.0f), 2);
}

// A point is blocked when its cell's distance is no greater than Need of the clearance. Land has
// distance 0, so it blocks even at clearance 0, and a clearance of 1e9 blocks a point 39500 units
// from the shore.
TEST_F(ObstacleMapGridTest, PointIsBlockedWithinItsClearance)
{
    DrawSquare(0.0f, 0.0f, 500.0f);
    Spread();
    const struct {
        float fClearance, x;
        bool bBlocked;
    } cases[] = {
        {0.0f, 0.0f, true},    {0.0f, 550.0f, false},   {75.0f, 550.0f, true},  // distance 1, needs 1
        {75.0f, 600.0f, false},                                                   // distance 2 is free at 1.5 cells
        {76.0f, 600.0f, true}, {500.0f, 1000.0f, true}, {500.0f, 1050.0f, false},
        {1e9f, 40000.0f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_map.IsPointBlocked(c.fClearance, c.x, 0.0f), c.bBlocked) << c.fClearance << " " << c.x;
}

// The corners of a ring belong to its left and right columns, not to its rows, which is why (0,
// -50) is answered first and (-50, -50) third.
TEST_F(ObstacleMapGridTest, FreePointIsTheFirstFreeCellInRingOrder)
{
    // Single land cells: tiny triangles around cell centres of level 0.
    const auto block = [this](int32_t nRow, int32_t nColumn) {
        const float2 c = m_map.CellToWorld(0, nColumn, nRow);
        m_map.RasterizeTriangle({c.x - 5, 1, c.y - 5}, {c.x + 5, 1, c.y - 5}, {c.x, 1, c.y + 5});
    };
    m_map.SetBuilt(true);
    EXPECT_EQ(m_map.FindFreePoint(0.0f, 13.0f, 7.0f).x, 13.0f);  // free: the point itself, not a centre
    block(1000, 1000);
    const struct {
        int32_t nRow, nColumn;  // blocked before the query
        float x, z;             // the answer
    } steps[] = {
        {-1, -1, 0.0f, -50.0f},      // top row of ring 1
        {999, 1000, 0.0f, 50.0f},    // then the bottom row
        {1001, 1000, -50.0f, -50.0f},  // then the left column, top first
        {999, 999, -50.0f, 0.0f},
        {1000, 999, -50.0f, 50.0f},
        {1001, 999, 50.0f, -50.0f},  // then the right column
    };
    for (const auto& s : steps) {
        if (s.nRow >= 0)
            block(s.nRow, s.nColumn);
        const float2 p = m_map.FindFreePoint(0.0f, 10.0f, 10.0f);
        EXPECT_FLOAT_EQ(p.x, s.x) << s.nRow << " " << s.nColumn;
        EXPECT_FLOAT_EQ(p.y, s.z) << s.nRow << " " << s.nColumn;
    }
}

TEST_F(ObstacleMapGridTest, FreePointKeepsTheInputWhenUnbuiltOrNothingIsFreeNearby)
{
    DrawSquare(0.0f, 0.0f, 5000.0f);
    const float2 unbuilt = m_map.FindFreePoint(0.0f, 10.0f, 20.0f);
    EXPECT_EQ(unbuilt.x, 10.0f);
    EXPECT_EQ(unbuilt.y, 20.0f);
    Spread();
    const float2 inland = m_map.FindFreePoint(0.0f, 10.0f, 20.0f);  // 40 rings reach 2000 units only
    EXPECT_EQ(inland.x, 10.0f);
    EXPECT_EQ(inland.y, 20.0f);
    // The query starts in row 1080, so the bottom row of ring 21 is 1101, z = 5050, the first one
    // past the land. With the corners left to the columns, its scan begins 20 columns to the left,
    // at x = -1000.
    const float2 nearShore = m_map.FindFreePoint(0.0f, 10.0f, 4000.0f);
    // Ring 21 first reaches the sea in its bottom row, scanned from the left.
    EXPECT_FLOAT_EQ(nearShore.x, -1000.0f);
    EXPECT_FLOAT_EQ(nearShore.y, 5050.0f);
    // A failed search also returns the input, so the answer alone does not tell a free point from
    // none found.
    const float2 crowded = m_map.FindFreePoint(1e9f, 30000.0f, 0.0f);
    EXPECT_EQ(crowded.x, 30000.0f);
}

} // namespace
