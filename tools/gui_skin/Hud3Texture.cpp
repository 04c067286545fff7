// The third-person HUD's pictures (GUI/hud3.dds): the static panel's
// pieces, the map frame, weapon and command icons, repair cells, speed
// levels, the throttle, the edge-scroll arrows, the message window and the
// map legend's icons. Each a flat rectangle whose texel size gives the
// sprite's natural size (12.8 texels a unit across, 9.6 down), so a picture
// read back tells the parts apart; the buttons' idle looks are clear.
#include "PieceTexture.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace {

const TexturePiece kHud3Pieces[] = {
    {0, 0, 1012, 140, 0x40, 0x38, 0x30, 255}, // Hud3.StaticPanel.center
    {0, 140, 270, 140, 0x38, 0x30, 0x28, 255}, // Hud3.StaticPanel.left
    {270, 140, 65, 140, 0x48, 0x40, 0x38, 255}, // Hud3.StaticPanel.right
    {335, 140, 167, 87, 0x28, 0x20, 0x18, 255}, // Hud3.StaticPanel.navalPanelEmpty
    {502, 140, 167, 87, 0x50, 0x40, 0x20, 255}, // Hud3.StaticPanel.navalPanelFull
    {669, 140, 270, 193, 0x40, 0x90, 0xB0, 255}, // Hud3.map_border_01
    {0, 333, 270, 193, 0x50, 0xA0, 0xC0, 255}, // Hud3.map_border_02
    // The frames are hollow: the map shows through their middles.
    {669 + 16, 140 + 12, 270 - 32, 193 - 24, 0, 0, 0, 0},
    {0 + 16, 333 + 12, 270 - 32, 193 - 24, 0, 0, 0, 0},
    {270, 333, 42, 32, 0x40, 0x40, 0xE0, 255}, // Hud3.StaticPanel.weapon0
    {312, 333, 42, 32, 0x40, 0xA0, 0xE0, 255}, // Hud3.StaticPanel.weapon1
    {354, 333, 42, 32, 0x40, 0xE0, 0xE0, 255}, // Hud3.StaticPanel.weapon2
    {396, 333, 42, 32, 0x40, 0xE0, 0x40, 255}, // Hud3.StaticPanel.weapon3
    {438, 333, 42, 32, 0xE0, 0xE0, 0x40, 255}, // Hud3.StaticPanel.weapon4
    {480, 333, 42, 32, 0xE0, 0x80, 0x40, 255}, // Hud3.StaticPanel.weapon5
    {522, 333, 42, 32, 0xE0, 0x40, 0xA0, 255}, // Hud3.StaticPanel.weapon6
    {564, 333, 42, 32, 0xE0, 0xE0, 0xE0, 255}, // Hud3.StaticPanel.weapon7
    {606, 333, 42, 32, 0x00, 0x00, 0x00, 0}, // Hud3.StaticPanel.WeaponButton.Normal
    {648, 333, 42, 32, 0xFF, 0xFF, 0xFF, 60}, // Hud3.StaticPanel.WeaponButton.Hover
    {690, 333, 42, 32, 0xFF, 0xFF, 0xFF, 110}, // Hud3.StaticPanel.WeaponButton.Active
    {732, 333, 42, 32, 0x3C, 0xDC, 0xFF, 90}, // Hud3.StaticPanel.WeaponButton.Down
    {774, 333, 34, 22, 0xFF, 0xC0, 0x80, 255}, // Hud3.StaticPanel.ico01
    {808, 333, 34, 22, 0x80, 0xFF, 0x80, 255}, // Hud3.StaticPanel.ico02
    {842, 333, 34, 22, 0x80, 0xFF, 0xFF, 255}, // Hud3.StaticPanel.ico03
    {876, 333, 34, 22, 0x80, 0x80, 0xFF, 255}, // Hud3.StaticPanel.ico04
    {910, 333, 34, 22, 0xFF, 0x80, 0xC0, 255}, // Hud3.StaticPanel.ico09
    {944, 333, 34, 22, 0xFF, 0xFF, 0x80, 255}, // Hud3.StaticPanel.ico10
    {978, 333, 34, 22, 0xFF, 0x80, 0xFF, 255}, // Hud3.StaticPanel.ico11
    {0, 526, 34, 22, 0x80, 0xC0, 0xFF, 255}, // Hud3.StaticPanel.ico12
    {34, 526, 36, 31, 0xFF, 0x90, 0x90, 255}, // Hud3.StaticPanel.repairIco0
    {70, 526, 36, 31, 0x40, 0x90, 0xFF, 255}, // Hud3.StaticPanel.repairIco1
    {106, 526, 36, 31, 0xC0, 0xC0, 0xC0, 255}, // Hud3.StaticPanel.repairIco2
    {142, 526, 36, 31, 0x20, 0x80, 0x20, 255}, // Hud3.StaticPanel.repairGood
    {178, 526, 36, 31, 0x20, 0x80, 0x90, 255}, // Hud3.StaticPanel.repairNormal
    {214, 526, 36, 31, 0x20, 0x20, 0x90, 255}, // Hud3.StaticPanel.repairCritical
    {250, 526, 36, 31, 0x00, 0x00, 0x00, 0}, // Hud3.StaticPanel.RepairButton.Normal
    {286, 526, 36, 31, 0xFF, 0xFF, 0xFF, 60}, // Hud3.StaticPanel.RepairButton.Hover
    {322, 526, 36, 31, 0xFF, 0xFF, 0xFF, 110}, // Hud3.StaticPanel.RepairButton.Down
    {358, 526, 32, 13, 0x60, 0x58, 0x50, 255}, // Hud3.tmplevsldr.Normal
    {390, 526, 32, 13, 0x80, 0x78, 0x70, 255}, // Hud3.tmplevsldr.Hover
    {422, 526, 32, 13, 0xA0, 0x98, 0x90, 255}, // Hud3.tmplevsldr.Active
    {454, 526, 16, 107, 0x30, 0x28, 0x20, 255}, // Hud3.VelocitySlider.Vertical.Background
    {470, 526, 27, 11, 0x60, 0xD0, 0xD0, 255}, // Hud3.VelocitySlider.Vertical.Slider.Normal
    {497, 526, 27, 59, 0x60, 0xF0, 0xF0, 255}, // Hud3.LeftArrow
    {524, 526, 27, 59, 0x60, 0xF0, 0xF0, 255}, // Hud3.RightArrow
    {551, 526, 78, 20, 0x60, 0xF0, 0xF0, 255}, // Hud3.TopArrow
    {629, 526, 78, 20, 0x60, 0xF0, 0xF0, 255}, // Hud3.BottomArrow
    {707, 526, 27, 20, 0x18, 0x14, 0x10, 200}, // Hud3.Wnd.Background
    {734, 526, 27, 20, 0x20, 0x18, 0x10, 220}, // MissionSelect.BriefingWindow.Background
    {761, 526, 21, 16, 0x00, 0xFF, 0x00, 255}, // MissionSelect.LegendWindow.Icons.friend
    {782, 526, 21, 16, 0x00, 0x00, 0xFF, 255}, // MissionSelect.LegendWindow.Icons.enemy
    {803, 526, 21, 16, 0xFF, 0x00, 0x00, 255}, // MissionSelect.LegendWindow.Icons.neutral
    {824, 526, 21, 16, 0xFF, 0xFF, 0xFF, 255}, // MissionSelect.LegendWindow.Icons.aircraft
    {845, 526, 21, 16, 0x00, 0xA0, 0xFF, 255}, // MissionSelect.LegendWindow.Icons.torpedo
    {866, 526, 21, 16, 0x00, 0xFF, 0xFF, 255}, // MissionSelect.LegendWindow.Icons.waypoint
    {887, 526, 21, 16, 0xA0, 0xA0, 0xA0, 255}, // MissionSelect.LegendWindow.Icons.base
    // The groups panel: the unit button's looks, the leader and flagship
    // icons, the shadow of a unit without radio and the friendly vessels'
    // picture (white, so that the health tint shows as it is).
    {0, 700, 58, 58, 0x30, 0x28, 0x20, 160}, // Hud3.GroupsPanel.UnitButton.Normal
    {58, 700, 58, 58, 0x50, 0x48, 0x40, 180}, // Hud3.GroupsPanel.UnitButton.Hover
    {116, 700, 58, 58, 0x70, 0x68, 0x60, 200}, // Hud3.GroupsPanel.UnitButton.Active
    {174, 700, 58, 58, 0xFF, 0xC0, 0x40, 220}, // Hud3.GroupsPanel.UnitButton.Down
    {232, 700, 16, 16, 0x00, 0xD0, 0xFF, 255}, // Hud3.GroupsPanel.LeaderImage
    {248, 700, 16, 16, 0x40, 0x40, 0xFF, 255}, // Hud3.GroupsPanel.FlagshipImage
    {264, 700, 58, 58, 0x00, 0x00, 0x00, 170}, // Menu.MainBar.Shadow
    {322, 700, 48, 16, 0xFF, 0xFF, 0xFF, 255}, // Map.Friend<kind>
    // The side panel's board and the bar of its three toggles above the
    // map frame, with the toggles' icons; the logbook's and the help
    // window's frame.
    {0, 760, 256, 64, 0x30, 0x40, 0x50, 235}, // NewMenu.SidePanel
    {256, 760, 218, 64, 0x28, 0x30, 0x38, 255}, // SidePanelBottom
    {474, 760, 45, 29, 0x40, 0xD0, 0x40, 255}, // Hud3.StaticPanel.ico_legend
    {519, 760, 45, 29, 0xD0, 0xD0, 0x40, 255}, // Hud3.StaticPanel.ico_objectives
    {564, 760, 45, 29, 0xD0, 0x40, 0x40, 255}, // Hud3.StaticPanel.ico_minimap
    {609, 760, 4, 4, 0x60, 0xC0, 0xE0, 255}, // Hud3.objectives (frame)
};

} // namespace

bool WriteHud3Texture(const std::string& folder)
{
    return WritePieceTexture(folder + "hud3.dds", 1024, 1024, kHud3Pieces, std::size(kHud3Pieces));
}
