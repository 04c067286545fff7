#pragma once
#include "config/PythonRef.h"
#include "config/ScriptWatchdog.h"
#include "core/StringA.h"

#include <string>
#include <vector>

// A script: a source file run in a namespace of its own, in which the
// engine defines variables and runs further code. Script errors never leave
// these operations: they are printed into the interpreter's error stream,
// which the engine logs (see ReportPythonError). Main thread only.
class CCommonScript {
public:
    CCommonScript();
    virtual ~CCommonScript();
    CCommonScript(const CCommonScript&) = delete;
    CCommonScript& operator=(const CCommonScript&) = delete;

    // Reads "<program>/gamedata/<folder>/<name>.py" (or an absolute name)
    // and builds a fresh namespace; does not run it. False for an empty
    // name, a missing file (silently) or an interpreter error.
    static bool LoadScript(CCommonScript& script, const StringA& sName, const char* pszFolder);
    // Runs the loaded source in the namespace.
    virtual void Run();
    // Runs text in the script's namespace; false for empty text, a script
    // without namespace or an error.
    static bool RunString(const StringA& sText, CCommonScript& script);

    // namespace[name] = object; nothing before a file is loaded.
    void SetVariable(const StringA& sName, _object* pObject);
    // namespace[name], or None when missing.
    PythonRef GetVariable(const StringA& sName) const;

    bool HasRun() const noexcept { return m_bRan; }
    // Whether the last run ended in an error (an exception, or the watchdog
    // cutting it off), which it reported.
    bool RunFailed() const noexcept { return m_bRunFailed; }
    const StringA& GetName() const noexcept { return m_sName; }
    const StringA& GetPath() const noexcept { return m_sPath; }
    _object* GetNamespace() const noexcept { return m_namespace.Get(); }
    // The loaded text (empty once a mission script has run).
    const std::vector<char>& GetSource() const noexcept { return m_aSource; }

protected:
    void ClearSource() noexcept { m_aSource.clear(); }

private:
    bool m_bRan = false;
    bool m_bRunFailed = false;
    StringA m_sName;
    StringA m_sPath;
    PythonRef m_namespace;
    std::vector<char> m_aSource;
};

// Runs text in a fresh namespace that holds only the built-ins.
bool ExecPythonString(const StringA& sText);

// The common error path: when an interpreter error is pending, flushes what
// the script printed, then logs the error with its traceback directly (a
// script that replaced or closed sys.stderr cannot hide it). True when there
// was an error. SystemExit is reported like any other error: a script cannot
// end the program.
bool ReportPythonError();
// The same for a timed call, whose timing it ends first. When the watchdog
// interrupted it, that is reported as "script '<name>' did not return in N s"
// with the traceback, also when the script caught the interruption (and a
// line says when it then had to be stopped).
bool ReportPythonError(ScriptWatchdog::Call& call, const StringA& sScript, float fLimitSeconds);
// Takes the pending error as one line, "<type>: <text>", and clears it;
// empty when none is pending.
std::string TakePythonErrorLine();
// Where script errors go: the log at level 4 and, when the start parameters
// ask for it (and asserts are not ignored), a "Python error" box. Engine text.
void LogScriptError(const StringA& sText);
// The limits of the start parameters (their defaults before they are read).
float ScriptLoadTimeLimit();
float ScriptCallTimeLimit();
// Calls flush() on sys.stderr, which reports what the error stream holds.
void FlushScriptOutput();
