// "_shells" in the sea scene: drift mines laid by scripts with every form of
// "createDriftMine", their defaults, their one script object each, unknown
// ammunition names and a refused name.
#include "../weapons/TorpedoSeaFixture.h"

#include "script/PythonWrapperMap.h"
#include "weapons/CDriftMine.h"
#include "world/WorldServices.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace bp = boost::python;

// Notes every object handed to the mission's keeping.
struct TrackingServices : WorldServices {
    // Nothing is kept, just counted, so a test can tell whether a created mine was handed over for
    // tracking.
    void TrackMissionObject(CAbstract3DObject*) override { ++nTracked; }
    int nTracked = 0;
};

class ShellsModuleTest : public weaponstest::TorpedoSeaFixture {
protected:
    void SetUp() override
    {
        TorpedoSeaFixture::SetUp();
        scripttest::StartPython();
        // The services are a member of the fixture, so the global pointer set here must be cleared
        // before the fixture dies; TearDown does that.
        WorldServices::Set(&m_services);
        m_ns = scripttest::ScriptNamespace();
        // The imported modules and float3 stay in m_ns, so the later Run calls of a test use them
        // without importing again.
        Run("import _shells, _interactive\nfrom _common import float3\n");
    }
    void TearDown() override
    {
        // Drops the script references first, while the scene still stands, so no wrapper outlives
        // the world its mine belongs to.
        m_ns.attr("clear")();
        WorldServices::Set(nullptr);
        TorpedoSeaFixture::TearDown();
    }
    // All scripts of one test share the namespace: names set by one call are visible to the next
    // and to Mine.
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // None gives a null pointer, which the tests check before use. A name that was never assigned,
    // or one holding something other than a mine, raises a Python error instead of giving null.
    CDriftMine* Mine(const char* pszName)
    {
        bp::object o = m_ns[pszName];
        return o.is_none() ? nullptr : bp::extract<CDriftMine*>(o)();
    }

    TrackingServices m_services;
    bp::object m_ns;
};

TEST_F(ShellsModuleTest, EveryFormLaysAMineWithTheNetworkCreatorsDefaults)
{
    scripttest::LevelLog log;
    // Each line adds one argument to the one before, and the variable name tells how many were
    // passed, so the table below can look the mines up by name.
    Run("p = float3(5, 0, 5)\n"
        "two = _shells.createDriftMine('Drift_Mine', p)\n"
        "three = _shells.createDriftMine('Drift_Mine', p, 0.5)\n"
        "four = _shells.createDriftMine('Drift_Mine', p, 0.5, 40)\n"
        "five = _shells.createDriftMine('Drift_Mine', p, 0.5, 40, float3(1, 0, 0))\n"
        "six = _shells.createDriftMine('Drift_Mine', p, 0.5, 40, float3(1, 0, 0), float3(0, 0, 2))\n"
        "seven = _shells.createDriftMine('Drift_Mine', p, 0.5, 40, float3(1, 0, 0), float3(0, 0, 2),"
        " float3(0, 1, 0))\n"
        "eight = _shells.createDriftMine('Drift_Mine', p, 0.5, 40, float3(1, 0, 0), float3(0, 0, 2),"
        " float3(0, 1, 0), 7.5)\n"
        "for m in (two, three, four, five, six, seven, eight):\n"
        "    assert type(m).__name__ == 'DriftMine' and isinstance(m, _interactive.InteractiveObject)\n");
    // The rows show which value stands in for an omitted argument: density 0.8, durability 100,
    // user value -1, facing along +z and no velocity. From "six" on a velocity of (0, 0, 2) is
    // passed, so those three move.
    const struct {
        const char* pszName;
        float fDensity, fDurability, fUserValue;
        float3 vcFacing;
        bool bMoving;
    } cases[] = {
        {"two", 0.8f, 100.0f, -1.0f, {0.0f, 0.0f, 1.0f}, false},
        {"three", 0.5f, 100.0f, -1.0f, {0.0f, 0.0f, 1.0f}, false},
        {"four", 0.5f, 40.0f, -1.0f, {0.0f, 0.0f, 1.0f}, false},
        {"five", 0.5f, 40.0f, -1.0f, {1.0f, 0.0f, 0.0f}, false},
        {"six", 0.5f, 40.0f, -1.0f, {1.0f, 0.0f, 0.0f}, true},
        {"seven", 0.5f, 40.0f, -1.0f, {1.0f, 0.0f, 0.0f}, true},
        {"eight", 0.5f, 40.0f, 7.5f, {1.0f, 0.0f, 0.0f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CDriftMine* pMine = Mine(c.pszName);
        // Ends the test here, because the checks below go through the pointer.
        ASSERT_NE(pMine, nullptr);
        EXPECT_EQ(pMine->GetParent(), m_pRoot);
        EXPECT_FLOAT_EQ(pMine->GetDensity(), c.fDensity);
        const float r = pMine->GetRadius();
        // 4.18879 is 4/3 of pi, so the mass is that of a solid sphere with 1000 per unit of volume
        // at density 1. Density 0.5 with a radius of 1 would give 2094.395.
        EXPECT_NEAR(pMine->GetMass(), c.fDensity * 1000.0f * 4.18879f * r * r * r, 1e-2f);
        EXPECT_FLOAT_EQ(pMine->GetHP(), c.fDurability);
        EXPECT_FLOAT_EQ(pMine->GetInitialHP(), c.fDurability);
        EXPECT_EQ(pMine->GetUserValue(), c.fUserValue);
        // The third row of the local matrix is the direction the mine faces. Its x and z are
        // enough to tell the default (0, 0, 1) from the passed (1, 0, 0).
        const float3 vcFacing = pMine->GetLocalMatrix().Row(2);
        EXPECT_NEAR(vcFacing.x, c.vcFacing.x, 1e-5f);
        EXPECT_NEAR(vcFacing.z, c.vcFacing.z, 1e-5f);
        // The velocity must be exactly zero when none was passed and differ from zero when one
        // was, hence the negated flag.
        EXPECT_EQ(pMine->GetVelocity() == float3{}, !c.bMoving);
    }
    // Each mine has its one script object; no loading line, log or keeping.
    EXPECT_TRUE(GetPythonWrapper(Mine("two")).ptr() == bp::object(m_ns["two"]).ptr());
    EXPECT_NE(Mine("two"), Mine("three"));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(m_services.nTracked, 0);
}

TEST_F(ShellsModuleTest, UnknownTypesTakeTheDefaultRecordAndBadArgumentsAreRefused)
{
    scripttest::LevelLog log;
    // The lambdas delay the refused calls until raises can catch their errors. The refusals cover
    // None as a name, a missing position, nine arguments where eight is the longest form, and
    // keyword arguments.
    Run("stray = _shells.createDriftMine('NoSuchMine', float3(0, 0, 9))\n"
        "empty = _shells.createDriftMine('', float3(0, 0, 19))\n"
        "assert raises(TypeError, lambda: _shells.createDriftMine(None, float3(0, 0, 0)))\n"
        "assert raises(TypeError, lambda: _shells.createDriftMine('Drift_Mine'))\n"
        "assert raises(TypeError, lambda: _shells.createDriftMine('Drift_Mine', float3(), 1, 1, float3(), float3(),"
        " float3(), 1, 1))\n"
        "assert raises(TypeError, lambda: _shells.createDriftMine(name='Drift_Mine', p=float3()))\n");
    // Looking up the same unknown name gives the fallback record. Its address is kept because the
    // mines are compared by which record they point at, not by its contents.
    const CAmmoTypeManager::AMMO_TTX* pDefault = &CAmmoTypeManager::GetInstance()->GetAmmoType("NoSuchMine");
    for (const char* pszName : {"stray", "empty"}) {
        CDriftMine* pMine = Mine(pszName);
        ASSERT_NE(pMine, nullptr) << pszName;
        EXPECT_EQ(pMine->GetAmmoType(), pDefault) << pszName;
    }
    EXPECT_TRUE(log.Entries().empty()) << "an unknown type is no error";

    // Numbers the mine cannot take: the creator's logged refusal, None.
    Run("assert _shells.createDriftMine('Drift_Mine', float3(0, 0, 0), float('nan')) is None\n"
        "assert _shells.createDriftMine('Drift_Mine', float3(1e30, 0, 0)) is None\n");
    // A density that is not a number and a position at 1e30 each leave one line. The log was empty
    // just before, so the count of two belongs to these two calls.
    EXPECT_EQ(log.Count("Drift mine of 'Drift_Mine' not created"), 2);
}

} // namespace
