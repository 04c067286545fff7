// The wave path finder on its own window: costs, stopping, limits and the
// way-node list helpers.
#include "ai/CWavePathFinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using AI::CWavePathFinder;

class WavePathFinderTest : public ::testing::Test {
protected:
    std::unique_ptr<CWavePathFinder> m_pFinder = std::make_unique<CWavePathFinder>();
};

TEST_F(WavePathFinderTest, OpenWindowPathsRunStraightOrDiagonalToTheGoal)
{
    const struct {
        uint32_t sr, sc, gr, gc, nCells;
    } cases[] = {
        {100, 100, 100, 110, 10}, {100, 100, 105, 105, 5}, {0, 0, 200, 200, 200}, {200, 0, 0, 3, 200},
        {7, 7, 8, 7, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sr << "," << c.sc << " -> " << c.gr << "," << c.gc);
        ARRAY<NAI::WayNode> out;
        ASSERT_EQ(m_pFinder->Search(c.sr, c.sc, c.gr, c.gc, out), c.nCells);
        ASSERT_EQ(out.GetSize(), c.nCells);
        // Each node one step on from the one before, ending at the goal.
        float r = float(c.sr), col = float(c.sc);
        for (const NAI::WayNode& node : out) {
            EXPECT_LE(std::abs(node.m_vPosition.z - r), 1.0f);
            EXPECT_LE(std::abs(node.m_vPosition.x - col), 1.0f);
            EXPECT_EQ(node.m_eState, NAI::WayNode::kOrdinary);
            EXPECT_FALSE(node.m_bPathPoint);
            r = node.m_vPosition.z;
            col = node.m_vPosition.x;
        }
        EXPECT_EQ(r, float(c.gr));
        EXPECT_EQ(col, float(c.gc));
    }
}

TEST_F(WavePathFinderTest, NoPathWhenTheGoalCannotBeReached)
{
    ARRAY<NAI::WayNode> out;
    EXPECT_EQ(m_pFinder->Search(50, 50, 50, 50, out), 0u);  // start and goal in one cell
    EXPECT_EQ(m_pFinder->Search(50, 50, 201, 50, out), 0u);
    EXPECT_EQ(m_pFinder->Search(0xFFFFFFFFu, 0, 5, 5, out), 0u);

    m_pFinder->SetBlocked(60, 60);
    EXPECT_TRUE(m_pFinder->IsBlocked(60, 60));
    EXPECT_EQ(m_pFinder->Search(50, 50, 60, 60, out), 0u);

    // A ring around the start: the wave dies out at once instead of running
    // through every generation.
    m_pFinder->ClearBlocked();
    for (uint32_t r = 9; r <= 11; ++r)
        for (uint32_t c = 9; c <= 11; ++c)
            if (r != 10 || c != 10)
                m_pFinder->SetBlocked(r, c);
    EXPECT_EQ(m_pFinder->Search(10, 10, 100, 100, out), 0u);
    EXPECT_EQ(m_pFinder->GetGeneration(), 1u);
    EXPECT_EQ(out.GetSize(), 0u);
    m_pFinder->SetBlocked(500, 500);  // outside: nothing
    EXPECT_FALSE(m_pFinder->IsBlocked(500, 500));
}

TEST_F(WavePathFinderTest, DetoursTakeTheCheapestPathKnownWhenTheGoalIsFirstReached)
{
    // A wall across column 100 from row 0 to 150: round its end at row 151.
    for (uint32_t r = 0; r <= 150; ++r)
        m_pFinder->SetBlocked(r, 100);
    ARRAY<NAI::WayNode> out;
    const uint32_t nCells = m_pFinder->Search(100, 90, 100, 110, out);
    ASSERT_GT(nCells, 100u);
    ASSERT_EQ(out.GetSize(), nCells);
    bool bPassedTheEnd = false;
    for (const NAI::WayNode& node : out) {
        EXPECT_FALSE(m_pFinder->IsBlocked(uint32_t(node.m_vPosition.z), uint32_t(node.m_vPosition.x)));
        bPassedTheEnd = bPassedTheEnd || (node.m_vPosition.x == 100.0f && node.m_vPosition.z >= 151.0f);
    }
    EXPECT_TRUE(bPassedTheEnd);
}

TEST_F(WavePathFinderTest, LongPathsKeepTheLast500Cells)
{
    // A serpentine: walls on every other row, open at alternate ends.
    for (uint32_t r = 1; r < 200; r += 2)
        for (uint32_t c = 0; c < 201; ++c)
            if (c != ((r / 2) % 2 == 0 ? 200u : 0u))
                m_pFinder->SetBlocked(r, c);
    ARRAY<NAI::WayNode> out;
    out.Add(NAI::WayNode{});
    const uint32_t nCells = m_pFinder->Search(0, 0, 200, 0, out);
    EXPECT_GT(nCells, 10000u);
    ASSERT_EQ(out.GetSize(), CWavePathFinder::kMaxNodes);
    ASSERT_EQ(m_pFinder->GetPath().GetSize(), CWavePathFinder::kMaxNodes);
    // The walk keeps the 500 cells nearest the goal; the caller's list, one
    // node in already, takes 499 of them start side first and drops the goal.
    EXPECT_EQ(out[out.GetSize() - 1].m_vPosition.x, 0.0f);
    EXPECT_EQ(out[out.GetSize() - 1].m_vPosition.z, 199.0f);
    const NAI::WayNode& goal = m_pFinder->GetPath()[0];
    EXPECT_EQ(goal.m_vPosition.x, 0.0f);
    EXPECT_EQ(goal.m_vPosition.z, 200.0f);
}

TEST_F(WavePathFinderTest, WindowAndLocalCells)
{
    EXPECT_EQ(m_pFinder->GetRows(), 201u);
    EXPECT_EQ(m_pFinder->GetColumns(), 201u);
    const float2 centre = m_pFinder->CellToLocal(100, 100);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    const float2 corner = m_pFinder->CellToLocal(0, 200);
    EXPECT_EQ(corner.x, 2500.0f);
    EXPECT_EQ(corner.y, -2500.0f);
}

TEST(WayNodeListTest, ListsHoldAtMost500AndIgnoreBadIndices)
{
    const NAI::WayNode plain;
    EXPECT_EQ(plain.m_fMaxError, 20.0f);
    EXPECT_EQ(plain.m_eState, NAI::WayNode::kOrdinary);
    EXPECT_EQ(plain.m_fTime, 0.0f);
    EXPECT_FALSE(plain.m_bPathPoint);
    const NAI::WayNode at = NAI::WayNode::WayNodeAt({1, 2, 3}, NAI::WayNode::kExact, 9.0f);
    EXPECT_EQ(at.m_vPosition.z, 3.0f);
    EXPECT_EQ(at.m_eState, NAI::WayNode::kExact);
    EXPECT_EQ(at.m_fTime, 9.0f);
    EXPECT_EQ(at.m_fMaxError, 20.0f);

    ARRAY<NAI::WayNode> list;
    CWavePathFinder::RemoveFirstNode(list);
    for (uint32_t i = 0; i < 501; ++i)
        CWavePathFinder::AppendNode(list, NAI::WayNode::WayNodeAt({float(i), 0, 0}, 1, 0.0f));
    ASSERT_EQ(list.GetSize(), 500u);
    EXPECT_EQ(list[499].m_vPosition.x, 499.0f);
    CWavePathFinder::RemoveNodeAt(list, 500);
    EXPECT_EQ(list.GetSize(), 500u);
    CWavePathFinder::RemoveNodeAt(list, 10);
    CWavePathFinder::RemoveFirstNode(list);
    ASSERT_EQ(list.GetSize(), 498u);
    EXPECT_EQ(list[0].m_vPosition.x, 1.0f);
    EXPECT_EQ(list[9].m_vPosition.x, 11.0f);
}

} // namespace
