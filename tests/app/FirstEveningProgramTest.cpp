// A player's first evening with the shipped game: it opens on its main menu
// in a window that lies whole on the screen; in the torpedo run every view
// key shows its view and Space fires the chosen guns; the run can be lost; a
// mission whose set-up fails says so and goes back to the menu; and the
// run's set-up comes up whole on a single busy processor.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace programtest;

// The main menu's top band, as the skin tool paints it.
constexpr uint32_t kMainMenuBand = 0x2A4A6Au;
// The third-person HUD's minimap frame ("Hud3.map_border_01").
constexpr uint32_t kMinimapFrame = 0xB09040u;

bool Logged(const Player& player, const std::string& text) {
    return player.Log().find(text) != std::string::npos;
}

// Waits for a line of the log, with a generous limit; says whether it came.
bool WaitForLog(RunningCopy& copy, const Player& player, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    copy.WaitFor([&] { return Logged(player, text) || std::chrono::steady_clock::now() > deadline; });
    return Logged(player, text);
}

// The shipped start.ini as it stands, with the player's own script limits.
std::string ShippedStartIniAsIs() {
    return testsupport::readFile(fs::path(BuiltFolder()) / "start.ini");
}

TEST(FirstEveningProgram, TheShippedGameOpensOnItsMainMenu) {
    ProgramCopy folder(ShippedStartIniAsIs(), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/menu.bmp";
    // The third frame already shows the menu: nothing is loaded before it.
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -quitafterframe:3", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {kStartedBanner, "Loading menu or automission \"menu\"", kDestroyedBanner});
    EXPECT_EQ(log.find("torpedo_run"), std::string::npos) << "no mission plays by itself";
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nBand = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            nBand += image.PixelRgb(x, y) == kMainMenuBand;
    EXPECT_GT(nBand, 320 * 10) << "the main menu's band in the third frame";
}

// On a 1280 x 1024 screen: the launcher's largest size fills it, a larger
// size shrinks to it, a smaller one stands in the middle.
TEST(FirstEveningProgram, TheWindowLiesWholeOnTheScreen) {
    const struct {
        const char* arguments;
        int width, height; // 0: the screen's
        bool centred;
    } cases[] = {
        {"-windowed", 1280, 1024, true},
        {"-windowed -width:1600 -height:1200", 1280, 1024, true},
        {"-windowed -width:640 -height:480", 640, 480, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramCopy folder(ShippedStartIniAsIs(), {});
        Player player;
        player.UseDefaults();
        player.UseOwnDisplay();
        player.SetProgram(folder.Program().string());
        ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";
        RunningCopy copy(player, c.arguments);
        ASSERT_TRUE(copy.WaitUntilRunning());
        testsupport::XPlayer x(player.DisplayName());
        ASSERT_TRUE(x.ok());
        testsupport::WindowRect rect;
        ASSERT_TRUE(copy.WaitFor([&] { return x.FindProgramWindow(rect) && rect.width >= 8; }));
        // The window is placed before it is shown; the first frame is drawn
        // once the menu is up.
        ASSERT_TRUE(WaitForLog(copy, player, "Loading menu or automission \"menu\""));
        ASSERT_TRUE(x.FindProgramWindow(rect));
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.width, 1280) << "the right edge on the screen";
        EXPECT_LE(rect.y + rect.height, 1024) << "the bottom edge on the screen";
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
        EXPECT_EQ(rect.x, (1280 - c.width) / 2);
        EXPECT_EQ(rect.y, (1024 - c.height) / 2);
        EXPECT_EQ(copy.End(), 0);
    }
}

// A tracer's red glow, bright near the gun and dimmed by the haze far off;
// nothing else over the sea and the sky is as red.
bool Tracer(uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    return r >= 0x60 && r > g + 0x28 && r > b + 0x30;
}

// The pixels over the sea and the sky, above the HUD's bar, that match.
template <typename Match> int CountAboveTheBar(const ScreenPlayer& screen, Match match) {
    const ScreenPlayer::Shot shot = screen.Grab();
    int n = 0;
    for (int y = 0; y < shot.height * 3 / 4; ++y)
        for (int x = 0; x < shot.width; ++x)
            n += match(shot.At(x, y));
    return n;
}

// The first-person compass card's red north needle.
bool CompassNeedle(uint32_t rgb) {
    return (rgb >> 16 & 0xFF) > 0xB0 && (rgb >> 8 & 0xFF) < 0x50 && (rgb & 0xFF) < 0x50;
}

// A channel brighter than the binoculars' dark frame lets through.
int LitAboveTheBar(const ScreenPlayer& screen) {
    return CountAboveTheBar(screen, [](uint32_t rgb) {
        return std::max({int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF}) > 0x50;
    });
}

TEST(FirstEveningProgram, EachViewKeyShowsItsViewAndSpaceFiresTheChosenGuns) {
    // The run started at once but without its own launch: the keys have the
    // time they need before the transport sinks.
    std::string script =
        testsupport::readFile(fs::path(BuiltFolder()) / "gamedata/MISSIONS/training/torpedo_run.py");
    ReplaceOnce(script, "AUTO_LAUNCH_AFTER = 10.0\n", "AUTO_LAUNCH_AFTER = 1e9\n");
    ProgramCopy folder(StartIni("training/torpedo_run"), {}, {{"training/torpedo_run.py", script}});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";
    RunningCopy copy(player, "-windowed -width:320 -height:240 -constantframetime:0.05");
    ASSERT_TRUE(copy.WaitUntilRunning());
    ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(WaitForLog(copy, player, "In-game screen current for \"training/torpedo_run\""));
    const int nArea = 320 * 240;
    ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kMinimapFrame) > 300; }))
        << "the tactical view's bar and minimap";

    // V: the bridge's first-person station; the tactical bar goes and the
    // first-person HUD's compass card stands in the bottom left corner.
    const auto needle = [&screen] { return CountIn(screen, 0.0f, 80.0f, 20.0f, 100.0f, CompassNeedle); };
    screen.x().Tap("v");
    ASSERT_TRUE(WaitForLog(copy, player, "input: first-person station"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kMinimapFrame) < 50; }))
        << "the first-person view has no tactical bar";
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return needle() > 4; })) << "the compass's north needle";
    // B: the binoculars' frame darkens the whole picture over the HUD's
    // bar, whatever the view looked at; B again lowers them.
    int nLitBefore = 0;
    ASSERT_TRUE(screen.WaitForScreen(copy, [&] {
        nLitBefore = LitAboveTheBar(screen);
        return nLitBefore > nArea / 20;
    })) << "sky and sea lit in the first-person view: " << nLitBefore << " pixels";
    screen.x().Tap("b");
    ASSERT_TRUE(WaitForLog(copy, player, "input: binoculars up"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return LitAboveTheBar(screen) < nLitBefore / 10; }))
        << "the binoculars' frame over the " << nLitBefore << " lit pixels";
    screen.x().Tap("b");
    ASSERT_TRUE(WaitForLog(copy, player, "input: binoculars down"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return LitAboveTheBar(screen) > nLitBefore / 2; }))
        << "the view lit again";
    // V again: the tactical view and its bar.
    screen.x().Tap("v");
    ASSERT_TRUE(WaitForLog(copy, player, "input: tactical view"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kMinimapFrame) > 300; }));

    // E aims the guns at the transport; Space held fires the boat's two
    // twin machine guns, whose tracers fly towards it.
    screen.x().Tap("e");
    ASSERT_TRUE(WaitForLog(copy, player, "input: target "));
    // Above the HUD's bar, whose red marks stay.
    const auto tracers = [&screen] { return CountAboveTheBar(screen, Tracer); };
    const int nBefore = tracers();
    screen.x().KeyDown("space");
    ASSERT_TRUE(WaitForLog(copy, player, "input: fire with 2 gun(s)"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return tracers() >= nBefore + 4; }))
        << "tracers over the " << nBefore << " red pixels before the fire key";
    screen.x().KeyUp("space");
    // 1 chooses the light guns, and again the next of them: both tubs.
    screen.x().Tap("1");
    ASSERT_TRUE(WaitForLog(copy, player, "input: gun 0 of kind 1 chosen"));
    screen.x().Tap("1");
    ASSERT_TRUE(WaitForLog(copy, player, "input: gun 1 of kind 1 chosen"));

    // F frees the camera. Then T launches and G follows the torpedo; H
    // brings the view back to the boat. The torpedo may end the run soon
    // after, so nothing waits past H.
    screen.x().Tap("f");
    ASSERT_TRUE(WaitForLog(copy, player, "input: free camera"));
    screen.x().Tap("t");
    ASSERT_TRUE(WaitForLog(copy, player, "torpedo_run: torpedo away at "));
    screen.x().Tap("g");
    ASSERT_TRUE(WaitForLog(copy, player, "input: view on the torpedo"));
    screen.x().Tap("h");
    ASSERT_TRUE(WaitForLog(copy, player, "input: view on the own boat"));
    const std::string log = player.Log();
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    copy.End();
}

TEST(FirstEveningProgram, TheTorpedoRunIsLostWhenItsBoatIsSunk) {
    std::string script =
        testsupport::readFile(fs::path(BuiltFolder()) / "gamedata/MISSIONS/training/torpedo_run.py");
    ReplaceOnce(script, "def think():\n    global autoLaunchTried\n",
                "sunk = False\n\n\ndef think():\n    global autoLaunchTried, sunk\n"
                "    if not sunk and now() >= 3.0:\n        sunk = True\n        boat.explode()\n");
    ProgramCopy folder(ShippedStartIni(), {}, {{"training/torpedo_run.py", script}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    ASSERT_EQ(player.Run(std::string("-windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:160") +
                         kPlayTheRoad),
              0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"training/torpedo_run\"", "torpedo_run: run lost at ",
                        ": boat sunk", ">>> Mission stat: Mission end", "Debriefing shows the report of ",
                        kDestroyedBanner});
    EXPECT_EQ(log.find("torpedo_run: target sunk"), std::string::npos);
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
}

TEST(FirstEveningProgram, AMissionWhoseSetUpFailsSaysSoAndGoesBackToTheMenu) {
    ProgramCopy folder(StartIni("broken"), {},
                       {{"broken.py", "import _common\nprint('broken: setting up', flush=True)\n"
                                      "raise RuntimeError('a half-built mission')\n"},
                        {"broken.xml", "<root/>\n"}});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/notice.bmp";
    ASSERT_EQ(player.Run("-windowed -width:320 -height:240 -constantframetime:0.05 -quitafterframe:20", shot), 0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"broken: setting up", "RuntimeError: a half-built mission",
                        "Mission \"broken\" could not be set up; back to the main menu", "Load new mission \"menu\"",
                        "Notice shown: \"The mission could not be set up.\"", kDestroyedBanner});
    // The notice stands over the main menu.
    dxut::BmpImage image;
    ASSERT_TRUE(dxut::LoadBmp(shot, image));
    int nBand = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            nBand += image.PixelRgb(x, y) == kMainMenuBand;
    EXPECT_EQ(nBand, 0) << "the menu's band lies under the notice's darkened layer";
}

// A process that keeps a processor busy until it is ended.
class Spinner {
public:
    explicit Spinner(int cpu) {
        m_pid = ::fork();
        if (m_pid == 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            ::sched_setaffinity(0, sizeof set, &set);
            for (volatile unsigned long n = 0;; n = n + 1) {
            }
        }
    }
    ~Spinner() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Spinner(const Spinner&) = delete;
    Spinner& operator=(const Spinner&) = delete;

private:
    pid_t m_pid = -1;
};

// The shipped script limits on one processor shared with two busy
// processes: the set-up waits its turn for longer than its limit, and is
// timed by the processor time it spends.
TEST(FirstEveningProgram, TheTorpedoRunSetsUpWholeOnOneBusyProcessor) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = -1;
    for (int i = CPU_SETSIZE - 1; i >= 0 && cpu < 0; --i)
        if (CPU_ISSET(i, &allowed))
            cpu = i;
    ASSERT_GE(cpu, 0);
    ProgramCopy folder(ShippedStartIniAsIs(), {});
    Player player;
    player.UseDefaults();
    player.SetProgram("/usr/bin/taskset");
    Spinner first(cpu), second(cpu);
    ASSERT_EQ(player.Run("-c " + std::to_string(cpu) + " '" + folder.Program().string() +
                         "' -windowed -width:160 -height:120 -constantframetime:0.05 -quitafterframe:40" + kPlayTheRoad),
              0);
    const std::string log = player.Log();
    ExpectInOrder(log, {"Loading menu or automission \"training/torpedo_run\"",
                        "Naval created in script - 'elco\\def.xml'", "Naval created in script - 'transport\\def.xml'",
                        "In-game screen current for \"training/torpedo_run\"", kDestroyedBanner});
    EXPECT_EQ(log.find("did not return in"), std::string::npos) << log;
    EXPECT_EQ(log.find("KeyboardInterrupt"), std::string::npos);
    EXPECT_EQ(log.find("could not be set up"), std::string::npos);
}

} // namespace
