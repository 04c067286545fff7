/*
 * Holds the registered SceneSoundServices pointer in an atomic, null until set; the object is not
 * owned here.
 */
#include "sound/ISceneSound.h"

#include <atomic>

namespace {
std::atomic<SceneSoundServices*> g_pSceneSoundServices{nullptr};
} // namespace

void SetSceneSoundServices(SceneSoundServices* pServices) { g_pSceneSoundServices.store(pServices); }

SceneSoundServices* GetSceneSoundServices() { return g_pSceneSoundServices.load(); }
