// The queue at a passage: people waiting make the passage dearer to route
// through, and freeing it wakes the first who can still walk; a person gone,
// dead or without a controller does not hold the queue up.
#include "HumanCrewFixture.h"

#include "crew/CLocker.h"
#include "crew/CPathMap.h"

#include "scene/XWaypoint.h"

namespace {

using crewtest::HumanCrewFixture;

class PathLockerTest : public HumanCrewFixture {
protected:
    CHumanObject& Walker()
    {
        CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &crewtest::ProbeController::Make);
        return Build(WriteType("walker", "<parts>HumanParts</parts><ground_controller>walk</ground_controller>"));
    }
    CHumanObject& Standing() { return Build(WriteType("standing", "<parts>HumanParts</parts>")); }
};

TEST_F(PathLockerTest, WaitersMakeABusyPassageDearerAndAreWokenInTurn)
{
    PathMeshNodes mesh;
    ARRAY<XWaypoint> waypoints;
    const struct {
        const char* pszName;
        const char* pszKind;
        float3 vcAt;
        const char* pszLink;
    } nodes[] = {{"a", "", {0, 0, 0}, "DOOR_1"}, {"DOOR_1", "DOOR", {2, 0, 0}, ""}};
    for (const auto& n : nodes) {
        mesh.names.Add(StringA(n.pszName));
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(n.vcAt);
        mesh.transforms.Add(mx);
        XWaypoint& w = *waypoints.AddNew();
        w.m_sName = n.pszName;
        w.m_sType = n.pszKind;
        if (*n.pszLink)
            w.m_aLinks.Add(StringA(n.pszLink));
    }
    CPathMap map(&waypoints, mesh);
    CLocker& door = *map.GetNodeLocker(1);

    CHumanObject& first = Walker();
    CHumanObject& second = Walker();
    CHumanObject& idle = Standing();
    auto* pGone = new CHumanObject((m_dir.path() / "walker").string().c_str(), m_pCrew.get());
    door.Lock();
    door.Enqueue(*pGone);
    door.Enqueue(idle);
    door.Enqueue(first);
    door.Enqueue(second);
    pGone->Release();
    ASSERT_EQ(door.GetQueueLength(), 4u);
    map.FindShortestPaths(0, -1, false);
    EXPECT_FLOAT_EQ(map.GetDistance(1), 2.0f + 40.0f);

    // The gone one and the one who cannot walk are passed over.
    ASSERT_NE(first.GetActiveController(), nullptr);
    ASSERT_EQ(idle.GetActiveController(), nullptr);
    door.Release();
    EXPECT_EQ(door.IsBusy(), 0);
    EXPECT_FLOAT_EQ(first.GetActiveController()->GetStepEnd(), CurrentFrame().fGameTime);
    EXPECT_NE(second.GetActiveController()->GetStepEnd(), CurrentFrame().fGameTime);
    EXPECT_EQ(door.GetQueueLength(), 1u);
    // Free with one waiting adds nothing; busy again, he counts 10.
    map.FindShortestPaths(0, -1, false);
    EXPECT_FLOAT_EQ(map.GetDistance(1), 2.0f);
    door.Lock();
    map.FindShortestPaths(0, -1, false);
    EXPECT_FLOAT_EQ(map.GetDistance(1), 12.0f);
    door.Release();
    EXPECT_FLOAT_EQ(second.GetActiveController()->GetStepEnd(), CurrentFrame().fGameTime);
    EXPECT_EQ(door.GetQueueLength(), 0u);
}

} // namespace
