// The textures of the projected-grid sea: the wind map (one byte: how hard
// the wind roughens the far swell), the floor map (one byte: sea-floor
// shading), its foam and the frames of its fine detail ripples (normals in
// red and green, 0.5 flat).
#include "SeaImage.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Computes the sea textures from sines and cosines alone, so each run gives the same pixels.
// WriteSea3Textures makes the folders, then calls the writers in turn; each fills level 0 of an
// image and hands it to gpu::WriteDds, and the first failure stops the rest. Each wave makes a
// whole number of cycles across the tile, which is what keeps the edges seamless.
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kDetailFrames = 16;

gpu::Image NewL8(uint32_t size)
{
    gpu::Image image;
    image.info.width = image.info.height = size;
    image.info.format = gpu::FMT_L8;
    image.Allocate();
    return image;
}

// Smooth tiling value noise of a few octaves, 0..1.
double Tiled(double x, double z, int octaves)
{
    double v = 0.0, sum = 0.0, a = 1.0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling keeps the frequency whole (1, 2, 4...); a fractional one would show a seam.
        const double f = double(1 << o);
        v += a * (std::sin(2.0 * kPi * f * (x + 0.37 * o)) * std::cos(2.0 * kPi * f * (z - 0.21 * o)) * 0.5 + 0.5);
        sum += a;
        a *= 0.5;
    }
    // Dividing by the summed amplitudes (1.75 for three octaves) keeps the result in 0..1.
    return v / sum;
}

// Texels run from base to base + range: 0.35 and 0.65 give bytes within 89..255.
bool WriteL8Map(const std::string& path, uint32_t size, double base, double range, int octaves)
{
    gpu::Image image = NewL8(size);
    for (uint32_t z = 0; z < size; ++z)
        for (uint32_t x = 0; x < size; ++x)
            image.Level(0, 0)[size_t(z) * size + x] =
                seamaps::Byte((base + range * Tiled(double(x) / size, double(z) / size, octaves)) * 255.0);
    return gpu::WriteDds(path, image);
}

bool WriteDetailFrame(const std::string& path, uint32_t frame)
{
    constexpr uint32_t kSize = 64;
    gpu::Image image = seamaps::NewImage(kSize, kSize);
    // Over the sequence the two waves advance one and two whole cycles, so frame 16 would equal
    // frame 0 and the loop has no jump.
    const double t = double(frame) / kDetailFrames;
    for (uint32_t z = 0; z < kSize; ++z)
        for (uint32_t x = 0; x < kSize; ++x) {
            const double a = 2.0 * kPi * ((3.0 * x + 2.0 * z) / kSize - t);
            const double b = 2.0 * kPi * ((-2.0 * x + 5.0 * z) / kSize - 2.0 * t) + 1.1;
            // The slopes of 0.6 sin a + 0.4 sin b.
            const double sx = 0.6 * 3.0 * std::cos(a) - 0.4 * 2.0 * std::cos(b);
            // The common factor 2 pi / kSize is left out. This slope reaches at most 1.2 + 2.0 =
            // 3.2, so the scale of 20 gives 128 +/- 64 and never clips.
            const double sz = 0.6 * 2.0 * std::cos(a) + 0.4 * 5.0 * std::cos(b);
            uint8_t* p = image.Level(0, 0) + (size_t(z) * kSize + x) * 4;
            // Bytes lie in memory as blue, green, red, alpha: the z slope goes to green, the x
            // slope to red.
            p[0] = 0;
            p[1] = seamaps::Biased(sz * 20.0);
            p[2] = seamaps::Biased(sx * 20.0);
            p[3] = 255;
        }
    return gpu::WriteDds(path, image);
}

bool WriteSeaFoam(const std::string& path)
{
    constexpr uint32_t kSize = 128;
    gpu::Image image = seamaps::NewImage(kSize, kSize);
    for (uint32_t z = 0; z < kSize; ++z)
        for (uint32_t x = 0; x < kSize; ++x) {
            const double d = Tiled(double(x) / kSize * 2.0, double(z) / kSize * 2.0, 4);
            uint8_t* p = image.Level(0, 0) + (size_t(z) * kSize + x) * 4;
            p[0] = p[1] = p[2] = 240;
            // Cubing thins the foam: a noise value of 0.5 leaves alpha 32, while 1.0 stays 255.
            p[3] = seamaps::Byte(std::pow(d, 3.0) * 255.0);
        }
    return gpu::WriteDds(path, image);
}

} // namespace

namespace seamaps {

bool WriteSea3Textures(const std::filesystem::path& environments)
{
    const std::filesystem::path sea = environments / "SEA";
    // Passing an error_code keeps a failed folder creation from throwing a filesystem_error.
    std::error_code error;
    std::filesystem::create_directories(sea / "FOAM", error);
    std::filesystem::create_directories(sea / "NORMALMAPS" / "Default", error);
    bool ok = WriteL8Map((sea / "WindMap.dds").string(), 128, 0.35, 0.65, 3);
    ok = ok && WriteL8Map((sea / "FloorMap.dds").string(), 128, 0.2, 0.5, 2);
    ok = ok && WriteSeaFoam((sea / "FOAM" / "default.dds").string());
    for (uint32_t f = 0; ok && f < kDetailFrames; ++f) {
        char name[16];
        std::snprintf(name, sizeof(name), "%02u.dds", f);
        ok = WriteDetailFrame((sea / "NORMALMAPS" / "Default" / name).string(), f);
    }
    return ok;
}

} // namespace seamaps
