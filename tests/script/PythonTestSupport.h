#pragma once
// Starts the embedded interpreter once per test program, on the repository's
// game data (so the default hook modules of gamedata/SCRIPTS are importable),
// and captures log entries with their levels.
#include "core/FileSystem.h"
#include "core/ILogListener.h"
#include "core/Logger.h"
#include "script/PythonError.h"
#include "script/PythonInterpreter.h"

#include "LevelLog.h"
#include "TempDir.h"

#include <Python.h>
#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace scripttest {

inline std::string RepositoryRoot() {
    const char* data = std::getenv("KORVANE_TEST_DATA");
    std::filesystem::path p(data ? data : ".");
    return p.parent_path().parent_path().parent_path().string() + "/";
}

// Sets the program folder for its lifetime.
class ScopedProgramFolder {
public:
    explicit ScopedProgramFolder(const std::string& folder) : m_old(::ProgramFolder) { ::ProgramFolder = folder.c_str(); }
    ~ScopedProgramFolder() { ::ProgramFolder = m_old; }
    ScopedProgramFolder(const ScopedProgramFolder&) = delete;
    ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

private:
    StringA m_old;
};

inline void StartPython() {
    static std::once_flag once;
    std::call_once(once, [] {
        ScopedProgramFolder folder(RepositoryRoot());
        ASSERT_TRUE(InitPythonInterpreter());
        RegisterPythonModules();
        ASSERT_TRUE(RunStartupScript());
    });
}

// Runs script text in a fresh namespace that sees the engine modules; gives
// the error text, or "" when the text ran through (its asserts held).
inline std::string RunScript(const std::string& text) {
    PyObject* pNamespace = PyDict_New();
    PyDict_SetItemString(pNamespace, "__builtins__", PyEval_GetBuiltins());
    PyObject* pResult = PyRun_String(text.c_str(), Py_file_input, pNamespace, pNamespace);
    std::string error;
    if (!pResult) {
        error = FetchPythonErrorText().c_str();
        if (error.empty())
            error = "failed without an error";
    }
    Py_XDECREF(pResult);
    Py_DECREF(pNamespace);
    return error;
}

inline void ExpectScript(const std::string& text) {
    EXPECT_EQ(RunScript(text), "") << text;
}

// A fresh namespace with the built-ins and the helper raises(kind, call),
// true when the call raised that kind.
inline boost::python::object ScriptNamespace() {
    namespace bp = boost::python;
    bp::dict ns;
    ns["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
    bp::exec("def raises(kind, call):\n"
             "    try:\n"
             "        call()\n"
             "    except kind:\n"
             "        return True\n"
             "    return False\n",
             ns, ns);
    return ns;
}

// Runs code in the namespace; a script error fails the test with its text.
inline void RunIn(const boost::python::object& ns, const std::string& code) {
    try {
        boost::python::exec(code.c_str(), ns, ns);
    } catch (const boost::python::error_already_set&) {
        ADD_FAILURE() << FetchPythonErrorText().c_str() << "\n" << code;
    }
}

using testsupport::LevelLog;
using testsupport::LogEntry;

} // namespace scripttest
