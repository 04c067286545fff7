#include "IslandMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <cstdint>

namespace {

// The hill: half sides at the foot and at the top, and their heights. The
// island's physics body is the same frustum.
constexpr float kFoot = 150.0f;
constexpr float kTop = 50.0f;
constexpr float kFootY = -15.0f;
constexpr float kTopY = 40.0f;

void AddHill(SubsetBuilder& hill)
{
    const float3 foot[4] = {{-kFoot, kFootY, -kFoot}, {kFoot, kFootY, -kFoot}, {kFoot, kFootY, kFoot},
                            {-kFoot, kFootY, kFoot}};
    const float3 top[4] = {{-kTop, kTopY, -kTop}, {kTop, kTopY, -kTop}, {kTop, kTopY, kTop}, {-kTop, kTopY, kTop}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        hill.AddQuad(foot[i], top[i], top[j], foot[j]);
    }
    hill.AddQuad(top[0], top[3], top[2], top[1]);
}

XMesh MakeIsland()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder hill(*level.m_aSubsets.AddNew(), "main_terrain", "island", "lit", "layer1.dds");
    AddHill(hill);
    SubsetBuilder floor(*level.m_aSubsets.AddNew(), "bottom", "island", "lit", "layer4.dds");
    constexpr float kFloor = 200.0f;
    floor.AddQuad({-kFloor, -20.0f, -kFloor}, {-kFloor, -20.0f, kFloor}, {kFloor, -20.0f, kFloor},
                  {kFloor, -20.0f, -kFloor});
    SubsetBuilder foam(*level.m_aSubsets.AddNew(), "foam_shore", "island", "lit", "layer4.dds");
    constexpr float kSurf = 145.0f;
    foam.AddQuad({-kSurf, 0.3f, -kSurf}, {-kSurf, 0.3f, kSurf}, {kSurf, 0.3f, kSurf}, {kSurf, 0.3f, -kSurf});
    // The vegetation map covers the hill's top.
    XLevel& trees = *mesh.m_aLevels.AddNew();
    trees.m_sName = "TREE";
    SubsetBuilder map(*trees.m_aSubsets.AddNew(), "trees", "island", "lit", "trees.dds");
    map.AddTriangle({-kTop, kTopY, -kTop}, {kTop, kTopY, -kTop}, {kTop, kTopY, kTop});
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveIslandMeshes(const std::string& folder)
{
    const std::string dir = folder + "/ENVIRONMENTS/ISLANDS/Rock/";
    XMesh island = MakeIsland();
    struct Layer {
        const char* pszFile;
        uint8_t r, g, b;
    };
    // Grass, rock, sand and the sea floor's silt; the blend map, two flat
    // normal maps and the vegetation map.
    static const Layer kLayers[] = {{"layer1.dds", 70, 120, 50},  {"layer2.dds", 120, 110, 100},
                                    {"layer3.dds", 200, 180, 130}, {"layer4.dds", 90, 80, 60},
                                    {"blend.dds", 255, 0, 0},      {"nmap.dds", 128, 128, 255},
                                    {"nmap1.dds", 128, 128, 255},  {"trees.dds", 40, 90, 30}};
    bool ok = Save(island, folder, "ENVIRONMENTS/ISLANDS/Rock/rock.vq");
    for (const Layer& layer : kLayers)
        ok = WriteHullTexture(dir + layer.pszFile, layer.r, layer.g, layer.b) && ok;
    return ok;
}
