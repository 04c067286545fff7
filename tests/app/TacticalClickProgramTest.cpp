// The torpedo run commanded from above: the boat is the player's unit, a
// real left click on it in the scene selects it and the bottom bar shows
// it; the map maximised fills the screen while its frame shows the camera's
// picture, and restored it goes back into the frame over the scene.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace tacticalclicktest {

namespace fs = std::filesystem;
using programtest::Player;
using programtest::ReplaceOnce;

// Put in front of the road's think(): the boat gets under way; once it is
// selected the map is maximised for 3 s, then restored.
const char* const kTacticalSteps =
    "tacticalStage = 0\ntacticalAt = 0.0\n\n\n"
    "def tactical():\n"
    "    global tacticalStage, tacticalAt\n"
    "    hud = _hud.getHud()\n"
    "    if hud is None or boat is None:\n        return\n"
    "    if tacticalStage == 0:\n"
    "        tacticalStage = 1\n"
    "        boat.setSpeed(NavalSpeed.OneHalfForward)\n"
    "        say('tactical: mode %d, selected %s' % (hud.getHudType(), _hud.hasSelectedUnits()))\n"
    "    elif tacticalStage == 1 and _hud.hasSelectedUnits():\n"
    "        tacticalStage = 2\n"
    "        tacticalAt = now()\n"
    "        say('tactical: selected by the click')\n"
    "    elif tacticalStage == 2 and now() >= tacticalAt + 2.0:\n"
    "        tacticalStage = 3\n"
    "        tacticalAt = now()\n"
    "        hud.toggleMaximizeMap()\n"
    "        say('tactical: maximised')\n"
    "    elif tacticalStage == 3 and now() >= tacticalAt + 3.0:\n"
    "        tacticalStage = 4\n"
    "        hud.toggleMaximizeMap()\n"
    "        say('tactical: restored')\n\n\n";

// The map's unit pictures: the friendly and the enemy icon.
bool MapIcon(uint32_t rgb) {
    return rgb == 0x50E678u || rgb == 0xF0503Cu;
}

// Pixels that differ between two pictures of the same window.
int Changed(const programtest::ScreenPlayer::Shot& a, const programtest::ScreenPlayer::Shot& b, float left, float top,
            float right, float bottom) {
    int n = 0;
    for (int y = a.PixelY(top); y < a.PixelY(bottom); ++y)
        for (int x = a.PixelX(left); x < a.PixelX(right); ++x)
            n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return n;
}

// The minimap's frame at the bottom bar's left end.
constexpr float kFrameRight = 25.0f;
constexpr float kFrameTop = 77.0f;

TEST(KorvaneProgram, AClickOnTheBoatSelectsItAndTheMaximisedMapShowsTheSceneInItsFrame) {
    const fs::path shipped = fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
    std::string script = testsupport::readFile(shipped / "torpedo_run.py");
    // No launch of its own: the transport stays afloat and the mission on.
    ReplaceOnce(script, "AUTO_LAUNCH_AFTER = 10.0\n", "AUTO_LAUNCH_AFTER = 1000.0\n");
    // The boat is the player's unit, left for the click to select.
    ReplaceOnce(script, "    common.mission.handToThePlayer(boat)\n", "    _hud.setObjectsCanGrabFocus([boat])\n");
    ReplaceOnce(script, "def think():\n    global autoLaunchTried\n",
                std::string(kTacticalSteps) + "def think():\n    global autoLaunchTried\n    tactical()\n");
    programtest::ProgramCopy folder(programtest::StartIni("command"), {},
                                    {{"command.py", script},
                                     {"command.xml", testsupport::readFile(shipped / "torpedo_run.xml")}});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:640 -height:480");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("torpedo_run: tactical: mode 3") != std::string::npos; }))
        << player.Log();
    EXPECT_NE(player.Log().find("tactical: mode 3, selected False"), std::string::npos) << player.Log();
    programtest::ScreenPlayer::Shot before;
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        before = screen.Grab();
        return CountIn(before, 0.0f, kFrameTop, kFrameRight, 100.0f, MapIcon) > 4;
    })) << "the minimap in its frame";

    // The lock-on keeps the boat in the middle of the scene; the first
    // click that meets it selects it.
    const float points[][2] = {{50.0f, 50.0f}, {50.0f, 53.0f}, {47.0f, 50.0f}, {53.0f, 50.0f}, {50.0f, 47.0f},
                               {50.0f, 57.0f}, {44.0f, 52.0f}, {56.0f, 52.0f}};
    const auto selectedNow = [&] { return player.Log().find("tactical: selected by the click") != std::string::npos; };
    for (const auto& point : points) {
        screen.ClickAt(point[0], point[1]);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        copy.WaitFor([&] { return selectedNow() || std::chrono::steady_clock::now() > deadline; });
        if (selectedNow())
            break;
    }
    const bool selected = selectedNow();
    ASSERT_TRUE(selected) << "no click met the boat:\n" << player.Log();
    // The bottom bar's picture of the selected boat: its figures and its
    // weapon cells take the console's middle.
    screen.PointAt(50.0f, 20.0f);
    programtest::ScreenPlayer::Shot shown;
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        shown = screen.Grab();
        return Changed(before, shown, kFrameRight, 82.0f, 84.0f, 100.0f) > 200;
    })) << "the bar does not show the selected boat";

    // Maximised: the map's icons stand over the screen, none in the frame,
    // which shows the scene instead.
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("tactical: maximised") != std::string::npos; }))
        << player.Log();
    programtest::ScreenPlayer::Shot maximised;
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        maximised = screen.Grab();
        return CountIn(maximised, 0.0f, 0.0f, 100.0f, kFrameTop, MapIcon) > 4 &&
               CountIn(maximised, 0.0f, kFrameTop, kFrameRight, 100.0f, MapIcon) == 0;
    })) << "the map does not fill the screen with the scene in its frame";
    EXPECT_GT(Changed(before, maximised, 2.0f, kFrameTop + 4.0f, kFrameRight - 2.0f, 98.0f), 500)
        << "the frame shows the camera's picture, not the map";

    // Restored: the map back in its frame, the scene over the screen.
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("tactical: restored") != std::string::npos; }))
        << player.Log();
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        const programtest::ScreenPlayer::Shot restored = screen.Grab();
        return CountIn(restored, 0.0f, kFrameTop, kFrameRight, 100.0f, MapIcon) > 4 &&
               CountIn(restored, 0.0f, 0.0f, 100.0f, 70.0f, MapIcon) == 0;
    })) << "the map is not back in its frame";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace tacticalclicktest
