// The mission script: its hooks, pending code and input calls.
#include "app/MissionScript.h"
#include "config/ScriptHookGuard.h"
#include "config/StartParameters.h"

#include "MissionFixture.h"

#include <Python.h>

#include <string>
#include <vector>

namespace {

// The tests run CMissionScript by itself, without a manager or a mission around it. Start writes a
// script called "probe", loads it and runs it; a test then calls the hooks through Think,
// ProcessKey and ProcessDeflection and reads the script's variables with Eval. The hooks are
// looked up when the script runs, so Run comes before any of these calls. Errors in the script do
// not reach the test as failures; they have to be read from the log.
class MissionScriptTest : public missiontest::MissionFixture {
protected:
    // Loads and runs a mission script written with the given text.
    void Start(const std::string& text) {
        WriteMission("probe", text);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_script.Load("probe"));
        m_script.Run();
    }
    std::string Eval(const char* expression) {
        PyObject* ns = m_script.GetNamespace();
        PythonRef result = PythonRef::Steal(PyRun_String(expression, Py_eval_input, ns, ns));
        if (!result) {
            PyErr_Clear();
            return "<error>";
        }
        // This is str and not repr, so a plain string result comes back without quotes, while
        // strings inside a list still have them.
        PythonRef text = PythonRef::Steal(PyObject_Str(result.Get()));
        return PyUnicode_AsUTF8(text.Get());
    }

    CMissionScript m_script;
};

// Each hook is settled on its own: a Python function from the script is kept, anything else gives
// way to the default. The last case raises halfway, and the hook defined before the error is still
// used.
TEST_F(MissionScriptTest, HooksThatAreMissingOrNotFunctionsGetTheDefaults) {
    struct Case {
        const char* text;
        bool ownThink;
        bool ownInput;
        const char* said; // the line naming a hook that is not a function
    };
    // In the second case think = 5 is reported but processInput = None is not, so None counts as a
    // hook left out. In the third an object with __call__ is turned down as well: being callable
    // is not enough.
    const std::vector<Case> cases = {
        {"", false, false, nullptr},
        {"think = 5\nprocessInput = None\n", false, false, "its think is a int, not a function"},
        {"class C:\n    def __call__(self): pass\nthink = C()\n", false, false, "its think is a C, not a function"},
        {"def think(): pass\nprocessInput = 'keys'\n", true, false, "its processInput is a str, not a function"},
        {"def think(): pass\ndef processInput(cmd, val, delta): pass\n", true, true, nullptr},
        {"def processInput(cmd, val, delta): pass\nraise RuntimeError('half done')\n", false, true, nullptr},
    };
    for (const Case& c : cases) {
        // A new log for each case, so the counts below do not include lines of the cases before.
        scripttest::LevelLog log;
        CMissionScript script;
        WriteMission("hooks", c.text);
        ASSERT_TRUE(script.Load("hooks"));
        script.Run();
        ASSERT_TRUE(script.HasThink() && script.HasProcessInput()) << c.text;
        EXPECT_TRUE(PyFunction_Check(script.GetThinkHook())) << c.text;
        EXPECT_TRUE(PyFunction_Check(script.GetProcessInputHook())) << c.text;
        // The defaults are defined from engine text, the own hooks from the file.
        auto definedInFile = [](PyObject* pHook) {
            // PyFunction_GetCode lends its reference while PyObject_GetAttrString returns a new
            // one, which is why only the second is put into a PythonRef.
            PyObject* pCode = PyFunction_GetCode(pHook);
            PythonRef file = PythonRef::Steal(PyObject_GetAttrString(pCode, "co_filename"));
            return std::string(PyUnicode_AsUTF8(file.Get())).find("hooks.py") != std::string::npos;
        };
        EXPECT_EQ(definedInFile(script.GetThinkHook()), c.ownThink) << c.text;
        EXPECT_EQ(definedInFile(script.GetProcessInputHook()), c.ownInput) << c.text;
        EXPECT_TRUE(script.GetSource().empty()) << "the text is not kept after the run";
        EXPECT_EQ(log.Count("not a function"), c.said ? 1 : 0) << c.text;
        if (c.said) {
            EXPECT_EQ(log.LevelOf(std::string("script 'hooks' (") + DataPath("Missions/hooks.py")), Logger::Error);
            EXPECT_EQ(log.LevelOf(c.said), Logger::Error) << c.text;
        }
    }
}

// A script containing a zero byte is refused by Load itself, before there is anything to run, and
// the log names the script, its path and the offset.
TEST_F(MissionScriptTest, AScriptFileThatIsNotTextIsNamedAndNotRun) {
    // Two rounds of all byte values, so the first zero stands right at offset 0.
    std::string binary;
    for (int i = 0; i < 512; ++i)
        binary += char(i & 0xFF);
    const std::string text = "def think():\n    pass\n";
    // In late_zero the zero byte comes after 22 characters of code and 5000 spaces, at offset
    // 5022, so looking at the beginning of the file would not find it.
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"binary", binary, false},
        {"late_zero", text + std::string(5000, ' ') + '\0', false},
        // UTF-16 holds zero bytes as a matter of course.
        {"utf16", std::string("\xFF\xFE") + "d\0e\0f\0 \0t\0(\0)\0:\0 \0p\0a\0s\0s\0\n\0", true},
        {"plain", text, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripttest::LevelLog log;
        WriteMission(c.name, c.bytes);
        CMissionScript script;
        EXPECT_EQ(script.Load(c.name), c.loads);
        EXPECT_EQ(log.Count("is not text: a zero byte at offset "), c.loads ? 0 : 1);
        if (!c.loads)
            EXPECT_EQ(log.LevelOf(std::string("script '") + c.name + "' (" + DataPath("Missions/") + c.name +
                                    ".py) is not text"),
                      Logger::Error);
    }
}

// The default hooks look up the shared functions at the time of the call, so functions replaced by
// the script are the ones that get called.
TEST_F(MissionScriptTest, TheDefaultHooksCallTheSharedModules) {
    // This script defines no hooks of its own and therefore gets the defaults. It keeps the
    // original functions in saved so they can be put back.
    Start("import interactive.think, common.input\n"
          "calls = []\n"
          "saved = (interactive.think.think, common.input.processInput)\n"
          "interactive.think.think = lambda: calls.append('think')\n"
          "common.input.processInput = lambda c, v, d: calls.append((c, v, d))\n");
    m_script.Think();
    m_script.ProcessKey(12004, 1);
    // Imported modules live as long as the interpreter, so without this the lambdas would still be
    // in place for later tests. It runs in the script's namespace, where saved is.
    CCommonScript::RunString("interactive.think.think, common.input.processInput = saved", m_script);
    EXPECT_EQ(Eval("calls"), "['think', (12004, 1, 1)]");
}

// Code added between frames is collected as one text, runs after the next think and is then
// dropped.
TEST_F(MissionScriptTest, PendingCodeIsJoinedAndRunsOnceAfterThink) {
    Start("order = []\ndef think():\n    order.append('think')\n");
    m_script.AddPendingCode("order.append(1)");
    m_script.AddPendingCode("");
    m_script.AddPendingCode("order.append(2)");
    // The pieces are joined with newlines between them, so each starts on a line of its own and
    // the empty piece leaves no statement behind.
    EXPECT_STREQ(m_script.GetPendingCode().c_str(), "order.append(1)\n\norder.append(2)");
    EXPECT_EQ(Eval("order"), "[]") << "nothing runs before the next think";
    m_script.Think();
    EXPECT_EQ(Eval("order"), "['think', 1, 2]");
    // The second frame adds only its own 'think': the pending text was used up by the first.
    m_script.Think();
    EXPECT_EQ(Eval("order"), "['think', 1, 2, 'think']");

    m_script.AddPendingCode("raise ValueError('pending failed')");
    m_script.Think();
    // Code that was kept after failing would raise the same error again in every frame.
    EXPECT_TRUE(m_script.GetPendingCode().IsEmpty()) << "failed code is dropped too";
    EXPECT_EQ(m_log.LevelOf("pending failed"), Logger::Error);
}

// Commands reach the script as unsigned numbers. For a key the third argument is a direction: -1
// when the value is 0 and otherwise 1, even for the value -3. A deflection passes its two numbers
// on unchanged.
TEST_F(MissionScriptTest, InputArrivesWithUnsignedCommandsAndPressDirections) {
    Start("seen = []\ndef processInput(cmd, val, delta):\n    seen.append((cmd, val, delta))\n");
    m_script.ProcessKey(0x80000001u, 1);
    m_script.ProcessKey(0xFFFFFFFFu, 0);
    m_script.ProcessKey(5, -3);
    // Both fractions are exact in binary, so they print the same after the step from float to
    // Python's double.
    m_script.ProcessDeflection(0x80000000u, -0.5f, 0.125f);
    EXPECT_EQ(Eval("seen"), "[(2147483649, 1, 1), (4294967295, 0, -1), (5, -3, 1), (2147483648, -0.5, 0.125)]");
    EXPECT_EQ(Eval("all(type(c) is int and c > 0 for c, v, d in seen)"), "True");
}

// The first failure of a hook is written out and later ones are only counted. A success starts the
// count in a row afresh, so just a hook that fails three times running is dropped.
TEST_F(MissionScriptTest, AFailingHookIsReportedOnceThenCountedAndDroppedWhenItFailsInARow) {
    // think fails on calls 1, 3, 5, 7 and 9 of ten, so it never fails twice in a row, while
    // processInput fails every time.
    Start("calls = 0\n"
          "inputs = 0\n"
          "def think():\n"
          "    global calls\n"
          "    calls += 1\n"
          "    if calls % 2:\n"
          "        raise KeyError('odd frame %d' % calls)\n"
          "def processInput(cmd, val, delta):\n"
          "    global inputs\n"
          "    inputs += 1\n"
          "    raise TypeError('bad input %d' % cmd)\n");
    m_script.AddPendingCode("after_think = calls");
    m_script.Think();
    EXPECT_EQ(m_log.LevelOf("KeyError: 'odd frame 1'"), Logger::Error);
    EXPECT_EQ(Eval("after_think"), "1") << "pending code runs after a failing think";
    // A think that fails on every other frame goes on being called; its
    // later errors are counted, not written out each frame.
    for (int i = 0; i < 9; ++i)
        m_script.Think();
    EXPECT_EQ(Eval("calls"), "10");
    EXPECT_TRUE(m_script.HasThink());
    // The text stops before the frame number, so it would match the later errors too; a count of 1
    // means none of them was written.
    EXPECT_EQ(m_log.Count("KeyError: 'odd frame"), 1);
    EXPECT_EQ(m_log.Count("Traceback"), 1);
    // One that fails on every call is dropped at the third, said once.
    for (uint32_t nCommand = 9; nCommand < 15; ++nCommand)
        m_script.ProcessKey(nCommand, 1);
    // Six keys are sent, with commands 9 to 14, but only the first three reach the function before
    // it is dropped.
    EXPECT_EQ(Eval("inputs"), std::to_string(ScriptHookGuard::kFailuresInARow));
    EXPECT_EQ(m_log.Count("TypeError: bad input 9"), 1);
    // Together with the line above: the error for command 9 is the only one written.
    EXPECT_EQ(m_log.Count("TypeError: bad input"), 1);
    EXPECT_EQ(m_log.LevelOf("script 'probe': processInput failed on 3 call(s), 3 in a row, and is no longer called"),
              Logger::Error);
    EXPECT_FALSE(m_script.HasProcessInput());
    EXPECT_TRUE(m_script.HasThink()) << "each hook on its own";
    EXPECT_FALSE(PyErr_Occurred());
}

// A hook that overruns the time limit is dropped after that single call, without waiting for three
// failures as with ordinary errors.
TEST_F(MissionScriptTest, HooksTheWatchdogInterruptsAreDroppedForGood) {
    m_dir.write("start.ini", "<?xml version=\"1.0\"?>\n<root><script_call_timeout val=\"0.15\"/></root>\n");
    INITIAL_PARAMS params;
    // The limit of 0.15 seconds has to be loaded before the hooks run, or their endless loops
    // would be left to whatever limit was set before.
    LoadStartParameters(params);
    // think can be stopped by one exception. processInput catches even BaseException and goes back
    // to looping, so the first interruption does not end it and the watchdog has to go further.
    Start("calls = 0\n"
          "inputs = 0\n"
          "def think():\n"
          "    global calls\n"
          "    calls += 1\n"
          "    while True:\n"
          "        pass\n"
          "def processInput(cmd, val, delta):\n"
          "    global inputs\n"
          "    inputs += 1\n"
          "    while True:\n"
          "        try:\n"
          "            while True:\n"
          "                pass\n"
          "        except BaseException:\n"
          "            pass\n");
    m_script.AddPendingCode("after_think = calls");
    m_script.Think();
    EXPECT_NE(Eval("after_think"), "<error>") << "pending code runs after an interrupted think";
    // This call and the second key must not enter the functions again; both counters stay at 1.
    m_script.Think();
    m_script.ProcessKey(9, 1);
    m_script.ProcessKey(9, 0);
    EXPECT_EQ(Eval("calls"), "1");
    EXPECT_EQ(Eval("inputs"), "1");
    EXPECT_FALSE(m_script.HasThink());
    EXPECT_FALSE(m_script.HasProcessInput());
    // The traceback shows where each call was; a call interrupted before
    // its first line (a slow machine) has none, so only the entries count.
    EXPECT_EQ(m_log.Count("script 'probe' did not return in 0.15 s\n"), 2);
    EXPECT_EQ(m_log.Count("KeyboardInterrupt: the script ran past its time limit"), 1);
    EXPECT_EQ(m_log.Count("0.15 s\nit caught the interruption and was stopped\n"), 1);
    EXPECT_EQ(m_log.Count("KeyboardInterrupt: the script caught its interruption and is stopped"), 1);
    EXPECT_EQ(m_log.Count("script 'probe': think failed on 1 call(s), 1 in a row, and is no longer called"), 1);
    EXPECT_EQ(m_log.Count("script 'probe': processInput failed on 1 call(s), 1 in a row, and is no longer called"), 1);
    EXPECT_FALSE(PyErr_Occurred());
    // Puts the start parameters back, so the short limit does not cut off scripts in later tests.
    ResetStartParameters();
}

} // namespace
