#pragma once
#include "config/ScriptWatchdog.h"
#include "core/StringA.h"

#include <chrono>

// A script function the engine calls over and over (a mission's think every
// frame, its processInput for every input message). A broken one must not
// take the game down with it: one that keeps raising would write a traceback
// every frame, and one the watchdog has to interrupt would hold every frame
// up for the whole limit. So the first error is reported in full and later
// ones only counted; a hook that fails on several calls in a row, or that
// the watchdog had to interrupt, is dropped (no longer called), which is
// logged once with the count. Main thread only.
class ScriptHookGuard {
public:
    // Calls in a row that fail before the hook is dropped.
    static constexpr int kFailuresInARow = 3;
    // Real seconds between two counts of the failures not reported in full.
    static constexpr double kCountInterval = 10.0;

    // pszHook names the hook in the log ("think"); a literal.
    explicit ScriptHookGuard(const char* pszHook) noexcept : m_pszHook(pszHook) {}

    // Whether the hook is still to be called.
    bool IsActive() const noexcept { return !m_bDropped; }
    // After each call of the hook, timed by call: reports the call's error or
    // interruption. False once the hook is dropped.
    bool AfterCall(ScriptWatchdog::Call& call, const StringA& sScript, float fLimitSeconds);

private:
    using Clock = std::chrono::steady_clock;

    void Drop(const StringA& sScript, const char* pszWhy);
    void CountUnreported(const StringA& sScript, const char* pszLast);

    const char* m_pszHook;
    bool m_bDropped = false;
    int m_nInARow = 0;
    int m_nFailures = 0;
    int m_nUnreported = 0;
    Clock::time_point m_lastCount{};
};
