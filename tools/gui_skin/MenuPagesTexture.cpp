// The title pages' texture, GUI/menu_pages.dds (256 x 64, A8R8G8B8, no mip
// levels): the top band of the main menu and the credits (rows 0..31) and
// their bottom band (rows 32..39), each one flat colour with a light rule
// along its inner edge, so that a picture read back tells the bands apart.
// The top band's picture is drawn 100 units wide, over the pages' tab rows
// (at y = 11): only its upper two thirds are painted, so that it ends above
// them and the tabs show through its clear rest.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <cstdint>
#include <string>

namespace {

struct Band {
    uint32_t top, bottom, rule;
    uint8_t r, g, b;
};

const Band kBands[] = {
    {0, 21, 20, 0x2A, 0x4A, 0x6A},  // NewMenu.MainTopImage: its rule along the bottom
    {32, 40, 32, 0x6A, 0x4A, 0x2A}, // NewMenu.BottomImage: its rule along the top
};

} // namespace

bool WriteMenuPagesTexture(const std::string& folder)
{
    gpu::Image image;
    image.info.width = 256;
    image.info.height = 64;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (const Band& band : kBands)
        for (uint32_t y = band.top; y < band.bottom; ++y)
            for (uint32_t x = 0; x < image.info.width; ++x) {
                uint8_t* p = &image.data[(size_t(y) * image.info.width + x) * 4];
                const bool rule = y == band.rule;
                p[0] = rule ? 0xD0 : band.b, p[1] = rule ? 0xD0 : band.g, p[2] = rule ? 0xD0 : band.r, p[3] = 255;
            }
    return gpu::WriteDds(folder + "menu_pages.dds", image);
}
