// The progress bars' texture, GUI/progress.dds (64 x 16, A8R8G8B8, no mip
// levels): the background and the indicator of a horizontal and of a
// vertical bar, one flat colour each, so that a picture read back tells
// the filled part from the rest.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <cstdint>
#include <string>

namespace {

struct Patch {
    uint32_t left;
    uint8_t r, g, b;
};

constexpr uint32_t kPatchSize = 16;

const Patch kPatches[] = {
    {0, 40, 44, 60},   // ProgressBar.Horizontal.Background
    {16, 240, 160, 0}, // ProgressBar.Horizontal.Progress.Icon
    {32, 40, 60, 44},  // ProgressBar.Vertical.Background
    {48, 0, 200, 240}, // ProgressBar.Vertical.Progress.Icon
};

} // namespace

bool WriteProgressTexture(const std::string& folder)
{
    gpu::Image image;
    image.info.width = 64;
    image.info.height = kPatchSize;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (const Patch& patch : kPatches)
        for (uint32_t y = 0; y < kPatchSize; ++y)
            for (uint32_t x = patch.left; x < patch.left + kPatchSize; ++x) {
                uint8_t* p = &image.data[(size_t(y) * image.info.width + x) * 4];
                p[0] = patch.b, p[1] = patch.g, p[2] = patch.r, p[3] = 255;
            }
    return gpu::WriteDds(folder + "progress.dds", image);
}
