// Writes the tracers' textures into the game-data folder's TRACERS folder:
// tmtracer.dds, a white streak whose glow falls off from its axis (u) and
// towards its front and tail (v), and tmsmoke.dds, a white trail that thickens
// along u (v is always 0 on the trail). Both 64 x 64 A8R8G8B8 with their
// full mip chains; the materials tint them with the tracer's colours.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kSize = 64;
constexpr uint32_t kMipLevels = 7;

float StreakAlpha(float u, float v)
{
    const float across = 1.0f - std::fabs(2.0f * u - 1.0f);
    const float along = 1.0f - 0.6f * std::fabs(2.0f * v - 1.0f);
    return std::clamp(across * along * 1.5f, 0.0f, 1.0f);
}

float SmokeAlpha(float u, float v)
{
    (void)v;
    return std::clamp(u, 0.0f, 1.0f);
}

bool WriteTexture(const std::string& path, float (*alpha)(float, float))
{
    gpu::Image image;
    image.info.width = kSize;
    image.info.height = kSize;
    image.info.mipLevels = kMipLevels;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (uint32_t level = 0; level < kMipLevels; ++level) {
        const uint32_t n = std::max(kSize >> level, 1u);
        uint8_t* pixel = image.Level(0, level);
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x, pixel += 4) {
                const float a = alpha((float(x) + 0.5f) / float(n), (float(y) + 0.5f) / float(n));
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = uint8_t(std::lround(a * 255.0f));
            }
    }
    return gpu::WriteDds(path, image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tracer_textures <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!WriteTexture(folder + "/tmtracer.dds", StreakAlpha) || !WriteTexture(folder + "/tmsmoke.dds", SmokeAlpha)) {
        std::fprintf(stderr, "tracer_textures: cannot write the textures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
