#pragma once

// Lines reach the log file within kFlushInterval seconds of real time,
// however slowly the log's own clock (the game's frame clock) runs: a game
// held up by a script, paused, or stepping a fixed time per frame. So a game
// that is killed keeps its last lines.
class LogRealClock {
public:
    static constexpr double kFlushInterval = 2.0;

    // Monotonic seconds; tests replace the clock (nullptr restores it).
    using ClockFn = double (*)();
    static void Set(ClockFn pfnClock) noexcept;
    static double Now();
};
