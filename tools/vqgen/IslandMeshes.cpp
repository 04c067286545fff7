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

// The iceberg: a squat ice block, 60 m square at the waterline narrowing to
// 30 m at its top 18 m up, reaching 20 m under the sea. Its body is the same.
XMesh MakeIceberg()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder ice(*level.m_aSubsets.AddNew(), "main_ice", "iceberg", "lit", "ice.dds");
    constexpr float kFootHalf = 30.0f, kTopHalf = 15.0f, kFootY = -20.0f, kTopY = 18.0f;
    const float3 foot[4] = {{-kFootHalf, kFootY, -kFootHalf}, {kFootHalf, kFootY, -kFootHalf},
                            {kFootHalf, kFootY, kFootHalf}, {-kFootHalf, kFootY, kFootHalf}};
    const float3 top[4] = {{-kTopHalf, kTopY, -kTopHalf}, {kTopHalf, kTopY, -kTopHalf}, {kTopHalf, kTopY, kTopHalf},
                           {-kTopHalf, kTopY, kTopHalf}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        ice.AddQuad(foot[i], top[i], top[j], foot[j]);
    }
    ice.AddQuad(top[0], top[3], top[2], top[1]);
    SetBounds(mesh);
    return mesh;
}

// A tree as its impostor sees it, inside 12 x 12 units centred 6 above its
// foot: a trunk and a crown of sloping faces, a pointed one (a fir) or a
// rounded one (a broadleaf).
XMesh MakeTreeBranch(bool bPointed, const char* pszTexture)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder tree(*level.m_aSubsets.AddNew(), "branch", "tree", "lit", pszTexture);
    tree.AddBox({-0.4f, 0.0f, -0.4f}, {0.4f, 3.0f, 0.4f});
    const float fFoot = 2.0f, fTop = 11.5f, fWidth = bPointed ? 3.5f : 4.5f;
    const float3 base[4] = {{-fWidth, fFoot, -fWidth}, {fWidth, fFoot, -fWidth}, {fWidth, fFoot, fWidth},
                            {-fWidth, fFoot, fWidth}};
    const float3 apex{0.0f, fTop, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (bPointed) {
            tree.AddTriangle(base[i], apex, base[j]);
            continue;
        }
        // The broadleaf's crown rises straight, then closes above.
        const float3 up{0.0f, 6.0f, 0.0f};
        tree.AddQuad(base[i], base[i] + up, base[j] + up, base[j]);
        tree.AddTriangle(base[i] + up, apex, base[j] + up);
    }
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveTreeBranches(const std::string& folder)
{
    const std::string dir = folder + "/ENVIRONMENTS/LAND/Items/";
    XMesh fir = MakeTreeBranch(true, "branch1.dds");
    XMesh broadleaf = MakeTreeBranch(false, "branch2.dds");
    bool ok = Save(fir, folder, "ENVIRONMENTS/LAND/Items/TreeBranch1.vq");
    ok = Save(broadleaf, folder, "ENVIRONMENTS/LAND/Items/TreeBranch2.vq") && ok;
    ok = WriteHullTexture(dir + "branch1.dds", 30, 80, 35) && ok;
    ok = WriteHullTexture(dir + "branch2.dds", 70, 120, 40) && ok;
    return ok;
}

bool SaveIcebergMeshes(const std::string& folder)
{
    const std::string dir = folder + "/ENVIRONMENTS/ICEBERGS/Ice/";
    XMesh iceberg = MakeIceberg();
    bool ok = Save(iceberg, folder, "ENVIRONMENTS/ICEBERGS/Ice/iceberg.vq");
    ok = WriteHullTexture(dir + "ice.dds", 170, 210, 235) && ok;
    ok = WriteHullTexture(dir + "snow.dds", 245, 250, 255) && ok;
    ok = WriteHullTexture(dir + "nmap.dds", 128, 128, 255) && ok;
    return ok;
}

bool SaveIslandMeshes(const std::string& folder)
{
    const std::string dir = folder + "/ENVIRONMENTS/ISLANDS/Rock/";
    XMesh island = MakeIsland();
    struct Layer {
        const char* pszFile;
        uint8_t r, g, b;
    };
    // Grass, rock, sand and the sea floor's silt; the blend map, two flat
    // normal maps and the tree map (blue: firs, green: broadleaves).
    static const Layer kLayers[] = {{"layer1.dds", 70, 120, 50},  {"layer2.dds", 120, 110, 100},
                                    {"layer3.dds", 200, 180, 130}, {"layer4.dds", 90, 80, 60},
                                    {"blend.dds", 255, 0, 0},      {"nmap.dds", 128, 128, 255},
                                    {"nmap1.dds", 128, 128, 255},  {"trees.dds", 20, 160, 200}};
    bool ok = Save(island, folder, "ENVIRONMENTS/ISLANDS/Rock/rock.vq");
    for (const Layer& layer : kLayers)
        ok = WriteHullTexture(dir + layer.pszFile, layer.r, layer.g, layer.b) && ok;
    return ok;
}
