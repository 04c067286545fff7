// Walking routes on a small deck: two people at one ladder, the second
// queuing until the first has left it; a new route given on a ladder; a
// death in the queue; runners slowing before the end; hiding through a
// hatch; and people on deck stepping out of each other's way.
#include "GroundFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using crewtest::GroundFixture;
using G = CGroundController;

// A ladder from the lower deck at x = 2 up three metres to the upper deck.
const std::vector<crewtest::DeckNode> kLadderDeck = {
    {"a", "", {0.0f, 0.0f, 0.0f}, {"LADDER_1_bot"}},
    {"LADDER_1_bot", "LADDER", {2.0f, 0.0f, 0.0f}, {"LADDER_1_top"}},
    {"LADDER_1_top", "LADDER", {2.0f, 3.0f, 0.2f}, {"c"}},
    {"c", "", {4.0f, 3.0f, 0.2f}, {"d"}},
    {"d", "", {8.0f, 3.0f, 0.2f}, {"HATCH_2"}},
    {"HATCH_2", "HATCH", {10.0f, 3.0f, 0.2f}, {}},
};

class RouteWalkTest : public GroundFixture {
protected:
    CHumanObject& FacingEast(const float3& vcAt)
    {
        CHumanObject& man = Walker(vcAt);
        man.GetMover()->m_vcFacing = float3{1.0f, 0.0f, 0.0f};
        return man;
    }
    CLocker& Ladder() { return *m_pMap->GetNodeLocker(1); }
    bool At(CHumanObject& man, const float3& vcAt, float fWithin = 0.2f)
    {
        return Length(man.GetMover()->m_vcPos - vcAt) < fWithin;
    }
};

TEST_F(RouteWalkTest, TheSecondAtALadderQueuesUntilTheFirstHasLeftIt)
{
    Deck(kLadderDeck);
    CHumanObject& first = FacingEast({0.05f, 0.0f, 0.0f});
    CHumanObject& second = FacingEast({-0.6f, 0.0f, 0.0f});
    ASSERT_EQ(first.ExecuteHumanCommand("mov_wpt c"), 1);
    ASSERT_EQ(second.ExecuteHumanCommand("mov_wpt c"), 1);
    // The first took the passage on his way to its foot; the second waits.
    ASSERT_TRUE(RunUntil([&] { return State(second) == "GS_QUEUING"; }, 3.0f));
    EXPECT_EQ(Ground(first).GetHeldLocker(), &Ladder());
    EXPECT_EQ(Ground(second).GetWaitedLocker(), &Ladder());
    EXPECT_EQ(Ladder().GetQueueLength(), 1u);
    EXPECT_STREQ(Current(second).animation.ani.c_str(), "stand");

    // Up the ladder in its steps.
    std::vector<std::string> states;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (states.empty() || states.back() != State(first))
                states.push_back(State(first));
            EXPECT_TRUE(State(second) == "GS_QUEUING" || Ground(first).GetHeldLocker() != &Ladder());
            return Ground(first).GetHeldLocker() == nullptr;
        },
        15.0f));
    const std::vector<std::string> climb = {"GS_TURN", "GS_VC_END", "GS_VC_CLIMB_UP", "GS_VC_START", "GS_STOP"};
    EXPECT_TRUE(std::search(states.begin(), states.end(), climb.begin(), climb.end()) != states.end())
        << ::testing::PrintToString(states);
    EXPECT_NEAR(first.GetMover()->m_vcPos.y, 3.0f, 1e-4f);
    // The moment he walks off the passage the second goes.
    Frame();
    EXPECT_NE(State(second), "GS_QUEUING");
    EXPECT_EQ(Ground(second).GetHeldLocker(), &Ladder());
    EXPECT_EQ(Ladder().GetQueueLength(), 0u);
    ASSERT_TRUE(RunUntil([&] { return !Ground(second).IsOnRoute(); }, 20.0f));
    EXPECT_TRUE(At(second, kLadderDeck[3].vcAt));
    EXPECT_EQ(Ladder().IsBusy(), 0);
    // Both are registered at the last two nodes they passed.
    EXPECT_EQ(m_pCrew->m_occupancy[3].count(&second), 1u);
    EXPECT_EQ(m_pCrew->m_occupancy[1].count(&second), 1u);
    EXPECT_EQ(m_pCrew->m_occupancy[0].count(&second), 0u);
}

TEST_F(RouteWalkTest, ALockerFoundFreeWhenQueuingBeginsCostsAQuarterSecond)
{
    Deck(kLadderDeck);
    CHumanObject& man = FacingEast({0.05f, 0.0f, 0.0f});
    Ladder().Lock();
    ASSERT_EQ(man.ExecuteHumanCommand("mov_wpt c"), 1);
    Frame();
    ASSERT_EQ(State(man), "GS_QUEUING");
    EXPECT_EQ(Ground(man).GetStepEnd(), CONTROLLER_ACTION::kOpenEnded);
    // Free again before the step begins anew: a quarter of a second.
    Ladder().Leave(man);
    Ladder().Release();
    CONTROLLER_ACTION queuing = Current(man);
    Ground(man).BeginStep(&queuing);
    EXPECT_FLOAT_EQ(Ground(man).GetStepEnd() - Ground(man).GetStepStart(), G::kFreedLockerDelay);
    Frame(0.2f);
    EXPECT_EQ(State(man), "GS_QUEUING");
    Frame(0.1f);
    EXPECT_NE(State(man), "GS_QUEUING");
    EXPECT_EQ(Ground(man).GetHeldLocker(), &Ladder());
}

TEST_F(RouteWalkTest, ANewRouteOnALadderFinishesTheClimbFirst)
{
    Deck(kLadderDeck);
    CHumanObject& man = FacingEast({0.05f, 0.0f, 0.0f});
    ASSERT_EQ(man.ExecuteHumanCommand("mov_wpt c"), 1);
    ASSERT_TRUE(RunUntil([&] { return State(man) == "GS_VC_CLIMB_UP"; }, 5.0f));
    Frame();
    const float fPartWay = man.GetMover()->m_vcPos.y;
    // Busy for commands: the walk back waits; a route handed over directly
    // keeps the climb and follows it.
    EXPECT_EQ(man.ExecuteHumanCommand("mov_wpt a"), 0);
    CRoute* pBack = m_pMap->FindRoute(3, 0);
    ASSERT_NE(pBack, nullptr);
    Ground(man).SetRoute(pBack);
    pBack->Release();
    EXPECT_EQ(State(man), "GS_VC_CLIMB_UP");
    Frame();
    EXPECT_GT(man.GetMover()->m_vcPos.y, fPartWay);
    // The standing step after it is dropped: the walk follows the climb.
    ASSERT_TRUE(RunUntil([&] { return State(man) != "GS_VC_CLIMB_UP" && State(man) != "GS_VC_START"; }, 5.0f));
    EXPECT_EQ(State(man), "GS_WALK");
    EXPECT_NEAR(man.GetMover()->m_vcPos.y, 3.0f, 0.05f);
    ASSERT_TRUE(RunUntil([&] { return !Ground(man).IsOnRoute(); }, 30.0f));
    EXPECT_TRUE(At(man, kLadderDeck[0].vcAt));
}

TEST_F(RouteWalkTest, OneKilledWhileQueuingLeavesTheQueue)
{
    Deck(kLadderDeck);
    CHumanObject& first = FacingEast({0.05f, 0.0f, 0.0f});
    CHumanObject& second = FacingEast({-0.6f, 0.0f, 0.0f});
    CHumanObject& third = FacingEast({-1.2f, 0.0f, 0.0f});
    for (CHumanObject* p : {&first, &second, &third})
        ASSERT_EQ(p->ExecuteHumanCommand("mov_wpt c"), 1);
    ASSERT_TRUE(RunUntil([&] { return Ladder().GetQueueLength() == 2u; }, 3.0f));
    HUMAN_HIT bullet = Hit(4);
    bullet.type = 2;
    ASSERT_EQ(Ground(second).OnHit(&bullet), 1);
    second.SetDead(true);
    EXPECT_EQ(Ladder().GetQueueLength(), 2u);
    ASSERT_TRUE(RunUntil([&] { return !Ground(second).IsActive(); }, 3.0f));
    EXPECT_EQ(Ladder().GetQueueLength(), 1u);
    EXPECT_EQ(Ground(second).GetWaitedLocker(), nullptr);
    // The body goes; the third still gets his turn after the first.
    m_humans.erase(std::find(m_humans.begin(), m_humans.end(), &second));
    second.Release();
    ASSERT_TRUE(RunUntil([&] { return Ground(third).GetHeldLocker() == &Ladder(); }, 20.0f));
    EXPECT_EQ(Ladder().GetQueueLength(), 0u);
}

TEST_F(RouteWalkTest, RunnersSlowBeforeTheEndAndSlideDownLadders)
{
    Deck(kLadderDeck);
    CHumanObject& man = FacingEast({2.05f, 3.0f, 0.2f});
    Ground(man).SetRun(1);
    ASSERT_EQ(man.ExecuteHumanCommand("mov_wpt d"), 1);
    // Running through c, walking the last metre to d.
    bool bRanPastC = false;
    float fSlowedAt = -1.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            const float fToD = Length(man.GetMover()->m_vcPos - kLadderDeck[4].vcAt);
            if (State(man) == "GS_RUN" && man.GetMover()->m_vcPos.x > 4.2f)
                bRanPastC = true;
            if (fSlowedAt < 0.0f && State(man) == "GS_WALK")
                fSlowedAt = fToD;
            return !Ground(man).IsOnRoute();
        },
        10.0f, 0.02f));
    EXPECT_TRUE(bRanPastC);
    EXPECT_GE(fSlowedAt, 0.45f);
    EXPECT_LE(fSlowedAt, 1.05f);

    // Down the ladder running: a slide and a landing, no standing step.
    ASSERT_EQ(man.ExecuteHumanCommand("mov_wpt a"), 1);
    std::vector<std::string> states;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (states.empty() || states.back() != State(man))
                states.push_back(State(man));
            return !Ground(man).IsOnRoute();
        },
        30.0f, 0.02f));
    const std::vector<std::string> slide = {"GS_VC_START", "GS_VC_SLIDE_DOWN", "GS_VC_LAND", "GS_RUN"};
    EXPECT_TRUE(std::search(states.begin(), states.end(), slide.begin(), slide.end()) != states.end())
        << ::testing::PrintToString(states);
    EXPECT_TRUE(At(man, kLadderDeck[0].vcAt));
}

TEST_F(RouteWalkTest, HidingGoesBelowThroughTheHatchAndComesUpAgain)
{
    Deck(kLadderDeck);
    CHumanObject& man = FacingEast({7.5f, 3.0f, 0.2f});
    ASSERT_EQ(man.ExecuteHumanCommand("hide"), 1);
    ASSERT_TRUE(RunUntil([&] { return State(man) == "GS_INDOOR_ENTER"; }, 5.0f));
    EXPECT_TRUE(At(man, kLadderDeck[5].vcAt, 1e-3f));
    // Into a hatch the person turns its back to the way in.
    EXPECT_FALSE(man.IsHidden());
    ASSERT_TRUE(RunUntil([&] { return !Ground(man).IsOnRoute(); }, 3.0f));
    Frame();
    EXPECT_TRUE(man.IsHidden());
    EXPECT_EQ(m_pMap->GetNodeLocker(5)->IsBusy(), 0);
    // Hidden already: nothing to do.
    EXPECT_EQ(man.ExecuteHumanCommand("hide"), 1);
    EXPECT_FALSE(Ground(man).IsOnRoute());
    // Up again and on to d: below deck he is taken along without walking.
    ASSERT_EQ(man.ExecuteHumanCommand("mov_wpt d"), 1);
    ASSERT_TRUE(RunUntil([&] { return !man.IsHidden(); }, 5.0f));
    ASSERT_TRUE(RunUntil([&] { return !Ground(man).IsOnRoute(); }, 5.0f));
    EXPECT_TRUE(At(man, kLadderDeck[4].vcAt));
}

TEST_F(RouteWalkTest, PeopleOnDeckStepAsideForEachOther)
{
    struct Case {
        const char* pszWhat;
        float3 vcB;
        float fSpeedA, fSpeedB;
        float3 vcFacingB;
        float3 vcOffset;
        float fScale;
    };
    // A stands at the origin facing +z; dt is 0.1 s.
    const Case cases[] = {
        {"standing, pushed from 0.3 m", {0.3f, 0.0f, 0.0f}, 0.0f, 0.0f, {0, 0, 1}, {-0.1f, 0.0f, 0.0f}, 1.0f},
        {"standing, 0.6 m away", {0.6f, 0.0f, 0.0f}, 0.0f, 0.0f, {0, 0, 1}, {}, 1.0f},
        {"walking past one ahead", {0.2f, 0.0f, 1.0f}, 3.0f, 0.0f, {0, 0, 1}, {-0.1f, 0.0f, 0.0f}, 1.0f},
        {"walking, one behind", {0.2f, 0.0f, -1.0f}, 3.0f, 0.0f, {0, 0, 1}, {}, 1.0f},
        {"same pace, one ahead", {0.0f, 0.0f, 1.0f}, 3.0f, 3.0f, {0, 0, 1}, {0.1f, 0.0f, 0.0f}, 0.75f},
        {"walking, far ahead", {0.0f, 0.0f, 2.0f}, 3.0f, 0.0f, {0, 0, 1}, {}, 1.0f},
    };
    for (const Case& c : cases) {
        CHumanObject& a = Walker();
        CHumanObject& b = Walker(c.vcB);
        a.GetMover()->m_fSpeed = c.fSpeedA;
        b.GetMover()->m_fSpeed = c.fSpeedB;
        b.GetMover()->m_vcFacing = c.vcFacingB;
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime - 0.1f;
        a.AvoidOther(b);
        const float3 o = a.GetMover()->m_vcOffset;
        EXPECT_NEAR(o.x, c.vcOffset.x, 1e-5f) << c.pszWhat;
        EXPECT_NEAR(o.z, c.vcOffset.z, 1e-5f) << c.pszWhat;
        EXPECT_EQ(o.y, 0.0f) << c.pszWhat;
        EXPECT_FLOAT_EQ(a.GetMover()->m_fSpeedScale, c.fScale) << c.pszWhat;
    }
}

} // namespace
