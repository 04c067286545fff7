// "_environment" over a temporary game-data tree: the scene's environment
// loaded and reloaded by name, the road's sea with its water effects, and
// islands, icebergs and bases made by registered creators.
#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "environment/CIceberg.h"
#include "environment/CIslandObject.h"
#include "environment/CEnvironmentSound.h"
#include "environment/EnvironmentObject.h"
#include "environment/EnvironmentServices.h"
#include "script/EnvironmentModule.h"
#include "script/PythonWrapperMap.h"
#include "scene/XMesh.h"
#include "water/WaterObject.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include "../environment/LandPieceSupport.h"
#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

// The loading screen's stage texts as the environment shows them.
struct RecordingStages : EnvironmentServices {
    // Each text is copied into a std::string, and empty texts are kept too, because the tests
    // count the blank line that follows a finished creation.
    void ShowLoadingStage(const StringA& sText) override { stages.emplace_back(sText.c_str()); }
    std::vector<std::string> stages;
};

// A global because the tracker is handed over as a plain function pointer and has no object to
// count in; SetUp sets it back to zero.
int g_nTracked = 0;
// Plays the mission that keeps script-made objects: it accepts whatever it is given, so g_nTracked
// tells how many creations got as far as being tracked.
bool TrackInMission(CAbstract3DObject*)
{
    ++g_nTracked;
    return true;
}

// A test kind: a plain interactive object, loaded and put under the root.
CAbstract3DObject* CreateTestObject(XmlDocument& doc)
{
    // The root returned by Current() is used directly, so a test that registers this creator calls
    // MakeRoot first.
    auto* pObject = new CAbstractInteractiveObject();
    pObject->LoadXml(doc);
    CRootObject::Current()->AttachChild(pObject);
    return pObject;
}
bp::object WrapTestObject(CAbstract3DObject* pObject)
{
    // The static_cast holds only because CreateTestObject makes exactly this type; the two
    // functions have to be registered as a pair.
    return GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pObject));
}

// Each test gets its own program folder, fresh file and dictionary services and an empty script
// namespace. No scene root is made here, so a test can also run the module without one; those that
// need a scene call MakeRoot. What SetUp changes is process-wide, and TearDown has to put it back
// for the tests that follow.
class EnvironmentModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripttest::StartPython();
        m_sOldProgramFolder = ProgramFolder;
        const std::filesystem::path data = m_dir.path() / "prog" / "gamedata";
        std::filesystem::create_directories(data);
        // The variable must name the build's output folder. Its environments supply the files that
        // no test writes, such as Ocean.xml, and they are copied so that tests can add files
        // beside them without touching the build.
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        std::filesystem::copy(built / "ENVIRONMENTS", data / "ENVIRONMENTS", std::filesystem::copy_options::recursive);
        // The folder is changed before the services are dropped, so that an instance made from
        // here on starts from the temporary tree and not from the folder of an earlier test.
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        CFileSystem::DestroyInstance();
        Gui::Dictionary::DestroyInstance();
        CWaterObject::SetCurrent(nullptr);
        // The frame values are shared by the whole process, so each test begins with an unbound
        // frame, a known real time and the logic flag set.
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.fRealTime = 100.0f;
        v.bInLogic = true;
        // Only the address is handed over, and m_stages dies with the fixture, so TearDown must
        // take it back.
        EnvironmentServices::Set(&m_stages);
        SetScriptObjectTracker(&TrackInMission);
        g_nTracked = 0;
        m_ns = bp::dict();
        // PyEval_GetBuiltins returns a borrowed reference; without borrowed() the handle would
        // later give up a reference it never owned.
        m_ns["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
        // One dictionary serves as both globals and locals, so names set by one Run, such as env
        // or isle, are still there in the next.
        bp::exec("import math, _environment as env\nfrom _common import float2\n", m_ns, m_ns);
    }
    void TearDown() override
    {
        // The script variables go first, so that wrappers of scene objects are let go while the
        // root and its children still exist.
        m_ns.attr("clear")();
        if (m_pRoot)
            m_pRoot->Release();
        // Creators are registered for the whole process; an empty one returns the kind to having
        // no builder, which the next test may count on.
        for (auto kind : {EnvironmentObjectKind::Island, EnvironmentObjectKind::Iceberg, EnvironmentObjectKind::Base})
            SetEnvironmentObjectCreator(kind, {});
        SetScriptObjectTracker(nullptr);
        EnvironmentServices::Set(nullptr);
        FrameValues& v = CurrentFrame();
        v.Unbind();
        v.bInLogic = false;
        v.fRealTime = FrameValues::kUnboundTime;
        CWaterObject::SetCurrent(nullptr);
        Gui::Dictionary::DestroyInstance();
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
    }
    // Call it at most once per test: m_pRoot keeps a single pointer, and that is the one TearDown
    // releases.
    CRootObject& MakeRoot()
    {
        m_pRoot = new CRootObject();
        m_pRoot->UpdateScene();
        return *m_pRoot;
    }
    // The path is relative to the game-data folder, so "ENVIRONMENTS/x.xml" lands beside the
    // copied files.
    void Write(const std::string& relative, const std::string& text) const
    {
        m_dir.write("prog/gamedata/" + relative, text);
    }
    // A Python exception, a failed assert included, becomes a test failure with its text and the
    // code that raised it. The failure is not fatal, so the C++ checks after the call still run.
    void Run(const std::string& code)
    {
        try {
            bp::exec(code.c_str(), m_ns, m_ns);
        } catch (const bp::error_already_set&) {
            ADD_FAILURE() << FetchPythonErrorText().c_str() << "\n" << code;
        }
    }
    // Looks at the root's direct children only. A child of another type casts to null and adds 0,
    // an environment adds 1. The root must have been made.
    uint32_t EnvironmentChildren() const
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
            n += dynamic_cast<CEnvironmentObject*>(m_pRoot->GetChild(i)) != nullptr;
        return n;
    }
    // Compares whole texts, so a stage that merely contains the wanted one is not counted.
    int Count(const std::string& stage) const
    {
        int n = 0;
        for (const std::string& s : m_stages.stages)
            n += s == stage;
        return n;
    }

    // Declared first and therefore destroyed last, after the members that may still refer to what
    // was loaded from it.
    testsupport::TempDir m_dir;
    StringA m_sOldProgramFolder;
    RecordingStages m_stages;
    bp::object m_ns;
    CRootObject* m_pRoot = nullptr;
};

// The environment is one object for the life of the scene: a second set() changes its contents and
// not its address, so pointers held by the root and the frame stay good.
TEST_F(EnvironmentModuleTest, SetMakesOneEnvironmentAndReloadsItInPlace)
{
    // The two files differ in looking distance, 1000 against 2000, so the value read back tells
    // which of them is loaded.
    Write("ENVIRONMENTS/Calm.xml", R"(<root><dx9c><fog_size><x val="1000" /></fog_size></dx9c></root>)");
    Write("ENVIRONMENTS/Rough.xml",
          R"(<root><dx9c><behaviour val="4" /><fog_size><x val="2000" /></fog_size><sea /></dx9c></root>)");
    CRootObject& root = MakeRoot();
    scripttest::LevelLog log;
    // The empty name counts for nothing: after it and Calm.xml the log holds one completed load
    // and the root has one environment.
    Run("env.set('')\n"
        "env.set('Calm.xml')\n"
        "assert env.getMaxLookingDistance() == 1000.0\n");
    EXPECT_EQ(log.LevelOf("Environment : loading started..."), 2);
    EXPECT_EQ(log.Count("Environment : loading complete"), 1);
    auto* pFirst = dynamic_cast<CEnvironmentObject*>(root.GetEnvironment());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetRootObject(), &root);
    EXPECT_EQ(CurrentFrame().pEnvironment, pFirst);
    EXPECT_EQ(EnvironmentChildren(), 1u);
    Run("env.set('Rough.xml')\n"
        "assert env.getMaxLookingDistance() == 2000.0\n");
    // Same address and still one child: the reload neither replaced the object nor put a second
    // one beside it.
    EXPECT_EQ(root.GetEnvironment(), pFirst);
    EXPECT_EQ(EnvironmentChildren(), 1u);
    // The load initialises once and the reload once more.
    EXPECT_EQ(Count("Initializing Sea..."), 2);
    EXPECT_EQ(log.Count("Environment : loading complete"), 2);

    // A file that cannot be read still reloads, and says it failed.
    Run("env.set('Missing.xml')\n");
    EXPECT_EQ(log.LevelOf("Environment : loading of '/ENVIRONMENTS/Missing.xml' failed"), 4);
    // Still the 2 of before: a failed load does not report completion, though the environment
    // stays in the scene.
    EXPECT_EQ(log.Count("Environment : loading complete"), 2);
    EXPECT_EQ(EnvironmentChildren(), 1u);
}

TEST_F(EnvironmentModuleTest, TheLandOfACoastIsTheScriptsLandObject)
{
    // One ground triangle in a piece of the coast's land.
    XMesh piece;
    XLevel& level = *piece.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    // The corners are (0, 0), (0, 50) and (50, 0) in x and z, all at height 5, so the ground is
    // flat and covers the points where x + z is at most 50.
    level.m_aSubsets.Add(landtest::LandTriangles("TOP", {{0, 5, 0, 0, 0}, {0, 5, 50, 0, 1}, {50, 5, 0, 1, 0}}));
    // The empty file is written first so that the folder LAND/Coast is there when the mesh is
    // saved over it.
    Write("LAND/Coast/1.vq", "");
    ASSERT_TRUE(piece.SaveToFile(StringA((m_dir.str() + "/prog/gamedata/LAND/Coast/1.vq").c_str())));
    // 256 is the behaviour value that switches the land on; Bare.xml below has 0 and so no land.
    Write("ENVIRONMENTS/Coast.xml", R"(<root><dx9c><behaviour val="256" /><land>
        <subsets><mesh_name>LAND/Coast/1.vq</mesh_name></subsets></land></dx9c></root>)");
    Write("ENVIRONMENTS/Bare.xml", R"(<root><dx9c><behaviour val="0" /></dx9c></root>)");
    MakeRoot();
    // getLand() gives a LandObject even when there is no land, so scripts have to ask hasLand() to
    // tell the cases apart. The slice of __mro__ leaves only Boost.Python's own base and object,
    // and "is" checks that repeated calls return the same Python object.
    Run("env.set('Bare.xml')\n"
        "assert env.hasLand() is False\n"
        "assert type(env.getLand()).__name__ == 'LandObject'\n"
        "assert [c.__name__ for c in env.LandObject.__mro__[1:]] == ['instance', 'object'], 'no base'\n"
        "env.set('Coast.xml')\n"
        "assert env.hasLand() is True\n"
        "land = env.getLand()\n"
        "assert land is env.getLand()\n");
    EXPECT_GE(Count("Initializing Land..."), 1);
    auto* pEnvironment = dynamic_cast<CEnvironmentObject*>(m_pRoot->GetEnvironment());
    ASSERT_NE(pEnvironment, nullptr);
    // The camera policies read the ground through the environment.
    EXPECT_FLOAT_EQ(pEnvironment->GetLandHeight(10, 10), 5.0f);
    // (10, 10) lies on the triangle, as 20 is less than 50, and gives 5; (100, 100) lies off it,
    // and there the height falls back to the floor.
    EXPECT_EQ(pEnvironment->GetLandHeight(100, 100), pEnvironment->GetFloorHeight());
    float3 vcCentre;
    float fRadius = 0.0f;
    // The coast has one piece, so index 0 has a box, while index 1 is past the end and is answered
    // with false.
    ASSERT_TRUE(pEnvironment->GetLandBox(0, vcCentre, fRadius));
    EXPECT_FALSE(pEnvironment->GetLandBox(1, vcCentre, fRadius));
}

// Here the failed file is the first one asked for, so nothing loaded earlier can supply the
// values: the environment is built all the same, and its looking distance reads 40001.
TEST_F(EnvironmentModuleTest, AMissingFileStillMakesTheEnvironment)
{
    CRootObject& root = MakeRoot();
    scripttest::LevelLog log;
    Run("env.set('Nowhere.xml')\n"
        "assert env.getMaxLookingDistance() == 40001.0\n");
    EXPECT_EQ(log.LevelOf("loading of '/ENVIRONMENTS/Nowhere.xml' failed"), 4);
    EXPECT_EQ(log.Count("Environment : loading complete"), 0);
    EXPECT_NE(root.GetEnvironment(), nullptr);
    EXPECT_EQ(EnvironmentChildren(), 1u);
}

// The behaviour is refused as a whole, not trimmed to its known bits: 65792 is 65536 + 256, so it
// includes the land bit, yet the land stays off because of the other one. -1 likewise has the land
// bit set among all the rest.
TEST_F(EnvironmentModuleTest, AFileOfAnotherKindOrABehaviourOfUnknownBitsIsRefused)
{
    // Each file would switch the land on; each is refused with a line naming
    // the file and what is wrong, and the environment is built without land.
    const struct {
        // Used twice: as the name given to env.set() and as the text the log has to mention.
        const char* pszFile;
        const char* pszText;
        // The part of the log line that gives the reason; it is matched as a fragment, as the line
        // also names the file.
        const char* pszSaid;
    } cases[] = {
        {"Renamed.xml", R"(<rot><dx9c><behaviour val="256" /><fog_size><x val="1000" /></fog_size></dx9c></rot>)",
         "has the root element 'rot' where 'root' is expected"},
        {"Capital.xml", R"(<Root><dx9c><behaviour val="256" /></dx9c></Root>)",
         "has the root element 'Root' where 'root' is expected"},
        {"Bare.xml", R"(<dx9c><behaviour val="256" /></dx9c>)", "has the root element 'dx9c' where 'root' is expected"},
        {"Negative.xml", R"(<root><dx9c><behaviour val="-1" /></dx9c></root>)", "Refused '-1' for 'behaviour' in '"},
        {"Unknown.xml", R"(<root><dx9c><behaviour val="65792" /></dx9c></root>)",
         "Refused '65792' for 'behaviour' in '"},
    };
    MakeRoot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszFile);
        Write(std::string("ENVIRONMENTS/") + c.pszFile, c.pszText);
        // A new log for each case, so that a line from the previous file cannot satisfy this one.
        scripttest::LevelLog log;
        // The name goes in as a variable, so the script text is the same for each case and needs
        // no quoting.
        m_ns["name"] = c.pszFile;
        Run("env.set(name)\n"
            "assert env.hasLand() is False\n");
        const int nLevel = log.LevelOf(c.pszSaid);
        EXPECT_EQ(nLevel, 4) << c.pszSaid;
        EXPECT_NE(log.LevelOf(std::string("ENVIRONMENTS/") + c.pszFile), -1) << "the file is named";
    }
    // Only Renamed.xml carries the distance 1000, under its wrong root element, so reading 1000
    // here would mean that its contents had been taken in.
    Run("assert env.getMaxLookingDistance() != 1000.0, 'nothing of a foreign file is read'\n");
}

// MakeRoot is deliberately not called. The functions log the reason and return 0.0, False or None
// instead of raising, so a script runs on without a scene.
TEST_F(EnvironmentModuleTest, WithoutARootOrEnvironmentTheFunctionsDoNothing)
{
    scripttest::LevelLog log;
    Run("env.set('Ocean.xml')\n"
        "assert env.getMaxLookingDistance() == 0.0\n"
        "env.playWaterEffect('splash', float2(0, 0))\n"
        "env.enableSeaSound(True)\n"
        "env.enableWindSound(False)\n"
        "assert env.hasLand() is False\n"
        "assert env.getLand() is None\n"
        "assert env.createIsland('') is None\n");
    EXPECT_EQ(log.LevelOf("set: no scene root is bound"), 4);
    EXPECT_EQ(log.LevelOf("getMaxLookingDistance: the scene has no environment"), 4);
    EXPECT_EQ(log.LevelOf("playWaterEffect: the scene has no environment"), 4);
    EXPECT_EQ(log.LevelOf("enableSeaSound: the scene has no environment"), 4);
    EXPECT_EQ(log.LevelOf("enableWindSound: the scene has no environment"), 4);
    EXPECT_EQ(log.Count("Environment : loading complete"), 0);
    EXPECT_TRUE(m_stages.stages.empty());
    // The else branch is what makes this a test: without it a LandObject that could be constructed
    // would pass unnoticed.
    Run("try:\n"
        "    env.LandObject()\n"
        "except RuntimeError:\n"
        "    pass\n"
        "else:\n"
        "    raise AssertionError('LandObject was constructed')\n");
}

TEST_F(EnvironmentModuleTest, TheRoadsSeaIsCurrentAndPlaysEffects)
{
    MakeRoot();
    Run("env.set('Ocean.xml')\n"
        "assert env.getMaxLookingDistance() == 12000.0\n");
    auto* pEnvironment = dynamic_cast<CEnvironmentObject*>(m_pRoot->GetEnvironment());
    ASSERT_NE(pEnvironment, nullptr);
    CWaterObject* pSea = pEnvironment->GetSea();
    ASSERT_TRUE(pSea->IsInitializedFlag());
    // SetUp cleared the current water, so it was the load that made this sea current.
    EXPECT_EQ(CWaterObject::GetCurrent(), pSea);

    // The arguments are the name, position, scale, start and duration.
    Run("env.playWaterEffect('splash', float2(10, 20), float2(2, 3), -1.0, 0.5)\n");
    ASSERT_EQ(pSea->m_lstRunningEffects.GetSize(), 1u);
    const WATER_EFFECT& effect = *pSea->m_lstRunningEffects.begin();
    EXPECT_EQ(effect.vcPos.x, 10.0f);
    // The script gives two scale numbers and the effect has three: (2, 3) becomes x 2, y 3 and z
    // 2, with the first one used again for z.
    EXPECT_EQ(effect.vcScale.x, 2.0f);
    EXPECT_EQ(effect.vcScale.y, 3.0f);
    EXPECT_EQ(effect.vcScale.z, 2.0f);
    // A negative start is now.
    EXPECT_EQ(effect.fCreationTime, CurrentFrame().fGameTime);
    EXPECT_EQ(effect.duration, 0.5f);
    // The first call relies on the defaults and adds an effect; the second names an unknown effect
    // and adds none without raising. 1 + 1 + 0 gives the 2 expected below.
    Run("env.playWaterEffect('splash', float2(0, 0))\n"
        "env.playWaterEffect('no such effect', float2(0, 0), float2(1, 1), 2.0)\n");
    EXPECT_EQ(pSea->m_lstRunningEffects.GetSize(), 2u);
    // Each tuple puts a NaN or an infinity in a different argument: position, scale, start,
    // duration. Building the float2 is outside the try, so it must succeed, and the ValueError has
    // to come from playWaterEffect before an effect is added.
    Run("for args in ((float2(math.nan, 0),), (float2(0, 0), float2(math.inf, 1)),\n"
        "             (float2(0, 0), float2(1, 1), math.nan), (float2(0, 0), float2(1, 1), 0.0, -math.inf)):\n"
        "    try:\n"
        "        env.playWaterEffect('splash', *args)\n"
        "    except ValueError:\n"
        "        pass\n"
        "    else:\n"
        "        raise AssertionError(args)\n");
    EXPECT_EQ(pSea->m_lstRunningEffects.GetSize(), 2u);
}

// The road's sea has its ambient sound: the scripts switch the sea and the
// wind off and on again; without an environment the switches only say so.
TEST_F(EnvironmentModuleTest, ScriptsSwitchTheSeaAndWindSounds)
{
    MakeRoot();
    Run("env.set('Ocean.xml')\n");
    auto* pEnvironment = dynamic_cast<CEnvironmentObject*>(m_pRoot->GetEnvironment());
    ASSERT_NE(pEnvironment, nullptr);
    const CEnvironmentSound& sound = *pEnvironment->GetSound();
    // The state is compared through this mask, so that other bits it may hold do not matter.
    const uint32_t dwBoth = CEnvironmentSound::SeaOn | CEnvironmentSound::WindOn;
    EXPECT_EQ(sound.GetState() & dwBoth, dwBoth);
    Run("env.enableSeaSound(False)\n");
    EXPECT_EQ(sound.GetState() & dwBoth, uint32_t(CEnvironmentSound::WindOn));
    EXPECT_EQ(sound.sound_sea.GetParent(), nullptr) << "the sea goes with the sea sound switched off";
    Run("env.enableWindSound(False)\n");
    EXPECT_EQ(sound.GetState() & dwBoth, 0u);
    Run("env.enableSeaSound(True)\n"
        "env.enableWindSound(True)\n");
    EXPECT_EQ(sound.GetState() & dwBoth, dwBoth);
    // Switching the sound on again puts it back under the root, which undoes the detachment
    // checked above.
    EXPECT_EQ(sound.sound_sea.GetParent(), m_pRoot);
}

TEST_F(EnvironmentModuleTest, CreatorsMakeTrackAndNameTheirObjects)
{
    MakeRoot();
    Write("ENVIRONMENTS/ISLANDS/f/x.xml", "<root><name>Isle</name></root>");
    Write("ENVIRONMENTS/b.xml", "<root />");
    // The iceberg kind is left without a creator on purpose; the createIceberg step further down
    // depends on it.
    SetEnvironmentObjectCreator(EnvironmentObjectKind::Island, {&CreateTestObject, &WrapTestObject});
    SetEnvironmentObjectCreator(EnvironmentObjectKind::Base, {&CreateTestObject, &WrapTestObject});
    scripttest::LevelLog log;
    // Four backslashes here are two in the Python source and one in the name, f\x.xml. It still
    // finds the file written as f/x.xml, and the log repeats the name as the script gave it.
    Run("isle = env.createIsland('f\\\\x.xml')\n"
        "assert type(isle).__name__ == 'InteractiveObject'\n");
    // Fatal, because the lines below index the list. The first text shows the folder part of the
    // name, "f", and the empty second one clears it after the creation.
    ASSERT_EQ(m_stages.stages.size(), 2u);
    EXPECT_EQ(m_stages.stages[0], "Loading island object: f...");
    EXPECT_EQ(m_stages.stages[1], "");
    EXPECT_EQ(log.LevelOf("Create island in script - 'f\\x.xml'"), 2);
    EXPECT_EQ(g_nTracked, 1);

    // A missing file: None, no creation, the loading line stays.
    m_stages.stages.clear();
    // With no folder in the name, the loading line shows the file name itself. No blank text
    // follows, since the call ends before the creation.
    Run("assert env.createIsland('x.xml') is None\n");
    ASSERT_EQ(m_stages.stages.size(), 1u);
    EXPECT_EQ(m_stages.stages[0], "Loading island object: x.xml...");
    EXPECT_EQ(log.Count("Create island in script"), 1);
    EXPECT_EQ(g_nTracked, 1);

    // A base shows no loading line.
    m_stages.stages.clear();
    // The base is read from ENVIRONMENTS itself, while islands come from its ISLANDS folder. The
    // stage is still set twice, both times to an empty text.
    Run("assert env.createBase('b.xml') is not None\n");
    EXPECT_EQ(m_stages.stages, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(log.LevelOf("Create base in script - 'b.xml'"), 2);

    // A kind nobody builds yet.
    Run("assert env.createIceberg('b.xml') is None\n");
    EXPECT_EQ(log.LevelOf("createIceberg: no iceberg can be built yet ('b.xml')"), 4);

    // Without a mission the object is made and not tracked.
    SetScriptObjectTracker(nullptr);
    Run("assert env.createIsland('f/x.xml') is not None\n");
    EXPECT_EQ(log.LevelOf("createIsland: no mission keeps 'f/x.xml'"), 4);
}

// The game's island creator: the shipped rock as the class "Island", in the
// scene under the root, its radius from its file and no shore base on it.
TEST_F(EnvironmentModuleTest, IslandsAreMadeFromTheirFilesAsTheIslandClass)
{
    CRootObject& root = MakeRoot();
    SetEnvironmentObjectCreator(EnvironmentObjectKind::Island, IslandObjectCreator());
    scripttest::LevelLog log;
    Run("isle = env.createIsland('Rock.xml')\n"
        "assert type(isle).__name__ == 'Island', type(isle).__name__\n"
        "assert isle.getXmlBoundingRadius() == 220.0\n"
        "assert isle.getBase() is None\n"
        "assert isle.getMaxHeight() > 0.0\n");
    EXPECT_EQ(log.LevelOf("Create island in script - 'Rock.xml'"), 2);
    // No environment is set in this test, so the island is the root's only child and can be taken
    // by index 0.
    ASSERT_EQ(root.GetChildCount(), 1u);
    EXPECT_NE(dynamic_cast<CIslandObject*>(root.GetChild(0)), nullptr);
    EXPECT_EQ(g_nTracked, 1);
    // An island described without a mesh has no height at all.
    Write("ENVIRONMENTS/ISLANDS/Bare.xml", "<root><bounding_radius val=\"50\"/></root>");
    Run("bare = env.createIsland('Bare.xml')\n"
        "assert bare is not None\n"
        "assert bare.getMaxHeight() == 0.0, bare.getMaxHeight()\n");
}

// The game's iceberg creator: the shipped ice as the class "Iceberg", in
// the scene under the root with its radius from its file.
TEST_F(EnvironmentModuleTest, IcebergsAreMadeFromTheirFilesAsTheIcebergClass)
{
    CRootObject& root = MakeRoot();
    SetEnvironmentObjectCreator(EnvironmentObjectKind::Iceberg, IcebergObjectCreator());
    scripttest::LevelLog log;
    Run("ice = env.createIceberg('Iceberg.xml')\n"
        "assert type(ice).__name__ == 'Iceberg', type(ice).__name__\n"
        "assert ice.getXmlBoundingRadius() == 45.0\n");
    EXPECT_EQ(log.LevelOf("Create iceberg in script - 'Iceberg.xml'"), 2);
    // As with the island, there is no environment in the scene, so child 0 can only be the
    // iceberg.
    ASSERT_EQ(root.GetChildCount(), 1u);
    EXPECT_NE(dynamic_cast<CIceberg*>(root.GetChild(0)), nullptr);
    EXPECT_EQ(g_nTracked, 1);
}

// Neither file exists, so each call leaves just its loading line. The island's translation asks
// for more than the one string at hand and is dropped: the untranslated text is shown with its %s
// unfilled. The iceberg's has exactly one %s and is filled in; for "/d.xml" the part before the
// first slash is empty, which gives "Ice of ".
TEST_F(EnvironmentModuleTest, ALoadingLineIsAFormatOnlyWithExactlyOneString)
{
    MakeRoot();
    Write("LOCALE/en/dictionary.xml", R"(<?xml version="1.0"?>
<dictionary>
	<record><id>Loading island object: %s...</id><value>Island %s %s %n</value></record>
	<record><id>Loading iceberg object: %s...</id><value>Ice of %s</value></record>
</dictionary>
)");
    // Dropped so that the next lookup reads the dictionary just written, even if an instance was
    // made before the file existed.
    Gui::Dictionary::DestroyInstance();
    Run("env.createIsland('a/b/c.xml')\n"
        "env.createIceberg('/d.xml')\n");
    ASSERT_EQ(m_stages.stages.size(), 2u);
    EXPECT_EQ(m_stages.stages[0], "Loading island object: %s...");
    EXPECT_EQ(m_stages.stages[1], "Ice of ");
}

} // namespace
