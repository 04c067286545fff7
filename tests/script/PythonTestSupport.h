#pragma once
// Starts the embedded interpreter once per test program, on the repository's
// game data (so the default hook modules of gamedata/SCRIPTS are importable),
// and captures log entries with their levels.
#include "core/FileSystem.h"
#include "core/ILogListener.h"
#include "core/Logger.h"
#include "script/PythonError.h"
#include "script/PythonInterpreter.h"

#include "TempDir.h"

#include <Python.h>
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
    explicit ScopedProgramFolder(const std::string& folder) : m_old(ProgramFolder) { ProgramFolder = folder.c_str(); }
    ~ScopedProgramFolder() { ProgramFolder = m_old; }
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

struct LogEntry {
    int level;
    std::string text;
};

// Collects every log entry (level and text) for its lifetime, with the log
// file in a temporary user folder.
class LevelLog {
public:
    LevelLog() {
        Logger::DestroyInstance();
        ResetFixedFolders();
        auto pListener = std::make_unique<Listener>();
        m_pEntries = &pListener->entries;
        Logger::Instance().AddListener(std::move(pListener));
        Logger::Instance().SetThreshold(0);
    }
    ~LevelLog() {
        Logger::DestroyInstance();
        ResetFixedFolders();
    }
    LevelLog(const LevelLog&) = delete;
    LevelLog& operator=(const LevelLog&) = delete;

    const std::vector<LogEntry>& Entries() const { return *m_pEntries; }
    // The level of the first entry holding the text; -1 when none does.
    int LevelOf(const std::string& text) const {
        for (const LogEntry& e : *m_pEntries)
            if (e.text.find(text) != std::string::npos)
                return e.level;
        return -1;
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const LogEntry& e : *m_pEntries)
            n += e.text.find(text) != std::string::npos;
        return n;
    }

private:
    struct Listener : ILogListener {
        void Write(int level, const char*, const char*, int, const StringA& sText, int) override {
            entries.push_back({level, sText.c_str()});
        }
        std::vector<LogEntry> entries;
    };

    testsupport::TempDir m_userDir;
    testsupport::ScopedEnv m_env{"XDG_DATA_HOME", m_userDir.str()};
    std::vector<LogEntry>* m_pEntries = nullptr;
};

} // namespace scripttest
