// The interpreter's frame: the 18 modules and their registry, the start-up
// script, the error and output streams, and the tools of "_common".
#include "config/InputNames.h"
#include "config/LogConsolePages.h"
#include "config/StartParameters.h"
#include "platform/os/MessageBox.h"
#include "platform/os/TextCodec.h"
#include "script/PyStdOut.h"
#include "script/PythonError.h"
#include "script/PythonInterpreter.h"

#include "PythonTestSupport.h"

#include <Python.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using scripttest::ExpectScript;
using scripttest::LevelLog;
using scripttest::RunScript;
using scripttest::ScopedProgramFolder;

// Captions of the boxes shown while it lives.
class BoxRecorder {
public:
    // The handler captures this, which is why copying is deleted. It answers Ok at once, so a box
    // raised by a test is recorded as "caption: text" and waits for nobody.
    BoxRecorder() {
        os::SetMessageBoxHandler([this](const std::string& caption, const std::string& text, os::MessageBoxButtons) {
            boxes.push_back(caption + ": " + text);
            return os::MessageBoxAnswer::Ok;
        });
    }
    // Takes out the handler that still points at this object; a later box would otherwise write
    // into a destroyed vector. It clears rather than restores, so recorders must not be nested.
    ~BoxRecorder() { os::SetMessageBoxHandler(nullptr); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;
    std::vector<std::string> boxes;
};

// Start parameters read from a start.ini holding the given elements.
class ScopedStartParameters {
public:
    // The members are built before this body in their declared order: the temporary folder, the
    // program folder set to it, then the parameters. LoadStartParameters therefore runs with the
    // program folder already leading to the start.ini just written.
    explicit ScopedStartParameters(const std::string& elements) {
        m_dir.write("start.ini", "<?xml version=\"1.0\"?>\n<root>" + elements + "</root>\n");
        LoadStartParameters(m_params);
    }
    // The body runs before the members are destroyed, so the reset happens while m_params and the
    // folder still exist.
    ~ScopedStartParameters() { ResetStartParameters(); }
    ScopedStartParameters(const ScopedStartParameters&) = delete;
    ScopedStartParameters& operator=(const ScopedStartParameters&) = delete;

private:
    testsupport::TempDir m_dir;
    // Must stay declared after m_dir, whose path it uses. Destruction goes the other way round, so
    // the old program folder is back before the temporary one goes.
    ScopedProgramFolder m_folder{m_dir.str() + "/"};
    INITIAL_PARAMS m_params;
};

// A console page that records what reaches it.
struct RecordingPage : ILogConsolePage {
    void Append(const StringA& sText) override { text += sText.c_str(); }
    std::string text;
};

class PythonToolsTest : public ::testing::Test {
protected:
    void SetUp() override { scripttest::StartPython(); }
    // The page maker and the output stream are shared by the whole process, so both are put back
    // here, or one test's page and unfinished line would reach the next.
    void TearDown() override {
        SetLogConsolePageMaker(nullptr);
        PyStdOut::Instance().Close();
    }
};

TEST_F(PythonToolsTest, TheEighteenModulesAreMadeInOrderAndImportable) {
    std::string names;
    for (const char* pszName : kPythonModuleNames)
        names += std::string(pszName) + " ";
    // The order of the names is checked as well as their presence. Each name is added with a space
    // after it, hence the space at the end of the expected text.
    EXPECT_EQ(names, "_common _interactive _naval _submarine _weapon _air _environment _swarms _shells _camera "
                     "_human _hud _map _sound _filesystem _save _trigger _armed ");
    ExpectScript("import sys\n"
                 "for name in ('_common', '_interactive', '_naval', '_submarine', '_weapon', '_air',\n"
                 "             '_environment', '_swarms', '_shells', '_camera', '_human', '_hud', '_map',\n"
                 "             '_sound', '_filesystem', '_save', '_trigger', '_armed'):\n"
                 "    module = __import__(name)\n"
                 "    assert module.__name__ == name and sys.modules[name] is module, name\n"
                 "import _common\n"
                 "for attr in ('InputCmd', 'alert', 'getGamedataDir', 'getRootDir', 'getStdErr', 'PythonError',\n"
                 "             'getStdOut', 'PyStdOut', 'Signal', 'float2', 'float3', 'float4'):\n"
                 "    assert hasattr(_common, attr), attr\n");
    // Created only after SetUp has started Python, so what it holds comes from the second
    // registration and the script before it has left no entries here.
    LevelLog log;
    RegisterPythonModules();   // a second start leaves the modules as they are
    EXPECT_TRUE(log.Entries().empty());
    ExpectScript("import _common\nassert _common.float3(1, 2, 3).z == 3\n");
}

TEST_F(PythonToolsTest, RegistryBodiesRunInTheirModuleAndARaisingBodyIsReportedByName) {
    LevelLog log;
    // The body has to run inside AddPythonModule itself, since the next script already looks for
    // the attribute. PyImport_AddModule gives a borrowed reference, so there is nothing to
    // release.
    AddPythonModule("_save", [] { PyObject_SetAttrString(PyImport_AddModule("_save"), "probe", Py_True); });
    ExpectScript("import _save\nassert _save.probe is True\n");

    // A body that raises: one entry naming its module, nothing left pending.
    AddPythonModule("_trigger", [] { PyErr_SetString(PyExc_RuntimeError, "broken body"); });
    // The registry has to consume the exception: one left pending would surface in some later,
    // unrelated Python call.
    EXPECT_FALSE(PyErr_Occurred());
    int nEntries = 0;
    for (const scripttest::LogEntry& e : log.Entries())
        if (e.text.find("broken body") != std::string::npos) {
            ++nEntries;
            EXPECT_EQ(e.level, Logger::Error);
            EXPECT_NE(e.text.find("_trigger"), std::string::npos) << e.text;
        }
    EXPECT_EQ(nEntries, 1);
    ExpectScript("import _trigger, _armed\n");

    // The same body added again (a start-up run twice) runs no second time.
    static int s_nRuns = 0;
    // Kept in one variable so that both calls pass the same body; two lambdas of equal text would
    // be different functions. "_save" already received another body above, so a repeat is
    // recognised by the body and not by the module name alone.
    const PythonModuleBody pfnCounted = [] { ++s_nRuns; };
    AddPythonModule("_save", pfnCounted);
    AddPythonModule("_save", pfnCounted);
    EXPECT_EQ(s_nRuns, 1);

    AddPythonModule("_nosuchmodule", [] {});
    EXPECT_EQ(log.LevelOf("_nosuchmodule"), Logger::Error);
}

TEST_F(PythonToolsTest, TheErrorStreamReportsEachFlushOnceWithABoxAsTheStartParametersAllow) {
    struct Case {
        const char* ini;
        bool boxed;
    };
    // The four combinations of the two settings: a box needs show_script_errors set and
    // ignore_asserts not set. The log entry is expected in each case.
    const std::vector<Case> cases = {
        {"", false},
        {"<show_script_errors val=\"1\"/>", true},
        {"<ignore_asserts val=\"1\"/>", false},
        {"<show_script_errors val=\"1\"/><ignore_asserts val=\"1\"/>", false},
    };
    for (const Case& c : cases) {
        // Set up before the log, because the test counts all entries and anything logged while
        // reading start.ini would be counted too.
        ScopedStartParameters params(c.ini);
        LevelLog log;
        BoxRecorder boxes;
        // The three writes gather in the stream's buffer and the first flush reports them as one
        // text, "first second third". The second flush finds the buffer empty.
        ExpectScript("import sys\n"
                     "sys.stderr.write('first ')\n"
                     "sys.stderr.write('second ')\n"
                     "sys.stderr.write('third')\n"
                     "sys.stderr.flush()\n"
                     "sys.stderr.flush()\n");
        ASSERT_EQ(log.Count("first second third"), 1) << c.ini;
        EXPECT_EQ(log.LevelOf("first second third"), Logger::Error);
        EXPECT_EQ(log.Entries().size(), 1u) << "the empty flush logs nothing";
        const std::vector<std::string> expected = c.boxed ? std::vector<std::string>{"Python error: first second third"}
                                                          : std::vector<std::string>{};
        EXPECT_EQ(boxes.boxes, expected) << c.ini;
    }
}

TEST_F(PythonToolsTest, StreamsAreOneInstanceEachAndRefuseWhatIsNotText) {
    // Deleting the script's reference must not end the stream, as the engine owns the single
    // instance. None, numbers and bytes are each refused with TypeError, and calling the stream's
    // class raises RuntimeError.
    ExpectScript("import _common, sys\n"
                 "assert _common.getStdErr() is not None\n"
                 "err = _common.getStdErr()\n"
                 "del err\n"
                 "assert type(_common.getStdErr()).__name__ == 'PythonError'\n"
                 "assert type(_common.getStdOut()).__name__ == 'PyStdOut'\n"
                 "for stream in (_common.getStdErr(), _common.getStdOut()):\n"
                 "    for bad in (None, 5, b'bytes'):\n"
                 "        try:\n"
                 "            stream.write(bad)\n"
                 "        except TypeError:\n"
                 "            pass\n"
                 "        else:\n"
                 "            raise AssertionError(repr(bad))\n"
                 "    try:\n"
                 "        type(stream)()\n"
                 "    except RuntimeError:\n"
                 "        pass\n"
                 "    else:\n"
                 "        raise AssertionError('scripts cannot make a stream')\n");
    EXPECT_EQ(&CPythonError::Instance(), &CPythonError::Instance());
    // The refused writes above must not have left part of their text in the buffer, where the next
    // flush would report it.
    EXPECT_TRUE(CPythonError::Instance().GetBuffer().IsEmpty());
}

TEST_F(PythonToolsTest, PrintedTextWithoutAPageIsLoggedByLineAndKeptForThePage) {
    LevelLog log;
    BoxRecorder boxes;
    // Boxes for script errors are switched on so that the empty box list below proves something:
    // printed text raises none even then.
    ScopedStartParameters params("<show_script_errors val=\"1\"/>");
    // The second print ends without a newline, so "two" waits until " halves" completes the line.
    // In the last one \xe9 has no Windows-1251 code and becomes "?", while the three Cyrillic
    // letters become the bytes EF F0 E8.
    ExpectScript("print('one line')\nprint('two', end='')\nprint(' halves')\nprint('\\xe9t\\xe9 \\u043f\\u0440\\u0438')\n");
    EXPECT_EQ(log.LevelOf("one line"), Logger::Notice);
    EXPECT_EQ(log.LevelOf("two halves"), Logger::Notice);
    EXPECT_EQ(log.Count("two"), 1) << "a line is logged once it is finished";
    EXPECT_EQ(log.LevelOf("?t? \xEF\xF0\xE8"), Logger::Notice) << "Windows-1251, with what it cannot hold replaced";
    EXPECT_TRUE(boxes.boxes.empty());

    // The console page appears: it gets the kept text first, then what follows.
    static std::shared_ptr<RecordingPage> s_pPage;
    s_pPage = std::make_shared<RecordingPage>();
    // A lambda without captures can reach the page only because s_pPage is static. Any other page
    // name gets null, so the text recorded is that of "python stdout" alone.
    SetLogConsolePageMaker([](const char* pszName) -> std::shared_ptr<ILogConsolePage> {
        return std::string(pszName) == "python stdout" ? s_pPage : nullptr;
    });
    ExpectScript("import sys\nprint('after')\nsys.stdout.flush()\n");
    EXPECT_NE(s_pPage->text.find("one line\ntwo halves\n"), std::string::npos) << s_pPage->text;
    EXPECT_TRUE(s_pPage->text.ends_with("after\n\n")) << "flush adds one newline: " << s_pPage->text;
    EXPECT_EQ(log.Count("after"), 1) << "with a page the log still gets each line";
    EXPECT_EQ(log.Count("one line"), 1) << "kept text handed to the page is not logged again";
    EXPECT_TRUE(PyStdOut::Instance().GetKeptText().empty());
    s_pPage.reset();
}

TEST_F(PythonToolsTest, KeptOutputIsTheNewest64KiB) {
    PyStdOut& out = PyStdOut::Instance();
    LevelLog log;
    // Each write is 1 + 1000 + 1 = 1002 bytes, so 70 of them make 70140, more than the 65536 kept.
    // The oldest 4604 bytes fall out, and the last block, i = 69, begins with "9".
    const std::string block(1000, 'x');
    for (int i = 0; i < 70; ++i)
        out.write(StringA((std::to_string(i % 10) + block + "\n").c_str()));
    const std::string& kept = out.GetKeptText();
    EXPECT_EQ(kept.size(), PyStdOut::kKeptLimit);
    EXPECT_TRUE(kept.ends_with("9" + block + "\n"));
    // A single write larger than the limit pushes out all the earlier text and is itself cut to
    // its last kKeptLimit bytes.
    out.write(StringA(std::string(PyStdOut::kKeptLimit + 10, 'y').c_str()));
    EXPECT_EQ(out.GetKeptText(), std::string(PyStdOut::kKeptLimit, 'y'));
    out.Close();   // the unfinished line is logged at shut-down
    EXPECT_EQ(log.Count(std::string(PyStdOut::kKeptLimit, 'y')), 1);
}

TEST_F(PythonToolsTest, InputCommandsAreTheEngineCodesByTheirScriptNames) {
    PyObject* pCommon = PyImport_ImportModule("_common");
    ASSERT_NE(pCommon, nullptr);
    PyObject* pEnum = PyObject_GetAttrString(pCommon, "InputCmd");
    ASSERT_NE(pEnum, nullptr);
    PyObject* pValues = PyObject_GetAttrString(pEnum, "values");   // value -> member
    ASSERT_TRUE(pValues && PyDict_Check(pValues));
    // The dictionary is keyed by number, so two names sharing one code would count once. 65 is
    // thus the number of distinct codes.
    EXPECT_EQ(PyDict_Size(pValues), 65);
    PyObject* pKey = nullptr;
    PyObject* pMember = nullptr;
    Py_ssize_t nPos = 0;
    // PyDict_Next lends its key and member, so they are not released; the three objects fetched
    // above are owned and are released after the loop. nPos has to start at 0.
    while (PyDict_Next(pValues, &nPos, &pKey, &pMember)) {
        const long nCode = PyLong_AsLong(pKey);
        EXPECT_NE(nCode, 12045);
        EXPECT_STRNE(InputCommandName(static_cast<uint32_t>(nCode)), "") << nCode;
    }
    EXPECT_STRNE(InputCommandName(12045), "") << "the engine has the command; scripts have no name for it";
    Py_DECREF(pValues);
    Py_DECREF(pEnum);
    Py_DECREF(pCommon);
    // A code without a script name, such as 12045, still converts to an InputCmd. Numbers out of
    // range give ValueError, even 2 ** 64, which fits no 64-bit integer, and text or fractions
    // give TypeError.
    ExpectScript("from _common import InputCmd\n"
                 "assert InputCmd.Fire == 12000 and InputCmd.NextActor == 12007\n"
                 "assert InputCmd.lshft == 12034 and InputCmd.DeleteAllWaypoints == 12065\n"
                 "assert InputCmd.NetSuicide == 12046 and not hasattr(InputCmd, 'LShft')\n"
                 "assert InputCmd(12000) == InputCmd.Fire and type(InputCmd(12045)) is InputCmd\n"
                 "from _interactive import CollisionGroup\n"
                 "for cls in (InputCmd, CollisionGroup):\n"
                 "    for value, error in ((2 ** 30, ValueError), (-2 ** 63, ValueError), (2 ** 64, ValueError),\n"
                 "                         ('1', TypeError), (1.5, TypeError)):\n"
                 "        try:\n"
                 "            cls(value)\n"
                 "        except error:\n"
                 "            pass\n"
                 "        else:\n"
                 "            raise AssertionError((cls, value))\n");
}

TEST_F(PythonToolsTest, FoldersAreHostPathsEndingInASlash) {
    // A plain program folder and one with Cyrillic letters in its name (the
    // engine holds it as 8-bit text, the host as UTF-8). The script opens
    // it by the plain text path, whatever locale the tests run under.
    for (const char* pszSub : {"plain", "\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0"}) {
        SCOPED_TRACE(pszSub);
        testsupport::TempDir dir;
        // The file is the proof that the path is right: the script finds and reads it only if
        // getGamedataDir leads to this very folder.
        dir.write(std::string(pszSub) + "/GameData/SCRIPTS/readme.txt", "found");
        ScopedProgramFolder folder(os::TextCodec::Utf8ToCp1251(dir.str() + "/" + pszSub + "/"));
        ExpectScript("import _common\n"
                     "root = _common.getRootDir()\n"
                     "data = _common.getGamedataDir()\n"
                     "assert root.endswith('/') and data.endswith('/'), (root, data)\n"
                     "assert data.startswith(root), (root, data)\n"
                     "import os\n"
                     "assert os.path.isfile(data + 'SCRIPTS/readme.txt'), data\n"
                     "assert open(data + 'SCRIPTS/readme.txt').read() == 'found'\n"
                     "assert _common.alert('ignored') is None\n");
    }
}

TEST_F(PythonToolsTest, AQuoteInTheProgramFolderStillStartsTheTools) {
    testsupport::TempDir dir;
    // The name holds both kinds of quote, so a path pasted unescaped into Python source would
    // break the start-up script whichever quote surrounded it.
    const std::string quoted = dir.str() + "/it's \"here\"";
    std::filesystem::create_directories(quoted + "/gamedata/SCRIPTS");
    // The unnamed stream closes at the end of the statement, so the module is complete on disk
    // before anything imports it.
    std::ofstream(quoted + "/gamedata/SCRIPTS/quotedprobe.py") << "value = 7\n";
    LevelLog log;
    {
        ScopedProgramFolder folder(quoted + "/");
        EXPECT_TRUE(RunStartupScript());
    }
    // LevelOf gives -1 when no entry matches, so this asserts that the failure was not logged.
    EXPECT_EQ(log.LevelOf("Unable to initialize tools."), -1);
    ExpectScript("import quotedprobe\nassert quotedprobe.value == 7\n");
    EXPECT_FALSE(CPythonError::Instance().IsSimpleMode());
}

// Fails the start-up script and checks the report; a bit per fault found.
int FailedStartupFaults() {
    LevelLog log;
    // None in sys.modules makes Python raise ModuleNotFoundError for that import, which breaks the
    // start-up script without touching its file.
    PyRun_SimpleString("import sys\nsys.modules['_common'] = None\n");
    // Bits: 1 the script reported success, 2 the headline was not logged exactly once, 4 its entry
    // is incomplete or not an error, 8 simple mode is off, 16 the bare flush did not add one
    // entry. A result of 10 means 2 and 8.
    int nFaults = RunStartupScript() ? 1 : 0;
    nFaults |= log.Count("Unable to initialize tools.") == 1 ? 0 : 2;
    for (const scripttest::LogEntry& e : log.Entries()) {
        if (e.text.find("Unable to initialize tools.\n") != 0)
            continue;
        const bool bWhole = e.text.find("ModuleNotFoundError") != std::string::npos &&
                            e.text.ends_with("Entering simple mode.\n") && e.level == Logger::Error;
        nFaults |= bWhole ? 0 : 4;
    }
    nFaults |= CPythonError::Instance().IsSimpleMode() ? 0 : 8;
    const size_t nBefore = log.Entries().size();
    CPythonError::Instance().flush();   // no error pending: still an entry
    nFaults |= log.Entries().size() == nBefore + 1 ? 0 : 16;
    return nFaults;
}

// Simple mode lasts for the run, so it is tried in a child process.
TEST_F(PythonToolsTest, AFailedStartupScriptIsOneEntryAndLeavesSimpleMode) {
    // The child's exit code carries the fault bits, so 0 means that each check held. _Exit ends it
    // without running destructors or exit handlers, and the blocked "_common" and simple mode end
    // with the child.
    EXPECT_EXIT(std::_Exit(FailedStartupFaults()), ::testing::ExitedWithCode(0), "");
}

} // namespace
