#include "config/ScriptWatchdog.h"

#include <Python.h>

#include <algorithm>
#include <cmath>

#include <pthread.h>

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

namespace {
// Looks without a timed call before the thread sleeps until the next one.
constexpr int kQuietPolls = 20;
} // namespace

uint64_t ScriptWatchdog::Begin(double fLimitSeconds) {
    // The calling thread's clock, set before the call is published so that
    // the watching thread reads it with the call.
    clockid_t clock{};
    const bool bHasClock = pthread_getcpuclockid(pthread_self(), &clock) == 0;
    m_mainClock.store(clock);
    m_bHasMainClock.store(bHasClock);
    if (!m_thread.joinable())
        m_thread = std::thread(&ScriptWatchdog::Watch, this);
    m_limit.store(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(fLimitSeconds)).count(),
                  std::memory_order_relaxed);
    const uint64_t nGeneration = ++m_nGeneration;
    m_nActive.store(nGeneration);
    // Only a sleeping thread needs waking; one that polls sees the call.
    if (m_bAsleep.load()) {
        { std::lock_guard lock(m_mutex); }
        m_wake.notify_all();
    }
    return nGeneration;
}

void ScriptWatchdog::End(uint64_t nGeneration) {
    if (m_nActive.load(std::memory_order_relaxed) == nGeneration)
        m_nActive.store(0, std::memory_order_release);
}

bool ScriptWatchdog::HasTimedOut(uint64_t nGeneration) const {
    return m_nTimedOut.load() == nGeneration;
}

bool ScriptWatchdog::WasStopped(uint64_t nGeneration) const {
    return m_nStopping.load() == nGeneration;
}

ScriptWatchdog::Clock::duration ScriptWatchdog::PollStep() const {
    using std::chrono::milliseconds;
    const Clock::duration step = Clock::duration(m_limit.load(std::memory_order_relaxed)) / 8;
    return std::clamp<Clock::duration>(step, milliseconds(1), milliseconds(100));
}

ScriptWatchdog::Clock::duration ScriptWatchdog::MainThreadTime() const {
    timespec spent{};
    if (m_bHasMainClock.load() && clock_gettime(m_mainClock.load(), &spent) == 0)
        return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(spent.tv_sec) +
                                                           std::chrono::nanoseconds(spent.tv_nsec));
    return Clock::now().time_since_epoch();
}

void ScriptWatchdog::Watch() {
    uint64_t nWatched = 0;     // the timed call this thread is watching
    Clock::duration since{};   // the main thread's processor time when it first saw that call
    Clock::time_point sinceWall; // and the wall clock's
    int nQuiet = 0;
    std::unique_lock lock(m_mutex);
    while (!m_bStop) {
        const uint64_t nActive = m_nActive.load();
        const Clock::duration now = MainThreadTime();
        const Clock::time_point nowWall = Clock::now();
        const Clock::duration limit(m_limit.load(std::memory_order_relaxed));
        if (nActive == 0) {
            nWatched = 0;
            if (++nQuiet >= kQuietPolls) {
                nQuiet = 0;
                m_bAsleep.store(true);
                m_wake.wait(lock, [this] { return m_bStop || m_nActive.load() != 0; });
                m_bAsleep.store(false);
                continue;
            }
        } else if (nActive != nWatched) {
            nWatched = nActive;
            since = now;
            sinceWall = nowWall;
            nQuiet = 0;
        } else if ((now - since >= limit || nowWall - sinceWall >= limit * kWallClockFactor) &&
                   m_nStopping.load() != nActive) {
            // (A call being stopped raises at every check already.)
            since = now; // again, should the script catch it
            sinceWall = nowWall;
            lock.unlock();
            Interrupt(nActive);
            lock.lock();
            continue;
        }
        m_wake.wait_for(lock, PollStep());
    }
}

void ScriptWatchdog::Interrupt(uint64_t nGeneration) {
    // Asking for the interpreter's lock makes the running script hand it
    // over; the main thread then sees the queued call when it takes the lock
    // back, and raises the interruption inside the script.
    const PyGILState_STATE state = PyGILState_Ensure();
    {
        std::lock_guard lock(m_mutex);
        if (!m_bStop && m_nActive.load() == nGeneration) {
            // Timed out before: the script caught the interruption.
            if (m_nTimedOut.load() == nGeneration)
                m_nStopping.store(nGeneration);
            m_nTimedOut.store(nGeneration);
            Py_AddPendingCall(&ScriptWatchdog::RaiseInterrupt,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(nGeneration)));
        }
    }
    PyGILState_Release(state);
}

int ScriptWatchdog::RaiseInterrupt(void* pGeneration) {
    // Queued for a call that has ended since: nothing to interrupt.
    ScriptWatchdog& watchdog = Instance();
    if (watchdog.m_nActive.load() != reinterpret_cast<uintptr_t>(pGeneration))
        return 0;
    if (watchdog.m_nStopping.load() == reinterpret_cast<uintptr_t>(pGeneration)) {
        // Queued again at once: the next check raises it again, inside or
        // outside any handler, until the call has returned to the engine.
        Py_AddPendingCall(&ScriptWatchdog::RaiseInterrupt, pGeneration);
        PyErr_SetString(PyExc_KeyboardInterrupt, "the script caught its interruption and is stopped");
        return -1;
    }
    PyErr_SetString(PyExc_KeyboardInterrupt, "the script ran past its time limit");
    return -1;
}
