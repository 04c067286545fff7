#include "GroupMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <utility>
#include <vector>

namespace {

using NodePose = std::pair<const char*, float4x3>;

constexpr float kDegrees = 3.14159265f / 180.0f;

// Rolled about the forward axis (z).
float4x3 Rolled(const float3& position, float fDegrees)
{
    return float4x3(MatrixRotationZ3x3(fDegrees * kDegrees), position);
}

// One part: a single solid on its own node.
XMesh MakePart(const char* pszName, const char* pszTexture, const float3& lo, const float3& hi)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder part(*level.m_aSubsets.AddNew(), pszName, "hull", "lit", pszTexture);
    part.AddBox(lo, hi);
    FinishMesh(mesh, nullptr, 0);
    return mesh;
}

// Nodes under a root at the identity; their bind pose is animation 0.
void AddNodes(XMesh& mesh, const char* pszRoot, const std::vector<NodePose>& nodes)
{
    XHierarchy& root = AddNode(mesh.m_Hierarchy, pszRoot);
    std::vector<NodePose> pose = {{pszRoot, float4x3::Identity()}};
    for (const NodePose& node : nodes) {
        AddNode(root, node.first);
        pose.push_back(node);
    }
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f, pose);
}

// A gull flying along +z: a body and two wings hinged at its shoulders,
// beating from 40 degrees up to 30 down and back over one cycle.
XMesh MakeGull()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder body(*level.m_aSubsets.AddNew(), "body", "body", "lit", "gull.dds");
    body.AddBox({-0.08f, -0.07f, -0.3f}, {0.08f, 0.07f, 0.3f});
    SubsetBuilder left(*level.m_aSubsets.AddNew(), "wing_l", "wing_l", "lit", "gull.dds");
    left.AddBox({-0.7f, -0.01f, -0.12f}, {0.0f, 0.01f, 0.12f});
    SubsetBuilder right(*level.m_aSubsets.AddNew(), "wing_r", "wing_r", "lit", "gull.dds");
    right.AddBox({0.0f, -0.01f, -0.12f}, {0.7f, 0.01f, 0.12f});
    const float3 vcLeft{-0.08f, 0.03f, 0.05f}, vcRight{0.08f, 0.03f, 0.05f};
    AddNodes(mesh, "gull",
             {{"body", float4x3::Identity()}, {"wing_l", Rolled(vcLeft, 0.0f)}, {"wing_r", Rolled(vcRight, 0.0f)}});
    XAnimation& beat = AddAnimation(mesh, "flap");
    for (const auto& [fTime, fUp] : {std::pair{0.0f, 40.0f}, std::pair{0.5f, -30.0f}, std::pair{1.0f, 40.0f}})
        AddAnimationKey(beat, fTime, {{"wing_l", Rolled(vcLeft, -fUp)}, {"wing_r", Rolled(vcRight, fUp)}});
    SetBounds(mesh);
    return mesh;
}

// A dolphin 2 m long swimming along -z, its tail at +z beating up and down:
// level at a quarter and three quarters of the cycle.
XMesh MakeDolphin()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder body(*level.m_aSubsets.AddNew(), "body", "body", "lit", "dolphin.dds");
    body.AddBox({-0.22f, -0.25f, -1.0f}, {0.22f, 0.25f, 0.6f});
    body.AddBox({-0.03f, 0.25f, -0.2f}, {0.03f, 0.5f, 0.1f});
    SubsetBuilder tail(*level.m_aSubsets.AddNew(), "tail", "tail", "lit", "dolphin.dds");
    tail.AddBox({-0.35f, -0.03f, 0.0f}, {0.35f, 0.03f, 0.4f});
    const float3 vcTail{0.0f, 0.0f, 0.6f};
    AddNodes(mesh, "dolphin", {{"body", float4x3::Identity()}, {"tail", Placed(vcTail)}});
    XAnimation& beat = AddAnimation(mesh, "swim");
    for (const auto& [fTime, fPitch] : {std::pair{0.0f, -25.0f}, std::pair{0.25f, 0.0f}, std::pair{0.5f, 25.0f},
                                        std::pair{0.75f, 0.0f}, std::pair{1.0f, -25.0f}})
        AddAnimationKey(beat, fTime, {{"tail", Placed(vcTail, fPitch)}});
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveGroupMeshes(const std::string& folder)
{
    XMesh barrel = MakePart("barrel", "barrel.dds", {-0.3f, -0.45f, -0.3f}, {0.3f, 0.45f, 0.3f});
    XMesh box = MakePart("box", "crate.dds", {-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f});
    XMesh gull = MakeGull();
    XMesh dolphin = MakeDolphin();
    return Save(barrel, folder, "GROUPS/barrel_part.vq") && Save(box, folder, "GROUPS/box_part.vq") &&
           Save(gull, folder, "GROUPS/gull.vq") && Save(dolphin, folder, "GROUPS/dolphin.vq") &&
           WriteHullTexture(folder + "/GROUPS/barrel.dds", 90, 70, 60) &&
           WriteHullTexture(folder + "/GROUPS/crate.dds", 150, 110, 70) &&
           WriteHullTexture(folder + "/GROUPS/gull.dds", 230, 230, 225) &&
           WriteHullTexture(folder + "/GROUPS/dolphin.dds", 110, 120, 135);
}
