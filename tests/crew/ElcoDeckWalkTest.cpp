// People on the torpedo boat's generated deck paths: three sent up the
// radar mast's ladder take it one at a time, the ones behind queuing; one
// killed in the queue leaves it; and two standing too close step apart.
#include "GroundFixture.h"

#include "crew/PathMapMesh.h"

namespace {

using crewtest::GroundFixture;

class ElcoDeckWalkTest : public GroundFixture {
protected:
    CPathMap& Elco()
    {
        m_pMap = LoadPathMap("NAVALS/Elco/paths.vq");
        m_pCrew->m_pPathMap = m_pMap.get();
        return *m_pMap;
    }
};

TEST_F(ElcoDeckWalkTest, TheMastLadderIsClimbedOneAtATimeAndTheDeadLeaveItsQueue)
{
    CPathMap& map = Elco();
    ASSERT_GT(map.GetNodeCount(), 0u);
    CLocker& ladder = *map.GetNodeLocker(map.FindNodeByName("mast_ladder_foot"));
    const float3 vcLookout = map.GetNodePosition(map.FindNodeByName("lookout"));
    CHumanObject& first = Walker({1.6f, 1.0f, 1.0f});
    CHumanObject& second = Walker({1.6f, 1.0f, 0.0f});
    CHumanObject& third = Walker({1.6f, 1.0f, -3.0f});
    for (CHumanObject* p : {&first, &second, &third})
        ASSERT_EQ(p->ExecuteHumanCommand("mov_wpt lookout"), 1);

    ASSERT_TRUE(RunUntil([&] { return State(second) == "GS_QUEUING"; }, 5.0f));
    EXPECT_EQ(Ground(first).GetHeldLocker(), &ladder);
    // The first climbs to the lookout; the second goes the moment he is off.
    ASSERT_TRUE(RunUntil([&] { return Ground(first).GetHeldLocker() == nullptr; }, 10.0f));
    EXPECT_NEAR(first.GetMover()->m_vcPos.y, 4.0f, 1e-4f);
    EXPECT_EQ(Ground(second).GetHeldLocker(), &ladder);
    EXPECT_NE(State(second), "GS_QUEUING");

    // The third queues behind the second and is shot there.
    ASSERT_TRUE(RunUntil([&] { return State(third) == "GS_QUEUING"; }, 10.0f));
    ASSERT_EQ(ladder.GetQueueLength(), 1u);
    HUMAN_HIT bullet = Hit(2);
    ASSERT_EQ(Ground(third).OnHit(&bullet), 1);
    third.SetDead(true);
    ASSERT_TRUE(RunUntil([&] { return !Ground(third).IsActive(); }, 3.0f));
    EXPECT_EQ(ladder.GetQueueLength(), 0u);
    m_humans.erase(std::find(m_humans.begin(), m_humans.end(), &third));
    third.Release();

    ASSERT_TRUE(RunUntil([&] { return !Ground(second).IsOnRoute(); }, 15.0f));
    EXPECT_LT(Length(second.GetMover()->m_vcPos - vcLookout), 0.2f);
    EXPECT_EQ(ladder.IsBusy(), 0);
}

TEST_F(ElcoDeckWalkTest, TwoStandingCloserThanHalfAMetreStepApart)
{
    CPathMap& map = Elco();
    const float3 vcHelm = map.GetNodePosition(map.FindNodeByName("helm_post"));
    CHumanObject& a = Walker(vcHelm);
    CHumanObject& b = Walker(vcHelm + float3{0.0f, 0.0f, 0.2f});
    a.AvoidOther(b);
    b.AvoidOther(a);
    EXPECT_NEAR(a.GetMover()->m_vcOffset.z, -0.15f, 1e-5f);
    EXPECT_NEAR(b.GetMover()->m_vcOffset.z, 0.075f, 1e-5f);
    // Below deck nobody is pushed.
    CHumanObject& c = Walker(vcHelm);
    c.SetHidden(true);
    a.AvoidOther(c);
    EXPECT_NEAR(a.GetMover()->m_vcOffset.z, -0.15f, 1e-5f);
}

} // namespace
