// What scripts order an aircraft: the bombing target it keeps, course fire
// only with guns, hit modes, orders for ships only, orders whose maneuver
// the pilot cannot fly yet, the waypoint patrol, sitting on the water,
// parking, the landing direction, and the seaplane's parts under suicide.
#include "AirPlaneFixture.h"
#include "AirplaneAIFixture.h"

#include "aircraft/AirplaneAIAerobatics.h"
#include "aircraft/AirplaneAIBombing.h"
#include "aircraft/AirplaneAIGunAttack.h"
#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/AirplaneAIWater.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>
#include <functional>
#include <limits>

namespace airtest {

using AirplaneAI::SManeuver;

namespace {

// An object the orders take for a ship.
class ShipStandIn : public CAbstractInteractiveObject {
public:
    // The type id alone makes this a ship to the orders; a plain CAbstractInteractiveObject serves
    // as the buoy they must refuse.
    ShipStandIn() { m_pTypeId = WorldTypeIds::kNaval; }
};

} // namespace

class AirPlaneOrdersTest : public AirPlaneFixture {
protected:
    // Lists the ids of the stacked maneuvers from slot 0 upward, the newest last. Comparing the
    // whole list with a single id therefore also proves that nothing else is stacked.
    std::vector<int32_t> StackOf(const CAirPlane& airPlane) const
    {
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < airPlane.GetAI()->GetStackSize(); ++i)
            ids.push_back(airPlane.GetAI()->GetStacked(i)->m_nId);
        return ids;
    }
    std::vector<std::string> m_spyLog;
};

// Separates two effects of one order: the target is remembered whatever its type, while the
// maneuver changes only for a ship. The buoy shows the first without the second, the ship shows
// both.
TEST_F(AirPlaneOrdersTest, ABombingTargetIsKeptForAnyObjectButOnlyAShipIsAttacked)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    auto* pBuoy = new CAbstractInteractiveObject();
    m_pRoot->AttachChild(pBuoy);
    pAirPlane->BombAttack(pBuoy);
    // A newly loaded aircraft has just IDLE on its stack, so finding it still alone means the
    // order pushed nothing.
    EXPECT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::IDLE}) << "no attack on a buoy";
    EXPECT_TRUE(pAirPlane->IsBombingTarget(pBuoy));
    EXPECT_EQ(pAirPlane->GetBombingTarget(), pBuoy);
    pBuoy->Release();
    EXPECT_EQ(pAirPlane->GetBombingTarget(), nullptr) << "forgotten when it goes";
    // The stored target is null by now, and still a null argument does not count as a match.
    EXPECT_FALSE(pAirPlane->IsBombingTarget(nullptr));

    // A ship is attacked once the pilot flies the bombing run.
    auto* pShip = new ShipStandIn();
    m_pRoot->AttachChild(pShip);
    pAirPlane->BombAttack(pShip);
    EXPECT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::BOMBING_TARGET});
    EXPECT_TRUE(pAirPlane->IsBombingTarget(pShip));
    // "attack" keeps its target the same way.
    pAirPlane->Attack(pBuoy = new CAbstractInteractiveObject());
    // The buoy enters the scene only after the order, so a target can be kept before it has been
    // attached.
    m_pRoot->AttachChild(pBuoy);
    EXPECT_TRUE(pAirPlane->IsBombingTarget(pBuoy));
}

// Each case starts from a distance of 0, sets the guns' state and gives the order. Zero, negative
// and NaN distances all become 100000, 800 passes through unchanged, and without loaded guns the
// value stays as it was.
TEST_F(AirPlaneOrdersTest, CourseFireNeedsLoadedGunsAndOpensFullyForNoDistance)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    SPlaneControls& controls = *pAirPlane->GetControls();
    struct Case {
        bool bLoaded;
        float fDistance;
        float fExpected;
    };
    const Case cases[] = {
        {true, 0.0f, 100000.0f},
        {true, 800.0f, 800.0f},
        {true, -5.0f, 100000.0f},
        {true, std::numeric_limits<float>::quiet_NaN(), 100000.0f},
        {false, 800.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fDistance);
        // Cleared for each case; otherwise the 100000 left by the NaN case would still be there
        // when the unloaded case expects 0.
        controls.m_fCourseFireDistance = 0.0f;
        pAirPlane->Part()->SetGunsLoaded(c.bLoaded);
        pAirPlane->StartCourseFire(c.fDistance);
        EXPECT_FLOAT_EQ(controls.m_fCourseFireDistance, c.fExpected);
    }
    pAirPlane->StopCourseFire();
    EXPECT_FLOAT_EQ(controls.m_fCourseFireDistance, 0.0f);
    for (int32_t nMode : {1, 2, 0, 7}) {
        pAirPlane->SetHitMode(nMode);
        // Modes 0, 1 and 2 are stored as given, while 7 is out of range and reads back as 0.
        EXPECT_EQ(controls.m_eHitMode, nMode == 7 ? 0 : nMode);
    }
}

// Orders whose maneuver the pilot does not fly leave the flight as it is,
// and the orders for ships ignore anything else.
TEST_F(AirPlaneOrdersTest, OrdersThePilotCannotFlyOrThatNameNoShipDoNothing)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    auto* pBuoy = new CAbstractInteractiveObject();
    m_pRoot->AttachChild(pBuoy);
    auto* pShip = new ShipStandIn();
    m_pRoot->AttachChild(pShip);
    // A valid point, used by AddWaypoint alone: that order is refused because no waypoint patrol
    // is flying, not because of its numbers.
    const float3 p{100.0f, 0.0f, 900.0f};
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Most of these carry a NaN in one coordinate or argument, JunkersBombing a null target. One
    // bad component is enough for the whole order to be dropped.
    const std::vector<std::function<void()>> orders = {
        [&] { pAirPlane->BombAttackAt({fNaN, 0, 0}); },     [&] { pAirPlane->SharpBombingAt({0, fNaN, 0}); },
        [&] { pAirPlane->GunAttackAt({0, 0, fNaN}); },      [&] { pAirPlane->TopMastBombingAt({fNaN, 0, 0}); },
        [&] { pAirPlane->JunkersBombing(nullptr); },        [&] { pAirPlane->Barrel(fNaN, 0.0f); },
        [&] { pAirPlane->WaterLanding({fNaN, 0, 0}, {}); }, [&] { pAirPlane->GoToWater({fNaN, 2.0f}, true); },
        [&] { pAirPlane->AddWaypoint(p); },         [&] { pAirPlane->GoTo({fNaN, 0, 0}, {0, 0, 1}); },
        [&] { pAirPlane->Patrol({0, fNaN, 0}); },  [&] { pAirPlane->SetCourse({0, 0, 1}, {fNaN, 0, 0}); },
    };
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        orders[i]();
        // The stack is not reset between orders, so once one gets through the later ones fail as
        // well; the lowest index in the trace names the culprit.
        EXPECT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::IDLE});
    }
    // Now the pilot can fly them all: the orders for ships still ignore the buoy.
    for (int32_t nId : {SManeuver::BOMBING_TARGET, SManeuver::GROUND_FIRING, SManeuver::TORPEDING,
                        SManeuver::FAST_TORPEDING, SManeuver::TOP_MAST_BOMBING})
        pAirPlane->GetAI()->AddManeuver(std::make_unique<SpyManeuver>(nId, m_spyLog));
    // The six orders share one signature, which lets a list of member pointers hold them all. Each
    // is tried on the buoy first and then on the ship.
    for (auto order : {&CAirPlane::SharpBombing, &CAirPlane::GunAttack, &CAirPlane::TorpedoAttack,
                       &CAirPlane::FastTorpedoAttack, &CAirPlane::TopMastBombing, &CAirPlane::BombAttack}) {
        (pAirPlane->*order)(pBuoy);
        EXPECT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::IDLE});
        (pAirPlane->*order)(pShip);
        // The orders lead to different maneuvers, so this asks only that the stack has changed;
        // the next test checks which one each order reaches.
        EXPECT_NE(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::IDLE});
        // Brings the stack back to IDLE alone. Without these three steps the ship's maneuver would
        // remain and the next order's buoy check would fail.
        pAirPlane->OrderAwaiting();
        pAirPlane->GetAI()->ClearManeuvers();
        pAirPlane->GetAI()->PushManeuver(pAirPlane->GetAI()->GetManeuver(SManeuver::IDLE));
    }
}

// Runs each order from the same waiting state and checks two things: the id of the only maneuver
// on the stack, then the field that tells apart two orders sharing that maneuver, such as bombing
// and sharp bombing.
TEST_F(AirPlaneOrdersTest, TheBombingGunRollAndWaterOrdersReachTheirManeuversWithTheirForms)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    auto* pShip = new ShipStandIn();
    m_pRoot->AttachChild(pShip);
    const float3 p{100.0f, 0.0f, 900.0f};
    CAirplaneAI& ai = *pAirPlane->GetAI();
    // These readers look up the current maneuver when called, not when defined, so they see what
    // the order has just set. The casts are unchecked and valid only after the id has been
    // confirmed.
    const auto sharpPoint = [&] { return static_cast<AirplaneAI::SBombingPoint*>(ai.GetCurrentManeuver())->m_bSharp; };
    const auto sharpTarget = [&] { return static_cast<AirplaneAI::SBombingTarget*>(ai.GetCurrentManeuver())->m_bSharp; };
    const auto pointGuns = [&] { return static_cast<AirplaneAI::SGroundFiring*>(ai.GetCurrentManeuver())->m_nPointMode; };
    // A ship gives 0 here and a point 1; the mast form below runs the other way, with 1 for a ship
    // and 0 for a point.
    const auto mastForm = [&] {
        return int32_t(static_cast<AirplaneAI::STopMastBombing*>(ai.GetCurrentManeuver())->m_bTargetForm);
    };
    const auto rotations = [&] { return int32_t(static_cast<AirplaneAI::SBarrel*>(ai.GetCurrentManeuver())->m_fRotations); };
    struct Case {
        const char* pszOrder;
        std::function<void()> order;
        int32_t nId;
        std::function<int32_t()> form;
        // Compared only when form is set; the zeros beside a nullptr form are mere filler.
        int32_t nForm;
    };
    // The landing direction of length 3 shows that the order normalizes: its z arrives as 3 / 3 =
    // 1, where a direction passed on as given would read 3.
    const Case cases[] = {
        {"bombAttack point", [&] { pAirPlane->BombAttackAt(p); }, SManeuver::BOMBING_POINT, sharpPoint, 0},
        {"sharpBombing point", [&] { pAirPlane->SharpBombingAt(p); }, SManeuver::BOMBING_POINT, sharpPoint, 1},
        {"bombAttack ship", [&] { pAirPlane->BombAttack(pShip); }, SManeuver::BOMBING_TARGET, sharpTarget, 0},
        {"sharpBombing ship", [&] { pAirPlane->SharpBombing(pShip); }, SManeuver::BOMBING_TARGET, sharpTarget, 1},
        {"gunAttack ship", [&] { pAirPlane->GunAttack(pShip); }, SManeuver::GROUND_FIRING, pointGuns, 0},
        {"gunAttack point", [&] { pAirPlane->GunAttackAt(p); }, SManeuver::GROUND_FIRING, pointGuns, 1},
        {"topMastBombing ship", [&] { pAirPlane->TopMastBombing(pShip); }, SManeuver::TOP_MAST_BOMBING, mastForm, 1},
        {"topMastBombing point", [&] { pAirPlane->TopMastBombingAt(p); }, SManeuver::TOP_MAST_BOMBING, mastForm, 0},
        {"barrel", [&] { pAirPlane->Barrel(-1.0f, 0.0f); }, SManeuver::BARREL, rotations, -1},
        {"junkersBombing", [&] { pAirPlane->JunkersBombing(pShip); }, SManeuver::JUNKERS_BOMBING, nullptr, 0},
        {"attack", [&] { pAirPlane->Attack(pShip); }, SManeuver::ATTACK, nullptr, 0},
        {"waterLanding", [&] { pAirPlane->WaterLanding(p, {0.0f, 0.0f, 3.0f}); }, SManeuver::WATER_LANDING,
         [&] { return int32_t(static_cast<AirplaneAI::SWaterLanding*>(ai.GetCurrentManeuver())->m_vcDirection.z); }, 1},
        {"directWaterLanding", [&] { pAirPlane->DirectWaterLanding(); }, SManeuver::CRASH_WATER_LANDING, nullptr, 0},
        {"waterTakeOff", [&] { pAirPlane->WaterTakeOff(); }, SManeuver::WATER_TAKE_OFF, nullptr, 0},
        {"gotoWater", [&] { pAirPlane->GoToWater({1.0f, 2.0f}, true); }, SManeuver::GO_TO_WATER,
         [&] { return int32_t(static_cast<AirplaneAI::SGoToWater*>(ai.GetCurrentManeuver())->m_bStopAtPoint); }, 1},
        {"orderAwaitingOnWater", [&] { pAirPlane->OrderAwaitingOnWater(); }, SManeuver::ORDER_AWAITING_ON_WATER,
         nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszOrder);
        // Neighbouring cases often share an id, so without this a dropped order could pass on the
        // maneuver left by the one before it.
        pAirPlane->OrderAwaiting();
        c.order();
        // Has to be an ASSERT, because form() casts the current maneuver to the type that belongs
        // to this id.
        ASSERT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{c.nId}) << "each clears the stack";
        // A std::function made from nullptr is empty and tests false; calling it would throw.
        if (c.form)
            EXPECT_EQ(c.form(), c.nForm);
    }
}

// Holds the patrol maneuver by pointer and counts its waypoints, which works whether or not it is
// on the stack: 0 before the patrol, 2 during it, and still 2 after a third point is offered too
// late.
TEST_F(AirPlaneOrdersTest, WaypointsJoinOnlyTheFlyingWaypointPatrol)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    CAirplaneAI& ai = *pAirPlane->GetAI();
    // FindManeuver reaches the pilot's maneuver even while it is not being flown, so the list can
    // be inspected before the first order.
    auto* pPatrol = dynamic_cast<AirplaneAI::SPatrolPoints*>(ai.FindManeuver(SManeuver::PATROL_POINTS));
    ASSERT_NE(pPatrol, nullptr);
    pAirPlane->AddWaypoint({1.0f, 200.0f, 1.0f});
    EXPECT_EQ(pPatrol->m_vecWaypoints.GetSize(), 0u) << "not patrolling: ignored";
    pAirPlane->PatrolPoints(true);
    EXPECT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::PATROL_POINTS});
    EXPECT_EQ(pPatrol->m_bLoop, 1);
    pAirPlane->AddWaypoint({1.0f, 200.0f, 1.0f});
    pAirPlane->AddWaypoint({2.0f, 200.0f, 2.0f});
    EXPECT_EQ(pPatrol->m_vecWaypoints.GetSize(), 2u);
    pAirPlane->OrderAwaiting();
    EXPECT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::ORDER_AWAITING});
    pAirPlane->AddWaypoint({3.0f, 200.0f, 3.0f});
    // Leaving the patrol neither empties its list nor lets the late point in.
    EXPECT_EQ(pPatrol->m_vecWaypoints.GetSize(), 2u);
    // The route orders reach their maneuvers.
    pAirPlane->GoTo({0.0f, 250.0f, 3000.0f}, {1.0f, 7.0f, 0.0f});
    ASSERT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::GO_TO});
    const auto* pGoTo = static_cast<const AirplaneAI::SGoTo*>(ai.GetCurrentManeuver());
    // The arrival keeps the destination's height of 250; the 7 in the direction's y does not alter
    // it.
    EXPECT_FLOAT_EQ(pGoTo->m_vcArrival.y, 250.0f);
    pAirPlane->GoToPoint({0.0f, 3000.0f}, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // GoToPoint takes a flat point of two components and flies a maneuver of its own, GO_TO_2, not
    // the GO_TO of the order before.
    EXPECT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::GO_TO_2});
    pAirPlane->Patrol({0.0f, 300.0f, 0.0f});
    EXPECT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::PATROL});
}

// Covers the order of preference: the given direction scaled to length 1, then the heading laid
// flat, then a fixed axis. A direction that is zero, NaN or infinite counts as none.
TEST_F(AirPlaneOrdersTest, TheLandingDirectionIsAUnitVectorAndTheHeadingWhenThereIsNone)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // Pitched down on purpose: dropping y leaves {0, 0, 0.8}, which has to be scaled up again to
    // reach the expected {0, 0, 1}.
    const float3 vcHeading{0.0f, -0.6f, 0.8f};
    struct Case {
        float3 direction;
        float3 expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.6f, 0.0f, 0.8f}, {0.6f, 0.0f, 0.8f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{fNaN, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
        {{fInf, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const float3 v = CAirPlane::WaterLandingDirection(c.direction, vcHeading);
        EXPECT_NEAR(Length(v - c.expected), 0.0f, 1e-6f) << c.direction.x << " " << c.direction.z;
    }
    // Without even a heading: north.
    EXPECT_EQ(LengthSq(CAirPlane::WaterLandingDirection({}, {0.0f, 1.0f, 0.0f}) - float3{0.0f, 0.0f, 1.0f}), 0.0f);
}

TEST_F(AirPlaneOrdersTest, SittingOnTheWaterStopsWaitsAndHandsTheAirframeToThePhysics)
{
    StandInAirPlane* pAirPlane = FromText(kFlyable);
    SFlightController& flight = *pAirPlane->GetFlightController();
    pAirPlane->SetSpeed(40.0f);
    // The aircraft was placed with an identity transform and so faces +z, where the whole speed
    // appears.
    EXPECT_NEAR(flight.m_vcVelocity.z, 40.0f, 1e-4f) << "a kinematic airframe: the controller's speed";
    pAirPlane->SitOnWater();
    EXPECT_EQ(LengthSq(flight.m_vcVelocity), 0.0f);
    // The pilot's controls must agree with the controller's thrust after the stop, or the two
    // would disagree about the engine.
    EXPECT_FLOAT_EQ(pAirPlane->GetControls()->m_fThrust, flight.m_fThrust);
    EXPECT_EQ(StackOf(*pAirPlane), std::vector<int32_t>{SManeuver::ORDER_AWAITING});
    EXPECT_EQ(pAirPlane->GetFlightState(), FS_PHYSICAL);
    // The part is only asked to change over: a switch is pending, and the state it asks for is not
    // kinematic.
    EXPECT_TRUE(pAirPlane->Part()->IsSwitchRequested());
    EXPECT_FALSE(pAirPlane->Part()->IsKinematicRequested());
    // Parked, the tree rests; let go, it wakes.
    pAirPlane->SetAirPortLandingMode(true);
    EXPECT_TRUE(pAirPlane->IsAirPortLandingMode());
    EXPECT_FALSE(pAirPlane->Part()->IsTreeActive());
    pAirPlane->SetAirPortLandingMode(false);
    EXPECT_TRUE(pAirPlane->Part()->IsTreeActive());
}

// Detaches the tail by name first, then lets the aircraft destroy what is left, comparing the main
// part's health with the value saved at the start.
TEST_F(AirPlaneOrdersTest, TheSeaplanesSuicideDestroysEveryPartButItsMainOneAndDetachingGoesByName)
{
    CAirPlane* pAirPlane = Shipped("Seaplane");
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({0.0f, 400.0f, 0.0f});
    pAirPlane->SetFlightTransform(mx);
    m_pRoot->AttachChild(pAirPlane);
    CAirPlane::CPart* pMain = pAirPlane->GetMainPart();
    ASSERT_NE(pMain, nullptr);
    ARRAY<CAirPlane::CPart*> parts;
    pMain->CollectParts(parts);
    ASSERT_GE(parts.GetSize(), 2u);
    const float fMainHP = pMain->GetHP();
    CAirPlane::CPart* pTail = nullptr;
    for (CAirPlane::CPart* p : parts)
        if (p->GetName() == StringA("tail"))
            pTail = p;
    ASSERT_NE(pTail, nullptr);
    pAirPlane->DetachPart(StringA("tail"));
    EXPECT_TRUE(pTail->IsBroken());
    ARRAY<CAirPlane::CPart*> remaining;
    // Collected afresh, since the first list was made while the tail was still attached. Requiring
    // at least one part keeps the loop below from passing with nothing to check.
    pMain->CollectParts(remaining);
    ASSERT_GE(remaining.GetSize(), 1u);
    // The parts are read straight afterwards with no frame in between, so no scene update can
    // remove them while the loop still uses their pointers.
    pAirPlane->Suicide();
    for (CAirPlane::CPart* p : remaining)
        EXPECT_LE(p->GetHP(), 0.0f) << p->GetName().c_str();
    EXPECT_FLOAT_EQ(pMain->GetHP(), fMainHP) << "the main part is spared";
}

} // namespace airtest

namespace airtest {

// The seaplane over the sea, ordered along three waypoints, the last over
// the transport: each leg is announced, then it patrols around the ship,
// its legs reaching out from where the last leg ended.
TEST_F(AirPlaneOrdersTest, TheSeaplaneFliesItsWaypointsAnnouncingEachLegThenPatrolsOverTheTransport)
{
    CNavalObject* pTransport = Spawn("Transport", {0.0f, 0.0f, 0.0f});
    CAirPlane* pPlane = Shipped("Seaplane");
    // Starts 2500 behind the transport, level and facing +z, which puts the first waypoint 1500
    // straight ahead.
    pPlane->SetFlightTransform(MatrixFromAngles(0.0f, 0.0f, 0.0f, {0.0f, 300.0f, -2500.0f}));
    pPlane->GetAI()->Flight().SetSpeed(pPlane->GetManualSpeed());
    m_pRoot->AttachChild(pPlane);
    int nLegs = 0;
    pPlane->signalGoToCompleted.connect([&nLegs] { ++nLegs; });
    // Passing false means the route is not repeated, so it can end and give way to the patrol. The
    // order must precede AddWaypoint, which ignores points while no waypoint patrol is flying.
    pPlane->PatrolPoints(false);
    const float3 vcOver = pTransport->GetPosition() + float3{0.0f, 300.0f, 0.0f};
    for (const float3& p : {float3{0.0f, 300.0f, -1000.0f}, float3{1200.0f, 350.0f, -600.0f}, vcOver})
        pPlane->AddWaypoint(p);
    // Allows at most 120 seconds and stops in the frame that completes the third leg, so the
    // patrol is examined just as it begins.
    for (int i = 0; i < FramesFor(120.0f) && nLegs < 3; ++i)
        Frames(1);
    ASSERT_EQ(nLegs, 3);
    const CAirplaneAI& ai = *pPlane->GetAI();
    // Slot 0 is the bottom of the stack: the patrol stays there while the legs it flies are
    // stacked above it.
    EXPECT_EQ(ai.GetStacked(0)->m_nId, SManeuver::PATROL);
    const auto* pPatrol = static_cast<const AirplaneAI::SPatrol*>(ai.GetStacked(0));
    // Horizontal distance only, so differences in height do not count against the limits below.
    const auto flat = [](const float3& a, const float3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
    // The patrol is centred where the last leg ended, not on the waypoint itself, hence the
    // allowance: with a turn radius of 200 the centre may lie up to 210 away.
    EXPECT_LT(flat(pPatrol->m_vcCentre, vcOver), ai.Flight().m_fTurnRadius + 10.0f);
    // Its legs lead round the ship, each from the patrol's centre.
    const auto* pLeg = static_cast<const AirplaneAI::SGoTo*>(ai.FindManeuver(SManeuver::GO_TO));
    float fFarthestLeg = 0.0f;
    for (int i = 0; i < FramesFor(10.0f); ++i) {
        Frames(1);
        // The pilot reuses one GO_TO maneuver, so its destination is sampled in every frame, but
        // only while it sits directly above the patrol and belongs to it.
        if (ai.GetStackSize() > 1 && ai.GetStacked(1) == pLeg)
            fFarthestLeg = std::max(fFarthestLeg, flat(pLeg->m_vcDestination, vcOver));
    }
    EXPECT_EQ(pPlane->GetFlightState(), FS_CONTROLLED);
    EXPECT_EQ(ai.GetStacked(0)->m_nId, SManeuver::PATROL);
    // With no leg on the stack the farthest distance could have stayed 0 and met its limit
    // unproven; this and the next check show that a leg is being flown.
    ASSERT_GT(ai.GetStackSize(), 1u);
    EXPECT_EQ(ai.GetStacked(1)->m_nId, SManeuver::GO_TO);
    // The centre's allowance again, plus 500 for how far a leg reaches out from that centre.
    EXPECT_LT(fFarthestLeg, 500.0f + ai.Flight().m_fTurnRadius + 10.0f);
    EXPECT_GT(pPlane->GetPosition().y, pPlane->GetManual()->m_fMinHeight);
    // At least three rather than exactly three, because the frames flown on patrol may complete
    // further legs.
    EXPECT_GE(nLegs, 3);
}

} // namespace airtest
