#pragma once
#include "core/Vector.h"

#include <memory>

class CAbstract3DObject;
class XmlDocument;

// A particle effect's sound as the particle system sees it: the record read
// from the effect's description, and each emitter's own sound that plays it.
// The scene-sound library lives above the particles and lends them these.
class IParticleSound {
public:
    virtual ~IParticleSound() = default;

    // The fields of the document's cursor element, or under it.
    virtual void LoadXml(XmlDocument& doc) = 0;
    virtual void SaveXml(XmlDocument& doc) = 0;

    virtual bool IsReady() const = 0;
    virtual bool IsLoopedPlayback() const = 0;
    virtual bool IsPlaying() const = 0;
    // The effect's settings and sample list; the sound stops at once.
    virtual void Assign(const IParticleSound& effect) = 0;
    // A one-shot sound made ready: it may play at once, delayed by its
    // distance and never under water.
    virtual void PrepareOneShot() = 0;
    // Plays once at a world point when its pause has run out.
    virtual void PlayAtWhenDue(const float3& vcPoint) = 0;
    // The sound as a scene object (to hang a looped one on its emitter).
    virtual CAbstract3DObject& Object() = 0;
    virtual void PlayLooped() = 0;
    virtual void Stop() = 0;
};

// Where the particle system gets its sounds; without the scene-sound library
// no sound is made and effects stay silent.
class ParticleSounds {
public:
    virtual ~ParticleSounds() = default;
    virtual std::unique_ptr<IParticleSound> CreateSound() { return nullptr; }

    static ParticleSounds& Get() noexcept;
    // Null restores the silent default.
    static void Set(ParticleSounds* pSounds) noexcept;
};
