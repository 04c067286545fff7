// Planning paths over the island map: level choice, the window, the nodes
// handed back and what is left alone.
#include "ObstacleMapFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using AI::CObstacleMap;
using aitest::ObstacleMapFixture;

// Asks the map for paths between two points and checks the nodes it appends to the caller's list.
// Shorter trips are planned on 50-unit cells and long ones on 200-unit cells, and the search may
// leave the map, where cells count as open water. The return value says whether a path was found;
// the list cannot, because a goal in the next cell succeeds without adding a node.
class ObstacleMapPathTest : public ObstacleMapFixture {
protected:
    // Put into the list beforehand, so that a test can tell an appended path from a rebuilt list.
    NAI::WayNode Marker()
    {
        return NAI::WayNode::WayNodeAt({-7.0f, 0.0f, -7.0f}, NAI::WayNode::kExact, 3.0f);
    }
};

// The start cell is left out as well as the goal: 1000 units are 20 steps of 50 and give 19 nodes,
// 12000 units are 60 steps of 200 and give 59.
TEST_F(ObstacleMapPathTest, OpenWaterPathsHandBackEveryCellButTheGoal)
{
    const struct {
        const char* pszWhat;
        float fGoalX, fGoalZ;
        uint32_t nNodes;
        float fStepX, fStepZ;  // between nodes
    } cases[] = {
        {"one cell", 50.0f, 0.0f, 0, 0.0f, 0.0f},
        {"straight on level 0", 1000.0f, 0.0f, 19, 50.0f, 0.0f},
        {"diagonal on level 0", -500.0f, 500.0f, 9, -50.0f, 50.0f},
        {"12000 apart: level 2", 12000.0f, 0.0f, 59, 200.0f, 0.0f},
        {"level 2 diagonal", 20000.0f, -20000.0f, 99, 200.0f, -200.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ARRAY<NAI::WayNode> path;
        path.Add(Marker());
        ASSERT_TRUE(m_map.FindPath(path, 100.0f, 0.0f, 0.0f, c.fGoalX, c.fGoalZ));
        ASSERT_EQ(path.GetSize(), c.nNodes + 1);
        EXPECT_EQ(path[0].m_eState, NAI::WayNode::kExact);  // appended to, never cleared
        for (uint32_t k = 1; k < path.GetSize(); ++k) {
            const NAI::WayNode& node = path[k];
            EXPECT_FLOAT_EQ(node.m_vPosition.x, c.fStepX * float(k));
            EXPECT_EQ(node.m_vPosition.y, 0.0f);
            EXPECT_FLOAT_EQ(node.m_vPosition.z, c.fStepZ * float(k));
            EXPECT_EQ(node.m_eState, k == 1 ? NAI::WayNode::kOrdinary : NAI::WayNode::kIntermediate);
            EXPECT_TRUE(node.m_bPathPoint);
            EXPECT_EQ(node.m_fMaxError, 20.0f);
            EXPECT_EQ(node.m_fTime, 0.0f);
        }
    }
}

// A start and a goal in one cell count as no path: (10, 10) and (20, 20) both round to cell (1000,
// 1000).
TEST_F(ObstacleMapPathTest, NoPathAppendsNothing)
{
    DrawSquare(3000.0f, 3000.0f, 1000.0f);
    Spread();
    const struct {
        const char* pszWhat;
        float sx, sz, gx, gz;
    } cases[] = {
        {"same cell", 10.0f, 10.0f, 20.0f, 20.0f},
        {"too far for level 2", 0.0f, 0.0f, 41000.0f, 0.0f},
        {"goal on land", 0.0f, 0.0f, 3000.0f, 3000.0f},
        {"start inside the land", 3000.0f, 3000.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ARRAY<NAI::WayNode> path;
        path.Add(Marker());
        EXPECT_FALSE(m_map.FindPath(path, 60.0f, c.sx, c.sz, c.gx, c.gz));
        EXPECT_EQ(path.GetSize(), 1u);
    }
    CObstacleMap unlinked;
    unlinked.Init(nullptr);
    ARRAY<NAI::WayNode> path;
    EXPECT_FALSE(unlinked.FindPath(path, 0.0f, 0.0f, 0.0f, 1000.0f, 0.0f));
}

TEST_F(ObstacleMapPathTest, PathsGoAroundIslandsWithTheirClearance)
{
    // A wall across the straight line, 2000 long and 200 deep.
    for (float x = -900.0f; x <= 900.0f; x += 200.0f)
        DrawSquare(x, 0.0f, 100.0f);
    Spread();
    // On 50-unit cells these clearances need 0, 1 and 5 cells, and a node must be farther from the
    // wall than that.
    for (const float fClearance : {0.0f, 75.0f, 260.0f}) {
        SCOPED_TRACE(fClearance);
        ARRAY<NAI::WayNode> path;
        ASSERT_TRUE(m_map.FindPath(path, fClearance, 0.0f, -2000.0f, 0.0f, 2000.0f));
        // Round one end of the wall, which reaches to 1000 either side.
        EXPECT_TRUE(std::any_of(path.begin(), path.end(),
                                [](const NAI::WayNode& n) { return std::abs(n.m_vPosition.x) > 1000.0f; }));
        for (const NAI::WayNode& node : path)
            EXPECT_FALSE(m_map.IsPointBlocked(fClearance, node.m_vPosition.x, node.m_vPosition.z))
                << node.m_vPosition.x << " " << node.m_vPosition.z;
        // The goal is not in the list, so the last node is a neighbour of the goal's cell, at most
        // one 50-unit cell away on each axis.
        const NAI::WayNode& last = path[path.GetSize() - 1];
        EXPECT_LE(std::max(std::abs(last.m_vPosition.x), std::abs(last.m_vPosition.z - 2000.0f)), 50.0f);
    }
    ARRAY<NAI::WayNode> path;
    EXPECT_FALSE(m_map.FindPath(path, 1e6f, 0.0f, -2000.0f, 0.0f, 2000.0f));  // all of it too close
}

TEST_F(ObstacleMapPathTest, WindowCellsBeyondTheMapAreOpenWater)
{
    // Land from x = 44000 to past the edge: the only way round within the
    // window leads across the map's border.
    m_map.RasterizeTriangle({44000, 5, -100}, {80000, 5, -100}, {80000, 5, 100});
    m_map.RasterizeTriangle({44000, 5, -100}, {80000, 5, 100}, {44000, 5, 100});
    Spread();
    ARRAY<NAI::WayNode> path;
    // Both ends lie 500 units inside the edge, one on each side of the land, whose other end is
    // 5500 units away. The nodes handed back can therefore have x of 50000 or more, a position
    // that WorldToCell would clamp to the last column.
    ASSERT_TRUE(m_map.FindPath(path, 0.0f, 49500.0f, -1000.0f, 49500.0f, 1000.0f));
    const auto beyond = std::count_if(path.begin(), path.end(),
                                      [](const NAI::WayNode& n) { return n.m_vPosition.x >= 50000.0f; });
    EXPECT_GT(beyond, 0);
}

} // namespace
