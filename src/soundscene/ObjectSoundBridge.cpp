#include "soundscene/ObjectSoundBridge.h"

#include "soundscene/C3DSound.h"
#include "soundscene/C3DSoundRnd.h"

namespace {

// One holder's sound; the holder's tree may let go of it (a persistent
// sound only stops and leaves there), the holder deletes it.
class HeldSceneSound final : public IObjectSound {
public:
    explicit HeldSceneSound(std::unique_ptr<C3DSound> pSound) : m_pSound(std::move(pSound)) {}
    ~HeldSceneSound() override { m_pSound->DetachFromParent(); }

    CAbstract3DObject& Object() override { return *m_pSound; }
    bool IsReady() const override { return m_pSound->IsReady(); }
    void Play(bool bLooped, float fStart) override { m_pSound->Play(bLooped, fStart); }
    void Stop() override { m_pSound->Stop(-1.0f); }
    bool IsPlaying() const override { return m_pSound->IsPlaying(); }
    void SetPitch(float fPitch) override { m_pSound->SetPitch(fPitch); }

private:
    std::unique_ptr<C3DSound> m_pSound;
};

} // namespace

ObjectSoundBridge& ObjectSoundBridge::Instance() noexcept
{
    static ObjectSoundBridge bridge;
    return bridge;
}

std::unique_ptr<IObjectSound> ObjectSoundBridge::CreateSound(bool bRandom)
{
    std::unique_ptr<C3DSound> pSound = bRandom ? std::make_unique<C3DSoundRnd>() : std::make_unique<C3DSound>();
    return std::make_unique<HeldSceneSound>(std::move(pSound));
}
