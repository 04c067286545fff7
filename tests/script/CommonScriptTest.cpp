// Scripts with their own namespace on the embedded interpreter.
#include "config/CommonScript.h"
#include "config/ScriptText.h"
#include "config/StartParameters.h"
#include "platform/os/MessageBox.h"
#include "script/PythonInterpreter.h"

#include "PythonTestSupport.h"

#include <Python.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scripttest::LevelLog;
using scripttest::ScopedProgramFolder;

class CommonScriptTest : public ::testing::Test {
protected:
    void SetUp() override { scripttest::StartPython(); }

    // Writes gamedata/Missions/<name> below the temporary program folder.
    void WriteMission(const std::string& name, const std::string& text) { m_dir.write("gamedata/Missions/" + name, text); }
    bool Load(CCommonScript& script, const char* name) {
        return CCommonScript::LoadScript(script, name, "Missions");
    }
    // Gives -999 when the variable is missing, None or not an integer, so no test may use -999 as
    // a real value. The reference is held until the number has been read.
    long IntVariable(CCommonScript& script, const char* name) {
        PythonRef value = script.GetVariable(name);
        return value && PyLong_Check(value.Get()) ? PyLong_AsLong(value.Get()) : -999;
    }

    // Must be declared before m_folder, which is built from its path. Members are destroyed in
    // reverse order, so the program folder setting goes before the directory does.
    testsupport::TempDir m_dir;
    ScopedProgramFolder m_folder{m_dir.str() + "/"};
};

TEST_F(CommonScriptTest, LoadsFromTheMissionFolderAndRunsOnlyWhenAsked) {
    WriteMission("abc.py", "counter = 41\ncounter += 1\nname_seen = __name__\n");
    struct Case {
        const char* name;
        bool loads;
    };
    // Lies outside the mission folder, so only its full path can find it. It is kept in a named
    // string because the case table holds its c_str().
    const std::string absolute = m_dir.write("elsewhere/abc.py", "counter = 42\nname_seen = __name__\n").string();
    // The extension is optional and the case of the name does not matter: "ABC" finds abc.py. A
    // missing file and an empty name both fail to load.
    for (const Case& c : std::vector<Case>{{"abc", true},
                                          {"abc.py", true},
                                          {"ABC", true},
                                          {absolute.c_str(), true},
                                          {"missing", false},
                                          {"", false}}) {
        CCommonScript script;
        EXPECT_EQ(Load(script, c.name), c.loads) << c.name;
        if (!c.loads)
            continue;
        // A name that already ends in .py must not get the extension twice.
        EXPECT_EQ(std::string(script.GetPath().c_str()).find(".py.py"), std::string::npos) << c.name;
        EXPECT_TRUE(script.GetVariable("counter").IsNone()) << "loading must not run the file";
        script.Run();
        EXPECT_TRUE(script.HasRun());
        EXPECT_EQ(IntVariable(script, "counter"), 42) << c.name;
        // __name__ is the name exactly as the caller gave it, so "abc", "abc.py" and "ABC" each
        // see a different one.
        EXPECT_EQ(EngineStringFromPython(script.GetVariable("name_seen").Get()), StringA(c.name));
    }
}

TEST_F(CommonScriptTest, VariablesAndRunStringShareTheNamespace) {
    WriteMission("vars.py", "");
    CCommonScript script;
    ASSERT_TRUE(Load(script, "vars"));
    script.Run();
    // PyLong_FromLong returns a new reference, and Steal takes it over without adding another.
    PythonRef value = PythonRef::Steal(PyLong_FromLong(7));
    script.SetVariable("seven", value.Get());
    EXPECT_TRUE(CCommonScript::RunString("doubled = seven * 2", script));
    EXPECT_EQ(IntVariable(script, "doubled"), 14);
    EXPECT_TRUE(script.GetVariable("nothing_here").IsNone());
    // Empty code counts as a failure, even for a script that is loaded.
    EXPECT_FALSE(CCommonScript::RunString("", script));

    // A script that was never loaded refuses code and answers None for a variable; neither call
    // raises.
    CCommonScript unloaded;
    EXPECT_FALSE(CCommonScript::RunString("x = 1", unloaded));
    EXPECT_TRUE(unloaded.GetVariable("x").IsNone());
}

TEST_F(CommonScriptTest, EngineTextCrossesAsWindows1251) {
    WriteMission("text.py", "");
    CCommonScript script;
    ASSERT_TRUE(Load(script, "text"));
    const StringA cyrillic("\xCF\xF0\xE8\xE2\xE5\xF2");   // "Привет" in Windows-1251
    script.SetVariable("greeting", PythonStringFromEngine(cyrillic).Get());
    // The code text is engine text as well: the byte E0 inside the quotes must arrive as one
    // Cyrillic letter.
    ASSERT_TRUE(CCommonScript::RunString("length = len(greeting)\nback = greeting + \"\xE0\"", script));
    // Six bytes give six characters, one for each byte, as a single-byte code page should.
    EXPECT_EQ(IntVariable(script, "length"), 6);
    EXPECT_EQ(EngineStringFromPython(script.GetVariable("back").Get()), cyrillic + "\xE0");
}

TEST_F(CommonScriptTest, ErrorsAreLoggedAtLevel4AndNeverEscape) {
    LevelLog log;
    WriteMission("bad.py", "before = 1\nraise ValueError('broken mission')\nafter = 1\n");
    CCommonScript script;
    ASSERT_TRUE(Load(script, "bad"));
    script.Run();
    // Run returns no result that is checked here; the log is where the failure shows.
    EXPECT_EQ(log.LevelOf("ValueError: broken mission"), Logger::Error);
    EXPECT_NE(log.LevelOf("Traceback"), -1);
    EXPECT_EQ(IntVariable(script, "before"), 1) << "the namespace keeps what ran";
    EXPECT_TRUE(script.GetVariable("after").IsNone());
    // A Python error left pending would make later, unrelated calls into the interpreter appear to
    // fail.
    EXPECT_FALSE(PyErr_Occurred());

    struct Case {
        const char* code;
        const char* logged;
    };
    // The cases fail at different points: SyntaxError while compiling, the others while running.
    // sys.exit(3) matters most, because Python's usual error printing ends the process on
    // SystemExit; here it must be logged like any other error.
    for (const Case& c : std::vector<Case>{{"1/0", "ZeroDivisionError"},
                                          {"def broken(:\n", "SyntaxError"},
                                          {"import sys\nsys.exit(3)", "SystemExit"},
                                          {"undefined_name", "NameError"}}) {
        EXPECT_FALSE(CCommonScript::RunString(c.code, script)) << c.code;
        EXPECT_EQ(log.LevelOf(c.logged), Logger::Error) << c.code;
        EXPECT_FALSE(PyErr_Occurred());
    }
    EXPECT_TRUE(CCommonScript::RunString("still_alive = 1", script));
}

TEST_F(CommonScriptTest, ErrorsAreLoggedEvenWithoutTheScriptStreams) {
    // Four ways in which a script can break the usual error output: no streams at all, stderr sent
    // elsewhere, the attribute deleted, and traceback blocked, since None in sys.modules makes its
    // import fail.
    const char* const silencers[] = {"import sys\nsys.stdout = sys.stderr = None",
                                     "import sys\nsys.stderr = open('/dev/null', 'w')",
                                     "import sys\ndel sys.stderr",
                                     "import sys\nsys.modules['traceback'] = None"};
    for (const char* silencer : silencers) {
        SCOPED_TRACE(silencer);
        // A new log for each pass, so a line from an earlier silencer cannot satisfy the check.
        LevelLog log;
        EXPECT_TRUE(ExecPythonString(silencer));
        EXPECT_FALSE(ExecPythonString("raise ValueError('heard anyway')"));
        EXPECT_EQ(log.LevelOf("ValueError: heard anyway"), Logger::Error);
        EXPECT_FALSE(PyErr_Occurred());
        // The engine's streams back for the cases that follow.
        EXPECT_TRUE(ExecPythonString("import sys, _common\nsys.modules.pop('traceback', None)\n"
                                     "sys.stderr = _common.getStdErr()\nsys.stdout = _common.getStdOut()"));
    }
}

TEST_F(CommonScriptTest, ExecPythonStringUsesAFreshNamespace) {
    LevelLog log;
    EXPECT_FALSE(ExecPythonString(""));
    EXPECT_TRUE(ExecPythonString("leaked = 5"));
    // The name set by the call before is unknown here, so this fails with NameError.
    EXPECT_FALSE(ExecPythonString("print(leaked)"));
    EXPECT_EQ(log.LevelOf("NameError"), Logger::Error);
}

TEST_F(CommonScriptTest, PrintedLinesReachTheLogAtLevel2AndTheScriptFolderIsImportable) {
    LevelLog log;
    std::vector<std::string> captions;
    // The handler stands in for the real box and writes to the local captions by reference, so it
    // is removed before the test ends.
    os::SetMessageBoxHandler([&](const std::string& caption, const std::string&, os::MessageBoxButtons) {
        captions.push_back(caption);
        return os::MessageBoxAnswer::Ok;
    });
    EXPECT_TRUE(ExecPythonString("import interactive.think\nimport common.input\n"));
    EXPECT_TRUE(ExecPythonString("print('hello from a script', flush=True)"));
    os::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(log.LevelOf("hello from a script"), Logger::Notice);
    EXPECT_TRUE(captions.empty()) << "printing is never boxed";
}

// The keys every mission hands on steer the player's vessel: the telegraph
// a notch at a press, held at its ends; the rudder follows its axis; the
// torpedo key fires the first loaded tube; without a vessel afloat nothing.
TEST_F(CommonScriptTest, TheHelmKeysRingTheTelegraphTurnTheRudderAndLaunchATorpedo) {
    LevelLog log;
    // The Python classes offer just the methods the key handler calls and record what it orders.
    // Eight presses, two up and six down, give eight speeds; the release with value 0 adds none.
    // At the end of the range the last press still orders FullBack again. The torpedo key passes
    // over the empty tube and fires the loaded one once. The fresh boat starts from stop although
    // the old one was at FullBack, and it gets no orders once dead.
    const char* const kHelm = R"(
import common.input as keys
from _common import InputCmd
from _naval import NavalSpeed


class Tube(object):
    def __init__(self, loaded):
        self.loaded, self.shots = loaded, 0
    def isTorpedoLauncher(self):
        return True
    def hasAmmo(self):
        return self.loaded
    def setTarget(self, target):
        pass
    def makeShot(self):
        self.shots += 1


class Socket(object):
    def __init__(self, weapon):
        self.weapon = weapon
    def getWeapon(self):
        return self.weapon


class Boat(object):
    def __init__(self):
        self.dead, self.speeds, self.rudders = False, [], []
        self.tubes = [Tube(False), Tube(True)]
    def isDead(self):
        return self.dead
    def setSpeed(self, speed):
        self.speeds.append(speed)
    def setRudders(self, rudder):
        self.rudders.append(rudder)
    def getComponents(self):
        return [Socket(tube) for tube in self.tubes]


boat = Boat()
keys.setPlayerVessel(boat)
up, down = InputCmd.UpMovingSlider, InputCmd.DownMovingSlider
for cmd, val, delta in [(up, 1, 1), (up, 0, -1), (up, 1, 1)] + [(down, 1, 1)] * 6:
    keys.processInput(cmd, val, delta)
assert boat.speeds == [NavalSpeed.OneThirdsForward, NavalSpeed.OneHalfForward, NavalSpeed.OneThirdsForward,
                       NavalSpeed.Stop, NavalSpeed.OneThirdsBack, NavalSpeed.OneHalfBack, NavalSpeed.FullBack,
                       NavalSpeed.FullBack], boat.speeds
keys.processInput(InputCmd.Turning, -0.5, -0.5)
assert boat.rudders == [-0.5], boat.rudders
keys.processInput(InputCmd.LaunchTorpedo, 1, 1)
keys.processInput(InputCmd.LaunchTorpedo, 0, -1)
assert [tube.shots for tube in boat.tubes] == [0, 1]
# A new vessel starts stopped: the first press rings one notch ahead.
fresh = Boat()
keys.setPlayerVessel(fresh)
keys.processInput(up, 1, 1)
assert fresh.speeds == [NavalSpeed.OneThirdsForward], fresh.speeds
fresh.dead = True
keys.processInput(up, 1, 1)
keys.processInput(InputCmd.Turning, 1.0, 1.0)
keys.setPlayerVessel(None)
keys.processInput(up, 1, 1)
keys.processInput(InputCmd.LaunchTorpedo, 1, 1)
assert fresh.speeds == [NavalSpeed.OneThirdsForward] and fresh.rudders == []
)";
    const bool bRan = ExecPythonString(kHelm);
    // A failed assert in the script shows up only in the log, so its text is joined here to be
    // printed with the failure.
    std::string logged;
    for (const auto& entry : log.Entries())
        logged += entry.text + "\n";
    EXPECT_TRUE(bRan) << logged;
}

TEST_F(CommonScriptTest, TheErrorBoxFollowsTheStartParameters) {
    struct Case {
        const char* ini;
        bool boxed;
    };
    // The box needs show_script_errors, and ignore_asserts overrides it. The error is logged in
    // all three cases.
    for (const Case& c : std::vector<Case>{
             {"", false},
             {"<show_script_errors val=\"1\"/>", true},
             {"<show_script_errors val=\"1\"/><ignore_asserts val=\"1\"/>", false}}) {
        m_dir.write("start.ini", std::string("<?xml version=\"1.0\"?>\n<root>") + c.ini + "</root>\n");
        INITIAL_PARAMS params;
        LoadStartParameters(params);
        std::vector<std::string> captions;
        os::SetMessageBoxHandler([&](const std::string& caption, const std::string&, os::MessageBoxButtons) {
            captions.push_back(caption);
            return os::MessageBoxAnswer::Ok;
        });
        {
            LevelLog log;
            EXPECT_FALSE(ExecPythonString("raise RuntimeError('shown?')"));
            EXPECT_EQ(log.LevelOf("shown?"), Logger::Error);
        }
        // The handler refers to this pass's captions, and the parameters are shared, so both are
        // cleared before the next case.
        os::SetMessageBoxHandler(nullptr);
        ResetStartParameters();
        EXPECT_EQ(captions, c.boxed ? std::vector<std::string>{"Python error"} : std::vector<std::string>{}) << c.ini;
    }
}

} // namespace
