#pragma once
// Particle sounds that record what the particle system asks of them, lent
// through the particle system's sound seam for the life of the fixture.
#include "core/XmlDocument.h"
#include "view/ParticleSound.h"
#include "world/CAbstract3DObject.h"

#include <string>
#include <vector>

namespace viewtest {

struct SoundCalls {
    int nMade = 0;
    int nAssigned = 0;
    int nPrepared = 0;
    int nLoopedPlays = 0;
    int nStops = 0;
    std::vector<float3> playedAt;
};

// The sound as a scene object: like a held scene sound, a release only
// takes it out of its parent.
struct HeldSoundObject : CAbstract3DObject {
    void Release() override { DetachFromParent(); }
};

class FakeParticleSound final : public IParticleSound {
public:
    explicit FakeParticleSound(SoundCalls& calls) : m_calls(calls) {}
    ~FakeParticleSound() override { m_object.DetachFromParent(); }

    void LoadXml(XmlDocument& doc) override
    {
        sPath = doc.ReadText("sound_path");
        bLooped = doc.ReadInt("looped_playback") != 0;
    }
    void SaveXml(XmlDocument& doc) override
    {
        doc.WriteText("sound_path", sPath.c_str());
        doc.WriteInt("looped_playback", bLooped ? 1 : 0);
    }
    bool IsReady() const override { return !sPath.empty(); }
    bool IsLoopedPlayback() const override { return bLooped; }
    bool IsPlaying() const override { return bPlaying; }
    void Assign(const IParticleSound& effect) override
    {
        const auto& other = static_cast<const FakeParticleSound&>(effect);
        sPath = other.sPath;
        bLooped = other.bLooped;
        bPlaying = false;
        ++m_calls.nAssigned;
    }
    void PrepareOneShot() override { ++m_calls.nPrepared; }
    void PlayAtWhenDue(const float3& vcPoint) override { m_calls.playedAt.push_back(vcPoint); }
    CAbstract3DObject& Object() override { return m_object; }
    void PlayLooped() override
    {
        bPlaying = true;
        ++m_calls.nLoopedPlays;
    }
    void Stop() override
    {
        bPlaying = false;
        ++m_calls.nStops;
    }

    std::string sPath;
    bool bLooped = false;
    bool bPlaying = false;

private:
    SoundCalls& m_calls;
    HeldSoundObject m_object;
};

class FakeParticleSounds final : public ParticleSounds {
public:
    FakeParticleSounds() { ParticleSounds::Set(this); }
    ~FakeParticleSounds() override { ParticleSounds::Set(nullptr); }

    std::unique_ptr<IParticleSound> CreateSound() override
    {
        ++calls.nMade;
        return std::make_unique<FakeParticleSound>(calls);
    }

    SoundCalls calls;
};

} // namespace viewtest
