// Writes lensflares/pr1.dds under the environments folder given: the lens
// flare's strip of four cells side by side, each a sprite the flare places
// along the line from the sun through the centre of the picture: a soft
// glow, a thin ring, a hexagonal iris and a bright star. Colour is white
// (the flare's entries tint it); the shape lies in the colour and alpha.
#include "ColourImage.h"

#include "platform/gpu/DdsFile.h"
#include "platform/os/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using colourimage::NewImage;
using colourimage::Put;

constexpr uint32_t kCell = 64;
constexpr uint32_t kCells = 4;

double Glow(double r) { return std::pow(std::clamp(1.0 - r, 0.0, 1.0), 2.0); }

double Ring(double r) { return std::clamp(1.0 - std::fabs(r - 0.8) * 8.0, 0.0, 1.0); }

double Iris(double dx, double dy)
{
    // The largest of the three distances to the hexagon's pairs of sides.
    const double a = std::fabs(dx);
    const double b = std::fabs(0.5 * dx + 0.866 * dy);
    const double c = std::fabs(0.5 * dx - 0.866 * dy);
    const double d = std::max({a, b, c});
    return std::clamp((0.85 - d) * 10.0, 0.0, 1.0) * 0.6;
}

double Star(double dx, double dy, double r)
{
    const double rays = std::max(std::exp(-std::fabs(dx) * 30.0), std::exp(-std::fabs(dy) * 30.0));
    return std::clamp((rays * 0.7 + Glow(r * 2.0)) * (1.0 - r), 0.0, 1.0);
}

double Cell(uint32_t cell, double dx, double dy)
{
    const double r = std::sqrt(dx * dx + dy * dy);
    switch (cell) {
    case 0: return Glow(r);
    case 1: return Ring(r);
    case 2: return Iris(dx, dy);
    default: return Star(dx, dy, r);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lens_flare_texture <environments folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/lensflares";
    os::CreateFolders(folder);
    gpu::Image image = NewImage(kCell * kCells, kCell);
    for (uint32_t y = 0; y < kCell; ++y)
        for (uint32_t x = 0; x < kCell * kCells; ++x) {
            const double dx = ((x % kCell) + 0.5) / kCell * 2.0 - 1.0;
            const double dy = (y + 0.5) / kCell * 2.0 - 1.0;
            const double v = Cell(x / kCell, dx, dy);
            Put(image, x, y, v, v, v, v);
        }
    if (!gpu::WriteDds(folder + "/pr1.dds", image)) {
        std::fprintf(stderr, "lens_flare_texture: could not write %s/pr1.dds\n", folder.c_str());
        return 1;
    }
    return 0;
}
