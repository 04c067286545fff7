// Ship groups as the naval AIs keep them: forming, leaving, handing a group
// to a successor, the choice of a leader and the orders that spread a group
// over targets or along a line.
#include "NavalAIFixture.h"

#include "ai/CNavalGroupControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using aitest::NavalAIFixture;
using aitest::PlacedVessel;
using aitest::RecordingAI;

// The tests form, change and dissolve groups through the AI's own calls, then compare the records
// that describe one group: a leader's child list, each child's leader pointer and status, and the
// members of the leader's group control. Fleet supplies ships at distinct places. Broken only
// reads these records, so it can run after any step without disturbing the next. Tests of leader
// choice and group orders instead compare the outcome with hand-computed cases.
class ShipGroupTest : public NavalAIFixture {
protected:
    // Ships stand in rows of five, 150 apart, each new row 150 further back. Ship 7 has i % 5 = 2
    // and i / 5 = 1, so it stands at x = 300, z = -150. The result keeps creation order, which
    // lets a test name a ship by its index.
    std::vector<CNavalObject*> Fleet(int n, const char* pszType = "Destroyer")
    {
        std::vector<CNavalObject*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Ship(pszType, {float(i % 5) * 150.0f, 0.0f, float(i / 5) * -150.0f}));
        return out;
    }
    // What must hold between the AIs after any group operation.
    static std::string Broken(const std::vector<CNavalObject*>& ships)
    {
        // The first broken rule ends the walk and is returned as text, so later ones stay
        // unreported. Pass the whole fleet: a ship left out of the list is seen only through the
        // links of the others and its own links are not checked.
        for (CNavalObject* pShip : ships) {
            RecordingAI& ai = AIOf(pShip);
            const std::string sName = "ship " + std::to_string(ai.GetInstanceIndex());
            for (NAI::CNavalAI* pChild : ai.GetChildren()) {
                // This test comes first because a ship whose leader pointer names itself could
                // agree with its own list in the link test below.
                if (pChild == &ai)
                    return sName + " is its own child";
                if (pChild->GetStatus() != NAI::StatusChild || pChild->GetLeader() != &ai)
                    return sName + " has a child that does not point at it";
                // The group control is searched by the child's common control, not by the AI. A
                // negative index means it is not a member, so the leader would list a child it
                // does not steer.
                if (ai.GetNavalGroupControl()->FindMemberIndex(pChild->GetCommonControl()) < 0)
                    return sName + " has a child outside its group control";
            }
            // Each child was just found among the members, so for a list without repeats equal
            // counts leave no room for a stray member. Only a leader is held to this; the member
            // count of other ships is not looked at.
            if (ai.GetStatus() == NAI::StatusLeader &&
                ai.GetNavalGroupControl()->GetMemberCount() != ai.GetChildren().size())
                return sName + " steers members that are not its children";
            if (ai.GetStatus() != NAI::StatusLeader && !ai.GetChildren().empty())
                return sName + " keeps children without leading";
            // The walk above starts from the leader's list and cannot notice a ship whose pointer
            // outlived its entry there. This goes the other way. The count must be exactly one:
            // zero is a forgotten child, two a child added twice.
            if (NAI::CNavalAI* pLeader = ai.GetLeader()) {
                const auto& siblings = pLeader->GetChildren();
                if (std::count(siblings.begin(), siblings.end(), &ai) != 1)
                    return sName + " points at a leader that does not list it once";
            }
            // A null leader skips the block above, so a child that lost its pointer but kept its
            // status has to be caught here.
            if (ai.GetStatus() == NAI::StatusChild && !ai.GetLeader())
                return sName + " is a child without a leader";
            // Changing status can change which control is active, and the new one has to be
            // switched on with it. A disabled AI is exempt.
            if (ai.IsEnabled() && !ai.GetActiveControl()->IsEnabled())
                return sName + " steers with a control that is off";
        }
        // The empty string stands for success; callers test it with empty().
        return {};
    }
};

// Groups are put under a long chain of mixed operations whose result is not predicted step by
// step. Only the link rules are checked, so an operation may refuse its arguments as long as it
// leaves the relations whole.
TEST_F(ShipGroupTest, RandomGroupOperationsKeepEveryLinkSound)
{
    const std::vector<CNavalObject*> ships = Fleet(25);
    // The fixed seed makes a failing step repeatable in the same build. Adding a draw or
    // reordering the cases changes every later step of the run.
    std::mt19937 random(7);
    const auto any = [&] { return ships[random() % ships.size()]; };
    // Picks are made with replacement, 0 to 7 of them. A list may therefore be empty, name a ship
    // twice, mix ships of several groups, or leave out the ship given as the leader candidate.
    const auto some = [&] {
        std::vector<CNavalObject*> list;
        const size_t n = random() % 8;
        for (size_t i = 0; i < n; ++i)
            list.push_back(any());
        return list;
    };
    // The fleet is not reset between steps, so each operation meets whatever groups the earlier
    // ones left. With twelve kinds of operation, 600 steps give each about fifty turns.
    for (int step = 0; step < 600; ++step) {
        const unsigned op = random() % 12;
        RecordingAI& ai = AIOf(any());
        switch (op) {
        case 0: NAI::CNavalAI::MakeGroupWithFormation(some(), &ai, int32_t(random() % 7)); break;
        case 1: NAI::CNavalAI::MakeCustomGroup(some()); break;
        case 2: ai.GoOutGroup(); break;
        case 3: ai.FreeGroup(); break;
        case 4: ai.BecomeLeader(); break;
        // The other ship is drawn independently, so it can be this very ship, or the child or
        // leader of another group. The same holds for removal and for the attack target below.
        case 5: ai.AddChild(&AIOf(any())); break;
        case 6: ai.RemoveChild(&AIOf(any())); break;
        case 7: ai.SetLeader(nullptr); break;
        case 8: ai.Attack(any(), int32_t(random() % 8)); break;
        case 9: ai.LockControl(); break;
        // These three calls count as one step: the links are checked only after the last of them.
        case 10: ai.ReturnToLeader(); ai.RestoreFormation(); ai.ReleaseChildFormations(); break;
        default: NAI::CNavalAI::MakeGroupAsLeader(some(), &ai, int32_t(random() % 7)); break;
        }
        // Checking after each operation, not once at the end, lets the message name the operation
        // that broke the link.
        const std::string sBroken = Broken(ships);
        ASSERT_TRUE(sBroken.empty()) << sBroken << " after operation " << op << " at step " << step;
    }
}

TEST_F(ShipGroupTest, TheLastMemberOutMakesTheLeaderCommonAndDeathLeavesEveryRelation)
{
    const std::vector<CNavalObject*> ships = Fleet(3);
    RecordingAI& leader = AIOf(ships[0]);
    leader.BecomeLeader();
    leader.AddChild(&AIOf(ships[1]));
    leader.AddChild(&AIOf(ships[2]));
    ASSERT_EQ(leader.GetChildren().size(), 2u);
    // A child that leaves takes only itself out. One child remains, so the leader goes on leading.
    AIOf(ships[1]).GoOutGroup();
    EXPECT_EQ(leader.GetStatus(), NAI::StatusLeader);
    EXPECT_EQ(AIOf(ships[1]).GetStatus(), NAI::StatusCommon);
    // The group control drops its last member itself.
    leader.RemoveChild(&AIOf(ships[2]));
    EXPECT_EQ(leader.GetStatus(), NAI::StatusCommon);
    // The active control has to follow the status: a common ship steers with its own common
    // control, no longer with the group control.
    EXPECT_EQ(leader.GetActiveControl(), leader.GetCommonControl());

    // The group is formed again so that the death below has a child to release.
    leader.BecomeLeader();
    leader.AddChild(&AIOf(ships[1]));
    int nChanged = 0;
    // The counter is connected before the waypoint is pushed, so it may already count that push.
    // Only the difference between the two deaths is compared, not the total.
    leader.m_signalWaypointsChanged.connect([&](int32_t) { ++nChanged; });
    ASSERT_TRUE(leader.PushWaypoint(500.0f, 500.0f));
    leader.SetDead();
    EXPECT_TRUE(leader.IsAIDead());
    EXPECT_EQ(AIOf(ships[1]).GetStatus(), NAI::StatusCommon);
    EXPECT_EQ(leader.GetWayPointsCount(), 0u);
    EXPECT_EQ(leader.GetTargetPos(), float2(0.0f, 0.0f));
    // Taken after the first death, whose clearing of the route may itself raise the signal.
    const int nAfterDeath = nChanged;
    leader.SetDead();
    EXPECT_EQ(nChanged, nAfterDeath) << "a second death does nothing";
    // The dead leader stays in the list: its links must satisfy the same rules as those of the
    // living.
    EXPECT_TRUE(Broken(ships).empty()) << Broken(ships);
}

TEST_F(ShipGroupTest, ALeaderLeavingHandsItsRouteAndOrderToItsSuccessor)
{
    // One child: it becomes a lone ship that takes over route and order.
    {
        const std::vector<CNavalObject*> ships = Fleet(2);
        RecordingAI& leader = AIOf(ships[0]);
        leader.BecomeLeader();
        leader.AddChild(&AIOf(ships[1]));
        ASSERT_TRUE(leader.PushWaypoint(800.0f, 900.0f));
        ASSERT_TRUE(leader.PushWaypoint(-800.0f, 1900.0f));
        leader.SetBehavior(NAI::BehaviorWaypoints);
        leader.SetBattleBehavior(NAI::BattleAttackEnemy);
        // GoOutGroup returns the AI that takes over. With a single child nobody is left to be led,
        // so the heir comes out as common, not as leader.
        EXPECT_EQ(leader.GoOutGroup(), &AIOf(ships[1]));
        RecordingAI& heir = AIOf(ships[1]);
        EXPECT_EQ(heir.GetStatus(), NAI::StatusCommon);
        EXPECT_EQ(heir.GetBehaviour(), NAI::BehaviorWaypoints);
        EXPECT_EQ(heir.GetBattleBehavior(), NAI::BattleAttackEnemy);
        ASSERT_EQ(heir.GetRoute().size(), 2u);
        EXPECT_EQ(heir.GetRoute()[1].m_vPosition, float2(-800.0f, 1900.0f));
        // The route kept by the AI and the way nodes of its control are separate records. Copying
        // only the first would give an heir that knows its route but does not sail it.
        EXPECT_EQ(heir.GetCommonControl()->GetWayNodes().GetSize(), 2u) << "the heir sails the route";
    }
    // Several: the best-scored leads the rest in the old formation; a
    // leader keeping its heading hands over only route and battle mode.
    const std::vector<CNavalObject*> ships = {Ship("Destroyer", {0.0f, 0.0f, 0.0f}),
                                              Ship("Trawler", {100.0f, 0.0f, 0.0f}),
                                              Ship("Cruiser", {-100.0f, 0.0f, 0.0f}),
                                              Ship("Trawler", {0.0f, 0.0f, -100.0f})};
    // The AI passed in is the first destroyer's, yet the returned leader is the cruiser: the
    // argument does not fix the choice.
    CNavalObject* pLeader = NAI::CNavalAI::MakeGroupWithFormation(ships, &AIOf(ships[0]), 1);
    ASSERT_EQ(pLeader, ships[2]) << "the cruiser";
    RecordingAI& leader = AIOf(pLeader);
    // This order gives the leader the keep-heading behaviour, and the waypoint pushed next extends
    // the route without replacing it. The ship thus holds a route and an order that is not about
    // that route.
    ASSERT_TRUE(leader.MoveForward(50.0f));
    ASSERT_TRUE(leader.PushWaypoint(0.0f, 3000.0f));
    leader.SetBattleBehavior(NAI::BattleDefendNaval);
    NAI::CNavalAI* pHeir = leader.GoOutGroup();
    ASSERT_EQ(pHeir, &AIOf(ships[0])) << "the destroyer";
    EXPECT_EQ(pHeir->GetStatus(), NAI::StatusLeader);
    // Three ships remain after the cruiser leaves. One leads, so two are children.
    EXPECT_EQ(pHeir->GetChildren().size(), 2u);
    EXPECT_EQ(pHeir->GetNavalGroupControl()->GetCurrentFormation(), NAI::FormationType::Column);
    // Keeping a heading is not handed on. The heir stays, although it has received the one
    // waypoint and the battle mode.
    EXPECT_EQ(pHeir->GetBehaviour(), NAI::BehaviorStay);
    EXPECT_EQ(pHeir->GetRoute().size(), 1u);
    EXPECT_EQ(pHeir->GetBattleBehavior(), NAI::BattleDefendNaval);
    EXPECT_EQ(leader.GetStatus(), NAI::StatusCommon);
    EXPECT_EQ(leader.GetBehaviour(), NAI::BehaviorKeepHeading) << "the former leader keeps its own order";
}

TEST_F(ShipGroupTest, FreeingAGroupLeavesEveryChildStayingAndALoneCallerFormsNone)
{
    const std::vector<CNavalObject*> ships = Fleet(4);
    CNavalObject* pLeader = NAI::CNavalAI::MakeGroupWithFormation(ships, nullptr, 2);
    ASSERT_NE(pLeader, nullptr);
    RecordingAI& leader = AIOf(pLeader);
    ASSERT_EQ(leader.GetChildren().size(), 3u);
    // An order other than staying is set first, so the checks can tell the leader, which keeps it,
    // from the children, which are reset to staying.
    leader.SetBehavior(NAI::BehaviorFreeAttack);
    leader.FreeGroup();
    EXPECT_EQ(leader.GetStatus(), NAI::StatusCommon);
    EXPECT_EQ(leader.GetBehaviour(), NAI::BehaviorFreeAttack);
    for (CNavalObject* pShip : ships)
        if (pShip != pLeader) {
            EXPECT_EQ(AIOf(pShip).GetStatus(), NAI::StatusCommon);
            EXPECT_EQ(AIOf(pShip).GetBehaviour(), NAI::BehaviorStay);
        }
    RecordingAI& caller = AIOf(ships[1]);
    // A list of one returns that ship as if it led, but its status stays common. A caller cannot
    // take a non-null result as proof that a group exists.
    EXPECT_EQ(NAI::CNavalAI::MakeGroupWithFormation({ships[1]}, &caller, 3), ships[1]);
    EXPECT_EQ(caller.GetStatus(), NAI::StatusCommon);
    // An unknown formation is refused with null, and the caller's status is unchanged although the
    // list holds enough ships.
    EXPECT_EQ(NAI::CNavalAI::MakeGroupWithFormation(ships, &caller, 9), nullptr) << "no such formation";
    EXPECT_EQ(caller.GetStatus(), NAI::StatusCommon);
}

TEST_F(ShipGroupTest, TheLeaderIsTheBestFitByKindPlaceAndFormation)
{
    // nExpected is an index into kinds. The ships are created in the same order, so it also picks
    // the expected ship.
    const struct {
        std::vector<const char*> kinds;
        int32_t nFormation;
        size_t nExpected;
    } cases[] = {
        {{"Destroyer", "Transport", "Cruiser"}, 5, 1},  // the convoy's transport
        {{"Destroyer", "Transport", "Cruiser"}, 2, 1},  // a transport still outranks a cruiser
        {{"Destroyer", "Trawler", "Cruiser"}, 5, 2},
        {{"Trawler", "Destroyer"}, 1, 1},
        {{"Destroyer", "Destroyer"}, 1, 0},             // equal: the first
    };
    for (const auto& c : cases) {
        std::vector<CNavalObject*> ships;
        // The ships stand side by side along x, across their heading, so none is ahead of another
        // and place does not blur the comparison of kinds.
        for (size_t i = 0; i < c.kinds.size(); ++i)
            ships.push_back(Ship(c.kinds[i], {float(i) * 200.0f, 0.0f, 0.0f}));
        EXPECT_EQ(NAI::CNavalAI::ChooseLeader(ships, c.nFormation), ships[c.nExpected])
            << c.kinds.size() << " ships, formation " << c.nFormation;
    }
    // A former leader earns 500; a ship with others ahead of it loses.
    const std::vector<CNavalObject*> line = {Ship("Destroyer", {0.0f, 0.0f, 0.0f}),
                                             Ship("Destroyer", {0.0f, 0.0f, 200.0f})};
    // Both ships are destroyers, so only place separates them: the second stands 200 further along
    // +z.
    EXPECT_EQ(NAI::CNavalAI::ChooseLeader(line, 1), line[1]) << "the ship in front";
    // The bonus for former leadership outweighs being behind, which turns the previous result
    // round.
    AIOf(line[0]).SetWasLeader(true);
    EXPECT_EQ(NAI::CNavalAI::ChooseLeader(line, 1), line[0]);
    EXPECT_EQ(NAI::CNavalAI::ChooseLeader({}, 1), nullptr);
}

TEST_F(ShipGroupTest, AGroupMoveStandsTheShipsInLineAbreastByTheirWidths)
{
    // Sailing north (+z) to a point ahead: the lateral axis is +x.
    const struct {
        float x;
        float fRadius;
        const char* pszType;
        // This is an offset from the centre, not a world coordinate. Half a width is 0.5 times the
        // radius, with a further 1.5 for the torpedo boat. Each side is filled outward from the
        // centre, every ship adding its neighbour's half width and its own.
        float fExpectedX;
    } ships[] = {
        {-10.0f, 40.0f, "Destroyer", -20.0f},    // nearest on the left: h = 20
        {-200.0f, 40.0f, "Destroyer", -60.0f},   // 20 + 20 beyond it
        {30.0f, 40.0f, "TorpedoBoat", 30.0f},    // nearest on the right: h = 0.5 * 40 * 1.5
        {250.0f, 20.0f, "Destroyer", 70.0f},     // 30 + 30 + 10
    };
    std::vector<CNavalObject*> vessels;
    float fCentre = 0.0f;
    for (const auto& s : ships) {
        aitest::VesselSpec spec;
        spec.pszType = s.pszType;
        spec.fBoundingRadius = s.fRadius;
        vessels.push_back(AddShip(spec, {s.x, 0.0f, 0.0f}, 0.0f, 0.0f));
        // The mean is (-10 - 200 + 30 + 250) / 4 = 17.5. The divisor is the number of rows, so a
        // changed table needs a changed divisor.
        fCentre += s.x / 4.0f;
    }
    ASSERT_NEAR(fCentre, 17.5f, 1e-4f);
    // The target has the same x as the mean position, so the course is due north and the sideways
    // offsets fall wholly on x.
    ASSERT_TRUE(NAI::CNavalAI::GroupMoveTo(vessels, fCentre, 2000.0f));
    for (size_t i = 0; i < vessels.size(); ++i) {
        RecordingAI& ai = AIOf(vessels[i]);
        EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorMoveToPoint) << i;
        // The second component of the target holds the world's z. The four expected x values are
        // -2.5, -42.5, 47.5 and 87.5.
        const float2 p = ai.GetTargetPos();
        EXPECT_NEAR(p.x, fCentre + ships[i].fExpectedX, 1e-3f) << i;
        EXPECT_NEAR(p.y, 2000.0f, 1e-3f) << i;
    }
    // One vessel: a plain move to the point; none: nothing to move.
    ASSERT_TRUE(NAI::CNavalAI::GroupMoveTo({vessels[0]}, 5.0f, 7.0f));
    EXPECT_EQ(AIOf(vessels[0]).GetTargetPos(), float2(5.0f, 7.0f));
    EXPECT_FALSE(NAI::CNavalAI::GroupMoveTo({}, 5.0f, 7.0f));
    // A coordinate that is not a number is refused even though the list is valid.
    EXPECT_FALSE(NAI::CNavalAI::GroupMoveTo(vessels, std::nanf(""), 7.0f));
}

TEST_F(ShipGroupTest, GroupCoverAndAttackSpreadTheShipsOverLongLists)
{
    const std::vector<CNavalObject*> ships = Fleet(4);
    CNavalObject* pLeader = NAI::CNavalAI::MakeGroupWithFormation(ships, nullptr, 2);
    RecordingAI& leader = AIOf(pLeader);
    ASSERT_EQ(leader.GetChildren().size(), 3u);
    // The leader comes first, then the children in list order.
    std::vector<CNavalObject*> served{pLeader};
    for (NAI::CNavalAI* pChild : leader.GetChildren())
        served.push_back(pChild->GetNavalObject());

    // Two objects near the group: the four ships alternate, each object
    // already covered costing 100.
    std::vector<CAbstractInteractiveObject*> two = {Ship("Transport", {300.0f, 0.0f, 400.0f}),
                                                    Ship("Transport", {310.0f, 0.0f, 400.0f})};
    leader.GroupCover(two);
    int nFirst = 0;
    for (CNavalObject* pShip : served) {
        EXPECT_EQ(AIOf(pShip).GetBehaviour(), NAI::BehaviorCover);
        nFirst += AIOf(pShip).GetBehaviorParams().m_pTarget.Get() == two[0];
    }
    // With a cost of 100 for each ship already covering an object, the small difference in
    // distance cannot draw all four ships to one transport. Two take the first and two do not.
    EXPECT_EQ(nFirst, 2);
    EXPECT_TRUE(leader.GetBehaviorParams().m_bGroupBehavior);

    // Thirty objects and thirty targets: every ship gets one, each a
    // different one while free ones are left.
    CNavalObject* pLeader2 = NAI::CNavalAI::MakeGroupWithFormation(ships, nullptr, 2);
    RecordingAI& leader2 = AIOf(pLeader2);
    std::vector<CAbstractInteractiveObject*> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(Ship("Trawler", {float(i) * 60.0f - 900.0f, 0.0f, 3000.0f}));
    // Cover is ordered before attack, so the attack has to replace an order already in force.
    leader2.GroupCover(many);
    // The list is copied before the attack because ships leave the group during it, and the
    // leader's child list can no longer name them afterwards.
    std::vector<CNavalObject*> served2{pLeader2};
    for (NAI::CNavalAI* pChild : leader2.GetChildren())
        served2.push_back(pChild->GetNavalObject());
    leader2.GroupAttack(many);
    // The leader leaves its group to attack; its heir, served later, leaves
    // in turn and lets its own children stay: each ship still holds the
    // target it was given.
    EXPECT_EQ(leader2.GetBehaviour(), NAI::BehaviorGroupAttack);
    EXPECT_EQ(leader2.GetBattleBehavior(), NAI::BattleAttackEnemy);
    EXPECT_EQ(AIOf(served2.back()).GetBehaviour(), NAI::BehaviorGroupAttack) << "the last served";
    std::vector<const CAbstract3DObject*> attacked;
    for (CNavalObject* pShip : served2) {
        RecordingAI& ai = AIOf(pShip);
        ASSERT_NE(ai.GetTopAttackedObject(), nullptr);
        attacked.push_back(ai.GetTopAttackedObject());
    }
    // std::unique only drops equal neighbours, so the pointers are sorted first. It returns the
    // end when no target occurs twice.
    std::sort(attacked.begin(), attacked.end());
    EXPECT_EQ(std::unique(attacked.begin(), attacked.end()), attacked.end()) << "nobody doubles up";
}

} // namespace
