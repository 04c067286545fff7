// The mission script: its hooks, pending code and input calls.
#include "app/MissionScript.h"
#include "config/StartParameters.h"

#include "MissionFixture.h"

#include <Python.h>

#include <string>
#include <vector>

namespace {

class MissionScriptTest : public missiontest::MissionFixture {
protected:
    // Loads and runs a mission script written with the given text.
    void Start(const std::string& text) {
        WriteMission("probe", text);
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
        PythonRef text = PythonRef::Steal(PyObject_Str(result.Get()));
        return PyUnicode_AsUTF8(text.Get());
    }

    CMissionScript m_script;
};

TEST_F(MissionScriptTest, HooksThatAreMissingOrNotFunctionsGetTheDefaults) {
    struct Case {
        const char* text;
        bool ownThink;
        bool ownInput;
    };
    const std::vector<Case> cases = {
        {"", false, false},
        {"think = 5\nprocessInput = None\n", false, false},
        {"class C:\n    def __call__(self): pass\nthink = C()\n", false, false},
        {"def think(): pass\ndef processInput(cmd, val, delta): pass\n", true, true},
        {"def processInput(cmd, val, delta): pass\nraise RuntimeError('half done')\n", false, true},
    };
    for (const Case& c : cases) {
        CMissionScript script;
        WriteMission("hooks", c.text);
        ASSERT_TRUE(script.Load("hooks"));
        script.Run();
        ASSERT_TRUE(script.HasThink() && script.HasProcessInput()) << c.text;
        EXPECT_TRUE(PyFunction_Check(script.GetThinkHook())) << c.text;
        EXPECT_TRUE(PyFunction_Check(script.GetProcessInputHook())) << c.text;
        // The defaults are defined from engine text, the own hooks from the file.
        auto definedInFile = [](PyObject* pHook) {
            PyObject* pCode = PyFunction_GetCode(pHook);
            PythonRef file = PythonRef::Steal(PyObject_GetAttrString(pCode, "co_filename"));
            return std::string(PyUnicode_AsUTF8(file.Get())).find("hooks.py") != std::string::npos;
        };
        EXPECT_EQ(definedInFile(script.GetThinkHook()), c.ownThink) << c.text;
        EXPECT_EQ(definedInFile(script.GetProcessInputHook()), c.ownInput) << c.text;
        EXPECT_TRUE(script.GetSource().empty()) << "the text is not kept after the run";
    }
}

TEST_F(MissionScriptTest, TheDefaultHooksCallTheSharedModules) {
    Start("import interactive.think, common.input\n"
          "calls = []\n"
          "saved = (interactive.think.think, common.input.processInput)\n"
          "interactive.think.think = lambda: calls.append('think')\n"
          "common.input.processInput = lambda c, v, d: calls.append((c, v, d))\n");
    m_script.Think();
    m_script.ProcessKey(12004, 1);
    CCommonScript::RunString("interactive.think.think, common.input.processInput = saved", m_script);
    EXPECT_EQ(Eval("calls"), "['think', (12004, 1, 1)]");
}

TEST_F(MissionScriptTest, PendingCodeIsJoinedAndRunsOnceAfterThink) {
    Start("order = []\ndef think():\n    order.append('think')\n");
    m_script.AddPendingCode("order.append(1)");
    m_script.AddPendingCode("");
    m_script.AddPendingCode("order.append(2)");
    EXPECT_STREQ(m_script.GetPendingCode().c_str(), "order.append(1)\n\norder.append(2)");
    EXPECT_EQ(Eval("order"), "[]") << "nothing runs before the next think";
    m_script.Think();
    EXPECT_EQ(Eval("order"), "['think', 1, 2]");
    m_script.Think();
    EXPECT_EQ(Eval("order"), "['think', 1, 2, 'think']");

    m_script.AddPendingCode("raise ValueError('pending failed')");
    m_script.Think();
    EXPECT_TRUE(m_script.GetPendingCode().IsEmpty()) << "failed code is dropped too";
    EXPECT_EQ(m_log.LevelOf("pending failed"), Logger::Error);
}

TEST_F(MissionScriptTest, InputArrivesWithUnsignedCommandsAndPressDirections) {
    Start("seen = []\ndef processInput(cmd, val, delta):\n    seen.append((cmd, val, delta))\n");
    m_script.ProcessKey(0x80000001u, 1);
    m_script.ProcessKey(0xFFFFFFFFu, 0);
    m_script.ProcessKey(5, -3);
    m_script.ProcessDeflection(0x80000000u, -0.5f, 0.125f);
    EXPECT_EQ(Eval("seen"), "[(2147483649, 1, 1), (4294967295, 0, -1), (5, -3, 1), (2147483648, -0.5, 0.125)]");
    EXPECT_EQ(Eval("all(type(c) is int and c > 0 for c, v, d in seen)"), "True");
}

TEST_F(MissionScriptTest, ARaisingHookIsReportedEachCallAndTheGameGoesOn) {
    Start("calls = 0\n"
          "def think():\n"
          "    global calls\n"
          "    calls += 1\n"
          "    if calls == 1:\n"
          "        raise KeyError('first frame')\n"
          "def processInput(cmd, val, delta):\n"
          "    raise TypeError('bad input %d' % cmd)\n");
    m_script.AddPendingCode("after_think = calls");
    m_script.Think();
    EXPECT_EQ(m_log.LevelOf("KeyError: 'first frame'"), Logger::Error);
    EXPECT_EQ(Eval("after_think"), "1") << "pending code runs after a failing think";
    m_script.Think();
    EXPECT_EQ(Eval("calls"), "2");
    m_script.ProcessKey(9, 1);
    m_script.ProcessKey(10, 1);
    EXPECT_EQ(m_log.Count("TypeError: bad input"), 2);
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(MissionScriptTest, RunawayHooksAreInterruptedNamedAndCalledAgainNextFrame) {
    m_dir.write("start.ini", "<?xml version=\"1.0\"?>\n<root><script_call_timeout val=\"0.15\"/></root>\n");
    INITIAL_PARAMS params;
    LoadStartParameters(params);
    Start("calls = 0\n"
          "def think():\n"
          "    global calls\n"
          "    calls += 1\n"
          "    while True:\n"
          "        pass\n"
          "def processInput(cmd, val, delta):\n"
          "    try:\n"
          "        while True:\n"
          "            pass\n"
          "    except KeyboardInterrupt:\n"
          "        pass\n"
          "    while True:\n"
          "        pass\n");
    m_script.AddPendingCode("after_think = calls");
    m_script.Think();
    EXPECT_NE(Eval("after_think"), "<error>") << "pending code runs after an interrupted think";
    m_script.Think();
    m_script.ProcessKey(9, 1);
    // The traceback shows where each call was; a call interrupted before
    // its first line (a slow machine) has none, so only the entries count.
    EXPECT_EQ(m_log.Count("script 'probe' did not return in 0.15 s\n"), 3);
    EXPECT_EQ(m_log.Count("KeyboardInterrupt: the script ran past its time limit"), 3);
    EXPECT_FALSE(PyErr_Occurred());
    ResetStartParameters();
}

} // namespace
