// Writes the underwater view's data under the environments folder given:
// UnderWater/UnderFog.vq, a unit sphere of 24 x 12 cells asking for the
// material "UNDERWATER" (the fog effect centres and sizes it on the eye);
// UnderWater/LandFloor.vq, a flat grid of 16 x 16 cells over -1..1 asking
// for "LandFloor" (the floor effect scales it by the fog's reach and lays it
// at the floor height); the sand, speck and bubble textures; and sixteen
// tiling caustic frames for each side of the surface, one loop of a
// drifting pattern of bright ridges.
#include "ColourImage.h"
#include "SubsetBuilder.h"

#include "scene/XMesh.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/os/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCausticFrames = 16;

using colourimage::NewImage;
using colourimage::Put;

XMesh NewMesh(XLevel*& pLevel)
{
    XMesh mesh;
    pLevel = mesh.m_aLevels.AddNew();
    pLevel->m_sName = "MAIN";
    XLodInfo& lod = *pLevel->m_aLods.AddNew();
    lod.m_sName = "Default";
    lod.m_sTarget = "MAIN";
    lod.m_fDistance = 0.0f;
    return mesh;
}

// Seen from inside: the faces turn inwards.
XMesh MakeFogSphere()
{
    constexpr int kSegments = 24, kRings = 12;
    XLevel* pLevel = nullptr;
    XMesh mesh = NewMesh(pLevel);
    SubsetBuilder fog(*pLevel->m_aSubsets.AddNew(), "underfog", "", "UNDERWATER", "");
    const auto point = [](int s, int r) {
        const double a = 2.0 * kPi * s / kSegments;
        const double e = -0.5 * kPi + kPi * r / kRings;
        return float3(float(std::cos(a) * std::cos(e)), float(std::sin(e)), float(std::sin(a) * std::cos(e)));
    };
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s)
            fog.AddQuad(point(s, r), point(s, r + 1), point(s + 1, r + 1), point(s + 1, r));
    mesh.m_Bounds = AABB::Empty();
    mesh.m_Bounds.AddPoint(float3(-1.0f, -1.0f, -1.0f));
    mesh.m_Bounds.AddPoint(float3(1.0f, 1.0f, 1.0f));
    return mesh;
}

// Facing up.
XMesh MakeFloorGrid()
{
    constexpr int kCells = 16;
    XLevel* pLevel = nullptr;
    XMesh mesh = NewMesh(pLevel);
    SubsetBuilder floor(*pLevel->m_aSubsets.AddNew(), "floor", "", "LandFloor", "");
    const auto point = [](int i, int k) {
        return float3(-1.0f + 2.0f * float(i) / kCells, 0.0f, -1.0f + 2.0f * float(k) / kCells);
    };
    for (int k = 0; k < kCells; ++k)
        for (int i = 0; i < kCells; ++i)
            floor.AddQuad(point(i, k), point(i, k + 1), point(i + 1, k + 1), point(i + 1, k));
    mesh.m_Bounds = AABB::Empty();
    mesh.m_Bounds.AddPoint(float3(-1.0f, 0.0f, -1.0f));
    mesh.m_Bounds.AddPoint(float3(1.0f, 0.0f, 1.0f));
    return mesh;
}

// Rippled sand that tiles.
bool WriteSand(const std::string& path)
{
    constexpr uint32_t kSize = 64;
    gpu::Image image = NewImage(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const double u = 2.0 * kPi * x / kSize, v = 2.0 * kPi * y / kSize;
            const double ripple = 0.06 * std::sin(u * 3.0 + std::sin(v * 2.0)) + 0.03 * std::cos(v * 5.0 - u);
            Put(image, x, y, 0.76 + ripple, 0.66 + ripple, 0.45 + ripple * 0.5, 1.0);
        }
    return gpu::WriteDds(path, image);
}

// A soft round spot; a ring when bRing (a bubble's rim).
bool WriteSpot(const std::string& path, bool bRing)
{
    constexpr uint32_t kSize = 32;
    gpu::Image image = NewImage(kSize, kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const double dx = (x + 0.5) / kSize * 2.0 - 1.0, dy = (y + 0.5) / kSize * 2.0 - 1.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = bRing ? std::clamp(1.0 - std::fabs(r - 0.8) * 6.0, 0.0, 1.0) + 0.15 * (r < 0.8)
                                   : std::clamp(1.0 - r, 0.0, 1.0);
            Put(image, x, y, 1.0, 1.0, 1.0, std::clamp(a, 0.0, 1.0));
        }
    return gpu::WriteDds(path, image);
}

// Frame f of the loop: two crossed wave trains whose ridges meet in bright
// lines; every term has a whole number of periods over the tile and over
// the loop, so both the picture and the sequence tile.
bool WriteCaustic(const std::string& path, int f, double fStrength)
{
    constexpr uint32_t kSize = 64;
    gpu::Image image = NewImage(kSize, kSize);
    const double t = 2.0 * kPi * f / kCausticFrames;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const double u = 2.0 * kPi * x / kSize, v = 2.0 * kPi * y / kSize;
            const double a = std::sin(2.0 * u + std::sin(v + t)), b = std::sin(2.0 * v + std::sin(u - t));
            const double ridge = std::pow(1.0 - std::fabs(a * b), 6.0) * fStrength;
            Put(image, x, y, ridge, ridge, ridge, 1.0);
        }
    return gpu::WriteDds(path, image);
}

bool Report(bool ok, const std::string& path)
{
    if (!ok)
        std::fprintf(stderr, "underwater_data: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: underwater_data <environments folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/UnderWater";
    for (const char* pszFolder : {"/CAUSTICS/Under", "/CAUSTICS/Over"})
        os::CreateFolders(folder + pszFolder);
    XMesh fog = MakeFogSphere();
    bool ok = Report(fog.SaveToFile((folder + "/UnderFog.vq").c_str()), folder + "/UnderFog.vq");
    XMesh floor = MakeFloorGrid();
    ok = Report(floor.SaveToFile((folder + "/LandFloor.vq").c_str()), folder + "/LandFloor.vq") && ok;
    ok = Report(WriteSand(folder + "/Sand01.dds"), "Sand01.dds") && ok;
    ok = Report(WriteSpot(folder + "/Dreg.dds", false), "Dreg.dds") && ok;
    ok = Report(WriteSpot(folder + "/Bubble.dds", true), "Bubble.dds") && ok;
    for (int f = 0; f < kCausticFrames; ++f) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d.dds", f);
        const std::string under = folder + "/CAUSTICS/Under/" + name, over = folder + "/CAUSTICS/Over/" + name;
        ok = Report(WriteCaustic(under, f, 1.0), under) && ok;
        ok = Report(WriteCaustic(over, f, 0.6), over) && ok;
    }
    return ok ? 0 : 1;
}
