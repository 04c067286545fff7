// Writes the textures every hull mark draws with into the game data's
// Decals folder: decal.dds (a soot scorch fading out towards its rim),
// mask.dds (the round mark outline) and interior.dds (the dark inside of a
// hole), each 32x32 A8R8G8B8.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr uint32_t kSize = 32;

// Texel colour from the distance to the centre (0 at the centre, 1 at the
// edge's midpoints): grey value and alpha.
bool WriteRadial(const std::string& path, const std::function<void(float, uint8_t&, uint8_t&)>& shade)
{
    gpu::Image image;
    image.info.width = kSize;
    image.info.height = kSize;
    image.info.mipLevels = 1;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float dx = (float(x) + 0.5f) / kSize * 2.0f - 1.0f;
            const float dy = (float(y) + 0.5f) / kSize * 2.0f - 1.0f;
            uint8_t grey = 0;
            uint8_t alpha = 0;
            shade(std::sqrt(dx * dx + dy * dy), grey, alpha);
            uint8_t* p = &image.data[(size_t(y) * kSize + x) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = alpha;
        }
    return gpu::WriteDds(path, image);
}

uint8_t Byte(float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: decal_textures <Decals folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok =
        WriteRadial(folder + "decal.dds",
                    [](float r, uint8_t& grey, uint8_t& alpha) { grey = Byte(0.1f + 0.2f * r), alpha = Byte(1.0f - r); }) &&
        WriteRadial(folder + "mask.dds",
                    [](float r, uint8_t& grey, uint8_t& alpha) { grey = r < 0.8f ? 255 : 0, alpha = grey; }) &&
        WriteRadial(folder + "interior.dds",
                    [](float r, uint8_t& grey, uint8_t& alpha) { grey = Byte(0.05f + 0.1f * r), alpha = 255; });
    if (!ok)
        std::fprintf(stderr, "decal_textures: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
