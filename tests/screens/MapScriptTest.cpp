// Scripts steer the in-game screen's tactical map through "_map": icons for
// units and for bare points, routes, the view's scale and rotation, and the
// view centred on what the camera follows.
#include "MapFixture.h"

#include "gui/Sprite.h"
#include "screens/Icon.h"
#include "screens/Land.h"
#include "screens/MapScript.h"
#include "screens/MapSpace.h"
#include "screens/Path.h"
#include "screens/PathJoint.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_FreeLook.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace mapscripttest {

namespace bp = boost::python;
using scripttest::RunIn;

// Each vessel enters the sea registry in its constructor, once its type and relation are set, and
// leaves it in its destructor, so it is registered for exactly as long as it lives. A test that
// makes one need not touch the registry itself.
struct Vessel : CAbstractInteractiveObject {
    Vessel(int32_t type, int32_t relation)
    {
        SetObjectType(type);
        SetRelation(relation);
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
    }
    ~Vessel() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
    TypeId GetTypeId() const override { return WorldTypeIds::kNaval; }
};

// It must differ from 0, because add() makes no icon for an object of type 0.
constexpr int32_t kTorpedoBoat = 9;

// Treats p as a row vector, with the third row of the matrix as the translation. An identity whose
// third row is (5, 7) takes (1, 2) to (6, 9). A column-vector reading would swap the off-diagonal
// terms and turn the other way.
float2 Apply(const float3x2& m, float2 p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]};
}

// The heading of an icon's placement: its local transform is a mirrored
// scale followed by the turn, so its first row points against the turn.
float TurnOf(const float3x2& local) { return std::atan2(-local.m[0][1], -local.m[0][0]); }

// Runs the scripts against the screen's own map, the one _map.getMap() answers, so that a script's
// effect can be read back through m_map. One namespace lasts for the whole test: a name such as m,
// set in one RunIn, is still there in the next.
class MapScriptTest : public screenstest::MapFixture {
protected:
    // The module is added before the interpreter starts, since CPython expects its built-in
    // modules to be entered before it is initialised. Starting Python first would leave "import
    // _map" in SetUp without a module.
    static void SetUpTestSuite()
    {
        AddPythonModule("_map", &RegisterMapScript);
        scripttest::StartPython();
    }
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function. The macro makes this
        // one stop as well, before it uses a screen or a host that was never made.
        ASSERT_NO_FATAL_FAILURE(MapFixture::SetUp());
        // The screen's own map, placed as the fixture places its map.
        m_map = RefPtr<Gui::Map>(m_screen->getMap());
        m_map->setPanelLink(&m_panel);
        // m_map already points at the screen's map here, so the map that the fixture placed is
        // reached as the host's first child. It has to go before the other takes its place, or the
        // host would hold both.
        m_host->removeChild(m_host->getChild(0));
        m_host->addChild(m_map.Get(), 0.0f);
        m_pScene = new CAbstract3DObject();
        m_ns = scripttest::ScriptNamespace();
        // These imports serve every script of the test: float2, float3, ObjectType and
        // RelationType are used below without a prefix.
        RunIn(m_ns, "import _map, _common, _interactive\n"
                    "from _common import float2, float3\n"
                    "from _interactive import ObjectType, RelationType\n");
    }
    void TearDown() override
    {
        // The namespace's functions refer back to it: emptied, it lets the
        // map go at once.
        PyDict_Clear(m_ns.ptr());
        m_ns = bp::object();
        // The world's icons refer to vessels that hang in the scene, so the map is emptied before
        // the scene is released, and both happen before the base fixture takes its own things
        // down.
        m_map->getWorld().clear();
        m_pScene->Release();
        MapFixture::TearDown();
    }
    // The vessel is handed to the scene at once; the returned pointer is only borrowed, and no
    // test releases it. Positions are (x, height, z), of which the map uses x and z: {100, 3, 200}
    // lands at (100, 200) on the map.
    Vessel* Make(int32_t type, int32_t relation, float3 at, float3 heading)
    {
        auto* pVessel = new Vessel(type, relation);
        m_pScene->AttachChild(pVessel);
        pVessel->SetPosition(at);
        pVessel->SetDirection(heading);
        return pVessel;
    }
    // bp::ptr wraps the bare pointer without copying or owning the object, so the name is good
    // only while the object lives. TearDown empties the namespace before it releases the scene for
    // this reason.
    void Name(const char* pszName, CAbstractInteractiveObject* pObject)
    {
        m_ns[pszName] = bp::object(bp::ptr(pObject));
    }
    Gui::World& World() { return m_map->getWorld(); }

    // Holds the one reference made by new in SetUp, which TearDown gives back with Release.
    CAbstract3DObject* m_pScene = nullptr;
    bp::object m_ns;
};

TEST_F(MapScriptTest, GetMapAnswersTheScreensMapAndNoneWithoutAScreen)
{
    RunIn(m_ns, "m = _map.getMap()\nassert isinstance(m, _map.Map)\n");
    // With no framework set there is no screen to ask, and the script must get None instead of an
    // error. The framework is put back afterwards, so that the teardown finds the state that SetUp
    // left.
    Gui::ScreensHost::setFramework(nullptr);
    RunIn(m_ns, "assert _map.getMap() is None\n");
    Gui::ScreensHost::setFramework(&m_framework);
}

TEST_F(MapScriptTest, AddPlacesAUnitByItsHeadingAndAPointByItsDirection)
{
    Show(0);
    Vessel* pBoat = Make(kTorpedoBoat, RELATION_FRIEND, {100.0f, 3.0f, 200.0f}, {1.0f, 0.0f, 1.0f});
    Vessel* pNone = Make(0, RELATION_ENEMY, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    Name("boat", pBoat);
    Name("nothing", pNone);
    // Five calls, of which two may leave an icon: the boat and the Transport point. The enumerator
    // None is fetched with getattr because None is a Python keyword and ObjectType.None would not
    // parse.
    RunIn(m_ns, "m = _map.getMap()\n"
                "m.clearDynamicObjects()\n"
                "m.add(boat)\n"
                "m.add(nothing)\n"
                "m.add(None)\n"
                "m.add(float2(-50, 60), float2(0, -1), ObjectType.Transport, RelationType.Enemy)\n"
                "m.add(float2(1, 1), float2(0, 1), getattr(ObjectType, 'None'), RelationType.Enemy)\n");
    // Fatal on purpose, since the lines below index icons 0 and 1.
    ASSERT_EQ(World().icons().size(), 2u) << "the type None adds nothing, nor does None";
    const Gui::Icon& unit = *World().icons()[0];
    EXPECT_EQ(unit.rawObject(), pBoat);
    const float3x2& placed = unit.localTransform();
    EXPECT_FLOAT_EQ(placed.m[2][0], 100.0f);
    EXPECT_FLOAT_EQ(placed.m[2][1], 200.0f);
    // The heading (1, 0, 1) is an angle of atan2(1, 1), or 45 degrees, and the placement carries
    // it negated, as about -0.785.
    EXPECT_NEAR(TurnOf(placed), -std::atan2(1.0f, 1.0f), 1e-5f);
    const Gui::Icon& point = *World().icons()[1];
    EXPECT_EQ(point.rawObject(), nullptr);
    EXPECT_FLOAT_EQ(point.localTransform().m[2][0], -50.0f);
    EXPECT_FLOAT_EQ(point.localTransform().m[2][1], 60.0f);
    // South is half a turn, which atan2 may report as +pi or -pi depending on the sign of a zero,
    // so only the size is compared.
    EXPECT_NEAR(std::fabs(TurnOf(point.localTransform())), std::acos(-1.0f), 1e-5f) << "heading south";
    // A hidden map keeps what it has.
    m_map->hide();
    RunIn(m_ns, "m.clearDynamicObjects()\n");
    EXPECT_EQ(World().icons().size(), 2u);
}

TEST_F(MapScriptTest, NumbersThatAreNotFiniteAreRefusedAndChangeNothing)
{
    Show(0);
    const float scale = m_map->getScale();
    // Each of the five calls has a single bad number, in the route only in its second point, so a
    // check of the first point alone would not be enough. The empty route comes after the loop
    // because it is no error: it returns quietly and adds nothing.
    RunIn(m_ns, "m = _map.getMap()\nnan = float('nan')\ninf = float('inf')\n"
                "calls = [lambda: m.add(float2(nan, 0), float2(0, 1), ObjectType.Transport, RelationType.Enemy),\n"
                "         lambda: m.add(float2(0, 0), float2(inf, 1), ObjectType.Transport, RelationType.Enemy),\n"
                "         lambda: m.addNavalPath([float2(0, 0), float2(nan, 5)], RelationType.Friend),\n"
                "         lambda: m.setScale(nan), lambda: m.setRotate(inf)]\n"
                "for call in calls:\n"
                "    assert raises(ValueError, call)\n"
                "m.addNavalPath([], RelationType.Friend)\n");
    EXPECT_TRUE(World().icons().empty());
    EXPECT_TRUE(World().paths().empty()) << "an empty route draws nothing";
    // Compared exactly, because a refused call must not have written the scale at all.
    EXPECT_EQ(m_map->getScale(), scale);
    EXPECT_EQ(m_map->getRotation(), 0.0f);
}

TEST_F(MapScriptTest, ScaleAndRotationEndAsGivenAndMarkersAreNotMade)
{
    Show(0);
    // Starts from a rotation other than zero, so that setting can be told from adding: a script
    // call that added its angle would end at 31 instead of 30.
    m_map->setRotate(1.0f);
    RunIn(m_ns, "m = _map.getMap()\nm.setRotate(30)\nm.setScale(0.0005)\n"
                "assert m.createNavPoint(float2(0, 0), float2(0, 1), 'Map.Flag', 'here') is None\n"
                "assert m.createMapZone(float2(0, 0), float2(1, 0), float2(1, 1), float2(0, 1),\n"
                "                       float3(1, 0, 0), 'zone') is None\n");
    EXPECT_FLOAT_EQ(m_map->getRotation(), 30.0f);
    EXPECT_FLOAT_EQ(m_map->getScale(), 0.0005f);
    // The angle is in radians and is not reduced to one turn: getRotation still answers 30, and
    // cos(30) is about 0.154, which makes this element about 0.000077.
    EXPECT_FLOAT_EQ(m_map->viewTransform().m[0][0], 0.0005f * std::cos(30.0f)) << "the view follows";
}

TEST_F(MapScriptTest, ANavalPathGivesARouteAndAFlagOnEveryWaypointButNotOnTheRadar)
{
    Show(0);
    RunIn(m_ns, "m = _map.getMap()\n"
                "m.addNavalPath([float2(0, 0), float2(500, 0), float2(500, 800)], RelationType.Friend)\n");
    ASSERT_EQ(World().paths().size(), 1u);
    EXPECT_EQ(World().paths()[0]->getPointCount(), 3u);
    // Three points make two segments, 0 to 1 and 1 to 2. The flags skip point 0, so flag i stands
    // on point i + 1, and flag 1 below is the one at (500, 800).
    EXPECT_EQ(World().paths()[0]->segments().size(), 2u);
    ASSERT_EQ(World().waypointFlags().size(), 2u) << "the first point is the unit's own place";
    for (const RefPtr<Gui::PathJoint>& flag : World().waypointFlags()) {
        EXPECT_EQ(flag->vessel(), nullptr) << "a script's route belongs to no vessel";
        EXPECT_EQ(flag->waypointIndex(), -1);
    }
    // Each flag sits centred on its waypoint's place on the screen.
    const float2 second = World().worldToScreen({500.0f, 800.0f});
    const Gui::Rect rect = World().waypointFlags()[1]->windowRect();
    EXPECT_NEAR((rect.left + rect.right) * 0.5f, second.x, 0.05f);
    EXPECT_NEAR((rect.top + rect.bottom) * 0.5f, second.y, 0.05f);
    // The next cycle builds them anew; the radar form shows no routes.
    RunIn(m_ns, "m.clearDynamicObjects()\n");
    EXPECT_TRUE(World().paths().empty());
    EXPECT_TRUE(World().waypointFlags().empty());
    Show(1);
    RunIn(m_ns, "m.addNavalPath([float2(0, 0), float2(500, 0)], RelationType.Friend)\n");
    EXPECT_TRUE(World().paths().empty());
}

TEST_F(MapScriptTest, AScriptsRoutesAreBoundedInPointsAndPlace)
{
    Show(0);
    scripttest::LevelLog log;
    // route(n) steps 10 in x and 5 in y, so 256 points end at (2550, 1275), well inside the world.
    // That leaves the number of points as the only thing tested here. The second parameter shifts
    // the whole route in x.
    RunIn(m_ns, "m = _map.getMap()\n"
                "def route(n, far=0.0):\n"
                "    return [float2(i * 10.0 + far, i * 5.0) for i in range(n)]\n"
                "m.addNavalPath(route(256), RelationType.Friend)\n");
    ASSERT_EQ(World().paths().size(), 1u);
    EXPECT_EQ(World().paths()[0]->getPointCount(), 256u);
    EXPECT_EQ(World().waypointFlags().size(), 255u);
    // Too many points in one route, a point beyond the world, and (by its
    // length alone, before any point is read) a route of 64000 points: each
    // refused whole.
    RunIn(m_ns, "assert raises(ValueError, lambda: m.addNavalPath(route(257), RelationType.Friend))\n"
                "assert raises(ValueError, lambda: m.addNavalPath(route(3, 19990.0), RelationType.Friend))\n"
                "class Endless:\n"
                "    def __len__(self):\n        return 64000\n"
                "    def __getitem__(self, i):\n        raise AssertionError('a point was read')\n"
                "assert raises(ValueError, lambda: m.addNavalPath(Endless(), RelationType.Friend))\n");
    // The message counts beside 0 although a route of 256 points is already on the map: the bound
    // on points holds for one route at a time.
    EXPECT_EQ(log.LevelOf("addNavalPath: 257 more points in one route beside 0 would pass the bound of 256"), 4);
    // route(3, 19990) has x at 19990, 20000 and 20010. The refusal names the third point, so 20000
    // itself still passes. The message writes the map point (20010, 10) as a world position with
    // height 0.
    EXPECT_EQ(log.LevelOf("addNavalPath: argument 'points' = (20010, 0, 10) is not a point of the world"), 4);
    EXPECT_EQ(log.LevelOf("addNavalPath: 64000 more points in one route"), 4);
    // The counts are those of the first route, which shows that a refused route leaves no points
    // or flags behind, even when its first two points were good.
    EXPECT_EQ(World().paths().size(), 1u);
    EXPECT_EQ(World().waypointFlags().size(), 255u);
    // Routes add up until the map holds as many flags as it can draw; the
    // next cycle clears them and routes are taken again.
    RunIn(m_ns, "added = 1\n"
                "while added < 100:\n"
                "    try:\n"
                "        m.addNavalPath(route(256), RelationType.Enemy)\n"
                "        added += 1\n"
                "    except ValueError:\n"
                "        break\n"
                "assert added == 16, added\n");
    // Each route of 256 points adds 255 flags, so 16 routes make 4080. The script counts from 1
    // for the route already there, and its limit of 100 ends the loop should no refusal come.
    EXPECT_LE(World().waypointFlags().size(), 4096u);
    // The check adds the route's 256 points, not its 255 flags: 4080 + 256 = 4336, which is over
    // 4096.
    EXPECT_EQ(log.LevelOf("addNavalPath: 256 more waypoint flags beside 4080 would pass the bound of 4096"), 4);
    RunIn(m_ns, "m.clearDynamicObjects()\nm.addNavalPath(route(256), RelationType.Friend)\n");
    EXPECT_EQ(World().waypointFlags().size(), 255u);
}

TEST_F(MapScriptTest, UpdateCentresTheRadarOnTheVesselTheCameraFollows)
{
    Show(1);
    Vessel* pBoat = Make(kTorpedoBoat, RELATION_FRIEND, {300.0f, 0.0f, -200.0f}, {0.0f, 0.0f, -1.0f});
    // A gun turret on the boat, away from the boat's own origin.
    auto* pTurret = new CAbstract3DObject();
    pBoat->AttachChild(pTurret);
    // The offset makes a wrong choice visible: a radar centred on the turret would put the boat's
    // own origin off the centre.
    pTurret->GetLocalMatrix().SetTranslation({10.0f, 4.0f, 10.0f});
    CCamera camera(1);
    m_ns["camera"] = bp::object(bp::ptr(&camera));
    RunIn(m_ns, "m = _map.getMap()\n");
    // An empty stack changes nothing.
    const float3x2 before = m_map->radarTransform();
    // Moves the radar away from its starting transform, so that the comparison below can tell a
    // script update that did nothing from one that reset the view.
    m_map->update({7.0f, 8.0f}, {0.0f, 1.0f}, {0.0f, 1.0f});
    const float3x2 moved = m_map->radarTransform();
    RunIn(m_ns, "m.update(camera)\n");
    EXPECT_EQ(m_map->radarTransform().m[2][0], moved.m[2][0]);
    EXPECT_NE(moved.m[2][0], before.m[2][0]);
    // Under a free look: heading north from the origin.
    camera.PushPolicy(new CCameraPolicy_FreeLook(0.0f), 0.0f);
    RunIn(m_ns, "m.update(camera)\n");
    const float3x2 free = m_map->radarTransform();
    EXPECT_NEAR(Apply(free, {0.0f, 0.0f}).x, 0.0f, 1e-4f);
    EXPECT_NEAR(Apply(free, {0.0f, 0.0f}).y, 0.0f, 1e-4f);
    EXPECT_NEAR(Apply(free, {0.0f, 1.0f}).y, 1.0f, 1e-4f) << "north stays up";
    // Locked on the turret: the boat's place and heading, not the turret's.
    auto* pLock = new CCameraPolicy_FreeLockOn(0.0f);
    // The lock names the turret, which is no vessel itself. The update has to go from it up to the
    // boat it is attached to.
    pLock->m_target.m_object = pTurret;
    camera.PushPolicy(pLock, 0.0f);
    RunIn(m_ns, "m.update(camera)\n");
    const float3x2 locked = m_map->radarTransform();
    // The boat's world position (300, 0, -200) is the map point (300, -200). The lock was pushed
    // last, so it decides and not the free look beneath it.
    const float2 centre = Apply(locked, {300.0f, -200.0f});
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f) << "the boat sits at the centre";
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    // The boat heads along (0, 0, -1), so (300, -201) is one unit ahead of it. It must land at (0,
    // 1), which shows that the radar transform turns without scaling.
    const float2 ahead = Apply(locked, {300.0f, -201.0f});
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f) << "with its heading up";
    EXPECT_NEAR(ahead.y, 1.0f, 1e-4f);
    // The stack is emptied while the turret that the lock points at still lives; the scene is
    // released only in TearDown.
    camera.ClearPolicies();
}

// Island outlines: the mesh made for the map, placed by the script's
// transform and drawn on the real path in the look of the map's form.
TEST_F(MapScriptTest, SetLandPlacesAnOutlineThatDrawsWhereTheIslandIs)
{
    // The map is laid out anew over the whole screen, so the probes below hit an island large
    // enough to sample.
    m_host->removeChild(m_map.Get());
    PlaceOnScreen({0.0f, 0.0f, 100.0f, 100.0f});
    Show(0);
    // A transparent grid leaves its lines out of the probed pixels.
    World().setGridColor({0.0f, 0.0f, 0.0f, 0.0f});
    m_map->setScale(Gui::Map::kMaxScale);
    Settle();
    // Three calls add an outline: the one scaled by (2, 1), the one with None for its position,
    // and the one at (100, -50), which is number 2 and is probed below. The NaN angle raises and
    // must not add a fourth.
    RunIn(m_ns, "m = _map.getMap()\n"
                "m.setLand('')\n"
                "m.setLand('no_such_island')\n"
                "m.setLand('detector', float2(0, 0), float2(2, 1), 0)\n"
                "m.setLand('detector', None)\n"
                "m.setLand('detector', float2(100, -50), float2(200, 200), 0.5)\n"
                "assert raises(ValueError, lambda: m.setLand('detector', float2(0, 0), float2(1, 1), float('nan')))\n");
    ASSERT_EQ(World().lands().size(), 3u) << "an empty name and a missing mesh add nothing";
    const float3x2& placed = World().lands()[0]->localTransform();
    // Position (0, 0), scale (2, 1) and angle 0 give the rows (2, 0), (0, 1) and (0, 0), read here
    // as six floats in a row.
    const float expected[6] = {2.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ((&placed.m[0][0])[i], expected[i]) << i;
    Settle();
    Begin();
    m_screen->render(*m_pRenderer);
    const dxut::BmpImage shown = FlushAndShow();
    const auto pixelAt = [&](float2 mapPoint) { return PixelAt(shown, mapPoint); };
    const uint32_t island = pixelAt({100.0f, -50.0f});
    const uint32_t r = island >> 16 & 0xFF, g = island >> 8 & 0xFF, b = island & 0xFF;
    EXPECT_TRUE(r > g && g > b && r > 140 && r < 200) << "sand: " << std::hex << island;
    // This point is 300 units from the island's centre, one and a half times its scale of 200, so
    // only the map's background colour may show.
    EXPECT_EQ(pixelAt({100.0f, 250.0f}), 0x183860u) << "open sea beyond the island's rim";
    // The radar form draws the same outline in its own look.
    const Gui::Sprite* pSprite = World().lands()[2]->sprite();
    ASSERT_NE(pSprite, nullptr);
    const API3DEffect* pMapLook = pSprite->technique.Get();
    Show(1);
    Begin();
    m_screen->render(*m_pRenderer);
    m_pRenderer->flush();
    // The look is chosen while drawing, so it is read after the radar has been rendered. A null
    // technique would differ from the map's look too, hence the second check.
    EXPECT_NE(pSprite->technique.Get(), pMapLook);
    EXPECT_NE(pSprite->technique.Get(), nullptr);
}

} // namespace mapscripttest
