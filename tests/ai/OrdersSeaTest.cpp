// Orders to the naval AIs of shipped vessels at sea: the orders a ship
// evading a torpedo drops, what a child its leader keeps in formation still
// takes from an order, the route orders, the return from an evasion and
// the end of the AI with its vessel.
#include "../naval/SeaSceneFixture.h"
#include "FilterFixture.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "naval/NavalServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

namespace {

// Gives orders to the real AI of spawned ships and checks what they write, start or leave alone.
// The ship's CNavalAI holds the behaviour, its parameters and the route, and passes way nodes on
// to its control; a leader also binds its children. A torpedo evasion keeps the interrupted
// behaviour in mind so that it can be restored. Many effects show at once, but the retreat signal
// and the AI's own decisions need the scene to run, so the tests step it with Frames before
// reading those.
struct RealAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

class OrdersSeaTest : public navaltest::SeaSceneFixture {
protected:
    // The services are registered before a test spawns its vessels, because AIOf dereferences its
    // cast and so relies on the vessel having a CNavalAI.
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        UseSeaFloor();
        NavalServices::Register(&m_services);
    }
    static NAI::CNavalAI& AIOf(CNavalObject* pVessel) { return *dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()); }

    // Registered by address, so it has to outlive SetUp; a local there would be gone before the
    // first Spawn.
    RealAIServices m_services;
};

// Retreat is an order to sail to a point, hence MoveToPoint in mind; RetreatFrom is the one that
// starts BehaviorRetreat. A guarded order must be dropped before it writes anything: the speed
// stays 30 although MoveForward and Retreat ask for 12, and the point stays (0, 900).
TEST_F(OrdersSeaTest, AShipEvadingATorpedoDropsTheEightGuardedOrdersUnlessAPlayerSailsIt)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    CNavalObject* pTransport = Spawn("Transport", {400.0f, 0.0f, 600.0f});
    Frames(2);
    NAI::CNavalAI& ai = AIOf(pBoat);
    ASSERT_TRUE(ai.Retreat(30.0f, 0.0f, 900.0f));
    ai.BeginTorpedoAvoidance();
    ASSERT_EQ(ai.GetBehaviour(), NAI::BehaviorTorpedoEvasion);
    ASSERT_EQ(ai.GetInMindBehavior(), NAI::BehaviorMoveToPoint);
    const struct {
        const char* pszOrder;
        std::function<bool()> give;
    } orders[] = {
        {"FreeAttack", [&] { ai.FreeAttack(1); return true; }},
        {"Cover", [&] { ai.Cover(pTransport); return true; }},
        {"Attack", [&] { ai.Attack(pTransport, NAI::AttackTorpedo); return true; }},
        {"Defend", [&] { ai.Defend(pTransport); return true; }},
        {"FollowTo", [&] { ai.FollowTo(pTransport, 50.0f, 10.0f, 10.0f); return true; }},
        {"MoveToObject", [&] { ai.MoveToObject(pTransport, 50.0f); return true; }},
        {"MoveForward", [&] { return ai.MoveForward(12.0f); }},
        {"Retreat", [&] { return ai.Retreat(12.0f, -500.0f, 0.0f); }},
    };
    for (const auto& order : orders) {
        const bool bAnswer = order.give();
        const std::string sOrder = order.pszOrder;
        // The other six orders are wrapped to return a constant true, so their answers tell
        // nothing.
        if (sOrder == "MoveForward" || sOrder == "Retreat")
            EXPECT_FALSE(bAnswer) << sOrder;
        EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorTorpedoEvasion) << sOrder;
        EXPECT_EQ(ai.GetBattleBehavior(), NAI::BattleNone) << sOrder;
        EXPECT_EQ(ai.GetBehaviorParams().m_pTarget.Get(), nullptr) << sOrder;
        EXPECT_EQ(ai.GetBehaviorParams().m_fMaxSpeed, 30.0f) << sOrder;
        EXPECT_EQ(ai.GetBehaviorParams().m_vPosition, float2(0.0f, 900.0f)) << sOrder;
        EXPECT_EQ(ai.CountAliveObjects(), 0u) << sOrder;
    }
    // Orders without the guard are taken.
    ai.RetreatFrom(800.0f);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorRetreat);

    // The player's own boat evading a torpedo still takes its orders.
    pBoat->SetPlayerControllable(true);
    // RetreatFrom ended the first evasion, so a new one is begun before the guard is tried on a
    // player's boat.
    ai.BeginTorpedoAvoidance();
    ASSERT_EQ(ai.GetBehaviour(), NAI::BehaviorTorpedoEvasion);
    EXPECT_TRUE(ai.MoveForward(12.0f));
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorKeepHeading);
}

// The orders write their parameters before the child's release from its leader is settled. When
// the release fails, the behaviour and the leader stay as they were, yet the new values remain and
// MoveForward still answers true. A true answer is therefore no proof that the behaviour changed.
TEST_F(OrdersSeaTest, AChildItsLeaderWillNotReleaseKeepsTheEarlierWritesAndStillReportsTheRetreat)
{
    CNavalObject* pLead = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    CNavalObject* pWing = Spawn("Elco", {80.0f, 0.0f, -60.0f}, 0.5f);
    CNavalObject* pTransport = Spawn("Transport", {-400.0f, 0.0f, 600.0f});
    Frames(2);
    NAI::CNavalAI& lead = AIOf(pLead);
    NAI::CNavalAI& wing = AIOf(pWing);
    lead.BecomeLeader();
    lead.AddChild(&wing);
    ASSERT_EQ(wing.GetLeader(), &lead);
    ASSERT_EQ(wing.GetBehaviour(), NAI::BehaviorLedByLeader);
    // The leader's formation no longer knows the child: no release.
    lead.GetNavalGroupControl()->UnlinkMember(wing.GetCommonControl());

    // The signal is expected on the thread that runs the frames, which is why the handler can
    // write to these locals without a lock.
    std::thread::id signalThread;
    int nRetreats = 0;
    pWing->signalRereat.connect([&] {
        ++nRetreats;
        signalThread = std::this_thread::get_id();
    });
    EXPECT_TRUE(wing.MoveForward(33.0f));
    EXPECT_EQ(wing.GetBehaviorParams().m_fMaxSpeed, 33.0f);
    // MoveForward takes the ship's present heading and stores it as a float2 with z in the y
    // field.
    const float3 d = pWing->GetDirection();
    EXPECT_EQ(wing.GetBehaviorParams().m_vDirection, float2(d.x, d.z));
    wing.FollowTo(pTransport, 70.0f, 5.0f, -5.0f);
    EXPECT_EQ(wing.GetBehaviorParams().m_pTarget.Get(), pTransport);
    EXPECT_EQ(wing.GetBehaviorParams().m_fMaxDistance, 70.0f);
    EXPECT_EQ(wing.GetBehaviorParams().m_vPosition, float2(5.0f, -5.0f));
    wing.RetreatFrom(650.0f);
    EXPECT_EQ(wing.GetBehaviorParams().m_fMinDistance, 650.0f);
    EXPECT_EQ(wing.GetBehaviour(), NAI::BehaviorLedByLeader) << "no order was taken";
    EXPECT_EQ(wing.GetLeader(), &lead);
    EXPECT_EQ(nRetreats, 0) << "the vessel hands its AI's signals out in its own update";
    Frames(1);
    EXPECT_EQ(nRetreats, 1);
    EXPECT_EQ(signalThread, std::this_thread::get_id());
}

// The AI keeps the full route and the control a working copy. While the route is sailed, a pushed
// point sends the whole route again: the control is down to 1 node after the removal and holds 3
// after the push, not 2, with the point at z = 600 in front once more.
TEST_F(OrdersSeaTest, TheRouteIsResentOnlyWhileSailedAndAReachedLonePointEmptiesIt)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    Frames(2);
    NAI::CNavalAI& ai = AIOf(pBoat);
    std::vector<int32_t> counts;
    ai.m_signalWaypointsChanged.connect([&](int32_t n) { counts.push_back(n); });
    NAI::CNavalControl& control = *ai.GetCommonControl();

    ai.SetBehavior(NAI::BehaviorStay);
    ASSERT_TRUE(ai.PushWaypoint(0.0f, 600.0f));
    ASSERT_TRUE(ai.PushWaypoint(300.0f, 900.0f));
    EXPECT_TRUE(control.GetWayNodes().IsEmpty()) << "staying: the route only grows";
    ai.SetBehavior(NAI::BehaviorWaypoints);
    ASSERT_EQ(control.GetWayNodes().GetSize(), 2u);
    control.RemoveFirstWayNode();
    ASSERT_TRUE(ai.PushWaypoint(600.0f, 600.0f));
    ASSERT_EQ(control.GetWayNodes().GetSize(), 3u) << "the whole route again, from its first point";
    EXPECT_EQ(control.GetWayNodes()[0].m_vPosition.z, 600.0f);
    // GetTargetPos gives the last point of the route, not the next one to reach.
    EXPECT_EQ(ai.GetTargetPos(), float2(600.0f, 600.0f));
    EXPECT_FALSE(ai.PushWaypoint(std::nanf(""), 1.0f));
    std::vector<float2> points;
    ai.GetWaypoints(points);
    EXPECT_EQ(points.size(), 3u);

    // A single point the ship already stands on is done with.
    ai.ClearWaypoints();
    const float3 p = pBoat->GetPosition();
    ASSERT_TRUE(ai.PushWaypoint(p.x + 10.0f, p.z));
    // Drops the counts sent by the earlier pushes and the clearing, so what arrives now comes from
    // SetBehavior. The point lies 10 units from the ship, near enough to count as reached.
    counts.clear();
    ai.SetBehavior(NAI::BehaviorWaypoints);
    EXPECT_EQ(ai.GetWayPointsCount(), 0u);
    EXPECT_EQ(counts, std::vector<int32_t>{0});
    // Staying with a route again, an AI ship takes it up on its next think.
    ASSERT_TRUE(ai.PushWaypoint(0.0f, 1200.0f));
    ai.SetBehavior(NAI::BehaviorStay);
    // UpdateStay is what notices the waiting route; switching to Stay leaves it untouched.
    ai.UpdateStay(0.3f);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorWaypoints);
}

// Restoring uses up the order in mind: the first call brings back MoveToPoint with its point (200,
// 800) and leaves Stay in mind, so the second call ends in Stay. During the evasion the control is
// set to kManual, so the restored order has to set the target again.
TEST_F(OrdersSeaTest, AnEvasionReturnsToTheOrderInMindOnceAndThenTheShipStays)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    Frames(2);
    NAI::CNavalAI& ai = AIOf(pBoat);
    ASSERT_TRUE(ai.Retreat(25.0f, 200.0f, 800.0f));
    ai.BeginTorpedoAvoidance();
    EXPECT_EQ(ai.GetCommonControl()->GetMoveBehavior(), NAI::CNavalControl::kManual);
    ai.RestoreBehaviorFromMind();
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorMoveToPoint);
    EXPECT_EQ(ai.GetBehaviorParams().m_vPosition, float2(200.0f, 800.0f));
    EXPECT_EQ(ai.GetTargetPos(), float2(200.0f, 800.0f));
    EXPECT_EQ(ai.GetInMindBehavior(), NAI::BehaviorStay);
    ai.RestoreBehaviorFromMind();
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorStay);
}

// Marking the vessel dead ends its AI: the status drops to StatusCommon, the target becomes (0,
// 0), and one of the two followers takes over the group and the waypoint behaviour. Of three ships
// that leaves the heir with one child.
TEST_F(OrdersSeaTest, TheAIOfASunkVesselEndsOnceAndLeavesItsGroup)
{
    CNavalObject* pLead = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    CNavalObject* pWing = Spawn("Elco", {80.0f, 0.0f, -60.0f});
    CNavalObject* pTail = Spawn("Elco", {-80.0f, 0.0f, -60.0f});
    Frames(2);
    ASSERT_EQ(NAI::CNavalAI::MakeGroupWithFormation({pLead, pWing, pTail}, nullptr, 1), pLead);
    NAI::CNavalAI& lead = AIOf(pLead);
    ASSERT_TRUE(lead.PushWaypoint(0.0f, 2000.0f));
    lead.SetBehavior(NAI::BehaviorWaypoints);
    pLead->SetDead(true);
    EXPECT_TRUE(lead.IsAIDead());
    EXPECT_EQ(lead.GetStatus(), NAI::StatusCommon);
    EXPECT_EQ(lead.GetTargetPos(), float2(0.0f, 0.0f));
    // Either follower may inherit. If neither did, this picks the tail and the status check below
    // fails.
    NAI::CNavalAI* pHeir = AIOf(pWing).GetStatus() == NAI::StatusLeader ? &AIOf(pWing) : &AIOf(pTail);
    EXPECT_EQ(pHeir->GetStatus(), NAI::StatusLeader);
    EXPECT_EQ(pHeir->GetChildren().size(), 1u);
    EXPECT_EQ(pHeir->GetBehaviour(), NAI::BehaviorWaypoints) << "the group sails on under the heir";
    lead.SetDead();
    EXPECT_EQ(pHeir->GetChildren().size(), 1u) << "a second end changes nothing";
    Frames(3);
}

// AddAttackTarget refuses a target that the ship's filter does not list as visible, a weapon that
// cannot be used on it and a type number it does not know. An aircraft is recorded and sets
// BattleAttackEnemy, but the ship's behaviour remains Stay; a ship target given to an empty table
// also starts BehaviorGroupAttack.
TEST_F(OrdersSeaTest, AnAttackOrderOnAnAircraftOnlyEntersItAndAShipOrderStartsAtOnce)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    CNavalObject* pOther = Spawn("Elco", {300.0f, 0.0f, 0.0f});
    CNavalObject* pTransport = Spawn("Transport", {0.0f, 0.0f, 900.0f});
    auto* pPlane = new aitest::StandIn(WorldTypeIds::kAirPlane, WorldObjectRegistry::kAir, RELATION_ENEMY, 11);
    m_pRoot->AttachChild(pPlane);
    pPlane->SetPosition({100.0f, 300.0f, 400.0f});
    Frames(2);
    NAI::CNavalAI& ai = AIOf(pBoat);
    ai.GetTargetFilter()->IncludeVisibility(pPlane);
    ai.GetTargetFilter()->IncludeVisibility(pTransport);
    ai.SetBehavior(NAI::BehaviorStay);
    EXPECT_FALSE(ai.AddAttackTarget(pPlane, NAI::AttackTorpedo, true)) << "no torpedo runs at aircraft";
    EXPECT_FALSE(ai.AddAttackTarget(pPlane, 9, true));
    ASSERT_TRUE(ai.AddAttackTarget(pPlane, NAI::AttackAll, true));
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorStay) << "never at once";
    EXPECT_EQ(ai.GetBattleBehavior(), NAI::BattleAttackEnemy);
    EXPECT_EQ(ai.GetTopAttackedObject(), pPlane);
    EXPECT_TRUE(ai.GetAttackControl()->IsOrderedType(NAI::AttackAll));

    NAI::CNavalAI& other = AIOf(pOther);
    EXPECT_FALSE(other.AddAttackTarget(pTransport, NAI::AttackAll, false)) << "a target it does not see";
    other.GetTargetFilter()->IncludeVisibility(pTransport);
    ASSERT_TRUE(other.AddAttackTarget(pTransport, NAI::AttackAll, false));
    EXPECT_EQ(other.GetBehaviour(), NAI::BehaviorGroupAttack) << "an empty table starts at once";
    EXPECT_EQ(other.GetTopAttackedObject(), pTransport);
    // The same attack again while it is carried out changes nothing.
    other.GetBehaviorParams().m_fTimer = 5.0f;
    // The timer serves as a probe: a new order sets it to 0, so a value still at 5 shows that the
    // order was ignored.
    other.Attack(pTransport, NAI::AttackAll);
    EXPECT_EQ(other.GetBehaviorParams().m_fTimer, 5.0f);
    other.Attack(pTransport, 12);
    EXPECT_EQ(other.GetBehaviorParams().m_fTimer, 5.0f) << "an attack type past the table is refused";
    other.Attack(pTransport, NAI::AttackLightGun);
    EXPECT_EQ(other.GetBehaviorParams().m_fTimer, 0.0f) << "a new attack type is a new order";
}

} // namespace

// The program's own AI: a crippled player boat whose radio is gone flees
// the nearest enemy it sees; with its radio, or when it is not the
// player's, or still sound, it holds on.
TEST_F(OrdersSeaTest, ACrippledPlayerBoatWithoutItsRadioFleesTheNearestEnemyItSees)
{
    struct Case {
        const char* name;
        bool bPlayer, bRadio;
        float fHealth;
        bool bFlees;
    };
    // The first case meets all three conditions and each of the others breaks one, so a lost
    // condition fails in a row of its own. The cases place the health limit between 0.1 and 0.5 of
    // the initial points without fixing it further.
    const Case cases[] = {
        {"crippled, no radio, the player's", true, false, 0.1f, true},
        {"with its radio", true, true, 0.1f, false},
        {"not the player's", false, false, 0.1f, false},
        {"still sound", true, false, 0.5f, false},
    };
    for (const Case& c : cases) {
        CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
        pBoat->SetRelation(RELATION_FRIEND);
        CNavalObject* pEnemy = Spawn("Elco", {0.0f, 0.0f, 500.0f}, 3.1415927f);
        pEnemy->SetRelation(RELATION_ENEMY);
        CNavalObject* pFarEnemy = Spawn("Transport", {-900.0f, 0.0f, 0.0f});
        pFarEnemy->SetRelation(RELATION_ENEMY);
        pBoat->SetPlayerControllable(c.bPlayer);
        pBoat->EnableRadio(c.bRadio);
        pBoat->SetHP(pBoat->GetInitialHP() * c.fHealth);
        NAI::CNavalAI& ai = AIOf(pBoat);
        ai.SetBehavior(NAI::BehaviorStay);
        // The AI takes this decision while the scene runs, so it gets three seconds of frames
        // before the check.
        Frames(FramesFor(3.0f));
        EXPECT_EQ(ai.GetBehaviour() == NAI::BehaviorRetreat, c.bFlees) << c.name;
        if (c.bFlees)
            EXPECT_EQ(ai.GetBehaviorParams().m_pTarget.Get(), pEnemy) << c.name << ": the nearest enemy";
        // The next case spawns its ships at the same places, so these are let go first.
        for (CNavalObject* p : {pBoat, pEnemy, pFarEnemy})
            p->Release();
    }
}

// A move-to-point order is one course (a node of state 0, which the
// steering may pass by); a route hands its points as ordinary nodes.
TEST_F(OrdersSeaTest, AMoveToPointOrderIsASingleCourseAndARouteOrdinaryNodes)
{
    CNavalObject* pBoat = Spawn("Elco", {0.0f, 0.0f, 0.0f});
    Frames(2);
    NAI::CNavalAI& ai = AIOf(pBoat);
    ASSERT_TRUE(ai.Retreat(25.0f, 200.0f, 800.0f));
    const ARRAY<NAI::WayNode>& course = ai.GetCommonControl()->GetWayNodes();
    ASSERT_EQ(course.GetSize(), 1u);
    EXPECT_EQ(course[0].m_eState, NAI::WayNode::kIntermediate);
    EXPECT_EQ(course[0].m_vPosition, float3(200.0f, 0.0f, 800.0f));
    EXPECT_EQ(ai.GetCommonControl()->GetMoveBehavior(), NAI::CNavalControl::kRoute);

    ASSERT_TRUE(ai.PushWaypoint(0.0f, 1200.0f));
    ASSERT_TRUE(ai.PushWaypoint(300.0f, 1500.0f));
    // Starting the route replaces the course instead of adding to it: the control ends with 2
    // nodes, not 3.
    ai.SetBehavior(NAI::BehaviorWaypoints);
    const ARRAY<NAI::WayNode>& route = ai.GetCommonControl()->GetWayNodes();
    ASSERT_EQ(route.GetSize(), 2u);
    for (const NAI::WayNode& node : route)
        EXPECT_EQ(node.m_eState, NAI::WayNode::kOrdinary);
}
