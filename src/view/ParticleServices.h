#pragma once
#include "core/StringA.h"

#include <cstdint>
#include <functional>
#include <vector>

class CAbstract3DObject;
class CParticleEmitter;
class CRootObject;
struct ParticleEffectDesc;
struct ParticleSpawn;

// What emitters need of the particle system. The particle system registers
// itself at start-up; unregistered, no effect exists, no emitter is made and
// queued spawns make no particles.
class ParticleServices {
public:
    virtual ~ParticleServices() = default;

    // An effect or scheme by name, case ignored; null when none exists.
    virtual const ParticleEffectDesc* FindEffect(const StringA& sName)
    {
        (void)sName;
        return nullptr;
    }
    // A new emitter of the effect bound to a new instance under the scene
    // root of pParent; not attached and not started.
    virtual CParticleEmitter* CreateEmitter(CAbstract3DObject* pParent, const ParticleEffectDesc* pEffect,
                                            uint32_t dwFlags)
    {
        (void)pParent;
        (void)pEffect;
        (void)dwFlags;
        return nullptr;
    }
    // As CreateEmitter, on a copy of the effect owned by the new instance,
    // changed by the caller before any stream or particle reads it.
    virtual CParticleEmitter* CreateEmitterOfCopy(CAbstract3DObject* pParent, const ParticleEffectDesc& effect,
                                                  const std::function<void(ParticleEffectDesc&)>& change)
    {
        (void)pParent;
        (void)effect;
        (void)change;
        return nullptr;
    }
    virtual void GetEffectNames(std::vector<StringA>& names) { (void)names; }
    virtual void OnRootDestroyed(CRootObject& root) { (void)root; }
    // Emitters schedule nothing while the game time is before it.
    virtual float GetStartTime() const { return 0.0f; }
    virtual void SetStartTime(float fTime) { (void)fTime; }
    // Emission allowed at once, every emitter's batches started again.
    virtual void ReleaseAllEmitters() {}
    // Makes the particle of one queued spawn.
    virtual void Spawn(CParticleEmitter& emitter, const ParticleSpawn& spawn)
    {
        (void)emitter;
        (void)spawn;
    }

    static ParticleServices& Get() noexcept;
    // Null goes back to the inert default; registration does not pass ownership.
    static void Set(ParticleServices* pServices) noexcept;
};
