// Vessels as scripts see them: "_naval.create" on the shipped torpedo boat
// and transport, the telegraph, helm and damage members of "NavalObject",
// the component classes, and bad names and numbers.
#include "../naval/NavalFixture.h"

#include "naval/CNavalCabin.h"
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalRoolSection.h"
#include "naval/CNavalSearchlightSocket.h"
#include "naval/NavalSearchlights.h"
#include "naval/CNavalBubbleEmitter.h"
#include "naval/CSubmarine.h"
#include "naval/CSubmarineCisternSystem.h"
#include "naval/CSubmarineDepthRudder.h"
#include "script/NavalModule.h"
#include "script/PythonWrapperMap.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_CurveLockOn.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/VesselFocus.h"
#include "weapons/CAirBomb.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponObject.h"
#include "world/CArmedObjectSearchlightSocket.h"
#include "world/ItemFactoryTable.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace bp = boost::python;

// Each test runs script text in one Python namespace, then takes the vessels out of it by name
// through Made and checks the native objects against what the script asked for. Python asserts
// cover the script's view and gtest checks cover the C++ side. What a script leaves in the
// namespace stays there for the next Run of the same test, so later snippets go on using "boat",
// "light" or "limit".
class NavalScriptTest : public navaltest::NavalFixture {
protected:
    // The order matters: the fixture's own set-up comes first because the program folder is taken
    // from m_data, and Python must run before a namespace can be made. The names imported here are
    // the ones the test scripts use bare, such as float3, RelationType and NavalSpeed.
    void SetUp() override
    {
        NavalFixture::SetUp();
        scripttest::StartPython();
        m_pFolder = std::make_unique<scripttest::ScopedProgramFolder>(m_data.GameData().parent_path().string() + "/");
        m_ns = scripttest::ScriptNamespace();
        Run("import _common, _interactive, _naval\n"
            "from _common import float3\n"
            "from _interactive import RelationType\n"
            "from _naval import NavalSpeed\n");
    }
    void TearDown() override
    {
        // The namespace is emptied first, so the scripts' references to the vessels go before the
        // vessels themselves are released.
        m_ns.attr("clear")();
        for (CNavalObject* p : m_vessels)
            p->Release();
        m_pFolder.reset();
        // The ammunition types hold meshes the fixture's registry ends.
        CAmmoTypeManager::Unload();
        NavalFixture::TearDown();
    }
    // Runs the code; the vessels it left in "made" end with the test.
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // Takes the vessel a script left under this name and enters it for release in TearDown. A name
    // bound to None gives null and enters nothing. Call it once for each vessel: a second call for
    // the same one would enter it twice and so release it twice.
    CNavalObject* Made(const char* pszName)
    {
        bp::object o = m_ns[pszName];
        if (o.is_none())
            return nullptr;
        CNavalObject* p = bp::extract<CNavalObject*>(o);
        m_vessels.push_back(p);
        return p;
    }

    // Listens for the whole test, so its counts add up over all the scripts run. A check that
    // needs the messages of a single call makes its own log, as the loop over refused numbers
    // does.
    scripttest::LevelLog m_levels;
    std::unique_ptr<scripttest::ScopedProgramFolder> m_pFolder;
    bp::object m_ns;
    // Holds the vessels that TearDown releases, once for each entry. A vessel that the test
    // releases itself must not be entered here.
    std::vector<CNavalObject*> m_vessels;
};

} // namespace

TEST(NavalScriptFunctionsTest, TelegraphAndLoadingLine)
{
    // The index is the telegraph position, from full ahead at 0 through stop at 4 to full astern
    // at 7. The steps astern are not the mirror of those ahead: -0.33 and -0.66 stand against
    // 0.25, 0.5 and 0.75.
    const float kTable[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, -0.33f, -0.66f, -1.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(NavalTelegraphFraction(i), kTable[i]) << i;
    // The values -1 and 8 lie just outside the table on either side; a position that does not
    // exist means stop, not the nearest end.
    for (int n : {-1, 8, 99})
        EXPECT_EQ(NavalTelegraphFraction(n), 0.0f) << n;

    struct Case {
        const char* pszTranslated;
        const char* pszName;
        const char* pszLine;
    };
    // A translated line is used only if it takes exactly one string; "%%" is still allowed and
    // prints one percent sign, so "100%% %s" becomes "100% elco". A "%n", a "%d" or a second "%s"
    // would ask printf-style formatting for arguments that are not there, so those lines give way
    // to the English one. The name shown is the folder before either kind of slash, and a bare
    // "def.xml" is shown whole.
    const Case cases[] = {
        {"Loading naval: %s...", "elco\\def.xml", "Loading naval: elco..."},
        {"Chargement %s", "Transport/def.xml", "Chargement Transport"},
        {"100%% %s", "elco\\def.xml", "100% elco"},
        {"%s%n", "elco\\def.xml", "Loading naval: elco..."},
        {"%d %s", "elco\\def.xml", "Loading naval: elco..."},
        {"%s %s", "elco\\def.xml", "Loading naval: elco..."},
        {"no conversion", "def.xml", "Loading naval: def.xml..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NavalLoadingLine(StringA(c.pszTranslated), StringA(c.pszName)), StringA(c.pszLine)) << c.pszTranslated;
}

TEST_F(NavalScriptTest, CreateLoadsByNameCaseBlindAndFallsBackToTheTorpedoBoat)
{
    // The backslashes are escaped twice, once for C++ and once for Python: four here are two in
    // the script and one in the name that the creator gets. The stray vessel is asked for as an
    // enemy, which shows that the replacement boat keeps the requested relation.
    Run("boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "upper = _naval.create('ELCO\\\\DEF.XML', RelationType.Friend)\n"
        "stray = _naval.create('..\\\\nowhere\\\\def.xml', RelationType.Enemy)\n"
        "assert type(boat).__name__ == 'NavalObject' and isinstance(boat, _interactive.InteractiveObject)\n"
        "assert boat.getName() == 'Elco' and upper.getName() == 'Elco'\n"
        "assert stray.getName() == 'Elco' and stray.getRelation() == RelationType.Enemy\n");
    ASSERT_NE(Made("boat"), nullptr);
    ASSERT_NE(Made("upper"), nullptr);
    ASSERT_NE(Made("stray"), nullptr);
    EXPECT_EQ(m_levels.LevelOf("Naval created in script - 'elco\\def.xml'"), 2);
    EXPECT_EQ(m_levels.LevelOf("Trying to create bad naval '..\\nowhere\\def.xml'. Elco will spawned"), 4);

    // Without the torpedo boat to stand in, nothing is made.
    scripttest::ScopedProgramFolder empty(m_data.GameData().string() + "/nothing/");
    // With the data folder pointing at a place without vessels, the fallback fails as well. The
    // script then gets None and no exception, and the log carries two messages, one for the bad
    // name and one for the vessel that could not be made, both with the name first asked for.
    Run("none = _naval.create('gone\\\\def.xml', RelationType.Enemy)\n"
        "assert none is None\n");
    EXPECT_EQ(m_levels.Count("Trying to create bad naval 'gone\\def.xml'"), 1);
    EXPECT_EQ(m_levels.Count("No naval 'gone\\def.xml'"), 1);
}

// A description made of a submarine's parts makes a submarine, every part
// of it read, whichever creator names it.
TEST_F(NavalScriptTest, ASubmarinesDescriptionMakesASubmarineWithAllItsParts)
{
    // The weapon descriptions are copied into the test's own data so that the vessels' weapons can
    // load. KORVANE_BIN must name the folder that holds gamedata.
    std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "WEAPONS",
                          m_data.GameData() / "WEAPONS", std::filesystem::copy_options::recursive);
    // The kinds must be registered before the vessels are created, because a part of an unknown
    // kind is skipped while the description is read.
    CNavalBubbleEmitter::RegisterKind();
    CNavalWeaponSocket::RegisterKind();
    Run("import _submarine\n"
        "sub = _naval.create('submarine\\\\def.xml', RelationType.Enemy)\n"
        "u = _naval.create('u995\\\\def.xml', RelationType.Enemy)\n"
        "assert type(sub).__name__ == 'Submarine', type(sub).__name__\n"
        "assert type(u).__name__ == 'Submarine', type(u).__name__\n");
    // The index counts from 0 within a kind, so index 1 of the depth rudder demands a second one.
    // The bubble emitter stands last in the description; finding it shows that reading went on to
    // the end.
    for (const char* pszName : {"sub", "u"}) {
        CNavalObject* pVessel = Made(pszName);
        ASSERT_NE(dynamic_cast<CSubmarine*>(pVessel), nullptr) << pszName;
        EXPECT_NE(pVessel->GetComponent(CSubmarineCisternSystem::TYPEID, 0), nullptr) << pszName;
        EXPECT_NE(pVessel->GetComponent(CSubmarineDepthRudder::TYPEID, 1), nullptr) << pszName;
        EXPECT_NE(pVessel->GetComponent(CNavalBubbleEmitter::TYPEID, 0), nullptr) << pszName << ": its last part";
    }
    // The registrations outlive the test, so they are taken back here. ComponentsCrossAsTheirKinds
    // counts on this: its expected list of parts holds no weapon sockets.
    CNavalObject::RegisterItem("bubble_emitter", nullptr);
    CNavalObject::RegisterItem("weapon_socket", nullptr);
    EXPECT_EQ(m_levels.Count("skipped"), 0);
}

TEST_F(NavalScriptTest, NumbersBeyondTheWorldAreRefusedNamedAndChangeNothing)
{
    // The limit is the boat's own top speed, or 10 when that is below 0.001. Place and speed are
    // first set to valid values other than zero, so that a refused call which reset them would
    // show up below.
    Run("boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "boat.setPosition(float3(10, 0, 20))\n"
        "limit = boat.getMaxPhysicalSpeed() if boat.getMaxPhysicalSpeed() >= 0.001 else 10.0\n"
        "boat.setNavalSpeed(limit / 2)\n");
    CNavalObject* pBoat = Made("boat");
    ASSERT_NE(pBoat, nullptr);
    const float3 vcPlace = pBoat->GetPosition();
    const float fSpeed = pBoat->GetRequestedSpeed();
    const float fMax = pBoat->GetMaxPhysicalSpeed();
    ASSERT_GT(fSpeed, 0.0f);
    // The cases sit close to the bounds as well as far beyond them: 20001 is refused on an axis
    // while -19999 is accepted later, and 1.01 times the limit is refused while the limit itself
    // passes. NaN needs its own cases because every ordered comparison with it is false, so a test
    // for "greater than the limit" alone would let it through.
    const struct {
        const char* call;
        const char* said;
    } cases[] = {
        {"boat.setPosition(float3(1e38, 1e38, 1e38))", "setPosition: argument 'position' = (1e+38, 1e+38, 1e+38) is not a point of the world"},
        {"boat.setPosition(float3(0, 0, 20001))", "setPosition: argument 'position' = (0, 0, 20001) is not a point"},
        {"boat.setPosition(float3(float('nan'), 0, 0))", "setPosition: argument 'position' = (nan, 0, 0)"},
        {"boat.setNavalSpeed(-1e30)", "setNavalSpeed: argument 'speed' = -1e+30 is outside "},
        {"boat.setNavalSpeed(limit * 1.01)", "setNavalSpeed: argument 'speed' = "},
        {"boat.explode(float3(float('nan'), 0, 0))", "explode: argument 'point' = (nan, 0, 0) is not a point"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh log for each case lets the count below be exactly one; m_levels would still hold
        // the refusals of the cases before.
        scripttest::LevelLog log;
        // The else branch turns a call that was accepted into a failure of the script, so a
        // missing ValueError cannot pass unnoticed.
        Run(std::string("try:\n    ") + c.call + "\nexcept ValueError as e:\n    refused = str(e)\n"
            "else:\n    raise AssertionError('taken')\n");
        EXPECT_EQ(log.LevelOf(c.said), Logger::Error);
        // Python names code run from a string "<string>", and the line number follows the colon.
        // That is how the message points to the place in the script.
        EXPECT_EQ(log.Count("the call is refused (<string>:"), 1) << "the script's line is named";
        // These are exact comparisons with the values saved before the loop. The dead flag is
        // checked because explode with a valid point kills the boat, as the end of the test shows.
        EXPECT_EQ(pBoat->GetPosition(), vcPlace);
        EXPECT_EQ(pBoat->GetRequestedSpeed(), fSpeed);
        EXPECT_FALSE(pBoat->IsDead());
        EXPECT_EQ(pBoat->GetMaxPhysicalSpeed(), fMax);
    }
    // Within the world and the vessel's speed, the same calls act.
    Run("boat.setNavalSpeed(-limit)\n"
        "boat.setPosition(float3(-19999, 0, 5))\n");
    // The request is kept as a fraction of the limit, with the sign for the direction: -limit /
    // limit gives -1.
    EXPECT_FLOAT_EQ(pBoat->GetRequestedSpeed(), -1.0f);
    EXPECT_NEAR(pBoat->GetPosition().x, -19999.0f, 0.01f);
    Run("boat.explode(float3(1, 2, 3))\n");
    EXPECT_TRUE(pBoat->IsDead());
}

TEST_F(NavalScriptTest, HelmDamageAndAmmunition)
{
    Run("boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "boat.setSpeed(NavalSpeed.TwoThirdsForward)\n");
    CNavalObject* pBoat = Made("boat");
    ASSERT_NE(pBoat, nullptr);
    // TwoThirdsForward is the second step of the telegraph, and its fraction is 0.75, not two
    // thirds.
    EXPECT_FLOAT_EQ(pBoat->GetRequestedSpeed(), 0.75f);
    // The refused values come after a valid telegraph order and a valid rudder order, so the
    // checks after the script also prove that NaN and infinity left both requests as they were.
    // The total is the sum over the boat's ammunition: 4 + 2000 + 666 = 2670.
    Run("boat.setSpeed(NavalSpeed.OneHalfBack)\n"
        "boat.setRudders(1)\n"
        "for bad in (float('nan'), float('inf')):\n"
        "    assert raises(ValueError, lambda: boat.setSpeedEx(bad))\n"
        "    assert raises(ValueError, lambda: boat.setRudders(bad))\n"
        "    assert raises(ValueError, lambda: boat.setNavalSpeed(bad))\n"
        "assert boat.getHullHP() == 1.0 and boat.getFuelTankHP() == 1.0\n"
        "assert boat.getHP() == 400.0 and not boat.isBurning()\n"
        "assert boat.isReadyToAlarm() == 1 and boat.prepareToAlarm(1) == 0.0\n"
        "assert boat.getAmmoCount('Elco_Torpedo') == 4 and boat.getAmmoCount('none') == 0\n"
        "assert boat.getAmmoCount('Bullet_127') == 2000\n"
        "assert boat.getTotalAmmoCount() == 4 + 2000 + 666\n");
    EXPECT_FLOAT_EQ(pBoat->GetRequestedSpeed(), -0.66f);
    EXPECT_FLOAT_EQ(pBoat->GetRudderRequest(), 1.0f);
    EXPECT_EQ(pBoat->GetAmmoCount(StringA("none")), 0u);
    // Infinite ammunition is reported as 99999 in place of the real count of 4, and the total
    // takes that figure in too: 99999 + 2000 + 666 = 102665.
    pBoat->SetAmmoInfinite(StringA("Elco_Torpedo"), true);
    Run("assert boat.getAmmoCount('Elco_Torpedo') == 99999\n"
        "assert boat.getTotalAmmoCount() == 99999 + 2000 + 666\n"
        "boat.setSkin('_winter')\n");
    EXPECT_TRUE(pBoat->IsSkinApplied());

    // A torpedo boat does not break in two: it sinks; death stops its
    // telegraph, which then takes only a direct request.
    Run("boat.divide()\n"
        "assert boat.isDead() and boat.getHP() == 0.0\n"
        "boat.setSpeed(NavalSpeed.FullForward)\n");
    // 0xFFFFFFFF means that no break is asked for. Zero is a real value here, as the transport
    // below shows, so it must not be read as "none".
    EXPECT_FALSE(pBoat->IsDividePending());
    EXPECT_EQ(pBoat->GetShouldDivide(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(pBoat->GetRequestedSpeed(), 0.0f);
    Run("boat.setSpeedEx(0.005)\n");
    EXPECT_FLOAT_EQ(pBoat->GetRequestedSpeed(), 0.005f);

    Run("ship = _naval.create('transport\\\\def.xml', RelationType.Enemy)\n"
        "ship.divide()\n");
    CNavalObject* pShip = Made("ship");
    ASSERT_NE(pShip, nullptr);
    // The call only marks the transport; no frame is run in this test, so the break is still
    // pending when it is checked.
    EXPECT_TRUE(pShip->IsDividePending());
    EXPECT_EQ(pShip->GetShouldDivide(), 0u);
}

TEST_F(NavalScriptTest, ComponentsCrossAsTheirKinds)
{
    // The parts come in the order of the description, and the script relies on it by taking the
    // tank at 0 and the engine at 1. Fetching tank.startBurn without calling it must have no
    // effect, which would not hold if the member were exposed as a property that acts when read.
    Run("boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "kinds = [type(c).__name__ for c in boat.getComponents()]\n"
        "assert kinds[:5] == ['FuelTank', 'MachineSection', 'RoolSection', 'Screw', 'Rudder'], kinds\n"
        // The weapon sockets' kind is the program's: skipped here, and the
        // parts after them are read.
        "assert kinds[5:] == ['Cabin', 'SearchlightSocket', 'Cockpit'], kinds\n"
        "tank, engine = boat.getComponents()[0], boat.getComponents()[1]\n"
        "assert isinstance(tank, _naval.Component) and isinstance(engine, _interactive.InteractiveObject)\n"
        "burn = tank.startBurn\n"
        "assert not boat.isBurning(), 'reading the member lights nothing'\n"
        "engine.setHP(50.0)\n"
        "assert engine.getHP() == 50.0\n"
        "hits = []\n"
        "connection = engine.signalDamage.connect(lambda: hits.append(1))\n"
        "tank.startBurn()\n"
        "assert boat.isBurning()\n");
    CNavalObject* pBoat = Made("boat");
    ASSERT_NE(pBoat, nullptr);
    // Looks the tank up by kind on the native side, to show that the part the script lit is the
    // vessel's own and not a copy. The intensity of 80 is what startBurn gives when the script
    // passes no argument.
    auto* pTank = dynamic_cast<CNavalFuelTank*>(pBoat->GetComponent(NavalKind::FromCode(NavalKind::kFuelTank), 0));
    ASSERT_NE(pTank, nullptr);
    EXPECT_FLOAT_EQ(pTank->GetFireIntensity(), 80.0f);
    // The signal is reached through the class, without a vessel. The numbers are fixed because
    // they reach native code: FullBack, for one, is 7, the last index of the telegraph table.
    Run("assert _naval.NavalObject.signalReleaseNaval is not None\n"
        "assert int(_naval.NavalType.Cutter) == 4 and int(NavalSpeed.FullBack) == 7\n"
        "assert int(_naval.AttackType.Torpedo) == 5\n");
}

TEST_F(NavalScriptTest, AReleasedVesselCallsTheScriptsReleaseCallbackWithItself)
{
    // The callback records a word only if it gets the very object the script holds, tested with
    // "is"; anything else is recorded as it came. So the list shows which vessel was released and
    // that its Python identity was kept.
    Run("released = []\n"
        "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "ship = _naval.create('transport\\\\def.xml', RelationType.Enemy)\n"
        "connection = _naval.NavalObject.signalReleaseNaval.connect("
        "lambda v: released.append('boat' if v is boat else 'ship' if v is ship else v))\n");
    // Extracted directly and not through Made, because the test releases this boat itself and
    // TearDown would otherwise release it again.
    CNavalObject* pBoat = bp::extract<CNavalObject*>(m_ns["boat"]);
    ASSERT_NE(pBoat, nullptr);
    ASSERT_NE(Made("ship"), nullptr);
    Run("assert released == [], released\n");
    pBoat->Release();
    // The signal belongs to the class, so the ship's release in TearDown would emit it too. The
    // script disconnects before that, while the names its callback uses still exist.
    Run("assert released == ['boat'], released\n"
        // Scripts emit it too, with objects of their own.
        "_naval.NavalObject.signalReleaseNaval.emit(float3(1, 2, 3))\n"
        "assert released == ['boat', float3(1, 2, 3)], released\n"
        "connection.disconnect()\n");
}

TEST_F(NavalScriptTest, WeaponSocketsHandOutTheirWeapons)
{
    std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "WEAPONS",
                          m_data.GameData() / "WEAPONS", std::filesystem::copy_options::recursive);
    CNavalWeaponSocket::RegisterKind();
    // The sockets follow the description: two torpedo launchers, then two other weapons. The last
    // assert asks for the same weapon twice and demands the same Python object, so scripts may
    // compare weapons with "is".
    Run("boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "sockets = [c for c in boat.getComponents() if isinstance(c, _naval.WeaponSocket)]\n"
        "assert sockets and all(isinstance(s, _naval.Component) for s in sockets)\n"
        "weapons = [s.getWeapon() for s in sockets]\n"
        "assert all(type(w).__name__ == 'WeaponObject' for w in weapons), weapons\n"
        "assert [w.isTorpedoLauncher() for w in weapons] == [True, True, False, False], weapons\n"
        "assert sockets[0].getWeapon() is weapons[0]\n");
    // Taken back before the assert, because a failed ASSERT leaves the test at once and the
    // registration would then last into the next one.
    CNavalObject::RegisterItem("weapon_socket", nullptr);
    ASSERT_NE(Made("boat"), nullptr);
}

TEST_F(NavalScriptTest, ABombDroppedOnAVesselFallsFromItsFrameHostileToItsSide)
{
    std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "WEAPONS",
                          m_data.GameData() / "WEAPONS", std::filesystem::copy_options::recursive);
    CAmmoTypeManager::Unload();
    // The bomb takes the side opposed to the vessel it is dropped on: the enemy boat gets a
    // friendly bomb and the friendly boat an enemy one. Nobody owns it, so ownerIs(None) is true
    // and the target is not taken for its owner.
    Run("import _weapon\n"
        "boat = _naval.create('elco\\\\def.xml', RelationType.Enemy)\n"
        "friend = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "bomb = boat.bombNaval(float3(0, 30, 0))\n"
        "other = friend.bombNaval(float3(0, 30, 0))\n"
        "assert type(bomb).__name__ == 'AirBomb' and isinstance(bomb, _interactive.InteractiveObject)\n"
        "assert bomb.getRelation() == RelationType.Friend and other.getRelation() == RelationType.Enemy\n"
        "assert bomb.ownerIs(None) and not bomb.ownerIs(boat)\n");
    ASSERT_NE(Made("boat"), nullptr);
    ASSERT_NE(Made("friend"), nullptr);
    bp::object bomb = m_ns["bomb"];
    auto* pBomb = bp::extract<CAirBomb*>(bomb)();
    ASSERT_NE(pBomb, nullptr);
    EXPECT_EQ(pBomb->GetAmmoType()->name, StringA("Air_Bomb_250")) << "the shipped bomb";
    EXPECT_EQ(pBomb->GetLaunchTime(), -1.0f);
    // The bombs end with the scene; no frame reads their type after this.
    CAmmoTypeManager::Unload();
}

// The boat's bridge as scripts see it: the cabin with its sight, its light
// and its flares, the searchlight socket, and the detailed cabin mode.
TEST_F(NavalScriptTest, TheCabinHandsOutItsSightAndTheBoatShowsItsDetailedHouse)
{
    std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "WEAPONS",
                          m_data.GameData() / "WEAPONS", std::filesystem::copy_options::recursive);
    // The ammunition table of an earlier test holds meshes that ended with it.
    CAmmoTypeManager::Unload();
    CNavalWeaponSocket::RegisterKind();
    CTorpedoSight::RegisterKind();
    // The sight is reached through its cabin and is not a component, so getComponents does not
    // list it. The type is checked beside the value because bool is a subclass of int in Python
    // and False == 0 would pass. The socket has no light since the searchlight kind is not
    // registered in this test.
    Run("boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "cabins = [c for c in boat.getComponents() if isinstance(c, _naval.Cabin)]\n"
        "assert len(cabins) == 1 and isinstance(cabins[0], _naval.Component), cabins\n"
        "cabin = cabins[0]\n"
        "sight = cabin.getTorpedoSight()\n"
        "assert isinstance(sight, _naval.TorpedoSight) and not isinstance(sight, _naval.Component)\n"
        "assert sight is cabin.getTorpedoSight()\n"
        "assert sight.isBinocular() == 0 and type(sight.isBinocular()) is int\n"
        "sight.setZoomMode(True)\n"
        "assert sight.isZoomMode() is True\n"
        "sight.trackTarget(None)\n"
        "assert cabin.getSearchLight() is None and cabin.getTeam() is None\n"
        "cabin.fireSignalFlare()\n"
        "sockets = [c for c in boat.getComponents() if isinstance(c, _naval.SearchlightSocket)]\n"
        "assert len(sockets) == 1 and sockets[0].getSearchlight() is None\n"
        "assert issubclass(_naval.RadarAntenna, _naval.Component)\n"
        "boat.setHighDetailCabinMode(True)\n");
    // The two kinds live in different tables, the socket in the vessel's and the sight in the
    // cabin's, so each is taken back from its own.
    CNavalObject::RegisterItem("weapon_socket", nullptr);
    NavalCabinItems().Unregister("torpedo_sight");
    CNavalObject* pBoat = Made("boat");
    ASSERT_NE(pBoat, nullptr);
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    // Detailed mode does two things at once: it swaps in the high-polygon mesh and makes the cabin
    // the vessel's sub-focused object. Switching it off must undo both, and it hides the cabin as
    // well.
    EXPECT_EQ(pCabin->GetMesh(), pCabin->GetHiPolyMesh());
    EXPECT_EQ(pBoat->GetSubfocusedObject(), pCabin);
    Run("boat.setHighDetailCabinMode(False)\n");
    EXPECT_EQ(pCabin->GetMesh(), pCabin->GetLoPolyMesh());
    EXPECT_TRUE(pCabin->IsHidden());
    EXPECT_EQ(pBoat->GetSubfocusedObject(), nullptr);
    CAmmoTypeManager::Unload();
}

// The detection, weapon and sight members: a number that is not one is
// refused as ValueError; an object type past the table is refused (logged)
// and changes nothing; the weapon switches reach the sockets' weapons.
TEST_F(NavalScriptTest, DetectionSettingsAndWeaponSwitches)
{
    std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "WEAPONS",
                          m_data.GameData() / "WEAPONS", std::filesystem::copy_options::recursive);
    CNavalWeaponSocket::RegisterKind();
    // An enumeration exported by Boost.Python can be built from any integer, so ObjectType(26) and
    // ObjectType(-1) do reach the native call, which has to check the range itself. Those two are
    // logged and ignored, while NaN raises ValueError. Note that setInfinityAmmo leaves the
    // torpedo count at 4, whereas SetAmmoInfinite with the torpedo's name turns it into 99999.
    Run("from _interactive import ObjectType\n"
        "from _naval import NavalType\n"
        "boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "nan = float('nan')\n"
        "for call in (lambda: boat.setLookDistance(nan, ObjectType.Cruiser),\n"
        "             lambda: boat.setRecognizingParams(nan, 1, NavalType.Cutter),\n"
        "             lambda: boat.setLookingParams(1, 2, 3, nan, NavalType.All),\n"
        "             lambda: boat.setDetailLookingParams(1, 2, 3, 4, 5, 6, 7, nan, NavalType.All)):\n"
        "    assert raises(ValueError, call)\n"
        "before = boat.getDetailLookingMaxDist()\n"
        "boat.setLookDistance(700, ObjectType(26))\n"
        "boat.setLookDistance(700, ObjectType(-1))\n"
        "assert boat.getDetailLookingMaxDist() == before\n"
        "boat.setLookDistance(650, ObjectType.Cruiser)\n"
        "assert boat.getDetailLookingMaxDist() == 650.0, 'without a filter the own look distance'\n"
        "boat.setMaxPhysicalSpeed(0)\n"
        "assert boat.getMaxPhysicalSpeed() == 0.0\n"
        "boat.setRecognizingParams(1, 2, NavalType.All)\n"
        "boat.setLookingParams(1, 2, 3, 4, NavalType(26))\n"
        "boat.setNonVisibleNaval(boat)\n"
        "boat.unsetNonVisibleNaval(None)\n"
        "assert not boat.isTypeEnemyObjectVisible(ObjectType.Cruiser)\n"
        "assert boat.getRecognizingProc() == 0.0 and not boat.isCamicadze()\n"
        "tubes = [c.getWeapon() for c in boat.getComponents() if isinstance(c, _naval.WeaponSocket)]\n"
        "boat.setInfinityAmmo(True)\n"
        "assert boat.getAmmoCount('Elco_Torpedo') == 4, 'the torpedo launchers keep their count'\n"
        "boat.setDebugWeapon(tubes[1].getName())\n");
    CNavalObject* pBoat = Made("boat");
    ASSERT_NE(pBoat, nullptr);
    EXPECT_EQ(m_levels.LevelOf("Look distance for object type 26 refused"), Logger::Warning);
    EXPECT_EQ(m_levels.Count("Look distance for object type -1 refused"), 1);
    // Index 1 among the torpedo launchers is the same weapon as tubes[1] in the script, so this
    // shows that the switch by name reached the right socket.
    auto* pStarboard =
        dynamic_cast<CNavalWeaponSocket*>(pBoat->GetComponent(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 1));
    ASSERT_NE(pStarboard, nullptr);
    EXPECT_TRUE(pStarboard->GetWeapon()->IsDebugWeapon());
    // Releasing a weapon removes it from the vessel's parts: the script then finds the other three
    // in their old order, and the launcher count falls from 2 to 1. None is accepted and changes
    // nothing.
    Run("boat.releaseWeapon(tubes[0])\n"
        "boat.releaseWeapon(None)\n"
        "assert [c.getWeapon() for c in boat.getComponents() if isinstance(c, _naval.WeaponSocket)] == tubes[1:]\n");
    EXPECT_EQ(pBoat->CountComponents(CWeaponObject::TYPEID_TORPEDO_LAUNCHER), 1u);
    CNavalObject::RegisterItem("weapon_socket", nullptr);
}

// The boat's searchlight as scripts see it: found through the vessel and its
// socket, switched through the vessel and through itself, aimed and turned.
TEST_F(NavalScriptTest, TheBoatsSearchlightIsSwitchedAndAimedFromScripts)
{
    CSearchlightObject::RegisterKind();
    // The boat's tubes and sight load before its light.
    CNavalWeaponSocket::RegisterKind();
    CTorpedoSight::RegisterKind();
    // The light is switched by turns through the vessel and through itself, and each time its own
    // state is read, so both ways must act on one and the same light. The direction is checked for
    // unit length: the sum of its squares must be 1.
    Run("boat = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "lights = boat.getSearchLights()\n"
        "assert len(lights) == 1 and isinstance(lights[0], _naval.SearchLight), lights\n"
        "light = lights[0]\n"
        "sockets = [c for c in boat.getComponents() if isinstance(c, _naval.SearchlightSocket)]\n"
        "assert sockets[0].getSearchlight() is light\n"
        "assert boat.isSearchLight() is True\n"
        "assert light.isEnabled() == 0 and type(light.isEnabled()) is int\n"
        "boat.enableSearchLight(True)\n"
        "assert light.isEnabled() == 1\n"
        "light.disable()\n"
        "assert light.isEnabled() == 0\n"
        "light.enable()\n"
        "assert light.isEnabled() == 1\n"
        "boat.enableSearchLight(False)\n"
        "assert light.isEnabled() == 0\n"
        "d = light.getCurrentDirection()\n"
        "assert abs(d.x * d.x + d.y * d.y + d.z * d.z - 1.0) < 1e-4, d\n"
        "light.rotateLeft()\n");
    CNavalObject* pBoat = Made("boat");
    ASSERT_NE(pBoat, nullptr);
    std::vector<CAbstractInteractiveObject*> lights;
    GetSearchlights(*pBoat, lights);
    ASSERT_EQ(lights.size(), 1u);
    auto* pLight = dynamic_cast<CSearchlightObject*>(lights[0]);
    ASSERT_NE(pLight, nullptr);
    // Turning is a state of the turret and not a single step: left sweeps towards the maximum and
    // right towards the minimum. Aiming at a point below replaces the sweep with following.
    EXPECT_EQ(pLight->GetTurret()->GetMode(), uint32_t(CTurettObject::kSweepToMax));
    Run("light.rotateRight()\n");
    EXPECT_EQ(pLight->GetTurret()->GetMode(), uint32_t(CTurettObject::kSweepToMin));
    // The target is far away so that the light's own place on the boat hardly counts. An offset of
    // 10 units to the side gives 500 / sqrt(500 * 500 + 10 * 10), about 0.9998, well above 0.99.
    Run("light.setTargetPosition(float3(0.0, 0.0, 500.0))\n"
        "t = light.getTargetDirection()\n"
        "assert t.z > 0.99, t\n");
    EXPECT_EQ(pLight->GetTurret()->GetMode(), uint32_t(CTurettObject::kFollow));
    // The kind stands in two tables, and both entries must go before the bare boat is created
    // below. The same description then yields a boat without a light, on which the script's calls
    // must still work.
    CNavalSearchlightSocket::Items().Unregister("searchlight");
    CArmedObjectSearchlightSocket::Items().Unregister("searchlight");
    CNavalObject::RegisterItem("weapon_socket", nullptr);
    NavalCabinItems().Unregister("torpedo_sight");
    // A vessel without searchlights has none to give.
    Run("bare = _naval.create('elco\\\\def.xml', RelationType.Friend)\n"
        "assert bare.isSearchLight() is False and bare.getSearchLights() == []\n"
        "bare.enableSearchLight(True)\n");
}

// The in-game screens' focus texts: the vessel named takes the player's focus
// from the one that held it (with its sub-focused cabin); the tactic focus
// also centres a tactical view that is shown and leaves any other view alone.
TEST_F(NavalScriptTest, FocusTextsHandTheFocusFromVesselToVessel)
{
    CCamera camera{1};
    m_pRoot->SetCamera(&camera);
    // The boats stand 40 units apart in x and 10 in z, so the place on which the camera is centred
    // tells them apart.
    Run("import _camera\n"
        "a, b, c = [_naval.create('elco\\\\def.xml', RelationType.Friend) for i in range(3)]\n"
        "for i, boat in enumerate((a, b, c)):\n"
        "    boat.setPosition(float3(40.0 * i, 0.0, -10.0 * i))\n");
    CNavalObject* const boats[] = {Made("a"), Made("b"), Made("c")};
    for (CNavalObject* p : boats)
        ASSERT_NE(p, nullptr);

    struct Step {
        const char* pszCode;
        int nFocused;
        uint32_t dwPolicies;
    };
    // The steps build on each other. Before setTacticPolicy no tactical view is shown, so
    // grabTacticFocus moves the focus and adds no camera policy. With the view on top, the form
    // without camera leaves the count at 1, the full form adds a centred policy and makes it 2,
    // and setFocus adds none.
    const Step steps[] = {
        {"a.setFocus()", 0, 0},
        {"b.grabTacticFocusWithoutCamera()", 1, 0},
        {"c.grabTacticFocus()", 2, 0},
        {"_camera.getCamera().setTacticPolicy()", 2, 1},
        {"b.grabTacticFocusWithoutCamera()", 1, 1},
        {"a.grabTacticFocus()", 0, 2},
        {"a.setFocus()", 0, 2},
    };
    for (const Step& step : steps) {
        Run(std::string(step.pszCode) + "\n");
        // All three boats are checked after every step, since the focus must leave the old holder
        // as well as reach the new one.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(boats[i]->IsInFocus(), i == step.nFocused) << step.pszCode << ", boat " << i;
        EXPECT_EQ(CAbstractInteractiveObject::FocusHolder().Get(), boats[step.nFocused]) << step.pszCode;
        EXPECT_EQ(camera.m_policies.GetSize(), step.dwPolicies) << step.pszCode;
    }
    // The top policy is the one that a.grabTacticFocus() added, so it must be centred on the first
    // boat. Only x and z are compared, not the height.
    const auto* pCentred = static_cast<const CCameraPolicy_Tactic*>(camera.GetTopPolicy());
    ASSERT_TRUE(pCentred->IsKindOf(CCameraPolicy::TYPEID_TACTIC));
    EXPECT_FLOAT_EQ(pCentred->m_target.mxLocal.Translation().x, boats[0]->GetLocalPosition().x);
    EXPECT_FLOAT_EQ(pCentred->m_target.mxLocal.Translation().z, boats[0]->GetLocalPosition().z);

    // A part given the focus under its own vessel leaves the vessel's;
    // another vessel's focus ends both.
    Run("a._setSubfocusedObject(a.getComponents()[0])\n");
    auto* pPart = dynamic_cast<CAbstractInteractiveObject*>(boats[0]->GetSubfocusedObject());
    ASSERT_NE(pPart, nullptr);
    EXPECT_TRUE(pPart->IsInFocus());
    EXPECT_TRUE(boats[0]->IsInFocus());
    Run("b.setFocus()\n");
    EXPECT_FALSE(pPart->IsInFocus());
    EXPECT_FALSE(boats[0]->IsInFocus());
    EXPECT_TRUE(boats[1]->IsInFocus());
    Run("b._setFocus(False)\n");
    // Taking the focus from its holder leaves nobody in focus; it does not return to the vessel
    // that had it before.
    EXPECT_EQ(CAbstractInteractiveObject::FocusHolder().Get(), nullptr);
    // The camera is local to the test, so the scene's pointer to it is cleared before it goes out
    // of scope.
    m_pRoot->SetCamera(nullptr);
    camera.ClearPolicies();
}

// The death of the vessel the player watches turns the camera round its
// wreck and keeps it there while the wreck drifts; another vessel's death
// leaves the view alone.
TEST_F(NavalScriptTest, TheWatchedVesselsDeathCirclesTheCameraRoundItsWreck)
{
    CCamera camera{1};
    m_pRoot->SetCamera(&camera);
    CurrentFrame().pCamera = &camera;
    Run("boat, other = [_naval.create('elco\\\\def.xml', RelationType.Friend) for i in range(2)]\n"
        "boat.setPosition(float3(300.0, 0.0, -200.0))\n"
        "boat.setFocus()\n");
    CNavalObject* pBoat = Made("boat");
    CNavalObject* pOther = Made("other");
    ASSERT_NE(pBoat, nullptr);
    ASSERT_NE(pOther, nullptr);
    // The unwatched boat dies first, while the list of policies is still empty, so any camera move
    // it caused would show as a count above 0.
    pOther->SetDead(true);
    EXPECT_EQ(camera.m_policies.GetSize(), 0u);

    pBoat->SetDead(true);
    ASSERT_EQ(camera.m_policies.GetSize(), 1u);
    auto* pOrbit = dynamic_cast<CCameraPolicy_CurveLockOn*>(camera.GetTopPolicy());
    ASSERT_NE(pOrbit, nullptr);
    EXPECT_EQ(pOrbit->m_target.m_object.Get(), pBoat) << "bound to the wreck itself";
    EXPECT_EQ(camera.m_policies[0].fBlendTime, 2.0f);
    // A boat not yet stepped: its meshes' box gives its size.
    AABB box;
    pBoat->GetLocalBounds(box);
    const float3 size = box.Size();
    const float fDistance = VesselFocus::Distance(pBoat);
    // The distance grows with the longest side of the boat's box: a side of 24 would give (0.75 *
    // 24 + 10) * 1.2 = 33.6.
    EXPECT_NEAR(fDistance, (0.75f * std::max({size.x, size.y, size.z}) + 10.0f) * 1.2f, 1e-3f);
    // An empty box would give only 10 * 1.2 = 12. The bound of 15.4 is passed only when the
    // longest side is above about 3.8, so the meshes must really have been measured.
    EXPECT_GT(fDistance, 12.0f * 1.2f + 1.0f);
    const float3 vcCentre = pOrbit->m_target.GetWorldMatrix().Translation();
    EXPECT_NEAR(vcCentre.x, 300.0f, 0.5f);
    EXPECT_NEAR(vcCentre.z, -200.0f, 0.5f);
    EXPECT_NEAR(Length(pOrbit->vcEye - vcCentre), fDistance, 0.05f);

    // The wreck drifts; the orbit goes with it.
    pBoat->SetPosition({340.0f, 0.0f, -200.0f});
    // No frame loop runs here, so the policy is updated by hand. It reads the wreck's place anew
    // because its target is bound to the object and not to the point where it died; the centre
    // moves 40 units in x and the distance stays the same.
    pOrbit->Update(camera);
    EXPECT_NEAR(pOrbit->m_target.GetWorldMatrix().Translation().x, 340.0f, 0.5f);
    EXPECT_NEAR(Length(pOrbit->vcEye - pOrbit->m_target.GetWorldMatrix().Translation()), fDistance, 0.05f);
    // Both pointers to the local camera are cleared, and its policies are dropped while the boat
    // they are bound to still exists; the boats are released later, in TearDown.
    CurrentFrame().pCamera = nullptr;
    m_pRoot->SetCamera(nullptr);
    camera.ClearPolicies();
}
