// The handlers of a vessel's behaviours on a fixed clock, the attack
// manoeuvre's phases and the judgements they rest on, with vessels placed
// by hand and the handlers called as the update calls them.
#include "NavalAIFixture.h"

#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using aitest::kPi;
using aitest::NavalAIFixture;
using aitest::PlacedVessel;
using aitest::RecordingAI;

class BehaviourHandlersTest : public NavalAIFixture {
protected:
    static constexpr float kStep = 0.1f;
    // The point the active control steers to last.
    static float2 Steering(RecordingAI& ai) { return ai.GetTargetPos(); }
};

TEST_F(BehaviourHandlersTest, TheRouteIsSailedPointByPointWithEachPointsSpeedAndFlags)
{
    PlacedVessel* pShip = Ship("Destroyer", {0.0f, 0.0f, 0.0f});
    pShip->SetPlayerControllable(true);
    RecordingAI& ai = AIOf(pShip);
    std::vector<int32_t> counts;
    ai.m_signalWaypointsChanged.connect([&](int32_t n) { counts.push_back(n); });

    // An empty route turns into staying on its first frame.
    ai.SetBehaviorNumber(NAI::BehaviorWaypoints);
    ai.UpdateWaypoints(kStep);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorStay);

    NAI::WayPoint first;
    first.m_vPosition = {0.0f, 60.0f};
    first.m_fSpeed = 40.0f;
    first.m_bZigZag = true;
    first.m_bDepthBomb = true;
    NAI::WayPoint second;
    second.m_vPosition = {0.0f, 2000.0f};
    ASSERT_TRUE(ai.AddWayPoint(&first));
    ASSERT_TRUE(ai.AddWayPoint(&second));
    ai.SetBehavior(NAI::BehaviorWaypoints);
    counts.clear();
    // 60 from the first point: within three radii (90), so it is reached.
    ai.UpdateWaypoints(kStep);
    ASSERT_EQ(ai.GetWayPointsCount(), 1u);
    EXPECT_EQ(counts, std::vector<int32_t>{1});
    EXPECT_EQ(ai.GetCommonControl()->GetMaximumSpeed(), 40.0f);
    EXPECT_EQ(ai.GetCommonControl()->GetNeededSpeed(), 40.0f);
    EXPECT_TRUE(ai.IsZigZag());
    EXPECT_EQ(ai.GetAttackControl()->GetNeedShots(NAI::AttackBomb), 1);
    EXPECT_EQ(ai.GetTargetPos(), float2(0.0f, 2000.0f)) << "the rest of the route is sailed";
    // Far from the next point nothing changes.
    ai.UpdateWaypoints(kStep);
    EXPECT_EQ(ai.GetWayPointsCount(), 1u);
    pShip->Place({0.0f, 0.0f, 1950.0f}, 0.0f, 10.0f);
    ai.UpdateWaypoints(kStep);
    EXPECT_EQ(ai.GetWayPointsCount(), 0u);
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 0}));
    ai.UpdateWaypoints(kStep);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorStay);
}

TEST_F(BehaviourHandlersTest, DockingCompletesAfterASecondOfContactInAllAndTurningOnlyWithinTwentyDegrees)
{
    PlacedVessel* pPier = Ship("Transport");
    pPier->SetHull(10.0f, 50.0f);
    PlacedVessel* pBoat = Ship("TorpedoBoat", {18.0f, 0.0f, 0.0f});
    pBoat->SetHull(3.0f, 12.0f);
    RecordingAI& boat = AIOf(pBoat);
    int nComplete = 0;
    boat.m_signalOrderComplete.connect([&] { ++nComplete; });
    boat.SetBehavior(NAI::BehaviorStay);
    boat.GetBehaviorParams().m_bStart = true;
    boat.SetParamTarget(0, pPier);
    boat.SetBehaviorNumber(NAI::BehaviorDocking);
    // Alongside 0.6 s, away 1 s, alongside 0.3 s: not yet; 0.1 s more: docked.
    const struct {
        float x;
        int nFrames;
        int nExpected;
    } phases[] = {{18.0f, 6, 0}, {40.0f, 10, 0}, {18.0f, 3, 0}, {18.0f, 1, 1}};
    for (const auto& phase : phases) {
        pBoat->Place({phase.x, 0.0f, 0.0f}, 0.0f, 0.0f);
        for (int i = 0; i < phase.nFrames; ++i)
            boat.UpdateDocking(kStep + 1e-4f);
        EXPECT_EQ(nComplete, phase.nExpected) << phase.x << " for " << phase.nFrames;
    }
    EXPECT_EQ(boat.GetBehaviour(), NAI::BehaviorStay) << "back to the order in mind";
    EXPECT_TRUE(boat.IsExcludedTarget(pPier)) << "never fires at what it docks with";

    // Turning: the ordered heading is 179 degrees (atan2 of z over x).
    const float fWanted = 179.0f * kPi / 180.0f;
    const struct {
        float fVesselAngle;  // atan2(z, x) of the vessel's heading, degrees
        bool bDone;
    } turns[] = {{-179.0f, false}, {160.0f, true}, {150.0f, false}, {178.0f, true}};
    for (const auto& t : turns) {
        boat.SetBehavior(NAI::BehaviorStay);
        boat.TurnTo(std::cos(fWanted), std::sin(fWanted));
        ASSERT_EQ(boat.GetBehaviour(), NAI::BehaviorTurn);
        // The placement's heading h sails (sin h, cos h): atan2(z, x) = pi/2 - h.
        const float a = t.fVesselAngle * kPi / 180.0f;
        pBoat->Place({0.0f, 0.0f, 300.0f}, kPi / 2.0f - a, 0.0f);
        boat.UpdateTurn(kStep);
        EXPECT_EQ(boat.GetBehaviour() != NAI::BehaviorTurn, t.bDone) << t.fVesselAngle;
    }
}

TEST_F(BehaviourHandlersTest, MovingToAPointEndsAtItAndFollowingCompletesEveryFrameWithin)
{
    PlacedVessel* pShip = Ship("Destroyer", {0.0f, 0.0f, 0.0f});
    PlacedVessel* pLead = Ship("Cruiser", {0.0f, 0.0f, 500.0f});
    RecordingAI& ai = AIOf(pShip);
    int nComplete = 0;
    ai.m_signalOrderComplete.connect([&] { ++nComplete; });
    ASSERT_TRUE(static_cast<NAI::CNavalAI&>(ai).Retreat(-1.0f, 0.0f, 300.0f));
    ai.UpdateMoveToPoint(kStep);
    EXPECT_EQ(nComplete, 0);
    ai.GetCommonControl()->ClearWayNodes();  // the control reached it
    ai.UpdateMoveToPoint(kStep);
    EXPECT_EQ(nComplete, 1);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorStay);

    ai.FollowTo(pLead, 100.0f, 0.0f, -50.0f);
    ASSERT_EQ(ai.GetBehaviour(), NAI::BehaviorFollow);
    ai.UpdateFollow(kStep);
    EXPECT_EQ(nComplete, 1) << "450 away";
    pShip->Place({0.0f, 0.0f, 400.0f}, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        ai.UpdateFollow(kStep);
    EXPECT_EQ(nComplete, 4) << "every frame within the distance";
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorFollow);
    ai.GetCommonControl()->SetMoveBehavior(NAI::CNavalControl::kHold);
    ai.UpdateFollow(kStep);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorStay) << "the control no longer follows";

    // Keeping the heading steers far ahead along the order's direction.
    ai.MoveForward(30.0f);
    ai.UpdateKeepHeading(kStep);
    const float2 p = ai.GetTargetPos();
    EXPECT_NEAR(p.x, 0.0f, 1e-2f);
    EXPECT_NEAR(p.y, 10400.0f, 1e-1f);
    EXPECT_EQ(ai.GetCommonControl()->GetMaximumSpeed(), 30.0f);
}

TEST_F(BehaviourHandlersTest, ARetreatEndsOnlyOnceTheShipNeedsNoRepair)
{
    PlacedVessel* pShip = Ship("Destroyer", {0.0f, 0.0f, 0.0f});
    RecordingAI& ai = AIOf(pShip);
    ai.SetBehavior(NAI::BehaviorStay);
    pShip->SetHP(300.0f);
    ASSERT_TRUE(ai.NeedsRepair());
    ai.RetreatFrom(800.0f);
    ASSERT_EQ(ai.GetBehaviour(), NAI::BehaviorRetreat);
    ai.UpdateRetreat(kStep);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorRetreat) << "a damaged ship keeps away";
    // An enemy seen at (0, 300) and gone: a ship inside the distance flees.
    ai.GetBehaviorParams().m_fEnemyDistance = 300.0f;
    ai.GetBehaviorParams().m_vPosition = {0.0f, 300.0f};
    ai.UpdateRetreat(kStep);
    EXPECT_LT(Steering(ai).y, -20000.0f) << "straight away from it";
    pShip->SetHP(400.0f);
    ai.UpdateRetreat(kStep);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorRetreat) << "still within 800 of it";
    pShip->Place({0.0f, 0.0f, -600.0f}, 0.0f, 0.0f);
    ai.UpdateRetreat(kStep);
    EXPECT_EQ(ai.GetBehaviour(), NAI::BehaviorStay);
}

TEST_F(BehaviourHandlersTest, TheAttackManoeuvreApproachesHoldsAndClosesOrBreaksAway)
{
    PlacedVessel* pShip = Ship("Destroyer", {0.0f, 0.0f, 0.0f});
    Arm(pShip, NAI::AttackHeavyGun, 20);
    RecordingAI& ai = AIOf(pShip);
    ai.InitAttackTables(0.3f);
    ai.SetOptimumAttackDistance(NAI::AttackHeavyGun, 1000.0f);
    // Destroyer against a destroyer: outer range 1.2 R, inner 0.5 R.
    PlacedVessel* pEnemy = Ship("Destroyer", {0.0f, 0.0f, 3000.0f}, kPi / 2.0f);
    const float R = ai.GetEngagementRange(NAI::AttackHeavyGun, pEnemy->GetObjectType());
    ASSERT_GT(R, 100.0f);

    // Approach with a side angle of 60 degrees for guns: the end of the
    // turned line that lies further along the enemy's heading (+x).
    ai.AttackManoeuvre(pEnemy, NAI::AttackHeavyGun);
    float2 S = Steering(ai);
    const float c = std::cos(kPi / 3.0f), s = std::sin(kPi / 3.0f);
    EXPECT_NEAR(S.x, 3000.0f * s, 1.0f);
    EXPECT_NEAR(S.y, 3000.0f * c, 1.0f);

    // Holding: P + 6 r V, V the line to the enemy turned by -theta (pi/2),
    // pointing ahead of the ship.
    pEnemy->Place({0.0f, 0.0f, 0.9f * R}, kPi / 2.0f, 0.0f);
    ai.SetOptimumAttackDistance(NAI::AttackHeavyGun, 1000.0f);
    ai.AttackManoeuvre(pEnemy, NAI::AttackHeavyGun);
    S = Steering(ai);
    EXPECT_NEAR(std::hypot(S.x, S.y), 6.0f * pShip->GetBoundingRadius(), 1.0f);
    EXPECT_NEAR(S.y, 0.0f, 1.0f) << "broadside on";

    // Close: as large as the enemy, the ship breaks away 45 degrees.
    pEnemy->Place({0.0f, 0.0f, 0.3f * R}, kPi / 2.0f, 0.0f);
    ai.AttackManoeuvre(pEnemy, NAI::AttackHeavyGun);
    S = Steering(ai);
    EXPECT_NEAR(std::fabs(S.x), 2500.0f * std::sqrt(0.5f), 2.0f);
    EXPECT_NEAR(S.y, -2500.0f * std::sqrt(0.5f), 2.0f);
    // Against a transport it closes in.
    aitest::VesselSpec big;
    big.pszType = "Transport";
    big.fBoundingRadius = 30.0f;
    PlacedVessel* pTransport = AddShip(big, {0.0f, 0.0f, 100.0f}, 0.0f, 0.0f);
    ai.AttackManoeuvre(pTransport, NAI::AttackHeavyGun);
    EXPECT_EQ(ai.GetCommonControl()->GetMoveBehavior(), NAI::CNavalControl::kFollow);
    EXPECT_EQ(ai.GetCommonControl()->GetTarget(), pTransport);
}

TEST_F(BehaviourHandlersTest, ShipsJudgeWhoOutclassesThem)
{
    const struct {
        const char* pszOwn;
        float fOwnRadius;
        const char* pszOther;
        float fOtherRadius;
        bool bOutclassed;
    } cases[] = {
        {"Cruiser", 60.0f, "AirPlane", 90.0f, false},    {"TorpedoBoat", 10.0f, "Trawler", 8.0f, true},
        {"Destroyer", 40.0f, "Cruiser", 30.0f, true},    {"Transport", 60.0f, "Destroyer", 30.0f, true},
        {"Cruiser", 60.0f, "Cruiser", 61.0f, true},       {"Cruiser", 60.0f, "Destroyer", 61.0f, true},
        {"Destroyer", 40.0f, "Trawler", 30.0f, false},
    };
    for (const auto& c : cases) {
        aitest::VesselSpec own, other;
        own.pszType = c.pszOwn;
        own.fBoundingRadius = c.fOwnRadius;
        other.pszType = c.pszOther;
        other.fBoundingRadius = c.fOtherRadius;
        PlacedVessel* pOwn = AddShip(own, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
        PlacedVessel* pOther = AddShip(other, {0.0f, 0.0f, 500.0f}, 0.0f, 0.0f);
        EXPECT_EQ(AIOf(pOwn).IsOutclassedBy(pOther), c.bOutclassed) << c.pszOwn << " / " << c.pszOther;
    }
}

} // namespace
