#include "AmbientMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

namespace {

// A crate 1.2 x 0.8 x 0.9 and a loose plank beside it: two subsets of the
// clone effect, so each is replicated for its many pieces.
XMesh MakeGarbage()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder crate(*level.m_aSubsets.AddNew(), "crate", "hull", "garbage", "wood.dds");
    crate.AddBox({-0.6f, -0.4f, -0.45f}, {0.6f, 0.4f, 0.45f});
    SubsetBuilder plank(*level.m_aSubsets.AddNew(), "plank", "hull", "garbage", "wood.dds");
    plank.AddBox({-1.4f, -0.05f, 0.6f}, {1.4f, 0.05f, 0.9f});
    FinishMesh(mesh, nullptr, 0);
    return mesh;
}

// A splinter of board, 0.5 long.
XMesh MakeSplinter()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder splinter(*level.m_aSubsets.AddNew(), "splinter", "hull", "lit", "wood.dds");
    splinter.AddBox({-0.25f, -0.03f, -0.06f}, {0.25f, 0.03f, 0.06f});
    FinishMesh(mesh, nullptr, 0);
    return mesh;
}

} // namespace

bool SaveAmbientMeshes(const std::string& folder)
{
    XMesh garbage = MakeGarbage();
    XMesh splinter = MakeSplinter();
    return Save(garbage, folder, "OBJECTS/ambient/garbage.vq") && Save(splinter, folder, "OBJECTS/ambient/splinter.vq") &&
           WriteHullTexture(folder + "/OBJECTS/ambient/wood.dds", 150, 110, 70);
}
