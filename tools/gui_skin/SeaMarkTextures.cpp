// The textures of the orders drawn on the sea in the tactical view, white
// with the shape in the alpha channel (the lines take their colour from the
// item): GUI/line.dds, a band along the line; GUI/maparrow.dds, a band
// ending in a head at its far end; GUI/shipmark.dds, a ring with a notch, so
// that its turning shows. u runs along the line from its start to its end,
// v across it. A8R8G8B8 without mip levels.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace {

// Alpha of a texel at its centre (u, v in 0..1).
using Shape = std::function<bool(float u, float v)>;

bool WriteShape(const std::string& path, uint32_t width, uint32_t height, const Shape& inside)
{
    gpu::Image image;
    image.info.width = width;
    image.info.height = height;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            uint8_t* p = &image.data[(size_t(y) * width + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = inside(u, v) ? 255 : 0;
        }
    return gpu::WriteDds(path, image);
}

bool Band(float v)
{
    return std::fabs(v - 0.5f) < 0.2f;
}

bool Arrow(float u, float v)
{
    // The head takes the last quarter and narrows to its tip.
    constexpr float kHead = 0.75f;
    if (u < kHead)
        return Band(v);
    return std::fabs(v - 0.5f) < 0.5f * (1.0f - u) / (1.0f - kHead);
}

bool Ring(float u, float v)
{
    const float x = u - 0.5f, y = v - 0.5f;
    const float r = std::sqrt(x * x + y * y);
    const bool bNotch = x > 0.0f && std::fabs(y) < 0.06f;
    return r > 0.36f && r < 0.48f && !bNotch;
}

} // namespace

bool WriteSeaMarkTextures(const std::string& folder)
{
    return WriteShape(folder + "line.dds", 64, 16, [](float, float v) { return Band(v); }) &&
           WriteShape(folder + "maparrow.dds", 64, 32, Arrow) && WriteShape(folder + "shipmark.dds", 64, 64, Ring);
}
