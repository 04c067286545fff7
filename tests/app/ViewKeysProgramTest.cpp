// The view keys played at the running game's window: the cabin key takes the
// player from the tactical view of his torpedo boat into its wheelhouse, and
// in a submarine the periscope key takes her down to periscope depth, where
// the periscope's sight comes over the picture, and brings her up again.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <source_location>
#include <string>

// Named: in a unity build an unnamed namespace runs on into the next file.
namespace viewkeysprogram {

using programtest::BuiltFolder;
using programtest::Player;
using programtest::ProgramCopy;
using programtest::ReplaceOnce;
using programtest::RunningCopy;
using programtest::ScreenPlayer;
using programtest::StartIni;

// The third-person HUD's minimap frame ("Hud3.map_border_01").
constexpr uint32_t kMinimapFrame = 0xB09040u;
// The first-person weapon panels' icon of the depth charges, which the
// wheelhouse's station shows and the tactical bar does not.
constexpr uint32_t kDepthChargesIcon = 0x905020u;

bool WaitForLog(RunningCopy& copy, const Player& player, const std::string& text,
                std::source_location where = std::source_location::current()) {
    return copy.WaitFor([&] { return player.Log().find(text) != std::string::npos; },
                        "the log line \"" + text + "\"", where);
}

// A window of its own on a display of its own, the mission running.
struct PlayedMission {
    PlayedMission(const std::string& mission, const std::vector<std::pair<std::string, std::string>>& files)
        : folder(StartIni(mission), {}, files) {
        player.UseDefaults();
        player.UseOwnDisplay();
        player.SetProgram(folder.Program().string());
    }
    ProgramCopy folder;
    Player player;
};

TEST(ViewKeysProgram, TheCabinKeyTakesThePlayerFromTheTacticalViewIntoTheWheelhouse) {
    // The run without its own launch: nothing ends it while the keys work.
    std::string script =
        testsupport::readFile(std::filesystem::path(BuiltFolder()) / "gamedata/MISSIONS/training/torpedo_run.py");
    ReplaceOnce(script, "AUTO_LAUNCH_AFTER = 10.0\n", "AUTO_LAUNCH_AFTER = 1e9\n");
    PlayedMission played("training/torpedo_run", {{"training/torpedo_run.py", script}});
    Player& player = played.player;
    ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";
    RunningCopy copy(player, "-windowed -width:320 -height:240 -constantframetime:0.05");
    ASSERT_TRUE(copy.WaitUntilRunning());
    ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(WaitForLog(copy, player, "In-game screen current for \"training/torpedo_run\""));
    ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kMinimapFrame) > 300; }))
        << "the tactical view's bar and minimap";
    // The station's panels stand over the smoke in the bottom right corner.
    const auto charges = [&screen] {
        return CountIn(screen, 60.0f, 50.0f, 100.0f, 100.0f, [](uint32_t rgb) { return NearColour(rgb, kDepthChargesIcon); });
    };
    EXPECT_LT(charges(), 10) << "no depth charges' icon in the tactical view";
    // U: the wheelhouse of the boat the tactical view shows.
    screen.x().Tap("u");
    ASSERT_TRUE(WaitForLog(copy, player, "input: wheelhouse of "));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return charges() > 20; }, "the wheelhouse's weapon panels"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kMinimapFrame) < 50; },
                                     "the tactical bar gone"));
    // V goes back to the tactical view, and End, the cabin key's other key,
    // into the wheelhouse again.
    screen.x().Tap("v");
    ASSERT_TRUE(WaitForLog(copy, player, "input: tactical view"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return screen.Count(kMinimapFrame) > 300; }));
    screen.x().Tap("End");
    EXPECT_TRUE(copy.WaitFor([&] { return programtest::CountInLog(player.Log(), "input: wheelhouse of ") == 2; },
                             "the wheelhouse again"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return charges() > 20; }, "the wheelhouse's weapon panels again"));
    const std::string log = player.Log();
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    EXPECT_EQ(copy.End(), 0);
}

// The player's vessel is a submarine lying on the surface, the camera on her.
const char* const kSubmarinePatrol = R"(import _camera
import _common
import _environment
import _hud
import _submarine
import common.input

_environment.set('Ocean.xml')
sub = _submarine.create('submarine\\def.xml')
if sub is not None:
    _common.getRoot().attach(sub)
    common.input.setPlayerVessel(sub)
    camera = _camera.getCamera()
    if camera is not None:
        camera.setFreeLockOnPolicy(sub)
    hud = _hud.getHud()
    if hud is not None:
        hud.setupTacticContext(sub)


def think():
    common.input.think()
)";

// The periscope's sight: its frame, a dark red laid over the whole
// picture, leaves red above green and blue, and those two dim.
bool PeriscopeFramed(uint32_t rgb) {
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r >= std::max(g, b) + 6 && std::max(g, b) <= 0x50;
}

// Green or blue brighter than the frame lets through: the sky and the sea.
bool Lit(uint32_t rgb) {
    return std::max(int(rgb >> 8 & 0xFF), int(rgb & 0xFF)) > 0x50;
}

TEST(ViewKeysProgram, ThePeriscopeKeyDivesToPeriscopeDepthWhereItsSightShowsAndSurfacesAgain) {
    PlayedMission played("periscope", {{"periscope.py", kSubmarinePatrol}, {"periscope.xml", "<root/>\n"}});
    Player& player = played.player;
    ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";
    RunningCopy copy(player, "-windowed -width:320 -height:240 -constantframetime:0.05");
    ASSERT_TRUE(copy.WaitUntilRunning());
    ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(WaitForLog(copy, player, "In-game screen current for \"periscope\""));
    const int nArea = 320 * 240 * 3 / 4;
    const auto framed = [&screen] { return CountIn(screen, 0.0f, 0.0f, 100.0f, 75.0f, PeriscopeFramed); };
    const auto lit = [&screen] { return CountIn(screen, 0.0f, 0.0f, 100.0f, 75.0f, Lit); };
    int nLitBefore = 0;
    ASSERT_TRUE(screen.WaitForScreen(copy, [&] {
        nLitBefore = lit();
        return nLitBefore > nArea / 10;
    })) << "sky and sea lit on the surface: " << nLitBefore << " pixels";
    EXPECT_LT(framed(), nArea / 4) << "no periscope on the surface";
    screen.x().Tap("p");
    ASSERT_TRUE(WaitForLog(copy, player, "input: diving to periscope depth"));
    ASSERT_TRUE(WaitForLog(copy, player, "input: periscope up"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return framed() > nArea * 3 / 4; }, "the periscope's frame"));
    EXPECT_LT(lit(), nLitBefore / 10) << "the frame over the " << nLitBefore << " lit pixels";
    screen.x().Tap("p");
    ASSERT_TRUE(WaitForLog(copy, player, "input: periscope down, surfacing"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return framed() < nArea / 4; }, "the frame gone"));
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return lit() > nLitBefore / 2; }, "the view lit again"));
    const std::string log = player.Log();
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    EXPECT_EQ(copy.End(), 0);
}

} // namespace viewkeysprogram
