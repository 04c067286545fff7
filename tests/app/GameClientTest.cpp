// The game client headless: first frame, mission loading, switching and
// restarting, the client's own commands, the GUI key queues and its
// construction and destruction orders.
#include "config/InputSettings.h"
#include "ClientFixture.h"

#include "app/Multithreading/SingleThreadedFrameScheduler.h"
#include "config/FrameValues.h"
#include "app/Mission.h"
#include "app/MissionStatsScript.h"
#include "config/FMIKey.h"
#include "config/Forum.h"
#include "config/ITrigger.h"
#include "config/InputNames.h"
#include "config/InputSystem.h"
#include "core/State.h"
#include "platform/window/Messages.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/CameraPolicyInput.h"
#include "water/WaterTrackPresetManager.h"

#include "script/SignalBridge.h"

#include "../script/PythonTestSupport.h"
#include "GameDataFolder.h"

#include <boost/python.hpp>

#include <ctime>
#include <filesystem>
#include <thread>

namespace clienttest {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;
using GameClientTest = ClientFixture;

// Gives the position of the first match, or calls.size() when the call was not made, so comparing
// the result with the size tells whether it happened.
size_t IndexOf(const Calls& calls, const std::string& sCall) {
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), sCall) - calls.begin());
}

TEST_F(GameClientTest, HeadlessClientRunsAHundredFramesOfItsMission) {
    Start();
    RunFrames(100);
    TestMission* pMission = m_seams.host.Mission(0);
    // The frame that loads the mission also runs its think, hence 100 and not 99.
    EXPECT_EQ(pMission->m_nThinks, 100);
    EXPECT_EQ(pMission->GetKind(), IMission::Menu);
    EXPECT_FALSE(m_pClient->IsMissionLoading());
    EXPECT_FALSE(m_pClient->IsFirstFramePending());
    EXPECT_FALSE(m_pClient->IsInLogic());
    EXPECT_EQ(m_pClient->GetFrameRate().GetTotalFrames(), 100);
}

TEST_F(GameClientTest, InputReachesTheMissionOnceTheGuiIsReadyOrWhenThereIsNone) {
    // Input is held back only by a GUI that is registered and not yet ready. With none registered
    // there is nothing to wait for, so the mission gets its input.
    const struct {
        const char* name;
        bool registered;
        bool ready;
        bool reaches;
    } cases[] = {{"ready GUI", true, true, true}, {"GUI not ready", true, false, false}, {"no GUI", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        m_pClient->SetFrameScheduler(
            std::make_unique<MultithreadingFramework::SingleThreadedFrameScheduler>(m_pClient.get()));
        RunFrames(2); // the first frame loads the menu mission
        // Readiness is changed after the mission has loaded, so the case's condition applies to
        // the one measured frame and not to start-up.
        m_seams.gui.m_bReady = c.ready;
        if (!c.registered)
            ClientSeams::SetGui(nullptr);
        const Calls calls = RunFrames(1);
        EXPECT_EQ(IndexOf(calls, "mission.input") < calls.size(), c.reaches);
        // The GUI is registered again before the client goes, because the client's destructor
        // calls it.
        ClientSeams::SetGui(&m_seams.gui);
        m_pClient.reset();
    }
}

TEST_F(GameClientTest, AKeyOnTheMissionsBindingsReachesItsScriptWithNoGuiRegistered) {
    scripttest::StartPython();
    testsupport::GameDataFolder data;
    // KORVANE_BIN has to name the built program's folder, which holds the shipped gamedata. The
    // copy puts the shipped bindings into the test's own data folder.
    fs::copy_file(fs::path(std::getenv("KORVANE_BIN")) / "gamedata" / "settings_input.xml",
                  data.GameData() / "settings_input.xml");
    // The script records every call as a tuple, so the test can see how often it was called as
    // well as with what.
    data.Write("MISSIONS/keys.py", "seen = []\ndef processInput(cmd, val, delta):\n    seen.append((cmd, val, delta))\n");
    RefPtr<CMission> pMission;
    // Replaces the recording mission by a real CMission, which runs the Python script. The local
    // reference is captured so that the test can reach the script's namespace later; it has to
    // outlive the client's use of the factory.
    m_seams.host.m_makeMission = [&pMission](const StringA& sName) {
        pMission = CMission::Create(sName);
        return RefPtr<IMission>(pMission);
    };
    INITIAL_PARAMS params = TestParams();
    params.auto_mission = "keys";
    Start(params);
    m_pClient->SetFrameScheduler(
        std::make_unique<MultithreadingFramework::SingleThreadedFrameScheduler>(m_pClient.get()));
    RunFrames(1);
    ASSERT_TRUE(pMission);
    ClientSeams::SetGui(nullptr);
    const INPUT_BLOCK* pNaval = m_pClient->GetInputSettings().FindBlock("naval");
    ASSERT_NE(pNaval, nullptr);
    // The message is posted straight to the channel of the naval block, so the test needs no
    // device and no key code, only the command.
    Forum::Instance()->Post(pNaval->m_dwChannel, FCOM_INPUT_KEY,
                            new CFMIKey(InputSettings::IUK_WEAPON_LAUNCH_TORPEDO, 1, 0.0f));
    RunFrames(1);
    ClientSeams::SetGui(&m_seams.gui);
    PyObject* pSeen = PyDict_GetItemString(pMission->GetScript().GetNamespace(), "seen");
    ASSERT_NE(pSeen, nullptr);
    PythonRef text = PythonRef::Steal(PyObject_Repr(pSeen));
    // One tuple means one call: the command did not reach the script twice. Its first value,
    // 12004, is the number of the launch command.
    EXPECT_STREQ(PyUnicode_AsUTF8(text.Get()), "[(12004, 1, 1)]");
    m_pClient.reset();
    pMission.Reset();
}

// The shipped camera keys reach the tactical view through the client's
// bindings, each key bound to that command alone.
TEST_F(GameClientTest, ShippedCameraKeysReachThePolicies) {
    testsupport::GameDataFolder data;
    fs::copy_file(fs::path(std::getenv("KORVANE_BIN")) / "gamedata" / "settings_input.xml",
                  data.GameData() / "settings_input.xml");
    // A pair of -1 means no key is bound. That is the state without a client, and the last check
    // of the test expects it again once the client has been destroyed.
    EXPECT_EQ(PolicyCommandKeys::Get(CCameraPolicy_Tactic::kCmdForward), std::make_pair(-1, -1));
    Start();
    const INPUT_BLOCK* pCamera = m_pClient->GetInputSettings().FindBlock("camera");
    ASSERT_NE(pCamera, nullptr);
    // Each command is listed with its first and second key. A null second name stands for no
    // second key and is compared with -1.
    const std::pair<uint32_t, std::pair<const char*, const char*>> expected[] = {
        {CCameraPolicy_Tactic::kCmdForward, {"IK_I", "IK_NUMPAD8"}},
        {CCameraPolicy_Tactic::kCmdBack, {"IK_K", "IK_NUMPAD2"}},
        {CCameraPolicy_Tactic::kCmdLeft, {"IK_J", "IK_NUMPAD4"}},
        {CCameraPolicy_Tactic::kCmdRight, {"IK_L", "IK_NUMPAD6"}},
        {CCameraPolicy_Tactic::kCmdFast, {"IK_LSHIFT", nullptr}},
        {CCameraPolicy_Tactic::kCmdSlow, {"IK_LCONTROL", nullptr}}};
    for (const auto& [dwCommand, names] : expected) {
        const auto keys = PolicyCommandKeys::Get(dwCommand);
        EXPECT_EQ(keys.first, InputKeyCode(names.first)) << dwCommand;
        EXPECT_EQ(keys.second, names.second ? InputKeyCode(names.second) : -1) << dwCommand;
        // Looks through the blocks for another command on the same first key. For forward, no
        // other command in any block may have IK_I as its first or second key; a shared key would
        // trigger two actions at once.
        for (const INPUT_BLOCK& block : m_pClient->GetInputSettings().input_setting.input_block) {
            for (const INPUT_KEY& key : block.m_aKey) {
                if (key.m_dwCommand != dwCommand) {
                    EXPECT_TRUE(key.m_nKey1 != keys.first && key.m_nKey2 != keys.first) << key.m_dwCommand;
                }
            }
        }
    }
    m_pClient.reset();
    EXPECT_EQ(PolicyCommandKeys::Get(CCameraPolicy_Tactic::kCmdForward), std::make_pair(-1, -1));
}

TEST_F(GameClientTest, TriggersReadTheBoundRootsGameTimeWhileTheClientRuns) {
    // Without a client there is no root to take a time from, and the trigger time is -1. The same
    // value must return after the client is destroyed, or triggers would go on reading a clock
    // that is gone.
    EXPECT_EQ(ITrigger::GetGameTime(), -1.0f);
    Start();
    RunFrames(10);
    ASSERT_NE(CurrentFrame().pRoot, nullptr);
    EXPECT_GT(CurrentFrame().fGameTime, 0.0f);
    // Exact comparison is right here, since the trigger hands out the frame's own value and
    // computes nothing.
    EXPECT_EQ(ITrigger::GetGameTime(), CurrentFrame().fGameTime);
    m_pClient.reset();
    EXPECT_EQ(ITrigger::GetGameTime(), -1.0f);
}

// A running mission's input blocks belong to the old bindings record: they
// leave the input system before it is replaced, whatever the flag.
// A signal emitted on a worker task queues its script call; the next mission
// step runs it on the main thread, before the missions think.
TEST_F(GameClientTest, ScriptCallsQueuedOnAWorkerThreadRunInTheNextMissionStep) {
    // Python has to run before the signal is wrapped and the list is made, as both need the
    // interpreter.
    scripttest::StartPython();
    Start();
    RunFrames(1);
    ScriptSignalInt signal;
    boost::python::list calls;
    try {
        // The list's own append serves as the slot, so each delivered value becomes an element.
        // ptr() wraps the address without copying the signal, so the signal must stay alive while
        // Python can use it.
        boost::python::object(boost::python::ptr(&signal)).attr("connect")(boost::python::object(calls.attr("append")));
    } catch (const boost::python::error_already_set&) {
        FAIL() << FetchPythonErrorText().c_str();
    }
    // The thread is joined before the list is read. An empty list therefore shows that the call
    // was queued, and not merely that the worker was slow.
    std::thread([&signal] { signal.emit(3); }).join();
    EXPECT_EQ(boost::python::len(calls), 0);
    RunFrames(1);
    ASSERT_EQ(boost::python::len(calls), 1);
    EXPECT_EQ(boost::python::extract<int>(calls[0])(), 3);
}

TEST_F(GameClientTest, ReloadingBindingsReregistersTheMissionsBlocks) {
    Start();
    // Clears what start-up logged, so that the next check sees the reload alone.
    m_seams.log.Take();
    m_pClient->ReloadInputSettings(false);
    EXPECT_TRUE(m_seams.log.Take().empty()) << "no mission yet: nothing to re-register";
    RunFrames(1);
    m_seams.log.Take();
    for (const bool bDefaults : {false, true}) {
        // The mission's blocks are detached before the bindings are replaced and attached
        // afterwards. The log must show this order with the flag set and with it cleared.
        m_pClient->ReloadInputSettings(bDefaults);
        EXPECT_EQ(m_seams.log.Take(), (Calls{"host.detachinput", "host.attachinput"})) << bDefaults;
        EXPECT_NE(m_pClient->GetInputSettings().FindBlock("naval"), nullptr) << "the shipped bindings";
    }
}

TEST_F(GameClientTest, FirstFrameLoadsAutoMissionElseMenuHolder) {
    // An empty name falls back to the menu, any ordinary name is loaded as given, and the name
    // "empty" has a kind of its own.
    const struct { const char* autoMission; const char* loaded; int32_t kind; } cases[] = {
        {"", "menu", IMission::Menu}, {"harbour", "harbour", IMission::Ordinary}, {"empty", "empty", IMission::Empty}};
    for (const auto& c : cases) {
        INITIAL_PARAMS params = TestParams();
        params.auto_mission = c.autoMission;
        Start(params);
        const Calls calls = RunFrames(1);
        EXPECT_EQ(m_pClient->GetCurrentMissionName(), c.loaded);
        EXPECT_EQ(m_pClient->GetMission()->GetKind(), c.kind);
        EXPECT_TRUE(m_logCapture.Contains(std::string("Loading menu or automission \"") + c.loaded + "\""));
        // The GUI screen is chosen by the mission's kind, so the number in the logged call is the
        // kind itself.
        EXPECT_LT(IndexOf(calls, "gui.screen:" + std::to_string(c.kind)), calls.size());
        EXPECT_EQ(m_seams.sound.m_fScale, c.kind == IMission::Menu ? 0.0f : 1.0f);
        // Only a client's first frame chooses between the automatic mission and the menu, so each
        // case needs a new client.
        m_pClient.reset();
    }
}

TEST_F(GameClientTest, RestartLoadsTheMissionAgainOnAFreshRoot) {
    Start();
    RunFrames(3);
    TestMission* pFirst = m_seams.host.Mission(0);
    ASSERT_EQ(m_seams.host.Root()->m_sName, "root1");
    // The call alone does not replace the mission; the frame that follows does. The old mission
    // still thinks in that frame, which gives 3 + 1 = 4 thinks, and the new one has none yet.
    m_pClient->RestartCurrentMission();
    RunFrames(1);
    ASSERT_EQ(m_seams.host.m_created.size(), 2u);
    TestMission* pSecond = m_seams.host.Mission(1);
    EXPECT_NE(pFirst, pSecond);
    EXPECT_EQ(pSecond->GetName(), "menu");
    EXPECT_EQ(m_pClient->GetMission().Get(), pSecond);
    TestRoot* pRoot = m_seams.host.Root();
    EXPECT_EQ(pRoot->m_sName, "root2");
    EXPECT_EQ(pSecond->GetRoot(), pRoot);
    // The new root's clock begins one step of 0.01 s in, with 0 as its previous time. The offset
    // is what turns real time into this root's time: at a real time of 0.05 s it is 0.04, and 0.05
    // - 0.04 gives the 0.01 again.
    EXPECT_FLOAT_EQ(pRoot->Clock().fTime, 0.01f);
    EXPECT_FLOAT_EQ(pRoot->Clock().fPrevTime, 0.0f);
    EXPECT_FLOAT_EQ(pRoot->Clock().fStep, 0.01f);
    EXPECT_FLOAT_EQ(pRoot->Clock().fOffset, CurrentFrame().fRealTime - 0.01f);
    EXPECT_EQ(pFirst->m_nThinks, 4);
    EXPECT_EQ(pSecond->m_nThinks, 0);
    // Two more frames go to the second mission alone: the first stays at 4 thinks while the second
    // reaches 2.
    RunFrames(2);
    EXPECT_EQ(pFirst->m_nThinks, 4);
    EXPECT_EQ(pSecond->m_nThinks, 2);
    EXPECT_EQ(m_pClient->GetRunningMissions().GetSize(), 1u);
}

// A script's restart answers at once; the mission it runs in goes on until
// the client's next frame loads it again.
TEST_F(GameClientTest, AScriptsRestartReloadsTheMissionInTheNextFrame) {
    scripttest::StartPython();
    // The module must be known to Python before the script below imports it.
    AddPythonModule("_map", &RegisterMissionStatsScript);
    Start();
    RunFrames(2);
    // The returned True says only that the restart was accepted. A reload during the call would
    // tear down the mission whose script is still running.
    scripttest::ExpectScript("import _map\nassert _map.restartMission() is True\n");
    EXPECT_EQ(m_seams.host.m_created.size(), 1u) << "nothing is reloaded during the call";
    RunFrames(1);
    ASSERT_EQ(m_seams.host.m_created.size(), 2u);
    EXPECT_EQ(m_seams.host.Mission(1)->GetName(), "menu");
    EXPECT_EQ(m_pClient->GetMission().Get(), m_seams.host.Mission(1));
}

TEST_F(GameClientTest, GuiSignalsLoadMissionsAndQuit) {
    Start();
    RunFrames(2);
    // This signal loads at once: the new name is in place before any further frame runs, unlike a
    // request made from a think.
    m_seams.gui.signalLoadMission.emit("harbour");
    EXPECT_EQ(m_pClient->GetCurrentMissionName(), "harbour");
    EXPECT_FALSE(m_pClient->IsMissionLoading());
    EXPECT_TRUE(m_logCapture.Contains("Load new mission \"harbour\""));
    EXPECT_TRUE(m_logCapture.Contains("Mission loaded"));
    // Quitting is noticed through the return value of the next Frame, where false tells the main
    // loop to stop.
    m_seams.gui.signalQuit.emit();
    EXPECT_FALSE(m_pClient->Frame());
}

TEST_F(GameClientTest, NetworkMissionLoadsUntilTheGameReportsItLoaded) {
    Start();
    RunFrames(2);
    RecordingNetwork& network = m_seams.network;
    // Puts the recorded network into the state of a player who is joining and has a peer, so the
    // load takes the network path.
    network.m_nState = NetworkSeam::kJoining;
    network.m_bPeer = true;
    m_seams.log.Take();
    m_pClient->LoadNetMission("strait");
    const Calls load = m_seams.log.Take();
    // The order protects the join: the switch is cleared before the mission is created, the join
    // completes only once the script has run, and the switch is set as the very last call. The
    // loading screen is not closed here, since the client still counts as loading.
    EXPECT_LT(IndexOf(load, "network.clearswitch"), IndexOf(load, "host.mission:strait"));
    EXPECT_LT(IndexOf(load, "script.run:strait"), IndexOf(load, "network.completejoin"));
    EXPECT_EQ(load.back(), "network.setswitch");
    EXPECT_EQ(IndexOf(load, "gui.closeloading"), load.size());
    EXPECT_TRUE(m_pClient->IsMissionLoading());
    EXPECT_TRUE(m_seams.host.Root()->Clock().bFixedTime) << "a network game fixes the clock";

    // While loading, only the game mode steps.
    const Calls loading = RunFrames(2);
    // Two frames give two steps of the game mode and no think, so the mission does not start ahead
    // of the other players.
    EXPECT_EQ(std::count(loading.begin(), loading.end(), "network.modestep"), 2);
    EXPECT_EQ(IndexOf(loading, "think:strait"), loading.size());

    // The end of the load is reported from outside. From then on the roles change: the mission
    // thinks and the game mode's loading step is no longer run.
    network.m_bInGame = true;
    m_pClient->EndNetMissionLoad();
    EXPECT_FALSE(m_pClient->IsMissionLoading());
    EXPECT_TRUE(m_seams.log.Has("gui.ingame"));
    EXPECT_TRUE(m_logCapture.Contains("NET mission loaded"));
    const Calls playing = RunFrames(1);
    EXPECT_LT(IndexOf(playing, "think:strait"), playing.size());
    EXPECT_EQ(IndexOf(playing, "network.modestep"), playing.size());
}

TEST_F(GameClientTest, MissingMissionIsLoggedAndEndsTheGameAsAFailedStart) {
    // The host declines to make the mission. The client must then end with exit code 1, so that
    // whoever started the program can tell a failed start from a normal quit.
    m_seams.host.m_bRefuse = true;
    Start();
    EXPECT_FALSE(m_pClient->Frame());
    EXPECT_TRUE(m_pClient->IsQuitRequested());
    EXPECT_EQ(m_pClient->GetExitCode(), 1);
    EXPECT_EQ(m_pClient->GetMission(), nullptr);
    EXPECT_TRUE(m_pClient->GetRunningMissions().IsEmpty());
    EXPECT_TRUE(m_logCapture.Contains("Mission \"menu\" could not be created"));
}

TEST_F(GameClientTest, KeyQueuesDropWhatDoesNotFitWhileAMissionLoads) {
    Start();
    // No frame has run yet, so the client still counts as loading and nothing empties the queues
    // while the characters arrive.
    ASSERT_TRUE(m_pClient->IsMissionLoading());
    for (uint32_t i = 0; i < 2000; ++i)
        m_pClient->OnChar('a' + i % 26);
    const KeyQueue& down = m_pClient->GetKeyDownQueue();
    // The 2000 characters exceed the capacity. The excess is dropped without overwriting the last
    // word, which has to stay 0 as the end mark.
    EXPECT_EQ(down.GetCount(), KeyQueue::kCapacity);
    EXPECT_EQ(down.GetWords()[KeyQueue::kWords - 1], 0u);
    RunFrames(1);
    ASSERT_EQ(m_seams.gui.m_pressed.size(), size_t{KeyQueue::kCapacity});
    // The first characters are kept, in order: index 25 was 'a' + 25, which is 'z'.
    EXPECT_EQ(m_seams.gui.m_pressed[25], uint32_t{'z'});
    EXPECT_EQ(down.GetCount(), 0u);
}

TEST_F(GameClientTest, OnlyEditKeysAreQueuedAsKeysEveryPressAsKeyCode) {
    Start();
    RunFrames(1);
    // The two arguments go to different queues. The first is the virtual key, queued only for edit
    // keys and with the high bit set: VK_LEFT, 0x25, becomes 0x80000025. The second, 203, is
    // queued as a key code for every press.
    m_pClient->OnKeyDown(dxut::VK_LEFT, 203);
    m_pClient->OnKeyDown(0x41, 30); // 'A': a key code only
    m_pClient->OnChar('A');
    // Releasing 'A' leaves nothing behind, as it is no edit key. Escape is one, so its 0x1B
    // arrives as 0x8000001B.
    m_pClient->OnKeyUp(0x41);
    m_pClient->OnKeyUp(dxut::VK_ESCAPE);
    RunFrames(1);
    EXPECT_EQ(m_seams.gui.m_pressed, (std::vector<uint32_t>{0x80000025u, uint32_t{'A'}}));
    EXPECT_EQ(m_seams.gui.m_released, (std::vector<uint32_t>{0x8000001Bu}));
    EXPECT_EQ(m_seams.gui.m_codes, (std::vector<uint32_t>{203u, 30u}));
    // One frame must empty the queues; an entry left over would reach the GUI a second time.
    EXPECT_EQ(m_pClient->GetKeyUpQueue().GetCount() + m_pClient->GetKeyCodeQueue().GetCount(), 0u);
}

TEST_F(GameClientTest, CommonBlockCommandsTakeScreenshotsSeriesAndPause) {
    Start();
    RunFrames(2);
    InputSystem& input = m_pClient->GetInputSystem();
    // Posts the press and the release together, so no key stays down and a later tap counts as a
    // new press.
    auto tap = [&](int32_t nKey) {
        input.PostKey(0, nKey, 1, INPUT_DEVICE_KEYBOARD);
        input.PostKey(0, nKey, 0, INPUT_DEVICE_KEYBOARD);
    };
    tap(88); // F12
    RunFrames(2);
    ASSERT_EQ(m_seams.graphics.m_saved.size(), 1u);
    const std::string& sShot = m_seams.graphics.m_saved[0];
    EXPECT_NE(sShot.find("SNAPSHOTS/"), std::string::npos);
    EXPECT_EQ(sShot.substr(sShot.size() - 4), ".bmp");

    tap(87); // F11 starts a series
    RunFrames(3);
    tap(87); // and stops it
    RunFrames(3);
    // One single shot and three from the series make 4. The series saves one picture a frame, and
    // the three frames after the second tap add none, so the stop took effect.
    ASSERT_EQ(m_seams.graphics.m_saved.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // The numbers within a series start at 0, so the first file ends in " - shot0000.bmp". In
        // the saved list it stands at index 1, behind the single shot.
        char szSuffix[32];
        std::snprintf(szSuffix, sizeof(szSuffix), " - shot%04d.bmp", i);
        const std::string& sPath = m_seams.graphics.m_saved[1 + i];
        EXPECT_EQ(sPath.substr(sPath.size() - std::strlen(szSuffix)), szSuffix);
    }

    // The same key pauses and resumes, so two taps must bring the root's clock back to running.
    tap(197); // Pause
    RunFrames(2);
    EXPECT_TRUE(m_seams.host.Root()->Clock().bPaused);
    tap(197);
    RunFrames(2);
    EXPECT_FALSE(m_seams.host.Root()->Clock().bPaused);
}

TEST_F(GameClientTest, MouseButtonsOfTheGuiBlockReachTheGui) {
    Start();
    RunFrames(1);
    InputSystem& input = m_pClient->GetInputSystem();
    input.PostKey(0, 1001, 1, INPUT_DEVICE_MOUSE_BUTTONS);
    input.PostKey(0, 1001, 0, INPUT_DEVICE_MOUSE_BUTTONS);
    input.PostKey(0, 1005, 1, INPUT_DEVICE_MOUSE_BUTTONS); // not one of the three
    const Calls calls = RunFrames(1);
    // Keeps only calls that begin with "gui.mouse", as rfind from position 0 can match nowhere
    // else. Code 1001 arrives as button 1, pressed and then released, and 1005 must leave no
    // trace.
    Calls mouse;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(mouse),
                 [](const std::string& s) { return s.rfind("gui.mouse", 0) == 0; });
    EXPECT_EQ(mouse, (Calls{"gui.mouse:1:down", "gui.mouse:1:up"}));
}

TEST_F(GameClientTest, ConstructionAndDestructionRunInOrder) {
    Start();
    // The two layer masks share no bit: 15 is 0x0F and 240 is 0xF0, so an object can be on the
    // main layers without being on the reflection's. The host comes last, when the layers, physics
    // and sound are in place.
    const Calls built = m_seams.log.Take();
    EXPECT_EQ(built, (Calls{"services.layer:MAIN:15", "services.layer:REFLECT:240",
                            "physics.create", "sound.resume", "host.create"}));
    EXPECT_TRUE(m_logCapture.Contains("GameClient created"));
    // The blocks' device masks overlap in bit 0x1 and only the GUI block has 0x10 as well. The GUI
    // block lists no keys of its own.
    const INPUT_BLOCK& common = m_pClient->GetCommonBlock();
    const INPUT_BLOCK& gui = m_pClient->GetGuiBlock();
    EXPECT_EQ(common.m_sName, "Common");
    EXPECT_EQ(common.m_dwDeviceMask, 0x1u);
    EXPECT_EQ(gui.m_sName, "Gui");
    EXPECT_EQ(gui.m_dwDeviceMask, 0x11u);
    EXPECT_EQ(gui.m_aKey.GetSize(), 0u);
    ASSERT_EQ(common.m_aKey.GetSize(), 4u);
    // Commands and their keys in the order in which the client adds them. The loop compares by
    // index, so a binding inserted in the middle shows up as a mismatch.
    const std::pair<uint32_t, int32_t> bindings[] = {{5000, 88}, {5001, 197}, {5004, 87}, {5005, 22}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(common.m_aKey[i].m_dwCommand, bindings[i].first);
        EXPECT_EQ(common.m_aKey[i].m_nKey1, bindings[i].second);
        EXPECT_EQ(common.m_aKey[i].m_dwBehaviour, IB_NOTIFY);
    }
    // Each block needs its own channel, or listeners of one would also receive the keys of the
    // other.
    EXPECT_NE(common.m_dwChannel, gui.m_dwChannel);

    RunFrames(2);
    m_seams.log.Take();
    // The first call creates the manager, so there is an instance for the client's destructor to
    // remove.
    CWaterTrackPresetManager::Instance();
    m_pClient.reset();
    EXPECT_FALSE(CWaterTrackPresetManager::HasInstance()) << "the wake presets go with the client";
    // The order of the tear-down is part of the contract: the host ends its missions while GUI,
    // particles and physics still exist, and physics is shut down last, after the objects have
    // been cleared.
    EXPECT_EQ(m_seams.log.Take(),
              (Calls{"gui.waypoints", "sound.videos", "network.disconnect", "host.destroy", "particles.descriptions",
                     "gui.destroy", "sound.stop", "services.profiles", "services.allobjects", "physics.shutdown"}));
    EXPECT_TRUE(m_logCapture.Contains("Client destroyed"));
    EXPECT_TRUE(m_logCapture.Contains("average FPS = "));
    // The global pointers are cleared as well, so later code finds null and not a destroyed client
    // or root.
    EXPECT_EQ(CClient::Current(), nullptr);
    EXPECT_EQ(CurrentFrame().pRoot, nullptr);
}

TEST_F(GameClientTest, SavedStateRestoresFlagsAndFrameTime) {
    Start();
    RunFrames(1);
    // Sets the flag before saving; the two frames run between save and load move the client on, so
    // the restored values must come from the record.
    m_pClient->RequestSnapShot();
    SaveLoadSystem::State saved(SaveLoadSystem::State::Save);
    ASSERT_TRUE(m_pClient->TransferState(&saved));
    const float fStep = CurrentFrame().fRealStep;
    RunFrames(2);
    // The same record is turned from writing to reading, and the same TransferState call then runs
    // in the other direction.
    saved.SetDirection(SaveLoadSystem::State::Load);
    ASSERT_TRUE(m_pClient->TransferState(&saved));
    EXPECT_TRUE(m_pClient->IsSnapShotRequested());
    EXPECT_EQ(CurrentFrame().fRealStep, fStep);
    // The previous time is worked out from the present one and not restored: at a real time of
    // 0.50 s with a saved step of 0.01 it becomes 0.49. An old time would make the next step as
    // long as the gap since the save.
    EXPECT_EQ(CurrentFrame().fPrevRealTime, CurrentFrame().fRealTime - fStep);
}

TEST(GameClientWithoutSeams, RunsFramesWithNothingRegisteredAndAsksToEndWithoutAMission) {
    testsupport::LogCapture log;
    ClientSeams::ResetAll();
    CGameClient client(TestParams());
    // No mission host makes no mission: every frame runs and asks to end.
    for (int i = 0; i < 10; ++i)
        ASSERT_FALSE(client.Frame());
    // The code stays 1 however often Frame is called again, as each of the ten calls meets the
    // same missing mission.
    EXPECT_EQ(client.GetExitCode(), 1);
    EXPECT_EQ(client.GetMission(), nullptr);
    EXPECT_TRUE(client.GetSceneRoots().IsEmpty());
    EXPECT_FALSE(client.IsMissionLoading());
    EXPECT_TRUE(log.Contains("Mission \"menu\" could not be created"));
}

TEST(ScreenshotNames, FollowTheTimeFormats) {
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so 126 stands for 2026 and month 5 is
    // June.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 5;
    when.tm_mday = 5;
    when.tm_hour = 13;
    when.tm_min = 7;
    when.tm_sec = 9;
    EXPECT_EQ(CGameClient::SnapShotFileName(when), "June 05 - 13.07.09.bmp");
    const StringA sBase = CGameClient::SeriesBaseName(when);
    EXPECT_EQ(sBase, "Video - 2026.06.05 - 13.07.09");
    // The series number is padded to four digits, so 7 becomes 0007 and the files of a series sort
    // in the order they were taken.
    EXPECT_EQ(CGameClient::SeriesFileName(sBase, 7), "Video - 2026.06.05 - 13.07.09 - shot0007.bmp");
}

TEST(KeyQueue, HoldsAtMostCapacityEntriesAndEndsWithZero) {
    KeyQueue queue;
    // A stored zero would end the list early for a reader that walks the words to the terminator,
    // so Push refuses it.
    EXPECT_FALSE(queue.Push(0)) << "zero is the terminator";
    // Fills the queue with 1, 2, 3 and so on, so the last usable word must equal the capacity
    // itself and the word behind it must still be 0.
    for (uint32_t i = 1; i <= KeyQueue::kCapacity; ++i)
        ASSERT_TRUE(queue.Push(i));
    EXPECT_FALSE(queue.Push(7));
    EXPECT_EQ(queue.GetWords()[KeyQueue::kCapacity - 1], KeyQueue::kCapacity);
    EXPECT_EQ(queue.GetWords()[KeyQueue::kCapacity], 0u);
    std::vector<uint32_t> drained;
    // Hands over every entry and then resets the queue, with the end mark back in the first word,
    // so a reader sees it as empty.
    queue.Drain([&](uint32_t v) { drained.push_back(v); });
    EXPECT_EQ(drained.size(), size_t{KeyQueue::kCapacity});
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(queue.GetWords()[0], 0u);
}

} // namespace
} // namespace clienttest
