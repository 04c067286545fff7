// A script's menu click heard through OpenAL's file output: "ClickDown"
// plays its file once, "None" plays nothing.
#include "core/FileSystem.h"
#include "sound/SoundEngine.h"

#include "PythonTestSupport.h"
#include "SoundToneSupport.h"
#include "TempDir.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using soundtone::ToneWave;
using soundtone::WaitUntil;

// Well apart from the 440 Hz of the fallback file, so the tone level can tell which of the two was
// played.
constexpr double kClickHertz = 1500.0;
constexpr double kClickSeconds = 0.3;

TEST(SoundModuleHearing, TheMenuClickIsHeardAndNoneIsSilent)
{
    testsupport::WaveCapture capture; // before any OpenAL call
    scripttest::StartPython();
    testsupport::TempDir dir;
    const StringA savedFolder = ProgramFolder;
    // Sends the engine's file lookups to the temporary folder. The old value is put back once the
    // engine is gone.
    ProgramFolder = (dir.str() + "/").c_str();
    dir.write("gamedata/Sounds/Menu/Button_Click_13.wav", ToneWave(kClickHertz, kClickSeconds));
    // What a missing file falls back to: a tone of its own, which must not be heard.
    dir.write("gamedata/Default.wav", ToneWave(440.0, kClickSeconds));
    {
        SoundEngine engine;
        engine.SetClientAlive(true);
        engine.ResumeThread();
        // The thread opens the device on its own time, so the script must not ask for a sound
        // before it is ready.
        WaitUntil([&] { return engine.IsDeviceReady(); });

        // None is a keyword in Python, so the enum value of that name can be reached through
        // getattr but not with a dot.
        scripttest::ExpectScript("import _sound\n"
                                 "_sound.playMenuButtonSample(getattr(_sound.SoundSample, 'None'))\n");
        EXPECT_EQ(engine.FreeSoundCount(), 0u) << "no sound asked, none made";
        scripttest::ExpectScript("import _sound\n_sound.playMenuButtonSample(_sound.SoundSample.ClickDown)\n");
        EXPECT_EQ(engine.FreeSoundCount(), 1u);
        // Waits for the voice to appear first. The condition on the next line could already hold
        // before the sound has started, and the engine would stop too early.
        WaitUntil([&] { return engine.VoiceCount() > 0; });
        WaitUntil([&] { return engine.QueueSize() == 0 && engine.VoiceCount() == 0; });
        engine.StopThread();
    }
    ProgramFolder = savedFolder;

    ASSERT_TRUE(capture.read());
    const size_t nFrames = capture.samples().size() / capture.channels();
    const std::vector<std::pair<size_t, size_t>> runs = capture.loudRuns(600, capture.rate() / 10);
    ASSERT_EQ(runs.size(), 1u) << "one click, nothing before or after it";
    // Run bounds are counted in frames, so dividing by the rate gives seconds. A click played
    // twice without a gap would last about 0.6 s and miss the tolerance.
    const double fSeconds = double(runs[0].second - runs[0].first) / capture.rate();
    EXPECT_NEAR(fSeconds, kClickSeconds, 0.05) << "played once";
    // At most a tenth of a second from the start of the click, cut shorter if the recording ends
    // sooner, so the tone is never measured past the last frame.
    const size_t nWindow = std::min(nFrames - runs[0].first, size_t(capture.rate() / 10));
    const double fClick = capture.toneLevel(0, runs[0].first, nWindow, kClickHertz);
    EXPECT_GT(fClick, 40.0) << "the click's own tone";
    EXPECT_GT(fClick, 4.0 * capture.toneLevel(0, runs[0].first, nWindow, 440.0)) << "not the stand-in";
}

} // namespace
