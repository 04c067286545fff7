// "_swarms" over a temporary game-data tree: the registry loaded by name,
// its one script object, separate references from "getLots", and swarms
// placed and switched by name.
#include "ambient/CLots.h"
#include "ambient/CSwarm.h"
#include "ambient/CSwarmUnit.h"
#include "script/PythonWrapperMap.h"

#include "LogCapture.h"
#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

namespace bp = boost::python;

// Template swarm "A" of three fragment units drawn by facing "f".
constexpr const char* kFlock = R"(<?xml version="1.0"?>
<root>
  <m_vecSwarmStorage><clsid>CSwarm</clsid><m_sName>A</m_sName></m_vecSwarmStorage>
  <m_vecUnitFacing><clsid>CUnitFacing</clsid><m_sName>f</m_sName></m_vecUnitFacing>
  <m_vecUnitStorage><clsid>CFragmentUnit</clsid><m_sName>u</m_sName></m_vecUnitStorage>
  <m_vecDescStorage><clsid>SSwarmDesc</clsid><m_sUnitName>u</m_sUnitName><m_sSwarmName>A</m_sSwarmName>
    <m_sUnitFacingName>f</m_sUnitFacingName><m_dwUnitCount val="3"/></m_vecDescStorage>
</root>
)";

// Fixture that gives each test a temporary program folder holding flock.xml and a script namespace
// with _swarms and float3 imported. Tests act through script code and then look at the registry
// from C++ through CLots. The registry is shared by the whole process, so it is released both
// before and after a test.
class SwarmsModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripttest::StartPython();
        // A registry left over from earlier code would make getLots answer an object where the
        // first test expects None.
        ReleaseLots();
        m_sOldProgramFolder = ProgramFolder;
        m_dir.write("prog/gamedata/swarms/flock.xml", kFlock);
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        // Dropped after ProgramFolder has changed, so that an instance made from here on starts
        // out with the temporary folder.
        CFileSystem::DestroyInstance();
        m_ns = scripttest::ScriptNamespace();
        scripttest::RunIn(m_ns, "import _swarms\nfrom _common import float3\n");
    }
    void TearDown() override
    {
        // The script's references go first, while the registry they refer to still exists.
        m_ns.attr("clear")();
        ReleaseLots();
        // An instance used during the test must not carry the temporary folder's state over to
        // later tests.
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
    }
    // Uses FindLots, which may answer null, so calling it with no registry does nothing. That
    // matters when a test has already released the registry and TearDown calls this again.
    static void ReleaseLots()
    {
        if (CLots* pLots = CLots::FindLots())
            pLots->Release();
    }
    // The namespace serves as globals as well as locals, because the body of a lambda inside the
    // expression looks its names up in the globals.
    bool Eval(const std::string& expression) { return bp::extract<bool>(bp::eval(expression.c_str(), m_ns, m_ns)); }

    testsupport::TempDir m_dir;
    StringA m_sOldProgramFolder;
    bp::object m_ns;
};

TEST_F(SwarmsModuleTest, GetLotsIsNoneUntilCreateAndNeverMakesTheRegistry)
{
    // The script call comes before the C++ check, so a getLots that made the registry as a side
    // effect would be caught by the next line.
    EXPECT_TRUE(Eval("_swarms.getLots() is None"));
    EXPECT_EQ(CLots::FindLots(), nullptr);
    scripttest::RunIn(m_ns, "lots = _swarms.create('flock.xml')\n");
    ASSERT_NE(CLots::FindLots(), nullptr);
    EXPECT_EQ(CLots::FindLots()->GetSwarmStorage().GetSize(), 1u);
    EXPECT_TRUE(Eval("isinstance(lots, _swarms.Lots)"));
}

TEST_F(SwarmsModuleTest, CreateAnswersOneObjectAndGetLotsSeparateOnes)
{
    // Loading the same file twice has to give back the very same script object, while two getLots
    // calls give two distinct ones. One of those places a swarm and the other disables it, which
    // works only if both act on a single registry.
    scripttest::RunIn(m_ns, "a = _swarms.create('flock.xml')\n"
                            "b = _swarms.create('flock.xml')\n"
                            "g = _swarms.getLots()\n"
                            "h = _swarms.getLots()\n");
    EXPECT_TRUE(Eval("a is b"));
    EXPECT_TRUE(Eval("g is not h and g is not a"));
    // The separate objects reach the same registry.
    scripttest::RunIn(m_ns, "g.putSwarmAtPos('A', 'A_0', float3(1, 2, 3))\n"
                            "h.disableSwarm('A_0')\n");
    CSwarm* pPlaced = CLots::GetLots().FindPlacedSwarm("A_0");
    ASSERT_NE(pPlaced, nullptr);
    EXPECT_FALSE(pPlaced->IsEnabled());
}

TEST_F(SwarmsModuleTest, PlacedSwarmIsSwitchedOffAndOnWithItsUnits)
{
    scripttest::RunIn(m_ns, "lots = _swarms.create('flock.xml')\n"
                            "lots.putSwarmAtPos('A', 'gulls', float3(10, 20, 30))\n");
    CSwarm* pPlaced = CLots::GetLots().FindPlacedSwarm("gulls");
    ASSERT_NE(pPlaced, nullptr);
    // The count of 3 comes from m_dwUnitCount in the description. It also gives the unit checks
    // below their worth, since allUnits answers true for a swarm without units.
    EXPECT_EQ(pPlaced->GetUnitCount(), 3u);
    EXPECT_EQ(pPlaced->GetTransform().Translation(), (float3{10.0f, 20.0f, 30.0f}));
    const auto allUnits = [&](bool bEnabled) {
        for (const CSwarmUnit* pUnit : pPlaced->GetUnits())
            if (pUnit->IsEnabled() != bEnabled)
                return false;
        return true;
    };
    // Switched off first, so that the later enabling has a change to make and cannot pass on the
    // swarm's initial state.
    scripttest::RunIn(m_ns, "lots.disableSwarm('gulls')\n");
    EXPECT_FALSE(pPlaced->IsEnabled());
    EXPECT_TRUE(allUnits(false));
    scripttest::RunIn(m_ns, "lots.enableSwarm('gulls')\n");
    EXPECT_TRUE(pPlaced->IsEnabled());
    EXPECT_TRUE(allUnits(true));
}

TEST_F(SwarmsModuleTest, OfTwoSwarmsOfOneNameTheLastAddedSwitches)
{
    scripttest::RunIn(m_ns, "lots = _swarms.create('flock.xml')\n"
                            "lots.putSwarmAtPos('A', 'twin', float3(0, 0, 0))\n"
                            "lots.putSwarmAtPos('A', 'twin', float3(5, 0, 0))\n"
                            "lots.disableSwarm('twin')\n");
    // Both twins stay in the list in the order they were added: index 0 is the one at x = 0, index
    // 1 the one at x = 5. The name reaches index 1 alone.
    const ARRAY<CSwarm*>& placed = CLots::GetLots().GetPlacedSwarms();
    ASSERT_EQ(placed.GetSize(), 2u);
    EXPECT_TRUE(placed[0]->IsEnabled());
    EXPECT_FALSE(placed[1]->IsEnabled());
}

TEST_F(SwarmsModuleTest, UnknownNamesAreLoggedAndChangeNothing)
{
    struct Case {
        const char* pszCall;
        const char* pszLogged;
    };
    // The third row fails on the template name, so that is the name the log has to hold, not the
    // 'x' meant for the placed swarm.
    const Case cases[] = {
        {"lots.enableSwarm('nobody')", "nobody"},
        {"lots.disableSwarm('nobody')", "nobody"},
        {"lots.putSwarmAtPos('no such', 'x', float3(0, 0, 0))", "no such"},
    };
    scripttest::RunIn(m_ns, "lots = _swarms.create('flock.xml')\n");
    for (const Case& c : cases) {
        // A new capture for each call, otherwise the 'nobody' logged by the first row would
        // satisfy the second.
        testsupport::LogCapture log;
        scripttest::RunIn(m_ns, std::string(c.pszCall) + "\n");
        EXPECT_TRUE(log.Contains(c.pszLogged)) << c.pszCall;
        EXPECT_TRUE(CLots::GetLots().GetPlacedSwarms().IsEmpty()) << c.pszCall;
    }
}

TEST_F(SwarmsModuleTest, MissingFileIsLoggedAndTheRegistryStillAnswered)
{
    testsupport::LogCapture log;
    scripttest::RunIn(m_ns, "lots = _swarms.create('absent.xml')\n");
    // A failed load still gives the registry's one object, and a second failing call gives that
    // same object again.
    EXPECT_TRUE(Eval("isinstance(lots, _swarms.Lots) and lots is _swarms.create('absent.xml')"));
    EXPECT_TRUE(log.Contains("absent.xml"));
    ASSERT_NE(CLots::FindLots(), nullptr);
    EXPECT_TRUE(CLots::FindLots()->GetSwarmStorage().IsEmpty());
}

TEST_F(SwarmsModuleTest, DescriptionsOutsideTheSwarmsFolderAreRefused)
{
    // The refused names need a real, well-formed target: if the file were absent or broken, the
    // storage would stay empty without the folder check. For example, 'sub/../../outside.xml'
    // taken from the swarms folder resolves to this very file.
    m_dir.write("prog/gamedata/outside.xml", kFlock);
    const std::string absolute = m_dir.str() + "/prog/gamedata/outside.xml";
    for (const std::string& name : {std::string("..\\outside.xml"), std::string("../outside.xml"),
                                    std::string("sub/../../outside.xml"), absolute, std::string("/outside.xml"),
                                    std::string("C:\\outside.xml")}) {
        testsupport::LogCapture log;
        // The raw string prefix keeps the backslashes of the Windows-style names as they are.
        scripttest::RunIn(m_ns, "lots = _swarms.create(" + std::string("r'") + name + "')\n");
        EXPECT_TRUE(Eval("isinstance(lots, _swarms.Lots)")) << name;
        EXPECT_TRUE(log.Contains("outside the swarms folder")) << name;
        ASSERT_NE(CLots::FindLots(), nullptr);
        // The registry lives on through the loop, so a template let in by one name would also show
        // up for the names after it.
        EXPECT_TRUE(CLots::FindLots()->GetSwarmStorage().IsEmpty()) << name;
    }
    // A name with a folder below the swarms folder is read.
    m_dir.write("prog/gamedata/swarms/sea/gulls.xml", kFlock);
    scripttest::RunIn(m_ns, "_swarms.create('sea/gulls.xml')\n");
    // Exactly one template: the nested file was read and none of the refused names added theirs.
    EXPECT_EQ(CLots::GetLots().GetSwarmStorage().GetSize(), 1u);
}

TEST_F(SwarmsModuleTest, WrongArgumentsRaiseTypeError)
{
    scripttest::RunIn(m_ns, "lots = _swarms.create('flock.xml')\n");
    // Boost.Python can turn None into a null pointer for pointer parameters, so the None rows
    // check that a missing name is refused and not passed on. A plain tuple is likewise no
    // substitute for a float3.
    for (const char* pszCall : {"_swarms.create(None)", "_swarms.create(3)", "lots.enableSwarm(None)",
                                "lots.putSwarmAtPos('A', 'x', (1, 2, 3))", "lots.putSwarmAtPos('A', None, float3(0,0,0))"})
        EXPECT_TRUE(Eval(std::string("raises(TypeError, lambda: ") + pszCall + ")")) << pszCall;
    EXPECT_TRUE(CLots::GetLots().GetPlacedSwarms().IsEmpty());
}

TEST_F(SwarmsModuleTest, ReferencesKeptPastTheRegistrysReleaseReachNothing)
{
    scripttest::RunIn(m_ns, "lots = _swarms.create('flock.xml')\n"
                            "kept = _swarms.getLots()\n");
    // Released while the script still holds both kinds of reference, the object from create and
    // the one from getLots. The first then tests as false, and a call through the second raises
    // instead of reaching freed memory.
    ReleaseLots();
    EXPECT_TRUE(Eval("not lots"));
    EXPECT_TRUE(Eval("raises(TypeError, lambda: kept.enableSwarm('A'))"));
    EXPECT_TRUE(Eval("_swarms.getLots() is None"));
}

} // namespace
