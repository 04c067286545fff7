#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Scripts are game data: one that never returns must not hang the game. The
// watchdog's thread interrupts a script call on the main thread that runs
// past its limit by raising KeyboardInterrupt inside it; the caller then
// reports it as a script error and the game goes on. A script that catches
// the interruption and runs on past a further limit is stopped for good: the
// interruption is then raised again at every point the interpreter checks,
// so that no handler can keep the call alive.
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

    ScriptWatchdog() = default;
    uint64_t Begin(double fLimitSeconds);
    void End(uint64_t nGeneration);
    bool HasTimedOut(uint64_t nGeneration);
    bool WasStopped(uint64_t nGeneration);
    void Watch();
    void Interrupt(uint64_t nGeneration);
    // Runs on the main thread inside the script, as one of the interpreter's
    // pending calls.
    static int RaiseInterrupt(void* pGeneration);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_bStop = false;
    bool m_bActive = false;
    bool m_bTimedOut = false;
    bool m_bStopping = false; // the interruption was caught: raised at every check
    uint64_t m_nGeneration = 0;
    Clock::time_point m_deadline;
    Clock::duration m_limit{};
    int m_nDepth = 0; // main thread only
};
