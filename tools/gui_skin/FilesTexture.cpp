// The file dialogs' and the document filing panel's texture, GUI/files.dds
// (128 x 64, A8R8G8B8, no mip levels): one flat colour per part, so that a
// picture read back tells which part shows.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <cstdint>
#include <string>

namespace {

struct Patch {
    uint32_t left, top, width, height;
    uint8_t r, g, b;
};

const Patch kPatches[] = {
    {0, 0, 16, 16, 40, 48, 64},     // FileDialog.Background
    {16, 0, 4, 4, 150, 160, 180},   // FileDialog.Stroke
    {32, 0, 16, 16, 230, 220, 190}, // DocumentFiling.Background
    {48, 0, 16, 16, 120, 100, 70},  // DocumentFiling.TabButton.Normal
    {64, 0, 16, 16, 160, 140, 100}, // .Hover
    {80, 0, 16, 16, 90, 70, 40},    // .Active
    {96, 0, 16, 16, 230, 220, 190}, // .Down: the page's own colour
    {112, 0, 4, 4, 60, 50, 30},     // .Stroke
    {0, 16, 16, 16, 200, 200, 210}, // DocumentFiling.Appendix.Background
    {16, 16, 4, 4, 90, 90, 100},    // DocumentFiling.Appendix.<side>.Stroke
    {48, 16, 16, 16, 240, 230, 200}, // DocumentFiling.TabButton.DownHover
    {64, 16, 16, 16, 210, 200, 170}, // .DownActive
    // The clips' main pictures and juts by side (left, top, right, bottom),
    // then the same in the ".Alt0" variant.
    {0, 32, 8, 8, 200, 40, 40},   {8, 32, 8, 8, 140, 20, 20},
    {16, 32, 8, 8, 40, 160, 40},  {24, 32, 8, 8, 20, 100, 20},
    {32, 32, 8, 8, 40, 80, 200},  {40, 32, 8, 8, 20, 40, 140},
    {48, 32, 8, 8, 200, 160, 40}, {56, 32, 8, 8, 140, 100, 20},
    {0, 48, 8, 8, 200, 40, 200},  {8, 48, 8, 8, 140, 20, 140},
    {16, 48, 8, 8, 40, 200, 200}, {24, 48, 8, 8, 20, 140, 140},
    {32, 48, 8, 8, 250, 120, 60}, {40, 48, 8, 8, 180, 80, 30},
    {48, 48, 8, 8, 120, 60, 250}, {56, 48, 8, 8, 80, 30, 180},
};

} // namespace

bool WriteFilesTexture(const std::string& folder)
{
    gpu::Image image;
    image.info.width = 128;
    image.info.height = 64;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (const Patch& patch : kPatches)
        for (uint32_t y = patch.top; y < patch.top + patch.height; ++y)
            for (uint32_t x = patch.left; x < patch.left + patch.width; ++x) {
                uint8_t* p = &image.data[(size_t(y) * image.info.width + x) * 4];
                p[0] = patch.b, p[1] = patch.g, p[2] = patch.r, p[3] = 255;
            }
    return gpu::WriteDds(folder + "files.dds", image);
}
