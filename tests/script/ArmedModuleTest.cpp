// "_armed" on shore bases made by "_environment.createBase": the classes
// their parts come back as, the members of components, sockets, armed
// objects and bases, and numbers that are refused.
#include "../world/ArmedKinds.h"

#include "ai/CFilter.h"
#include "ambient/CBase.h"
#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "environment/CIslandObject.h"
#include "script/ArmedModule.h"
#include "script/EnvironmentModule.h"
#include "script/PythonWrapperMap.h"
#include "world/CRootObject.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace bp = boost::python;

// Returns true for whatever object it is given and records nothing. SetUp installs it as the
// script object tracker and TearDown takes it out again.
bool TrackNothing(CAbstract3DObject*)
{
    return true;
}

// A fort of every part kind: a formal part, a custom object, a wall, four
// guns, a searchlight, a crew and one stock of 20 shells.
constexpr const char* kFort = R"(<?xml version="1.0"?>
<root><name>Fort</name>
<component><clsid>formal_component</clsid><name>depot</name><locator>ln_depot</locator>
  <initial_hp val="400"/><hp val="300"/></component>
<component><clsid>custom_object</clsid><name>flag</name></component>
<component><clsid>mesh</clsid><name>wall</name></component>
<component><clsid>weapon_socket</clsid><name>g0</name><object><clsid>light_gun</clsid>
  <camera_top_constraint val="40"/><camera_bottom_constraint val="-5"/></object></component>
<component><clsid>weapon_socket</clsid><name>g1</name><object><clsid>flak_gun</clsid></object></component>
<component><clsid>weapon_socket</clsid><name>g2</name><object><clsid>heavy_gun</clsid></object></component>
<component><clsid>weapon_socket</clsid><name>g3</name><object><clsid>light_gun</clsid></object></component>
<component><clsid>searchlight_socket</clsid><name>lamp</name><object><clsid>searchlight</clsid></object></component>
<crew><clsid>basic_crew</clsid></crew>
<ammo_source><type>shell</type><count val="20"/></ammo_source>
</root>
)";

// Each test gets its own temporary game folder, root and script namespace. The program folder,
// file system, frame values and creators are process-wide, so SetUp replaces what an earlier test
// left there, and TearDown resets the folder, the frame, the tracker and the base kind.
class ArmedModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripttest::StartPython();
        // Kept before the folder is overwritten below, because TearDown has to put the same value
        // back for the tests that follow.
        m_sOldProgramFolder = ProgramFolder;
        m_dir.write("prog/gamedata/ENVIRONMENTS/fort.xml", kFort);
        // A socket without an object: this base has a place for a gun but no gun, which is the
        // zero-gun case of the damage share.
        m_dir.write("prog/gamedata/ENVIRONMENTS/empty.xml",
                    "<root><component><clsid>weapon_socket</clsid><name>e</name></component></root>");
        // The reference is relative to the island's own folder: "../fort.xml" from
        // ENVIRONMENTS/ISLANDS leads to ENVIRONMENTS/fort.xml, the same fort the tests also create
        // directly.
        m_dir.write("prog/gamedata/ENVIRONMENTS/ISLANDS/isle.xml",
                    "<root><name>Isle</name><island_base><clsid>island_base</clsid><ref>../fort.xml</ref>"
                    "</island_base></root>");
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        // Dropped after the folder has changed, so an instance made for the previous folder does
        // not go on serving these tests.
        CFileSystem::DestroyInstance();
        // A root bound by an earlier test must go before the new one is bound.
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        m_pRoot = new CRootObject();
        CurrentFrame().Bind(*m_pRoot);
        SetScriptObjectTracker(&TrackNothing);
        // The game's creators, whatever an earlier test left.
        SetEnvironmentObjectCreator(EnvironmentObjectKind::Base, BaseObjectCreator());
        SetEnvironmentObjectCreator(EnvironmentObjectKind::Island, IslandObjectCreator());
        // Paired with the Unregister call in TearDown. The island in the first test needs the kind
        // to build its "island_base".
        CBase::RegisterKind();
        m_ns = scripttest::ScriptNamespace();
        Run("import _armed, _environment as env, _interactive, _naval\n"
            "from _interactive import ObjectType\n");
    }
    void TearDown() override
    {
        // The script's names go first, so the wrappers they hold are dropped while the root and
        // the objects under it still exist.
        m_ns.attr("clear")();
        m_pRoot->Release();
        CIslandObject::BaseItems().Unregister(CBase::kClassName);
        SetScriptObjectTracker(nullptr);
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
    }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // The pointer is borrowed from the Python object, so use it while the script name still holds
    // the base. A name bound to another type makes the extract throw a Python error.
    CBase* Base(const char* pszName) { return bp::extract<CBase*>(m_ns[pszName]); }

    // Declared first, so the kinds are registered before SetUp runs and, as members are destroyed
    // in reverse order, they outlast the other members.
    armedtest::RegisteredKinds m_kinds;
    armedtest::TestParticles m_particles;
    testsupport::TempDir m_dir;
    StringA m_sOldProgramFolder;
    CRootObject* m_pRoot = nullptr;
    bp::object m_ns;
};

// Walks one fort from Python: class and name of each part, wrapper identity, then the members of
// the parts themselves.
TEST_F(ArmedModuleTest, ABasesPartsComeBackAsTheirClassesOrTheirNearestRegisteredBase)
{
    // The eight parts come back in file order; crew and ammunition are not among them. Part
    // wrappers keep their identity between calls, while owner() makes a new wrapper each time that
    // still leads to the same parts. getDamage is the share of hit points left: 300 / 400 = 0.75.
    // A NaN is refused before anything is written, so the 100 set earlier stays.
    Run("base = env.createBase('fort.xml')\n"
        "assert type(base).__name__ == 'Base', type(base).__name__\n"
        "assert isinstance(base, _armed.ArmedObject) and isinstance(base, _armed.CompositeObject)\n"
        "parts = base.getComponents()\n"
        "names = [type(c).__name__ for c in parts]\n"
        "assert names == ['FormalComponent', 'CompositeObjectComponent', 'BaseMesh'] + ['CObjWeapontSocket'] * 4"
        " + ['CObjSearchlightSocket'], names\n"
        "assert [c.name() for c in parts] == ['depot', 'flag', 'wall', 'g0', 'g1', 'g2', 'g3', 'lamp']\n"
        "again = base.getComponents()\n"
        "assert all(a is b for a, b in zip(parts, again))\n"
        "first, second = parts[0].owner(), parts[0].owner()\n"
        "assert first is not second and type(first).__name__ == 'Base'\n"
        "assert first.getComponents()[0] is parts[0]\n"
        "depot = parts[0]\n"
        "assert depot.getBoundingLocatorName() == 'ln_depot'\n"
        "assert (depot.getHP(), depot.getInitialHP(), depot.getDamage()) == (300.0, 400.0, 0.75)\n"
        "depot.setHP(100)\n"
        "assert depot.getHP() == 100.0 and depot.getInitialHP() == 400.0\n"
        "assert raises(ValueError, lambda: depot.setHP(float('nan'))) and depot.getHP() == 100.0\n"
        "gun = parts[3]\n"
        "assert gun.getWeaponObject() is gun.getWeaponObject() and gun.getWeaponObject().getName() == 'g0'\n"
        "assert (gun.getCameraTopConstraint(), gun.getCameraBottomConstraint()) == (40.0, -5.0)\n"
        "assert parts[7].getSearchlight().getName() == 'lamp'\n"
        "assert base.getCrew() is None, 'the crew is no crew manager'\n");
    // The island's base is the same "Base".
    Run("isle = env.createIsland('isle.xml')\n"
        "held = isle.getBase()\n"
        "assert type(held).__name__ == 'Base' and held.getComponents()[2].name() == 'wall'\n");
}

// Covers ammunition totals, the share of destroyed guns in both directions, and the removal of a
// gun. The first base stays untouched by the loop, so the last block can use it as an undamaged
// one.
TEST_F(ArmedModuleTest, StocksAndWeaponDamageAsTheArmedObjectCountsThem)
{
    Run("base = env.createBase('fort.xml')\n"
        "assert base.getAmmoCount('shell') == 20 and base.getAmmoCount('torpedo') == 0\n");
    CBase* pBase = Base("base");
    // Has to come after the script's getAmmoCount('torpedo'), since it checks that the query left
    // no entry behind.
    EXPECT_EQ(pBase->GetAmmoSources().Find("torpedo"), nullptr) << "an unknown name inserts nothing";
    // The flag makes this stock weigh far more than its count of 1: besides the 20 shells, the
    // total of 100019 leaves 99999 for it.
    pBase->GetAmmoSources().Set("default", AmmoStock{1, true});
    Run("assert base.getTotalAmmoCount() == 100019, base.getTotalAmmoCount()\n");

    // The share is text because it is pasted into the script. With four guns, 0.5 gives 0.5 * 4 =
    // 2 dead and 1.0 gives all 4.
    const struct {
        const char* pszShare;
        int nDead;
    } cases[] = {{"0", 0}, {"0.5", 2}, {"1.0", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszShare);
        // A new fort for each case, so dead guns do not carry over. The slice 3:7 picks g0 to g3,
        // past the depot, flag and wall and short of the lamp.
        Run(std::string("fort = env.createBase('fort.xml')\n"
                        "fort.setDamagedWeaponProc(") + c.pszShare + ")\n"
            "dead = [s.getWeaponObject().isDead() for s in fort.getComponents()[3:7]]\n");
        // The armed object lists its guns by kind; the share counts along that list.
        EXPECT_EQ(bp::extract<int>(bp::eval("sum(dead)", m_ns, m_ns))(), c.nDead);
        // Reading the share back must give the one that was set, for example 2 / 4 = 0.5.
        const float fShare = float(c.nDead) / 4.0f;
        EXPECT_FLOAT_EQ(bp::extract<float>(bp::eval("fort.getDamageWeaponsProc(False)", m_ns, m_ns))(), fShare);
    }
    // Without guns the share is 0 and not a division by zero. An infinite share raises and kills
    // no gun. Part 4 is g1, so releasing its gun takes the whole socket off the list and eight
    // parts become seven; releasing None changes nothing.
    Run("empty = env.createBase('empty.xml')\n"
        "assert empty.getDamageWeaponsProc(False) == 0.0 and empty.getDamageWeaponsProc(True) == 0.0\n"
        "assert raises(ValueError, lambda: base.setDamagedWeaponProc(float('inf')))\n"
        "assert not any(s.getWeaponObject().isDead() for s in base.getComponents()[3:7])\n"
        "gun = base.getComponents()[4].getWeaponObject()\n"
        "base.releaseWeapon(gun)\n"
        "base.releaseWeapon(None)\n"
        "assert [c.name() for c in base.getComponents()] == ['depot', 'flag', 'wall', 'g0', 'g2', 'g3', 'lamp']\n");
}

// Each setter is first given good values and then bad ones, so the C++ checks at the end also show
// that the refused calls changed nothing.
TEST_F(ArmedModuleTest, ABaseTakesLookingParametersAccuracyAndBehaviour)
{
    // The bad value sits in the second place behind a valid 1. Had the setter stored values as it
    // went, the minimum distance would now be 1 and not 100. Kinds and behaviours must be enum
    // values: the plain integers 4 and 2 raise TypeError.
    Run("base = env.createBase('fort.xml')\n"
        "base.setDetailLookingParams(100, 200, 1, 2, 0.9, 0.8, 0.7, 0.6, ObjectType.Destroyer)\n"
        "for bad in (float('nan'), float('inf'), -float('inf')):\n"
        "    assert raises(ValueError, lambda: base.setDetailLookingParams(1, bad, 1, 2, 3, 4, 5, 6,"
        " ObjectType.Destroyer))\n"
        "assert raises(TypeError, lambda: base.setDetailLookingParams(1, 2, 3, 4, 5, 6, 7, 8, 4))\n"
        "base.setBattleBehavior(_naval.BattleBehavior.AttackEnemy)\n"
        "base.setAIWeaponAccuracyFactor(_naval.AttackType.HeavyGun, 0.5, ObjectType.Destroyer)\n"
        "assert raises(ValueError, lambda: base.setAIWeaponAccuracyFactor(_naval.AttackType.HeavyGun,"
        " float('nan'), ObjectType.Destroyer))\n"
        "assert raises(TypeError, lambda: base.setBattleBehavior(2))\n");
    CBase* pBase = Base("base");
    // Slot 4 is where ObjectType.Destroyer lands, although the script may not pass a bare 4.
    const NAI::SDetectParams& params = pBase->GetFilter()->GetDetectParams(4);
    EXPECT_EQ(params.m_fMinDetectDistance, 100.0f);
    EXPECT_EQ(params.m_fMaxDetectDistance, 200.0f);
    // The eighth number of the call, which shows that the order of the arguments is kept up to the
    // last one.
    EXPECT_FLOAT_EQ(params.m_fPDetectRmaxVmax, 0.6f);
    EXPECT_EQ(pBase->GetBattleBehavior(), CBase::BehaviorAttackEnemy);
}

} // namespace
