// The tactical map's texture, GUI/map.dds (64 x 16, A8R8G8B8, no mip
// levels): the background and the camera's direction cone of the map form
// and of the radar form, one flat colour each, so that a picture read back
// tells the map's background from the screen around it.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <cstdint>
#include <string>

namespace {

struct Patch {
    uint32_t left;
    uint8_t r, g, b, a;
};

constexpr uint32_t kPatchSize = 16;

const Patch kPatches[] = {
    {0, 24, 56, 96, 255},    // MAP.Back
    {16, 230, 220, 120, 160}, // MAP.CameraDirection
    {32, 8, 40, 24, 255},    // RADAR.Back
    {48, 120, 240, 140, 160}, // RADAR.CameraDirection
};

} // namespace

bool WriteMapTexture(const std::string& folder)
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
                p[0] = patch.b, p[1] = patch.g, p[2] = patch.r, p[3] = patch.a;
            }
    return gpu::WriteDds(folder + "map.dds", image);
}
