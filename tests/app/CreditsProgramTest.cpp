// The credits of the real program, reached by the main menu's "About" with
// the real mouse: the scene behind them shows as an old television, grey
// with dark scan lines, and Escape brings the main menu back.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "menu/MainMenu2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using programtest::Player;
using programtest::RunningCopy;
using programtest::ScreenPlayer;
using Shot = ScreenPlayer::Shot;

constexpr uint32_t kMainMenuBand = 0x2A4A6Au;
constexpr float kButtonMiddle = 1.5f;
constexpr int32_t kAboutButton = 3;

// The middle of the page, between its bands, where the scene shows through
// the credits' text: how many of its pixels are grey and lit, and how many
// keep a colour.
struct Middle {
    int grey = 0;
    int coloured = 0;
};
Middle MiddleOf(const Shot& shot)
{
    Middle m;
    for (int y = shot.PixelY(30.0f); y < shot.PixelY(70.0f); ++y)
        for (int x = shot.PixelX(5.0f); x < shot.PixelX(95.0f); ++x) {
            const uint32_t c = shot.At(x, y);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            if (std::abs(r - g) <= 3 && std::abs(g - b) <= 3)
                m.grey += g > 0x20;
            else
                ++m.coloured;
        }
    return m;
}

TEST(CreditsProgram, TheCreditsShowTheSceneAsAnOldTelevision)
{
    programtest::ProgramCopy folder(programtest::StartIni(""), {});
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
    player.SetProgram(folder.Program().string());
    RunningCopy copy(player, "-windowed -width:320 -height:240 -constantframetime:0.05");
    ASSERT_TRUE(copy.WaitUntilRunning());
    ScreenPlayer screen(player);
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(screen.FindWindow(copy));
    ASSERT_TRUE(screen.WaitForColour(copy, kMainMenuBand, 320 * 10)) << "the main menu";

    screen.ClickAt(Gui::MainMenu2::kButtonsCentreX,
                   Gui::MainMenu2::kFirstButtonY + Gui::MainMenu2::kButtonStep * float(kAboutButton) + kButtonMiddle);
    Middle middle;
    const int area = 320 * 96 * 9 / 10;
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        middle = MiddleOf(screen.Grab());
        return middle.grey > area / 2 && middle.coloured < area / 20;
    })) << "the scene behind the credits is not an old television: " << middle.grey << " grey, " << middle.coloured
        << " coloured pixels";

    screen.x().Tap("Escape");
    EXPECT_TRUE(screen.WaitForColour(copy, kMainMenuBand, 320 * 10)) << "Escape returns to the main menu";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
