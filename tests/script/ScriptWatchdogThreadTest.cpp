// The watchdog thread interrupts script calls that run past their limit on
// the main thread; calls that return in time are never touched.
#include "config/CommonScript.h"
#include "config/ScriptWatchdog.h"
#include "config/StartParameters.h"

#include "PythonTestSupport.h"

#include <Python.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using scripttest::LevelLog;
using scripttest::ScopedProgramFolder;

class ScriptWatchdogThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripttest::StartPython();
        m_dir.write("start.ini", "<?xml version=\"1.0\"?>\n<root><script_load_timeout val=\"0.2\"/>"
                                 "<script_call_timeout val=\"0.1\"/></root>\n");
        LoadStartParameters(m_params);
    }
    void TearDown() override { ResetStartParameters(); }

    bool Load(CCommonScript& script, const std::string& name, const std::string& text) {
        m_dir.write("gamedata/Missions/" + name + ".py", text);
        return CCommonScript::LoadScript(script, name.c_str(), "Missions");
    }

    testsupport::TempDir m_dir;
    ScopedProgramFolder m_folder{m_dir.str() + "/"};
    INITIAL_PARAMS m_params;
};

TEST_F(ScriptWatchdogThreadTest, RunawayScriptsAreInterruptedAndNamed) {
    const struct {
        const char* name;
        const char* text;
        bool stopped; // it caught the interruption and had to be stopped
    } cases[] = {
        {"spin", "while True:\n    pass\n", false},
        // A script that swallows the interruption gets it again.
        {"stubborn", "try:\n    while True:\n        pass\nexcept BaseException:\n    pass\n"
                     "while True:\n    pass\n", true},
        // One that swallows it every time, bare or by name, however deep.
        {"swallower", "while True:\n    try:\n        while True:\n            pass\n    except BaseException:\n"
                      "        pass\n", true},
        {"bare", "def f():\n    while True:\n        try:\n            while True:\n                pass\n"
                 "        except:\n            try:\n                pass\n            except:\n"
                 "                continue\nwhile True:\n    try:\n        f()\n    except:\n        pass\n", true},
        {"deep", "def down(n):\n    if n:\n        return down(n - 1)\n    while True:\n        pass\n"
                 "down(20)\n", false},
        // Interrupted inside a codec, which wraps what it lets through.
        {"codec", "import codecs\ndef spin(text, errors='strict'):\n    while True:\n        pass\n"
                  "codecs.register(lambda name: codecs.CodecInfo(spin, spin, name='spin') if name == 'spin' else None)\n"
                  "'x'.encode('spin')\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelLog log;
        CCommonScript script;
        ASSERT_TRUE(Load(script, c.name, c.text));
        script.Run();
        EXPECT_EQ(log.LevelOf("script '" + std::string(c.name) + "' did not return in 0.2 s\n"), Logger::Error);
        EXPECT_EQ(log.LevelOf(c.stopped ? "KeyboardInterrupt: the script caught its interruption and is stopped"
                                        : "KeyboardInterrupt: the script ran past its time limit"),
                  Logger::Error);
        EXPECT_EQ(log.Count("did not return in 0.2 s\nit caught the interruption and was stopped\n"), c.stopped ? 1 : 0);
        EXPECT_EQ(log.Count("codec failed"), 0) << "the interruption is named as it was raised";
        EXPECT_FALSE(PyErr_Occurred());
        // Nothing is left over for the next call.
        EXPECT_TRUE(CCommonScript::RunString("after = sum(range(100000))", script));
    }
}

// The limit counts the processor time the call spends: a call that waits
// (as a set-up does on a machine whose processor is busy with others) runs
// on past its limit of wall-clock time, until it has waited many times over.
TEST_F(ScriptWatchdogThreadTest, AWaitingCallIsTimedByItsProcessorTimeAndStoppedOnlyLongAfter) {
    LevelLog log;
    CCommonScript script;
    ASSERT_TRUE(Load(script, "waits", "import time\nfor i in range(8):\n    time.sleep(0.1)\nwaited = True\n"));
    script.Run();
    EXPECT_EQ(log.LevelOf("did not return"), -1) << "0.8 s of waiting in a 0.2 s limit";
    EXPECT_TRUE(CCommonScript::RunString("assert waited", script));
    // Asleep for good: cut off once the wall clock passes twenty limits.
    {
        ScriptWatchdog::Call call(0.05f);
        EXPECT_FALSE(CCommonScript::RunString("import time\nwhile True:\n    time.sleep(0.01)\n", script));
        EXPECT_TRUE(call.TimedOut());
    }
    EXPECT_EQ(log.LevelOf("KeyboardInterrupt"), Logger::Error);
}

TEST_F(ScriptWatchdogThreadTest, CallsWithinTheirLimitAndUntimedCallsRunToTheEnd) {
    // A limit no machine reaches: what is asserted is that nothing trips.
    m_dir.write("start.ini", "<?xml version=\"1.0\"?>\n<root><script_load_timeout val=\"600\"/></root>\n");
    LoadStartParameters(m_params);
    LevelLog log;
    CCommonScript script;
    ASSERT_TRUE(Load(script, "quick", "total = 0\nfor i in range(1000):\n    total += i\n"));
    for (int i = 0; i < 50; ++i)
        script.Run();
    // Without a limit nothing interrupts; a call inside a timed call is
    // covered by the outer one alone.
    for (const float fLimit : {0.0f, -1.0f}) {
        ScriptWatchdog::Call untimed(fLimit);
        ScriptWatchdog::Call inner(0.001f);
        EXPECT_TRUE(CCommonScript::RunString("import time\ntime.sleep(0.05)\nfor i in range(1000): pass", script));
        EXPECT_FALSE(inner.TimedOut());
        EXPECT_FALSE(untimed.TimedOut());
    }
    EXPECT_EQ(log.LevelOf("did not return"), -1);
    EXPECT_EQ(log.LevelOf("KeyboardInterrupt"), -1);
}

} // namespace
