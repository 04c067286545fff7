// The tactical map's view: reset, the two forms, zoom about the cursor or
// the centre, the pan limits, the radar centring, the drag of the maximised
// map, the time-scale limit of a fight in sight and the picture it draws.
#include "MapFixture.h"

#include "config/StartParameters.h"
#include "core/XmlDocument.h"
#include "gui/AnimatedImage.h"
#include "gui/Image.h"
#include "physics/PhysicsAPI.h"
#include "screens/MapCommandSignals.h"
#include "view/CameraPolicyInput.h"
#include "weapons/CBulletManager.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using screenstest::MapFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Finite(const float3x2& m) { return Gui::IsFinite(m); }

class MapTest : public MapFixture {};

TEST_F(MapTest, StartsHiddenAtTheResetViewWithTheShippedForms)
{
    EXPECT_FALSE(m_map->visibleFlag());
    EXPECT_FLOAT_EQ(m_map->getScale(), 1.0f / 8000.0f);
    EXPECT_FLOAT_EQ(m_map->getMapScale(), 1.0f / 8000.0f);
    EXPECT_FLOAT_EQ(m_map->getRotation(), 0.0f);
    EXPECT_EQ(m_map->lastCursor(), float2(-1.0f, -1.0f));
    // Read before the form is first asked for, because getRepresentationKind below is not a plain
    // getter here: with no form chosen yet it picks the map form and shows the map. Moved up, it
    // would break the checks of the hidden state.
    EXPECT_EQ(m_map->currentRepresentation(), nullptr);
    EXPECT_STREQ(m_map->representation(0).name.c_str(), "MAP");
    EXPECT_EQ(m_map->representation(0).kind, 0);
    EXPECT_STREQ(m_map->representation(1).name.c_str(), "RADAR");
    EXPECT_EQ(m_map->representation(1).kind, 1);
    // The layout of the host gave the icon reference 4 f.
    EXPECT_FLOAT_EQ(m_map->iconReferenceSize(), 4.0f * 40.0f / 100.0f);
    // The first question about the form chooses the map form, which shows.
    EXPECT_EQ(m_map->getRepresentationKind(), 0);
    EXPECT_TRUE(m_map->visibleFlag());
    EXPECT_STREQ(m_map->background().getBitmap().c_str(), "MAP.Back");
    EXPECT_STREQ(m_map->directionCone().getBitmap().c_str(), "MAP.CameraDirection");
}

TEST_F(MapTest, ScreenTransformFollowsTheLayout)
{
    Show(0);
    // The host is 40 x 30 with its centre at (30, 35); x is mirrored.
    const float3x2& a = m_map->screenTransform();
    // f is the host's width of 40 over the screen's 100. The vertical scale also takes the aspect
    // ratio, so that a unit of the map is equally long both ways.
    const float f = 0.4f, k = g_pAPI3D->m_fAspectRatio;
    EXPECT_FLOAT_EQ(a.m[0][0], -f);
    EXPECT_FLOAT_EQ(a.m[1][1], k * f);
    EXPECT_FLOAT_EQ(a.m[2][0], 30.0f / 50.0f - 1.0f);
    EXPECT_FLOAT_EQ(a.m[2][1], 1.0f - 35.0f / 50.0f);
    // The world's origin lies at the centre of the map.
    const float2 centre = m_map->getWorld().worldToScreen({0.0f, 0.0f});
    // The way back from the translation checked above: device x of -0.4 gives (-0.4 + 1) * 50 =
    // 30, and device y of 0.3 gives (1 - 0.3) * 50 = 35.
    EXPECT_NEAR(centre.x, 30.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 35.0f, 1e-4f);
    // East on the map goes left on the screen, north goes up.
    EXPECT_LT(m_map->getWorld().worldToScreen({1000.0f, 0.0f}).x, 30.0f);
    EXPECT_LT(m_map->getWorld().worldToScreen({0.0f, 1000.0f}).y, 35.0f);
}

TEST_F(MapTest, ZoomStopsExactlyAtItsLimits)
{
    Show(0);
    const struct {
        float steps;
        float scale;
    } rows[] = {{40.0f, 0.001f}, {-40.0f, 0.0001f}, {1000.0f, 0.001f}, {-1000.0f, 0.0001f}};
    // Each row goes on from the limit the last one reached. One step is a factor of 1.3, so about
    // nine steps cross the whole range. A thousand steps would overflow a float one way and vanish
    // to zero the other, and must still end exactly on the limit.
    for (const auto& row : rows) {
        m_map->signalZoom.emit(row.steps);
        EXPECT_EQ(m_map->getScale(), row.scale) << row.steps;
    }
    m_map->setScale(0.0005f);
    m_map->zoom(1.0f);
    // From the middle of the range one step gives 0.00065, which no limit touches, so this checks
    // the factor itself.
    EXPECT_FLOAT_EQ(m_map->getScale(), 0.0005f * 1.3f);
}

TEST_F(MapTest, ZoomKeepsTheCursorPointInTheMapFormAndTheCentreInTheRadar)
{
    Show(0);
    // An off-centre view makes the test stricter: with the pan at zero, a zoom that forgot to
    // correct the pan would err less.
    m_map->setCenter({0.3f, -0.2f});
    Settle();
    const float2 cursor{18.0f, 44.0f};
    PointAt(cursor);
    // Fatal, because zoom takes its fixed point from the GUI's cursor; with the cursor elsewhere
    // the checks below would say nothing.
    ASSERT_EQ(Gui::cursorPosition(), cursor);
    const float2 before = m_map->getWorld().screenToWorld(cursor);
    m_map->zoom(3.0f);
    // zoom changes the scale and the pan, and refresh brings the world's transforms up to date
    // before they are read back.
    m_map->refresh();
    const float2 after = m_map->getWorld().screenToWorld(cursor);
    EXPECT_NEAR(after.x, before.x, 1.0f);
    EXPECT_NEAR(after.y, before.y, 1.0f);

    Show(1);
    // The radar's host lays it out again: its centre sits 0.2 to the right.
    m_map->allocateChildren();
    Settle();
    const float2 radarCentre{30.2f, 35.0f};
    const float2 centreBefore = m_map->getWorld().screenToWorld(radarCentre);
    const float2 cursorBefore = m_map->getWorld().screenToWorld(cursor);
    m_map->zoom(2.0f);
    m_map->refresh();
    const float2 centreAfter = m_map->getWorld().screenToWorld(radarCentre);
    EXPECT_NEAR(centreAfter.x, centreBefore.x, 1e-2f);
    EXPECT_NEAR(centreAfter.y, centreBefore.y, 1e-2f);
    // The cursor lies 12.2 GUI units left of the radar's centre, so the map point beneath it has
    // to change when the zoom is about the centre.
    EXPECT_GT(std::fabs(m_map->getWorld().screenToWorld(cursor).x - cursorBefore.x), 10.0f)
        << "away from the centre the radar's picture moves";
}

TEST_F(MapTest, SettersIgnoreNonFiniteValuesAndHoldTheScaleToTheZoomRange)
{
    Show(0);
    const struct {
        float value;
        float scale;
    } scales[] = {{0.0f, 0.0001f}, {-1.0f, 0.0001f}, {1e-9f, 0.0001f}, {1.0f, 0.001f},
                  {kNaN, 0.001f},  {kInf, 0.001f},   {0.0005f, 0.0005f}};
    // The rows run in order and share one map: NaN and infinity must leave the 0.001 that the row
    // before them set, and the last row shows that a good value is still taken afterwards.
    for (const auto& row : scales) {
        m_map->setScale(row.value);
        EXPECT_EQ(m_map->getScale(), row.scale) << row.value;
    }
    // setCenter gets its bad number in x and pan gets it in y, so one bad component has to refuse
    // the whole pair. Settle runs after each round, to let a value that slipped in reach the
    // transforms.
    for (float bad : {kNaN, kInf, -kInf}) {
        m_map->setRotate(bad);
        m_map->rotate(bad);
        m_map->setCenter({bad, 0.0f});
        m_map->pan({0.0f, bad});
        m_map->zoom(bad);
        m_map->update({bad, 0.0f}, {0.0f, 1.0f}, {0.0f, 1.0f});
        Settle();
    }
    EXPECT_FLOAT_EQ(m_map->getRotation(), 0.0f);
    EXPECT_EQ(m_map->getPan(), float2(0.0f, 0.0f));
    EXPECT_TRUE(Finite(m_map->combinedTransform()));
    EXPECT_TRUE(Finite(m_map->getWorld().fullTransform()));
}

TEST_F(MapTest, RadarStartsAtItsScaleAndTheMapFormGetsItsScaleBack)
{
    Show(0);
    m_map->setScale(0.0007f);
    m_map->setCenter({0.5f, 0.5f});
    Show(1);
    EXPECT_FLOAT_EQ(m_map->getScale(), 1.0f / 1500.0f);
    // The pan of the map form does not carry over, since the radar is moved by its own transform,
    // which update sets. Back in the map form that transform is the identity again.
    EXPECT_EQ(m_map->getPan(), float2(0.0f, 0.0f));
    EXPECT_FALSE(m_map->getWorld().stencil().visibleFlag());
    EXPECT_STREQ(m_map->background().getBitmap().c_str(), "RADAR.Back");
    EXPECT_TRUE(m_map->getWorld().isGridShown());
    Show(0);
    EXPECT_FLOAT_EQ(m_map->getScale(), 0.0007f);
    EXPECT_TRUE(m_map->getWorld().stencil().visibleFlag());
    EXPECT_EQ(m_map->radarTransform(), float3x2::Identity());
    // Asking for the form in use changes nothing; an unknown kind is ignored.
    m_map->setScale(0.0003f);
    // The scale now differs from the 0.0007 that was restored at the last change of form, so
    // running the change again could show itself as another scale.
    m_map->setRepresentation(0);
    m_map->setRepresentation(7);
    EXPECT_FLOAT_EQ(m_map->getScale(), 0.0003f);
    EXPECT_EQ(m_map->getRepresentationKind(), 0);
}

TEST_F(MapTest, PanStopsWhereTheViewReachesTheWorldsEdge)
{
    Show(0);
    // e is half the width of the view in world units at this scale, 1 / 0.0005 = 2000. h is half
    // its height, cut by a share that depends on the aspect ratio, so the north and south limits
    // differ from those of east and west.
    const float s = 0.0005f, e = 1.0f / s, h = e * (1.0f - 0.1852f * g_pAPI3D->m_fAspectRatio);
    m_map->setScale(s);
    const struct {
        const char* name;
        float2 pan;
        float2 expected;
    } rows[] = {
        {"east", {100.0f, 0.0f}, {s * (12964.0f - e), 0.0f}},
        {"west", {-100.0f, 0.0f}, {-s * (12964.0f - e), 0.0f}},
        {"north", {0.0f, 100.0f}, {0.0f, (12964.0f - h) * s}},
        {"south", {0.0f, -100.0f}, {0.0f, (h - 12964.0f) * s}},
        {"inside", {1.0f, -1.0f}, {1.0f, -1.0f}},
    };
    // The pan is measured in scaled units. To the east it stops at 0.0005 * (12964 - 2000) = 5.482
    // although 100 was asked for, and the inside row of (1, -1) stays below the limits and is kept
    // as given.
    for (const auto& row : rows) {
        m_map->setCenter(row.pan);
        EXPECT_NEAR(m_map->getPan().x, row.expected.x, 1e-4f) << row.name;
        EXPECT_NEAR(m_map->getPan().y, row.expected.y, 1e-4f) << row.name;
    }
    // Dragging on at the edge moves nothing further.
    m_map->setCenter({100.0f, 0.0f});
    m_map->pan({1.0f, 0.0f});
    // Turns the pan back into world units: 5.482 / 0.0005 + 2000 = 12964, so the edge of the view
    // lies on the limit and the further pan of 1 was dropped.
    EXPECT_NEAR(std::fabs(m_map->getPan().x / s + e), 12964.0f, 0.5f);
}

TEST_F(MapTest, RadarCentresTheFollowedObjectWithItsHeadingUp)
{
    Show(1);
    m_map->allocateChildren();
    const float2 boat{1200.0f, -300.0f};
    // The boat heads along (1, 0) and the third argument points along (0, 1). Two different
    // directions show which one turns the radar and which one only the cone.
    m_map->update(boat, {1.0f, 0.0f}, {0.0f, 1.0f});
    m_map->refresh();
    const Gui::World& world = m_map->getWorld();
    const float2 centre = world.worldToScreen(boat);
    EXPECT_NEAR(centre.x, 30.2f, 1e-3f) << "the radar's centre sits 0.2 to the right";
    EXPECT_NEAR(centre.y, 35.0f, 1e-3f);
    // A point 100 units ahead of the boat must have the smaller y, as GUI y grows downwards.
    EXPECT_LT(world.worldToScreen(boat + float2(100.0f, 0.0f)).y, 35.0f) << "the heading points up";
    // The boat's heading is atan2(1, 0), a quarter turn, and the direction (0, 1) has the angle 0.
    // The cone takes their difference less an eighth of a turn, here pi/4.
    EXPECT_NEAR(m_map->directionCone().getRotation(), std::atan2(1.0f, 0.0f) - 0.0f - std::acos(-1.0f) / 4.0f, 1e-5f);
    // The map form never follows.
    Show(0);
    m_map->update(boat, {1.0f, 0.0f}, {0.0f, 1.0f});
    EXPECT_EQ(m_map->radarTransform(), float3x2::Identity());
}

TEST_F(MapTest, MiddleDragOfTheMaximisedMapPansAndHoldsTheMouse)
{
    Show(0);
    // Both conditions of the drag are set up here: a maximised panel, and the middle button
    // pressed through the cursor and not through the map. The frame covers x from 0 to 30 and y
    // from 80 to 100, away from the first moves.
    m_panel.maximised = true;
    m_panel.frame = Gui::Rect(0.0f, 80.0f, 30.0f, 100.0f);
    m_pCursor->send(Gui::WidgetEvent::MButtonPress);
    // The held state is static and outlives a test, so it is put to a known value here and let go
    // again at the end.
    TacticalMapCapture::SetMouseHeld(false);

    // The last cursor point is still (-1, -1), which means none, so this move only stores where
    // the drag begins.
    m_map->onMouseMove(40.0f, 30.0f);
    m_map->onMouseMove(42.0f, 29.0f);
    const float3x2& a = m_map->screenTransform();
    // The cursor went by (2, -1). The y part enters with its sign turned, because GUI y points
    // down and device y points up, and the 0.01 brings GUI units to the unit of the pan.
    const float2 expected{(2.0f * a.m[0][0] + 1.0f * a.m[1][0]) * 0.01f, (2.0f * a.m[0][1] + 1.0f * a.m[1][1]) * 0.01f};
    EXPECT_NEAR(m_map->getPan().x, expected.x, 1e-6f);
    EXPECT_NEAR(m_map->getPan().y, expected.y, 1e-6f);
    EXPECT_TRUE(TacticalMapCapture::IsMouseHeld());

    // Leaving forgets the last point: coming back far away does not jump.
    const float2 panned = m_map->getPan();
    m_map->send(Gui::WidgetEvent::MouseLeave);
    EXPECT_EQ(m_map->lastCursor(), float2(-1.0f, -1.0f));
    // After the point is forgotten, this move starts afresh. Measured from (42, 29), it would have
    // panned by a jump of 48 units.
    m_map->onMouseMove(90.0f, 10.0f);
    EXPECT_EQ(m_map->getPan(), panned);

    // Over the panel's frame the drag lets the mouse go.
    m_map->onMouseMove(10.0f, 90.0f);
    EXPECT_FALSE(TacticalMapCapture::IsMouseHeld());

    // Focus loss forgets too; without the middle button or not maximised
    // nothing pans.
    m_map->send(Gui::WidgetEvent::LooseFocus);
    EXPECT_EQ(m_map->lastCursor(), float2(-1.0f, -1.0f));
    m_pCursor->send(Gui::WidgetEvent::MButtonRelease);
    // Two moves are needed, since the first after a loss of focus could not pan in any case; only
    // the second shows that the released button stops the drag.
    m_map->onMouseMove(50.0f, 50.0f);
    m_map->onMouseMove(60.0f, 50.0f);
    EXPECT_EQ(m_map->getPan(), panned);
    TacticalMapCapture::SetMouseHeld(false);
}

TEST_F(MapTest, WheelZoomsOutForwardAndButtonsSetTheirFlags)
{
    Show(0);
    m_map->setScale(0.0005f);
    m_map->send(Gui::WidgetEvent::MouseEnter);
    // One notch forward divides the scale by 1.3, to about 0.000385, while a positive argument to
    // zoom multiplies it: the wheel's sign is turned on its way.
    m_map->sendWheel(1);
    EXPECT_FLOAT_EQ(m_map->getScale(), 0.0005f / 1.3f);
    const struct {
        Gui::WidgetEvent press, release;
        bool (Gui::Map::*held)() const noexcept;
    } rows[] = {
        {Gui::WidgetEvent::LButtonPress, Gui::WidgetEvent::LButtonRelease, &Gui::Map::isLeftHeld},
        {Gui::WidgetEvent::MButtonPress, Gui::WidgetEvent::MButtonRelease, &Gui::Map::isMiddleHeld},
        {Gui::WidgetEvent::RButtonPress, Gui::WidgetEvent::RButtonRelease, &Gui::Map::isRightHeld},
    };
    for (const auto& row : rows) {
        m_map->send(row.press);
        EXPECT_TRUE(((*m_map).*row.held)());
        m_map->send(row.release);
        EXPECT_FALSE(((*m_map).*row.held)());
    }
    m_map->send(Gui::WidgetEvent::MButtonPress);
    // Taking the focus clears a held button without any release event, so a button let go
    // elsewhere does not stay held.
    m_map->send(Gui::WidgetEvent::TakeFocus);
    EXPECT_FALSE(m_map->isMiddleHeld());
}

TEST_F(MapTest, ResetClearsTheViewAndTheCommandsHaveTheirSeventeenSignals)
{
    Show(0);
    // Each value is moved off its default first, or the checks after reset would pass even if it
    // did nothing.
    m_map->setScale(0.0009f);
    m_map->setCenter({0.1f, 0.1f});
    m_map->setRotate(1.0f);
    m_map->setRadarOff(true);
    m_map->reset();
    EXPECT_FLOAT_EQ(m_map->getScale(), 1.0f / 8000.0f);
    EXPECT_EQ(m_map->getPan(), float2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_map->getRotation(), 0.0f);
    EXPECT_FALSE(m_map->isRadarOff());
    // reset puts the icon reference back to 400 and drops the value that the layout had set, which
    // comes back only when the map is laid out again.
    EXPECT_FLOAT_EQ(m_map->iconReferenceSize(), 400.0f);
    EXPECT_EQ(m_map->getWorld().objects().getNumChilds(), 2u) << "stencil and render adapter stay";

    Gui::MapCommandSignals& commands = m_map->commands();
    // A sigc signal without slots answers a default-constructed result, so a query that nobody
    // handles gives a zero point.
    EXPECT_EQ(commands.pointQuery.emit({1.0f, 1.0f}), float3()) << "nothing connected yet";
    static_assert(Gui::MapCommandSignals::kSignalCount == 17);
}

// The time-scale limit: a shell in flight with an enemy in sight holds the
// game to real time unless debug input is on; otherwise up to fourfold.
class MapTimeScaleTest : public MapFixture {
protected:
    struct Enemy : CAbstractInteractiveObject {
        Enemy()
        {
            SetRelation(RELATION_ENEMY);
            WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
        }
        ~Enemy() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
        // Sets the same level for every side, so the test need not know which side the map asks
        // about.
        void SeenAt(int32_t level)
        {
            for (int32_t& side : m_eSideVisibility)
                side = level;
        }
    };
    // The start parameters go first, because the test's own INITIAL_PARAMS has ended by now. The
    // physics go last, after the map and the rest of the fixture, and only if the test brought
    // them up.
    void TearDown() override
    {
        ResetStartParameters();
        MapFixture::TearDown();
        if (PhysicsAPI::HasInstance())
            PhysicsAPI::DestroyInstance();
    }
};

TEST_F(MapTimeScaleTest, FightInSightHoldsTheGameToRealTime)
{
    INITIAL_PARAMS params;
    // The rows below change params.debug_input after this call and expect the map to notice, so
    // params has to live until the rows are done.
    LoadStartParameters(params);
    Show(0);
    // An enemy in the scene: it has a parent.
    auto* pScene = new CAbstract3DObject();
    auto* pEnemy = new Enemy();
    pScene->AttachChild(pEnemy);
    CAmmoTypeManager::AMMO_TTX ammo;
    // The long lifetime, the height of 5000 and the slow speed of 10 are there to keep the shell
    // in flight through all the rows; if it ended early, the last fight would not count as one.
    ammo.lifetime = 100.0f;
    CBulletManager::GetInstance()->CreateBullet(ammo, float3{0.0f, 5000.0f, 0.0f}, float3{0.0f, 0.0f, 10.0f}, 1.0f,
                                                CurrentFrame().fGameTime, 0.0f, CAmmoTypeManager::AMMO_PARAMS());
    ASSERT_GT(CBulletManager::GetLiveBulletCount(), 0);

    // The order matters. With debug input on during a fight nothing is touched, so the maximum of
    // 4 in the third row is what the second row left, and no refresh is counted. In the other rows
    // the panel is refreshed once, even in the fourth, where the maximum stays at 4.
    const struct {
        const char* name;
        bool debugInput;
        int visibility;
        float maximum;
        int refreshes;
    } rows[] = {
        {"fight in sight", false, 2, 1.0f, 1},
        {"debug input keeps the limit", true, 0, 4.0f, 1},
        {"debug input in a fight changes nothing", true, 2, 4.0f, 0},
        {"enemy out of sight", false, 0, 4.0f, 1},
        {"in sight again", false, 2, 1.0f, 1},
    };
    for (const auto& row : rows) {
        params.debug_input = row.debugInput;
        pEnemy->SeenAt(row.visibility);
        // Fourfold speed is asked for while the limit of the row before still holds, so the scale
        // may start lower than 4. That is why it is only checked to be no more than the maximum.
        m_pRoot->SetTimeScale(4.0f);
        m_panel.timeRefreshes = 0;
        m_map->refresh();
        EXPECT_EQ(m_pRoot->GetMaxTimeScale(), row.maximum) << row.name;
        EXPECT_LE(m_pRoot->GetTimeScale(), row.maximum) << row.name;
        EXPECT_EQ(m_panel.timeRefreshes, row.refreshes) << row.name;
    }
    pScene->Release();
}

TEST_F(MapTest, MapFormDrawsItsBackgroundInItsArea)
{
    // The map gets a new host at (10, 20) in place of the fixture's one. The probes fit an area
    // from (10, 20) to (50, 50), with two points just inside its corners and two outside.
    m_host.Reset();
    m_host = Gui::StretchingContainer::create();
    m_screen->addChild(m_host.Get(), {10.0f, 20.0f}, 50.0f, false);
    Place();
    Show(0);
    // The background alone: the grid's lines would cross the probed pixels.
    m_map->getWorld().setGridColor({0.0f, 0.0f, 0.0f, 0.0f});
    Begin();
    m_screen->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    const auto pixel = [&](float gx, float gy) {
        // Turns GUI units, hundredths of the screen, into pixels, so the probes do not depend on
        // the size of the picture: x = 12 on a picture 400 wide is column 48.
        return shown.PixelRgb(int(gx * float(shown.width) / 100.0f), int(gy * float(shown.height) / 100.0f));
    };
    // MAP.Back is (24, 56, 96), with the direction cone over its centre;
    // the screen around the map stays black.
    EXPECT_EQ(pixel(12.0f, 22.0f), 0x183860u);
    EXPECT_EQ(pixel(48.0f, 48.0f), 0x183860u);
    // The cone is drawn over the background here, so no exact colour is expected, only that
    // something was drawn.
    EXPECT_NE(pixel(30.0f, 35.0f), 0x000000u);
    EXPECT_EQ(pixel(80.0f, 80.0f), 0x000000u);
    // Just 2 units to the right of the area, this catches a background that spills over its edge.
    EXPECT_EQ(pixel(52.0f, 35.0f), 0x000000u);
}

} // namespace
