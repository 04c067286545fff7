#pragma once
#include "view/Particle.h"

class CParticleEmitter;
struct ParticleDesc;
struct ParticleSpawn;

// The uniform numbers a spawn draws: rand() / 32767 at each mention, and
// rand() itself where a choice is made by a remainder.
class ParticleRandom {
public:
    virtual ~ParticleRandom() = default;
    virtual float Uniform();
    virtual int Next();
};

// Works out the particle of one queued spawn of the emitter's layer: its
// lifetime, place in the layer's area, velocity, random factors, orientation
// and colour. False when the spawn is dropped (too short a life, or shortened
// away by the owner vessel's turn).
bool ComputeParticleSpawn(const CParticleEmitter& emitter, const ParticleDesc& layer, const ParticleSpawn& spawn,
                          ParticleRandom& random, ParticleInit& out);
