// Writes the cloud layer's textures under the environments folder given:
// Cloud_Particle04.dds, four soft puffs side by side (two by two) that the
// cloud billboards pick from, white with their density in the alpha; and
// Cloud_Shadow.dds, the soft ragged shadow a cloud casts, its darkness in
// the alpha (opaque in the middle, clear at the edge).
#include "ColourImage.h"

#include "platform/gpu/DdsFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using colourimage::NewImage;
using colourimage::Put;

// A repeatable hash of a lattice point into 0..1.
double Lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFFu) / 65535.0;
}

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise of a few octaves, in 0..1.
double Noise(double x, double y, uint32_t seed)
{
    double sum = 0.0, weight = 0.0, amplitude = 1.0, scale = 1.0;
    for (int octave = 0; octave < 4; ++octave) {
        const double fx = x * scale, fy = y * scale;
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
        const uint32_t s = seed + uint32_t(octave) * 17u;
        const double a = Lattice(ix, iy, s), b = Lattice(ix + 1, iy, s);
        const double c = Lattice(ix, iy + 1, s), d = Lattice(ix + 1, iy + 1, s);
        sum += amplitude * ((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty);
        weight += amplitude;
        amplitude *= 0.5;
        scale *= 2.0;
    }
    return sum / weight;
}

// Density of a puff at (dx, dy) in -1..1 from its centre: a round falloff
// broken up by noise.
double Puff(double dx, double dy, uint32_t seed)
{
    const double r = std::sqrt(dx * dx + dy * dy);
    const double n = Noise(dx * 3.0 + 8.0, dy * 3.0 + 8.0, seed);
    return std::clamp((1.0 - r) * 1.6 * (0.55 + 0.9 * n) - 0.15, 0.0, 1.0);
}

bool WriteParticles(const std::string& path)
{
    constexpr uint32_t kCell = 64, kSize = 2 * kCell;
    gpu::Image image = NewImage(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t cell = (y / kCell) * 2 + x / kCell;
            const double dx = ((x % kCell) + 0.5) / kCell * 2.0 - 1.0;
            const double dy = ((y % kCell) + 0.5) / kCell * 2.0 - 1.0;
            const double a = Puff(dx, dy, 11u + cell * 31u);
            // The puff's core is a little brighter than its fringe.
            const double shade = 0.85 + 0.15 * a;
            Put(image, x, y, shade, shade, shade, a);
        }
    return gpu::WriteDds(path, image);
}

bool WriteShadow(const std::string& path)
{
    constexpr uint32_t kSize = 64;
    gpu::Image image = NewImage(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const double dx = (x + 0.5) / kSize * 2.0 - 1.0, dy = (y + 0.5) / kSize * 2.0 - 1.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double edge = 0.75 + 0.25 * Noise(dx * 2.5 + 4.0, dy * 2.5 + 4.0, 5u);
            const double a = std::clamp((edge - r) * 3.0, 0.0, 1.0);
            Put(image, x, y, 0.0, 0.0, 0.0, r < 0.3 ? 1.0 : a);
        }
    return gpu::WriteDds(path, image);
}

bool Report(bool ok, const std::string& what)
{
    if (!ok)
        std::fprintf(stderr, "cloud_textures: could not write %s\n", what.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cloud_textures <environments folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = Report(WriteParticles(folder + "/Cloud_Particle04.dds"), "Cloud_Particle04.dds");
    ok = Report(WriteShadow(folder + "/Cloud_Shadow.dds"), "Cloud_Shadow.dds") && ok;
    return ok ? 0 : 1;
}
