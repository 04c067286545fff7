// A group moving in formation: station keeping and the leader's speed,
// members returning to their stations, the formation turn, the obstacle
// check and the movement states' transitions.
#include "GroupFixture.h"
#include "LandBlock.h"

#include "AllocationCounter.h"

#include <cmath>
#include <numbers>

using namespace aitest;
using NAI::FormationType;
using NAI::GroupMovementState;
using NAI::MemberState;

namespace {

constexpr float kGroupStep = 0.3f;

// LineOf gives a leader at the origin heading +z; the tests then displace single ships and call
// KeepFormation, UpdateMoving, UpdateRotating or the whole Update by hand. No physics step is run,
// so lags and headings are exact numbers.
class GroupMovementTest : public GroupFixture {
protected:
    // A leader heading +z with members in line abreast on their stations.
    TestGroup& LineOf(int nMembers, float fLeaderSpeed = 0.0f)
    {
        TestGroup& group = MakeGroup({}, {0.0f, 0.0f, 0.0f}, 0.0f, fLeaderSpeed);
        // Members join at x = -90, 90, -180, 180 and so on, and SetFormation then gives out the
        // stations. PlaceOnStations must follow it, since it needs the stations, and it leaves the
        // members at speed 0 whatever the leader's speed. The route is cleared last because
        // forming up without one gives the leader a node of its own.
        for (int i = 0; i < nMembers; ++i)
            Join({float(i % 2 ? 1 : -1) * 90.0f * float(i / 2 + 1), 0.0f, 0.0f});
        group.SetFormation(FormationType::LineAbreast);
        PlaceOnStations();
        group.ClearWayNodes();
        return group;
    }
    NAI::CNavalControl* MemberAt(uint32_t dwNode) const
    {
        // Goes from station to member through the node, because the order of stations need not be
        // the order of joining. The station must be filled: a negative index would turn into a
        // huge one in the cast.
        return m_pGroup->GetMember(uint32_t(m_pGroup->GetNode(dwNode).m_iNavalIndex));
    }
    // Uses the formation transform as it was last updated; unlike PlaceOnStations, this function
    // does not refresh it first.
    float3 StationWorld(uint32_t dwNode) const
    {
        return TransformPoint(m_pGroup->GetNodePosition(dwNode), m_pGroup->GetFormationTransform());
    }
};

TEST_F(GroupMovementTest, TheLeaderSlowsForTheWorstLaggard)
{
    TestGroup& group = LineOf(2);
    const float s = group.GetFormationNavalDistance();
    const float S = group.m_fNavalMaximumSpeed;
    struct Case {
        float fBehind;  // in spacings
        float fFactor;
    };
    // 0.95 when everyone keeps up; 1 - lag down to 0.3 from a quarter spacing on.
    for (const Case& c : {Case{0.0f, 0.95f}, Case{0.2f, 0.95f}, Case{0.5f, 0.5f}, Case{0.7f, 0.3f}, Case{2.0f, 0.3f}}) {
        // Puts both members back, so that the lag is this case's alone. Half a spacing gives 1 -
        // 0.5 = 0.5 and 0.7 gives 0.3, while 2.0 would give -1 and stops at the floor of 0.3.
        PlaceOnStations();
        const float3 w = StationWorld(0);
        ShipOf(MemberAt(0))->Place(w - float3(0.0f, 0.0f, c.fBehind * s), 0.0f, 0.0f);
        group.KeepFormation(kGroupStep, 0.0f, false);
        EXPECT_NEAR(group.GetNeededSpeed(), c.fFactor * S, 1e-3f) << c.fBehind;
    }
    // The leader is never asked for more than its own limits.
    group.SetGroupOptimumMoveSpeed(5.0f);
    group.KeepFormation(kGroupStep, 0.0f, false);
    EXPECT_FLOAT_EQ(group.GetNeededSpeed(), 5.0f);
}

TEST_F(GroupMovementTest, MembersKeepStationByManualSteering)
{
    TestGroup& group = LineOf(2, 10.0f);
    NAI::CNavalControl* pMember = MemberAt(1);
    const float3 w = StationWorld(1);
    // 40 left of and 20 behind its station.
    ShipOf(pMember)->Place(w + float3(-40.0f, 0.0f, -20.0f), 0.0f, 10.0f);
    group.KeepFormation(kGroupStep, 10.0f, false);
    EXPECT_EQ(pMember->GetMoveBehavior(), NAI::CNavalControl::kManual);
    // Speed 0.2 x 20 + 10, steering 0.0035 x 40 to the right.
    EXPECT_NEAR(pMember->GetManualSpeed(), 14.0f, 1e-4f);
    const float3 d = pMember->GetManualDirection();
    EXPECT_NEAR(d.x / d.z, 0.14f, 1e-4f);
    group.KeepFormation(kGroupStep, 10.0f, true);
    EXPECT_FLOAT_EQ(pMember->GetManualSpeed(), 0.0f) << "held near the last way node";
}

TEST_F(GroupMovementTest, WithEveryMemberDetachedTheLeaderRunsFreeAndGivesNoOrders)
{
    TestGroup& group = LineOf(2);
    for (NAI::CNavalControl* pMember : m_members) {
        group.DetachMember(pMember);
        // A marker: an order from KeepFormation would turn this into kManual, as it does for
        // members in formation.
        pMember->SetMoveBehavior(NAI::CNavalControl::kHold);
    }
    group.m_fMaximumSpeed = 15.0f;
    group.KeepFormation(kGroupStep, 5.0f, false);
    EXPECT_FLOAT_EQ(group.GetNeededSpeed(), std::min(15.0f, group.m_fNavalMaximumSpeed));
    for (NAI::CNavalControl* pMember : m_members)
        EXPECT_EQ(pMember->GetMoveBehavior(), NAI::CNavalControl::kHold);
}

TEST_F(GroupMovementTest, AZeroSpacingStillGivesAFiniteSpeed)
{
    TestGroup& group = LineOf(2);
    // The lag is measured in spacings, so a member 50 astern makes the zero spacing matter as a
    // divisor. The ship is placed before the spacing is zeroed, at a distance from its normal
    // station.
    ShipOf(MemberAt(0))->Place(StationWorld(0) - float3(0.0f, 0.0f, 50.0f), 0.0f, 0.0f);
    group.m_fFormationNavalDistance = 0.0f;
    group.KeepFormation(kGroupStep, 3.0f, false);
    EXPECT_TRUE(std::isfinite(group.GetNeededSpeed()));
    EXPECT_TRUE(std::isfinite(MemberAt(0)->GetManualSpeed()));
    EXPECT_FLOAT_EQ(group.GetRudderAllowance(), 1.0f);
}

TEST_F(GroupMovementTest, AMemberCrossingCloseAsternHoldsBackAndTheLeaderGoesOnAtHalf)
{
    TestGroup& group = LineOf(2, 10.0f);
    NAI::CNavalControl* pMember = MemberAt(1);
    const float3 w = StationWorld(1);
    // Its station on one side, the ship astern of the leader on the other,
    // lagging two thirds of the spacing.
    ShipOf(pMember)->Place(float3(-w.x * 0.5f, 0.0f, -60.0f), 0.0f, 10.0f);
    // Lag alone would give the leader 1 - 60/90 = 0.33. A member crossing close astern is handled
    // apart: it is held back to 0.3 x 10 = 3 while the leader keeps 0.5, so the distance between
    // them can open.
    group.KeepFormation(kGroupStep, 10.0f, false);
    // Held to 0.3 v, but never below a tenth of its own top speed.
    EXPECT_NEAR(pMember->GetManualSpeed(), std::max(3.0f, 0.1f * pMember->GetNavalMaximumSpeed()), 1e-4f);
    EXPECT_NEAR(group.GetNeededSpeed(), 0.5f * group.m_fNavalMaximumSpeed, 1e-3f);
}

TEST_F(GroupMovementTest, AReturningMemberSailsBackByWayNodesAndRejoinsAtItsStation)
{
    TestGroup& group = LineOf(2);
    NAI::CNavalControl* pMember = MemberAt(0);
    const int32_t iMember = group.FindMemberIndex(pMember);
    group.DetachMember(pMember);
    group.ReturnMember(pMember);
    const float R = group.GetFormationRadius();
    const float3 w = StationWorld(0);
    // Far to the other side: first a node behind the formation, then the station.
    ShipOf(pMember)->Place(float3(-w.x + (w.x > 0 ? -R : R), 0.0f, 0.0f), 0.0f, 0.0f);
    group.KeepFormation(kGroupStep, 0.0f, false);
    ASSERT_EQ(pMember->GetWayNodes().GetSize(), 2u);
    EXPECT_NEAR(pMember->GetWayNodes()[0].m_vPosition.z, w.z - 1.5f * R, 0.01f);
    EXPECT_NEAR(pMember->GetWayNodes()[1].m_vPosition.x, w.x, 0.01f);
    EXPECT_EQ(pMember->GetMoveBehavior(), NAI::CNavalControl::kRoute);
    EXPECT_FALSE(pMember->IsReversEnabled());
    EXPECT_LE(group.GetNeededSpeed(), 0.5f * group.m_fNavalMaximumSpeed + 1e-3f);

    // Set so that rejoining can be seen to clear it: the group need not go on waiting once its
    // member is back. Ten units beside the station is close enough to count as back.
    group.SetGroupMoveDelayTimer(2.0f);
    ShipOf(pMember)->Place(w + float3(10.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    group.KeepFormation(kGroupStep, 0.0f, false);
    EXPECT_EQ(group.GetMemberState(uint32_t(iMember)), MemberState::InFormation);
    EXPECT_EQ(pMember->GetWayNodes().GetSize(), 0u);
    EXPECT_TRUE(pMember->IsExcludedObstacle(m_pLeader));
    EXPECT_FLOAT_EQ(group.GetGroupMoveDelayTimer(), 0.0f);
}

TEST_F(GroupMovementTest, AShipCrossingTheFormationStopsTheLeaderForFourSeconds)
{
    TestGroup& group = LineOf(2, 8.0f);
    // LineOf leaves the members at speed 0; here they get the leader's 8 where they stand.
    for (NAI::CNavalControl* pMember : m_members)
        ShipOf(pMember)->Place(ShipOf(pMember)->GetPosition(), 0.0f, 8.0f);
    group.AddWayNode({0.0f, 0.0f, 3000.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, 0.0f);
    group.SetGroupMovementState(GroupMovementState::Moving);
    // A fast stranger crossing just ahead, inside the footprint.
    VesselSpec spec;
    auto* pStranger = AddShip(spec, {-60.0f, 0.0f, 30.0f}, std::numbers::pi_v<float> / 2.0f, 12.0f);
    // The results of CheckObstacles as these tests use them: 0 is clear, 1 is a blocked way that
    // makes a moving group form up again, and 2 is a crossing ship that the leader waits for. This
    // one heads pi/2, toward +x, across the bows.
    ASSERT_EQ(group.CheckObstacles(false), 2);
    group.UpdateMoving(kGroupStep);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::Moving);
    EXPECT_NEAR(group.GetGroupMoveDelayTimer(), 4.0f - kGroupStep, 1e-5f);
    EXPECT_FLOAT_EQ(group.GetNeededSpeed(), 0.0f);
    // Clear again: the timer runs down, then the leader sails at least at 0.3.
    pStranger->Place({5000.0f, 0.0f, 5000.0f}, 0.0f, 0.0f);
    // Starts at 1 for the UpdateMoving above. Four seconds are 13.3 steps of 0.3 s, so the count
    // cannot match exactly, hence the tolerance of two steps. The bound of 30 ends the loop if the
    // leader stays stopped.
    int nStopped = 1;
    for (int i = 0; i < 30; ++i) {
        group.UpdateMoving(kGroupStep);
        if (group.GetNeededSpeed() > 0.0f)
            break;
        ++nStopped;
    }
    EXPECT_NEAR(float(nStopped) * kGroupStep, 4.0f, 2.0f * kGroupStep);
    EXPECT_GE(group.GetNeededSpeed(), 0.3f * group.m_fNavalMaximumSpeed - 1e-3f);
}

TEST_F(GroupMovementTest, ASlowShipInTheWayMakesTheGroupFormUpAgain)
{
    TestGroup& group = LineOf(2, 8.0f);
    group.AddWayNode({0.0f, 0.0f, 3000.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, 0.0f);
    group.SetGroupMovementState(GroupMovementState::Moving);
    AddShip({}, {0.0f, 0.0f, 60.0f}, 0.0f, 0.0f);
    EXPECT_EQ(group.CheckObstacles(false), 1);
    group.UpdateMoving(kGroupStep);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::FormingUp);
    EXPECT_FLOAT_EQ(MemberAt(0)->GetNeededSpeed(), 0.8f * group.m_fNavalMaximumSpeed);
}

TEST_F(GroupMovementTest, AnIslandAheadOfAMemberBlocks)
{
    TestGroup& group = LineOf(2);
    const float3 p = ShipOf(MemberAt(0))->GetPosition();
    AddListed(WorldObjectRegistry::kIslands, WorldTypeIds::kIsland, p + float3(0.0f, 0.0f, 100.0f), 150.0f);
    EXPECT_EQ(group.CheckObstacles(false), 1);
}

TEST_F(GroupMovementTest, LandAlongAShipsHeadingBlocksAndAsksForADetour)
{
    TestGroup& group = LineOf(2);
    // The reach of the rays: the longer of twice the stopping distance and the safe distance. The
    // near shore lies at 2 x fReach for the first block and at 0.5 x fReach for the second, since
    // the 300 added to z makes up for the block's own half depth.
    const float fReach = std::max(2.0f * m_pLeader->stop_distance, group.GetSafeDistance());
    {
        // Land beyond the rays' reach ahead of the ships.
        LandBlock land(*m_pRoot, {0.0f, 0.0f, 300.0f + 2.0f * fReach}, 300.0f);
        EXPECT_EQ(group.CheckObstacles(false), 0);
        EXPECT_FALSE(group.IsIslandDetour());
    }
    // Land whose island lies too far for the island test, but whose shore
    // is within the rays' reach ahead of the ships.
    LandBlock land(*m_pRoot, {0.0f, 0.0f, 300.0f + 0.5f * fReach}, 300.0f);
    EXPECT_EQ(group.CheckObstacles(false), 1);
    EXPECT_TRUE(group.IsIslandDetour());
}

TEST_F(GroupMovementTest, AHundredDegreeTurnIsPlannedInFourStepsForEveryMember)
{
    TestGroup& group = LineOf(2);
    const float a = 100.0f * std::numbers::pi_v<float> / 180.0f;
    // Headings are measured from +z toward +x, so the direction is (sin, cos). The 100 degrees
    // split into steps ending at 25, 50, 75 and 100. The turn on the spot is set by hand, as no
    // ship turns here.
    group.m_vNewFormationDirection = float3(std::sin(a), 0.0f, std::cos(a));
    group.m_eMoveType = NAI::CNavalBaseControl::kMoveTurnOnSpot;
    group.SetGroupMovementState(GroupMovementState::Rotating);
    group.UpdateRotating(kGroupStep);
    for (uint32_t k = 0; k < 4; ++k) {
        const float3 d = group.GetRotationStep(k).m_vDirection;
        EXPECT_NEAR(std::atan2(d.x, d.z), float(k + 1) * a / 4.0f, 1e-4f) << k;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        NAI::CNavalControl* pMember = MemberAt(i);
        ASSERT_EQ(pMember->GetWayNodes().GetSize(), 4u);
        EXPECT_EQ(pMember->GetMoveBehavior(), NAI::CNavalControl::kRoute);
        // The last node is the station turned by the whole 100 degrees.
        const float3 local = group.GetNodePosition(i);
        const float3 last = pMember->GetWayNodes()[3].m_vPosition;
        // In line abreast the station has no z part, so one term is left for each axis: a station
        // 90 to the right would end at x = -15.6 and z = -88.6.
        EXPECT_NEAR(last.x, local.x * std::cos(a), 0.01f);
        EXPECT_NEAR(last.z, -local.x * std::sin(a), 0.01f);
    }
    // The turn has ended for the leader but not on the new heading: it holds.
    group.m_eMoveType = NAI::CNavalBaseControl::kMoveNormal;
    group.UpdateRotating(kGroupStep);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::Rotating);
}

TEST_F(GroupMovementTest, AnUnsetTurnHeadingCountsAsStraightAlongZ)
{
    TestGroup& group = LineOf(2);
    ASSERT_EQ(group.GetNewFormationDirection(), float3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(group.GetFormationHeadingError(), 0.0f);
    // Leaving the turn leads to Moving when there is a route, so one is given.
    group.AddWayNode({0.0f, 0.0f, 3000.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, 0.0f);
    group.SetGroupMovementState(GroupMovementState::Rotating);
    group.UpdateRotating(kGroupStep);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::Moving) << "already on heading 0";

    m_pLeader->Place({0.0f, 0.0f, 0.0f}, 1.0f, 0.0f);
    group.SetGroupMovementState(GroupMovementState::Rotating);
    group.UpdateRotating(kGroupStep);
    // The error is the wanted heading minus the present one: 0 - 1 = -1.
    EXPECT_NEAR(group.GetFormationHeadingError(), -1.0f, 1e-5f);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::Rotating);
}

TEST_F(GroupMovementTest, TheRudderAllowanceShrinksAsMembersStray)
{
    TestGroup& group = LineOf(2);
    EXPECT_FLOAT_EQ(group.GetRudderAllowance(), 1.0f);
    // The limit is the spacing 90 (4 x the leader's radius 30 lies above it).
    const float lim = group.GetFormationNavalDistance();
    // 0.35 x 90 = 31.5 ahead of the station already halves the allowance; a straight fall to 0 at
    // 90 would leave 0.65.
    ShipOf(MemberAt(0))->Place(StationWorld(0) + float3(0.0f, 0.0f, 0.35f * lim), 0.0f, 0.0f);
    EXPECT_NEAR(group.GetRudderAllowance(), 0.5f, 1e-4f);
    ShipOf(MemberAt(0))->Place(StationWorld(0) + float3(0.0f, 0.0f, lim), 0.0f, 0.0f);
    EXPECT_NEAR(group.GetRudderAllowance(), 0.0f, 1e-4f);
}

TEST_F(GroupMovementTest, TheStatesEnterAndLeaveAsTheRouteAndFormationSay)
{
    TestGroup& group = LineOf(2);
    group.SetGroupMovementState(GroupMovementState::Holding);
    EXPECT_EQ(MemberAt(0)->GetMoveBehavior(), NAI::CNavalControl::kHold);
    group.Update(kGroupStep);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::Holding) << "no route";
    group.AddWayNode({0.0f, 0.0f, 3000.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, 0.0f);
    group.Update(kGroupStep);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::Moving) << "formed, with a route";
    EXPECT_TRUE(MemberAt(0)->IsExcludedObstacle(ShipOf(MemberAt(1))));
    EXPECT_FALSE(group.CanSteerByEngines());

    // Far behind and to the left, which breaks the formation while the route from above is still
    // there. With a route, the state of the formation decides whether holding ends in Moving or in
    // FormingUp.
    ShipOf(MemberAt(0))->Place({-2000.0f, 0.0f, -2000.0f}, 0.0f, 0.0f);
    group.SetGroupMovementState(GroupMovementState::Holding);
    group.Update(kGroupStep);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::FormingUp) << "broken, with a route";
    // Forming up orders the straggler to its station ahead.
    group.Update(kGroupStep);
    ASSERT_EQ(MemberAt(0)->GetWayNodes().GetSize(), 1u);
    EXPECT_EQ(MemberAt(0)->GetMoveBehavior(), NAI::CNavalControl::kRoute);
    EXPECT_FALSE(MemberAt(0)->IsReversEnabled());

    group.ClearWayNodes();
    group.SetGroupMovementState(GroupMovementState::FormingUp);
    EXPECT_EQ(group.GetWayNodes().GetSize(), 1u) << "without a route it sails to the placement";
    EXPECT_EQ(group.GetGroupMoveBehavior(), NAI::CNavalGroupControl::kRoute);

    PlaceOnStations();
    group.ClearWayNodes();
    group.SetGroupMovementState(GroupMovementState::Moving);
    group.Update(kGroupStep);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::Holding) << "the route is finished";
}

TEST_F(GroupMovementTest, AGroupUnderWayAllocatesNothing)
{
    TestGroup& group = LineOf(4, 8.0f);
    // The run is 23 steps of 0.3 s, about 7 s, so the route is long enough not to end within it.
    group.AddWayNode({0.0f, 0.0f, 30000.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, 0.0f);
    group.SetGroupMovementState(GroupMovementState::Moving);
    // A stranger crossing ahead, and a member sailing back by way nodes.
    AddShip({}, {-60.0f, 0.0f, 60.0f}, std::numbers::pi_v<float> / 2.0f, 12.0f);
    group.DetachMember(MemberAt(0));
    group.ReturnMember(MemberAt(0));
    ShipOf(MemberAt(0))->Place({-600.0f, 0.0f, -300.0f}, 0.0f, 8.0f);
    const auto step = [&] {
        group.Update(kGroupStep);
        for (NAI::CNavalControl* pMember : m_members)
            pMember->Update(kGroupStep);
    };
    // Lets the containers grow to their working size before the counting starts.
    for (int i = 0; i < 3; ++i)
        step();
    testsupport::AllocationWindow window;
    for (int i = 0; i < 20; ++i)
        step();
    // Counting ends before the output and the checks, which may allocate themselves.
    const int nAllocations = window.Stop();
    if (nAllocations != 0)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
    // Proves that the counted steps covered a member still sailing back and not one that had
    // rejoined.
    EXPECT_EQ(group.GetMemberState(uint32_t(group.FindMemberIndex(MemberAt(0)))), MemberState::Returning);
}

} // namespace
