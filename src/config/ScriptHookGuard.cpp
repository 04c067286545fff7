/*
 * Decides after each call of a script hook whether the hook may be called again. AfterCall sorts
 * the outcome into success, an error reported in full or one only counted, and hands over to Drop
 * once the hook has to go.
 */
#include "config/ScriptHookGuard.h"

#include "config/CommonScript.h"
#include "core/Logger.h"

#include <Python.h>

#include <string>

namespace {

constexpr const char* kHookLogSource = "Python/PythonTools";

} // namespace

bool ScriptHookGuard::AfterCall(ScriptWatchdog::Call& call, const StringA& sScript, float fLimitSeconds) {
    call.Finish();
    if (m_bDropped)
        return false;
    const bool bTimedOut = call.TimedOut();
    if (!bTimedOut && !PyErr_Occurred()) {
        // A success ends the run but not the total: a hook failing every second call is never
        // dropped for its failures, and its later errors are still only counted.
        m_nInARow = 0;
        return true;
    }
    ++m_nFailures;
    ++m_nInARow;
    // An interruption is reported in full even when earlier failures were already reported.
    if (bTimedOut || m_nFailures == 1) {
        ReportPythonError(call, sScript, fLimitSeconds);
        m_lastCount = Clock::now();
    } else {
        const std::string sLast = TakePythonErrorLine();
        FlushScriptOutput();
        ++m_nUnreported;
        CountUnreported(sScript, sLast.c_str());
    }
    if (bTimedOut)
        Drop(sScript, "the watchdog had to interrupt it");
    else if (m_nInARow >= kFailuresInARow)
        Drop(sScript, "it failed on every call");
    return !m_bDropped;
}

void ScriptHookGuard::Drop(const StringA& sScript, const char* pszWhy) {
    m_bDropped = true;
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, kHookLogSource, __LINE__,
                "script '%s': %s failed on %d call(s), %d in a row, and is no longer called (%s)", sScript.c_str(),
                m_pszHook, m_nFailures, m_nInARow, pszWhy);
}

void ScriptHookGuard::CountUnreported(const StringA& sScript, const char* pszLast) {
    const Clock::time_point now = Clock::now();
    // A third failure in a row is left to the line Drop writes. Otherwise failures add up until
    // the interval has passed since the last report or count.
    if (m_nInARow >= kFailuresInARow || now - m_lastCount < std::chrono::duration<double>(kCountInterval))
        return;
    m_lastCount = now;
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, kHookLogSource, __LINE__, "script '%s': %s failed %d more time(s), the last with %s",
                sScript.c_str(), m_pszHook, m_nUnreported, pszLast);
    m_nUnreported = 0;
}
