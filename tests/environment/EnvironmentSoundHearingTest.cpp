// The ambient sound heard through OpenAL's file output: a camera that goes
// under the surface hears the sea fade out and the sound under water fade
// in, each a tone of its own.
#include "../sound/SoundFixture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "environment/CEnvironmentSound.h"
#include "sound/SoundEngine.h"
#include "world/CRootObject.h"

#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr double kSeaHertz = 740.0;
constexpr double kUnderHertz = 130.0;

class DivingCamera final : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    bool IsUnderWater() const override { return vcEye.y < 0.0f; }
    float3 vcEye{0.0f, 5.0f, 0.0f};
};

class EnvironmentSoundHearingTest : public SoundFilesTest {};

TEST_F(EnvironmentSoundHearingTest, DivingFadesTheSeaOutAndTheSoundUnderWaterIn)
{
    testsupport::WaveCapture capture; // before any OpenAL call
    WriteWav("sea.wav", Tone(22050, 1, kSeaHertz));
    WriteWav("under.wav", Tone(22050, 1, kUnderHertz));
    CEnvironmentSound::ResetSharedState();
    CEnvironmentSound::SetFadeSpeeds(4.0f, 4.0f);
    const FrameValues saved = CurrentFrame();
    DivingCamera camera;
    {
        SoundEngine engine;
        engine.SetClientAlive(true);
        engine.ResumeThread();
        WaitUntil([&] { return engine.IsDeviceReady(); });
        // The scene's listener: the environment's sounds play a voice per slot.
        engine.AddSceneListener(1);
        auto* pRoot = new CRootObject();
        pRoot->Resume();
        FrameValues& frame = CurrentFrame();
        frame.bInLogic = true;
        frame.Bind(*pRoot);
        frame.pCamera = &camera;
        frame.fStep = 0.05f;
        {
            CEnvironmentSound sound;
            sound.sound_sea.SetSampleName("sea.wav");
            sound.sound_sea.SetConfiguredVolume(0);
            sound.sound_sea.SetNearDistance(50.0f);
            sound.sound_sea.SetFarDistance(400.0f);
            sound.sound_underworld.SetSampleName("under.wav");
            sound.sound_underworld.SetConfiguredVolume(0);
            sound.sound_underworld.SetNearDistance(50.0f);
            sound.sound_underworld.SetFarDistance(400.0f);
            sound.SetSea(true);
            // Two seconds above the surface, two below, in frames of 50 ms.
            float fTime = 1.0f;
            for (int i = 0; i < 80; ++i) {
                camera.vcEye.y = i < 40 ? 5.0f : -5.0f;
                fTime += 0.05f;
                frame.fGameTime = fTime;
                sound.UpdateSounds(camera);
                pRoot->Update(float4x3::Identity());
                pRoot->ApplyLights(LightList());
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            sound.ReleaseResources();
        }
        pRoot->Release();
        frame.bInLogic = false;
        WaitUntil([&] { return engine.QueueSize() == 0 && engine.VoiceCount() == 0; });
        engine.StopThread();
    }
    CurrentFrame() = saved;
    CEnvironmentSound::ResetSharedState();

    ASSERT_TRUE(capture.read());
    const auto runs = capture.loudRuns(200, capture.rate() / 5);
    ASSERT_FALSE(runs.empty()) << "the ambience is heard";
    const size_t first = runs.front().first, last = runs.back().second;
    ASSERT_GT(last - first, size_t(capture.rate()) * 2) << "for most of the four seconds";
    const size_t window = capture.rate() / 2;
    const auto level = [&](size_t at, double hertz) { return capture.toneLevel(0, at, window, hertz); };
    // The first half second after the sea has faded in, and the last half
    // second before the end.
    const size_t above = first + capture.rate() / 2, below = last - window;
    EXPECT_GT(level(above, kSeaHertz), 4.0 * level(above, kUnderHertz)) << "above the surface the sea";
    EXPECT_GT(level(below, kUnderHertz), 4.0 * level(below, kSeaHertz)) << "below it the sound under water";
}

} // namespace
