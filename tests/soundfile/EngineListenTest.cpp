// The engine on its thread, heard through the wave writer.
#include "../sound/SoundFixture.h"

#include "sound/SoundEngine.h"

#include "WaveCapture.h"

#include <chrono>
#include <thread>

namespace {

// A test queues its voice on the running engine, calls PlayOut, and then judges the captured
// samples. PlayOut ends the engine, so nothing can be played after it.
class EngineListenTest : public SoundFilesTest {
protected:
    void StartEngine()
    {
        m_pEngine = std::make_unique<SoundEngine>();
        m_pEngine->ResumeThread();
        WaitUntil([this] { return m_pEngine->IsDeviceReady(); });
    }

    // Plays until the voice has ended, then closes the device so that the
    // file is complete.
    void PlayOut()
    {
        // Both conditions are needed: while the start is still queued the voice count is also 0.
        // The queue is tested first, so the count is read after the start has been applied.
        WaitUntil([this] { return m_pEngine->QueueSize() == 0 && m_pEngine->VoiceCount() == 0; });
        m_pEngine->StopThread();
        m_pEngine.reset();
        ASSERT_TRUE(m_capture.read());
    }

    testsupport::WaveCapture m_capture; // before any OpenAL call
    // Declared after the capture and so destroyed before it, even when a test ends early.
    std::unique_ptr<SoundEngine> m_pEngine;
};

TEST_F(EngineListenTest, AStreamedOneShotPlaysAllItsSoundThenItsVoiceEnds)
{
    // 1.3 chunks of 44.1 kHz stereo: the end lies in the ring's second half.
    const size_t frames = SoundEngine::kChunkBytes * 13 / 10 / 4;
    const std::vector<int16_t> pcm = Tone(frames, 2, 500.0, 44100);
    Write("stream.ogm", vorbiswriter::EncodeVorbis(pcm, 2, 44100));
    StartEngine();
    SoundPlayParams params;
    params.nMask |= SoundPlayParams::Streaming | SoundPlayParams::Flat;
    m_pEngine->StartVoice("stream.ogm", 0.0f, false, params, true, nullptr);
    PlayOut();

    // The heard length is compared with the source's frame count directly, which holds only if
    // both have the same rate.
    ASSERT_EQ(m_capture.rate(), 44100u);
    const auto runs = m_capture.loudRuns(300, m_capture.rate() / 20);
    ASSERT_EQ(runs.size(), 1u);
    const double heard = double(runs[0].second - runs[0].first);
    // Losing the last 0.3 of 1.3 chunks would make the sound about 23% short, far outside the 2%
    // allowed.
    EXPECT_NEAR(heard, double(frames), double(frames) * 0.02);
}

TEST_F(EngineListenTest, AVoiceToTheRightIsLouderOnTheRight)
{
    // The sample is mono because OpenAL does not pan buffers with several channels.
    WriteWav("tone.wav", Tone(11025, 1, 700.0));
    StartEngine();
    LISTENER_PARAMS listener;
    listener.nMask = LISTENER_PARAMS::Orientation | LISTENER_PARAMS::Position | LISTENER_PARAMS::Velocity;
    // Front (0, 0, -1) crossed with up (0, 1, 0) gives (1, 0, 0), so the listener's right is +x
    // and the voice at x = 5 is on that side.
    listener.vcFront = float3{0, 0, -1};
    listener.vcUp = float3{0, 1, 0};
    m_pEngine->UpdateListener(listener);
    SoundPlayParams params;
    params.vcPosition = float3{5, 0, 0};
    params.fMinDistance = 1.0f;
    m_pEngine->StartVoice("tone.wav", 0.0f, false, params, true, nullptr);
    PlayOut();

    ASSERT_EQ(m_capture.channels(), 2);
    const auto runs = m_capture.loudRuns(100, m_capture.rate() / 20);
    ASSERT_EQ(runs.size(), 1u);
    const size_t length = runs[0].second - runs[0].first;
    const double left = m_capture.rms(0, runs[0].first, length);
    const double right = m_capture.rms(1, runs[0].first, length);
    // Both channels are measured over the same frames. A factor of 1.5 is about 3.5 dB.
    EXPECT_GT(right, left * 1.5);
}

} // namespace
