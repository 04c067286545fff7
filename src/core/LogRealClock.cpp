/*
 * Reads a steady clock, which changes of the system time do not move, unless a replacement is set.
 */
#include "core/LogRealClock.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<LogRealClock::ClockFn> s_pfnRealClock{nullptr};

} // namespace

void LogRealClock::Set(ClockFn pfnClock) noexcept {
    s_pfnRealClock = pfnClock;
}

double LogRealClock::Now() {
    // Loaded once, so the pointer tested is the one called.
    const ClockFn pfn = s_pfnRealClock.load();
    if (pfn)
        return pfn();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
