#include "BuoyMesh.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

namespace {

// A waypoint buoy a quarter of a unit wide and a unit tall from its
// waterline, a cap on a post; the route shows it four times as large.
XMesh MakeBuoy()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder body(*level.m_aSubsets.AddNew(), "buoy", "buoy", "lit", "buy.dds");
    body.AddBox({-0.25f, -0.2f, -0.25f}, {0.25f, 0.3f, 0.25f});
    body.AddBox({-0.06f, 0.3f, -0.06f}, {0.06f, 1.0f, 0.06f});
    body.AddBox({-0.15f, 1.0f, -0.15f}, {0.15f, 1.15f, 0.15f});
    FinishMesh(mesh, nullptr, 0);
    return mesh;
}

} // namespace

bool SaveBuoyMesh(const std::string& folder)
{
    XMesh buoy = MakeBuoy();
    return Save(buoy, folder, "GUI/buy.vq") && WriteHullTexture(folder + "/GUI/buy.dds", 240, 110, 20);
}
