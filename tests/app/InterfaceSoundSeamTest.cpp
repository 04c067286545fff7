// The program's sound seam lends the GUI its click sounds: a button's
// sample played through the GUI's hook is heard through the wave writer,
// "no sound" is not, a real click on a button is heard as its sample's
// tone, and the hook goes with the seam.
#include "app/SoundEngineSeam.h"
#include "app/seams/StartupSeams.h"
#include "config/FrameValues.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/InterfaceSound.h"
#include "sound/SoundEngine.h"

#include "TempDir.h"
#include "WaveCapture.h"
#include "SoundToneSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using soundtone::ToneWave;
using soundtone::WaitUntil;

constexpr double kClickHertz = 1500.0;
constexpr double kButtonHertz = 2400.0;

// The first interface sample's file, as the sound tools write it, and the
// file of sample 3, which the button plays.
constexpr const char* kFirstSampleFile = "gamedata/Sounds/Menu/Button_Click_13.wav";
constexpr const char* kButtonSampleFile = "gamedata/Sounds/Menu/Button_Click_10.wav";
constexpr auto kButtonSample = SoundEngineDetails::Sample10;

// The strongest 50 ms of the tone in the first channel.
double PeakTone(const testsupport::WaveCapture& capture, double hertz)
{
    const size_t nWindow = capture.rate() / 20;
    const size_t nFrames = capture.samples().size() / capture.channels();
    double fPeak = 0.0;
    for (size_t first = 0; first + nWindow <= nFrames; first += nWindow / 2)
        fPeak = std::max(fPeak, capture.toneLevel(0, first, nWindow, hertz));
    return fPeak;
}

TEST(InterfaceSoundSeam, TheStartupSoundSeamPlaysTheGuisClickSounds)
{
    testsupport::WaveCapture capture; // before any OpenAL call
    testsupport::TempDir dir;
    const StringA savedFolder = ::ProgramFolder;
    const FrameValues savedFrame = CurrentFrame();
    ::ProgramFolder = (dir.str() + "/").c_str();
    dir.write(kFirstSampleFile, ToneWave(kClickHertz, 0.4));
    dir.write(kButtonSampleFile, ToneWave(kButtonHertz, 0.4));

    // The start-up's sound factory, as the program registers it.
    StartupSettings settings(dir.str().c_str());
    StartupSeams::SetSoundFactory(&SoundEngineSeam::Create);
    std::unique_ptr<SoundSeam> pSeam = StartupSeams::CreateSound(settings);
    StartupSeams::SetSoundFactory(nullptr);
    ASSERT_NE(pSeam, nullptr);
    EXPECT_NE(Gui::interfaceSoundHook(), nullptr) << "the seam lends the GUI its click sounds";
    SoundEngine* pEngine = static_cast<SoundEngineSeam&>(*pSeam).Engine();
    pSeam->ResumeThread();
    WaitUntil([&] { return pEngine->IsDeviceReady(); });

    Gui::playInterfaceSound(-1);
    EXPECT_EQ(pEngine->FreeSoundCount(), 0u) << "no sound asked, none made";
    Gui::playInterfaceSound(0);
    EXPECT_EQ(pEngine->FreeSoundCount(), 1u);
    WaitUntil([&] { return pEngine->VoiceCount() > 0; });
    WaitUntil([&] { return pEngine->QueueSize() == 0 && pEngine->VoiceCount() == 0; });

    // A press and release of the left button over a button with a sample,
    // delivered to the screen at the pointer.
    float2 pointer{15.0f, 15.0f};
    sigc::connection cursor = Gui::cursorPositionQuery().connect([&] { return pointer; });
    RefPtr<Gui::GenericContainer> screen = Gui::GenericContainer::create();
    screen->setRect({0, 0, 100, 100});
    RefPtr<Gui::Button> button = Gui::Button::create();
    button->setSizeRequest(20, 10);
    button->setSoundSample(kButtonSample);
    screen->addChild(button.Get(), {10, 10}, 0, false);
    screen->sendMouseMove(pointer.x, pointer.y);
    screen->send(Gui::WidgetEvent::LButtonPress);
    screen->send(Gui::WidgetEvent::LButtonRelease);
    cursor.disconnect();
    WaitUntil([&] { return pEngine->VoiceCount() > 0; });
    WaitUntil([&] { return pEngine->QueueSize() == 0 && pEngine->VoiceCount() == 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pSeam->Stop();
    EXPECT_EQ(Gui::interfaceSoundHook(), nullptr) << "the hook goes with the engine";
    pSeam.reset();
    CurrentFrame() = savedFrame;
    ::ProgramFolder = savedFolder;

    ASSERT_TRUE(capture.read());
    const double fClick = PeakTone(capture, kClickHertz);
    EXPECT_GT(fClick, 40.0) << "the click is heard";
    EXPECT_GT(fClick, 4.0 * PeakTone(capture, kClickHertz * 1.3)) << "as its own tone";
    const double fButton = PeakTone(capture, kButtonHertz);
    EXPECT_GT(fButton, 40.0) << "the button's click is heard";
    EXPECT_GT(fButton, 4.0 * PeakTone(capture, kButtonHertz * 1.3)) << "as its sample's tone";
}

} // namespace
