#include "FittingMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <cmath>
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

// A lid hinged at its aft edge over a gun port: "open" swings it up by 100
// degrees over one second.
XMesh MakeGunHatch()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder lid(*level.m_aSubsets.AddNew(), "lid", "lid", "lit", "deck.dds");
    lid.AddBox({-1.2f, 0.0f, 0.0f}, {1.2f, 0.25f, 2.4f});
    AddRootWithNodes(mesh, "lid", {});
    XAnimation& open = AddAnimation(mesh, "open");
    AddAnimationKey(open, 0.0f, {{"lid", float4x3::Identity()}});
    AddAnimationKey(open, 0.5f, {{"lid", Placed({}, -50.0f)}});
    AddAnimationKey(open, 1.0f, {{"lid", Placed({}, -100.0f)}});
    SetBounds(mesh);
    return mesh;
}

// A 7 m lifeboat with a rope eye at each end, where it hangs from its davits.
XMesh MakeLifeboat()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder hull(*level.m_aSubsets.AddNew(), "boat", "boat", "lit", "deck.dds");
    hull.AddWedge({-1.0f, -0.5f, -3.0f}, {1.0f, 0.5f, 2.5f});
    hull.AddBow({-1.0f, -0.5f, 2.5f}, {1.0f, 0.5f, 3.5f});
    AddRootWithNodes(mesh, "boat", {{"rope_bow", Placed({0.0f, 0.5f, 3.0f})},
                                    {"rope_stern", Placed({0.0f, 0.5f, -3.0f})}});
    SetBounds(mesh);
    return mesh;
}

// A range finder: a pedestal carrying a 3 m bar across the ship.
XMesh MakeRangeFinder()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder finder(*level.m_aSubsets.AddNew(), "finder", "finder", "lit", "hull.dds");
    finder.AddBox({-0.3f, 0.0f, -0.3f}, {0.3f, 0.8f, 0.3f});
    finder.AddBox({-1.5f, 0.8f, -0.2f}, {1.5f, 1.2f, 0.2f});
    AddRootWithNodes(mesh, "finder", {});
    SetBounds(mesh);
    return mesh;
}

// A cup anemometer on a mast: "spin" turns the cups a full circle a second.
XMesh MakeAnemometer()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder mast(*level.m_aSubsets.AddNew(), "mast", "mast", "lit", "hull.dds");
    mast.AddBox({-0.05f, 0.0f, -0.05f}, {0.05f, 2.0f, 0.05f});
    SubsetBuilder cups(*level.m_aSubsets.AddNew(), "cups", "cups", "lit", "deck.dds");
    cups.AddBox({-0.6f, -0.04f, -0.04f}, {0.6f, 0.04f, 0.04f});
    cups.AddBox({-0.04f, -0.04f, -0.6f}, {0.04f, 0.04f, 0.6f});
    XHierarchy& mastNode = AddNode(mesh.m_Hierarchy, "mast");
    AddNode(mastNode, "cups");
    const float4x3 top = Placed({0.0f, 2.0f, 0.0f});
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f,
               std::vector<NodePose>{{"mast", float4x3::Identity()}, {"cups", top}});
    XAnimation& spin = AddAnimation(mesh, "spin");
    for (int i = 0; i <= 4; ++i)
        AddAnimationKey(spin, 0.25f * float(i), {{"cups", Turned({0.0f, 2.0f, 0.0f}, 90.0f * float(i))}});
    SetBounds(mesh);
    return mesh;
}

// A smoke generator: a drum on the stern with its sprayer nozzle; "work"
// shakes the nozzle a little.
XMesh MakeSmokeGenerator()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder drum(*level.m_aSubsets.AddNew(), "drum", "drum", "lit", "hull.dds");
    drum.AddBox({-0.6f, 0.0f, -0.6f}, {0.6f, 1.4f, 0.6f});
    drum.AddBox({-0.1f, 1.4f, -0.1f}, {0.1f, 1.8f, 0.1f});
    XHierarchy& drumNode = AddNode(mesh.m_Hierarchy, "drum");
    AddNode(drumNode, "sprayer");
    const float4x3 nozzle = Placed({0.0f, 1.8f, 0.0f});
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f,
               std::vector<NodePose>{{"drum", float4x3::Identity()}, {"sprayer", nozzle}});
    XAnimation& work = AddAnimation(mesh, "work");
    AddAnimationKey(work, 0.0f, {{"sprayer", nozzle}});
    AddAnimationKey(work, 0.5f, {{"sprayer", Placed({0.0f, 1.85f, 0.0f})}});
    AddAnimationKey(work, 1.0f, {{"sprayer", nozzle}});
    SetBounds(mesh);
    return mesh;
}

// The torpedo boat's wheelhouse from inside: floor, walls and a console with
// the radar set's place and the eye of the one who looks at it.
XMesh MakeCockpit()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder room(*level.m_aSubsets.AddNew(), "room", "room", "lit", "deck.dds");
    room.AddBox({-1.2f, -0.05f, -2.2f}, {1.2f, 0.0f, 2.2f});
    room.AddBox({-1.2f, 0.0f, 2.1f}, {1.2f, 1.4f, 2.2f});
    room.AddBox({-1.2f, 0.0f, -2.2f}, {-1.1f, 1.4f, 2.2f});
    room.AddBox({1.1f, 0.0f, -2.2f}, {1.2f, 1.4f, 2.2f});
    room.AddBox({-1.0f, 0.0f, 1.5f}, {1.0f, 0.8f, 2.1f});
    AddRootWithNodes(mesh, "room", {{"ln_camera", Placed({0.0f, 1.2f, -0.5f})},
                                    {"radar_place", Placed({0.5f, 0.8f, 1.8f})}});
    SetBounds(mesh);
    return mesh;
}

// The radar set: a cabinet whose round screen faces aft, the screen's centre
// at "screen" and the viewer's eye at "ln_camera" in front of it.
XMesh MakeRadarSet()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder cabinet(*level.m_aSubsets.AddNew(), "cabinet", "set", "lit", "hull.dds");
    cabinet.AddBox({-0.25f, 0.0f, -0.2f}, {0.25f, 0.5f, 0.2f});
    // The screen stands upright facing aft: the marks are laid in its x, z
    // plane, its z (ahead) pointing up, its y out at the viewer.
    AddRootWithNodes(mesh, "set", {{"screen", float4x3({1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0.0f, 0.3f, -0.21f})},
                                   {"ln_camera", Placed({0.0f, 0.3f, -0.7f})}});
    SetBounds(mesh);
    return mesh;
}

// An aircraft catapult: a turntable whose "rotate" turns it a full circle
// (a quarter is 90 degrees to the left), and a 12 m rail along which
// "shoot" runs the carriage's "tip" from its aft end to its fore end.
XMesh MakeCatapult()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder rail(*level.m_aSubsets.AddNew(), "rail", "turntable", "lit", "hull.dds");
    rail.AddBox({-0.4f, 0.0f, -6.5f}, {0.4f, 0.6f, 6.5f});
    XHierarchy& table = AddNode(mesh.m_Hierarchy, "turntable");
    AddNode(table, "tip");
    const float4x3 aft = Placed({0.0f, 0.8f, -6.0f});
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f,
               std::vector<NodePose>{{"turntable", float4x3::Identity()}, {"tip", aft}});
    XAnimation& rotate = AddAnimation(mesh, "rotate");
    for (int i = 0; i <= 4; ++i)
        AddAnimationKey(rotate, 0.25f * float(i), {{"turntable", Turned({}, -90.0f * float(i))}});
    XAnimation& shoot = AddAnimation(mesh, "shoot");
    AddAnimationKey(shoot, 0.0f, {{"tip", aft}});
    AddAnimationKey(shoot, 1.0f, {{"tip", Placed({0.0f, 0.8f, 6.0f})}});
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveFittingMeshes(const std::string& folder)
{
    XMesh hatch = MakeGunHatch();
    XMesh boat = MakeLifeboat();
    XMesh finder = MakeRangeFinder();
    XMesh anemometer = MakeAnemometer();
    XMesh smoke = MakeSmokeGenerator();
    XMesh cockpit = MakeCockpit();
    XMesh radar = MakeRadarSet();
    XMesh catapult = MakeCatapult();
    return Save(hatch, folder, "NAVALS/Transport/hatch.vq") && Save(boat, folder, "NAVALS/Transport/boat.vq") &&
           Save(finder, folder, "NAVALS/Transport/range_finder.vq") &&
           Save(anemometer, folder, "NAVALS/Transport/anemometer.vq") &&
           Save(smoke, folder, "NAVALS/Transport/smoke_generator.vq") &&
           Save(cockpit, folder, "NAVALS/Elco/cockpit.vq") && Save(radar, folder, "NAVALS/Elco/radar_set.vq") &&
           Save(catapult, folder, "NAVALS/Transport/catapult.vq") &&
           WriteHullTexture(folder + "/NAVALS/Elco/mark_naval.dds", 60, 250, 90) &&
           WriteHullTexture(folder + "/NAVALS/Elco/mark_land.dds", 250, 200, 60) &&
           WriteHullTexture(folder + "/NAVALS/Elco/radar_sweep.dds", 30, 160, 60);
}
