/*
 * Keeps the current signal emitter in an atomic pointer that Set never leaves null. The emitter is
 * not owned, so it must outlive its last use on any thread.
 */
#include "world/ScriptObjectSignals.h"

#include <atomic>

namespace {

ScriptObjectSignals g_silentSignals;
// Read by emitters on worker threads too.
std::atomic<ScriptObjectSignals*> g_pSignals{&g_silentSignals};

} // namespace

ScriptObjectSignals& ScriptObjectSignals::Get() noexcept { return *g_pSignals.load(); }

void ScriptObjectSignals::Set(ScriptObjectSignals* pSignals) noexcept
{
    g_pSignals.store(pSignals ? pSignals : &g_silentSignals);
}
