#pragma once
#include "app/seams/ParticleSeam.h"

class ParticleSystem;

// The client's particle system behind its seam: the frame's four steps and
// the mission's release calls.
class ParticleSystemSeam final : public ParticleSeam {
public:
    explicit ParticleSystemSeam(ParticleSystem& system) : m_system(system) {}

    bool IsEnabled() const override;
    void Configure(const GameSettings& settings) override;
    void Load() override;
    void PreStep() override;
    void Update() override;
    void PrepareCameras(const CameraList& cameras) override;
    void PostStep(const CameraList& cameras) override;
    void DropState() override;
    void ReleaseEmitters() override;
    void ReleaseDescriptions() override;

private:
    ParticleSystem& m_system;
};
