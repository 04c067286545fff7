/*
 * Plays short sine tones straight through the sound factory, with no engine, and measures what
 * arrives in the captured wave output. A test sets up the capture before the factory, plays two
 * tones with a pause between them, shuts the factory down and only then reads the capture. One
 * test compares the levels of the two runs it finds; the other counts the runs to tell whether a
 * tone was heard.
 */
#include "sound/EAX40_DS3DFactory.h"
#include "sound/EAX40_DS3DSource.h"

#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Plays a tone to its end through a 2D voice at the given volume.
void PlayTone(EAX40_DS3DFactory& factory, int32_t volume, uint32_t rate)
{
    // A quarter of a second: 12000 frames at 48000 Hz, which hold 250 periods of the 1000 Hz tone.
    const uint32_t frames = rate / 4;
    std::vector<int16_t> pcm(frames);
    for (uint32_t i = 0; i < frames; ++i)
        pcm[i] = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * 1000.0 * i / rate));
    // The size is in bytes, 2 for each mono 16-bit frame. The last argument false asks for a 2D
    // voice, whose level does not depend on a position.
    EAX40_DS3DSource* source =
        factory.CreateSource(audio::PcmFormat(1, rate), pcm.data(), frames * 2, false);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->SetVolume(volume));
    ASSERT_TRUE(source->Play(false));
    // The source is released after it has stopped, so the capture gets the whole tone.
    while (source->IsPlaying())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    source->Release();
}

TEST(ToneLevel, MinusSixHundredMillibelsIsSixDecibelsDown)
{
    testsupport::WaveCapture capture;
    auto* factory = new EAX40_DS3DFactory();
    ASSERT_TRUE(factory->Initialize());
    // Tones made at the device's own rate need no rate conversion that could alter their level.
    const uint32_t rate = factory->GetDevice()->OutputRate();
    PlayTone(*factory, 0, rate);
    // A pause between the two, so that they show as separate runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Millibels are hundredths of a decibel, so -600 is -6 dB, a factor of about 0.501: the peak
    // of 12000 falls to about 6000, still far above the threshold of 200 used below.
    PlayTone(*factory, -600, rate);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    factory->Shutdown();
    factory->Release();

    ASSERT_TRUE(capture.read());
    ASSERT_GE(capture.channels(), 1);
    const auto runs = capture.loudRuns(200, capture.rate() / 20);
    ASSERT_EQ(runs.size(), 2u);
    // The middle half of each run, away from the edges.
    auto level = [&](const std::pair<size_t, size_t>& run) {
        // For a run of 12000 frames this measures 6000 frames starting at frame 3000.
        const size_t length = run.second - run.first;
        return capture.rms(0, run.first + length / 4, length / 2);
    };
    // Runs come in playing order, so the quieter tone is the numerator and the result is negative.
    // The tolerance of 0.5 dB admits ratios from about 0.47 to 0.53.
    const double decibels = 20.0 * std::log10(level(runs[1]) / level(runs[0]));
    EXPECT_NEAR(decibels, -6.0, 0.5);
}

} // namespace

namespace {

// A 3D tone at a distance from the listener, played to its end.
void PlayToneAt(EAX40_DS3DFactory& factory, float fDistance, float fMaxDistance)
{
    const uint32_t rate = factory.GetDevice()->OutputRate();
    std::vector<int16_t> pcm(rate / 4);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * 1000.0 * double(i) / rate));
    EAX40_DS3DSource* source =
        factory.CreateSource(audio::PcmFormat(1, rate), pcm.data(), uint32_t(pcm.size() * 2), true);
    ASSERT_NE(source, nullptr);
    // No listener is set in this test, so the z offset is the distance for a listener at the
    // origin.
    ASSERT_TRUE(source->SetPosition(float3{0, 0, fDistance}));
    ASSERT_TRUE(source->SetMinDistance(1.0f));
    ASSERT_TRUE(source->SetMaxDistance(fMaxDistance));
    ASSERT_TRUE(source->Play(false));
    while (source->IsPlaying())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    source->Release();
}

TEST(ToneLevel, ThreeDSoundsAreMutedBeyondTheirMaximumDistance)
{
    testsupport::WaveCapture capture;
    auto* factory = new EAX40_DS3DFactory();
    ASSERT_TRUE(factory->Initialize());
    PlayToneAt(*factory, 20.0f, 10.0f); // beyond: silent
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PlayToneAt(*factory, 5.0f, 10.0f); // within: heard
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    factory->Shutdown();
    factory->Release();
    ASSERT_TRUE(capture.read());
    // Two tones were played and one run is expected. The tone at 5 is the control: with no output
    // at all the count would be 0 and the test would fail.
    EXPECT_EQ(capture.loudRuns(100, capture.rate() / 20).size(), 1u);
}

} // namespace
