// The running game hands the player's units to the groups panel: a mission
// of three friendly boats names them through "_hud", selects them all, and
// the focus text reaches the vessel itself; the next unit alone selected,
// its button alone stands pressed.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using programtest::Player;
using programtest::StartIni;

// A unit button's picture of a whole vessel: pure green.
bool UnitGreen(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return g > 200 && r < 40 && b < 40;
}

// A unit button's pressed look ("Hud3.GroupsPanel.UnitButton.Down") over
// the scene: light blue.
bool UnitPressed(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return b > 200 && g > 150 && g < 200 && r < 100;
}

// The buttons' rows on a 640 x 480 picture: above the bar.
constexpr int kGroupsTop = 370;
constexpr int kGroupsBottom = 420;

// The column ranges of the unit pictures, left to right.
std::vector<std::pair<int, int>> PictureColumns(const programtest::ScreenPlayer::Shot& shot) {
    std::vector<std::pair<int, int>> columns;
    for (int x = 0; x < shot.width; ++x) {
        bool green = false;
        for (int y = kGroupsTop; y < kGroupsBottom && !green; ++y)
            green = UnitGreen(shot.At(x, y));
        if (!green)
            continue;
        if (!columns.empty() && columns.back().second == x - 1)
            columns.back().second = x;
        else
            columns.emplace_back(x, x);
    }
    return columns;
}

int PressedPixels(const programtest::ScreenPlayer::Shot& shot, int x0, int x1) {
    int n = 0;
    for (int y = kGroupsTop; y < kGroupsBottom; ++y)
        for (int x = x0; x <= x1; ++x)
            n += UnitPressed(shot.At(x, y));
    return n;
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
    // Then the next unit alone is selected.
    ASSERT_TRUE(copy.WaitFor([&] { return player.Log().find("three_units: next unit") != std::string::npos; }))
        << player.Log();
    EXPECT_NE(player.Log().find("three_units: next unit: focus on units [1]"), std::string::npos) << player.Log();
    // The three buttons stand in a row above the bar, each with its green
    // picture; only the selected unit's stands pressed.
    std::vector<std::pair<int, int>> buttons;
    std::vector<int> pressed;
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        const auto shot = screen.Grab();
        buttons = PictureColumns(shot);
        pressed.clear();
        for (const auto& [x0, x1] : buttons)
            pressed.push_back(PressedPixels(shot, x0 - 2, x1 + 2));
        return buttons.size() == 3 && pressed[0] < 10 && pressed[1] > 100 && pressed[2] < 10;
    })) << buttons.size() << " unit pictures; pressed looks " << ::testing::PrintToString(pressed);
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
