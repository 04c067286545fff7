/*
 * Holds the registered callbacks in file-level variables with no lock, so registration has to come
 * before the start-up asks for the sound system or the probe.
 */
#include "app/seams/StartupSeams.h"

#include "app/seams/SoundSeam.h"

namespace {

StartupSeams::SoundFactory s_soundFactory;
StartupSeams::PhysicsProbe s_physicsProbe;

} // namespace

void StartupSeams::SetSoundFactory(SoundFactory factory) { s_soundFactory = std::move(factory); }
void StartupSeams::SetPhysicsProbe(PhysicsProbe probe) { s_physicsProbe = std::move(probe); }

std::unique_ptr<SoundSeam> StartupSeams::CreateSound(const StartupSettings& settings) {
    return s_soundFactory ? s_soundFactory(settings) : nullptr;
}

bool StartupSeams::ProbePhysics(int& nError) {
    // Zeroed first, so the caller reads 0 when no probe is registered.
    nError = 0;
    return !s_physicsProbe || s_physicsProbe(nError);
}

void StartupSeams::ResetAll() {
    s_soundFactory = nullptr;
    s_physicsProbe = nullptr;
}
