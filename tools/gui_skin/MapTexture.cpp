// The tactical map's texture, GUI/map.dds (64 x 32, A8R8G8B8, no mip
// levels). The top row: the background and the camera's direction cone of
// the map form and of the radar form; the bottom row: the friendly and the
// enemy unit icon, the place where a vessel sank and the pool icons'
// picture. One flat colour each, so that a picture read back tells them
// from each other and from the screen around the map.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

struct Patch {
    uint32_t left;
    uint32_t top;
    uint8_t r, g, b, a;
};

constexpr uint32_t kPatchSize = 16;

const Patch kPatches[] = {
    {0, 0, 24, 56, 96, 255},     // MAP.Back
    {16, 0, 230, 220, 120, 160}, // MAP.CameraDirection
    {32, 0, 8, 40, 24, 255},     // RADAR.Back
    {48, 0, 120, 240, 140, 160}, // RADAR.CameraDirection
    {0, 16, 80, 230, 120, 255},  // <form>.Friend<type>
    {16, 16, 240, 80, 60, 255},  // <form>.Enemy<type>
    {32, 16, 250, 250, 250, 255}, // Map.DeathPlace
    {48, 16, 255, 0, 0, 255},    // RedSprite
};

} // namespace

// GUI/firesector.dds (64 x 64): a white disc over the unit square, faint
// inside and solid on its rim, which the vertex colour tints by side.
bool WriteFireSectorTexture(const std::string& folder)
{
    constexpr uint32_t kSide = 64;
    gpu::Image image;
    image.info.width = kSide;
    image.info.height = kSide;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const float dx = (float(x) + 0.5f) / (kSide * 0.5f) - 1.0f, dy = (float(y) + 0.5f) / (kSide * 0.5f) - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const uint8_t alpha = r > 1.0f ? 0 : r > 0.9f ? 255 : 72;
            uint8_t* p = &image.data[(size_t(y) * kSide + x) * 4];
            p[0] = p[1] = p[2] = 255, p[3] = alpha;
        }
    return gpu::WriteDds(folder + "firesector.dds", image);
}

bool WriteMapTexture(const std::string& folder)
{
    if (!WriteFireSectorTexture(folder))
        return false;
    gpu::Image image;
    image.info.width = 64;
    image.info.height = 2 * kPatchSize;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (const Patch& patch : kPatches)
        for (uint32_t y = patch.top; y < patch.top + kPatchSize; ++y)
            for (uint32_t x = patch.left; x < patch.left + kPatchSize; ++x) {
                uint8_t* p = &image.data[(size_t(y) * image.info.width + x) * 4];
                p[0] = patch.b, p[1] = patch.g, p[2] = patch.r, p[3] = patch.a;
            }
    return gpu::WriteDds(folder + "map.dds", image);
}
