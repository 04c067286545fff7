#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <time.h>

// Scripts are game data: one that never returns must not hang the game. The
// watchdog's thread interrupts a script call on the main thread that runs
// past its limit by raising KeyboardInterrupt inside it (again at every
// further limit, should the script catch it); the caller then reports it as
// a script error and the game goes on. The limit counts the processor time
// the main thread spends in the call, not the wall clock: on a busy machine a
// healthy mission's set-up waits its turn for the processor for longer than
// its limit, and must not be cut off for that. A call that waits without
// working (a script asleep) is interrupted once the wall clock passes many
// times its limit. A script that catches the
// interruption and runs on past a further limit is stopped for good: the
// interruption is then raised again at every point the interpreter checks,
// so that no handler can keep the call alive. A timed call costs the main thread a
// few atomic stores: the thread polls the running call instead of being
// woken for each one, so an interruption comes up to an eighth of the limit
// late, never early.
class ScriptWatchdog {
public:
    // Times one script call for its life (main thread only). A call made
    // while another is timed is covered by the outer one's limit.
    class Call {
    public:
        // fLimitSeconds of 0 or less, or not a number, never interrupts.
        explicit Call(float fLimitSeconds);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

        // True once the call was interrupted for running past its limit.
        bool TimedOut() const;
        // True when the script caught the interruption and had to be stopped.
        bool Stopped() const;
        // Ends the timing before the destructor does, so that reporting the
        // call's error is never interrupted itself.
        void Finish();

    private:
        bool m_bTimed = false;
        bool m_bFinished = false;
        uint64_t m_nGeneration = 0;
    };

    static ScriptWatchdog& Instance();

    // Ends the thread (before the interpreter is finalised); the next timed
    // call starts it again.
    void Stop();

    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    // How many times a call's limit of wall-clock time it may take.
    static constexpr int kWallClockFactor = 20;

    ScriptWatchdog() = default;
    uint64_t Begin(double fLimitSeconds);
    void End(uint64_t nGeneration);
    bool HasTimedOut(uint64_t nGeneration) const;
    bool WasStopped(uint64_t nGeneration) const;
    void Watch();
    // How long the thread waits between two looks at the running call.
    Clock::duration PollStep() const;
    // The processor time the main thread has used; the wall clock when its
    // clock cannot be read.
    Clock::duration MainThreadTime() const;
    void Interrupt(uint64_t nGeneration);
    // Runs on the main thread inside the script, as one of the interpreter's
    // pending calls.
    static int RaiseInterrupt(void* pGeneration);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_bStop = false;
    // The generation of the timed call now running, 0 between calls.
    std::atomic<uint64_t> m_nActive{0};
    std::atomic<uint64_t> m_nTimedOut{0};
    // The call whose script caught its interruption: raised at every check.
    std::atomic<uint64_t> m_nStopping{0};
    std::atomic<Clock::rep> m_limit{0};
    // The processor clock of the thread that made the running call.
    std::atomic<clockid_t> m_mainClock{0};
    std::atomic<bool> m_bHasMainClock{false};
    // Set while the thread sleeps until the next timed call wakes it.
    std::atomic<bool> m_bAsleep{false};
    uint64_t m_nGeneration = 0; // main thread only
    int m_nDepth = 0; // main thread only
};
