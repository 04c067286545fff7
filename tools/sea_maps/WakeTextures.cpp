// Writes the wakes' textures under the game-data folder given:
// SEA/WAKES/wake_wave.dds, the profile of a hull's wave band (columns across
// the band from its middle to its edge, rows along it from the hull to its
// end): a crest that runs out in a wedge and dies away, its height in alpha,
// its slope across in red and along in green (each biased by 128) and its
// foam in blue; and SEA/FOAM/foam_race01.dds and foam_race02.dds, tiling
// value noise of white foam in alpha.
#include "SeaImage.h"

#include <cstdio>
#include <string>

namespace {

using seamaps::Biased;
using seamaps::Byte;
using seamaps::NewImage;

// Height of the wedge's crest at across fraction a and along fraction b.
double WedgeHeight(double a, double b)
{
    const double crest = 0.15 + 0.7 * b;
    const double width = 0.08 + 0.12 * b;
    const double d = (a - crest) / width;
    // A trough follows the crest toward the band's middle.
    return (std::exp(-d * d) - 0.35 * std::exp(-(d + 1.2) * (d + 1.2))) * std::pow(1.0 - b, 1.5);
}

bool WriteWakeWave(const std::string& path)
{
    constexpr uint32_t kWidth = 64, kHeight = 64;
    gpu::Image image = NewImage(kWidth, kHeight);
    const double da = 1.0 / kWidth, db = 1.0 / kHeight;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const double a = (x + 0.5) * da, b = (y + 0.5) * db;
            const double h = WedgeHeight(a, b);
            const double sa = (WedgeHeight(a + da, b) - WedgeHeight(a - da, b)) / (2.0 * da);
            const double sb = (WedgeHeight(a, b + db) - WedgeHeight(a, b - db)) / (2.0 * db);
            uint8_t* p = image.Level(0, 0) + (size_t(y) * kWidth + x) * 4;
            p[0] = Byte(std::max(h, 0.0) * 255.0);
            p[1] = Biased(sb * 8.0);
            p[2] = Biased(sa * 8.0);
            p[3] = Biased(h * 127.0);
        }
    return gpu::WriteDds(path, image);
}

// A lattice value in 0..1 that repeats every `period` cells.
double Lattice(int x, int y, int period, uint32_t seed)
{
    uint32_t h = uint32_t((x % period + period) % period) * 73856093u ^
                 uint32_t((y % period + period) % period) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFF) / 65535.0;
}

double Smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

double ValueNoise(double x, double y, int period, uint32_t seed)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = Smooth(x - x0), fy = Smooth(y - y0);
    const double a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
    const double c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) * (1.0 - fy) + (c + (d - c) * fx) * fy;
}

bool WriteFoamRace(const std::string& path, uint32_t seed)
{
    constexpr uint32_t kSize = 128;
    gpu::Image image = NewImage(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            double n = 0.0, amplitude = 0.5;
            for (int octave = 0, cells = 8; octave < 4; ++octave, cells *= 2, amplitude *= 0.5)
                n += amplitude * ValueNoise(double(x) * cells / kSize, double(y) * cells / kSize, cells, seed + octave);
            // Bubbly patches: the upper part of the noise, sharpened.
            const double foam = std::clamp((n - 0.45) * 3.0, 0.0, 1.0);
            uint8_t* p = image.Level(0, 0) + (size_t(y) * kSize + x) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = Byte(foam * 255.0);
        }
    return gpu::WriteDds(path, image);
}

} // namespace

bool seamaps::WriteWakeTextures(const std::filesystem::path& root)
{
    std::error_code error;
    std::filesystem::create_directories(root / "SEA" / "WAKES", error);
    std::filesystem::create_directories(root / "SEA" / "FOAM", error);
    bool bOk = WriteWakeWave((root / "SEA" / "WAKES" / "wake_wave.dds").string());
    bOk = WriteFoamRace((root / "SEA" / "FOAM" / "foam_race01.dds").string(), 11u) && bOk;
    bOk = WriteFoamRace((root / "SEA" / "FOAM" / "foam_race02.dds").string(), 29u) && bOk;
    return bOk;
}
