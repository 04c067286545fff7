#include "app/ParticleSoundSeam.h"

#include "config/FrameValues.h"
#include "edax/EdaxArchive.h"
#include "soundscene/C3DSoundRnd.h"

namespace {

// One effect's or emitter's sound; it belongs to its holder (a persistent
// scene sound: released from a tree it only stops and leaves).
class ParticleEffectSound final : public IParticleSound {
public:
    void LoadXml(XmlDocument& doc) override { static_cast<EdaxStruct&>(m_sound).LoadXml(doc); }
    void SaveXml(XmlDocument& doc) override { m_sound.TransferXml(doc, EDAX_MODE_INLINE, 0); }

    bool IsReady() const override { return m_sound.IsReady(); }
    bool IsLoopedPlayback() const override { return m_sound.IsLoopedPlayback(); }
    bool IsPlaying() const override { return m_sound.IsPlaying(); }
    void Assign(const IParticleSound& effect) override
    {
        m_sound.AssignRandom(static_cast<const ParticleEffectSound&>(effect).m_sound);
    }
    void PrepareOneShot() override
    {
        // Its last play lies long past, so the first spawns are heard at once.
        m_sound.SetPauseEnd(CurrentFrame().fGameTime - 100.0f);
        m_sound.AddFlags(C3DSound::NotUnderWater | C3DSound::TestMediumAndReach | C3DSound::DistanceDelay);
    }
    void PlayAtWhenDue(const float3& vcPoint) override
    {
        if (!m_sound.UpdatePause())
            return;
        m_sound.TakeNextPath();
        m_sound.PlayEffect(vcPoint, 0, nullptr, 0);
    }
    CAbstract3DObject& Object() override { return m_sound; }
    void PlayLooped() override { m_sound.Play(true, -1.0f); }
    void Stop() override { m_sound.Stop(-1.0f); }

private:
    C3DSoundRnd m_sound;
};

} // namespace

ParticleSoundSeam& ParticleSoundSeam::Instance() noexcept
{
    static ParticleSoundSeam seam;
    return seam;
}

std::unique_ptr<IParticleSound> ParticleSoundSeam::CreateSound() { return std::make_unique<ParticleEffectSound>(); }
