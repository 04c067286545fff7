// The first-person HUD's pictures (GUI/hud1.dds): the left panel's plate,
// radar and compass card, the zoom marks, the weapon panels' icons and bars
// and the messages panel's plates. Flat colours, sized like the third-person
// pictures (12.8 texels a unit across, 9.6 down), so that a picture read
// back tells the parts apart; spacers are clear.
#include "PieceTexture.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace {

const TexturePiece kHud1Pieces[] = {
    {0, 0, 358, 230, 0x30, 0x28, 0x20, 230}, // Hud.LeftPanel.LeftPanelBG
    {358, 0, 230, 173, 0x10, 0x30, 0x10, 255}, // Hud.radarStencil
    {588, 0, 230, 173, 0x40, 0xA0, 0x40, 255}, // Hud.radar
    {0, 240, 230, 173, 0x00, 0x00, 0x00, 0}, // Hud.LeftPanel.Compass
    {230, 240, 384, 96, 0x40, 0x30, 0x20, 220}, // Hud.MessagesPanel.MessagesBG
    {614, 240, 102, 96, 0x50, 0x40, 0x30, 255}, // Hud.MessagesPanel.RightPanel
    {230, 340, 51, 38, 0x20, 0x80, 0xF0, 255}, // Hud.WeaponPanel.Icons.Torpedos
    {281, 340, 51, 38, 0x80, 0x80, 0x80, 255}, // Hud.WeaponPanel.Icons.Mines
    {332, 340, 51, 38, 0x20, 0x50, 0x90, 255}, // Hud.WeaponPanel.Icons.Bombs
    {383, 340, 51, 38, 0xC0, 0xC0, 0xC0, 255}, // Hud.WeaponPanel.Icons.Smoke
    {434, 340, 51, 38, 0x20, 0xD0, 0xD0, 255}, // Hud.WeaponPanel.Icons.LightWeapon
    {485, 340, 51, 38, 0x20, 0x60, 0xD0, 255}, // Hud.WeaponPanel.Icons.HeavyWeapon
    {536, 340, 51, 38, 0x80, 0xFF, 0xFF, 255}, // Hud.WeaponPanel.Icons.Searchlight
    {0, 420, 128, 14, 0x30, 0x30, 0x30, 255}, // Hud.WeaponPanel.torpedo_reload
    {128, 420, 128, 14, 0xF0, 0xA0, 0x20, 255}, // Hud.WeaponPanel.torpedo_reload_fill
    {256, 420, 102, 14, 0x30, 0x30, 0x30, 255}, // Hud.WeaponPanel.shell_reload
    {358, 420, 102, 14, 0x20, 0xC0, 0xF0, 255}, // Hud.WeaponPanel.shell_reload_fill
    {460, 420, 77, 14, 0x30, 0x30, 0x30, 255}, // Hud.WeaponPanel.lightweapon_termolamp
    {537, 420, 77, 14, 0x20, 0x20, 0xF0, 255}, // Hud.WeaponPanel.lightweapon_termolamp_fill
    {614, 420, 77, 14, 0x30, 0x30, 0x30, 255}, // Hud.WeaponPanel.heavyweapon_termolamp
    {691, 420, 77, 14, 0x40, 0x20, 0xF0, 255}, // Hud.WeaponPanel.heavyweapon_termolamp_fill
    {0, 440, 38, 29, 0x40, 0x40, 0x40, 255}, // Hud.LeftPanel.Button_x1
    {38, 440, 38, 29, 0x40, 0x80, 0x40, 255}, // Hud.LeftPanel.Button_x4
    {76, 440, 77, 38, 0x20, 0x20, 0x20, 255}, // Hud.LeftPanel.pt_lable_bg
    {153, 440, 38, 19, 0xFF, 0xFF, 0xFF, 255}, // Hud.MessagesPanel.torpedo
    {191, 440, 13, 10, 0x00, 0x00, 0x00, 0}, // Hud.WeaponPanel.temp
    {0, 500, 358, 96, 0x00, 0x00, 0x00, 0}, // Hud.MessagesPanel.temp_line
    // The radar's ring is hollow: the minimap shows through it.
    {602, 10, 202, 153, 0, 0, 0, 0},
    // The compass card is clear but for its red north needle.
    {105, 240, 20, 50, 0x20, 0x20, 0xFF, 255},
};

} // namespace

bool WriteHud1Texture(const std::string& folder)
{
    return WritePieceTexture(folder + "hud1.dds", 1024, 1024, kHud1Pieces, std::size(kHud1Pieces));
}
