#pragma once
#include "view/ParticleSound.h"

// Lends the particle system its sounds: random-sample scene sounds read from
// the effects' "sound" elements, played once at an emitter or looped on it.
class ParticleSoundSeam final : public ParticleSounds {
public:
    static ParticleSoundSeam& Instance() noexcept;

    std::unique_ptr<IParticleSound> CreateSound() override;
};
