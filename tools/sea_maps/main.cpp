// Writes the sea's data under the environments folder given:
// 2/Sea_HeightMap.00..15.dds, sixteen 256x256 frames of a sum of sine waves
// that tiles in space and loops in time (alpha the height, red and green the
// slopes along x and z, each biased by 128), and SEA/DROPS/ring_drop.dds, the
// profile of a spreading ring wave (columns: distance from the centre,
// rows: time of life).
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kSize = 256;
constexpr uint32_t kFrames = 16;

struct Wave {
    int kx, kz;        // whole cycles across the tile, so it tiles
    int cycles;        // whole cycles over the sequence, so it loops
    double amplitude;
    double phase;
};

constexpr Wave kWaves[] = {
    {3, 1, 1, 0.45, 0.0}, {-2, 4, 2, 0.25, 1.3}, {5, -3, 3, 0.15, 2.1}, {1, 7, 2, 0.1, 0.4}, {-9, -4, 4, 0.05, 2.9},
};

uint8_t Biased(double v)
{
    return uint8_t(std::clamp(std::lround(v) + 128, 0L, 255L));
}

gpu::Image NewImage(uint32_t width, uint32_t height)
{
    gpu::Image image;
    image.info.width = width;
    image.info.height = height;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    return image;
}

bool WriteHeightFrame(const std::string& path, uint32_t frame)
{
    gpu::Image image = NewImage(kSize, kSize);
    double total = 0.0;
    for (const Wave& w : kWaves)
        total += w.amplitude;
    const double t = double(frame) / kFrames;
    for (uint32_t z = 0; z < kSize; ++z)
        for (uint32_t x = 0; x < kSize; ++x) {
            double h = 0.0, sx = 0.0, sz = 0.0;
            for (const Wave& w : kWaves) {
                const double a = 2.0 * kPi * ((w.kx * double(x) + w.kz * double(z)) / kSize - w.cycles * t) + w.phase;
                h += w.amplitude * std::sin(a);
                // Slopes in height units per cell, scaled to fill the byte.
                sx += w.amplitude * std::cos(a) * w.kx;
                sz += w.amplitude * std::cos(a) * w.kz;
            }
            uint8_t* p = image.Level(0, 0) + (size_t(z) * kSize + x) * 4;
            p[0] = 128;
            p[1] = Biased(sz / total * 12.0);
            p[2] = Biased(sx / total * 12.0);
            p[3] = Biased(h / total * 127.0);
        }
    return gpu::WriteDds(path, image);
}

bool WriteRingDrop(const std::string& path)
{
    constexpr uint32_t kWidth = 64, kHeight = 32;
    gpu::Image image = NewImage(kWidth, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) {
        const double life = (y + 0.5) / kHeight;
        for (uint32_t x = 0; x < kWidth; ++x) {
            const double r = double(x) / (kWidth - 1);
            // A crest running outwards, fading with age and at the rim.
            const double d = r - life;
            const double h = std::exp(-d * d * 60.0) * std::cos(d * 18.0) * (1.0 - life) * (1.0 - r * r);
            uint8_t* p = image.Level(0, 0) + (size_t(y) * kWidth + x) * 4;
            p[0] = uint8_t(std::clamp(std::lround(std::fabs(h) * 255.0), 0L, 255L));
            p[1] = p[2] = 128;
            p[3] = Biased(h * 127.0);
        }
    }
    return gpu::WriteDds(path, image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sea_maps <environments folder>\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(root / "2", error);
    std::filesystem::create_directories(root / "SEA" / "DROPS", error);
    bool ok = WriteRingDrop((root / "SEA" / "DROPS" / "ring_drop.dds").string());
    for (uint32_t f = 0; ok && f < kFrames; ++f) {
        char name[32];
        std::snprintf(name, sizeof(name), "Sea_HeightMap.%02u.dds", f);
        ok = WriteHeightFrame((root / "2" / name).string(), f);
    }
    if (!ok)
        std::fprintf(stderr, "sea_maps: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
