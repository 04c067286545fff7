// The yes/no box's NO, clicked as the player clicks it, is heard through the
// program's sound engine as its own click (not YES's) in the wave writer's
// recording.
#include "ApiDeviceFixture.h"
#include "SoundToneSupport.h"
#include "WaveCapture.h"

#include "app/SoundEngineSeam.h"
#include "app/seams/StartupSeams.h"
#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "menu/MessageBox.h"
#include "sound/SoundEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The click files of YES (sample 0) and NO (sample 1), as tones of their own.
constexpr const char* kYesFile = "gamedata/Sounds/Menu/Button_Click_13.wav";
constexpr const char* kNoFile = "gamedata/Sounds/Menu/Button_Click_12.wav";
constexpr double kYesHertz = 1100.0;
constexpr double kNoHertz = 1900.0;

double PeakToneOf(const testsupport::WaveCapture& capture, double hertz)
{
    const size_t nWindow = capture.rate() / 20;
    const size_t nFrames = capture.channels() ? capture.samples().size() / capture.channels() : 0;
    double fPeak = 0.0;
    for (size_t first = 0; first + nWindow <= nFrames; first += nWindow / 2)
        fPeak = std::max(fPeak, capture.toneLevel(0, first, nWindow, hertz));
    return fPeak;
}

class MessageBoxSound : public apitest::ApiDeviceFixture {};

TEST_F(MessageBoxSound, AClickOnNoIsHeardAsItsOwnClick)
{
    testsupport::WaveCapture capture; // before any OpenAL call
    // The box is built on the shipped skin and font.
    Gui::Skin::release();
    Gui::MessageBox box = Gui::MessageBox::build();
    box.ask("Exit?", [] {});
    RefPtr<Gui::GenericContainer> screen = Gui::GenericContainer::create();
    screen->setRect({0, 0, 100, 100});
    screen->addChildAnchored(box.box.Get(), Gui::_PIVOT::Center, 0.0f, false);

    // The clicks come from a game-data folder of the test's own.
    const StringA savedFolder = ::ProgramFolder;
    const FrameValues savedFrame = CurrentFrame();
    m_dir.write(kYesFile, soundtone::ToneWave(kYesHertz, 0.4));
    m_dir.write(kNoFile, soundtone::ToneWave(kNoHertz, 0.4));
    ::ProgramFolder = (m_dir.str() + "/").c_str();
    StartupSeams::SetSoundFactory(&SoundEngineSeam::Create);
    std::unique_ptr<SoundSeam> pSeam = StartupSeams::CreateSound(*m_pSettings);
    StartupSeams::SetSoundFactory(nullptr);
    ASSERT_NE(pSeam, nullptr);
    SoundEngine* pEngine = static_cast<SoundEngineSeam&>(*pSeam).Engine();
    pSeam->ResumeThread();
    soundtone::WaitUntil([&] { return pEngine->IsDeviceReady(); });

    // A press and release of the left button at NO's middle.
    const Gui::Rect no = box.no->globalRect();
    const float2 pointer{(no.left + no.right) * 0.5f, (no.top + no.bottom) * 0.5f};
    sigc::connection cursor = Gui::cursorPositionQuery().connect([&] { return pointer; });
    screen->sendMouseMove(pointer.x, pointer.y);
    screen->send(Gui::WidgetEvent::LButtonPress);
    screen->send(Gui::WidgetEvent::LButtonRelease);
    cursor.disconnect();
    soundtone::WaitUntil([&] { return pEngine->VoiceCount() > 0; });
    soundtone::WaitUntil([&] { return pEngine->QueueSize() == 0 && pEngine->VoiceCount() == 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pSeam->Stop();
    pSeam.reset();
    CurrentFrame() = savedFrame;
    ::ProgramFolder = savedFolder;
    box = Gui::MessageBox();
    Gui::Skin::release();

    ASSERT_TRUE(capture.read());
    const double fNo = PeakToneOf(capture, kNoHertz);
    EXPECT_GT(fNo, 40.0) << "NO's click is heard";
    EXPECT_GT(fNo, 4.0 * PeakToneOf(capture, kYesHertz)) << "and not YES's";
}

} // namespace
