#pragma once
// What the editors' program checks share: the torpedo run kept running and
// its camera kept still while an editor works, the editor's tree found on the
// screen by its white field, and clicks patient with slow sanitized frames.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include <chrono>
#include <filesystem>
#include <source_location>
#include <string>
#include <thread>

namespace editorprogram {

// The torpedo run lasting while an editor works: no torpedo leaves by itself,
// so the transport stays afloat and the debriefing does not come. The boat
// lies off the origin, where the editors set what they open, and once the
// camera has come round behind the boat it stays where it is, so the origin
// ahead is in view and an editor's camera fit leaves it.
inline std::string MissionThatLasts(const std::filesystem::path& shipped)
{
    std::string script = testsupport::readFile(shipped / "torpedo_run.py");
    const std::string launch = "AUTO_LAUNCH_AFTER = 10.0";
    const size_t launchAt = script.find(launch);
    if (launchAt != std::string::npos)
        script.replace(launchAt, launch.size(), "AUTO_LAUNCH_AFTER = 1.0e9");
    script += "\nif boat is not None:\n"
              "    boat.setPosition(float3(-15.0, 0.0, -40.0))\n"
              "_runThink = think\n"
              "_cameraFixed = False\n"
              "def think():\n"
              "    global _cameraFixed\n"
              "    _runThink()\n"
              "    camera = _camera.getCamera()\n"
              "    if not _cameraFixed and now() > 3.0 and camera is not None:\n"
              "        camera.setFixedLookPolicy()\n"
              "        _cameraFixed = True\n";
    return script;
}

// Waits, a minute at most, until the program has logged the text.
inline bool WaitForLog(programtest::RunningCopy& copy, const programtest::Player& player, const std::string& text,
                       std::source_location where = std::source_location::current())
{
    return copy.WaitWithin(
        std::chrono::minutes(1), [&] { return player.Log().find(text) != std::string::npos; },
        "the log line \"" + text + "\"", where);
}

// Clicks, and clicks again while the program has not answered within a few
// seconds.
template <typename Click, typename Condition>
bool ClickUntil(programtest::RunningCopy& copy, Click click, Condition condition)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        click();
        if (copy.Poll(std::chrono::seconds(15), condition))
            return true;
    }
    return false;
}

// A click at a point of the window. A software-drawn frame of the game under
// the sanitizers takes longer than the hand's steps: the pointer rests on its
// place for a few frames before the button goes down, and stays down for a
// few more.
inline void ClickAt(programtest::ScreenPlayer& screen, const testsupport::WindowRect& window, int x, int y)
{
    screen.x().MoveTo(window.x + x, window.y + y);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    screen.x().Press(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    screen.x().Release(1);
}

// An editor's tree: a white field in the window's right part. Its rectangle
// (with its one-pixel frame) gives the window's place on the screen.
struct TreeField {
    bool found = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

inline TreeField FindTreeField(const programtest::ScreenPlayer::Shot& shot)
{
    constexpr uint32_t kWhite = 0xFFFFFFu;
    TreeField field;
    const int x = shot.width - 100;
    int y = 0;
    while (y < shot.height / 2 && shot.At(x, y) != kWhite)
        ++y;
    field.top = y - 1;
    while (y < shot.height && shot.At(x, y) == kWhite)
        ++y;
    field.bottom = y + 1;
    const int row = (field.top + field.bottom) / 2;
    int left = x;
    while (left > 0 && shot.At(left - 1, row) == kWhite)
        --left;
    int right = x;
    while (right + 1 < shot.width && shot.At(right + 1, row) == kWhite)
        ++right;
    field.left = left - 1;
    field.right = right + 2;
    field.found = field.bottom - field.top > 100 && field.right - field.left > 150;
    return field;
}

// Pixels of the game's picture that match: left of the editors' windows and
// above the panels at the bottom (whose buttons are coloured too).
template <typename Match> int CountInGame(const programtest::ScreenPlayer::Shot& shot, Match match)
{
    int n = 0;
    for (int y = 0; y < shot.height * 8 / 10; ++y)
        for (int x = 0; x < shot.width * 55 / 100; ++x)
            n += match(shot.At(x, y)) ? 1 : 0;
    return n;
}

} // namespace editorprogram
