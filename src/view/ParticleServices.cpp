/*
 * Keeps the pointer to the registered particle system and falls back to an inert default object
 * while it is null.
 */
#include "view/ParticleServices.h"

namespace {
ParticleServices g_particleServicesDefault;
ParticleServices* g_pParticleServices = nullptr;
} // namespace

ParticleServices& ParticleServices::Get() noexcept {
    return g_pParticleServices ? *g_pParticleServices : g_particleServicesDefault;
}

void ParticleServices::Set(ParticleServices* pServices) noexcept {
    g_pParticleServices = pServices;
}
