// The credits of the real program, reached by the main menu's "About" with
// the real mouse: the menu's empty scene behind them shows as an old
// television, grey snow on dark scan lines, and once Escape has brought the
// main menu back its scene is the plain black frame again.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "menu/MainMenu2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using programtest::Player;
using programtest::RunningCopy;
using programtest::ScreenPlayer;
using Shot = ScreenPlayer::Shot;

constexpr int kWidth = 320;
constexpr uint32_t kMainMenuBand = 0x2A4A6Au;
constexpr float kButtonMiddle = 1.5f;
constexpr int32_t kAboutButton = 3;

// The left of the page's middle, between its bands and left of the main
// menu's buttons, where the scene shows: how many of its pixels are black,
// how many a lit grey, how many grey levels there are, and the mean
// brightness of its even and of its odd rows.
struct Middle {
    int black = 0;
    int grey = 0;
    int all = 0;
    size_t levels = 0;
    double evenRows = 0.0;
    double oddRows = 0.0;
};
Middle MiddleOf(const Shot& shot)
{
    Middle m;
    std::set<int> levels;
    double sums[2] = {0.0, 0.0};
    int counts[2] = {0, 0};
    for (int y = shot.PixelY(30.0f); y < shot.PixelY(70.0f); ++y)
        for (int x = shot.PixelX(5.0f); x < shot.PixelX(60.0f); ++x) {
            const uint32_t c = shot.At(x, y);
            const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
            ++m.all;
            m.black += c == 0u;
            if (c != 0u && std::abs(r - g) <= 2 && std::abs(g - b) <= 2) {
                ++m.grey;
                levels.insert(g);
                sums[y & 1] += g;
                ++counts[y & 1];
            }
        }
    m.levels = levels.size();
    m.evenRows = counts[0] ? sums[0] / counts[0] : 0.0;
    m.oddRows = counts[1] ? sums[1] / counts[1] : 0.0;
    return m;
}

// Lit grey over most of the middle (the credits' text covers the rest),
// grains of many levels, and every other row darker than its neighbours.
bool IsOldTelevision(const Middle& m)
{
    const double dark = std::min(m.evenRows, m.oddRows), bright = std::max(m.evenRows, m.oddRows);
    return m.grey > m.all * 3 / 4 && m.levels >= 10 && dark < 0.9 * bright;
}

TEST(CreditsProgram, TheCreditsShowTheMenusSceneAsAnOldTelevisionUntilTheyClose)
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
    ASSERT_TRUE(screen.WaitForColour(copy, kMainMenuBand, kWidth * 10)) << "the main menu";
    Middle middle = MiddleOf(screen.Grab());
    EXPECT_GT(middle.black, middle.all * 95 / 100) << "the main menu's scene is black";

    screen.ClickAt(Gui::MainMenu2::kButtonsCentreX,
                   Gui::MainMenu2::kFirstButtonY + Gui::MainMenu2::kButtonStep * float(kAboutButton) + kButtonMiddle);
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] { return IsOldTelevision(middle = MiddleOf(screen.Grab())); },
                                     "the old television behind the credits"))
        << middle.grey << " of " << middle.all << " pixels lit grey in " << middle.levels << " levels, rows "
        << middle.evenRows << " and " << middle.oddRows;

    screen.x().Tap("Escape");
    EXPECT_TRUE(screen.WaitForScreen(copy, [&] {
        middle = MiddleOf(screen.Grab());
        return screen.Count(kMainMenuBand) >= kWidth * 10 && middle.black > middle.all * 95 / 100;
    }, "the main menu over its black scene")) << middle.black << " of " << middle.all << " pixels black";
    copy.End();
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
