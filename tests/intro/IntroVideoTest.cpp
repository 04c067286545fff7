// Plays the intro for real on the display given by DISPLAY (Xvfb in tests).
#include "app/IntroVideo.h"
#include "platform/os/MessageBox.h"
#include "platform/video/VideoWindow.h"

#include "../config/StartupFixture.h"
#include "LogCapture.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Runs the intro in a temporary program folder. Message boxes are answered at once and their
// captions kept, so a playback error cannot block the test and can be counted.
class IntroVideoTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        os::SetMessageBoxHandler([this](const std::string& caption, const std::string&, os::MessageBoxButtons) {
            m_boxes.push_back(caption);
            return os::MessageBoxAnswer::Ok;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to go before the fixture does.
        os::SetMessageBoxHandler({});
        StartupFixture::TearDown();
    }

    // Puts the built video into this program folder's game data, under the
    // given relative name.
    std::filesystem::path InstallVideo(const std::string& relative) const {
        const std::filesystem::path target = m_dir.path() / "gamedata" / relative;
        std::filesystem::create_directories(target.parent_path());
        const char* bin = std::getenv("KORVANE_BIN");
        // Without KORVANE_BIN the video is looked for under the current directory. copy_file
        // throws if the source is missing or the target exists, which fails the test.
        std::filesystem::copy_file(std::string(bin ? bin : ".") + "/gamedata/VIDEO/logo.ogv", target);
        return target;
    }

    std::vector<std::string> m_boxes;
};

TEST_F(IntroVideoTest, FindsTheVideoInAnyLetterCaseAndPlaysItToTheEnd) {
    // Folder and file are spelled in another case than the built video, and the search must return
    // the spelling found on disk.
    const std::filesystem::path installed = InstallVideo("video/LOGO.OGV");
    EXPECT_EQ(std::filesystem::path(FindIntroVideo()), installed);

    testsupport::LogCapture log;
    // The result is false here and also when playback fails, so only the empty box list and the
    // log show that the video played.
    EXPECT_FALSE(RunIntroVideo());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(log.Contains("Can't play"));
}

TEST_F(IntroVideoTest, KeyPressEndsTheIntroEarly) {
    InstallVideo("VIDEO/logo.ogv");
    // The clock stands still, so the video cannot end by itself.
    video::VideoWindow window;
    window.SetClock([] { return 0.0; });
    ASSERT_TRUE(PlayIntroVideo(window));
    // False means only that the pump has nothing to stop start-up for; whether the video still
    // runs has to be asked of the window.
    EXPECT_FALSE(PumpIntroMessages(window));
    EXPECT_TRUE(window.IsPlaying());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    EXPECT_FALSE(PumpIntroMessages(window));
    EXPECT_FALSE(window.IsPlaying());
    // With the time fixed at 0 no later frame comes due, so just the first was shown.
    EXPECT_EQ(window.FramesShown(), 1);
}

TEST_F(IntroVideoTest, MissingOrBrokenVideoIsLoggedAndStartUpGoesOn) {
    // The missing case must come first, because the broken file stays in the folder once written.
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "missing");
        if (broken) {
            std::filesystem::create_directories(m_dir.path() / "gamedata" / "VIDEO");
            // The length is given because the text contains a zero byte, which would otherwise end
            // it after "OggS".
            m_dir.write("gamedata/VIDEO/logo.ogv", std::string("OggS\0\2 truncated", 17));
        }
        m_boxes.clear();
        testsupport::LogCapture log;
        EXPECT_FALSE(RunIntroVideo());
        EXPECT_TRUE(log.Contains("Can't play video"));
        EXPECT_TRUE(log.Contains("logo.ogv"));
        // The box once, under its caption "Video playback error".
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2\xEE\xEF\xF0\xEE\xE8\xE7\xE2\xE5\xE4\xE5\xED\xE8\xFF "
                              "\xE2\xE8\xE4\xE5\xEE");
    }
}

} // namespace
