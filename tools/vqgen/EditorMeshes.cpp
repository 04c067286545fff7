/*
 * Builds two small crate meshes from boxes and writes them beside the one texture they share. Each
 * mesh is filled in the same order: level and subsets, node hierarchy, animations, bounds. Subsets
 * and animation keys name their nodes by string, so a renamed node must be changed in all three
 * places.
 */
#include "EditorMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <utility>

namespace {

XMesh MakeSample()
{
    XMesh mesh;
    XLevel& main = AddMainLevel(mesh);
    SubsetBuilder box(*main.m_aSubsets.AddNew(), "box", "body", "lit", "crate.dds");
    box.AddBox({-1.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    SubsetBuilder lid(*main.m_aSubsets.AddNew(), "lid", "lid", "lit", "crate.dds");
    // Modelled about the lid's own node, whose pose lifts it by 1.0 onto the box, so it spans 1.0
    // to 1.2.
    lid.AddBox({-1.0f, 0.0f, -1.0f}, {1.0f, 0.2f, 1.0f});
    SubsetBuilder handle(*main.m_aSubsets.AddNew(), "", "body", "lit", "crate.dds");
    handle.AddBox({1.0f, 0.4f, -0.2f}, {1.2f, 0.6f, 0.2f});
    XLevel& low = *mesh.m_aLevels.AddNew();
    low.m_sName = "LOW";
    XLodInfo& lod = *low.m_aLods.AddNew();
    lod.m_sName = "Default";
    lod.m_sTarget = "LOW";
    lod.m_fDistance = 0.5f;
    SubsetBuilder lowBox(*low.m_aSubsets.AddNew(), "box_low", "body", "lit", "crate.dds");
    // One box 1.2 high stands in for the body and the closed lid together.
    lowBox.AddBox({-1.0f, 0.0f, -1.0f}, {1.0f, 1.2f, 1.0f});
    AddNode(AddNode(mesh.m_Hierarchy, "body"), "lid");
    const float4x3 body = Placed({0.0f, 0.0f, 0.0f});
    const float4x3 closed = Placed({0.0f, 1.0f, 0.0f});
    AddAnimationKey(AddAnimation(mesh, "Default"), 0.0f, {{"body", body}, {"lid", closed}});
    XAnimation& open = AddAnimation(mesh, "open");
    AddAnimationKey(open, 0.0f, {{"body", body}, {"lid", closed}});
    // The lid tilts 60 degrees about its node's origin, the middle of its underside, not an edge.
    AddAnimationKey(open, 1.0f, {{"body", body}, {"lid", Placed({0.0f, 1.0f, 0.0f}, -60.0f)}});
    SetBounds(mesh);
    return mesh;
}

// Shares the names "body" and "Default" with the sample, while its subset, "antenna" and "wave"
// are new beside it.
XMesh MakeExtra()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    level.m_sName = "EXTRA";
    SubsetBuilder box(*level.m_aSubsets.AddNew(), "extra_box", "body", "lit", "crate.dds");
    box.AddBox({-0.5f, 0.0f, -0.5f}, {0.5f, 0.5f, 0.5f});
    XHierarchy& body = AddNode(mesh.m_Hierarchy, "body");
    AddNode(body, "antenna");
    const float4x3 base = Placed({0.0f, 0.0f, 0.0f});
    AddAnimationKey(AddAnimation(mesh, "Default"), 0.0f,
                    {{"body", base}, {"antenna", Placed({0.0f, 0.5f, 0.0f})}});
    XAnimation& wave = AddAnimation(mesh, "wave");
    // Only the antenna is keyed here; "Default" alone poses the body.
    AddAnimationKey(wave, 0.0f, {{"antenna", Placed({0.0f, 0.5f, 0.0f})}});
    AddAnimationKey(wave, 0.5f, {{"antenna", Placed({0.0f, 0.5f, 0.0f}, 30.0f)}});
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveEditorMeshes(const std::string& folder)
{
    XMesh sample = MakeSample();
    XMesh extra = MakeExtra();
    // The first failure skips the remaining writes, and files already saved stay.
    return Save(sample, folder, "OBJECTS/editor/sample.vq") && Save(extra, folder, "OBJECTS/editor/extra.vq") &&
           WriteHullTexture(folder + "/OBJECTS/editor/crate.dds", 150, 110, 60);
}
