// Music and interface clicks are free-standing sounds that the sound thread
// ticks while the main thread starts, fades and replaces them (also under TSan).
#include "../sound/SoundFixture.h"

#include "config/FrameValues.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "world/CAbstract3DObject.h"

#include <chrono>
#include <thread>

namespace {

class SceneSoundThread : public SoundFilesTest {};

TEST_F(SceneSoundThread, MusicAndClicksChangeWhileTheSoundThreadTicksThem)
{
    WriteWav("click.wav", Tone(2205, 1));
    WriteWav("a.wav", Tone(22050, 2));
    WriteWav("b.wav", Tone(22050, 2));
    SoundEngine engine;
    engine.ResumeThread();
    engine.SetClientAlive(true);
    WaitUntil([&] { return engine.IsDeviceReady(); });
    for (int i = 0; i < 60; ++i) {
        engine.PlayMusic(i % 2 ? "a.wav" : "b.wav", true, 0.0f);
        engine.PlaySound2D("click.wav");
        engine.SetMusicVolume(-100 * (i % 5));
        engine.SetMusicPitch(1.0f + 0.01f * float(i % 3));
        (void)engine.IsMusicPlaying("a.wav");
        if (i % 10 == 9)
            engine.StopMusic();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    engine.PlayMusic("a.wav", true, 0.0f);
    // The stop releases what is left: clicks, the fading music and the current one.
    engine.StopThread();
    EXPECT_EQ(engine.GetMusic(), nullptr);
    EXPECT_EQ(engine.GetPreviousMusic(), nullptr);
    EXPECT_EQ(engine.FreeSoundCount(), 0u);
}

// The game clock runs far ahead of the thread: each frame is five lengths of
// a one-shot, and every sound waits until the thread is done with it.
TEST_F(SceneSoundThread, OneShotsOverOnTheGameClockWaitForTheRunningThreadThread)
{
    WriteWav("short.wav", Tone(2205, 1)); // a tenth of a second
    const FrameValues saved = CurrentFrame();
    CurrentFrame().pCamera = nullptr;
    SoundEngine engine;
    engine.ResumeThread();
    engine.SetClientAlive(true);
    WaitUntil([&] { return engine.IsDeviceReady(); });
    auto* pParent = new CAbstract3DObject();
    const LightList lights;
    SoundPlayParams params;
    params.Set(float3{0.0f, 0.0f, 5.0f}, 10.0f, 100.0f);
    float fNow = 10.0f;
    CurrentFrame().fGameTime = fNow;
    // The sounds' ticks and sends, then the clock moves on.
    auto frame = [&] {
        pParent->Update(float4x3::Identity());
        pParent->ApplyLights(lights);
        fNow += 0.5f;
        CurrentFrame().fGameTime = fNow;
    };
    for (int i = 0; i < 40; ++i) {
        ASSERT_NE(engine.PlaySound3D(pParent, params, "short.wav", C3DSound::ReleaseWhenFinished | C3DSound::Flat, 0.0f),
                  nullptr);
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    WaitUntil([&] {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return pParent->GetChildCount() == 0;
    });
    EXPECT_EQ(engine.VoiceCount(), 0u);
    pParent->Release();
    engine.StopThread();
    CurrentFrame() = saved;
}

} // namespace
