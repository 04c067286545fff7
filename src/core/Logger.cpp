/*
 * Stamps log entries with the local time and hands them to a list of listeners, the first of which
 * writes the log file. Log drops entries by level and formats the rest, then Write passes them on
 * under the mutex, which also guards the shared time text and the flushes. The single instance is
 * built on first use and destroyed at exit, with a banner at both ends; FlushIfDue needs regular
 * calls to push out buffered lines while nothing new is logged.
 */
#include "core/Logger.h"

#include "core/FileOutputLogListener.h"
#include "core/FileSystem.h"
#include "core/LogRealClock.h"
#include "platform/os/MessageBox.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <ctime>

namespace {

Logger* s_pInstance = nullptr;
bool s_bExitHookInstalled = false;
std::atomic<Logger::ClockFn> s_pfnClock{nullptr};
// Real time of the logger's last timed flush (there is one logger at a time).
double s_fLastRealFlushTime = -1e12;

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void DestroyAtExit() {
    Logger::DestroyInstance();
}

// Message boxes without a display become log lines.
void LogMessageBox(const std::string& sLine) {
    Logger::Instance().Write(Logger::Error, "platform\\os\\MessageBox", 0, StringA(sLine.c_str()));
}

} // namespace

Logger& Logger::Instance() {
    if (!s_pInstance) {
        s_pInstance = new Logger();
        // Registered after construction, so that everything the logger built
        // on the way is still alive when the closing banner is written.
        if (!s_bExitHookInstalled) {
            // Outlives the instance, so a logger rebuilt after DestroyInstance does not register
            // the hook again.
            s_bExitHookInstalled = true;
            std::atexit(DestroyAtExit);
        }
    }
    return *s_pInstance;
}

bool Logger::HasInstance() noexcept {
    return s_pInstance != nullptr;
}

void Logger::DestroyInstance() {
    delete s_pInstance;
    s_pInstance = nullptr;
}

Logger::Logger() {
    // The static still holds the previous logger's time; this far-past value makes the first
    // FlushIfDue flush.
    s_fLastRealFlushTime = -1e12;
    m_listeners.reserve(4);
    m_listeners.push_back(std::make_unique<FileOutputLogListener>(GetUserFolderPath() + "Korvane.log"));
    WriteBanner("started");
    Flush();
    // Comes last because LogMessageBox calls Instance(), and s_pInstance is not set until this
    // constructor returns.
    os::SetLogLineSink(LogMessageBox);
}

Logger::~Logger() {
    // Unhooked first, so no message box line reaches a logger that is being torn down.
    os::SetLogLineSink({});
    WriteBanner("destroyed");
    // The file listener's destructor does not write its buffer, so without this flush the banner
    // and other pending lines would be lost.
    Flush();
    m_listeners.clear();
}

void Logger::WriteBanner(const char* pszWhat) {
    // Goes through Write, which has no level test, so the banner skips the one in Log.
    Write(Critical, "\"\"", 0, FormatString("Korvane final (build %d) %s at %s", kBuildNumber, pszWhat, DateLine().c_str()));
}

void Logger::Write(int nLevel, const char* pszFile, int nLine, const StringA& sText) {
    if (sText.IsEmpty())
        return;
    std::lock_guard lock(m_mutex);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(m_szTime, sizeof(m_szTime), "%H:%M:%S", &local);
    for (const auto& pListener : m_listeners)
        pListener->Write(nLevel, m_szTime, pszFile, nLine, sText, m_nThreshold);
}

void Logger::Log(int nLevel, const char* pszFile, int nLine, const char* pszFormat, ...) {
    // Tested before formatting, so a disabled entry costs little.
    if (!IsEnabled(nLevel))
        return;
    va_list args;
    va_start(args, pszFormat);
    const StringA sText = FormatStringV(pszFormat, args);
    va_end(args);
    Write(nLevel, pszFile, nLine, sText);
}

void Logger::SetThreshold(int nLevel) noexcept {
    // The unsigned comparison catches negatives too: -1 becomes 4294967295 and ends as kMaxLevel.
    m_nThreshold = unsigned(nLevel) > unsigned(kMaxLevel) ? kMaxLevel : nLevel;
}

void Logger::FlushIfDue() {
    std::lock_guard lock(m_mutex);
    // Due after 30 s of the clock, or a few seconds of real time.
    if (ClockTime() - m_fLastFlushTime < kFlushInterval &&
        LogRealClock::Now() - s_fLastRealFlushTime < LogRealClock::kFlushInterval)
        return;
    m_fLastFlushTime = ClockTime();
    s_fLastRealFlushTime = LogRealClock::Now();
    // Calls the listeners directly, as the lock that Flush() would take is already held.
    for (const auto& pListener : m_listeners)
        pListener->Flush();
}

void Logger::Flush() {
    std::lock_guard lock(m_mutex);
    for (const auto& pListener : m_listeners)
        pListener->Flush();
}

void Logger::AddListener(std::unique_ptr<ILogListener> pListener) {
    if (!pListener)
        return;
    std::lock_guard lock(m_mutex);
    // The logger owns the listener from here on; it receives later entries only.
    m_listeners.push_back(std::move(pListener));
}

StringA Logger::DateLine() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64] = {};
    // asctime's layout, without its line feed.
    std::strftime(buf, sizeof(buf), "%a %b %e %H:%M:%S %Y", &local);
    return StringA(buf);
}

const char* Logger::LevelName(int nLevel) noexcept {
    // Padded to eight characters each, so the columns of the log line up.
    static const char* const s_names[] = {"Debug   ", "Info    ", "Notice  ", "Warning ", "Error   ", "Critical"};
    if (nLevel < 0)
        nLevel = 0;
    if (nLevel > kMaxLevel)
        nLevel = kMaxLevel;
    return s_names[nLevel];
}

void Logger::SetClock(ClockFn pfnClock) noexcept {
    s_pfnClock = pfnClock;
}

double Logger::ClockTime() {
    const ClockFn pfn = s_pfnClock.load();
    return pfn ? pfn() : MonotonicSeconds();
}
