/*
 * Holds the pointer to the screens in use, which is never null: Set(nullptr) restores the
 * do-nothing default object.
 */
#include "script/ScriptScreens.h"

namespace {
ScriptScreens g_scriptScreensDefault;
ScriptScreens* g_pScriptScreens = &g_scriptScreensDefault;
} // namespace

ScriptScreens& ScriptScreens::Get() noexcept {
    return *g_pScriptScreens;
}

void ScriptScreens::Set(ScriptScreens* pScreens) noexcept {
    g_pScriptScreens = pScreens ? pScreens : &g_scriptScreensDefault;
}
