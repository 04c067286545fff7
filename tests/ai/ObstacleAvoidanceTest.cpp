// The obstacle avoidance of one steering step, on ships placed by hand:
// the give-way range, small enemies, islands and batteries, the danger
// distances, the encounter prediction and when going astern is allowed.
#include "AvoidFixture.h"
#include "AllocationCounter.h"

#include <cmath>
#include <numbers>

using namespace aitest;

namespace {

// Places ships, islands and batteries at chosen positions, headings and speeds, and asks the
// control of one ship for a single avoidance step. ComputeObstacleInfluence leaves its results in
// the control: the push, the shortest time to an encounter, and a speed limit that may be lowered.
// The tests read these after each call, so a changed scene or setting shows only once the step is
// run again. Other tests ask the separate decisions directly, such as giving way, nearness or
// going astern. Heading 0 points along +z, and 1000 is the encounter time when no meeting is
// foreseen.
class ObstacleAvoidanceTest : public AvoidFixture {};

TEST_F(ObstacleAvoidanceTest, GiveWayRangeWidensHeadOnAndFollowsTheRuleOfTheRoad)
{
    RoadServices services;
    NavalServices::Register(&services);
    VesselSpec spec;
    spec.fBoundingRadius = 40.0f;
    auto* pOwn = AddShip(spec, {0.0f, 0.0f, 0.0f}, 0.0f, 10.0f);
    // Faces our ship on the opposite course, while the next one crosses toward -x from starboard.
    // The distance is passed to NeedGiveWay as an argument, so the 1000 units between the hulls
    // here do not enter the thresholds.
    auto* pHeadOn = AddShip(spec, {0.0f, 0.0f, 1000.0f}, kPi, 10.0f);
    auto* pCrossing = AddShip(spec, {1000.0f, 0.0f, 0.0f}, -kPi / 2.0f, 10.0f);
    auto* pIdle = AddShip(spec, {-1000.0f, 0.0f, 0.0f}, 0.0f, 1.0f);
    auto* pControl = ControlOf(pOwn);
    struct Case {
        CNavalObject* pOther;
        float fDistance;
        bool bGiveWay;
    };
    // Head on: (40 + 40 + 100) x 1.7 = 306; across: 180; a ship barely
    // moving is never given way to.
    for (const Case& c : {Case{pHeadOn, 305.0f, true}, Case{pHeadOn, 307.0f, false}, Case{pCrossing, 179.0f, true},
                          Case{pCrossing, 181.0f, false}, Case{pIdle, 50.0f, false}})
        EXPECT_EQ(pControl->NeedGiveWay(c.pOther, false, c.fDistance), c.bGiveWay) << c.fDistance;
    // The rule of the road decides last: without it nobody gives way.
    dynamic_cast<RoadAI*>(pOwn->GetAI())->bGiveWay = false;
    // At 100 the head-on ship is well inside her range of 306, so only the changed rule can turn
    // the answer to false.
    EXPECT_FALSE(pControl->NeedGiveWay(pHeadOn, false, 100.0f));
}

TEST_F(ObstacleAvoidanceTest, ACruiserIgnoresAnEnemyTorpedoBoatEntirely)
{
    VesselSpec cruiser;
    cruiser.pszType = "Cruiser";
    VesselSpec boat;
    boat.pszType = "TorpedoBoat";
    VesselSpec trawler;
    trawler.pszType = "Trawler";
    auto* pOwn = AddShip(cruiser, {0.0f, 0.0f, 0.0f}, 0.0f, 10.0f);
    // Dead ahead and closing at 20 units a second, she would be met within 7.5 s, so a zero push
    // can only come from ignoring her.
    auto* pBoat = AddShip(boat, {0.0f, 0.0f, 150.0f}, kPi, 10.0f);
    auto* pTrawler = AddShip(trawler, {2000.0f, 0.0f, 0.0f}, kPi, 10.0f);
    pBoat->SetRelation(RELATION_ENEMY);
    pTrawler->SetRelation(RELATION_ENEMY);
    auto* pControl = ControlOf(pOwn);
    EXPECT_TRUE(pControl->IgnoresSmallEnemy(pBoat));
    EXPECT_TRUE(pControl->IgnoresSmallEnemy(pTrawler));
    pControl->ComputeObstacleInfluence(nullptr);
    EXPECT_FLOAT_EQ(Length(pControl->GetObstaclesInfluence()), 0.0f) << "no push";
    EXPECT_FLOAT_EQ(pControl->GetMinCollisionTime(), 1000.0f) << "no encounter";
    EXPECT_FALSE(pControl->IsGivingWay());

    // The same boat as a friend is avoided; a destroyer keeps clear of an
    // enemy trawler.
    pBoat->SetRelation(RELATION_FRIEND);
    EXPECT_FALSE(pControl->IgnoresSmallEnemy(pBoat));
    pControl->ComputeObstacleInfluence(nullptr);
    EXPECT_GT(Length(pControl->GetObstaclesInfluence()), 0.1f);
    EXPECT_LT(pControl->GetMinCollisionTime(), 10.0f);
    VesselSpec destroyer;
    auto* pDestroyer = AddShip(destroyer, {-2000.0f, 0.0f, 0.0f}, 0.0f, 10.0f);
    EXPECT_FALSE(ControlOf(pDestroyer)->IgnoresSmallEnemy(pTrawler));
}

TEST_F(ObstacleAvoidanceTest, AnIslandAheadPushesHarderAndSlowsTheShipWhenClose)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 5.0f);
    auto* pControl = ControlOf(pOwn);
    auto* pIsland = AddListed(WorldObjectRegistry::kIslands, WorldTypeIds::kIsland, {0.0f, 0.0f, 400.0f}, 200.0f);
    struct Case {
        float fDistance;
        float fInfluence;
        bool bLimited;
    };
    // I = 1.5 x 1/d x 200 x 0.9, squared above 1; the limit is d over the
    // reaction horizon (10 s for a destroyer).
    for (const Case& c : {Case{400.0f, 0.675f, false}, Case{150.0f, 3.24f, true}, Case{900.0f, 0.0f, false}}) {
        pIsland->SetPosition({0.0f, 0.0f, c.fDistance});
        pControl->Update(0.3f);
        // Read after Update and before the avoidance step, so that any difference afterwards comes
        // from the island.
        const float fBefore = pControl->GetCurrMaximumSpeed();
        pControl->ComputeObstacleInfluence(nullptr);
        const float3 push = pControl->GetObstaclesInfluence();
        EXPECT_NEAR(Length(push), c.fInfluence, 1e-4f) << c.fDistance;
        if (c.fInfluence > 0.0f)
            EXPECT_LT(push.z, 0.0f) << "away from the island";
        EXPECT_FLOAT_EQ(pControl->GetCurrMaximumSpeed(), c.bLimited ? c.fDistance / 10.0f : fBefore) << c.fDistance;
    }
    // Excluded islands are passed as if absent.
    pControl->AddExcludedObstacle(pIsland);
    pControl->ComputeObstacleInfluence(nullptr);
    EXPECT_FLOAT_EQ(Length(pControl->GetObstaclesInfluence()), 0.0f);
}

TEST_F(ObstacleAvoidanceTest, ABatteryIsAvoidedOnlyBeyondSixtyAndWithinItsDistance)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 5.0f);
    auto* pControl = ControlOf(pOwn);
    auto* pBattery = AddListed(WorldObjectRegistry::kCoastArtillery, WorldTypeIds::kHeavyGun, {0.0f, 0.0f, 150.0f}, 5.0f);
    pBattery->SetObjectType(OBJECT_TYPE_COAST_ARTILLERY);
    struct Case {
        float fTable;
        float fDistance;
        bool bPushed;
    };
    // The first battery is inside its distance, 50 against 60, but a table value of 60 does not
    // yet count. With 200 in the table, 150 is inside and pushes, and 250 is outside.
    for (const Case& c : {Case{60.0f, 50.0f, false}, Case{200.0f, 150.0f, true}, Case{200.0f, 250.0f, false}}) {
        pControl->SetEnemyAvoidDistance(OBJECT_TYPE_COAST_ARTILLERY, c.fTable);
        pBattery->SetPosition({0.0f, 0.0f, c.fDistance});
        pControl->Update(0.3f);
        const float fBefore = pControl->GetCurrMaximumSpeed();
        pControl->ComputeObstacleInfluence(nullptr);
        EXPECT_EQ(Length(pControl->GetObstaclesInfluence()) > 0.0f, c.bPushed) << c.fTable << " " << c.fDistance;
        EXPECT_FLOAT_EQ(pControl->GetCurrMaximumSpeed(), fBefore) << "a battery never slows the ship";
    }
}

TEST_F(ObstacleAvoidanceTest, WithShipAvoidanceOffOnlyIslandsCount)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 10.0f);
    AddShip({}, {0.0f, 0.0f, 150.0f}, kPi, 10.0f);
    auto* pControl = ControlOf(pOwn);
    pControl->ComputeObstacleInfluence(nullptr);
    // Measured with ship avoidance on first, to prove that the zero found below comes from the
    // switch and not from an empty sea.
    const float fWithShips = Length(pControl->GetObstaclesInfluence());
    EXPECT_GT(fWithShips, 0.1f);
    EXPECT_LT(pControl->GetMinCollisionTime(), 10.0f);

    pControl->m_bAvoidShips = false;
    pControl->ComputeObstacleInfluence(nullptr);
    EXPECT_FLOAT_EQ(Length(pControl->GetObstaclesInfluence()), 0.0f);
    EXPECT_FLOAT_EQ(pControl->GetMinCollisionTime(), 1000.0f);
    AddListed(WorldObjectRegistry::kIslands, WorldTypeIds::kIsland, {300.0f, 0.0f, 0.0f}, 200.0f);
    pControl->ComputeObstacleInfluence(nullptr);
    EXPECT_LT(pControl->GetObstaclesInfluence().x, 0.0f) << "the island to starboard still pushes";
}

TEST_F(ObstacleAvoidanceTest, AShipAtRestGetsAFiniteResult)
{
    // With no way on, our own velocity has no direction and no length to divide by, which is where
    // a NaN or an infinity could creep into the results.
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    AddShip({}, {40.0f, 0.0f, 120.0f}, -kPi / 2.0f, 8.0f);
    AddShip({}, {-90.0f, 0.0f, -20.0f}, kPi, 3.0f);
    auto* pControl = ControlOf(pOwn);
    const float3 target(0.0f, 0.0f, 500.0f);
    // The cast gives both entries the type const float3*, without which the list would not
    // compile; the step is tried both without a target and with one.
    for (const float3* pTarget : {static_cast<const float3*>(nullptr), &target}) {
        pControl->ComputeObstacleInfluence(pTarget);
        const float3 push = pControl->GetObstaclesInfluence();
        EXPECT_TRUE(std::isfinite(push.x) && std::isfinite(push.y) && std::isfinite(push.z));
        EXPECT_TRUE(std::isfinite(pControl->GetCurrMaximumSpeed()));
        EXPECT_TRUE(std::isfinite(pControl->GetNearestObstacleDist()));
        EXPECT_TRUE(std::isfinite(pControl->GetMinCollisionTime()));
    }
}

TEST_F(ObstacleAvoidanceTest, ADestroyerIsNearAnObstacleSoonerTheFasterItIs)
{
    VesselSpec spec;
    spec.fMaxSpeed = 30.0f;
    // She lies still, so the factor comes from her maximum speed of 30 and not from the way she
    // has on.
    auto* pControl = ControlOf(AddShip(spec, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f));
    // f = (0.05 x 30)^2 = 2.25: near below 2.25 x 0.65 x 300, kept astern
    // until 2.25 x 0.95 x 300.
    struct Case {
        int32_t eMoveType;
        float fDistance;
        bool bNear;
    };
    // The thresholds are 438.75 and, for move type 3, 641.25. The case at 600 follows one that
    // answered false, so the wider threshold depends on the move type and not on the previous
    // answer.
    for (const Case& c : {Case{0, 438.0f, true}, Case{0, 439.0f, false}, Case{3, 600.0f, true}, Case{3, 641.0f, true},
                          Case{3, 642.0f, false}}) {
        pControl->m_eMoveType = c.eMoveType;
        EXPECT_EQ(pControl->UpdateObstacleNear(c.fDistance), c.bNear) << c.fDistance;
        EXPECT_EQ(pControl->IsObstacleNear(), c.bNear);
    }
}

TEST_F(ObstacleAvoidanceTest, EncounterPredictionTimesAHeadOnMeetingAndIgnoresShipsAstern)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 10.0f);
    auto* pAhead = AddShip({}, {0.0f, 0.0f, 400.0f}, kPi, 10.0f);
    // On the opposite course behind us she draws away, so the gap grows and no meeting is found:
    // time 1000 and side 0.
    auto* pAstern = AddShip({}, {0.0f, 0.0f, -400.0f}, kPi, 10.0f);
    auto* pControl = ControlOf(pOwn);
    const auto met = pControl->PredictEncounter(pAhead, 1.25f, true);
    EXPECT_EQ(met.nSide, 1);
    // From our origin line to her bow widened by a quarter (30 x 1.25),
    // closed at 20 units a second.
    EXPECT_NEAR(met.fTime, (400.0f - 1.25f * 30.0f) / 20.0f, 0.5f);
    const auto astern = pControl->PredictEncounter(pAstern, 1.25f, true);
    EXPECT_FLOAT_EQ(astern.fTime, 1000.0f);
    EXPECT_EQ(astern.nSide, 0);
    EXPECT_FLOAT_EQ(pControl->PredictEncounter(nullptr, 1.25f, true).fTime, 1000.0f);
}

TEST_F(ObstacleAvoidanceTest, GoingAsternNeedsLeaveAndClearWaterAstern)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    auto* pOther = AddShip({}, {0.0f, 0.0f, -100.0f}, 0.0f, 0.0f);
    auto* pControl = ControlOf(pOwn);
    pControl->SetReversEnable(false);
    EXPECT_FALSE(pControl->CanReverse(false)) << "reversing disabled and no land danger";
    // Forcing skips the look astern but does not replace the leave to reverse.
    EXPECT_FALSE(pControl->CanReverse(true));
    pControl->SetReversEnable(true);
    EXPECT_FALSE(pControl->CanReverse(false)) << "a ship 100 astern in line";
    EXPECT_TRUE(pControl->CanReverse(true)) << "unless forced";
    pOther->Place({400.0f, 0.0f, -100.0f}, 0.0f, 0.0f);
    EXPECT_TRUE(pControl->CanReverse(false)) << "well off the track astern";
    // Both obstacles to reversing are put back, the missing leave and the ship 100 astern, so the
    // land danger alone must account for the answer.
    pControl->m_bLandDanger = true;
    pControl->SetReversEnable(false);
    pOther->Place({0.0f, 0.0f, -100.0f}, 0.0f, 0.0f);
    EXPECT_TRUE(pControl->CanReverse(false)) << "land ahead outweighs the ship astern";
}

TEST_F(ObstacleAvoidanceTest, ABoatWhoseTargetLiesUnderAnotherHullReportsItBlocked)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 8.0f);
    // Lying across our course, her beam 54 beyond our bow.
    AddShip({}, {0.0f, 0.0f, 60.0f}, kPi / 2.0f, 0.0f, 6.0f, 30.0f);
    auto* pControl = ControlOf(pOwn);
    // Turned by a quarter circle, she has her length along x, so a point 10 to the side at z 60 is
    // still under her hull. The other target lies astern of us in open water.
    const float3 under(10.0f, 0.0f, 60.0f), clear(0.0f, 0.0f, -400.0f);
    EXPECT_TRUE(pControl->ComputeObstacleInfluence(&under));
    EXPECT_FALSE(pControl->ComputeObstacleInfluence(&clear));
    pControl->SetDebugDraw(true);
    // The list of shapes is static and shared by all controls, so it is emptied before counting
    // and again at the end, or the shapes would carry over into other tests.
    NAI::CNavalBaseControl::DebugShapes().SetSize(0);
    pControl->ComputeObstacleInfluence(&under);
    // The second identical step must find the footprint already recorded and add no other.
    pControl->ComputeObstacleInfluence(&under);
    EXPECT_EQ(NAI::CNavalBaseControl::DebugShapes().GetSize(), 1u) << "one footprint, recorded once";
    NAI::CNavalBaseControl::DebugShapes().SetSize(0);
}

TEST_F(ObstacleAvoidanceTest, AvoidingShipsAndIslandsAllocatesNothingOnceUnderWay)
{
    auto* pOwn = AddShip({}, {0.0f, 0.0f, 0.0f}, 0.0f, 8.0f);
    for (int i = 0; i < 6; ++i)
        AddShip({}, {float(i) * 60.0f - 150.0f, 0.0f, 200.0f + float(i % 2) * 80.0f}, kPi, 6.0f);
    AddListed(WorldObjectRegistry::kIslands, WorldTypeIds::kIsland, {250.0f, 0.0f, 150.0f}, 150.0f);
    auto* pControl = ControlOf(pOwn);
    const float3 target(0.0f, 0.0f, 900.0f);
    // These first calls stay outside the counting window, so that buffers may grow to their
    // working size before allocations are counted.
    pControl->ComputeObstacleInfluence(&target);
    pControl->CanReverse(false);
    testsupport::AllocationWindow window;
    for (int i = 0; i < 20; ++i) {
        // Alternates between a target and none, so that both ways through the step are counted.
        pControl->ComputeObstacleInfluence(i % 2 == 0 ? &target : nullptr);
        pControl->CanReverse(false);
    }
    // Stopped before the checks, since the test framework may itself allocate when it reports.
    const int nAllocations = window.Stop();
    if (nAllocations != 0)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
    // Guards against an empty success: a step that skipped every obstacle would allocate nothing
    // either.
    EXPECT_GT(Length(pControl->GetObstaclesInfluence()), 0.0f) << "the ships and the island were weighed";
}

} // namespace
