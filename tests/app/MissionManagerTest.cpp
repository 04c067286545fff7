// Missions: creation with the "empty" fallback, the current mission and its
// root, owned scene objects, input blocks and the shared XML documents.
#include "app/Mission.h"
#include "app/MissionManager.h"
#include "app/MissionManagerScript.h"
#include "app/MissionResourceCache.h"
#include "app/seams/ClientSeams.h"
#include "config/InputSettings.h"
#include "config/FMIDeflection.h"
#include "config/FMIKey.h"
#include "config/Forum.h"
#include "core/XmlDocument.h"
#include "script/PythonInterpreter.h"
#include "script/PythonWrapperMap.h"
#include "script/SignalBridge.h"
#include "world/CAbstract3DObject.h"

#include "MissionFixture.h"

#include <Python.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using missiontest::FakeObject;
using missiontest::FakeSceneGraph;
using missiontest::Handle;

// These tests drive the process-wide mission manager through whole mission lifetimes on the scene
// graph, input and log that the fixture provides. A test writes a script with WriteMission, turns
// it into a mission with CMission::Create or CreateMissionForSwitch, installs it with SetMission
// and ends it with ReleaseCurrentMission. Missions are reference counted, so a RefPtr a test still
// holds changes what a release does, and several tests open a scope just to drop theirs first. A
// script's own functions and variables exist only after RunScript, which therefore comes before
// input, thinking or Eval.
class MissionManagerTest : public missiontest::MissionFixture {
protected:
    // Evaluates an expression in the mission's namespace and returns its repr.
    static std::string Eval(CMission& mission, const char* expression) {
        // The namespace serves as both globals and locals, so the expression sees the script's
        // top-level names. PyRun_String returns a new reference, which Steal takes over.
        PythonRef result = PythonRef::Steal(
            PyRun_String(expression, Py_eval_input, mission.GetScript().GetNamespace(), mission.GetScript().GetNamespace()));
        if (!result) {
            // Cleared so that a failing expression leaves no pending Python error behind for the
            // next call into the interpreter; the caller sees it as a mismatch with "<error>".
            PyErr_Clear();
            return "<error>";
        }
        PythonRef text = PythonRef::Steal(PyObject_Repr(result.Get()));
        // The UTF-8 buffer belongs to the text object, so the returned std::string copies it
        // before that object is let go.
        return PyUnicode_AsUTF8(text.Get());
    }
};

// Scripts reach the one manager and hear it drop the current mission.
TEST_F(MissionManagerTest, ScriptsReachTheManagerAndItsReleaseSignal) {
    // The module has to be registered before the script below imports it by this name.
    AddPythonModule("_common", &RegisterMissionManagerScript);
    CMissionManager& manager = CMissionManager::Instance();
    PythonRef ns = PythonRef::Steal(PyDict_New());
    // PyEval_GetBuiltins lends its reference and the dictionary takes its own, so nothing is
    // released here.
    PyDict_SetItemString(ns.Get(), "__builtins__", PyEval_GetBuiltins());
    // Runs statements, not an expression, in the one dictionary that all calls share, so names
    // made in one run are there in the next. A failing Python assert arrives here as an exception
    // and becomes a test failure without stopping the test.
    const auto run = [&ns](const char* code) {
        PythonRef result = PythonRef::Steal(PyRun_String(code, Py_file_input, ns.Get(), ns.Get()));
        if (!result)
            ADD_FAILURE() << FetchPythonErrorText().c_str();
    };
    run("import _common\n"
        "calls = []\n"
        "manager = _common.getMissionManager()\n"
        "assert type(manager).__name__ == 'MissionManager'\n"
        "manager.signalReleaseCurrentMission.connect(lambda: calls.append('released'))\n");
    // No mission was set in this test; the release signal is expected all the same.
    manager.ReleaseCurrentMission();
    run("assert calls == ['released'], calls\n");
}

// Objects released while a mission runs take classes the mission keeps, and
// script connections to process-wide signals end with the mission.
TEST_F(MissionManagerTest, TheMissionKeepsReleasedObjectClassesAndEndsWideScriptConnections) {
    ConnectMissionScriptServices();
    // Static, so the signal outlives the mission and can still be emitted after the release.
    static ScriptSignalVoid s_signalWide;
    MarkStaticScriptSignal(&s_signalWide);
    WriteMission("harbour", "");
    CMissionManager& manager = CMissionManager::Instance();
    PythonRef ns = PythonRef::Steal(PyDict_New());
    PyDict_SetItemString(ns.Get(), "__builtins__", PyEval_GetBuiltins());
    const auto run = [&ns](const char* code) {
        PythonRef result = PythonRef::Steal(PyRun_String(code, Py_file_input, ns.Get(), ns.Get()));
        if (!result)
            ADD_FAILURE() << FetchPythonErrorText().c_str();
    };
    {
        // The scope drops the test's reference, leaving the manager to end the mission. Were
        // pMission still alive at the release, the mission would go on holding the class that the
        // last script expects to be gone.
        RefPtr<CMission> pMission = CMission::Create("harbour");
        ASSERT_TRUE(pMission);
        ASSERT_TRUE(manager.SetMission(pMission));
        auto* pObject = new CAbstract3DObject();
        // The wrapper is taken while the object is alive and kept in the dictionary under "gone",
        // so the script can look at what it turns into after the Release below.
        boost::python::object wrapper = GetPythonWrapper(pObject);
        PyDict_SetItemString(ns.Get(), "gone", wrapper.ptr());
        // boost::python::ptr wraps the pointer without copying, so the script connects to this
        // very signal.
        PyDict_SetItemString(ns.Get(), "wide", boost::python::object(boost::python::ptr(&s_signalWide)).ptr());
        // Released while the mission is current, which is the case under test: the wrapper's new
        // class has to be taken over by that mission.
        pObject->Release();
    }
    // Only a weak reference to the class is kept and the wrapper is deleted, so if the class is
    // still there afterwards, something other than this script must be holding it.
    run("import weakref\n"
        "calls = []\n"
        "wide.connect(lambda: calls.append('wide'))\n"
        "assert not gone and type(gone).__name__ == 'ReleasedObjectWarner'\n"
        "kept = weakref.ref(type(gone))\n"
        "del gone, wide\n"
        "assert kept() is not None, 'the mission holds the class'\n");
    manager.ReleaseCurrentMission();
    // Emitted after the mission has ended; the lambda connected above must no longer hear it,
    // which the empty calls list proves.
    s_signalWide.emit();
    // A Python class refers to itself, through its method resolution order for one, so dropping
    // the last outside reference does not free it. It takes a run of the cycle collector before
    // the weak reference goes dead.
    run("import gc\n"
        "gc.collect()\n"
        "assert kept() is None, 'the class went with its mission'\n"
        "assert calls == [], calls\n");
    EXPECT_EQ(StaticScriptConnectionCount(), 0u);
}

// Create tries the named script first and then "empty", and returns null when both fail. Each
// failed load is logged as an Error, the final failure as Critical.
TEST_F(MissionManagerTest, AMissingScriptFallsBackToEmptyAndNeitherGivesNull) {
    WriteMission("empty", "");
    RefPtr<CMission> pMission = CMission::Create("no_such_mission");
    ASSERT_TRUE(pMission);
    // The mission carries the name of the script that was really loaded, not the one asked for.
    EXPECT_STREQ(pMission->GetName().c_str(), "empty");
    EXPECT_EQ(m_log.LevelOf("Unable to load mission script: 'no_such_mission'. Load 'empty' mission."), Logger::Error);
    pMission.Reset();

    std::filesystem::remove(DataPath("MISSIONS/empty.py"));
    EXPECT_FALSE(CMission::Create("no_such_mission"));
    // The same message now names "empty" itself, which shows that the fallback goes through the
    // ordinary load and fails there.
    EXPECT_EQ(m_log.LevelOf("Unable to load mission script: 'empty'. Load 'empty' mission."), Logger::Error);
    EXPECT_EQ(m_log.LevelOf("Can't load empty mission."), Logger::Critical);
}

// Neither "lost" nor "empty" exists here, so CreateMissionForSwitch goes one step further than
// Create and tries the menu.
TEST_F(MissionManagerTest, ASwitchWithoutAnyMissionFallsBackToTheMenuOrEndsCleanly) {
    WriteMission("menu", "");
    CMissionManager& manager = CMissionManager::Instance();
    RefPtr<CMission> pMission = manager.CreateMissionForSwitch("lost");
    ASSERT_TRUE(pMission);
    EXPECT_STREQ(pMission->GetName().c_str(), "menu");
    EXPECT_EQ(m_log.LevelOf("Mission 'lost' cannot be loaded; returning to the menu."), Logger::Critical);
    // Installs the menu, so that the refused switch below has a running mission to keep.
    EXPECT_TRUE(manager.SetMission(pMission));

    // With this file gone no candidate is left. The menu mission already running does not depend
    // on it any more.
    std::filesystem::remove(DataPath("MISSIONS/menu.py"));
    EXPECT_FALSE(manager.CreateMissionForSwitch("lost"));
    EXPECT_EQ(m_log.LevelOf("No mission can be loaded after 'lost'; the game ends."), Logger::Critical);
    // A null mission is refused with false and does not clear the manager; ReleaseCurrentMission
    // is the call that leaves it without one.
    EXPECT_FALSE(manager.SetMission(nullptr));
    EXPECT_EQ(manager.GetMission(), pMission) << "a refused switch keeps the running mission";
}

// A mission comes to own an object when a handle for it is requested. The order of those requests
// is also the order in which the objects are ended, which the expected events below rely on.
TEST_F(MissionManagerTest, AMissionOwnsTheObjectsItsScriptMadeAndEndsThemWithItself) {
    WriteMission("harbour", "");
    CMissionManager& manager = CMissionManager::Instance();
    // One root exists before there is any mission; the mission set below takes over this root and
    // makes none of its own.
    ASSERT_EQ(m_graph.events, std::vector<std::string>{"create CURRENT_SCENE"});
    ISceneRoot* pRoot = manager.GetSceneRoot();
    {
        // Held only inside this scope, so that the manager's release drops the last reference and
        // really ends the mission.
        RefPtr<CMission> pMission = CMission::Create("harbour");
        ASSERT_TRUE(pMission);
        ASSERT_TRUE(manager.SetMission(pMission));
        EXPECT_EQ(pMission->GetRoot(), pRoot);

        // The tree is boat with gun, buoy with flag, and wreck alone, all under the one root.
        FakeObject* pBoat = m_graph.AddRootChild(pRoot, "boat");
        FakeObject* pGun = FakeSceneGraph::AddChild(pBoat, "gun");
        FakeObject* pBuoy = m_graph.AddRootChild(pRoot, "buoy");
        FakeObject* pWreck = m_graph.AddRootChild(pRoot, "wreck");
        FakeObject* pFlag = FakeSceneGraph::AddChild(pBuoy, "flag");
        // Six requests with boat twice give five tracked objects. Boat comes before its child gun,
        // so gun has already ended with it when its turn comes and leaves no event. Flag comes
        // before its parent buoy, so it is still alive and gets a release of its own.
        for (FakeObject* p : {pBoat, pGun, pBoat, pWreck, pFlag, pBuoy})
            pMission->GetObjectHandle(Handle(p));
        EXPECT_EQ(pMission->GetTrackedObjectCount(), 5u) << "an object is owned once";

        m_graph.ReleaseObject(Handle(pWreck));   // ended by the game before the mission
    }
    // Forgets the events of the setup, so that the comparison below covers the mission's end
    // alone.
    m_graph.events.clear();
    int released = 0;
    sigc::connection c = manager.signalReleaseCurrentMission.connect([&] { ++released; });
    manager.ReleaseCurrentMission();
    // Parentless root children are detached by the root; objects under a
    // parent end through their own release; ended ones are skipped.
    EXPECT_EQ(m_graph.events, (std::vector<std::string>{"detach boat", "release flag", "detach buoy", "destroy root 1",
                                                         "create CURRENT_SCENE"}));
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(manager.HasMission());
    // The old root was destroyed with the mission and a new one made at once, so the manager has a
    // root even without a mission.
    EXPECT_NE(manager.GetSceneRoot(), nullptr);

    manager.ReleaseCurrentMission();
    EXPECT_EQ(released, 2) << "the signal comes also without a mission";
    // One root from the start and one made after the first release; the second release finds a
    // root in place and creates none.
    EXPECT_EQ(m_graph.created, 2) << "a root that still exists is kept";
}

// The objects of a mission that ends die while the manager says it is
// unloading (the map leaves no marker for them); before and after it does not.
TEST_F(MissionManagerTest, ObjectsEndingWithTheirMissionSeeItUnloading) {
    WriteMission("harbour", "");
    CMissionManager& manager = CMissionManager::Instance();
    // Takes the manager's unloading flag at the moment the gun is released. Its length also tells
    // how often the release signal came.
    std::vector<bool> seen;
    {
        RefPtr<CMission> pMission = CMission::Create("harbour");
        ASSERT_TRUE(manager.SetMission(pMission));
        FakeObject* pBoat = m_graph.AddRootChild(pMission->GetRoot(), "boat");
        FakeObject* pGun = FakeSceneGraph::AddChild(pBoat, "gun");
        // The mission tracks only the gun, which is a child and not a direct child of the root.
        pMission->GetObjectHandle(Handle(pGun));
        pGun->signalRelease.connect([&] { seen.push_back(manager.IsUnloading()); });
        EXPECT_FALSE(manager.IsUnloading());
    }
    manager.ReleaseCurrentMission();
    // Exactly one entry, and true: the gun was released once, while the flag was up.
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(manager.IsUnloading());
}

// A mission that outlives its release keeps the scene root until the next mission is set.
// SetMission then moves the root over and leaves the old mission with null, so the old one has
// nothing to destroy when it finally goes.
TEST_F(MissionManagerTest, AMissionHeldElsewhereHandsItsRootToTheNextOne) {
    WriteMission("first", "");
    WriteMission("second", "");
    CMissionManager& manager = CMissionManager::Instance();
    // This reference is held on purpose across the release, in contrast to the tests that drop
    // theirs in a scope.
    RefPtr<CMission> pFirst = CMission::Create("first");
    manager.SetMission(pFirst);
    ISceneRoot* pRoot = pFirst->GetRoot();
    manager.ReleaseCurrentMission();
    EXPECT_EQ(manager.GetSceneRoot(), pRoot) << "the held mission keeps its root";

    RefPtr<CMission> pSecond = CMission::Create("second");
    manager.SetMission(pSecond);
    EXPECT_EQ(pSecond->GetRoot(), pRoot);
    EXPECT_EQ(pFirst->GetRoot(), nullptr);
    // The old mission dies here, after its root was handed on; had it kept the pointer, it would
    // take the second mission's root down with it.
    pFirst.Reset();
    EXPECT_EQ(m_graph.roots.size(), 1u) << "the old mission destroys no root";
}

// SetMission points the shared statistics sink at the new mission's recorder, also when it
// replaces a mission directly, and the release sets the sink to null.
TEST_F(MissionManagerTest, VesselReportsGoToTheCurrentMissionsStatistics) {
    WriteMission("first", "");
    WriteMission("second", "");
    CMissionManager& manager = CMissionManager::Instance();
    RefPtr<CMission> pFirst = CMission::Create("first");
    ASSERT_TRUE(manager.SetMission(pFirst));
    EXPECT_EQ(IMissionStatsSink::GetCurrent(), &pFirst->GetStatistics());

    // The first mission is still held, so both recorders are alive at different addresses and the
    // comparison cannot succeed by a reused address.
    RefPtr<CMission> pSecond = CMission::Create("second");
    ASSERT_TRUE(manager.SetMission(pSecond));
    EXPECT_EQ(IMissionStatsSink::GetCurrent(), &pSecond->GetStatistics());

    // Released but held elsewhere: its recorder hears no more reports.
    manager.ReleaseCurrentMission();
    EXPECT_EQ(IMissionStatsSink::GetCurrent(), nullptr);
}

// Setting a mission registers the blocks named by the input list, and messages on their channels
// reach the script's processInput as (cmd, val, delta).
TEST_F(MissionManagerTest, InputBlocksAreReRegisteredAndTheirMessagesReachTheScript) {
    WriteMission("inputs", "seen = []\ndef processInput(cmd, val, delta):\n    seen.append((cmd, val, delta))\n");
    for (const char* name : {"Boat", "Camera", "Weapons"}) {
        INPUT_BLOCK& block = m_input.blocks[name];
        block.m_sName = name;
    }
    // The channels tie the blocks to the messages posted below. Camera gets none, because the list
    // of names does not mention it.
    m_input.blocks["Boat"].m_dwChannel = 0x101;
    m_input.blocks["Weapons"].m_dwChannel = 0x102;
    // Weapons is not registered yet, Boat already is, Missing has no block, and Boat comes twice.
    // The first mission therefore just appends Weapons to Camera and Boat.
    m_input.names = {"Weapons", "Boat", "Missing", "Boat"};
    m_input.registered = {&m_input.blocks["Camera"], &m_input.blocks["Boat"]};

    CMissionManager& manager = CMissionManager::Instance();
    RefPtr<CMission> pMission = CMission::Create("inputs");
    manager.SetMission(pMission);
    EXPECT_EQ(m_input.RegisteredNames(), (std::vector<std::string>{"Camera", "Boat", "Weapons"}));
    // The second mission takes the listed blocks out, leaving Camera, and adds them again in the
    // order of the list: Weapons, then Boat. Camera is not listed and stays where it was.
    manager.SetMission(CMission::Create("inputs"));
    EXPECT_EQ(m_input.RegisteredNames(), (std::vector<std::string>{"Camera", "Weapons", "Boat"}))
        << "detached, then attached again in load order";
    // Until here pMission still meant the first mission; the script must run in the one that is
    // current now.
    pMission = manager.GetMission();
    pMission->RunScript();

    Forum forum;
    forum.Post(0x101, FCOM_INPUT_KEY, new CFMIKey(0x80000001u, 1, 0.0f));
    forum.Post(0x101, FCOM_INPUT_KEY, new CFMIKey(7, 0, 0.0f));
    // Posted last but delivered first: the channels are read in the order the blocks are
    // registered, and Weapons now stands before Boat. Within Boat's channel the two keys keep the
    // order of posting.
    forum.Post(0x102, FCOM_INPUT_DEFLECTION, new CFMIDeflection(0xFFFFFFFFu, 0.5f, -0.25f, 0.0f));
    pMission->ProcessScriptInput();
    // Commands arrive unsigned, so 0xFFFFFFFF is 4294967295 and 0x80000001 is 2147483649, not
    // negative numbers. A key with value 1 gets delta 1, and one with value 0 gets delta -1.
    EXPECT_EQ(Eval(*pMission, "seen"), "[(4294967295, 0.5, -0.25), (2147483649, 1, 1), (7, 0, -1)]");
    pMission->ProcessScriptInput();
    EXPECT_EQ(Eval(*pMission, "len(seen)"), "3") << "messages are consumed once";
}

// The network game as the mission's input reaches it: the clicks counted.
class ClickCountingNetwork final : public NetworkSeam {
public:
    // Only counts, so the test can compare the number of calls with the keys it posted.
    void RespawnOnClick() override { ++clicks; }
    int clicks = 0;
};

// A fire key is used twice, for the script's processInput and for the respawn prompt, and neither
// use takes it from the other.
TEST_F(MissionManagerTest, AFirePressReadWithTheScriptsInputAlsoAnswersTheRespawnPrompt) {
    WriteMission("clicks", "seen = []\ndef processInput(cmd, val, delta):\n    seen.append(cmd)\n");
    INPUT_BLOCK& block = m_input.blocks["Boat"];
    block.m_sName = "Boat";
    block.m_dwChannel = 0x103;
    m_input.names = {"Boat"};
    ClickCountingNetwork network;
    // The seam keeps a pointer to this local object, so it has to be cleared again before the test
    // returns.
    ClientSeams::SetNetwork(&network);
    CMissionManager& manager = CMissionManager::Instance();
    manager.SetMission(CMission::Create("clicks"));
    RefPtr<CMission> pMission = manager.GetMission();
    pMission->RunScript();

    Forum forum;
    // Three keys are posted: reload pressed, fire pressed, fire let go. All of them reach the
    // script as 12003, 12000, 12000, but only the second may count as a click.
    forum.Post(0x103, FCOM_INPUT_KEY, new CFMIKey(InputSettings::IUK_WEAPON_RELOAD, 1, 0.0f));
    forum.Post(0x103, FCOM_INPUT_KEY, new CFMIKey(InputSettings::IUK_WEAPON_FIRE, 1, 0.0f));
    forum.Post(0x103, FCOM_INPUT_KEY, new CFMIKey(InputSettings::IUK_WEAPON_FIRE, 0, 0.0f));
    pMission->ProcessScriptInput();
    ClientSeams::SetNetwork(nullptr);
    EXPECT_EQ(Eval(*pMission, "seen"), "[12003, 12000, 12000]") << "the script still gets every key";
    EXPECT_EQ(network.clicks, 1) << "only the press";
}

// An XmlDocument for game data borrows the document from the current mission's cache and does not
// own it. Without a mission, or for a file in the user folder, it reads the file itself and owns
// the result.
TEST_F(MissionManagerTest, TheCurrentMissionSharesGameDataDocumentsButNotUserFiles) {
    WriteMission("docs", "");
    WriteData("objects/boat.xml", "<root><speed val=\"3\"/></root>");
    CMissionManager& manager = CMissionManager::Instance();
    {
        XmlDocument before("/objects/boat.xml", false);
        EXPECT_TRUE(before.OwnsDocument()) << "no mission: read from the file";
    }
    RefPtr<CMission> pMission = CMission::Create("docs");
    manager.SetMission(pMission);
    // From here on the manager's reference alone keeps the mission and its cache.
    pMission.Reset();
    // The checks below compare with this count, so documents the mission already holds do not
    // disturb them.
    const uint32_t nBefore = manager.GetMission()->GetResourceCache()->GetXmlCount();
    {
        XmlDocument first("/objects/boat.xml", false);
        XmlDocument second("/objects/boat.xml", false);
        EXPECT_FALSE(first.OwnsDocument());
        EXPECT_EQ(first.GetDocument(), second.GetDocument());
        EXPECT_EQ(second.ReadInt("speed"), 3);
    }
    // Two opens added one entry, and it is still there after both readers have gone.
    EXPECT_EQ(manager.GetMission()->GetResourceCache()->GetXmlCount(), nBefore + 1);

    const std::string userFile = std::string(GetUserFolderPath().c_str()) + "bindings.xml";
    // The file is written with 1 and then with 2; a cached document would still answer 1 in the
    // second round.
    for (const char* value : {"1", "2"}) {
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the document below reads it.
        std::ofstream(userFile) << "<root><key val=\"" << value << "\"/></root>";
        XmlDocument user(userFile.c_str(), false);
        EXPECT_TRUE(user.OwnsDocument());
        EXPECT_EQ(user.ReadInt("key"), std::atoi(value)) << "a saved user file is read again";
    }
    EXPECT_EQ(manager.GetMission()->GetResourceCache()->GetXmlCount(), nBefore + 1);
}

// Each Think binds the scene root once and calls the script's think once.
TEST_F(MissionManagerTest, ThinkBindsTheRootAndRunsTheScript) {
    WriteMission("ticks", "ticks = 0\ndef think():\n    global ticks\n    ticks += 1\n");
    CMissionManager& manager = CMissionManager::Instance();
    manager.SetMission(CMission::Create("ticks"));
    RefPtr<CMission> pMission = manager.GetMission();
    pMission->RunScript();
    // Counted from here, because setting the mission and running its script may have bound the
    // root already.
    const int nBinds = m_graph.binds;
    EXPECT_TRUE(pMission->Think());
    EXPECT_TRUE(pMission->Think());
    EXPECT_EQ(Eval(*pMission, "ticks"), "2");
    EXPECT_EQ(m_graph.binds, nBinds + 2);
}

TEST_F(MissionManagerTest, TheShippedHoldersRunWithoutErrors) {
    // For the length of this test the missions come from the repository, not from the folder the
    // fixture writes to.
    scripttest::ScopedProgramFolder repository(scripttest::RepositoryRoot());
    CMissionManager& manager = CMissionManager::Instance();
    for (const char* name : {"menu", "empty", "training/patrol"}) {
        RefPtr<CMission> pMission = manager.CreateMissionForSwitch(name);
        ASSERT_TRUE(pMission) << name;
        // CreateMissionForSwitch may answer with a fallback, so the name has to be checked to know
        // that this very script was loaded.
        EXPECT_STREQ(pMission->GetName().c_str(), name);
        // The next mission is created while the former one is still current, and the former is
        // released only then.
        manager.ReleaseCurrentMission();
        ASSERT_TRUE(manager.SetMission(pMission));
        pMission->RunScript();
        pMission->Think();
        pMission->ProcessScriptInput();
        // Fails when the briefing has no name, except for training/patrol, which is allowed to
        // have none.
        EXPECT_FALSE(pMission->GetBriefing().m_sName.IsEmpty() && std::string(name) != "training/patrol") << name;
    }
    // Covers the whole loop: no entry logged for any of the three missions may reach the Error
    // level.
    for (const scripttest::LogEntry& entry : m_log.Entries())
        EXPECT_LT(entry.level, Logger::Error) << entry.text;
}

} // namespace
