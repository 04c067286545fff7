// "_air" over the sea scene: aircraft made by "createAirPlane" at their
// random spot, the orders with optional numbers as the pilot receives them,
// target orders, course fire, components and completion signals.
#include "../aircraft/AirPlaneFixture.h"

#include "aircraft/CAirplaneAI.h"
#include "naval/CNavalPlaneCatapult.h"
#include "platform/os/Random.h"
#include "script/AirPilotOrders.h"
#include "script/PythonWrapperMap.h"
#include "weapons/CNavalSmokeTender.h"
#include "world/WorldObjectRegistry.h"
#include "world/WorldServices.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

// The loading lines shown and the objects handed to the mission.
struct RecordingServices : WorldServices {
    // Each text is copied, empty ones included, so a test can compare the whole sequence.
    void ShowLoadingStage(const StringA& sText) override { stages.emplace_back(sText.c_str()); }
    // Stores the bare pointer without taking a reference. TearDown gives back one reference for
    // each entry.
    void TrackMissionObject(CAbstract3DObject* pObject) override { tracked.push_back(pObject); }
    std::vector<std::string> stages;
    std::vector<CAbstract3DObject*> tracked;
};

// The pilot orders as they would reach the pilot.
struct RecordingPilot : AirPilotOrders {
    // The order is copied because the reference is only good for the call. The aircraft is not
    // recorded, so a test with several aircraft could not tell whose order it was.
    void Give(CAirPlane&, const AirPilotOrder& order) override { orders.push_back(order); }
    std::vector<AirPilotOrder> orders;
};

// A vessel as the type tests see it.
class TestShip : public CAbstractInteractiveObject {
public:
    // The type id alone makes this pass as a vessel for orders that check their target, without
    // the data files a real one reads.
    TestShip() { m_pTypeId = WorldTypeIds::kNaval; }
};

// Each test runs Python snippets in one namespace, where "ship" and usually "plane" are ready, and
// then checks from C++ what reached the aircraft, the pilot or the services. Names set by one
// snippet stay for the next, so a test may split its script around C++ steps.
class AirModuleTest : public airtest::AirPlaneFixture {
protected:
    // The order matters: the base fixture makes the scene and data used below, Python must run
    // before the namespace exists, and the services must be in place before a script makes an
    // aircraft.
    void SetUp() override
    {
        AirPlaneFixture::SetUp();
        scripttest::StartPython();
        WorldServices::Set(&m_services);
        m_pFolder = std::make_unique<scripttest::ScopedProgramFolder>(m_data.GameData().parent_path().string() + "/");
        m_ns = scripttest::ScriptNamespace();
        m_pShip = new TestShip();
        m_pRoot->AttachChild(m_pShip);
        // The cast settles the static type the wrapper is made from, since TestShip is known only
        // to this test.
        m_ns["ship"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(m_pShip));
        // The snippets rely on these imports and don't repeat them.
        Run("import _air, _interactive\nfrom _common import float2, float3\nfrom _interactive import ObjectType\n");
    }
    void TearDown() override
    {
        // A test's pilot is a local of its body and no longer exists here, so the global pointer
        // is cleared before anything else happens.
        AirPilotOrders::Set(nullptr);
        // The scripts' names go first, so that their wrappers are dropped while the objects behind
        // them still have the mission's reference.
        m_ns.attr("clear")();
        // What scripts made the mission would keep.
        for (CAbstract3DObject* pObject : m_services.tracked)
            pObject->Release();
        m_pFolder.reset();
        WorldServices::Set(nullptr);
        AirPlaneFixture::TearDown();
    }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // A name holding None comes out as a null pointer, which is why the creation test checks the
    // result before using it.
    CAirPlane* Plane(const char* pszName) { return bp::extract<CAirPlane*>(m_ns[pszName]); }
    // An aircraft of the test's own description, in the scene, as "plane".
    airtest::StandInAirPlane* StandIn()
    {
        auto* pAirPlane = FromText(kFlyable);
        m_ns["plane"] = GetPythonWrapper(static_cast<CAirPlane*>(pAirPlane));
        return pAirPlane;
    }

    // Its address is registered globally from SetUp to TearDown, so it has to be a member and not
    // a local of SetUp.
    RecordingServices m_services;
    std::unique_ptr<scripttest::ScopedProgramFolder> m_pFolder;
    // Holds None until SetUp assigns the namespace; no snippet can run before that.
    bp::object m_ns;
    TestShip* m_pShip = nullptr;
};

TEST_F(AirModuleTest, CreateAirPlaneReadsTheDescriptionAndStandsAtTheSeededSpot)
{
    scripttest::LevelLog log;
    // Reading the seaplane draws six times for its sounds (the fuselage's
    // drone and engine samples, and each of its three parts' drone pitch
    // offset); then come z, the height and x.
    os::Random::Seed(4321);
    for (int nDraw = 0; nDraw < 6; ++nDraw)
        os::Random::Next();
    // Each draw has its own statement, which fixes their order: the first belongs to z, the second
    // to the height and the third to x.
    const float r1 = float(os::Random::Next());
    const float r2 = float(os::Random::Next());
    const float r3 = float(os::Random::Next());
    // The same seed again, so that the script's aircraft meets the very draws predicted above. Any
    // other draw between here and the creation would shift them.
    os::Random::Seed(4321);
    Run("plane = _air.createAirPlane('Seaplane/def.xml')\n"
        "assert type(plane).__name__ == 'AirPlane' and isinstance(plane, _interactive.InteractiveObject)\n");
    CAirPlane* pPlane = Plane("plane");
    ASSERT_NE(pPlane, nullptr);
    const float3 p = pPlane->GetLocalMatrix().Translation();
    // A draw of 0 gives -10000 and a draw of 32767 gives 10000; the height below runs from 1 to
    // 10000 in the same way. The comparison is exact, so the order of operations matters: another
    // order could round differently.
    EXPECT_EQ(p.x, r3 * 20000.0f / 32767.0f - 10000.0f);
    EXPECT_EQ(p.y, r2 * 9999.0f / 32767.0f + 1.0f);
    EXPECT_EQ(p.z, r1 * 20000.0f / 32767.0f - 10000.0f);
    ASSERT_NE(pPlane->GetAI(), nullptr);
    EXPECT_EQ(pPlane->GetControls()->m_fThrust, pPlane->GetAI()->Flight().m_fThrust);
    EXPECT_EQ(log.LevelOf("AirPlane created in script - 'Seaplane/def.xml'"), 2);
    // The line names the aircraft by the folder in its path, and an empty text follows once
    // loading is done.
    EXPECT_EQ(m_services.stages, (std::vector<std::string>{"Loading airplane: Seaplane...", ""}));
    ASSERT_EQ(m_services.tracked.size(), 1u);
    EXPECT_EQ(m_services.tracked[0], pPlane);
    // A second call with the same name makes a new aircraft, which accounts for the second tracked
    // object counted below.
    Run("assert _air.createAirPlane('Seaplane/def.xml') is not plane\n");

    // Names that give no aircraft: None, nothing kept.
    const char* const kMissing[] = {"NoSuchPlane/def.xml", "", "..\\..\\def.xml", "/etc/passwd", "%n%s%n"};
    for (const char* pszName : kMissing) {
        // Handed over as a variable, so the backslashes and percent signs reach the call as they
        // are, with no Python escaping.
        m_ns["name"] = pszName;
        Run("assert _air.createAirPlane(name) is None\n");
    }
    EXPECT_EQ(m_services.tracked.size(), 2u);
    // None is not a text at all, so it fails in the argument conversion and raises, whereas a text
    // that names no aircraft quietly returns None.
    Run("assert raises(TypeError, lambda: _air.createAirPlane(None))\n");
}

TEST_F(AirModuleTest, OrdersWithOptionalNumbersReachThePilotWithTheirDefaults)
{
    StandIn();
    RecordingPilot pilot;
    AirPilotOrders::Set(&pilot);
    using K = AirPilotOrder;
    // In the ship form of topMastBombing the sixth number is left out of x: 1 to 9 arrive as 1, 2,
    // 3, 4, 5, 7, 8, 9. The point form keeps its first eight numbers and takes a ninth as the
    // clear flag, so a 0 there makes bClear false.
    const struct {
        const char* pszCall;
        K::Kind eKind;
        // Numbers not listed are zero, so "plane.forward()" is compared with nine zeros and
        // "plane.lift(100)" with 100 and eight zeros.
        std::array<float, 9> x;
        // True unless the call ends with an explicit 0 for it.
        bool bClear;
        bool bShip;
    } cases[] = {
        {"plane.forward()", K::Forward, {}, true, false},
        {"plane.forward(1, 2, 3, 4, 5, 0)", K::Forward, {1, 2, 3, 4, 5}, false, false},
        {"plane.lift(100)", K::Lift, {100}, true, false},
        {"plane.lift(100, 2, 3, 0)", K::Lift, {100, 2, 3}, false, false},
        {"plane.barrel(2)", K::Barrel, {2}, true, false},
        {"plane.turnTo(float2(5, 6), 1)", K::TurnTo, {1}, true, false},
        {"plane.goTo(float2(5, 6), 3)", K::GoToPoint, {3}, true, false},
        {"plane.goTo(float2(5, 6), 1, 2, 3, 4, 5, 6, 0)", K::GoToPoint, {1, 2, 3, 4, 5, 6}, false, false},
        {"plane.fastTorpedoAttack(float3(1, 0, 2), 7)", K::FastTorpedoAttackAt, {7}, true, false},
        {"plane.fastTorpedoAttack(ship)", K::FastTorpedoAttack, {}, true, true},
        {"plane.topMastBombing(ship, 0, False, 1, 2, 3, 4, 5, 6, 7, 8, 9)", K::TopMastBombingTarget,
         {1, 2, 3, 4, 5, 7, 8, 9}, true, true},
        {"plane.topMastBombing(float3(1, 0, 2), 0, False, 1, 2, 3, 4, 5, 6, 7, 8, 0)", K::TopMastBombingPoint,
         {1, 2, 3, 4, 5, 6, 7, 8}, false, false},
        {"plane.topMastBombing(float3(1, 0, 2), 0, False, 1, 2, 3, 4, 5, 6, 7, 8)", K::TopMastBombingPoint,
         {1, 2, 3, 4, 5, 6, 7, 8}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCall);
        // Emptied for each row, so that the count below belongs to this call alone.
        pilot.orders.clear();
        Run(std::string(c.pszCall) + "\n");
        ASSERT_EQ(pilot.orders.size(), 1u);
        const AirPilotOrder& o = pilot.orders[0];
        EXPECT_EQ(o.eKind, c.eKind);
        EXPECT_EQ(o.x, c.x);
        EXPECT_EQ(o.bClear, c.bClear);
        EXPECT_EQ(o.pTarget, c.bShip ? m_pShip : nullptr);
        // The rows pass False and mode 0 or leave both out, so this checks the defaults too; other
        // values follow after the loop.
        EXPECT_FALSE(o.bFlag);
        EXPECT_EQ(o.nMode, 0);
    }
    pilot.orders.clear();
    // Here the mode is 1, the flag True and a tenth number, 3, follows the nine; it arrives in
    // fLast and not in x.
    Run("plane.topMastBombing(ship, 1, True, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3)\n"
        "plane.goTo(float2(5, 6), 1)\n");
    ASSERT_EQ(pilot.orders.size(), 2u);
    EXPECT_EQ(pilot.orders[0].fLast, 3.0f);
    EXPECT_EQ(pilot.orders[0].nMode, 1);
    EXPECT_TRUE(pilot.orders[0].bFlag);
    EXPECT_EQ(pilot.orders[1].vcSeaPoint.x, 5.0f);
    EXPECT_EQ(pilot.orders[1].vcSeaPoint.y, 6.0f);

    // Refused by their arguments, or ignored for their target: no order.
    pilot.orders.clear();
    // A wrong count of arguments raises: goTo needs a number after its point, lift needs one,
    // forward takes at most six and topMastBombing at most ten after its flag. An aircraft or None
    // as torpedo target raises nothing and is simply ignored.
    Run("assert raises(TypeError, lambda: plane.goTo(float2(1, 2)))\n"
        "assert raises(TypeError, lambda: plane.forward(1, 2, 3, 4, 5, 1, 9))\n"
        "assert raises(TypeError, lambda: plane.lift())\n"
        "assert raises(TypeError, lambda: plane.topMastBombing(ship, 0, False, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2))\n"
        "plane.fastTorpedoAttack(plane)\n"
        "plane.fastTorpedoAttack(None)\n");
    EXPECT_TRUE(pilot.orders.empty());
}

TEST_F(AirModuleTest, OrdersWithNumbersThatMeanNothingAreRefusedAndLogged)
{
    StandIn();
    RecordingPilot pilot;
    AirPilotOrders::Set(&pilot);
    // Each refused as ValueError, naming the call or the argument, and no
    // order reaches the pilot.
    const struct {
        const char* pszCall;
        // The text looked for in the log; an empty one marks the row that must succeed.
        const char* pszSaid;
    } cases[] = {
        {"plane.forward(nan)", "forward: number"},
        {"plane.lift(100, 2, inf)", "lift: number"},
        {"plane.barrel(nan)", "barrel: number"},
        {"plane.turnTo(float2(nan, 6), 1)", "turnTo: argument 'point'"},
        {"plane.goTo(float2(5, 6), 1, 2, 3, nan)", "goTo: number"},
        {"plane.goTo(float2(1e30, 6), 3)", "goTo: argument 'point'"},
        {"plane.fastTorpedoAttack(float3(1, 0, 2), nan)", "fastTorpedoAttack: number"},
        {"plane.fastTorpedoAttack(ship, False, nan)", "fastTorpedoAttack: number"},
        {"plane.topMastBombing(ship, 0, False, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1)", ""},
        {"plane.topMastBombing(float3(nan, 0, 2))", "topMastBombing: argument 'point'"},
        {"plane.bombAttack(float3(0, nan, 0))", "argument 'point'"},
        {"plane.gunAttack(float3(0, 0, 3e4))", "argument 'point'"},
        {"plane.gotoWater(float2(nan, 0), True)", "gotoWater: argument 'point'"},
        {"plane.patrol(float3(inf, 0, 0))", "patrol: argument 'centre'"},
        {"plane.addWaypoint(float3(0, nan, 0))", "addWaypoint: argument 'point'"},
        {"plane.goTo(float3(0, 100, 0), float3(nan, 0, 1))", "argument 'direction'"},
        {"plane.setCourse(float3(0, 0, 1), float3(0, 1e9, 0))", "setCourse: argument 'point'"},
        {"plane.waterLanding(float3(nan, 0, 0), float3(0, 0, 1))", "waterLanding: argument 'point'"},
        {"plane.startCourseFire(nan)", "argument 'distance'"},
    };
    // Defined as names in the namespace so that the rows can write nan and inf like plain numbers.
    Run("nan = float('nan')\ninf = float('inf')\n");
    // Finite numbers can be refused as well: a point with 30000, 1e9 or 1e30 in it lies too far
    // out, while 100 passes as a height in the goTo row whose direction is at fault.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCall);
        pilot.orders.clear();
        // A new log for each row, so a line from an earlier row can't satisfy this one.
        scripttest::LevelLog log;
        if (!*c.pszSaid) {
            // The sane form of the top-mast run still goes through.
            Run(std::string(c.pszCall) + "\n");
            EXPECT_EQ(pilot.orders.size(), 1u);
            continue;
        }
        // The lambda puts the call off until raises runs it, where the exception can be caught.
        Run(std::string("assert raises(ValueError, lambda: ") + c.pszCall + ")\n");
        EXPECT_TRUE(pilot.orders.empty());
        EXPECT_EQ(log.LevelOf(c.pszSaid), 4) << c.pszSaid;
    }
}

TEST_F(AirModuleTest, TargetOrdersCourseFireComponentsAndSignals)
{
    airtest::StandInAirPlane* pPlane = StandIn();
    pPlane->Part()->SetGunsLoaded(true);
    // With no target set, None counts as the bombing target; once the ship is set it no longer
    // does. "getattr" is needed because None is a Python keyword and can't follow a dot.
    Run("assert plane.isBombingTarget(None) and plane.getBombingTarget() is None\n"
        "plane.attack(ship)\n"
        "assert plane.isBombingTarget(ship) and plane.getBombingTarget() is ship\n"
        "assert not plane.isBombingTarget(None)\n"
        "for order in (plane.bombAttack, plane.sharpBombing, plane.gunAttack, plane.torpedoAttack):\n"
        "    order(None)\n"
        "assert plane.getBombingTarget() is ship, 'None changes nothing'\n"
        "assert plane.getBombCount() == 0\n"
        "every = getattr(ObjectType, 'None')\n"
        "assert plane.setBombingAccuracyFactor(0.5, every) is False\n"
        "assert raises(ValueError, lambda: plane.setBombingAccuracyFactor(float('nan'), every))\n");

    // The rows run in order on one aircraft. A distance of 0 and a missing one both become 100000,
    // and the stop before each puts the value back to 0, so that 100000 can't be left over from an
    // earlier start.
    const struct {
        const char* pszCall;
        float fDistance;
    } fire[] = {{"plane.startCourseFire(250)", 250.0f}, {"plane.stopCourseFire()", 0.0f},
                {"plane.startCourseFire(0)", 100000.0f}, {"plane.stopCourseFire()", 0.0f},
                {"plane.startCourseFire()", 100000.0f}};
    for (const auto& c : fire) {
        Run(std::string(c.pszCall) + "\n");
        EXPECT_EQ(pPlane->GetControls()->m_fCourseFireDistance, c.fDistance) << c.pszCall;
    }

    auto* pSocket = new airtest::BombSocket(nullptr);
    pPlane->Part()->components.push_back(pSocket);
    // The test's own socket has no script kind of its own and shows as the plain "AirComponent".
    // Asking twice must give the same Python objects, not equal copies. The two lambdas write into
    // one list, which shows both that they ran and in which order.
    Run("parts = plane.getComponents()\n"
        "assert [type(c).__name__ for c in parts] == ['AirComponent'], parts\n"
        "assert all(a is b for a, b in zip(parts, plane.getComponents()))\n"
        "calls = []\n"
        "c = plane.signalForwardCompleted.connect(lambda: calls.append('forward'))\n"
        "d = plane.signalEnemyDetect.connect(lambda: calls.append('enemy'))\n");
    pPlane->signalForwardCompleted.emit();
    pPlane->signalEnemyDetect.emit();
    Run("assert calls == ['forward', 'enemy'], calls\n");
    // The list is emptied before the release, so the part never holds a pointer to a socket that
    // is gone.
    pPlane->Part()->components.clear();
    pSocket->Release();
}

// A script sees each component of a shipped aircraft as its own kind, and
// every kind as an "AirComponent", the socket keeping its own method.
TEST_F(AirModuleTest, ScriptsSeeEveryComponentAsItsOwnKind)
{
    // The seaplane's kinds go through a set and are sorted, so neither repeats nor the order of
    // its parts matter. The second aircraft's are compared as a list, which fixes their number as
    // well. Comparing getWeapon with itself only shows that the method can be called on this kind.
    Run("plane = _air.createAirPlane('Seaplane/def.xml')\n"
        "kinds = sorted({type(c).__name__ for c in plane.getComponents()})\n"
        "assert kinds == ['AirAerodynamicPlane', 'AirAerofoil', 'AirAileron', 'AirBurnEmy', 'AirCrewUnit',\n"
        "                 'AirElevator', 'AirFlap', 'AirFoamEmy', 'AirPropulsor', 'AirRudder', 'AirWaterTrack',\n"
        "                 'AirWeaponSocket'], kinds\n"
        "assert all(isinstance(c, _air.AirComponent) for c in plane.getComponents())\n"
        "sockets = [s for s in plane.getComponents() if type(s).__name__ == 'AirWeaponSocket']\n"
        "assert [s.getWeapon() for s in sockets] == [s.getWeapon() for s in sockets], 'its own method kept'\n"
        "dive = _air.createAirPlane('Ju-87D/def.xml')\n"
        "kinds = [type(c).__name__ for c in dive.getComponents()]\n"
        "assert kinds == ['AirWeaponSocket', 'AirWeaponSocket'], kinds\n");
}

// The transport with a catapult on its foredeck takes a script's aircraft.
TEST_F(AirModuleTest, TheTransportsCatapultTakesTheScriptsAircraft)
{
    // Both kinds are registered before Spawn reads the description, since it names its components
    // by clsid.
    CNavalSmokeTender::RegisterKind();
    CNavalPlaneCatapult::RegisterKind();
    const auto folder = m_data.GameData() / "NAVALS" / "Transport";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the transport is loaded. The same holds for the description below.
    std::ofstream(folder / "catapult.xml")
        << "<root><name>catapult</name><hull_part val=\"0\"/><mesh>catapult.vq</mesh><tip_locator>tip</tip_locator>"
           "<shoot_ani>shoot</shoot_ani><rotation_ani>rotate</rotation_ani><air_plane>Seaplane</air_plane></root>";
    // The whole description is read into memory first, because opening the same path for writing
    // empties it.
    std::ifstream in(folder / "def.xml");
    std::string sDef((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last closing root tag is the document's own, so the catapult becomes its last component.
    // Without such a tag insert would throw.
    sDef.insert(sDef.rfind("</root>"), "<component><clsid>plane_catapult</clsid><ref>catapult.xml</ref></component>");
    std::ofstream(folder / "def.xml") << sDef;
    CNavalObject* pTransport = Spawn("Transport", {0.0f, 0.0f, 0.0f});
    m_ns["boat"] = GetPythonWrapper(pTransport);
    // Taking the first match makes the script fail with an IndexError if the description gave no
    // catapult. The second attempt is refused even for the aircraft already on it.
    Run("import _naval\n"
        "plane = _air.createAirPlane('Seaplane/def.xml')\n"
        "catapult = [c for c in boat.getComponents() if type(c).__name__ == 'PlaneCatapult'][0]\n"
        "assert catapult.attachPlane(plane) is True\n"
        "assert catapult.attachPlane(plane) is False, 'one aircraft at a time'\n"
        "assert catapult.attachPlane(ship) is False\n");
    // The True seen by the script is confirmed on the aircraft itself, which must know that it is
    // carried.
    EXPECT_TRUE(Plane("plane")->IsCarried());
}

} // namespace
