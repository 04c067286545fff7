#pragma once
#include "core/ILogListener.h"
#include "core/StringA.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The process-wide log. Entries go to every listener in order; the only one
// installed is the file listener writing "Korvane.log" in the user folder,
// which is started afresh on every run between two banner lines.
//
// Logging sites test IsEnabled before formatting (Log does this), so entries
// below the threshold cost nothing; Write itself writes whatever reaches it.
class Logger {
public:
    enum Level { Debug = 0, Info = 1, Notice = 2, Warning = 3, Error = 4, Critical = 5 };
    static constexpr int kBuildNumber = 17345;
    static constexpr int kMaxLevel = Critical;
    static constexpr double kFlushInterval = 30.0;

    // Created on first use (writing the start banner); destroyed at exit.
    static Logger& Instance();
    static bool HasInstance() noexcept;
    // Writes the closing banner, flushes and frees the logger now; the next
    // Instance() starts a new log.
    static void DestroyInstance();

    void Write(int nLevel, const char* pszFile, int nLine, const StringA& sText);
    // Formats and writes when the level is enabled.
    void Log(int nLevel, const char* pszFile, int nLine, const char* pszFormat, ...)
        __attribute__((format(printf, 5, 6)));

    bool IsEnabled(int nLevel) const noexcept { return nLevel >= m_nThreshold; }
    // Values above 5, and negative ones, become 5.
    void SetThreshold(int nLevel) noexcept;
    int GetThreshold() const noexcept { return m_nThreshold; }

    // Once per frame: flushes every listener when 30 seconds have passed.
    void FlushIfDue();
    void Flush();
    void AddListener(std::unique_ptr<ILogListener> pListener);

    // Local date and time as "Wed Jun 30 21:49:08 1993".
    static StringA DateLine();
    // The 8-character name of a level; levels outside 0..5 take the nearest.
    static const char* LevelName(int nLevel) noexcept;

    // The clock that times flushes, in seconds. Until the game client
    // registers its frame clock, a monotonic clock is used.
    using ClockFn = double (*)();
    static void SetClock(ClockFn pfnClock) noexcept;
    static double ClockTime();

    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Logger();
    void WriteBanner(const char* pszWhat);

    std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<ILogListener>> m_listeners;
    std::atomic<int> m_nThreshold{Notice};
    double m_fLastFlushTime = -1e12;
    char m_szTime[64] = {};
};
