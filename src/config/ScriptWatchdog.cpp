#include "config/ScriptWatchdog.h"

#include <Python.h>

#include <cmath>

ScriptWatchdog::Call::Call(float fLimitSeconds) {
    ScriptWatchdog& watchdog = Instance();
    if (watchdog.m_nDepth++ > 0 || !(fLimitSeconds > 0.0f) || !std::isfinite(fLimitSeconds) || !Py_IsInitialized())
        return;
    m_bTimed = true;
    m_nGeneration = watchdog.Begin(fLimitSeconds);
}

ScriptWatchdog::Call::~Call() {
    Finish();
}

void ScriptWatchdog::Call::Finish() {
    if (m_bFinished)
        return;
    m_bFinished = true;
    ScriptWatchdog& watchdog = Instance();
    --watchdog.m_nDepth;
    if (m_bTimed)
        watchdog.End(m_nGeneration);
}

bool ScriptWatchdog::Call::TimedOut() const {
    return m_bTimed && Instance().HasTimedOut(m_nGeneration);
}

bool ScriptWatchdog::Call::Stopped() const {
    return m_bTimed && Instance().WasStopped(m_nGeneration);
}

ScriptWatchdog& ScriptWatchdog::Instance() {
    // Never destroyed: the interpreter may be finalised (and the thread
    // stopped) by an exit handler that runs after static destructors.
    static ScriptWatchdog* s_pWatchdog = new ScriptWatchdog();
    return *s_pWatchdog;
}

void ScriptWatchdog::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        // The thread may be waiting for the interpreter's lock, which this
        // thread holds.
        const bool bRelease = Py_IsInitialized() && PyGILState_Check();
        PyThreadState* pState = bRelease ? PyEval_SaveThread() : nullptr;
        m_thread.join();
        if (pState)
            PyEval_RestoreThread(pState);
    }
    std::lock_guard lock(m_mutex);
    m_bStop = false;
}

uint64_t ScriptWatchdog::Begin(double fLimitSeconds) {
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread(&ScriptWatchdog::Watch, this);
    m_bActive = true;
    m_bTimedOut = false;
    m_bStopping = false;
    m_limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(fLimitSeconds));
    m_deadline = Clock::now() + m_limit;
    const uint64_t nGeneration = ++m_nGeneration;
    lock.unlock();
    m_wake.notify_all();
    return nGeneration;
}

void ScriptWatchdog::End(uint64_t nGeneration) {
    std::lock_guard lock(m_mutex);
    if (m_nGeneration == nGeneration)
        m_bActive = false;
}

bool ScriptWatchdog::HasTimedOut(uint64_t nGeneration) {
    std::lock_guard lock(m_mutex);
    return m_nGeneration == nGeneration && m_bTimedOut;
}

bool ScriptWatchdog::WasStopped(uint64_t nGeneration) {
    std::lock_guard lock(m_mutex);
    return m_nGeneration == nGeneration && m_bStopping;
}

void ScriptWatchdog::Watch() {
    std::unique_lock lock(m_mutex);
    while (!m_bStop) {
        // A call being stopped raises at every check already: nothing more
        // to queue until the next call.
        if (!m_bActive || m_bStopping) {
            m_wake.wait(lock);
            continue;
        }
        m_wake.wait_until(lock, m_deadline);
        if (m_bStop || !m_bActive || Clock::now() < m_deadline)
            continue;
        const uint64_t nGeneration = m_nGeneration;
        m_deadline = Clock::now() + m_limit; // again, should the script catch it
        lock.unlock();
        Interrupt(nGeneration);
        lock.lock();
    }
}

void ScriptWatchdog::Interrupt(uint64_t nGeneration) {
    // Asking for the interpreter's lock makes the running script hand it
    // over; the main thread then sees the queued call when it takes the lock
    // back, and raises the interruption inside the script.
    const PyGILState_STATE state = PyGILState_Ensure();
    {
        std::lock_guard lock(m_mutex);
        if (!m_bStop && m_bActive && m_nGeneration == nGeneration) {
            // Timed out before: the script caught the interruption.
            m_bStopping = m_bTimedOut;
            m_bTimedOut = true;
            Py_AddPendingCall(&ScriptWatchdog::RaiseInterrupt,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(nGeneration)));
        }
    }
    PyGILState_Release(state);
}

int ScriptWatchdog::RaiseInterrupt(void* pGeneration) {
    ScriptWatchdog& watchdog = Instance();
    bool bStopping = false;
    {
        std::lock_guard lock(watchdog.m_mutex);
        // Queued for a call that has ended since: nothing to interrupt.
        if (!watchdog.m_bActive || watchdog.m_nGeneration != reinterpret_cast<uintptr_t>(pGeneration))
            return 0;
        bStopping = watchdog.m_bStopping;
    }
    if (bStopping) {
        // Queued again at once: the next check raises it again, inside or
        // outside any handler, until the call has returned to the engine.
        Py_AddPendingCall(&ScriptWatchdog::RaiseInterrupt, pGeneration);
        PyErr_SetString(PyExc_KeyboardInterrupt, "the script caught its interruption and is stopped");
        return -1;
    }
    PyErr_SetString(PyExc_KeyboardInterrupt, "the script ran past its time limit");
    return -1;
}
