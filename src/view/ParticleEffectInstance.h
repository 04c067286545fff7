#pragma once
#include "core/List.h"
#include "core/Vector.h"
#include "view/ParticleStream.h"

#include <cstdint>

class CParticleEmitter;
class CRootObject;
class IEnvironment;
class ParticlePools;
struct ParticleEffectDesc;

// The record through which the particle system ties one emitter to its
// effect: the emitter keeps it alive while it exists and writes its position
// and motion into it after every update.
struct ParticleEffectInstance {
    const ParticleEffectDesc* m_pEffect = nullptr;
    // Non-zero while the emitter holds the instance.
    uint32_t m_bAlive = 0;
    // m_pEffect is a copy owned by the instance.
    uint32_t m_bPrivateCopy = 0;
    CRootObject* m_pRoot = nullptr;
    IEnvironment* m_pEnvironment = nullptr;
    float3 m_vcPosition;
    // The emitter's smoothed velocity of its last update.
    float3 m_vcDirection;
    // The environment's wind (x and z act), taken every post-step.
    float3 m_vcWind;
    // Where the instance's particle records come from.
    ParticlePools* m_pPools = nullptr;
    // One stream per layer, then the streams split off.
    LIST<ParticleStream> m_streams;
    // The emitter holding the instance (null once it is gone).
    CParticleEmitter* m_pEmitter = nullptr;
};
