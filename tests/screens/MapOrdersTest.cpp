// Orders from the tactical map's own pointer: right clicks on open water and
// on waypoint flags, the drag of a waypoint, rectangle selection, scrolling
// the maximised map, and the maximised map's hold on the play area.
#include "GroupsFixture.h"

#include "gui/GenericContainer.h"
#include "screens/Icon.h"
#include "screens/Path.h"
#include "screens/PathJoint.h"
#include "screens/World.h"
#include "view/CameraPolicyInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace screenstest;

class MapOrdersTest : public GroupOrdersTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GroupOrdersTest::SetUp());
        m_units = Three();
        for (size_t i = 0; i < m_units.size(); ++i)
            m_units[i]->SetPosition(float3(600.0f * float(i) - 600.0f, 0.0f, 0.0f));
        ASSERT_TRUE(manager().getMapCommands());
        m_pMap = m_panel->m_pMap.Get();
        // The map fills the screen, centred on the units.
        m_panel->setMapMaximised(false);
        m_pMap->setRepresentation(0);
        m_pMap->refresh();
        for (CNavalObject* p : m_units)
            m_pMap->add(p);
        m_pMap->refresh();
    }
    void TearDown() override
    {
        m_panel->setMapMaximised(true);
        TacticalMapCapture::SetMouseHeld(false);
        TacticalMapCapture::SetKeyboardHeld(false);
        GroupOrdersTest::TearDown();
    }
    Gui::World& World() { return m_pMap->getWorld(); }
    // A point of open water on screen, away from the icons.
    static constexpr float2 kWater{20.0f, 20.0f};
    std::vector<float2> Waypoints(CNavalObject* p)
    {
        std::vector<float2> points;
        AI(p).GetWaypoints(points);
        return points;
    }
    // A waypoint flag of the vessel on the map, its middle on the point.
    RefPtr<Gui::PathJoint> Flag(CNavalObject* p, int32_t index, float2 at)
    {
        RefPtr<Gui::PathJoint> flag = Gui::PathJoint::create();
        flag->setVessel(p, index);
        flag->setSizeRequest(2.0f, 2.0f);
        World().objects().addChildAnchored(flag.Get(), Gui::_PIVOT::Center, 10.0f, false);
        const Gui::Rect world = World().objects().globalRect();
        World().objects().moveChild(flag.Get(), {at.x - world.left, at.y - world.top});
        return flag;
    }

    Gui::Icon* IconOf(const CAbstractInteractiveObject* pObject)
    {
        for (const RefPtr<Gui::Icon>& icon : World().icons())
            if (icon->rawObject() == pObject)
                return icon.Get();
        return nullptr;
    }
    // The weapon kind of the unit's first attack order; -1 without one.
    int32_t AttackKind(CNavalObject* pUnit, CAbstractInteractiveObject* pTarget)
    {
        if (AI(pUnit).GetAttackedObject(0) != pTarget)
            return -1;
        return AI(pUnit).GetBehaviorParams().m_dAttackedEnemyes[0].m_ePriorWeaponToAttack;
    }

    Units m_units;
    Gui::Map* m_pMap = nullptr;
};

// A vessel's icon answers clicks as the vessel does in the scene: a left
// click selects the unit, or with an attack armed sends the selection at an
// enemy with the armed weapons; a right click attacks an enemy with every
// weapon, defends a friend, and only cancels an armed attack.
TEST_F(MapOrdersTest, IconClicksSelectAttackAndDefendAsTheVesselsDo)
{
    CNavalObject* pEnemy = Vessel("enemy", 7, RELATION_ENEMY);
    pEnemy->SetPosition(float3(0.0f, 0.0f, 300.0f));
    m_pMap->add(pEnemy);
    m_pMap->refresh();
    ASSERT_TRUE(IconOf(pEnemy));
    ASSERT_TRUE(IconOf(m_units[1]));

    IconOf(m_units[1])->signalLButtonRelease.emit();
    EXPECT_EQ(manager().getSelection(), Units{m_units[1]});
    IconOf(pEnemy)->signalLButtonRelease.emit();
    EXPECT_EQ(manager().getSelection(), Units{m_units[1]}) << "an enemy's icon is no unit";
    EXPECT_EQ(AttackKind(m_units[1], pEnemy), -1) << "and no target without an armed attack";

    constexpr int32_t kTorpedoes = 5, kAllWeapons = 7;
    m_panel->m_bAttackArmed = true;
    m_panel->m_nWeaponKind = kTorpedoes;
    IconOf(pEnemy)->signalLButtonRelease.emit();
    EXPECT_EQ(AttackKind(m_units[1], pEnemy), kTorpedoes);
    EXPECT_FALSE(m_panel->m_bAttackArmed) << "the attack is given";

    AI(m_units[1]).ClearAttackedEnemies();
    m_panel->m_bAttackArmed = true;
    IconOf(pEnemy)->signalRButtonRelease.emit();
    EXPECT_FALSE(m_panel->m_bAttackArmed);
    EXPECT_EQ(AttackKind(m_units[1], pEnemy), -1) << "a right click only cancels an armed attack";
    IconOf(pEnemy)->signalRButtonRelease.emit();
    EXPECT_EQ(AttackKind(m_units[1], pEnemy), kAllWeapons);

    IconOf(m_units[2])->signalRButtonRelease.emit();
    EXPECT_EQ(AI(m_units[1]).GetBehaviour(), NAI::BehaviorDefend);
    EXPECT_EQ(manager().getSelection(), Units{m_units[1]}) << "the defended friend is not selected";
}

// The pointer's own right button on an enemy's icon reaches the icon
// through the map world, as a player's click does.
TEST_F(MapOrdersTest, ARightClickWithThePointerOnAnEnemysIconAttacksIt)
{
    CNavalObject* pEnemy = Vessel("enemy", 7, RELATION_ENEMY);
    pEnemy->SetPosition(float3(0.0f, 0.0f, 300.0f));
    m_pMap->add(pEnemy);
    m_pMap->refresh();
    ASSERT_TRUE(IconOf(pEnemy));
    Click(m_units[1]);
    // The icon is placed by its transform, not by a widget rectangle.
    const float2 middle = Gui::MapToGui(IconOf(pEnemy)->screenTransform(), {0.0f, 0.0f});
    CursorAt(middle.x, middle.y);
    World().sendMouseMove(middle.x, middle.y);
    World().send(Gui::WidgetEvent::RButtonRelease);
    EXPECT_EQ(AttackKind(m_units[1], pEnemy), 7) << "icon at " << middle.x << ',' << middle.y;
    EXPECT_NE(AI(m_units[1]).GetBehaviour(), NAI::BehaviorMoveToPoint) << "the icon took the click";
}

TEST_F(MapOrdersTest, ARightClickOnOpenWaterSendsTheSelectionThere)
{
    ASSERT_GT(World().icons().size(), 0u);
    // Nothing selected: nothing ordered.
    CursorAt(kWater.x, kWater.y);
    World().send(Gui::WidgetEvent::RButtonRelease);
    for (CNavalObject* p : m_units)
        EXPECT_NE(AI(p).GetBehaviour(), NAI::BehaviorMoveToPoint);

    Click(m_units[0]);
    m_panel->m_bAttackArmed = true;
    World().send(Gui::WidgetEvent::RButtonRelease);
    EXPECT_FALSE(m_panel->m_bAttackArmed);
    EXPECT_NE(AI(m_units[0]).GetBehaviour(), NAI::BehaviorMoveToPoint) << "an armed attack is only disarmed";

    World().send(Gui::WidgetEvent::RButtonRelease);
    EXPECT_EQ(AI(m_units[0]).GetBehaviour(), NAI::BehaviorMoveToPoint);
    const float2 target = AI(m_units[0]).GetTargetPos();
    const float2 clicked = World().screenToWorld(kWater);
    EXPECT_NEAR(target.x, clicked.x, 1.0f);
    EXPECT_NEAR(target.y, clicked.y, 1.0f);
    EXPECT_NE(AI(m_units[1]).GetBehaviour(), NAI::BehaviorMoveToPoint) << "not selected";
}

TEST_F(MapOrdersTest, ARightClickOnAFlagDeletesExactlyItsWaypoint)
{
    for (float x : {100.0f, 200.0f, 300.0f})
        AI(m_units[0]).PushWaypoint(x, 0.0f);
    Click(m_units[1]);
    RefPtr<Gui::PathJoint> flag = Flag(m_units[0], 1, kWater);
    CursorAt(kWater.x, kWater.y);
    World().send(Gui::WidgetEvent::RButtonRelease);
    const std::vector<float2> left = Waypoints(m_units[0]);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_FLOAT_EQ(left[0].x, 100.0f);
    EXPECT_FLOAT_EQ(left[1].x, 300.0f);
    EXPECT_NE(AI(m_units[1]).GetBehaviour(), NAI::BehaviorMoveToPoint) << "the flag took the click";

    // A flag past the route's end changes nothing, and still takes the click.
    flag->setVessel(m_units[0], 2);
    World().send(Gui::WidgetEvent::RButtonRelease);
    EXPECT_EQ(Waypoints(m_units[0]).size(), 2u);
    EXPECT_NE(AI(m_units[1]).GetBehaviour(), NAI::BehaviorMoveToPoint);
}

TEST_F(MapOrdersTest, ADraggedWaypointIsSentWithoutTheVesselsOwnPosition)
{
    AI(m_units[0]).PushWaypoint(100.0f, 100.0f);
    AI(m_units[0]).PushWaypoint(200.0f, 200.0f);
    RefPtr<Gui::Path> path = Gui::Path::create({{0.0f, 0.0f}, {100.0f, 100.0f}, {200.0f, 200.0f}},
                                               float3x2::Identity(), "", &World(), World().iconScale());
    path->setObject(m_units[0]);
    World().objects().addChild(path.Get(), {0.0f, 0.0f}, 5.0f, false);
    RefPtr<Gui::PathJoint> flag = Flag(m_units[0], 0, {80.0f, 80.0f});
    World().beginWaypointDrag(flag.Get());
    EXPECT_TRUE(m_hud->isSelectionLocked()) << "no band while a waypoint is dragged";
    CursorAt(30.0f, 30.0f);
    World().send(Gui::WidgetEvent::LButtonPress);
    World().sendMouseMove(30.0f, 30.0f);
    ASSERT_EQ(World().editedPoints().size(), 3u);
    const float2 moved = World().screenToWorld({30.0f, 30.0f});
    World().send(Gui::WidgetEvent::LButtonRelease);
    const std::vector<float2> route = Waypoints(m_units[0]);
    ASSERT_EQ(route.size(), 2u);
    EXPECT_NEAR(route[0].x, moved.x, 0.01f);
    EXPECT_NEAR(route[0].y, moved.y, 0.01f);
    EXPECT_FLOAT_EQ(route[1].x, 200.0f);
    EXPECT_EQ(AI(m_units[0]).GetBehaviour(), NAI::BehaviorWaypoints);
    EXPECT_FALSE(World().isWaypointDragActive());
    EXPECT_FALSE(m_hud->isSelectionLocked());
}

// The player clicks an icon, and hovers and drags a waypoint flag, of a
// vessel that has sunk since the map was drawn: nothing is ordered, nothing
// freed is touched, and the next draw takes both off the map.
TEST_F(MapOrdersTest, TheIconAndFlagsOfASunkVesselTakeNoClickAndLeaveTheMap)
{
    CNavalObject* pSunk = m_units[0];
    const auto iconOf = [this](const CNavalObject* p) {
        for (const RefPtr<Gui::Icon>& icon : World().icons())
            if (icon->rawObject() == p)
                return icon;
        return RefPtr<Gui::Icon>();
    };
    RefPtr<Gui::Icon> icon = iconOf(pSunk);
    ASSERT_TRUE(icon);
    const float2 middle = Gui::MapToGui(icon->screenTransform(), {0.0f, 0.0f});
    ASSERT_TRUE(icon->CheckPointIn(middle));
    World().addNavalPath({{0.0f, 0.0f}, {100.0f, 0.0f}, {200.0f, 0.0f}}, RELATION_FRIEND, pSunk);
    ASSERT_EQ(World().waypointFlags().size(), 2u);
    RefPtr<Gui::PathJoint> flag = World().waypointFlags()[0];
    flag->send(Gui::WidgetEvent::MouseEnter);
    ASSERT_EQ(Gui::PathJoint::Hovered().size(), 1u);
    Click(m_units[1]);
    const Units selected = manager().getSelection();

    Lose(pSunk);
    EXPECT_EQ(icon->rawObject(), nullptr);
    EXPECT_EQ(flag->vessel(), nullptr);
    for (Gui::WidgetEvent event : {Gui::WidgetEvent::LButtonRelease, Gui::WidgetEvent::DoubleClick,
                                   Gui::WidgetEvent::RButtonRelease, Gui::WidgetEvent::MouseEnter})
        icon->send(event);
    EXPECT_EQ(manager().getSelection(), selected);
    EXPECT_FALSE(icon->CheckPointIn(middle)) << "nothing to pick";
    flag->send(Gui::WidgetEvent::MouseLeave);
    flag->send(Gui::WidgetEvent::MouseEnter);
    flag->send(Gui::WidgetEvent::LButtonPress);
    EXPECT_FALSE(World().isWaypointDragActive());
    CursorAt(30.0f, 30.0f);
    World().send(Gui::WidgetEvent::LButtonPress);
    World().sendMouseMove(30.0f, 30.0f);
    World().send(Gui::WidgetEvent::LButtonRelease);
    EXPECT_TRUE(World().editedPoints().empty());

    World().syncVisibility();
    EXPECT_FALSE(icon->visibleFlag());
    EXPECT_TRUE(World().waypointFlags().empty());
    EXPECT_EQ(flag->parentContainer(), nullptr);
    EXPECT_TRUE(Gui::PathJoint::Hovered().empty());
    EXPECT_EQ(manager().getSelection(), selected);
}

TEST_F(MapOrdersTest, ARectangleSelectsTheIconsInsideItOnlyWithinTheMap)
{
    const Gui::Rect all = World().globalRect();
    // Reaching past the map's edge: nothing.
    m_hud->signalSelectRect.emit({all.left - 1.0f, all.top, all.right, all.bottom});
    EXPECT_TRUE(manager().getSelection().empty());
    const float3 at = m_units[2]->GetPosition();
    const float2 p = World().worldToScreen({at.x, at.z});
    m_hud->signalSelectRect.emit({p.x - 0.1f, p.y - 0.1f, p.x + 0.1f, p.y + 0.1f});
    EXPECT_EQ(manager().getSelection(), Units{m_units[2]});
    EXPECT_TRUE(World().isSelected(m_units[2]));
    EXPECT_FALSE(World().isSelected(m_units[0]));
}

TEST_F(MapOrdersTest, ScrollingKeysPanTheMaximisedMapAndOppositeKeysCancel)
{
    CursorAt(50.0f, 50.0f);
    struct Case {
        std::vector<uint32_t> keys;
        float2 pan;
    };
    const float step = 0.02f;
    for (const Case& c : {Case{{CCameraPolicy_Tactic::kCmdRight}, {step, 0.0f}},
                          Case{{CCameraPolicy_Tactic::kCmdRight, CCameraPolicy_Tactic::kCmdFast}, {3.0f * step, 0.0f}},
                          Case{{CCameraPolicy_Tactic::kCmdForward}, {0.0f, -step}},
                          Case{{CCameraPolicy_Tactic::kCmdLeft, CCameraPolicy_Tactic::kCmdRight}, {0.0f, 0.0f}}}) {
        for (uint32_t key : c.keys)
            Hold(key, true);
        const float2 before = m_pMap->getPan();
        m_hud->signalFrame.Emit();
        const float2 after = m_pMap->getPan();
        EXPECT_NEAR(after.x - before.x, c.pan.x, 1e-6f) << c.keys.size();
        EXPECT_NEAR(after.y - before.y, c.pan.y, 1e-6f) << c.keys.size();
        for (uint32_t key : c.keys)
            Hold(key, false);
    }
}

TEST_F(MapOrdersTest, TheMaximisedMapHoldsThePlayAreaAndTheCameraInput)
{
    EXPECT_TRUE(TacticalMapCapture::IsMouseHeld());
    EXPECT_TRUE(TacticalMapCapture::IsKeyboardHeld());
    Click(m_units[0]);
    // The play area's right click steers the map: a move order.
    CursorAt(kWater.x, kWater.y);
    m_hud->getPlayArea()->signalRButtonRelease.emit();
    EXPECT_EQ(AI(m_units[0]).GetBehaviour(), NAI::BehaviorMoveToPoint);

    m_panel->setMapMaximised(true);
    EXPECT_FALSE(TacticalMapCapture::IsMouseHeld());
    EXPECT_FALSE(TacticalMapCapture::IsKeyboardHeld());
    // Back on the scene a left click on open water empties the selection.
    m_hud->getPlayArea()->signalLButtonRelease.emit();
    EXPECT_TRUE(manager().getSelection().empty());
}

} // namespace
