/*
 * Hands the client's frame steps and release calls to the particle system, which keeps all the
 * state.
 */
#include "app/ParticleSystemSeam.h"

#include "config/GameSettings.h"
#include "view/ParticleSystem.h"

bool ParticleSystemSeam::IsEnabled() const {
    return m_system.m_bEnabled;
}

// Only these two graphics options are passed on; a new particle option has to be added here to
// take effect.
void ParticleSystemSeam::Configure(const GameSettings& settings) {
    m_system.SetLightingOption(settings.graphic_setting.Particles_Lighting);
    m_system.SetDistortionDistance(settings.graphic_setting.Particles_DistortionMaxDistance);
}

void ParticleSystemSeam::Load() {
    m_system.Load();
}

void ParticleSystemSeam::PreStep() {
    m_system.PreStep();
}

void ParticleSystemSeam::Update() {
    m_system.Update();
}

void ParticleSystemSeam::PrepareCameras(const CameraList& cameras) {
    m_system.PrepareCameras(cameras);
}

void ParticleSystemSeam::PostStep(const CameraList& cameras) {
    m_system.PostStep(cameras);
}

void ParticleSystemSeam::DropState() {
    m_system.ReleaseAll();
}

// Despite the name this calls RestartAll; releasing everything is DropState's part.
void ParticleSystemSeam::ReleaseEmitters() {
    m_system.RestartAll();
}

void ParticleSystemSeam::ReleaseDescriptions() {
    m_system.Clear();
}
