// The framework's intro on the program's own video table: the built logo
// video plays on the video screen with its sound track as the clock (heard
// through the wave writer), its pictures are read back from the screen, and
// it ends by itself.
#include "app/SoundEngineSeam.h"
#include "app/VideoServicesSeam.h"
#include "app/seams/StartupSeams.h"
#include "config/FrameValues.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "gui/TextureView.h"
#include "gui/VideoScreen.h"
#include "menu/Framework.h"
#include "soundscene/VideoManager.h"

#include "Dx9ApiFixture.h"
#include "TempDir.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Gui::Framework;

class IntroScreenVideo : public testsupport::Dx9ApiFixture {
protected:
    void TearDown() override
    {
        if (Framework::exists())
            Framework::destroy();
        Gui::setVideoServices(nullptr);
        VideoManager::DestroyInstance();
        if (m_pSound)
            m_pSound->Stop();
        m_pSound.reset();
        ::ProgramFolder = m_savedFolder;
        Dx9ApiFixture::TearDown();
    }
    dxut::BmpImage Frame(Framework& framework)
    {
        const float4 blue(0.0f, 0.0f, 1.0f, 1.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET, &blue, 1.0f, 0, 0, nullptr);
        framework.render();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    static bool Near(uint32_t rgb, uint32_t expected, int tolerance)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(int((rgb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }

    testsupport::WaveCapture m_capture; // before any OpenAL call
    StringA m_savedFolder = ::ProgramFolder;
    std::unique_ptr<SoundSeam> m_pSound;
};

TEST_F(IntroScreenVideo, TheBuiltLogoPlaysOnTheFrameworksVideoScreenAndEndsByItself)
{
    ::ProgramFolder = (std::string(std::getenv("KORVANE_BIN")) + "/").c_str();
    testsupport::TempDir profile;
    StartupSettings settings(profile.str().c_str());
    StartupSeams::SetSoundFactory(&SoundEngineSeam::Create);
    m_pSound = StartupSeams::CreateSound(settings);
    StartupSeams::SetSoundFactory(nullptr);
    ASSERT_TRUE(m_pSound);
    m_pSound->ResumeThread();
    VideoServicesSeam videos;
    Gui::setVideoServices(&videos);

    Framework& framework = Framework::getInstance();
    framework.setupIntro();
    Gui::VideoScreen* pScreen = framework.getVideoScreen();
    ASSERT_TRUE(pScreen);
    EXPECT_EQ(framework.getRoot(), pScreen);
    EXPECT_FALSE(framework.m_bSceneUnderGui);
    ASSERT_TRUE(pScreen->isPlaying()) << "the built logo opens";
    int finished = 0;
    pScreen->signalFinished.connect([&] { ++finished; });

    // The sound track is the clock: it plays on however slowly frames are
    // drawn, and the video ends when it has. How far the clock went is read
    // from the clip while it is open.
    double clock = 0.0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (finished == 0 && std::chrono::steady_clock::now() < deadline) {
        if (const VideoClip* pClip = VideoManager::Instance().Find(pScreen->getVideoId()))
            clock = std::max(clock, pClip->GetClock());
        Frame(framework);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(finished, 1) << "waited two minutes for the video to end by itself";
    EXPECT_GT(clock, 1.5) << "it ran for the length of its sound";
    EXPECT_FALSE(pScreen->isPlaying());
    EXPECT_EQ(VideoManager::Instance().Find(0), nullptr) << "closed in the table";
    // The menus follow the video: the main menu's set-up leaves the video
    // screen and shows the scene under the GUI.
    EXPECT_NE(framework.getRoot(), pScreen);
    EXPECT_TRUE(framework.m_bSceneUnderGui);

    m_pSound->Stop();
    m_pSound.reset();
    ASSERT_TRUE(m_capture.read());
    EXPECT_GT(m_capture.samples().size(), 0u) << "the sound track was played";
}

// Without a sound engine the clip keeps its own clock, moved on by each
// frame's real step: frames of a twenty-fifth of a second show the logo's
// pictures, the sea colour with a bright bar crossing it, for its two
// seconds, however long each frame takes to draw.
TEST_F(IntroScreenVideo, WithoutSoundTheLogoPlaysByItsOwnClockFrameByFrame)
{
    ::ProgramFolder = (std::string(std::getenv("KORVANE_BIN")) + "/").c_str();
    VideoServicesSeam videos;
    Gui::setVideoServices(&videos);
    Framework& framework = Framework::getInstance();
    framework.setupIntro();
    Gui::VideoScreen* pScreen = framework.getVideoScreen();
    ASSERT_TRUE(pScreen);
    ASSERT_TRUE(pScreen->isPlaying()) << "the built logo opens";
    int finished = 0;
    pScreen->signalFinished.connect([&] { ++finished; });

    constexpr float kStep = 0.04f;
    constexpr uint32_t kSea = 0x1E508C;
    const float savedStep = CurrentFrame().fRealStep;
    int frames = 0, seaFrames = 0;
    for (; finished == 0 && frames < 200; ++frames) {
        CurrentFrame().fRealStep = kStep;
        const dxut::BmpImage shown = Frame(framework);
        if (Near(shown.PixelRgb(4, 32), kSea, 12) && Near(shown.PixelRgb(60, 4), kSea, 12))
            ++seaFrames;
    }
    CurrentFrame().fRealStep = savedStep;
    EXPECT_EQ(finished, 1) << "the video ends by itself";
    // Two seconds of pictures at 25 frames a second; the last frame ends it.
    EXPECT_GE(frames, 45);
    EXPECT_LE(frames, 60);
    // The bar crosses the two points looked at in a few of them.
    EXPECT_GE(seaFrames, frames * 3 / 4) << "its pictures fill the screen";
    EXPECT_FALSE(pScreen->isPlaying());
    EXPECT_TRUE(framework.m_bSceneUnderGui) << "the menus follow it";
}

} // namespace
