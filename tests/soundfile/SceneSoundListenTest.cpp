// A scene sound on an object that passes the listener, heard through the
// wave writer.
#include "../sound/SoundFixture.h"

#include "config/FrameValues.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "world/CAbstract3DObject.h"

#include "WaveCapture.h"

#include <chrono>
#include <thread>

namespace {

class SceneSoundListenTest : public SoundFilesTest {
protected:
    testsupport::WaveCapture m_capture; // before any OpenAL call
};

TEST_F(SceneSoundListenTest, ALoopedSoundPassingTheListenerIsHeardWhileInReachLoudestNearAndOnItsSide)
{
    WriteWav("engine.wav", Tone(22050, 1, 600.0));
    const FrameValues saved = CurrentFrame();
    CurrentFrame().pCamera = nullptr; // the listener stands at (0, 1, 0)
    CurrentFrame().vcOrigin = float3{};
    auto pEngine = std::make_unique<SoundEngine>();
    pEngine->ResumeThread();
    WaitUntil([&] { return pEngine->IsDeviceReady(); });
    LISTENER_PARAMS listener;
    listener.nMask = LISTENER_PARAMS::Orientation | LISTENER_PARAMS::Position | LISTENER_PARAMS::Velocity;
    listener.vcPosition = float3{0.0f, 1.0f, 0.0f};
    listener.vcFront = float3{0, 0, -1};
    listener.vcUp = float3{0, 1, 0};
    pEngine->UpdateListener(listener);

    auto* pBoat = new CAbstract3DObject();
    C3DSound sound(true);
    pBoat->AttachChild(&sound);
    sound.SetSampleName("engine.wav");
    sound.SetNearDistance(4.0f);
    sound.SetFarDistance(30.0f);
    sound.SetFlags(C3DSound::NoVelocity);
    // The boat runs along z, 5 m to the listener's right, from 80 m before
    // it to 80 m past it: a voice from 31 m (far + 1) until 40 m (far + 10).
    const int steps = 160;
    int voiceSteps = 0;
    bool bStarted = false, bStoppedAfter = false;
    for (int i = 0; i <= steps; ++i) {
        CurrentFrame().fGameTime = 1.0f + 0.04f * float(i);
        pBoat->GetLocalMatrix().SetTranslation(float3{5.0f, 1.0f, -80.0f + float(i)});
        pBoat->Update(float4x3::Identity());
        if (i == 0)
            sound.Play(true);
        sound.SendParameters();
        const bool bVoice = sound.GetVoiceHandle() != -1;
        voiceSteps += bVoice ? 1 : 0;
        bStarted = bStarted || bVoice;
        bStoppedAfter = bStoppedAfter || (bStarted && !bVoice);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // 31 m before to 40 m past (5 m aside): about 70 of the 160 one-metre steps.
    EXPECT_TRUE(bStarted);
    EXPECT_TRUE(bStoppedAfter);
    EXPECT_GE(voiceSteps, 66);
    EXPECT_LE(voiceSteps, 72);
    pBoat->DetachChild(&sound);
    pBoat->Release();
    WaitUntil([&] { return pEngine->QueueSize() == 0 && pEngine->VoiceCount() == 0; });
    pEngine->StopThread();
    pEngine.reset();
    CurrentFrame() = saved;

    ASSERT_TRUE(m_capture.read());
    ASSERT_EQ(m_capture.channels(), 2);
    // One stretch of sound with silence before and after it.
    const auto runs = m_capture.loudRuns(60, m_capture.rate() / 10);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_GT(runs[0].first, 0u);
    const size_t frames = m_capture.samples().size() / 2;
    EXPECT_LT(runs[0].second + m_capture.rate() / 10, frames);
    // Loudest in its middle part, where the boat is nearest; louder on the right.
    const size_t length = runs[0].second - runs[0].first;
    const size_t tenth = length / 10;
    const double edge = m_capture.rms(1, runs[0].first, tenth);
    const double middle = m_capture.rms(1, runs[0].first + length / 2 - tenth / 2, tenth);
    EXPECT_GT(middle, edge * 2.0);
    EXPECT_GT(m_capture.rms(1, runs[0].first, length), m_capture.rms(0, runs[0].first, length) * 1.5);
}

} // namespace
