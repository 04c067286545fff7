// Plays for real on the display given by DISPLAY (Xvfb in tests).
#include "platform/video/VideoWindow.h"

#include "VideoFixture.h"

#include "TempDir.h"

#include <SDL.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using video::LogLevel;
using video::VideoWindow;

struct LogLine {
    LogLevel level;
    std::string text;
};

class VideoWindowTest : public ::testing::Test {
protected:
    video::LogSink Sink() {
        return [this](LogLevel level, const std::string& text) { m_log.push_back({level, text}); };
    }

    // Pumps until the window stops playing; returns the quit requests seen.
    static int PumpToEnd(VideoWindow& window) {
        int quits = 0;
        while (window.IsPlaying())
            quits += window.Pump() ? 1 : 0;
        return quits;
    }

    std::vector<LogLine> m_log;
};

TEST_F(VideoWindowTest, PlaysTheIntroToItsEndInABorderlessWindow) {
    VideoWindow window(Sink());
    ASSERT_TRUE(window.Play(videotest::BuiltIntroVideo()));
    ASSERT_TRUE(window.IsPlaying());
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window.WindowId());
    ASSERT_NE(sdlWindow, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "Korvane");
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN);
    // It covers the screen.
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &bounds), 0);
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    EXPECT_EQ(width, bounds.w);
    EXPECT_EQ(height, bounds.h);

    EXPECT_EQ(PumpToEnd(window), 0);
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_EQ(window.WindowId(), 0u);
    const introvideo::Options options;
    EXPECT_EQ(window.FramesShown(), options.frames);
    // The last picture has the bar at the right edge.
    videotest::ExpectColour(window.LastFrame(), options.width - 2, options.height / 2, introvideo::kBarColour);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(VideoWindowTest, PicturesFallDueAtTheVideosPace) {
    double now = 100.0;
    VideoWindow window(Sink());
    window.SetClock([&now] { return now; });
    ASSERT_TRUE(window.Play(videotest::BuiltIntroVideo()));
    const introvideo::Options options;
    const double frame = 1.0 / options.fps;
    // (clock advance in frames, pictures shown after the pump)
    const std::vector<std::pair<double, int>> steps = {
        {0.0, 1}, {0.5, 1}, {1.0, 2}, {0.0, 2}, {10.0, 12}, {2.4, 14}};
    for (const auto& [advance, shown] : steps) {
        now += advance * frame;
        window.Pump();
        EXPECT_EQ(window.FramesShown(), shown) << "after " << advance;
        EXPECT_TRUE(window.IsPlaying());
    }
    // Far past the end: every remaining picture is shown and the window closes.
    now += 1000.0;
    window.Pump();
    EXPECT_EQ(window.FramesShown(), options.frames);
    EXPECT_FALSE(window.IsPlaying());
}

TEST_F(VideoWindowTest, KeyButtonOrCloseEndsItAtOnce) {
    struct Case {
        const char* name;
        std::function<void(uint32_t windowId)> push;
    };
    const std::vector<Case> cases = {
        {"key", [](uint32_t id) {
             SDL_Event e{};
             e.type = SDL_KEYDOWN;
             e.key.windowID = id;
             e.key.state = SDL_PRESSED;
             e.key.keysym.scancode = SDL_SCANCODE_SPACE;
             e.key.keysym.sym = SDLK_SPACE;
             SDL_PushEvent(&e);
         }},
        {"mouse button", [](uint32_t id) {
             SDL_Event e{};
             e.type = SDL_MOUSEBUTTONDOWN;
             e.button.windowID = id;
             e.button.button = SDL_BUTTON_LEFT;
             e.button.state = SDL_PRESSED;
             SDL_PushEvent(&e);
         }},
        {"window closed", [](uint32_t id) {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.windowID = id;
             e.window.event = SDL_WINDOWEVENT_CLOSE;
             SDL_PushEvent(&e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock jumps past the end: had the pictures that are due been
        // shown before the event was handled, all of them would be.
        double now = 0.0;
        VideoWindow window(Sink());
        window.SetClock([&now] { return now; });
        ASSERT_TRUE(window.Play(videotest::BuiltIntroVideo()));
        window.Pump();
        const int shown = window.FramesShown();
        c.push(window.WindowId());
        now = 1000.0;
        EXPECT_FALSE(window.Pump());
        EXPECT_FALSE(window.IsPlaying());
        // No picture is shown after the event.
        EXPECT_EQ(window.FramesShown(), shown);
    }
}

TEST_F(VideoWindowTest, QuitRequestIsReportedOnce) {
    VideoWindow window(Sink());
    // A still clock: a slow machine must not play the video to its end between pumps.
    window.SetClock([] { return 100.0; });
    ASSERT_TRUE(window.Play(videotest::BuiltIntroVideo()));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(window.Pump());
    // The request was consumed; the video goes on until the caller stops.
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_FALSE(window.Pump());
    window.Close();
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_FALSE(window.Pump());
}

TEST_F(VideoWindowTest, MissingOrBrokenFileIsLoggedAndReturnsAtOnce) {
    testsupport::TempDir dir;
    std::ifstream built(videotest::BuiltIntroVideo(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    const std::string truncated = dir.write("truncated.ogv", bytes.substr(0, 100)).string();
    const std::string empty = dir.write("empty.ogv", "").string();
    const std::string text = dir.write("text.ogv", "this is no video").string();

    for (const std::string& path : {dir.str() + "/missing.ogv", truncated, empty, text}) {
        SCOPED_TRACE(path);
        m_log.clear();
        VideoWindow window(Sink());
        EXPECT_FALSE(window.Play(path));
        EXPECT_FALSE(window.IsPlaying());
        EXPECT_EQ(window.WindowId(), 0u);
        EXPECT_FALSE(window.Pump());
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_EQ(m_log[0].level, LogLevel::Error);
        EXPECT_NE(m_log[0].text.find(path), std::string::npos) << m_log[0].text;
    }
}

} // namespace
