// Writes the GUI skin's textures into the game-data GUI folder: skin.dds,
// the atlas of the skin's sprites (a white square that tints take, a green
// square), and empty.dds, a transparent square for pictures that show
// nothing. Both are A8R8G8B8 without mip levels, so a sprite's texels stay
// exact at any size.

#include "DebuggerSkin.h"
#include "PieceTexture.h"
#include "VideoTexture.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Square {
    uint32_t left, top, size;
    uint8_t b, g, r, a;
};

bool WriteAtlas(const std::string& path, uint32_t width, uint32_t height, const Square* pSquares, size_t count)
{
    std::vector<TexturePiece> pieces;
    pieces.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Square& s = pSquares[i];
        pieces.push_back({s.left, s.top, s.size, s.size, s.b, s.g, s.r, s.a});
    }
    return WritePieceTexture(path, width, height, pieces.data(), pieces.size());
}

// Edit box and entry (rows 128..159): the edit box's background and frame,
// the entry's background, frame and caret. A frame's parts all show one
// small square.
const Square kEditSquares[] = {
    {0, 128, 16, 72, 56, 48, 255},    // NewMenu.EditBox.BgImage
    {16, 128, 4, 180, 160, 150, 255}, // NewMenu.EditBox.Stroke
    {32, 128, 16, 24, 24, 24, 255},   // Entry.Background
    {48, 128, 4, 110, 110, 110, 255}, // Entry.Stroke
    {56, 128, 3, 255, 255, 255, 255}, // Entry.Cursor
};
// Cursor and tooltip (rows 64..95): the ten pointer looks side by side in
// 16 x 16 cells from (0, 64), each a wedge whose tip is the cell's top-left
// texel (the hot spot), in a colour of its own; the tooltip background a
// square at (0, 80), small enough that the window's margin covers it.
struct PointerLook {
    uint8_t b, g, r;
};
const PointerLook kPointerLooks[] = {
    {255, 255, 255}, // Cursor.Arrow
    {64, 64, 255},   // Cursor.IAttackGun
    {0, 160, 255},   // Cursor.IAttackTorpedo
    {255, 0, 255},   // Cursor.IAttackMine
    {0, 255, 255},   // Cursor.IAttackRocket
    {0, 255, 0},     // Cursor.INavpointsAdd
    {0, 0, 160},     // Cursor.INavpointsDelete
    {255, 255, 0},   // Cursor.IShield
    {160, 200, 240}, // Cursor.IHand
    {80, 140, 200},  // Cursor.IKeepHand
};
constexpr uint32_t kPointerRow = 64;
constexpr uint32_t kPointerCell = 16;
const Square kTooltipSquare = {0, 80, 4, 56, 40, 40, 255}; // tooltip_default

std::vector<Square> PointerAndTooltipSquares()
{
    std::vector<Square> squares;
    for (uint32_t i = 0; i < std::size(kPointerLooks); ++i) {
        const PointerLook& look = kPointerLooks[i];
        for (uint32_t y = 0; y < kPointerCell; ++y)
            for (uint32_t x = 0; x <= y && x + y <= 21; ++x)
                squares.push_back({i * kPointerCell + x, kPointerRow + y, 1, look.b, look.g, look.r, 255});
    }
    squares.push_back(kTooltipSquare);
    return squares;
}

// Buttons, toggle buttons and check boxes (rows 32..63): a background for
// each look, up and down, and one frame square whose parts all show it.
// Row 32 the button family, row 48 the check box family.
const Square kButtonSquares[] = {
    {0, 32, 16, 0x50, 0x50, 0x50, 255},  // Button.Normal
    {16, 32, 16, 0xC0, 0x80, 0x50, 255}, // Button.Hover
    {32, 32, 16, 0x80, 0x30, 0x20, 255}, // Button.Active
    {48, 32, 16, 0x30, 0xA0, 0x30, 255}, // Button.Down
    {64, 32, 16, 0x60, 0xD0, 0x60, 255}, // Button.DownHover
    {80, 32, 16, 0x20, 0x70, 0x20, 255}, // Button.DownActive
    {96, 32, 16, 0xC0, 0xC0, 0xC0, 255}, // Button.Stroke
    {0, 48, 16, 0x40, 0x40, 0x40, 255},  // Checkbox.Normal
    {16, 48, 16, 0x80, 0x60, 0x60, 255}, // Checkbox.Hover
    {32, 48, 16, 0x40, 0x20, 0x20, 255}, // Checkbox.Active
    {48, 48, 16, 0x20, 0xA0, 0xD0, 255}, // Checkbox.Down
    {64, 48, 16, 0x40, 0xC0, 0xF0, 255}, // Checkbox.DownHover
    {80, 48, 16, 0x10, 0x70, 0x90, 255}, // Checkbox.DownActive
    {96, 48, 16, 0xA0, 0xA0, 0xA0, 255}, // Checkbox.Stroke
};

// Scroll bars, slider bars, windows, list containers and list boxes: one
// flat colour per part, so that a picture read back tells which part shows.
// Rows 96..127 of the atlas.
const Square kListSquares[] = {
    {0, 96, 16, 40, 40, 40, 255},     // scroll bar track
    {16, 96, 16, 128, 128, 128, 255}, // arrow buttons
    {32, 96, 16, 220, 220, 220, 255}, // arrow icons
    {48, 96, 16, 200, 120, 40, 255},  // scroll thumb
    {64, 96, 16, 240, 190, 120, 255}, // scroll thumb icon
    {80, 96, 16, 30, 90, 30, 255},    // vertical slider groove
    {96, 96, 16, 0, 200, 230, 255},   // vertical slider knob
    {112, 96, 16, 60, 20, 20, 255},   // window background
    {128, 96, 16, 90, 90, 90, 255},   // window corner
    {144, 96, 16, 50, 30, 30, 255},   // list background
    {160, 96, 16, 70, 50, 50, 255},   // list entry
    {176, 96, 16, 0, 128, 255, 255},  // selected list entry
    {192, 96, 16, 160, 60, 160, 255}, // highlighted list entry
    {208, 96, 16, 70, 70, 70, 255},   // list box row
    {224, 96, 16, 100, 100, 100, 255}, // list box odd row
    {240, 96, 16, 0, 0, 220, 255},    // list box selected row
    {0, 112, 16, 0, 160, 0, 255},     // list box hovered row
    {16, 112, 16, 255, 0, 255, 255},  // list box hovered selected row
    {32, 112, 4, 180, 180, 180, 255}, // window and list frames
};

// The horizontal slider (rows 0..21, right of the two plain squares): its
// groove picture, as long and as high as the menus' drop boxes, clear but
// for a flat channel along its middle, and its knob, as high as the groove.
std::vector<Square> HorizontalSliderSquares()
{
    constexpr uint32_t kLeft = 32, kLength = 208, kHeight = 22, kChannelTop = 6, kChannelBottom = 16;
    std::vector<Square> squares;
    for (uint32_t y = kChannelTop; y < kChannelBottom; y += 2)
        for (uint32_t x = 0; x < kLength; x += 2)
            squares.push_back({kLeft + x, y, 2, 0xB4, 0xA0, 0x8C, 255});
    for (uint32_t y = 0; y < kHeight; y += 2)
        for (uint32_t x = 0; x < 16; x += 2)
            squares.push_back({kLeft + kLength + x, y, 2, 0, 200, 230, 255});
    return squares;
}

// Up-down boxes and table boxes (rows 160..191): flat colours, so that a
// picture read back tells which part shows. The spinner's button looks are
// 64 texels wide, which gives the buttons their natural width; the frames'
// parts each show one 4 x 4 square.
std::vector<Square> UpDownAndTableSquares()
{
    struct Block {
        uint32_t left, top, width, height;
        uint8_t b, g, r;
    };
    const Block blocks[] = {
        {0, 160, 64, 32, 0x20, 0x60, 0xE0},   // NewMenu.UpDownBox.UpButton.Normal
        {64, 160, 64, 32, 0xE0, 0x60, 0x20},  // NewMenu.UpDownBox.DownButton.Normal
        {128, 160, 64, 16, 0x20, 0xE0, 0xE0}, // the buttons' Hover
        {128, 176, 64, 16, 0x00, 0x80, 0x80}, // the buttons' Active
        {192, 160, 16, 16, 0x50, 0x30, 0x30}, // NewMenu.UpDownBox.BgImage
        {208, 160, 4, 4, 0xF0, 0xF0, 0xF0},   // NewMenu.UpDownBox.Stroke
        {212, 160, 4, 4, 0x80, 0xD0, 0xD0},   // NewMenu.TableControl.Stroke
        {216, 160, 4, 4, 0xA0, 0xA0, 0xA0},   // NewMenu.TableControl.ListControl.Stroke
        {224, 160, 16, 16, 0x20, 0x50, 0x20}, // NewMenu.TableControl.Header.BgImage
        {240, 160, 16, 16, 0x40, 0x20, 0x40}, // NewMenu.TableControl.ListControl.BgImage
        {192, 176, 16, 16, 0x60, 0x40, 0x60}, // table row
        {208, 176, 16, 16, 0xC0, 0xC0, 0x00}, // selected table row
        {224, 176, 16, 16, 0x00, 0xC0, 0xC0}, // highlighted table row
    };
    std::vector<Square> squares;
    for (const Block& block : blocks)
        for (uint32_t y = 0; y < block.height; y += 4)
            for (uint32_t x = 0; x < block.width; x += 4)
                squares.push_back({block.left + x, block.top + y, 4, block.b, block.g, block.r, 255});
    return squares;
}

// Tab container (rows 224..255): the page background and frame, each tab's
// picture up and down, and the tab button's frame and see-through hover and
// press tints (its normal look is the transparent square of empty.dds).
const Square kTabSquares[] = {
    {0, 224, 16, 90, 60, 30, 255},     // NewMenu.TabControl.BgImage
    {16, 224, 4, 200, 200, 160, 255},  // NewMenu.TabControl.Stroke
    {32, 224, 16, 60, 60, 60, 255},    // NewMenu.TabControl.TabButton.BgImage
    {48, 224, 16, 40, 150, 230, 255},  // NewMenu.TabControl.TabButton.Down.BgImage
    {64, 224, 4, 170, 170, 170, 255},  // NewMenu.TabControl.TabButton.Stroke
    {80, 224, 16, 255, 255, 255, 48},  // NewMenu.TabControl.TabButton.Hover
    {96, 224, 16, 0, 0, 0, 64},        // NewMenu.TabControl.TabButton.Active
};

// Drop box and combo box (rows 192..223): their frames, drop buttons in
// each look, the combo box's button icon and entry field; their lists show
// the list looks above.
const Square kDropSquares[] = {
    {0, 192, 4, 150, 190, 210, 255},    // NewMenu.DropBox.Stroke
    {16, 192, 16, 90, 60, 30, 255},     // NewMenu.DropBox.DropButton.Normal
    {32, 192, 16, 160, 110, 60, 255},   // NewMenu.DropBox.DropButton.Hover
    {48, 192, 16, 60, 30, 10, 255},     // NewMenu.DropBox.DropButton.Active
    {64, 192, 4, 200, 200, 120, 255},   // ComboBox.Stroke
    {80, 192, 16, 30, 60, 90, 255},     // ComboBox.Button.Normal
    {96, 192, 16, 60, 110, 160, 255},   // ComboBox.Button.Hover
    {112, 192, 16, 10, 30, 60, 255},    // ComboBox.Button.Active
    {128, 192, 16, 240, 240, 240, 255}, // ComboBox.Button.Icon
    {144, 192, 16, 20, 40, 20, 255},    // ComboBox.EntryBackground
};

// HTML panels: the skin's stand-in for a page picture given as a file (a
// transparent square whose whole rectangle the file's texture takes over),
// and the English pages' pictures, all of that one size.
constexpr uint32_t kHtmlPictureSide = 64;

bool WriteHtmlPictures(const std::string& folder)
{
    const uint32_t side = kHtmlPictureSide;
    // The about page's emblem: a gold square on navy.
    const Square emblem[] = {{0, 0, 64, 160, 64, 0, 255}, {16, 16, 32, 0, 200, 255, 255}};
    // The report's ship: a grey hull and bridge against the sky.
    const Square ship[] = {{0, 0, 64, 235, 206, 135, 255}, {8, 36, 12, 64, 64, 64, 255},
                           {20, 36, 12, 64, 64, 64, 255},  {32, 36, 12, 64, 64, 64, 255},
                           {44, 36, 12, 64, 64, 64, 255},  {26, 24, 12, 96, 96, 96, 255}};
    return WriteAtlas(folder + "html_blank.dds", side, side, nullptr, 0) &&
           WriteAtlas(folder + "en/html_emblem.dds", side, side, emblem, std::size(emblem)) &&
           WriteAtlas(folder + "en/html_ship.dds", side, side, ship, std::size(ship));
}

// Loading screen (its own texture, GUI/loading.dds, 256 x 256): the
// background stand-in, the second hand (a thin red bar, one frame), the
// progress bar's background, the clock face and the clock glass; and the
// English splash pictures, each a plain field with a band across it.
bool WriteLoadingPictures(const std::string& folder)
{
    std::vector<Square> squares = {
        {0, 0, 16, 40, 24, 16, 255},       // Loading.Background
        {32, 0, 16, 128, 128, 128, 255},   // Loading.ProgressBar.Background
        {128, 0, 128, 200, 230, 240, 255}, // Loading.Clock
        {0, 128, 128, 255, 255, 255, 48},  // Loading.ClockGlass
    };
    for (uint32_t y = 0; y < 64; y += 4)
        squares.push_back({16, y, 4, 0, 0, 220, 255}); // Loading.Arrow
    // Splash: blue field, a light band through the middle.
    const Square splash[] = {{0, 0, 64, 160, 96, 32, 255}, {0, 28, 8, 220, 220, 220, 255}, {8, 28, 8, 220, 220, 220, 255},
                             {16, 28, 8, 220, 220, 220, 255}, {24, 28, 8, 220, 220, 220, 255}, {32, 28, 8, 220, 220, 220, 255},
                             {40, 28, 8, 220, 220, 220, 255}, {48, 28, 8, 220, 220, 220, 255}, {56, 28, 8, 220, 220, 220, 255}};
    return WriteAtlas(folder + "loading.dds", 256, 256, squares.data(), squares.size()) &&
           WriteAtlas(folder + "en/splashes/splash01.dds", 64, 64, splash, std::size(splash));
}

// The menus' dialogs, in a texture of their own (GUI/dialogs.dds): the
// half-dark square behind a dialog shown over the game (ModalBackground),
// the yes/no box's big buttons up, hovered and pressed with their frame, and
// the box's frame. Flat colours, so that a picture read back tells the parts
// apart.
const Square kDialogSquares[] = {
    {0, 0, 16, 0, 0, 0, 160},           // ModalBackground
    {16, 0, 16, 0x70, 0x40, 0x20, 255}, // NewMenu.BigButton.Normal
    {32, 0, 16, 0xB0, 0x70, 0x30, 255}, // NewMenu.BigButton.Hover
    {48, 0, 16, 0x40, 0x20, 0x10, 255}, // NewMenu.BigButton.Active
    {0, 16, 4, 0xD0, 0xD0, 0xD0, 255},  // NewMenu.BigButton.Stroke
    {8, 16, 4, 0x40, 0xA0, 0xE0, 255},  // NewMenu.Frame2.Stroke
    {16, 16, 16, 0x30, 0x20, 0x10, 200}, // NewMenu.PauseBackground
};

bool WriteDialogTextures(const std::string& folder)
{
    return WriteAtlas(folder + "dialogs.dds", 64, 64, kDialogSquares, std::size(kDialogSquares));
}

// The in-game screen's pictures (GUI/ingame.dds): the film reel's bars
// (opaque black), the binocular view's frames of binoculars, rangefinder,
// periscope and torpedo sight (dark, each of its own tint, kept flat), its
// active-weapon mark and its zoom slider, the sight marks over targets and
// the info bar's badge.
const Square kIngameSquares[] = {
    {0, 0, 16, 0, 0, 0, 255},           // Reel.Bar
    {16, 0, 16, 0x10, 0x10, 0x10, 200}, // Binocular.Bitmap
    {32, 0, 16, 0xF0, 0xC0, 0x20, 255}, // Binocular.ActiveWButton
    {48, 0, 16, 0x90, 0x90, 0x90, 255}, // Binocular.SliderBitmap
    {0, 16, 16, 0x10, 0x30, 0x10, 200}, // Binocular.BitmapDalnomer
    {16, 16, 16, 0x10, 0x10, 0x30, 200}, // Binocular.BitmapPeriscope
    {32, 16, 16, 0x30, 0x10, 0x30, 200}, // Binocular.BitmapTorpedoSight
    // The sight marks are white: each is tinted by its target's side.
    {48, 16, 16, 0xFF, 0xFF, 0xFF, 255}, // TriangleSprite
    {0, 32, 16, 0xFF, 0xFF, 0xFF, 255},  // TorpedoSprite
    {16, 32, 16, 0xFF, 0xFF, 0xFF, 160}, // TorpedoMissSprite
    {32, 32, 16, 0xFF, 0xFF, 0xFF, 255}, // PricelSprite
    {48, 32, 16, 0xFF, 0xFF, 0xFF, 255}, // PricelRocket
    {0, 48, 16, 0x20, 0xD0, 0xF0, 255},  // star
};

bool WriteIngameTexture(const std::string& folder)
{
    return WriteAtlas(folder + "ingame.dds", 64, 64, kIngameSquares, std::size(kIngameSquares));
}

} // namespace

// The file dialogs' and document filing panel's texture (FilesTexture.cpp).
bool WriteFilesTexture(const std::string& folder);
// The progress bars' texture (ProgressTexture.cpp).
bool WriteProgressTexture(const std::string& folder);
// The tactical map's texture (MapTexture.cpp).
bool WriteMapTexture(const std::string& folder);
// The title pages' bands (MenuPagesTexture.cpp).
bool WriteMenuPagesTexture(const std::string& folder);
// The campaign page's textures and mission pictures (CampaignTextures.cpp).
bool WriteCampaignTextures(const std::string& folder);
// The third-person HUD's pictures (Hud3Texture.cpp).
bool WriteHud3Texture(const std::string& folder);
// The first-person HUD's pictures (Hud1Texture.cpp).
bool WriteHud1Texture(const std::string& folder);
bool WriteSeaMarkTextures(const std::string& folder);

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_skin <game-data GUI folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    if (!WriteFilesTexture(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write files.dds into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteProgressTexture(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write progress.dds into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteMapTexture(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write map.dds into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteMenuPagesTexture(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write menu_pages.dds into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteLoadingPictures(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write the loading screen's pictures into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteHtmlPictures(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write the HTML pictures into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteDialogTextures(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write the dialogs' texture into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteIngameTexture(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write the in-game screen's texture into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteCampaignTextures(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write the campaign page's textures into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteSeaMarkTextures(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write the sea marks' textures into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteHud3Texture(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write the third-person HUD's texture into %s\n", folder.c_str());
        return 1;
    }
    if (!WriteHud1Texture(folder)) {
        std::fprintf(stderr, "gui_skin: cannot write the first-person HUD's texture into %s\n", folder.c_str());
        return 1;
    }
    std::vector<Square> atlas = {{0, 0, 16, 255, 255, 255, 255}, {16, 0, 16, 0, 255, 0, 255}};
    const std::vector<Square> slider = HorizontalSliderSquares();
    atlas.insert(atlas.end(), slider.begin(), slider.end());
    atlas.insert(atlas.end(), std::begin(kEditSquares), std::end(kEditSquares));
    atlas.insert(atlas.end(), std::begin(kButtonSquares), std::end(kButtonSquares));
    const std::vector<Square> pointers = PointerAndTooltipSquares();
    atlas.insert(atlas.end(), pointers.begin(), pointers.end());
    atlas.insert(atlas.end(), std::begin(kListSquares), std::end(kListSquares));
    const std::vector<Square> spinnersAndTables = UpDownAndTableSquares();
    atlas.insert(atlas.end(), spinnersAndTables.begin(), spinnersAndTables.end());
    atlas.insert(atlas.end(), std::begin(kTabSquares), std::end(kTabSquares));
    atlas.insert(atlas.end(), std::begin(kDropSquares), std::end(kDropSquares));
    const bool ok = WriteAtlas(folder + "skin.dds", 256, 256, atlas.data(), atlas.size()) &&
                    WriteAtlas(folder + "empty.dds", 4, 4, nullptr, 0) && WriteVideoTexture(folder) &&
                    WriteDebuggerSkin(folder);
    if (!ok)
        std::fprintf(stderr, "gui_skin: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
