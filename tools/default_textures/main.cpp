// Writes the graphics API's default textures into the game-data folder:
// default.dds (white), default_zero.dds (transparent black) and
// default_half.dds (mid grey), each 4x4 A8R8G8B8 with its full mip chain.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool WriteSolid(const std::string& path, uint8_t value, uint8_t alpha)
{
    gpu::Image image;
    image.info.width = 4;
    image.info.height = 4;
    image.info.mipLevels = 3;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    for (size_t i = 0; i < image.data.size(); i += 4)
        image.data[i] = image.data[i + 1] = image.data[i + 2] = value, image.data[i + 3] = alpha;
    return gpu::WriteDds(path, image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: default_textures <output folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = WriteSolid(folder + "default.dds", 255, 255) && WriteSolid(folder + "default_zero.dds", 0, 0) &&
                    WriteSolid(folder + "default_half.dds", 128, 128);
    if (!ok)
        std::fprintf(stderr, "default_textures: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
