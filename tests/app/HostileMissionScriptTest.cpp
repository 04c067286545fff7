// The real program plays the torpedo run with a hostile mission script in
// place of the shipped one: each is named in the log, none crashes or hangs
// the game, and the game goes on at speed with the vessels where they were.
#include "ProgramFixture.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace programtest;

const char* const kMission = "training/torpedo_run";
const char* const kScript = "script 'training/torpedo_run'";

// A short limit for the mission's calls, patient ones for its load; the
// game's 20 frames a second on a fixed step.
std::string HostileStartIni() {
    std::string text = ShippedStartIni();
    const std::string patient = "<script_call_timeout val=\"600\"/>";
    const size_t at = text.find(patient);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        text.replace(at, patient.size(), "<script_call_timeout val=\"2\"/>");
    return text;
}

// The shipped script with its think replaced: the vessels' places are
// printed at 0.5 s and 3 s of the run, and from 1 s on the think does
// what `hostile` says (on every call, unless it sets `done`).
std::string ScriptWith(const std::string& hostile) {
    const std::string text = testsupport::readFile(fs::path(BuiltFolder()) / "gamedata/MISSIONS/training/torpedo_run.py");
    const std::string think = "def think():\n    global autoLaunchTried\n";
    std::string replaced = text;
    const size_t at = replaced.find(think);
    EXPECT_NE(at, std::string::npos) << "the shipped think has changed";
    if (at == std::string::npos)
        return text;
    const std::string probe =
        "probes = [0.5, 3.0]\n"
        "done = False\n\n\n"
        "def probe():\n"
        "    while probes and now() >= probes[0]:\n"
        "        t = probes.pop(0)\n"
        "        for label, v in (('boat', boat), ('target', target)):\n"
        "            p = v.getPosition()\n"
        "            print('PROBE %.1f %s %.1f %.1f %.1f dead=%s' % (t, label, p.x, p.y, p.z, v.isDead()), flush=True)\n\n\n"
        "def think():\n"
        "    global autoLaunchTried, done\n"
        "    probe()\n"
        "    if now() >= 1.0 and not done:\n" +
        hostile + "\n";
    replaced.replace(at, think.size(), probe);
    return replaced;
}

// One refused call, caught as the hostile scripts catch it.
std::string OnceCaught(const std::string& call) {
    return "        done = True\n"
           "        try:\n"
           "            " + call + "\n"
           "        except ValueError as e:\n"
           "            print('refused: %s' % e, flush=True)\n";
}

struct HostileScript {
    const char* name;
    std::string script;             // the mission script's bytes
    std::vector<std::string> said;  // in this order in the log
    int thinkDropped;               // 1 when the think is dropped, else 0
    bool playsOn;                   // the think lives: the vessels are probed at 3 s
};

std::string Binary() {
    std::string bytes;
    for (int i = 0; i < 1024; ++i)
        bytes += char(i & 0xFF);
    return bytes;
}

const std::vector<HostileScript>& Scripts() {
    static const std::vector<HostileScript> scripts = {
        {"loop_in_every_think", ScriptWith("        while True:\n            pass\n"),
         {std::string(kScript) + " did not return in 2 s", "KeyboardInterrupt: the script ran past its time limit",
          std::string(kScript) + ": think failed on 1 call(s), 1 in a row, and is no longer called"},
         1, false},
        {"loop_catching_the_interruption",
         ScriptWith("        while True:\n            try:\n                while True:\n                    pass\n"
                    "            except BaseException:\n                pass\n"),
         {std::string(kScript) + " did not return in 2 s\nit caught the interruption and was stopped",
          std::string(kScript) + ": think failed on 1 call(s), 1 in a row, and is no longer called"},
         1, false},
        {"recursion_to_the_limit",
         ScriptWith("        def down(n):\n            return down(n + 1)\n        down(0)\n"),
         {"RecursionError: maximum recursion depth exceeded",
          std::string(kScript) + ": think failed on 3 call(s), 3 in a row, and is no longer called"},
         1, false},
        {"naval_speed_-1e30", ScriptWith(OnceCaught("boat.setNavalSpeed(-1e30)")),
         {"setNavalSpeed: argument 'speed' = -1e+30 is outside", "refused: setNavalSpeed"}, 0, true},
        {"position_and_eye_1e38",
         ScriptWith(OnceCaught("boat.setPosition(float3(1e38, 1e38, 1e38))") +
                    OnceCaught("_camera.getCamera().setEye(float3(1e38, 1e38, 1e38))")),
         {"setPosition: argument 'position' = (1e+38, 1e+38, 1e+38) is not a point of the world",
          "setEye: argument 'eye' = (1e+38, 1e+38, 1e+38) is not a point of the world"},
         0, true},
        {"explode_nan", ScriptWith(OnceCaught("target.explode(float3(float('nan'), 0.0, 0.0))")),
         {"explode: argument 'point' = (nan, 0, 0) is not a point of the world"}, 0, true},
        {"time_scale_-1_and_0",
         ScriptWith(OnceCaught("_common.getRoot()._setTimeScale(-1.0)") +
                    OnceCaught("_common.getRoot()._setTimeScale(0.0)")),
         {"_setTimeScale: argument 'scale' = -1 is outside", "_setTimeScale: argument 'scale' = 0 is outside"}, 0,
         true},
        // The environment loaded again while the vessels sail on it.
        {"environment_set_again",
         ScriptWith("        if now() >= 2.0:\n            done = True\n            _environment.set('Ocean.xml')\n"
                    "            print('environment set again', flush=True)\n"),
         {"environment set again"}, 0, true},
        {"think_not_callable",
         [] {
             std::string text = testsupport::readFile(fs::path(BuiltFolder()) / "gamedata/MISSIONS/training/torpedo_run.py");
             const size_t at = text.find("def think():\n");
             if (at != std::string::npos)
                 text.replace(at, 13, "think = 5\n\n\ndef _old_think():\n");
             return text;
         }(),
         {std::string(kScript) + " (", "training/torpedo_run.py): its think is a int, not a function"}, 0, false},
        {"binary",
         Binary(),
         {std::string(kScript) + " (", "torpedo_run.py) is not text: a zero byte at offset 0; it is not run",
          "Unable to load mission script: 'training/torpedo_run'"},
         0, false},
    };
    return scripts;
}

class HostileMissionScriptTest : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileMissionScriptTest, IsNamedAndTheGameGoesOnAtSpeed) {
    const HostileScript& c = Scripts()[GetParam()];
    ProgramCopy folder(HostileStartIni(), {}, {{std::string(kMission) + ".py", c.script}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    // 5 s of game time: the program quits on its own; a hang or a crash
    // (the sanitizers abort) fails here.
    ASSERT_EQ(player.Run(std::string("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:100") +
                         kPlayTheRoad), 0);
    const std::string log = player.Log();
    std::vector<std::string> expected = {kStartedBanner, "Loading menu or automission \"training/torpedo_run\""};
    expected.insert(expected.end(), c.said.begin(), c.said.end());
    expected.push_back(kDestroyedBanner);
    ExpectInOrder(log, expected);
    const auto count = [&log](const std::string& text) {
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    // Interrupted at most once: no frame after it waits for the watchdog.
    EXPECT_LE(count("did not return in"), 1);
    EXPECT_LE(count("Traceback"), 1) << "one traceback, then a count";
    EXPECT_EQ(count("and is no longer called"), c.thinkDropped);
    if (!c.playsOn)
        return;
    // The think lives on and game time with it: from 0.5 s to 3 s the boat
    // lies where it was, stopped, and the transport steams on afloat.
    for (const char* vessel : {"boat", "target"}) {
        float place[2][3] = {};
        for (int i = 0; i < 2; ++i) {
            const std::string probe = std::string("PROBE ") + (i ? "3.0 " : "0.5 ") + vessel + " ";
            const size_t at = log.find(probe);
            ASSERT_NE(at, std::string::npos) << probe;
            char dead[8] = {};
            ASSERT_EQ(std::sscanf(log.c_str() + at + probe.size(), "%f %f %f dead=%5s", &place[i][0], &place[i][1],
                                  &place[i][2], dead),
                      4)
                << probe;
            EXPECT_STREQ(dead, "False") << probe;
            EXPECT_NEAR(place[i][1], 0.0f, 3.0f) << probe << "afloat";
        }
        const float fDistance = std::hypot(place[1][0] - place[0][0], place[1][2] - place[0][2]);
        EXPECT_LT(fDistance, 20.0f) << vessel;
    }
}

// A script that swallows every interruption is stopped from outside; the
// game then answers a termination request as a closed window, and its log,
// written out every few seconds while it ran, is complete.
TEST(HostileMissionScript, AStoppedScriptLeavesTheGameToEndCleanlyOnRequest) {
    const std::string script = Scripts()[1].script;
    ASSERT_NE(script.find("except BaseException"), std::string::npos);
    ProgramCopy folder(HostileStartIni(), {}, {{std::string(kMission) + ".py", script}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    RunningCopy copy(player, std::string("-windowed -width:160 -height:120 -constantframetime:0.05") + kPlayTheRoad);
    ASSERT_TRUE(copy.WaitUntilRunning());
    // The frames go on after the stop, so its line reaches the file without
    // the game ending (a flush on the game clock alone would take 30 s of it).
    const std::string stopped = "it caught the interruption and was stopped";
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find(stopped) != std::string::npos; })) << "the copy ended";
    EXPECT_EQ(copy.End(), 0);
    ExpectInOrder(player.Log(), {kStartedBanner, stopped, "is no longer called", "Client destroyed", kDestroyedBanner});
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostileMissionScriptTest, ::testing::Range(size_t(0), Scripts().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = Scripts()[info.param].name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
