/*
 * Routes crash text into the logger at critical level and hands the crash handlers the resolved
 * user folder.
 */
#include "config/CrashGuardSetup.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/os/CrashGuard.h"
#include "platform/os/PathResolver.h"

#include <string>

namespace {

constexpr const char* kCrashGuardSetupLog = "GAMERELEASE\\CrashGuard";

void WriteCrashText(const char* pszText) {
    Logger::Instance().Write(Logger::Critical, kCrashGuardSetupLog, __LINE__, StringA(pszText));
}

void FlushCrashLog() {
    // Flushing must not create a logger during a crash.
    if (Logger::HasInstance())
        Logger::Instance().Flush();
}

} // namespace

void InstallCrashGuards() {
    // The sink comes first, so the handlers find it in place.
    os::SetCrashLogSink({WriteCrashText, FlushCrashLog});
    const std::string sFolder = os::ResolvePath(GetUserFolderPath().View());
    os::InstallCrashHandlers(sFolder.c_str());
}
