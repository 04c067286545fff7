#include "BaseMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <utility>
#include <vector>

namespace {

using NodePose = std::pair<const char*, float4x3>;

// Nodes under a root node at the identity, their bind pose as "Default".
void AddRootWithNodes(XMesh& mesh, const char* pszRoot, const std::vector<NodePose>& nodes)
{
    XHierarchy& root = AddNode(mesh.m_Hierarchy, pszRoot);
    std::vector<NodePose> pose = {{pszRoot, float4x3::Identity()}};
    for (const NodePose& node : nodes) {
        AddNode(root, node.first);
        pose.push_back(node);
    }
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f, pose);
}

// A 30 m bunker on the rock's flat top (40 over the sea) and the gun pit
// before it, where the gun stands at "ln_gun".
XMesh MakeMain()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder body(*level.m_aSubsets.AddNew(), "bunker", "base", "lit", "concrete.dds");
    body.AddBox({-15.0f, 40.0f, -10.0f}, {15.0f, 46.0f, 10.0f});
    body.AddBox({-4.0f, 40.0f, 12.0f}, {4.0f, 41.0f, 20.0f});
    AddRootWithNodes(mesh, "base", {{"ln_gun", Placed({0.0f, 41.0f, 16.0f})}});
    SetBounds(mesh);
    return mesh;
}

// A chimney on the bunker's roof; its smoke rises from "smoke".
XMesh MakeDecor()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder chimney(*level.m_aSubsets.AddNew(), "chimney", "decor", "lit", "concrete.dds");
    chimney.AddBox({8.0f, 46.0f, -2.0f}, {10.0f, 54.0f, 0.0f});
    AddRootWithNodes(mesh, "decor", {{"smoke", Placed({9.0f, 54.0f, -1.0f})}});
    SetBounds(mesh);
    return mesh;
}

// Where the damageable parts stand: the depot and the store either side of
// the bunker, 2 m boxes round their nodes; the flag pole on the roof.
XMesh MakeLocations()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder pads(*level.m_aSubsets.AddNew(), "pads", "locations", "lit", "concrete.dds");
    pads.AddBox({-26.0f, 40.0f, -4.0f}, {-18.0f, 40.5f, 4.0f});
    pads.AddBox({18.0f, 40.0f, -4.0f}, {26.0f, 40.5f, 4.0f});
    AddRootWithNodes(mesh, "locations", {{"ln_depot", Placed({-22.0f, 42.0f, 0.0f})},
                                         {"ln_store", Placed({22.0f, 42.0f, 0.0f})},
                                         {"ln_flag", Placed({-12.0f, 46.0f, -8.0f})}});
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveBaseMeshes(const std::string& folder)
{
    const std::string dir = "ENVIRONMENTS/ISLANDS/Rock/";
    bool ok = WriteHullTexture(folder + "/" + dir + "concrete.dds", 140, 138, 130);
    XMesh main = MakeMain();
    XMesh decor = MakeDecor();
    XMesh locations = MakeLocations();
    ok = Save(main, folder, (dir + "base_main.vq").c_str()) && ok;
    ok = Save(decor, folder, (dir + "base_decor.vq").c_str()) && ok;
    ok = Save(locations, folder, (dir + "base_locations.vq").c_str()) && ok;
    return ok;
}
