// The route: adding nodes within the limit, reaching them, trimming, the
// course check against the island map and the saved route.
#include "ControlFixture.h"

#include "core/State.h"
#include "world/CAbstractInteractiveObject.h"

#include <cmath>

using namespace aitest;

namespace {

// Exercises a ship's control on its list of way nodes: filling, trimming, planning around islands,
// and saving. A leg is sampled against the island map; a blocked one gets path points put in front
// of its goal, and trimming or DropPathPoints can take such points out again. The list is held to
// 500 nodes on adding, copying and loading alike. Saved references to other objects come back in
// two steps, TransferState for the ids and then ResolveAfterLoad for the objects.
class RouteTest : public ControlFixture {
protected:
    void DrawIsland(float x, float z, float fHalf) { DrawSquareIsland(m_islandMarker, x, z, fHalf); }
    // Builds a node like those the planner inserts. The flag, set by hand here, tells it from an
    // ordered goal; DropPathPoints removes flagged nodes and leaves the goal.
    static NAI::WayNode PathPoint(float x, float z)
    {
        NAI::WayNode node = NAI::WayNode::WayNodeAt(float3(x, 0.0f, z), NAI::WayNode::kIntermediate, 0.0f);
        node.m_bPathPoint = true;
        return node;
    }

    CAbstractInteractiveObject m_islandMarker;
};

// A full route drops what comes after it: of 501 nodes added, the one at x = 499 is the last kept,
// and a MoveToPoint that would add to the route changes nothing.
TEST_F(RouteTest, NodesBeyondFiveHundredAreDropped)
{
    auto pControl = MakeControl();
    for (int i = 0; i < 501; ++i)
        pControl->AddWayNode(float3(float(i), 0.0f, 0.0f), float3(), 20.0f, 0.0f);
    ASSERT_EQ(pControl->GetWayNodes().GetSize(), 500u);
    EXPECT_FLOAT_EQ(pControl->GetWayNodes()[499].m_vPosition.x, 499.0f);
    pControl->MoveToPoint(float3(1.0f, 0.0f, 1.0f), true, 5.0f, 0.0f);
    EXPECT_EQ(pControl->GetWayNodes().GetSize(), 500u);

    pControl->CopyWayNodes(nullptr);
    EXPECT_EQ(pControl->GetWayNodes().GetSize(), 500u) << "no list leaves the route";
    ARRAY<NAI::WayNode> longer;
    for (int i = 0; i < 600; ++i)
        longer.Add(NAI::WayNode::WayNodeAt(float3(0.0f, 0.0f, float(i)), NAI::WayNode::kExact, 0.0f));
    // Copying replaces the old route and cuts the new one at 500, so the target point is the last
    // kept node, z = 499, and not the end of the given list at 599.
    pControl->CopyWayNodes(&longer);
    ASSERT_EQ(pControl->GetWayNodes().GetSize(), 500u);
    EXPECT_EQ(pControl->GetWayNodes()[0].m_eState, NAI::WayNode::kExact);
    EXPECT_EQ(pControl->GetTargetPoint().y, 499.0f);
}

// A radius of 0 means the ship's bounding radius, but no less than about 20: a ship of radius 10
// has reached a point 19 units away and not one at 21, while at 35 its own radius decides. A given
// radius of 30 is used instead.
TEST_F(RouteTest, ReachedRadiusFallsBackToTheShipsSize)
{
    struct Case {
        float fBoundingRadius, fDistance, fRadius;
        bool bReached;
    };
    const Case cases[] = {
        {35.0f, 34.0f, 0.0f, true}, {35.0f, 36.0f, 0.0f, false}, {10.0f, 19.0f, 0.0f, true},
        {10.0f, 21.0f, 0.0f, false}, {10.0f, 21.0f, 30.0f, true},
    };
    for (const Case& c : cases) {
        VesselSpec spec;
        spec.fBoundingRadius = c.fBoundingRadius;
        auto pControl = MakeControl(spec);
        const float3 p = pControl->GetOwner()->GetPosition();
        EXPECT_EQ(pControl->IsPointReached(float2(p.x + c.fDistance, p.z), c.fRadius), c.bReached)
            << c.fBoundingRadius << " " << c.fDistance;
    }
}

// The count is the length divided by 50 and rounded up: 150 gives 3, 150.5 gives 4. Even a leg of
// 0.002 gets one sample.
TEST_F(RouteTest, CourseChecksSampleTheLegEveryFiftyUnits)
{
    struct Case {
        float fLength;
        uint32_t nSamples;
    };
    for (const Case& c : {Case{30.0f, 1}, Case{149.0f, 3}, Case{150.0f, 3}, Case{150.5f, 4}, Case{0.002f, 1}})
        EXPECT_EQ(NAI::CNavalBaseControl::CourseSampleCount(c.fLength), c.nSamples) << c.fLength;
}

// The path point stands halfway to the goal, 15 or 25 units off the straight line from the ship,
// and the limit lies between the two. PruneWayNodes answers whether it dropped a node.
TEST_F(RouteTest, TrimmingDropsPathPointsNearlyOnTheLine)
{
    struct Case {
        float fOffLine;
        bool bKept;
    };
    for (const Case& c : {Case{15.0f, false}, Case{25.0f, true}}) {
        auto pControl = MakeControl();
        const float3 p = pControl->GetOwner()->GetPosition();
        ARRAY<NAI::WayNode> route;
        route.Add(PathPoint(p.x + 200.0f, p.z + c.fOffLine));
        route.Add(NAI::WayNode::WayNodeAt(float3(p.x + 400.0f, 0.0f, p.z), NAI::WayNode::kOrdinary, 0.0f));
        pControl->CopyWayNodes(&route);
        EXPECT_EQ(pControl->PruneWayNodes(), !c.bKept);
        EXPECT_EQ(pControl->GetWayNodes().GetSize(), c.bKept ? 2u : 1u) << c.fOffLine;
    }
}

TEST_F(RouteTest, TrimmingSkipsNodesThatAreTooCloseOrPassed)
{
    auto pControl = MakeControl();
    const float3 p = pControl->GetOwner()->GetPosition();
    ARRAY<NAI::WayNode> route;
    route.Add(NAI::WayNode::WayNodeAt(float3(p.x + 300.0f, 0.0f, p.z), NAI::WayNode::kOrdinary, 0.0f));
    route.Add(NAI::WayNode::WayNodeAt(float3(p.x + 300.5f, 0.0f, p.z), NAI::WayNode::kOrdinary, 0.0f));
    route.Add(NAI::WayNode::WayNodeAt(float3(p.x + 300.0f, 0.0f, p.z + 400.0f), NAI::WayNode::kOrdinary, 0.0f));
    pControl->CopyWayNodes(&route);
    EXPECT_TRUE(pControl->PruneWayNodes());
    ASSERT_EQ(pControl->GetWayNodes().GetSize(), 2u) << "a node within 1 of the next goes";
    EXPECT_FLOAT_EQ(pControl->GetWayNodes()[0].m_vPosition.x, p.x + 300.5f);

    // A path point the ship has come level with (nearer to the ship than to
    // the node before it) is skipped with everything before it.
    ARRAY<NAI::WayNode> detour;
    detour.Add(NAI::WayNode::WayNodeAt(float3(p.x - 500.0f, 0.0f, p.z), NAI::WayNode::kExact, 0.0f));
    // This point is about 316 units from the ship but 671 from the node before it, so it counts as
    // passed. The kExact node in front of it in the list goes too.
    detour.Add(PathPoint(p.x + 100.0f, p.z + 300.0f));
    detour.Add(NAI::WayNode::WayNodeAt(float3(p.x + 2000.0f, 0.0f, p.z + 2000.0f), NAI::WayNode::kExact, 0.0f));
    pControl->CopyWayNodes(&detour);
    EXPECT_TRUE(pControl->PruneWayNodes());
    ASSERT_EQ(pControl->GetWayNodes().GetSize(), 1u);
    EXPECT_FLOAT_EQ(pControl->GetWayNodes()[0].m_vPosition.x, p.x + 2000.0f);
}

TEST_F(RouteTest, ABlockedLegIsReplannedAroundTheIsland)
{
    auto pControl = MakeControl();
    const float3 p = pControl->GetOwner()->GetPosition();
    DrawIsland(p.x + 1000.0f, p.z, 200.0f);
    const float3 goal(p.x + 2000.0f, 0.0f, p.z);
    pControl->MoveToPoint(goal, true, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(pControl->m_fCourseCheckTime, 1.01f) << "a new leg among islands is checked in the next frame";
    // The straight leg meets land from 800 to 1200 units out, so path points are needed. A true
    // answer means the course can be sailed, not that it changed: a free leg gives true as well.
    ASSERT_TRUE(pControl->CheckCourse());
    // This refers to the control's own list, so the size read after DropPathPoints is the new one.
    const ARRAY<NAI::WayNode>& route = pControl->GetWayNodes();
    ASSERT_GT(route.GetSize(), 2u);
    EXPECT_TRUE(route[0].m_bPathPoint);
    EXPECT_FLOAT_EQ(route[route.GetSize() - 1].m_vPosition.x, goal.x) << "the goal stays last";
    EXPECT_EQ(route[route.GetSize() - 1].m_eState, NAI::WayNode::kExact);
    for (const NAI::WayNode& node : route)
        EXPECT_TRUE(pControl->IsPointFree(false, node.m_vPosition.x, node.m_vPosition.z))
            << node.m_vPosition.x << " " << node.m_vPosition.z;

    pControl->DropPathPoints();
    ASSERT_EQ(route.GetSize(), 1u) << "only the goal is left";
    EXPECT_FALSE(pControl->IsPointFree(false, p.x + 1000.0f, p.z));

    // A goal on the island itself cannot be planned to: the route is dropped.
    pControl->ClearWayNodes();
    pControl->MoveToPoint(float3(p.x + 1000.0f, 0.0f, p.z), false, 20.0f, 0.0f);
    pControl->FollowWayNodes(0.1f);
    EXPECT_TRUE(pControl->GetWayNodes().IsEmpty());
}

// With no islands the check timer starts at 0 instead of 1.01, CheckCourse succeeds without adding
// path points, and ClearPointFromLand hands the point back.
TEST_F(RouteTest, WithoutIslandsEveryLegIsFree)
{
    auto pControl = MakeControl();
    const float3 p = pControl->GetOwner()->GetPosition();
    pControl->MoveToPoint(float3(p.x + 5000.0f, 0.0f, p.z), false, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(pControl->m_fCourseCheckTime, 0.0f);
    EXPECT_TRUE(pControl->CheckCourse());
    EXPECT_EQ(pControl->GetWayNodes().GetSize(), 1u);
    EXPECT_TRUE(pControl->IsPointFree(true, p.x, p.z));
    const float2 free = pControl->ClearPointFromLand(p.x + 10.0f, p.z);
    EXPECT_FLOAT_EQ(free.x, p.x + 10.0f);
}

TEST_F(RouteTest, SavedStateKeepsItsKeysAndRestoresAtMostFiveHundredNodes)
{
    auto pControl = MakeControl();
    pControl->SetMaximumSpeed(12.0f);
    pControl->SetEnemyAvoidDistance(3, 250.0f);
    pControl->StartSnake();
    pControl->AddWayNode(float3(1.0f, 2.0f, 3.0f), float3(0.0f, 0.0f, 1.0f), 7.0f, 42.0f);
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(pControl->PrepareSave());
    ASSERT_TRUE(pControl->TransferState(&state));
    uint32_t dw = 0;
    float f = 0.0f;
    float3 v;
    // The keys are exact strings of the saved format, casts and spaces included, with the array
    // index appended directly. Renaming one would keep existing saves from restoring that value.
    EXPECT_TRUE(state.GetDword("( DWORD& )m_eMoveType", dw));
    EXPECT_TRUE(state.GetDword("( DWORD& )iWayPointCount", dw));
    EXPECT_EQ(dw, 1u);
    EXPECT_TRUE(state.GetFloat("m_fEnemyAvoidDistanceTable[i]3", f));
    EXPECT_FLOAT_EQ(f, 250.0f);
    EXPECT_TRUE(state.GetFloat3("tWayNode.m_vPosition0", v));
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    EXPECT_TRUE(state.GetDword("( DWORD& )iMissionExcludeObstaclesCount", dw));

    // 600 saved nodes, one of them a path point before the save.
    state.SetDword("( DWORD& )iWayPointCount", 600);
    // The added nodes get a position and nothing else. Node 0 still has its error of 7 and time of
    // 42 from the real save, so it shows restored values, while node 499 shows the defaults.
    for (int i = 0; i < 600; ++i)
        state.SetFloat3(FormatString("tWayNode.m_vPosition%d", i), float3(float(i), 0.0f, 0.0f));
    // TransferState serves both ways; the direction of the state decides whether it writes or
    // reads.
    state.SetDirection(SaveLoadSystem::State::Load);
    auto pRestored = MakeControl();
    ASSERT_TRUE(pRestored->TransferState(&state));
    const ARRAY<NAI::WayNode>& route = pRestored->GetWayNodes();
    ASSERT_EQ(route.GetSize(), 500u);
    EXPECT_FLOAT_EQ(route[0].m_fMaxError, 7.0f);
    EXPECT_FLOAT_EQ(route[0].m_fTime, 42.0f);
    EXPECT_FLOAT_EQ(route[499].m_vPosition.x, 499.0f);
    EXPECT_FLOAT_EQ(route[499].m_fMaxError, NAI::WayNode::kDefaultMaxError) << "absent keys keep the defaults";
    EXPECT_FALSE(route[0].m_bPathPoint);
    EXPECT_FLOAT_EQ(pRestored->GetMaximumSpeed(), 12.0f);
    EXPECT_TRUE(pRestored->IsSnakeMode());
    EXPECT_FLOAT_EQ(pRestored->GetEnemyAvoidDistance(3), 250.0f);
}

TEST_F(RouteTest, SavedReferencesToObjectsThatAreGoneRestoreAsNothing)
{
    auto pControl = MakeControl();
    auto pOther = MakeControl();
    pControl->AddRefControl(pOther.get());
    pControl->AddExcludedObstacle(pOther->GetOwner());
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    pControl->PrepareSave();
    pControl->TransferState(&state);
    // One reference was saved. The count now claims 3, entry 1 gets an id that finds no object and
    // entry 2 has no key. Each restores as null but keeps its place, so the count stays 3.
    state.SetDword("( DWORD& )iRefControlsCount", 3);
    state.SetDword("m_dRefControlsID[i]1", 0xDEADBEEFu);
    // A count this large must neither keep the load from finishing nor lose the one entry that was
    // saved.
    state.SetDword("( DWORD& )iExcludeObstaclesCount", 0xFFFFFFFFu);
    state.SetDirection(SaveLoadSystem::State::Load);
    auto pRestored = MakeControl();
    pRestored->TransferState(&state);
    ASSERT_TRUE(pRestored->ResolveAfterLoad());
    ASSERT_EQ(pRestored->GetRefControlCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(pRestored->GetRefControl(i), nullptr) << "a ship without a naval AI, or no object at all";
    EXPECT_TRUE(pRestored->IsExcludedObstacle(pOther->GetOwner())) << "the excluded ship is found by its id";
}

} // namespace
