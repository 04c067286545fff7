// The real program's options screen played with a real mouse: the main
// menu's OPTIONS opens it, its pages are drawn, ACCEPT with nothing changed
// returns to the main menu and QUIT then ends the program cleanly.
#include "menu/MainMenu2.h"

#include "ProgramFixture.h"
#include "ScreenPlayer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using programtest::Player;
using programtest::RunningCopy;
using programtest::ScreenPlayer;

// The colours the skin tool paints: the main menu's top band and the tab
// pages' background.
constexpr uint32_t kMainMenuBand = 0x2A4A6Au;
constexpr uint32_t kTabPage = 0x1E3C5Au;
constexpr int kWidth = 320, kHeight = 240;
// Half a big button's height.
constexpr float kButtonMiddle = 1.5f;
constexpr int32_t kOptionsButton = 2, kQuitButton = 4;
// ACCEPT stands right of x = 82 on the buttons' row.
constexpr float kAcceptX = 85.5f, kBottomButtonsY = 91.75f + kButtonMiddle;

TEST(OptionsProgram, OptionsOpensFromTheMainMenuAndAcceptReturns)
{
    programtest::ProgramFolder folder(programtest::StartIni(""), {});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
    player.SetProgram(folder.Program().string());
    ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";
    RunningCopy copy(player, "-windowed -width:320 -height:240 -constantframetime:0.05");
    ASSERT_TRUE(copy.WaitUntilRunning());
    ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok()) << "the X server has no test extension";
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(screen.WaitForColour(copy, kMainMenuBand, kWidth * 10)) << "the main menu";

    const auto clickMainMenu = [&](int32_t button) {
        screen.ClickAt(Gui::MainMenu2::kButtonsCentreX,
                       Gui::MainMenu2::kFirstButtonY + Gui::MainMenu2::kButtonStep * float(button) + kButtonMiddle);
    };
    // The options screen stands: its tab page fills much of the window.
    const auto optionsShown = [&] { return screen.Count(kTabPage) > kWidth * kHeight / 4; };
    ASSERT_FALSE(optionsShown());
    clickMainMenu(kOptionsButton);
    ASSERT_TRUE(screen.WaitForScreen(copy, optionsShown)) << "OPTIONS opens the options screen";
    EXPECT_GE(screen.Count(kMainMenuBand), kWidth * 10) << "under the top band";

    screen.ClickAt(kAcceptX, kBottomButtonsY);
    ASSERT_TRUE(screen.WaitForScreen(copy, [&] { return !optionsShown(); })) << "ACCEPT leaves";
    EXPECT_GE(screen.Count(kMainMenuBand), kWidth * 10) << "for the main menu";
    clickMainMenu(kQuitButton);
    EXPECT_EQ(copy.End(), 0) << "QUIT ends the program";
    EXPECT_EQ(player.Log().find("CRASHED"), std::string::npos) << player.Log();
}

} // namespace
