// Writes the test coast's textures under the land folder given:
// ColorMap.dds, the colour map laid over the whole piece (red: how much the
// detail textures weigh; green, blue and alpha: how that weight is shared
// among grass, rock and earth), RadarMap.dds (land light, sea dark), and in
// Textures/ the tiling detail textures the layers multiply their colour by
// (Grass, Rock, Earth; Sand for the shore and slopes) with the noise and
// bump textures the layers also bind.
#include "ColourImage.h"

#include "platform/gpu/DdsFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using colourimage::NewImage;
using colourimage::Put;

// The hill of the coast's piece, as the mesh tool builds it: 45 m high at
// the centre, its shore about 300 m out, the sea bottom 25 m down at the
// piece's edges, which lie 600 m from the centre.
constexpr double kHalfSize = 600.0;

double HillHeight(double x, double z)
{
    return 70.0 * std::exp(-(x * x + z * z) / (300.0 * 300.0)) - 25.0;
}

// A repeatable hash of a lattice point into 0..1; the lattice wraps every
// `period` points, so textures built on it tile.
double Lattice(int x, int y, int period, uint32_t seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFFu) / 65535.0;
}

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise of a few octaves over the unit square, tiling, in 0..1.
double Noise(double u, double v, int period, uint32_t seed)
{
    double sum = 0.0, weight = 0.0, amplitude = 1.0;
    for (int octave = 0; octave < 4; ++octave, period *= 2, amplitude *= 0.5) {
        const double fx = u * period, fy = v * period;
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
        const uint32_t s = seed + uint32_t(octave) * 17u;
        const double a = Lattice(ix, iy, period, s), b = Lattice(ix + 1, iy, period, s);
        const double c = Lattice(ix, iy + 1, period, s), d = Lattice(ix + 1, iy + 1, period, s);
        sum += amplitude * ((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty);
        weight += amplitude;
    }
    return sum / weight;
}

double Band(double x, double lo, double hi, double soft)
{
    return std::clamp((x - lo) / soft, 0.0, 1.0) * std::clamp((hi - x) / soft, 0.0, 1.0);
}

// Texel centres of a square image as the piece's place: x along u, z along v.
void ForEachPlace(uint32_t side, const std::function<void(uint32_t, uint32_t, double, double)>& fn)
{
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const double u = (x + 0.5) / side, v = (y + 0.5) / side;
            fn(x, y, u, v);
        }
}

bool WriteColorMap(const std::string& path)
{
    constexpr uint32_t kSide = 256;
    gpu::Image image = NewImage(kSide, kSide);
    ForEachPlace(kSide, [&](uint32_t x, uint32_t y, double u, double v) {
        const double wx = (u * 2.0 - 1.0) * kHalfSize, wz = (v * 2.0 - 1.0) * kHalfSize;
        const double h = HillHeight(wx, wz);
        const double r = std::sqrt(wx * wx + wz * wz);
        const double n = Noise(u, v, 8, 3u);
        // Grass on the slopes, rock breaking through on the top, bare earth
        // in patches on the ring where the houses stand.
        const double grass = 0.4 + Band(h, 2.0, 32.0, 6.0);
        const double rock = std::clamp((h - 28.0) / 12.0, 0.0, 1.0) * (0.5 + n);
        const double earth = Band(r, 72.0, 240.0, 20.0) * std::clamp(n * 2.0 - 0.6, 0.0, 1.0);
        // The details weigh more on land than on the sea bottom.
        const double weight = h > 0.0 ? 0.6 + 0.2 * n : 0.35;
        Put(image, x, y, weight, grass, rock, earth);
    });
    return gpu::WriteDds(path, image);
}

bool WriteRadarMap(const std::string& path)
{
    constexpr uint32_t kSide = 128;
    gpu::Image image = NewImage(kSide, kSide);
    ForEachPlace(kSide, [&](uint32_t x, uint32_t y, double u, double v) {
        const double h = HillHeight((u * 2.0 - 1.0) * kHalfSize, (v * 2.0 - 1.0) * kHalfSize);
        const double l = h > 0.0 ? 0.8 : 0.1;
        Put(image, x, y, l, l, l, 1.0);
    });
    return gpu::WriteDds(path, image);
}

// A tiling detail texture: a colour near white, darkened by noise so that
// the layer's own colour shows through with grain.
bool WriteDetail(const std::string& path, double r, double g, double b, double depth, int period, uint32_t seed,
                 double stretch)
{
    constexpr uint32_t kSide = 128;
    gpu::Image image = NewImage(kSide, kSide);
    ForEachPlace(kSide, [&](uint32_t x, uint32_t y, double u, double v) {
        const double n = Noise(u, std::fmod(v * stretch, 1.0), period, seed);
        const double shade = 1.0 - depth * n;
        Put(image, x, y, r * shade, g * shade, b * shade, 1.0);
    });
    return gpu::WriteDds(path, image);
}

// The bump texture: a flat normal (0, 0, 1) packed into 0..1.
bool WriteFlatBump(const std::string& path)
{
    constexpr uint32_t kSide = 4;
    gpu::Image image = NewImage(kSide, kSide);
    ForEachPlace(kSide, [&](uint32_t x, uint32_t y, double, double) { Put(image, x, y, 0.5, 0.5, 1.0, 1.0); });
    return gpu::WriteDds(path, image);
}

bool Report(bool ok, const std::string& what)
{
    if (!ok)
        std::fprintf(stderr, "land_textures: could not write %s\n", what.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: land_textures <land folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder + "/Textures", error);
    bool ok = Report(WriteColorMap(folder + "/ColorMap.dds"), "ColorMap.dds");
    ok = Report(WriteRadarMap(folder + "/RadarMap.dds"), "RadarMap.dds") && ok;
    const std::string t = folder + "/Textures/";
    ok = Report(WriteDetail(t + "Grass.dds", 0.95, 1.0, 0.9, 0.45, 16, 21u, 1.0), "Grass.dds") && ok;
    ok = Report(WriteDetail(t + "Rock.dds", 0.85, 0.85, 0.85, 0.6, 4, 22u, 1.0), "Rock.dds") && ok;
    ok = Report(WriteDetail(t + "Earth.dds", 0.9, 0.72, 0.55, 0.4, 8, 23u, 1.0), "Earth.dds") && ok;
    ok = Report(WriteDetail(t + "Sand.dds", 1.0, 0.97, 0.9, 0.25, 4, 24u, 4.0), "Sand.dds") && ok;
    ok = Report(WriteDetail(t + "Noise.dds", 1.0, 1.0, 1.0, 1.0, 4, 25u, 1.0), "Noise.dds") && ok;
    ok = Report(WriteFlatBump(t + "Bump.dds"), "Bump.dds") && ok;
    return ok ? 0 : 1;
}
