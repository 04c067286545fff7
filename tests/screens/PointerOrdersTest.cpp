// Orders by the mouse on the 3D scene of the third-person view: the cursor
// that tells what a click would do, right clicks on targets and left clicks
// on open water.
#include "GroupsFixture.h"

#include "gui/Cursor.h"
#include "naval/CSubmarine.h"
#include "screens/WaypointLineRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace screenstest;

// Exercises the group manager's handlers for the pointer over the 3D scene and checks what they
// leave behind: the cursor's look, the selection, the units' behaviour and their waypoints. Click
// selects a unit, and the orders tested here reach selected units only; an armed attack uses up
// the click instead. Most tests call a handler directly, while the last one sends a button release
// through the HUD to cover the way there. Tests that need a point on the sea call LookAtTheSea
// first. The buoys live in a registry that outlasts a test, so teardown empties it.
class PointerOrdersTest : public GroupOrdersTest {
protected:
    // The button is released because the drag test leaves it pressed. The buoys are cleared before
    // the base teardown, as they are registered under the units of this test.
    void TearDown() override
    {
        m_cursor->onLButtonRelease();
        // Asked first so that a test without buoys does not reach for a registry it never used.
        if (WaypointLineRegistry::exists())
            WaypointLineRegistry::instance().clear();
        GroupOrdersTest::TearDown();
    }
    // The camera 10 up, 100 south of the origin, looking at it: the
    // screen's lower half looks at the sea, its top edge above the horizon.
    void LookAtTheSea()
    {
        m_camera->SetProjection(1.0f, 4.0f / 3.0f, 1.0f, 20000.0f);
        // Looking down 10 over a distance of 100, about 6 degrees, puts the horizon above the
        // middle of the screen. Rows 60 and 70 therefore meet the sea and row 1 does not.
        m_camera->SetLookAt({0.0f, 10.0f, -100.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        m_camera->SetOrigin({0.0f, 0.0f, 0.0f});
    }
    // Asks the manager itself for the point, so the tests compare an order with the manager's own
    // answer, not with a separate projection. The result's y is the world's z. Off the sea x is
    // kNoPoint, which callers rule out before using the point.
    float2 SeaUnder(float2 gui)
    {
        const float3 at = manager().onPointQuery(gui);
        return {at.x, at.z};
    }
    // Returns a copy of the route as it is now, so it has to be called again after each change.
    std::vector<float2> Waypoints(CNavalObject* p)
    {
        std::vector<float2> points;
        AI(p).GetWaypoints(points);
        return points;
    }
};

TEST(PointerOrders, TheWeaponKindChoosesTheAttackCursor)
{
    struct Case {
        int32_t weapon;
        int32_t cursor;
    };
    // Kinds 4 and 5 share the torpedo cursor and 6 has the mine's; 1, 3 and also 7, beyond them,
    // give the gun's.
    for (const Case& c : {Case{1, Gui::Cursor::AttackGun}, Case{3, Gui::Cursor::AttackGun},
                          Case{4, Gui::Cursor::AttackTorpedo}, Case{5, Gui::Cursor::AttackTorpedo},
                          Case{6, Gui::Cursor::AttackMine}, Case{7, Gui::Cursor::AttackGun}})
        EXPECT_EQ(Gui::GroupManager::weaponCursor(c.weapon), c.cursor) << c.weapon;
}

TEST_F(PointerOrdersTest, TheCursorTellsWhatAClickOnTheTargetWouldDo)
{
    Units u = Three();
    CNavalObject* pEnemy = Vessel("enemy", 7, RELATION_ENEMY);
    CNavalObject* pNeutral = Vessel("neutral", 7, RELATION_NEUTRAL);
    // Hand serves as a marker: if it is still there after the call, the manager left the cursor
    // alone.
    m_cursor->setAppearance(Gui::Cursor::Hand);
    manager().targetCursorKind(u[1]);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand) << "no selection, no cursor";

    Click(u[0]);
    m_cursor->setAppearance(Gui::Cursor::Hand);
    manager().targetCursorKind(u[0]);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand) << "the sole selected unit itself";
    manager().targetCursorKind(u[1]);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Shield) << "a friend to defend";
    // Takes the cursor from Shield back to Hand; otherwise the neutral vessel's check would find
    // the Shield left by the friend.
    manager().resetCursorKind();
    manager().targetCursorKind(pNeutral);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Hand) << "neutrals leave it alone";
    // The unit has no weapon that reaches the enemy.
    manager().targetCursorKind(pEnemy);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Arrow);
}

TEST_F(PointerOrdersTest, ARightClickOnATargetAttacksOrDefends)
{
    Units u = Three();
    auto* pSubmarine = new CSubmarine();
    pSubmarine->SetName("sub");
    // Friendly and in full health, so that being a submarine is what sets it apart from the friend
    // defended below.
    pSubmarine->SetRelation(RELATION_FRIEND);
    pSubmarine->SetHP(100.0f, 100.0f);
    m_pRoot->AttachChild(pSubmarine);
    m_vessels.push_back(pSubmarine);
    CNavalObject* pFriend = Vessel("friend");

    manager().onTargetRightClick(pFriend);
    EXPECT_NE(AI(u[0]).GetBehaviour(), NAI::BehaviorDefend) << "empty selection";

    Click(u[0]);
    m_panel->m_bAttackArmed = true;
    // This click is spent on disarming, so the ones after it are handled as plain right clicks.
    manager().onTargetRightClick(pFriend);
    EXPECT_FALSE(m_panel->m_bAttackArmed);
    EXPECT_NE(AI(u[0]).GetBehaviour(), NAI::BehaviorDefend) << "an armed attack is only cancelled";

    // Tried before the friend: once the unit defends, a refused order could no longer be told from
    // an accepted one.
    manager().onTargetRightClick(pSubmarine);
    EXPECT_NE(AI(u[0]).GetBehaviour(), NAI::BehaviorDefend) << "a friendly submarine is not defended";
    manager().onTargetRightClick(pFriend);
    EXPECT_EQ(AI(u[0]).GetBehaviour(), NAI::BehaviorDefend);
    EXPECT_NE(AI(u[1]).GetBehaviour(), NAI::BehaviorDefend) << "not selected";
}

TEST_F(PointerOrdersTest, ALeftClickOnOpenWaterEmptiesTheSelectionAndKeepsTheFocusOnAUnit)
{
    Units u = Three();
    Click(u[1]);
    // Emptied after the selecting click, so that the log holds only what the release on open water
    // causes.
    m_script.calls.clear();
    manager().onViewLeftRelease();
    EXPECT_TRUE(manager().getSelection().empty());
    const auto run = std::find(m_script.calls.begin(), m_script.calls.end(),
                               "run __focusedNaval_.grabTacticFocusWithoutCamera()");
    ASSERT_NE(run, m_script.calls.end());
    // The focus must be set before the script call that uses it, so the entry just ahead of the
    // call is read; this check makes run - 1 valid.
    ASSERT_NE(run, m_script.calls.begin());
    const std::string focus = *(run - 1);
    // Any of the three units will do; the test does not fix which one receives the focus.
    EXPECT_TRUE(focus == "set __focusedNaval_ a" || focus == "set __focusedNaval_ b" ||
                focus == "set __focusedNaval_ c")
        << focus;

    // With an attack armed the click only disarms it.
    Click(u[1]);
    m_panel->m_bAttackArmed = true;
    manager().onViewLeftRelease();
    EXPECT_FALSE(m_panel->m_bAttackArmed);
    EXPECT_EQ(manager().getSelection(), Units{u[1]});

    // The maximised map takes the pointer from the scene.
    m_panel->m_bMapMaximised = true;
    manager().onViewLeftRelease();
    EXPECT_EQ(manager().getSelection(), Units{u[1]});
    m_panel->m_bMapMaximised = false;
}

TEST_F(PointerOrdersTest, DraggingABuoyMovesItsWaypointToTheSeaUnderThePointer)
{
    Units u = Three();
    LookAtTheSea();
    AI(u[0]).PushWaypoint(100.0f, 200.0f);
    AI(u[0]).PushWaypoint(300.0f, 400.0f);
    WaypointLineRegistry& buoys = WaypointLineRegistry::instance();
    // One buoy for each waypoint, in the same order: buoy 1 stands for the second waypoint, at
    // 300, 400.
    buoys.setBuoyCount(u[0], 2);
    ASSERT_EQ(buoys.getBuoys(u[0]).size(), 2u);

    // A drag needs both the buoy named here and the button held down before the pointer moves.
    manager().setDragged(buoys.getBuoys(u[0])[1]);
    m_cursor->onLButtonPress();
    const float2 sea = SeaUnder({60.0f, 70.0f});
    ASSERT_NE(sea.x, Gui::MapCommandSignals::kNoPoint);
    manager().onViewPointerMove(60.0f, 70.0f);
    EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::KeepHand);
    const std::vector<float2> moved = Waypoints(u[0]);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].x, 100.0f);
    EXPECT_EQ(moved[0].y, 200.0f);
    EXPECT_NEAR(moved[1].x, sea.x, 1e-3f);
    EXPECT_NEAR(moved[1].y, sea.y, 1e-3f);
    EXPECT_TRUE(m_hud->isSelectionLocked());

    // Above the horizon the map has no point: the waypoint stays.
    manager().onViewPointerMove(50.0f, 1.0f);
    EXPECT_EQ(Waypoints(u[0]).size(), 2u);
    EXPECT_NEAR(Waypoints(u[0])[1].x, sea.x, 1e-3f);
    // Lets go of the buoy before teardown clears the registry that holds it.
    manager().setDragged(nullptr);
}

TEST_F(PointerOrdersTest, ARightClickOnABuoyRemovesItsWaypoint)
{
    Units u = Three();
    for (float x : {10.0f, 20.0f, 30.0f})
        AI(u[1]).PushWaypoint(x, 5.0f);
    WaypointLineRegistry& buoys = WaypointLineRegistry::instance();
    buoys.setBuoyCount(u[1], 3);
    // Gives u[2] a buoy but no waypoint, for the check below that removing it changes nothing.
    buoys.setBuoyCount(u[2], 1);
    // The middle of three is removed, so that 10 and 30 remaining proves the buoy's own index was
    // used, not the first or last.
    manager().removeBuoyWaypoint(buoys.getBuoys(u[1])[1]);
    std::vector<float2> left = Waypoints(u[1]);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].x, 10.0f);
    EXPECT_EQ(left[1].x, 30.0f);
    // The buoys follow the route; a buoy of a unit without a route and an
    // object that is no buoy change nothing.
    EXPECT_EQ(buoys.getBuoys(u[1]).size(), 2u);
    manager().removeBuoyWaypoint(buoys.getBuoys(u[2])[0]);
    manager().removeBuoyWaypoint(u[0]);
    EXPECT_EQ(Waypoints(u[1]).size(), 2u);
    EXPECT_TRUE(Waypoints(u[2]).empty());
}

TEST_F(PointerOrdersTest, ARightClickOnTheSceneReachesTheOrdersThroughThePlayArea)
{
    Units u = Three();
    LookAtTheSea();
    HudFrame(0.0f);
    // The button event carries no position, so the cursor has to be in place before it is sent.
    CursorAt(60.0f, 60.0f);
    ASSERT_EQ(m_hud->getPlayArea()->parentContainer(), m_hud.Get());
    const float2 sea = SeaUnder({60.0f, 60.0f});
    ASSERT_NE(sea.x, Gui::MapCommandSignals::kNoPoint);

    // Nothing selected: no order.
    m_hud->send(Gui::WidgetEvent::RButtonRelease);
    EXPECT_NE(AI(u[0]).GetBehaviour(), NAI::BehaviorMoveToPoint);

    Click(u[0]);
    m_hud->send(Gui::WidgetEvent::RButtonRelease);
    EXPECT_EQ(AI(u[0]).GetBehaviour(), NAI::BehaviorMoveToPoint);
    const float2 target = AI(u[0]).GetBehaviorParams().m_vPosition;
    EXPECT_NEAR(target.x, sea.x, 1.0f);
    EXPECT_NEAR(target.y, sea.y, 1.0f);
    EXPECT_NE(AI(u[1]).GetBehaviour(), NAI::BehaviorMoveToPoint) << "not selected";

    // Above the horizon there is no sea: no order.
    Click(u[1]);
    CursorAt(50.0f, 1.0f);
    m_hud->send(Gui::WidgetEvent::RButtonRelease);
    EXPECT_NE(AI(u[1]).GetBehaviour(), NAI::BehaviorMoveToPoint);
}

} // namespace
