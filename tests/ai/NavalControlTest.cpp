// The steering control itself: the shared island map's lifetime, the
// setters, the clearance it asks for and the hand-over to the ship.
#include "ControlFixture.h"

#include <cmath>
#include <limits>

using namespace aitest;

namespace {

// Sets values on controls made by the fixture, steps them with Update or hands over with
// ApplyToVessel, and reads the result back from the control or from its ship. No scene is sailed
// here, so each expected number follows from the values just set. The obstacle map and path finder
// are static state shared by all controls: they appear with the first control and go with the
// last, so a control left over from elsewhere would upset the lifetime test.
class NavalControlTest : public ControlFixture {};

TEST_F(NavalControlTest, TheFirstControlBuildsTheIslandMapAndTheLastFreesIt)
{
    ASSERT_EQ(NAI::CNavalBaseControl::GetInstanceCount(), 0u);
    EXPECT_EQ(NAI::CNavalBaseControl::GetObstacleMap(), nullptr);
    auto pFirst = MakeControl();
    AI::CObstacleMap* pMap = NAI::CNavalBaseControl::GetObstacleMap();
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(pMap->GetPathFinder(), NAI::CNavalBaseControl::GetPathFinder()) << "the map plans through the shared finder";
    EXPECT_EQ(pMap->GetLevel(0).GetRows(), 2000u);
    auto pSecond = MakeControl();
    EXPECT_EQ(NAI::CNavalBaseControl::GetObstacleMap(), pMap) << "one map for all controls";
    // Dropping the control that built the map must not free it while the second one lives; only
    // the last release does.
    pFirst.reset();
    EXPECT_EQ(NAI::CNavalBaseControl::GetObstacleMap(), pMap);
    pSecond.reset();
    EXPECT_EQ(NAI::CNavalBaseControl::GetObstacleMap(), nullptr);
    EXPECT_EQ(NAI::CNavalBaseControl::GetPathFinder(), nullptr);
    // Kept in a variable so that the control, and with it the map, is still alive when the next
    // line looks.
    auto pThird = MakeControl();
    EXPECT_NE(NAI::CNavalBaseControl::GetObstacleMap(), nullptr) << "the next control builds it again";
}

TEST_F(NavalControlTest, SpeedRudderAndAvoidanceSetters)
{
    auto pControl = MakeControl();
    pControl->SetMaximumSpeed(-1.0f);
    EXPECT_FLOAT_EQ(pControl->GetMaximumSpeed(), 100.0f);
    EXPECT_FLOAT_EQ(pControl->GetNeededSpeed(), 100.0f);
    // The wanted speed is held between 0 and the maximum: 150 comes back as 100, and -5 as 0.
    pControl->SetNeededSpeed(150.0f);
    EXPECT_FLOAT_EQ(pControl->GetNeededSpeed(), 100.0f);
    pControl->SetNeededSpeed(-5.0f);
    EXPECT_FLOAT_EQ(pControl->GetNeededSpeed(), 0.0f);
    pControl->SetMaximumSpeed(12.0f);
    pControl->SetNeededSpeed(8.0f);
    // The effective limit is worked out in Update, so it is read only after a step; of the ordered
    // 12 and the wanted 8 the lower wins.
    pControl->Update(0.1f);
    EXPECT_FLOAT_EQ(pControl->GetCurrMaximumSpeed(), 8.0f) << "the least of ordered, wanted and physical speed";
    pControl->SetMaxRuddersDeviation(2.0f);
    EXPECT_FLOAT_EQ(pControl->GetMaxRuddersDeviation(), 1.0f);

    // Index 0 fills the whole table except coast artillery, which stays at 0 until it is set by
    // its own index.
    pControl->SetEnemyAvoidDistance(0, 300.0f);
    for (uint32_t i = 0; i < NAI::CNavalBaseControl::kObjectTypeCount; ++i)
        EXPECT_FLOAT_EQ(pControl->GetEnemyAvoidDistance(i), i == OBJECT_TYPE_COAST_ARTILLERY ? 0.0f : 300.0f) << i;
    pControl->SetEnemyAvoidDistance(4, 100.0f);
    EXPECT_FLOAT_EQ(pControl->GetEnemyAvoidDistance(4), 100.0f);
    EXPECT_FLOAT_EQ(pControl->GetEnemyAvoidDistance(5), 300.0f);
    EXPECT_FLOAT_EQ(pControl->GetEnemyAvoidingDist(), 300.0f);
    // 99 lies outside the table, so there is no entry to change, yet the largest distance still
    // rises from 300 to 500.
    pControl->SetEnemyAvoidDistance(99, 500.0f);
    EXPECT_FLOAT_EQ(pControl->GetEnemyAvoidingDist(), 500.0f) << "an unknown kind only raises the largest distance";
}

TEST_F(NavalControlTest, SafeDistanceByKind)
{
    struct Case {
        const char* pszType;
        float fRadius;
        float fExpected;
    };
    // Radius alone does not decide: a trawler of 70 keeps 70, while a cruiser of 80 keeps twice
    // her radius.
    for (const Case& c : {Case{"TorpedoBoat", 20.0f, 60.0f}, Case{"Cruiser", 80.0f, 160.0f},
                          Case{"Trawler", 70.0f, 70.0f}, Case{"Transport", 20.0f, 60.0f}}) {
        VesselSpec spec;
        spec.pszType = c.pszType;
        spec.fBoundingRadius = c.fRadius;
        EXPECT_FLOAT_EQ(MakeControl(spec)->GetSafeDistance(), c.fExpected) << c.pszType;
    }
}

TEST_F(NavalControlTest, HandOverClampsAndSendsOneSpeedWhenThePowersAgree)
{
    struct Case {
        float fLeft, fRight, fRudder;
        float fLeftStored, fRightStored, fRudderStored;
        float fRequested;  // the ship's mean speed request
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the first row 1.4 is cut to 1, and the mean is (1 - 0.3) / 2 = 0.35. In the second the
    // powers differ by just 0.005, so the ship gets 0.5 and not the mean 0.5025; the 1e-6
    // tolerance below tells the two apart. Its rudder of -2 stops at the deviation limit of 0.5.
    const Case cases[] = {
        {1.4f, -0.3f, 0.2f, 1.0f, -0.3f, 0.2f, 0.35f},    // a pair
        {0.5f, 0.505f, -2.0f, 0.5f, 0.505f, -0.5f, 0.5f}, // one speed, from the left power
        {nan, 0.3f, nan, 0.0f, 0.3f, 0.0f, 0.15f},        // NaN becomes 0
    };
    for (const Case& c : cases) {
        auto pControl = MakeControl();
        pControl->SetMaxRuddersDeviation(0.5f);
        pControl->SetEnginePowers(c.fLeft, c.fRight);
        pControl->SetRuddersAngle(c.fRudder);
        pControl->ApplyToVessel();
        EXPECT_FLOAT_EQ(pControl->GetPowerEngineLeft(), c.fLeftStored);
        EXPECT_FLOAT_EQ(pControl->GetPowerEngineRight(), c.fRightStored);
        EXPECT_FLOAT_EQ(pControl->GetRuddersAngle(), c.fRudderStored);
        EXPECT_NEAR(pControl->GetOwner()->GetRequestedSpeed(), c.fRequested, 1e-6f) << c.fLeft << " " << c.fRight;
    }
}

TEST_F(NavalControlTest, ALockedControlHandsNothingOverButKeepsItsFields)
{
    auto pControl = MakeControl();
    CNavalObject& ship = *pControl->GetOwner();
    // Requests placed on the ship directly, different from those the control will hold, so that
    // any hand-over under the lock would show.
    ship.SetSpeed(0.25f);
    ship.SetRudder(-0.4f);
    pControl->LockControl();
    pControl->SetEnginePowers(1.0f, 1.0f);
    pControl->SetRuddersAngle(0.9f);
    pControl->ApplyToVessel();
    EXPECT_FLOAT_EQ(ship.GetRequestedSpeed(), 0.25f);
    EXPECT_FLOAT_EQ(ship.GetRudderRequest(), -0.4f);
    EXPECT_FLOAT_EQ(pControl->GetRuddersAngle(), 0.9f);
    pControl->UnlockControl();
    // Nothing is set again after unlocking: the values stored during the lock are what reaches the
    // ship now.
    pControl->ApplyToVessel();
    EXPECT_FLOAT_EQ(ship.GetRequestedSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(ship.GetRudderRequest(), 0.9f);
}

TEST_F(NavalControlTest, ReferencedControlsAndExclusions)
{
    auto pControl = MakeControl();
    auto pA = MakeControl();
    auto pB = MakeControl();
    pControl->AddRefControl(pA.get());
    pControl->AddRefControl(pB.get());
    pControl->AddRefControl(pA.get());
    // The list A, B, A becomes B, A: duplicates are kept on adding, and one removal takes out one
    // entry.
    pControl->RemoveRefControl(pA.get());
    ASSERT_EQ(pControl->GetRefControlCount(), 2u);
    EXPECT_EQ(pControl->GetRefControl(0), pB.get()) << "the first equal entry goes, the order stays";
    EXPECT_EQ(pControl->GetRefControl(1), pA.get());
    EXPECT_EQ(pControl->GetRefControl(2), nullptr);
    CNavalObject* pRock = pA->GetOwner();
    CNavalObject* pBuoy = pB->GetOwner();
    pControl->AddMissionExcludedObstacle(pRock);
    EXPECT_TRUE(pControl->IsExcludedObstacle(pRock));
    EXPECT_FALSE(pControl->IsExcludedObstacle(pBuoy));
    pControl->AddExcludedObstacle(pBuoy);
    EXPECT_TRUE(pControl->IsExcludedObstacle(pBuoy));
    pControl->RemoveExcludedObstacle(pBuoy);
    // The mission's exclusions and the ordinary ones are kept apart: each needs its own call to
    // go, while IsExcludedObstacle answers for both.
    pControl->ClearMissionExcludedObstacles();
    EXPECT_FALSE(pControl->IsExcludedObstacle(pRock) || pControl->IsExcludedObstacle(pBuoy));
}

} // namespace
