/*
 * Keeps the current sound source in an atomic pointer that is never null, so Get needs no check.
 */
#include "view/ParticleSound.h"

#include <atomic>

namespace {

ParticleSounds g_silentSounds;
std::atomic<ParticleSounds*> g_pSounds{&g_silentSounds};

} // namespace

ParticleSounds& ParticleSounds::Get() noexcept { return *g_pSounds.load(); }

void ParticleSounds::Set(ParticleSounds* pSounds) noexcept { g_pSounds.store(pSounds ? pSounds : &g_silentSounds); }
