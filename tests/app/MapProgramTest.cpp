// The running game's tactical map: the torpedo run's own script puts its
// boat and the transport on the map every think, and the bottom bar's
// minimap shows the boat's icon (white: the script selects it) and the
// enemy icon over the boat's detection area and the nautical grid.
#include "platform/window/BmpFile.h"

#include "ProgramFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mapprogramtest {

// The map's unit pictures: the friendly, the selected and the enemy icon.
constexpr uint32_t kFriendIcon = 0x50E678;
constexpr uint32_t kSelectedIcon = 0xFFFFFF;
constexpr uint32_t kEnemyIcon = 0xF0503C;

// The map form's sea under its naval-area tint (0, 0.4, 0, 0.7): what a
// friendly unit's detection area looks like.
bool InDetectionArea(uint32_t rgb)
{
    const auto near = [](uint32_t value, uint32_t wanted) { return value + 3 >= wanted && value <= wanted + 3; };
    return near(rgb >> 16, 7) && near((rgb >> 8) & 0xFF, 88) && near(rgb & 0xFF, 29);
}

// The map form's grid (0.7 grey at 0.35) over the open sea and over the
// detection area.
bool OnGridLine(uint32_t rgb)
{
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16}) {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d < -3 || d > 3)
                return false;
        }
        return true;
    };
    return near(rgb, 0x4E627C) || near(rgb, 0x437751);
}

// The minimap's grid lines across one direction: where a line runs along
// most of the minimap (x or y of the picture).
std::vector<int> GridLines(const dxut::BmpImage& picture, bool bColumns)
{
    std::vector<int> lines;
    const int across = bColumns ? 160 : picture.height - 370;
    const int along = bColumns ? picture.height - 370 : 160;
    for (int i = 0; i < across; ++i) {
        int lit = 0;
        for (int j = 0; j < along; ++j)
            lit += OnGridLine(bColumns ? picture.PixelRgb(i, 370 + j) : picture.PixelRgb(j, 370 + i));
        if (lit > along / 3)
            lines.push_back(bColumns ? i : 370 + i);
    }
    return lines;
}

// Lines one pixel wide, evenly spaced.
void ExpectEvenGrid(const std::vector<int>& lines, const char* pszDirection)
{
    ASSERT_GE(lines.size(), 3u) << pszDirection;
    const int spacing = lines[1] - lines[0];
    EXPECT_GT(spacing, 2) << pszDirection << ": one pixel wide";
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NEAR(lines[i] - lines[i - 1], spacing, 1) << pszDirection << " line " << i;
}

TEST(KorvaneProgram, TheTorpedoRunsScriptShowsBothVesselsOnTheMinimap) {
    programtest::ProgramCopy folder(programtest::ShippedStartIni(), {});
    programtest::Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.SetProgram(folder.Program().string());
    testsupport::TempDir dir;
    const std::string shot = dir.str() + "/map.bmp";
    ASSERT_EQ(player.Run(std::string("-windowed -width:640 -height:480 -constantframetime:0.05 -quitafterframe:100") +
                             programtest::kPlayTheRoad,
                         shot), 0);
    const std::string log = player.Log();
    EXPECT_NE(log.find("In-game screen current for \"training/torpedo_run\" (HUD mode 3)"), std::string::npos) << log;
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    dxut::BmpImage picture;
    ASSERT_TRUE(dxut::LoadBmp(shot, picture));
    ASSERT_EQ(picture.width, 640);
    // The minimap's frame sits at the bottom bar's left end.
    int friendly = 0, selected = 0, enemy = 0, elsewhere = 0, area = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t rgb = picture.PixelRgb(x, y);
            area += x < 160 && y >= 370 && InDetectionArea(rgb);
            selected += x < 160 && y >= 370 && rgb == kSelectedIcon;
            if (rgb != kFriendIcon && rgb != kEnemyIcon)
                continue;
            if (x >= 160 || y < 370)
                ++elsewhere;
            else
                ++(rgb == kFriendIcon ? friendly : enemy);
        }
    EXPECT_GT(selected, 4) << "the selected boat's icon on the minimap";
    EXPECT_EQ(friendly, 0) << "no unselected friend";
    EXPECT_GT(enemy, 4) << "the transport's icon on the minimap";
    EXPECT_EQ(elsewhere, 0) << "no icon outside the minimap";
    EXPECT_GT(area, 100) << "the boat's detection area on the minimap";
    // The grid's lines run across the minimap whole, a mile apart.
    ExpectEvenGrid(GridLines(picture, true), "columns");
    ExpectEvenGrid(GridLines(picture, false), "rows");
}

} // namespace mapprogramtest
