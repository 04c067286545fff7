/*
 * Makes log console pages through one replaceable maker, kept in an atomic so that setting and
 * reading it cannot race.
 */
#include "config/LogConsolePages.h"

#include <atomic>

namespace {

std::atomic<LogConsolePageMaker>& LogConsolePageMakerSlot() {
    static std::atomic<LogConsolePageMaker> s_pfnMaker{nullptr};
    return s_pfnMaker;
}

} // namespace

void SetLogConsolePageMaker(LogConsolePageMaker pfnMaker) noexcept {
    LogConsolePageMakerSlot().store(pfnMaker);
}

std::shared_ptr<ILogConsolePage> MakeLogConsolePage(const char* pszName) {
    const LogConsolePageMaker pfnMaker = LogConsolePageMakerSlot().load();
    // The maker gets an empty string for a null name.
    return pfnMaker ? pfnMaker(pszName ? pszName : "") : nullptr;
}
