// Writes the springs' textures into the game-data folder: SPRINGS/RussianFlag.dds
// and SPRINGS/FLAGVQ/flag.dds, the tricolour that flags and ropes are drawn
// with (white, blue and red bands from the top), 64 x 32 A8R8G8B8 with its
// full mip chain.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 32;

// B, G, R of each band.
constexpr uint8_t kBands[3][3] = {{255, 255, 255}, {166, 57, 0}, {43, 24, 213}};

bool WriteTricolour(const std::string& path)
{
    gpu::Image image;
    image.info.width = kWidth;
    image.info.height = kHeight;
    image.info.mipLevels = 7;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    // Each level's rows are split into the three bands.
    for (uint32_t level = 0; level < image.info.mipLevels; ++level) {
        const uint32_t w = std::max(kWidth >> level, 1u), h = std::max(kHeight >> level, 1u);
        uint8_t* pixel = image.Level(0, level);
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* band = kBands[std::min(y * 3 / h, 2u)];
            for (uint32_t x = 0; x < w; ++x, pixel += 4) {
                pixel[0] = band[0];
                pixel[1] = band[1];
                pixel[2] = band[2];
                pixel[3] = 255;
            }
        }
    }
    return gpu::WriteDds(path, image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: spring_textures <output folder>\n");
        return 2;
    }
    // The ropes' texture and the cloth of the flags' default description.
    for (const char* pszName : {"/RussianFlag.dds", "/FLAGVQ/flag.dds"}) {
        const std::string path = std::string(argv[1]) + pszName;
        if (!WriteTricolour(path)) {
            std::fprintf(stderr, "spring_textures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
