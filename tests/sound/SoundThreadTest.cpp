// The sound thread against the main thread (these also run under TSan).
#include "FakeSceneSound.h"
#include "SoundFixture.h"

#include "sound/SoundEngine.h"

#include <chrono>
#include <thread>

namespace {

// Gives a test one engine whose sound thread really runs. A test that never calls StartEngine
// leaves m_pEngine null and may build an engine of its own.
class SoundThreadTest : public SoundFilesTest {
protected:
    void StartEngine()
    {
        m_pEngine = std::make_unique<SoundEngine>();
        m_pEngine->SetClientAlive(true);
        m_pEngine->ResumeThread();
        // Readiness is polled, because the device comes up some time after ResumeThread has
        // returned.
        WaitUntil([this] { return m_pEngine->IsDeviceReady(); });
    }

    void TearDown() override
    {
        // The engine goes before the base teardown, so it is destroyed while what the base fixture
        // set up still stands. Resetting a null pointer does nothing, which covers tests without
        // StartEngine.
        m_pEngine.reset();
        SoundFilesTest::TearDown();
    }

    std::unique_ptr<SoundEngine> m_pEngine;
};

TEST_F(SoundThreadTest, AVoiceStartedAndStoppedInOneStepLeavesNothingThread)
{
    WriteWav("loop.wav", Tone(22050, 1));
    StartEngine();
    SoundPlayParams params;
    for (int i = 0; i < 20; ++i) {
        int32_t handle = m_pEngine->StartVoice("loop.wav", 0.0f, true, params, true, nullptr);
        // The handle is usable at once, before the sound thread has seen the start, so the stop
        // can queue up right behind it.
        m_pEngine->StopVoice(handle, true);
    }
    // The queue is swapped out under its lock, so an empty queue means the
    // step that took the commands has applied them.
    WaitUntil([this] { return m_pEngine->QueueSize() == 0; });
    EXPECT_EQ(m_pEngine->VoiceCount(), 0u);
}

TEST_F(SoundThreadTest, StoppingAWaitingThreadEndsItThread)
{
    StartEngine();
    EXPECT_EQ(SoundEngine::Instance(), m_pEngine.get());
    EXPECT_TRUE(SoundEngine::IsRunning());
    m_pEngine->StopThread();
    // The engine object still exists here, so Instance() being null shows that it does not simply
    // follow the object's lifetime.
    EXPECT_EQ(SoundEngine::Instance(), nullptr);
    EXPECT_FALSE(SoundEngine::IsRunning());
    EXPECT_FALSE(m_pEngine->IsDeviceReady());
}

TEST_F(SoundThreadTest, AThreadNeverResumedStopsWithoutADeviceThread)
{
    SoundEngine engine;
    // The expected purge count of 1 is for scene alone; kept, built with true, has to stay. Both
    // are declared after the engine and so are destroyed before it, which is why StopThread comes
    // while they still exist.
    FakeSceneSound scene(false), kept(true);
    engine.AddFreeSound(&scene);
    engine.AddFreeSound(&kept);
    // No device: the requester purges at once.
    EXPECT_EQ(engine.RequestPurge(), 1);
    EXPECT_EQ(scene.m_nReleases, 1);
    engine.StopThread();
    EXPECT_FALSE(engine.HasDevice());
}

TEST_F(SoundThreadTest, PositionsAndFreeSoundsBesideRunningStepsThread)
{
    WriteWav("long.wav", Tone(22050 * 20, 1));
    StartEngine();
    SoundPlayParams params;
    const int32_t handle = m_pEngine->StartVoice("long.wav", 0.0f, true, params, true, nullptr);
    // The position reads below 0 until the voice is there, so the checks in the loop start from a
    // known voice.
    WaitUntil([&] { return m_pEngine->GetVoicePosition(handle, true) >= 0.0; });
    std::vector<std::unique_ptr<FakeSceneSound>> sounds;
    for (int i = 0; i < 50; ++i) {
        sounds.push_back(std::make_unique<FakeSceneSound>(false, 2));
        // The engine gets a raw pointer while the vector keeps ownership. Growth of the vector
        // moves the unique_ptrs and not the sounds, so pointers given earlier stay valid.
        m_pEngine->AddFreeSound(sounds.back().get());
        EXPECT_GE(m_pEngine->GetVoicePosition(handle, true), 0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Each lives two updates, then the thread releases it.
    WaitUntil([&] { return sounds.back()->m_nReleases.load() == 1; });
    EXPECT_GE(m_pEngine->RequestPurge(), 0);
    m_pEngine->StopThread();
    // Counting after StopThread means that a second release, by the thread or by the purge, would
    // show as 2.
    for (const auto& sound : sounds)
        EXPECT_EQ(sound->m_nReleases.load(), 1);
}

} // namespace
