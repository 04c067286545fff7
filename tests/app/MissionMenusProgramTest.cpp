// The running torpedo run played through its menus and its map with the
// real mouse and keys: Escape, the pause menu's OPTIONS and the options
// screen's BACK bring the mission back running with its HUD; a right click
// on the transport's icon over the maximised map orders the attack.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using programtest::Player;
using programtest::ReplaceOnce;
using Shot = programtest::ScreenPlayer::Shot;

fs::path Shipped()
{
    return fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" / "training";
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The shipped run without a launch of its own, telling each change of its
// clock's pause and of the boat's attack, with a step of the test's put in
// front of every think.
std::string RunTelling(const std::string& steps)
{
    std::string script = testsupport::readFile(Shipped() / "torpedo_run.py");
    ReplaceOnce(script, "AUTO_LAUNCH_AFTER = 10.0\n", "AUTO_LAUNCH_AFTER = 1000.0\n");
    return script + "\n\n_shippedThink = think\n_told = {}\n\n\n"
                    "def tell(what, value):\n"
                    "    if _told.get(what) != value:\n"
                    "        _told[what] = value\n"
                    "        say('%s %s' % (what, value))\n\n\n" +
           steps +
           "def think():\n"
           "    tell('clock paused', _common.getRoot().isPaused())\n"
           "    if boat is not None:\n"
           "        tell('attacking', boat.isAttacking())\n"
           "    testStep()\n"
           "    _shippedThink()\n";
}

// The program copy playing the run at a window of 320 x 240 on a display of
// its own, the pointer of the quick profile.
struct PlayedRun {
    explicit PlayedRun(const std::string& script)
        : folder(programtest::StartIni("played"), {},
                 {{"played.py", script}, {"played.xml", testsupport::readFile(Shipped() / "torpedo_run.xml")}})
    {
        player.UseDefaults();
        player.UseOwnDisplay();
        player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
        player.SetProgram(folder.Program().string());
    }
    bool Logged(const std::string& text) const { return player.Log().find(text) != std::string::npos; }

    programtest::ProgramCopy folder;
    Player player;
};

// The third-person HUD's bar at the bottom: the minimap's frame.
int MinimapFramePixels(const Shot& shot)
{
    int n = 0;
    for (int y = shot.PixelY(77.0f); y < shot.height; ++y)
        for (int x = 0; x < shot.PixelX(25.0f); ++x)
            n += shot.At(x, y) == 0xB09040u;
    return n;
}

// The pause menu's OPTIONS, third from its foot: the panel of 34 units
// stands in the middle, its buttons 5.5 apart above a base of 2.
constexpr float kPauseOptionsY = 50.0f + 17.0f - 2.0f - 2.0f * 5.5f - 1.5f;
// The options screen's BACK, left of x = 18 on its buttons' row.
constexpr float kOptionsBackX = 14.5f, kOptionsBackY = 91.75f + 1.5f;

TEST(KorvaneProgram, OptionsFromThePauseMenuGoBackToTheRunningMissionWithItsHud)
{
    PlayedRun run(RunTelling("def testStep():\n    pass\n\n\n"));
    programtest::RunningCopy copy(run.player, "-windowed -width:320 -height:240");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(run.player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor([&] { return run.Logged("clock paused False"); })) << run.player.Log();
    ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return MinimapFramePixels(screen.Grab()) > 300; }))
        << "the HUD's bar before";

    screen.x().Tap("Escape");
    ASSERT_TRUE(copy.WaitFor([&] { return run.Logged("clock paused True"); })) << "the pause menu";
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return MinimapFramePixels(screen.Grab()) < 50; }))
        << "the pause menu hides the HUD";
    // The pause menu's panel stands in its golden frame.
    ASSERT_TRUE(screen.WaitForColour(copy, 0xE0A040u, 200)) << "the pause menu";
    // The options screen's top band, as the main menu's.
    const auto optionsShown = [&] { return screen.Count(0x2A4A6Au) >= 320 * 10; };
    screen.ClickAt(50.0f, kPauseOptionsY);
    ASSERT_TRUE(screen.WaitForScreen(copy, optionsShown)) << "OPTIONS opens the options screen";
    screen.ClickAt(kOptionsBackX, kOptionsBackY);
    ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return !optionsShown(); })) << "BACK leaves it";

    EXPECT_TRUE(copy.WaitFor([&] { return Count(run.player.Log(), "clock paused False") >= 2; }))
        << "the mission runs again:\n" << run.player.Log();
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return MinimapFramePixels(screen.Grab()) > 300; }))
        << "with its HUD's bar";
    copy.End();
    EXPECT_EQ(run.player.Log().find("Traceback"), std::string::npos) << run.player.Log();
}

// The map's enemy icon, red.
bool EnemyIcon(uint32_t rgb)
{
    return rgb == 0xF0503Cu;
}

// A right click on the transport's icon over the maximised map is the map's
// order: the boat attacks, and the torpedo launch the right button is bound
// to in the scene is not also commanded.
TEST(KorvaneProgram, ARightClickOnTheTransportsIconSendsTheBoatToAttackItAndLaunchesNothing)
{
    // Once the boat is the selected unit the map fills the screen.
    PlayedRun run(RunTelling("maximised = False\n\n\n"
                             "def testStep():\n"
                             "    global maximised\n"
                             "    hud = _hud.getHud()\n"
                             "    if maximised or hud is None or not _hud.hasSelectedUnits():\n"
                             "        return\n"
                             "    maximised = True\n"
                             "    hud.toggleMaximizeMap()\n"
                             "    say('map maximised')\n\n\n"
                             "_shippedInput = processInput\n\n\n"
                             "def processInput(cmd, val, delta):\n"
                             "    if cmd == InputCmd.LaunchTorpedo and delta > 0:\n"
                             "        say('launch commanded')\n"
                             "    _shippedInput(cmd, val, delta)\n\n\n"));
    programtest::RunningCopy copy(run.player, "-windowed -width:320 -height:240");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(run.player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor([&] { return run.Logged("map maximised"); })) << run.player.Log();
    EXPECT_TRUE(run.Logged("attacking False")) << run.player.Log();

    // The transport's icon: the middle of the red pixels above the bar. The
    // boats sail on while the picture is read, so a click that lands beside
    // the icon is made again on a fresh picture, as a player would.
    const auto findIcon = [&](float& x, float& y) {
        return screen.WaitForScreen(copy, [&] {
            const Shot shot = screen.Grab();
            int n = 0;
            long sx = 0, sy = 0;
            for (int py = 0; py < shot.PixelY(77.0f); ++py)
                for (int px = 0; px < shot.width; ++px)
                    if (EnemyIcon(shot.At(px, py)))
                        ++n, sx += px, sy += py;
            if (n < 4)
                return false;
            x = shot.UnitsX(float(sx) / float(n));
            y = shot.UnitsY(float(sy) / float(n));
            return true;
        });
    };
    bool bAttacking = false;
    for (int nTry = 0; nTry < 5 && !bAttacking; ++nTry) {
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(findIcon(x, y)) << "the transport's icon on the map";
        screen.PointAt(x, y);
        screen.x().Click(3);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        copy.WaitFor([&] { return run.Logged("attacking True") || std::chrono::steady_clock::now() > until; });
        bAttacking = run.Logged("attacking True");
    }
    EXPECT_TRUE(bAttacking) << "the boat does not attack:\n" << run.player.Log();
    copy.End();
    EXPECT_FALSE(run.Logged("launch commanded")) << "the map's click launched a torpedo:\n" << run.player.Log();
    EXPECT_EQ(run.player.Log().find("Traceback"), std::string::npos) << run.player.Log();
}

} // namespace
