// The player's units on the tactical map with their naval AI: the lines of
// their orders, their routes, the areas they watch and the ranges they fire
// at, as the map world collects and draws them.
#include "GroupsFixture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "gui/StretchingContainer.h"
#include "naval/NavalKinds.h"
#include "screens/MapOverlays.h"
#include "screens/Path.h"
#include "screens/PathJoint.h"
#include "screens/World.h"
#include "weapons/CWeaponObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace screenstest;

class MapUnitOverlaysTest : public GroupOrdersTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GroupOrdersTest::SetUp());
        m_pMap = m_panel->m_pMap.Get();
        m_pMap->setRepresentation(0);
        m_pMap->refresh();
    }
    void TearDown() override
    {
        GroupOrdersTest::TearDown();
        for (CWeaponObject* p : m_weapons)
            p->Release();
    }
    Gui::World& World() { return m_pMap->getWorld(); }
    // One script cycle of the map: clear, then every vessel.
    void Cycle(const std::vector<CNavalObject*>& vessels)
    {
        m_pMap->clearDynamicObjects();
        for (CNavalObject* p : vessels)
            m_pMap->add(p);
    }
    Gui::MapLine Line(CNavalObject* pFrom, float2 to, uint32_t color)
    {
        const float3 p = pFrom->GetPosition();
        return {World().worldToScreen({p.x, p.z}), World().worldToScreen(to), color};
    }
    static float2 Plan(CAbstractInteractiveObject* p) { return {p->GetPosition().x, p->GetPosition().z}; }
    bool DrewTriangles(uint32_t count) const
    {
        return std::find(m_pCounting->primitives.begin(), m_pCounting->primitives.end(), count) !=
               m_pCounting->primitives.end();
    }

    Gui::Map* m_pMap = nullptr;
    std::vector<CWeaponObject*> m_weapons;
};

void ExpectLines(const std::vector<Gui::MapLine>& got, const std::vector<Gui::MapLine>& wanted)
{
    ASSERT_EQ(got.size(), wanted.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].from.x, wanted[i].from.x, 1e-3f) << i;
        EXPECT_NEAR(got[i].from.y, wanted[i].from.y, 1e-3f) << i;
        EXPECT_NEAR(got[i].to.x, wanted[i].to.x, 1e-3f) << i;
        EXPECT_NEAR(got[i].to.y, wanted[i].to.y, 1e-3f) << i;
        EXPECT_EQ(got[i].color, wanted[i].color) << i;
    }
}

// Each unit's order adds its line as its icon is added; a friendly vessel
// that is not the player's unit, or whose radio is gone, adds none.
TEST_F(MapUnitOverlaysTest, UnitsDrawTheLinesOfTheirOrders)
{
    Units units = Three();
    units[0]->SetPosition({-300.0f, 0.0f, 0.0f});
    units[1]->SetPosition({0.0f, 0.0f, 0.0f});
    units[2]->SetPosition({300.0f, 0.0f, 0.0f});
    CNavalObject* pEnemy = Vessel("enemy", 7, RELATION_ENEMY);
    pEnemy->SetPosition({300.0f, 0.0f, 600.0f});
    CNavalObject* pStranger = Vessel("stranger");
    pStranger->SetPosition({0.0f, 0.0f, -500.0f});
    // The orders as the player gives them: a move on the map, a defence and
    // an attack.
    Click(units[0]);
    manager().onMoveOrder({-300.0f, 400.0f});
    Click(units[1]);
    manager().defendTarget(units[0]);
    Click(units[2]);
    manager().attackTarget(pEnemy, NAI::AttackAll);
    AI(pStranger).MoveToPoint(0.0f, -900.0f, 10.0f);
    ASSERT_EQ(AI(units[0]).GetBehaviour(), NAI::BehaviorMoveToPoint);
    ASSERT_TRUE(AI(units[1]).GetDefendedTarget());
    Cycle({units[0], units[1], units[2], pEnemy, pStranger});
    ExpectLines(World().lines(), {Line(units[0], AI(units[0]).GetTargetPos(), Gui::World::kMoveColor),
                                  Line(units[1], Plan(units[0]), Gui::World::kDefendColor),
                                  Line(units[2], Plan(pEnemy), Gui::World::kAttackColor)});

    // The selected attacker's line is brighter; a silent radio drops it.
    World().setSelected(units[2], true);
    units[0]->EnableRadio(false);
    Cycle({units[0], units[1], units[2], pEnemy, pStranger});
    ExpectLines(World().lines(), {Line(units[1], Plan(units[0]), Gui::World::kDefendColor),
                                  Line(units[2], Plan(pEnemy), Gui::World::kSelectedAttackColor)});

    // A clear empties the list; the radar form collects none.
    m_pMap->clearDynamicObjects();
    EXPECT_TRUE(World().lines().empty());
    m_pMap->setRepresentation(1);
    m_pMap->setRadarOff(false);
    Cycle({units[0], units[1], units[2], pEnemy, pStranger});
    EXPECT_TRUE(World().lines().empty());
}

// A unit's waypoints become its route with a flag on each; a drag in
// progress keeps its edited points through the rebuilt route, and pressing
// a flag starts the drag.
TEST_F(MapUnitOverlaysTest, RoutesKeepAWaypointBeingDragged)
{
    Units units = Three();
    units[0]->SetPosition({0.0f, 0.0f, 0.0f});
    AI(units[0]).PushWaypoint(200.0f, 200.0f);
    AI(units[0]).PushWaypoint(400.0f, 0.0f);
    Cycle({units[0]});
    ASSERT_EQ(World().paths().size(), 1u);
    ASSERT_EQ(World().waypointFlags().size(), 2u);
    std::vector<float2> points;
    World().paths()[0]->appendPoints(&points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[1].x, 200.0f);

    // The second flag is pressed and its waypoint dragged.
    World().waypointFlags()[1]->signalLButtonPress.emit();
    ASSERT_TRUE(World().isWaypointDragActive());
    EXPECT_EQ(World().draggedWaypoint(), 2);
    World().send(Gui::WidgetEvent::LButtonPress);
    const float2 dragTo{60.0f, 40.0f};
    CursorAt(dragTo.x, dragTo.y);
    m_cursor->show();
    World().sendMouseMove(dragTo.x, dragTo.y);
    ASSERT_EQ(World().editedPoints().size(), 3u);
    const float2 moved = World().editedPoints()[2];

    // The next cycle rebuilds the route from the AI, but the drag wins.
    Cycle({units[0]});
    points.clear();
    World().paths()[0]->appendPoints(&points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FLOAT_EQ(points[2].x, moved.x);
    EXPECT_FLOAT_EQ(points[2].y, moved.y);

    // A route whose count changed meanwhile ends the drag.
    AI(units[0]).PushWaypoint(600.0f, 0.0f);
    Cycle({units[0]});
    EXPECT_FALSE(World().isWaypointDragActive());
    points.clear();
    World().paths()[0]->appendPoints(&points);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_FLOAT_EQ(points[2].x, 400.0f);
}

// Friendly units watch an area drawn over the sea in the naval-area tint;
// the sea beyond stays as it is.
TEST_F(MapUnitOverlaysTest, DetectionAreasTintTheSeaAroundFriendlyUnits)
{
    Units units = Three();
    for (CNavalObject* p : units)
        p->SetPosition({0.0f, 0.0f, 0.0f});
    const float radius = units[0]->GetAttackDistance(NAVAL_TYPE_ALL);
    ASSERT_GT(radius, 100.0f);
    // The map fills the screen.
    m_pMap->setSizeRequest(100.0f, 100.0f);
    m_pMap->setRect({0.0f, 0.0f, 100.0f, 100.0f});
    m_pMap->setScale(1.0f / (3.0f * radius));
    World().setGridColor({0.0f, 0.0f, 0.0f, 0.0f});
    m_pMap->refresh();
    m_pMap->refresh();
    Cycle({units[0]});
    const auto pixelAt = [&](const dxut::BmpImage& shown, float2 map) {
        const float2 g = World().worldToScreen(map);
        return At(shown, g);
    };
    Begin();
    World().render(*m_pRenderer);
    dxut::BmpImage shown = FlushAndShow();
    const uint32_t inside = pixelAt(shown, {0.5f * radius, 0.0f});
    const uint32_t outside = pixelAt(shown, {1.3f * radius, 0.0f});
    EXPECT_NE(inside, outside);
    EXPECT_GT((inside >> 8) & 0xFF, (outside >> 8) & 0xFF) << std::hex << inside << " " << outside;

    // The radar form draws no areas.
    m_pMap->setRepresentation(1);
    m_pMap->refresh();
    Cycle({units[0]});
    Begin();
    World().render(*m_pRenderer);
    shown = FlushAndShow();
    EXPECT_EQ(pixelAt(shown, {0.5f * radius, 0.0f}), pixelAt(shown, {1.3f * radius, 0.0f}));
}

// A camera looking north from beside the map's centre, far beyond any
// small map.
struct SmallMapCamera : ICamera {
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return {150.0f, 10.0f, -100.0f}; }
    float3 GetLookVector() const override { return {0.0f, 0.0f, 1.0f}; }
    float GetFarDistance() const override { return 5000.0f; }
    float GetFieldOfView() const override { return 0.8f; }
};

// On a map as small as the bottom bar's, the detection area, the fire range,
// the move line and the view cone all reach past its edges: they stay
// inside the map, and the unit's icon (white, as it is selected) still
// shows over them.
TEST_F(MapUnitOverlaysTest, OverlaysStayInsideASmallMapUnderItsIcons)
{
    Units units = Three();
    units[0]->SetPosition({0.0f, 0.0f, 0.0f});
    auto* pGun = new CWeaponObject(CWeaponObject::TYPEID_LIGHT_GUN);
    m_weapons.push_back(pGun);
    ASSERT_TRUE(AI(units[0]).GetAttackControl()->AddWeapon(pGun, NAI::AttackLightGun));
    AI(units[0]).SetMaximumFireDistance(NAI::AttackLightGun, 1500.0f);
    const Gui::Rect small{0.0f, 60.0f, 40.0f, 100.0f};
    const RefPtr<Gui::StretchingContainer> host = Gui::StretchingContainer::create();
    host->setSizeRequest(small.width(), small.height());
    host->setRect(small);
    host->addChild(m_pMap, 0.0f);
    m_pMap->setScale(Gui::Map::kMaxScale);
    World().setGridColor({0.0f, 0.0f, 0.0f, 0.0f});
    m_pMap->refresh();
    m_pMap->refresh();
    Click(units[0]);
    manager().onMoveOrder({-2000.0f, 2000.0f});
    World().setSelected(units[0], true);
    SmallMapCamera camera;
    CurrentFrame().pCamera = &camera;
    Cycle({units[0]});
    ASSERT_EQ(World().lines().size(), 1u);
    const float2 centre = World().worldToScreen({0.0f, 0.0f});
    const float2 reach = World().worldToScreen({0.0f, 1500.0f});
    ASSERT_TRUE(small.ptIn(centre));
    ASSERT_TRUE(small.ptIn(World().worldToScreen({150.0f, -100.0f}))) << "the eye is on the map";
    ASSERT_FALSE(small.ptIn(reach)) << "the overlays reach past the map";

    Begin();
    World().render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    CurrentFrame().pCamera = nullptr;
    int outside = 0, icon = 0, tinted = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const uint32_t rgb = shown.PixelRgb(x, y);
            const float2 gui{(float(x) + 0.5f) * 100.0f / float(shown.width),
                             (float(y) + 0.5f) * 100.0f / float(shown.height)};
            if (!small.ptIn(gui))
                outside += rgb != 0;
            else {
                icon += rgb == 0xFFFFFFu;
                tinted += rgb != 0 && rgb != 0xFFFFFFu;
            }
        }
    EXPECT_EQ(outside, 0) << "nothing is drawn past the map's edges";
    EXPECT_GT(icon, 0) << "the icon shows over the overlays";
    EXPECT_GT(tinted, 100) << "the overlays cover the map";
}

// A followed vessel shows the range of its weapons in its side's colour;
// an unarmed one and a neutral one show none.
TEST_F(MapUnitOverlaysTest, FireRangesOnlyForArmedVesselsOfASide)
{
    Units units = Three();
    CNavalObject* pArmed = units[0];
    CNavalObject* pNeutral = Vessel("neutral", 7, RELATION_NEUTRAL);
    auto* pGun = new CWeaponObject(CWeaponObject::TYPEID_LIGHT_GUN);
    m_weapons.push_back(pGun);
    ASSERT_TRUE(AI(pArmed).GetAttackControl()->AddWeapon(pGun, NAI::AttackLightGun));
    AI(pArmed).SetMaximumFireDistance(NAI::AttackLightGun, 800.0f);
    ASSERT_GT(AI(pArmed).GetMaxFireDistance(NAI::AttackAll), 0.0f);
    EXPECT_EQ(AI(units[1]).GetMaxFireDistance(NAI::AttackAll), 0.0f) << "no weapons: unarmed";
    const auto fireRangeDraws = [&](CNavalObject* p) {
        m_pMap->clearDynamicObjects();
        m_pMap->add(p);
        World().setColor(p, 0x4C000000);
        Begin();
        World().drawFireRanges(*m_pRenderer);
        m_pRenderer->flush();
        return std::count(m_pCounting->primitives.begin(), m_pCounting->primitives.end(), 2u);
    };
    EXPECT_EQ(fireRangeDraws(pArmed), 1);
    EXPECT_EQ(fireRangeDraws(units[1]), 0) << "unarmed";
    auto* pNeutralGun = new CWeaponObject(CWeaponObject::TYPEID_LIGHT_GUN);
    m_weapons.push_back(pNeutralGun);
    AI(pNeutral).GetAttackControl()->AddWeapon(pNeutralGun, NAI::AttackLightGun);
    AI(pNeutral).SetMaximumFireDistance(NAI::AttackLightGun, 800.0f);
    EXPECT_EQ(fireRangeDraws(pNeutral), 0) << "neutral";
    // Without a hover or a selection there is nothing to show.
    m_pMap->clearDynamicObjects();
    World().removeColor(pArmed);
    m_pMap->add(pArmed);
    Begin();
    World().drawFireRanges(*m_pRenderer);
    m_pRenderer->flush();
    EXPECT_TRUE(m_pCounting->primitives.empty());
}

} // namespace
