/*
 * Holds the pointer to the published start parameters and a flag for whether they have been read,
 * and runs the start-up steps that depend on them.
 */
#include "config/StartParameters.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "platform/os/CrashGuard.h"

namespace {

INITIAL_PARAMS* s_pParams = nullptr;
bool s_bLoaded = false;
StartupHook s_pfnStartupHook = nullptr;

StringA LocaleOfStartParameters() {
    return s_pParams && s_bLoaded ? s_pParams->locale : StringA("en");
}

} // namespace

INITIAL_PARAMS& LoadStartParameters(INITIAL_PARAMS& params) {
    params = INITIAL_PARAMS();
    // Only the address is kept, so the caller's record must stay alive until ResetStartParameters
    // or another load replaces it.
    s_pParams = &params;
    s_bLoaded = false;

    XmlDocument doc(ProgramFolder + "start.ini", false);
    params.LoadXml(doc);

    Logger::Instance().SetThreshold(int(params.log_level));
    os::SetCrashDumpType(params.dump_type);
    // The source is a function, and it answers "en" until the flag below is set.
    SetLocaleSource(LocaleOfStartParameters);
    s_bLoaded = true;

    if (s_pfnStartupHook)
        s_pfnStartupHook();
    return params;
}

INITIAL_PARAMS* GetStartParameters() noexcept {
    return s_pParams;
}

const INITIAL_PARAMS* GetLoadedStartParameters() noexcept {
    return s_bLoaded ? s_pParams : nullptr;
}

void SetStartupHook(StartupHook pfnHook) noexcept {
    s_pfnStartupHook = pfnHook;
}

void ResetStartParameters() noexcept {
    s_pParams = nullptr;
    s_bLoaded = false;
    SetLocaleSource(nullptr);
}
