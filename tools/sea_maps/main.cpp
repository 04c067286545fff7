// Writes the sea's data under the environments folder given:
// 2/Sea_HeightMap.00..15.dds, sixteen 256x256 frames of a sum of sine waves
// that tiles in space and loops in time (alpha the height, red and green the
// slopes along x and z, each biased by 128), and SEA/DROPS/ring_drop.dds, the
// profile of a spreading ring wave (columns: distance from the centre,
// rows: time of life), and SEA/EFFECTS/splash_spot.dds, the foam a splash
// lays on the water. The first water surface's textures come along: the sky
// cube, the foam, the sun's glint and the bump frames Bump5_1/Ocean2.NN.dds;
// the wakes' wave profile and foam races go to SEA/ beside it, and the
// weather's rain streak Rain.dds.
#include "SeaImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using seamaps::Biased;
using seamaps::NewImage;

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kSize = 256;
constexpr uint32_t kFrames = 16;
constexpr uint32_t kBumpFrames = 16;

struct Wave {
    int kx, kz;        // whole cycles across the tile, so it tiles
    int cycles;        // whole cycles over the sequence, so it loops
    double amplitude;
    double phase;
};

constexpr Wave kWaves[] = {
    {3, 1, 1, 0.45, 0.0}, {-2, 4, 2, 0.25, 1.3}, {5, -3, 3, 0.15, 2.1}, {1, 7, 2, 0.1, 0.4}, {-9, -4, 4, 0.05, 2.9},
};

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

// A sky for the water to reflect: bright overhead, pale at the horizon,
// dark below it. Faces in the Direct3D order +x, -x, +y, -y, +z, -z. The HDR
// copy (float red, green, blue) is what the environment's lighting is
// projected from.
bool WriteSkyCube(const std::string& path, bool bHdr = false)
{
    constexpr uint32_t kFace = 64;
    gpu::Image image;
    image.info.width = image.info.height = kFace;
    image.info.format = bHdr ? gpu::FMT_A32B32G32R32F : gpu::FMT_A8R8G8B8;
    image.info.type = gpu::RT_CUBE;
    image.faces = 6;
    if (!image.Allocate())
        return false;
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t y = 0; y < kFace; ++y)
            for (uint32_t x = 0; x < kFace; ++x) {
                // The direction's height: fixed on the top and bottom faces,
                // falling from top to bottom rows on the side faces.
                const double v = 1.0 - 2.0 * (y + 0.5) / kFace;
                const double up = face == 2 ? 1.0 : face == 3 ? -1.0 : v;
                const double t = std::clamp(up, -1.0, 1.0);
                const double sky = t >= 0.0 ? t : 0.0;
                const uint8_t bgr[3] = {uint8_t(std::lround(t >= 0.0 ? 200 + 40 * sky : 90 + 60 * (1.0 + t))),
                                        uint8_t(std::lround(t >= 0.0 ? 190 - 40 * sky : 80 + 60 * (1.0 + t))),
                                        uint8_t(std::lround(t >= 0.0 ? 180 - 80 * sky : 70 + 50 * (1.0 + t)))};
                const size_t texel = size_t(y) * kFace + x;
                if (bHdr) {
                    const float rgba[4] = {bgr[2] / 255.0f, bgr[1] / 255.0f, bgr[0] / 255.0f, 1.0f};
                    std::memcpy(image.Level(face, 0) + texel * sizeof(rgba), rgba, sizeof(rgba));
                    continue;
                }
                uint8_t* p = image.Level(face, 0) + texel * 4;
                p[0] = bgr[0], p[1] = bgr[1], p[2] = bgr[2], p[3] = 255;
            }
    return gpu::WriteDds(path, image);
}

// One frame of the surface's fine bump: tiling ripples, the height in the
// blue byte (the normal maps are built from it when the water loads).
bool WriteBumpFrame(const std::string& path, uint32_t frame, uint32_t frames)
{
    constexpr uint32_t kBump = 64;
    gpu::Image image = NewImage(kBump, kBump);
    const double t = double(frame) / frames;
    for (uint32_t z = 0; z < kBump; ++z)
        for (uint32_t x = 0; x < kBump; ++x) {
            const double a = 2.0 * kPi * ((2.0 * x + 3.0 * z) / kBump - t);
            const double b = 2.0 * kPi * ((-5.0 * x + 1.0 * z) / kBump - 2.0 * t) + 0.7;
            const double h = 0.6 * std::sin(a) + 0.4 * std::sin(b);
            uint8_t* p = image.Level(0, 0) + (size_t(z) * kBump + x) * 4;
            p[0] = Biased(h * 127.0);
            p[1] = p[2] = 128;
            p[3] = 255;
        }
    return gpu::WriteDds(path, image);
}

// Foam: white flecks in clusters, alpha their density.
bool WriteFoam(const std::string& path)
{
    constexpr uint32_t kFoam = 128;
    gpu::Image image = NewImage(kFoam, kFoam);
    for (uint32_t z = 0; z < kFoam; ++z)
        for (uint32_t x = 0; x < kFoam; ++x) {
            const double a = std::sin(2.0 * kPi * 3.0 * x / kFoam) * std::sin(2.0 * kPi * 5.0 * z / kFoam);
            const double b = std::sin(2.0 * kPi * (7.0 * x + 4.0 * z) / kFoam);
            const double d = std::clamp(0.5 + 0.35 * a + 0.25 * b, 0.0, 1.0);
            uint8_t* p = image.Level(0, 0) + (size_t(z) * kFoam + x) * 4;
            p[0] = p[1] = p[2] = 235;
            p[3] = uint8_t(std::lround(d * 255.0));
        }
    return gpu::WriteDds(path, image);
}

// A square of one grey whose alpha is a function of the offset from its
// centre, (-1, -1) to (1, 1) across the texture.
template <typename Alpha>
bool WriteRadialAlpha(const std::string& path, uint32_t size, uint8_t grey, Alpha alpha)
{
    gpu::Image image = NewImage(size, size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const double dx = (x + 0.5) / size * 2.0 - 1.0, dy = (y + 0.5) / size * 2.0 - 1.0;
            uint8_t* p = image.Level(0, 0) + (size_t(y) * size + x) * 4;
            p[0] = p[1] = p[2] = grey;
            p[3] = uint8_t(std::lround(alpha(dx, dy) * 255.0));
        }
    return gpu::WriteDds(path, image);
}

// The sun's glint: a soft round glow.
bool WriteSunFlare(const std::string& path)
{
    return WriteRadialAlpha(path, 64, 255, [](double dx, double dy) {
        const double glow = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
        return glow * glow;
    });
}

// The spot a splash leaves on the water: a soft ring of foam, thickest
// just inside its rim, alpha its density.
bool WriteSplashSpot(const std::string& path)
{
    return WriteRadialAlpha(path, 64, 240, [](double dx, double dy) {
        const double r = std::sqrt(dx * dx + dy * dy);
        const double ring = std::exp(-(r - 0.7) * (r - 0.7) * 40.0);
        const double fleck = 0.75 + 0.25 * std::sin(2.0 * kPi * (5.0 * dx + 3.0 * dy));
        return r < 1.0 ? std::clamp((0.35 * (1.0 - r) + ring) * fleck, 0.0, 1.0) : 0.0;
    });
}

// A rain streak: a thin, pale line along the texture's height, faint at
// both ends; alpha its density.
bool WriteRainStreak(const std::string& path)
{
    return WriteRadialAlpha(path, 32, 220, [](double dx, double dy) {
        const double across = std::clamp(1.0 - std::fabs(dx) * 4.0, 0.0, 1.0);
        const double along = std::clamp(1.0 - dy * dy, 0.0, 1.0);
        return across * along;
    });
}

// A facture's bump: a flat normal map with a faint weave, so lit surfaces
// keep their shading.
bool WriteFactureBump(const std::string& path, uint32_t period)
{
    constexpr uint32_t kBump = 64;
    gpu::Image image = NewImage(kBump, kBump);
    for (uint32_t y = 0; y < kBump; ++y)
        for (uint32_t x = 0; x < kBump; ++x) {
            const double a = std::sin(2.0 * kPi * double(x % period) / period);
            const double b = std::sin(2.0 * kPi * double(y % period) / period);
            uint8_t* p = image.Level(0, 0) + (size_t(y) * kBump + x) * 4;
            p[0] = 255;
            p[1] = Biased(b * 12.0);
            p[2] = Biased(a * 12.0);
            p[3] = 255;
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
    std::filesystem::create_directories(root / "SEA" / "EFFECTS", error);
    bool ok = WriteRingDrop((root / "SEA" / "DROPS" / "ring_drop.dds").string());
    ok = ok && WriteSplashSpot((root / "SEA" / "EFFECTS" / "splash_spot.dds").string());
    for (uint32_t f = 0; ok && f < kFrames; ++f) {
        char name[32];
        std::snprintf(name, sizeof(name), "Sea_HeightMap.%02u.dds", f);
        ok = WriteHeightFrame((root / "2" / name).string(), f);
    }
    std::filesystem::create_directories(root / "cubemap", error);
    std::filesystem::create_directories(root / "Bump5_1", error);
    ok = ok && WriteSkyCube((root / "cubemap" / "sky_Cube1g.dds").string());
    ok = ok && WriteFoam((root / "Pena.dds").string());
    ok = ok && WriteSunFlare((root / "WaterFlare_Sun.dds").string());
    ok = ok && WriteRainStreak((root / "Rain.dds").string());
    // The environment's sky cube and the source its lighting is projected from.
    std::filesystem::create_directories(root / "SKY", error);
    ok = ok && WriteSkyCube((root / "SKY" / "SkyAll.dds").string());
    ok = ok && WriteSkyCube((root / "SKY" / "SkyAllorig.dds").string(), true);
    const std::filesystem::path factures = root.parent_path() / "Materials" / "Factures";
    std::filesystem::create_directories(factures, error);
    ok = ok && WriteFactureBump((factures / "Metal.dds").string(), 16);
    ok = ok && WriteFactureBump((factures / "Wood.dds").string(), 8);
    ok = ok && WriteFactureBump((factures / "Paint.dds").string(), 32);
    for (uint32_t f = 0; ok && f < kBumpFrames; ++f) {
        char name[32];
        std::snprintf(name, sizeof(name), "Ocean2.%02u.dds", f);
        ok = WriteBumpFrame((root / "Bump5_1" / name).string(), f, kBumpFrames);
    }
    // The wakes' textures lie beside the environments folder: vessels name
    // them from anywhere in the game data.
    ok = ok && seamaps::WriteWakeTextures(root.parent_path());
    ok = ok && seamaps::WriteSea3Textures(root);
    if (!ok)
        std::fprintf(stderr, "sea_maps: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
