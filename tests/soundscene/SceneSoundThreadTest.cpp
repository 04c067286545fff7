// Music and interface clicks are free-standing sounds that the sound thread
// ticks while the main thread starts, fades and replaces them (also under TSan).
#include "../sound/SoundFixture.h"

#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"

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

} // namespace
