#pragma once
#include "../sound/SoundFixture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "sound/SoundEngine.h"
#include "sound/SoundMessages.h"
#include "soundscene/C3DSound.h"
#include "soundscene/C3DSoundSingle.h"
#include "world/CAbstract3DObject.h"

#include <vector>

// A camera placed by the test.
class PlacedCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    bool IsUnderWater() const override { return bUnderWater; }

    float3 vcEye{};
    bool bUnderWater = false;
};

// A voice command as the sound thread would read it.
struct QueuedCommand {
    int32_t kind = 0;
    int32_t handle = 0;
    StringA name;
    float start = 0.0f;
    bool looped = false;
    SoundPlayParams params;
    const ISceneSound* owner = nullptr;
};

// An engine whose queue fills without a device, the frame's clock and a
// camera set by the test, and a parent object for attached sounds.
class SceneSoundTest : public SoundFilesTest {
protected:
    void SetUp() override
    {
        SoundFilesTest::SetUp();
        m_savedFrame = CurrentFrame();
        CurrentFrame().pCamera = &m_camera;
        CurrentFrame().vcOrigin = float3{};
        CurrentFrame().fStep = 0.1f;
        At(10.0f);
        m_engine.SetDeviceReadyForTest(true);
        C3DSoundSingle::ResetSingleStart();
        m_pParent = new CAbstract3DObject();
        // Half a second of sound and two seconds of sound.
        WriteWav("half.wav", Tone(11025, 1));
        WriteWav("two.wav", Tone(44100, 1));
    }
    void TearDown() override
    {
        m_pParent->Release();
        m_engine.DrainQueue();
        CurrentFrame() = m_savedFrame;
        SoundFilesTest::TearDown();
    }

    static void At(float fTime) { CurrentFrame().fGameTime = fTime; }

    // One frame for the sound: the parent's update (the tick) and the send.
    static bool Frame(C3DSound& sound)
    {
        const bool bAlive = sound.Update(float4x3::Identity());
        sound.SendParameters();
        return bAlive;
    }

    // The queued voice commands, taken off the queue.
    std::vector<QueuedCommand> Take()
    {
        std::vector<QueuedCommand> out;
        m_engine.VisitQueue([&out](const MESSAGE& message) {
            if (message.kind > MESSAGE::UpdateVoice)
                return;
            const auto& voice = static_cast<const MESSAGE_3DSOUND&>(message);
            out.push_back({voice.kind, voice.handle, voice.name, voice.start, voice.looped, voice.params, voice.owner});
        });
        m_engine.DrainQueue();
        return out;
    }

    // A global-voice sound of a sample at a point, not yet playing.
    static void Setup(C3DSound& sound, const char* pszSample, const float3& vcAt, float fNear = 10.0f,
                      float fFar = 100.0f)
    {
        sound.SetSampleName(pszSample);
        sound.SetWorldPosition(vcAt);
        sound.GetLocalMatrix().SetTranslation(vcAt);
        sound.SetNearDistance(fNear);
        sound.SetFarDistance(fFar);
    }

    SoundEngine m_engine;
    PlacedCamera m_camera;
    CAbstract3DObject* m_pParent = nullptr;
    FrameValues m_savedFrame;
};
