// The group move behaviours: the formation following a target or keeping
// away from it through one-node routes of the leader, routes given during
// a behaviour, a target that goes away, and the saved state.
#include "GroupFixture.h"

#include "core/State.h"

#include <cmath>

using namespace aitest;
using NAI::CNavalGroupControl;
using NAI::GroupMovementState;

namespace {

constexpr float kBehaviourStep = 0.3f;

// The tests make a leader with MakeGroup, give it a behaviour with a target, step the group by
// hand and read the way nodes it wrote. No physics runs between the steps, so a changed route or
// state was changed by the control itself.
class GroupBehaviourTest : public GroupFixture {
protected:
    // Fills in the target alone; the offset and the distances keep the struct's defaults unless a
    // test sets them.
    static NAI::MoveBehaviorParams Params(CAbstract3DObject* pTarget)
    {
        NAI::MoveBehaviorParams params;
        params.m_pTargetObject.Reset(pTarget);
        return params;
    }
};

TEST_F(GroupBehaviourTest, FollowingWithinTheFormationRadiusEmptiesTheRouteAndHolds)
{
    TestGroup& group = MakeGroup();
    for (int i = 0; i < 4; ++i)
        Join({float(i) * 200.0f - 300.0f, 0.0f, 0.0f});
    group.SetFormation(NAI::FormationType::LineAbreast);
    PlaceOnStations();
    ASSERT_GT(group.GetFormationRadius(), 100.0f);
    VesselSpec spec;
    spec.fBoundingRadius = 20.0f;
    auto* pTarget = AddShip(spec, {0.0f, 0.0f, 150.0f}, 0.0f, 0.0f);
    NAI::MoveBehaviorParams params = Params(pTarget);
    group.SetGroupMoveBehavior(CNavalGroupControl::kFollow, &params);
    EXPECT_EQ(group.GetTarget(), pTarget);
    // This order ends the follow and leaves a node behind, so the behaviour is set again below
    // with null params, which keep the target. An empty route after the first Update then proves
    // that the old node was removed.
    group.MoveToPoint({0.0f, 0.0f, 900.0f}, false, 20.0f, 0.0f);
    group.SetGroupMoveBehavior(CNavalGroupControl::kFollow, nullptr);
    group.SetGroupMovementState(GroupMovementState::Moving);
    group.Update(kBehaviourStep);
    EXPECT_EQ(group.GetWayNodes().GetSize(), 0u) << "moving: the route is replaced, and no node is needed";
    group.Update(kBehaviourStep);
    EXPECT_EQ(group.GetGroupMovementState(), GroupMovementState::Holding);
    EXPECT_EQ(group.GetGroupMoveBehavior(), CNavalGroupControl::kFollow);
}

TEST_F(GroupBehaviourTest, FollowingSendsTheLeaderToTheTargetAtAWorldAxisOffset)
{
    TestGroup& group = MakeGroup();
    auto* pTarget = AddShip({}, {500.0f, 0.0f, 800.0f}, 1.0f, 0.0f);
    NAI::MoveBehaviorParams params = Params(pTarget);
    // The node is the target's position plus the offset, with the offset's y added to z: 500 + 100
    // = 600 and 800 - 50 = 750. The target heads 1 radian off +z, so an offset turned with the
    // ship would give another point.
    params.m_vOffsetFromTarget = float2(100.0f, -50.0f);
    group.SetGroupMoveBehavior(CNavalGroupControl::kFollow, &params);
    group.SetGroupMovementState(GroupMovementState::Holding);
    group.Update(kBehaviourStep);
    ASSERT_EQ(group.GetWayNodes().GetSize(), 1u);
    EXPECT_FLOAT_EQ(group.GetWayNodes()[0].m_vPosition.x, 600.0f);
    EXPECT_FLOAT_EQ(group.GetWayNodes()[0].m_vPosition.z, 750.0f);
    EXPECT_EQ(group.GetGroupMoveBehavior(), CNavalGroupControl::kFollow) << "the behaviour's own node keeps it";

    // A way node given during the follow ends it.
    group.AddWayNode({0.0f, 0.0f, -500.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, 0.0f);
    EXPECT_EQ(group.GetGroupMoveBehavior(), CNavalGroupControl::kRoute);
    group.SetGroupMoveBehavior(CNavalGroupControl::kFollow, nullptr);
    group.MoveToPoint({0.0f, 0.0f, -600.0f}, false, 20.0f, 0.0f);
    EXPECT_EQ(group.GetGroupMoveBehavior(), CNavalGroupControl::kRoute);
    EXPECT_EQ(group.GetTarget(), pTarget) << "null params change only the behaviour";
}

TEST_F(GroupBehaviourTest, RetreatingKeepsAwayOnlyInsideTheDistance)
{
    struct Case {
        float fDistance;
        bool bOrders;
    };
    // The leader stands at the origin, so the target's z is its distance. 1000 is near enough to
    // retreat from and 2500 is not. At 0 there is no direction to run from, so the control has to
    // pick one.
    for (const Case& c : {Case{1000.0f, true}, Case{2500.0f, false}, Case{0.0f, true}}) {
        TestGroup& group = MakeGroup();
        auto* pTarget = AddShip({}, {0.0f, 0.0f, c.fDistance}, 0.0f, 0.0f);
        NAI::MoveBehaviorParams params = Params(pTarget);
        group.SetGroupMoveBehavior(CNavalGroupControl::kRetreat, &params);
        group.SetGroupMovementState(GroupMovementState::Holding);
        group.Update(kBehaviourStep);
        ASSERT_EQ(group.GetWayNodes().GetSize(), c.bOrders ? 1u : 0u) << c.fDistance;
        if (!c.bOrders)
            continue;
        const float3 p = group.GetWayNodes()[0].m_vPosition;
        // The node's distance is the same 3750 for a target at 1000 and at 0, so it does not
        // depend on how close the target is.
        EXPECT_FLOAT_EQ(Length(p), 3750.0f);
        if (c.fDistance > 0.0f)
            EXPECT_FLOAT_EQ(p.z, -3750.0f) << "directly away from the target";
        else
            EXPECT_FLOAT_EQ(p.x, -3750.0f) << "a target on the leader counts as lying toward +x";
    }
}

TEST_F(GroupBehaviourTest, ATargetThatGoesAwayEndsTheBehaviourAndLeavesTheRoute)
{
    TestGroup& group = MakeGroup();
    auto* pTarget = AddShip({}, {0.0f, 0.0f, 100.0f}, 0.0f, 0.0f);
    // Forming up without a route sends the leader to the placement first.
    group.SetGroupMovementState(GroupMovementState::FormingUp);
    // The behaviour is set after FormingUp, because entering that state without a route sets the
    // behaviour to kRoute and would end the retreat.
    NAI::MoveBehaviorParams params = Params(pTarget);
    group.SetGroupMoveBehavior(CNavalGroupControl::kRetreat, &params);
    // The qualified call runs the base class's version: the group's own AddWayNode would switch
    // the behaviour to kRoute, and there would be no retreat left for the lost target to end.
    group.CNavalBaseControl::AddWayNode({0.0f, 0.0f, 700.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, 0.0f);
    Destroy(pTarget);
    EXPECT_EQ(group.GetTarget(), nullptr);
    const uint32_t nRoute = group.GetWayNodes().GetSize();
    group.Update(kBehaviourStep);
    EXPECT_EQ(group.GetGroupMoveBehavior(), CNavalGroupControl::kNone);
    EXPECT_EQ(group.GetWayNodes().GetSize(), nRoute);
}

TEST_F(GroupBehaviourTest, AfterALoadTheTargetIsTrackedAndOnlyANavalTargetComesBack)
{
    TestGroup& group = MakeGroup();
    auto* pTarget = AddShip({}, {0.0f, 0.0f, 3000.0f}, 0.0f, 0.0f);
    NAI::MoveBehaviorParams params = Params(pTarget);
    params.m_vOffsetFromTarget = float2(30.0f, 40.0f);
    params.m_fMaxDistance = 70.0f;
    group.SetGroupMoveBehavior(CNavalGroupControl::kFollow, &params);
    // Called before the transfer; the state holds the target as a world object id, not as a
    // pointer.
    group.PrepareSave();
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(group.TransferState(&state));
    state.SetDirection(SaveLoadSystem::State::Load);

    {
        TestGroup copy(m_pLeader);
        ASSERT_TRUE(copy.TransferState(&state));
        ASSERT_TRUE(copy.ResolveAfterLoad());
        EXPECT_EQ(copy.GetGroupMoveBehavior(), CNavalGroupControl::kFollow);
        EXPECT_EQ(copy.GetTarget(), pTarget);
        EXPECT_FLOAT_EQ(copy.GetGroupMoveBehaviorParams().m_fMaxDistance, 70.0f);
        EXPECT_FLOAT_EQ(copy.GetGroupMoveBehaviorParams().m_vOffsetFromTarget.y, 40.0f);
        copy.Enable();
        // The restored target goes away: nothing dangles (the sanitizer
        // watches), and the behaviour ends at the next update.
        Destroy(pTarget);
        EXPECT_EQ(copy.GetTarget(), nullptr);
        copy.Update(kBehaviourStep);
        EXPECT_EQ(copy.GetGroupMoveBehavior(), CNavalGroupControl::kNone);
    }

    auto* pIsland = AddListed(WorldObjectRegistry::kIslands, WorldTypeIds::kIsland, {0.0f, 0.0f, 900.0f}, 100.0f);
    state.SetDirection(SaveLoadSystem::State::Save);
    // Overwrites the saved id with the island's, an object that exists but is no naval ship. The
    // direction is Save for this write and Load again before reading. The rest of the state,
    // kFollow included, is as saved.
    state.SetDword("m_tGroupMoveBehaviorParams.m_dwTargetObjectID", GetWorldObjectId(pIsland));
    state.SetDirection(SaveLoadSystem::State::Load);
    TestGroup other(m_pLeader);
    other.TransferState(&state);
    other.ResolveAfterLoad();
    EXPECT_EQ(other.GetTarget(), nullptr) << "not a naval ship";
    other.Enable();
    // The loaded follow has no target, so it ends at the first Update, as it does when a target is
    // destroyed.
    other.Update(kBehaviourStep);
    EXPECT_EQ(other.GetGroupMoveBehavior(), CNavalGroupControl::kNone);
}

} // namespace
