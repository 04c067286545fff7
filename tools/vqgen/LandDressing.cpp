#include "LandDressing.h"

#include "ColourImage.h"
#include "MeshParts.h"
#include "SubsetBuilder.h"

#include "scene/XMesh.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// A house: walls and a pitched roof at the first level, a plain box at the
// second (the farther one).
bool SaveHouse(const std::string& folder)
{
    XMesh mesh;
    AddMainLevel(mesh);
    // Both levels are made before either is held: the array moves as it grows.
    mesh.m_aLevels.AddNew()->m_sName = "LOD1";
    mesh.m_aLevels[0].m_aSubsets.AddNew();
    mesh.m_aLevels[1].m_aSubsets.AddNew();
    SubsetBuilder walls(mesh.m_aLevels[0].m_aSubsets[0], "house", "", "LandItem", "Houses.dds");
    walls.AddBox({-4, -1, -5}, {4, 5, 5});
    walls.AddWedge({-4.5f, 5, -5.5f}, {4.5f, 8, 5.5f});
    SubsetBuilder block(mesh.m_aLevels[1].m_aSubsets[0], "house", "", "LandItem", "Houses.dds");
    block.AddBox({-4, -1, -5}, {4, 7, 5});
    SetBounds(mesh);
    return Save(mesh, folder, "LAND/Test/Items/house.vq");
}

// A tree for the trees environment: a trunk and a crown.
bool SaveTree(const std::string& folder)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    level.m_aSubsets.AddNew();
    SubsetBuilder tree(level.m_aSubsets[0], "tree", "", "landtrees", "tree.dds");
    tree.AddBox({-0.3f, 0, -0.3f}, {0.3f, 3, 0.3f});
    tree.AddBox({-2, 3, -2}, {2, 9, 2});
    SetBounds(mesh);
    return Save(mesh, folder, "LAND/Test/Items/tree.vq");
}

// Grass: crossed blades in three rings, the inner ring first drawn; stones:
// small boxes likewise.
bool SaveTufts(const std::string& folder, const char* pszFile, const char* pszTexture, bool bStones)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    for (int i = 0; i < 3; ++i)
        level.m_aSubsets.AddNew();
    for (int ring = 0; ring < 3; ++ring) {
        SubsetBuilder part(level.m_aSubsets[ring], bStones ? "stones" : "grass", "", "grass", pszTexture);
        const float r = 0.6f * float(ring);
        for (int k = 0; k < 3; ++k) {
            const float a = float(k) * 2.094f + float(ring);
            const float x = r * std::cos(a);
            const float z = r * std::sin(a);
            if (bStones) {
                part.AddBox({x - 0.2f, 0, z - 0.15f}, {x + 0.2f, 0.25f, z + 0.15f});
            } else {
                part.AddQuad({x - 0.5f, 0, z}, {x - 0.5f, 0.8f, z}, {x + 0.5f, 0.8f, z}, {x + 0.5f, 0, z});
                part.AddQuad({x, 0, z - 0.5f}, {x, 0.8f, z - 0.5f}, {x, 0.8f, z + 0.5f}, {x, 0, z + 0.5f});
            }
        }
    }
    SetBounds(mesh);
    return Save(mesh, folder, pszFile);
}

// A probability map of the test coast: certain on a ring around the hill's
// top between two radii (as shares of the land's side), none elsewhere; one
// luminance byte a texel.
bool SaveRingMap(const std::string& folder, const char* pszFile, double fInner, double fOuter)
{
    constexpr uint32_t kSide = 64;
    gpu::Image image;
    image.info.width = image.info.height = kSide;
    image.info.format = gpu::FMT_L8;
    image.Allocate();
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const double u = (x + 0.5) / kSide - 0.5;
            const double v = (y + 0.5) / kSide - 0.5;
            const double r = std::sqrt(u * u + v * v);
            image.Level(0, 0)[size_t(y) * kSide + x] = r > fInner && r < fOuter ? 255 : 0;
        }
    const std::string path = folder + "/" + pszFile;
    if (gpu::WriteDds(path, image))
        return true;
    std::fprintf(stderr, "vqgen: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

bool SaveLandDressing(const std::string& folder)
{
    bool ok = SaveHouse(folder) && SaveTree(folder) &&
              SaveRingMap(folder, "LAND/Test/Items/HouseMap.dds", 0.06, 0.2) &&
              SaveRingMap(folder, "LAND/Test/Items/TreeMap.dds", 0.06, 0.3) &&
              SaveTufts(folder, "LAND/Test/Grass/tuft.vq", "grass.dds", false) &&
              SaveTufts(folder, "LAND/Test/Grass/stones.vq", "stones.dds", true) &&
              WriteHullTexture(folder + "/LAND/Test/Houses.dds", 200, 70, 50) &&
              WriteHullTexture(folder + "/LAND/Test/Items/tree.dds", 40, 110, 40) &&
              WriteHullTexture(folder + "/LAND/Test/Grass/grass.dds", 90, 200, 60) &&
              WriteHullTexture(folder + "/LAND/Test/Grass/stones.dds", 130, 130, 125);
    std::error_code error;
    std::filesystem::create_directories(folder + "/LAND/Test/Surf", error);
    for (int n = 0; ok && n < 4; ++n) {
        char szName[64];
        std::snprintf(szName, sizeof szName, "/LAND/Test/Surf/%02d.dds", n);
        ok = WriteHullTexture(folder + szName, uint8_t(220 + n * 10), 240, 245);
    }
    return ok;
}
