// The running game hands the player's units to the groups panel: a mission
// of three friendly boats names them through "_hud", selects them all, and
// the focus text reaches the vessel itself.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using programtest::Player;
using programtest::StartIni;

// A unit button's picture of a whole vessel: pure green.
bool UnitGreen(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return g > 200 && r < 40 && b < 40;
}

TEST(KorvaneProgram, AMissionsUnitsGetButtonsAndAreSelected) {
    programtest::ProgramCopy folder(StartIni("test/three_units"), {});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    programtest::RunningCopy copy(player, "-windowed -width:640 -height:480");
    ASSERT_TRUE(copy.WaitUntilRunning());
    programtest::ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("three_units: selected") != std::string::npos; }))
        << player.Log();
    const std::string log = player.Log();
    EXPECT_NE(log.find("three_units: 3 units"), std::string::npos) << log;
    // The in-game screen's third-person HUD holds the groups panel.
    EXPECT_NE(log.find("three_units: groups panel True"), std::string::npos) << log;
    EXPECT_NE(log.find("three_units: selected True"), std::string::npos) << log;
    // The vessels' own focus text gives the first selected unit the focus,
    // and it alone holds it.
    EXPECT_NE(log.find("three_units: focus on units [0]"), std::string::npos) << log;
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        const auto shot = screen.Grab();
        int green = 0;
        for (uint32_t rgb : shot.pixels)
            green += UnitGreen(rgb);
        return green >= 3;
    })) << "three unit pictures in the panel";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
