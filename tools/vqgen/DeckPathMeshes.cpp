#include "DeckPathMeshes.h"

#include "MeshParts.h"

#include <vector>

namespace {

// One walking point: its kind text (empty for a plain point), where it
// stands with its direction turned about the vertical (0: +z), and the
// points it leads to. Links are one-way; a two-way passage lists both ends.
struct DeckPoint {
    const char* pszName;
    const char* pszKind;
    float3 vcAt;
    float fYaw;
    std::vector<const char*> links;
};

// Every point is a top-level node, so the mesh holds no node a person could
// be sent to that is not a walking point.
XMesh MakeDeckPaths(const std::vector<DeckPoint>& points)
{
    XMesh mesh;
    std::vector<std::pair<const char*, float4x3>> pose;
    AABB bounds = AABB::Empty();
    for (const DeckPoint& point : points) {
        AddNode(mesh.m_Hierarchy, point.pszName);
        pose.emplace_back(point.pszName, Turned(point.vcAt, point.fYaw));
        bounds.AddPoint(point.vcAt);
        XWaypoint& waypoint = *mesh.m_aWaypoints.AddNew();
        waypoint.m_sName = point.pszName;
        waypoint.m_sType = point.pszKind;
        for (const char* pszLink : point.links)
            waypoint.m_aLinks.Add(StringA(pszLink));
    }
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f, pose);
    mesh.m_Bounds = bounds;
    return mesh;
}

// The torpedo boat (deck at 1 m): walkways either side of the wheelhouse
// and the tubes, the wheelhouse entered aft through its door, the
// companionway to the crew's quarters just inside it (a door, then stairs
// down), the helm inside, the ladder up the radar mast to the lookout, the
// fore hatch, the searchlight forward and a diving rail on each beam.
const std::vector<DeckPoint> kElcoDeck = {
    {"deck_stern", "", {0.0f, 1.0f, -10.5f}, 0.0f, {"deck_aft"}},
    {"deck_aft", "", {0.0f, 1.0f, -7.5f}, 0.0f, {"deck_stern", "deck_port_aft", "deck_stbd_aft"}},
    {"deck_port_aft", "", {-1.6f, 1.0f, -4.0f}, 0.0f, {"deck_aft", "deck_port_mid", "wheelhouse_door_out"}},
    {"deck_stbd_aft", "", {1.6f, 1.0f, -4.0f}, 0.0f, {"deck_aft", "deck_stbd_mid", "wheelhouse_door_out"}},
    {"wheelhouse_door_out", "DOOR", {0.0f, 1.0f, -1.5f}, 0.0f,
     {"deck_port_aft", "deck_stbd_aft", "wheelhouse_door_in"}},
    {"wheelhouse_door_in", "DOOR", {0.0f, 1.0f, -0.7f}, 0.0f, {"wheelhouse_door_out", "helm_post", "quarters_door"}},
    {"helm_post", "", {0.0f, 1.0f, 1.9f}, 0.0f, {"wheelhouse_door_in"}},
    {"quarters_door", "DOOR", {-0.8f, 1.0f, -0.5f}, 0.0f, {"wheelhouse_door_in", "quarters_stairs_top"}},
    {"quarters_stairs_top", "STAIRS", {-0.8f, 1.0f, 0.2f}, 0.0f, {"quarters_door", "quarters_stairs_bottom"}},
    {"quarters_stairs_bottom", "STAIRS", {-0.8f, -0.6f, 1.8f}, 0.0f, {"quarters_stairs_top", "quarters"}},
    {"quarters", "", {-0.5f, -0.6f, 3.0f}, 0.0f, {"quarters_stairs_bottom"}},
    {"deck_port_mid", "", {-1.6f, 1.0f, 1.0f}, 0.0f, {"deck_port_aft", "deck_fore", "dive_rail_port"}},
    {"deck_stbd_mid", "", {1.6f, 1.0f, 1.0f}, 0.0f,
     {"deck_stbd_aft", "deck_fore", "dive_rail_stbd", "mast_ladder_foot"}},
    {"dive_rail_port", "DIVERAIL", {-2.7f, 1.0f, 2.5f}, -90.0f, {"deck_port_mid", "dive_port"}},
    {"dive_port", "DIVE", {-3.4f, 0.8f, 2.5f}, -90.0f, {}},
    {"dive_rail_stbd", "DIVERAIL", {2.7f, 1.0f, 2.5f}, 90.0f, {"deck_stbd_mid", "dive_stbd"}},
    {"dive_stbd", "DIVE", {3.4f, 0.8f, 2.5f}, 90.0f, {}},
    {"mast_ladder_foot", "LADDER", {1.5f, 1.0f, 1.0f}, -90.0f, {"deck_stbd_mid", "mast_ladder_head"}},
    {"mast_ladder_head", "LADDER", {1.5f, 4.0f, 1.0f}, -90.0f, {"mast_ladder_foot", "lookout"}},
    {"lookout", "", {0.6f, 4.0f, 1.2f}, 0.0f, {"mast_ladder_head"}},
    {"deck_fore", "", {0.0f, 1.0f, 5.0f}, 0.0f,
     {"deck_port_mid", "deck_stbd_mid", "searchlight_post", "fore_hatch_deck", "deck_bow"}},
    {"searchlight_post", "", {0.0f, 1.0f, 4.6f}, 0.0f, {"deck_fore"}},
    {"fore_hatch_deck", "HATCH", {0.0f, 1.0f, 6.5f}, 180.0f, {"deck_fore", "fore_hatch_below", "deck_bow"}},
    {"fore_hatch_below", "HATCH", {0.0f, -0.4f, 6.5f}, 0.0f, {"fore_hatch_deck"}},
    {"deck_bow", "", {0.0f, 1.0f, 9.5f}, 0.0f, {"deck_fore", "fore_hatch_deck"}},
};

// The transport (deck at 4 m, its weld at z = -5): walkways along both
// sides meeting at bow and stern and at the weld, the bridge house entered
// by a door on each side, the stairs up to the bridge that cross the weld,
// the fore cargo hatch with a cover on each side of its coaming, the engine
// room door aft, a ladder up the foremast and two diving rails on each beam,
// one either side of the weld: whichever half is left, its people find a way
// over the side.
const std::vector<DeckPoint> kTransportDeck = {
    {"deck_bow", "", {0.0f, 4.0f, 40.0f}, 0.0f, {"deck_fore_port", "deck_fore_stbd", "mast_ladder_foot"}},
    {"mast_ladder_foot", "LADDER", {0.0f, 4.0f, 30.0f}, 0.0f, {"deck_bow", "mast_ladder_head"}},
    {"mast_ladder_head", "LADDER", {0.0f, 16.0f, 30.0f}, 0.0f, {"mast_ladder_foot"}},
    {"deck_fore_port", "", {-6.0f, 4.0f, 24.0f}, 0.0f, {"deck_bow", "deck_mid_port", "cargo_hatch_port"}},
    {"deck_fore_stbd", "", {6.0f, 4.0f, 24.0f}, 0.0f, {"deck_bow", "deck_mid_stbd", "cargo_hatch_stbd"}},
    {"cargo_hatch_port", "HATCH", {-2.5f, 4.0f, 24.0f}, 90.0f, {"deck_fore_port"}},
    {"cargo_hatch_stbd", "HATCH", {2.5f, 4.0f, 24.0f}, -90.0f, {"deck_fore_stbd"}},
    {"deck_mid_port", "", {-6.0f, 4.0f, 10.0f}, 0.0f, {"deck_fore_port", "deck_weld_port", "dive_rail_fore_port"}},
    {"deck_mid_stbd", "", {6.0f, 4.0f, 10.0f}, 0.0f, {"deck_fore_stbd", "deck_weld_stbd", "dive_rail_fore_stbd"}},
    {"house_door_port_out", "DOOR", {-5.5f, 4.0f, 0.0f}, 90.0f, {"deck_weld_port", "house_door_port_in"}},
    {"house_door_port_in", "DOOR", {-4.5f, 4.0f, 0.0f}, 90.0f, {"house_door_port_out", "house_hall"}},
    {"house_door_stbd_out", "DOOR", {5.5f, 4.0f, 0.0f}, -90.0f, {"deck_weld_stbd", "house_door_stbd_in"}},
    {"house_door_stbd_in", "DOOR", {4.5f, 4.0f, 0.0f}, -90.0f, {"house_door_stbd_out", "house_hall"}},
    {"house_hall", "", {0.0f, 4.0f, 0.0f}, 0.0f,
     {"house_door_port_in", "house_door_stbd_in", "bridge_stairs_low"}},
    {"bridge_stairs_low", "STAIRS", {1.0f, 4.0f, -3.0f}, 180.0f, {"house_hall", "bridge_stairs_high"}},
    {"bridge_stairs_high", "STAIRS", {1.0f, 10.0f, -7.0f}, 180.0f, {"bridge_stairs_low", "bridge"}},
    {"bridge", "", {0.0f, 10.0f, -6.0f}, 0.0f, {"bridge_stairs_high"}},
    {"deck_weld_port", "", {-6.0f, 4.0f, -5.0f}, 0.0f,
     {"deck_mid_port", "house_door_port_out", "deck_aft_port", "dive_rail_port"}},
    {"deck_weld_stbd", "", {6.0f, 4.0f, -5.0f}, 0.0f,
     {"deck_mid_stbd", "house_door_stbd_out", "deck_aft_stbd", "dive_rail_stbd"}},
    {"dive_rail_port", "DIVERAIL", {-6.8f, 4.0f, -12.0f}, -90.0f, {"deck_weld_port", "deck_aft_port", "dive_port"}},
    {"dive_port", "DIVE", {-7.6f, 3.5f, -12.0f}, -90.0f, {}},
    {"dive_rail_stbd", "DIVERAIL", {6.8f, 4.0f, -12.0f}, 90.0f, {"deck_weld_stbd", "deck_aft_stbd", "dive_stbd"}},
    {"dive_stbd", "DIVE", {7.6f, 3.5f, -12.0f}, 90.0f, {}},
    {"deck_aft_port", "", {-6.0f, 4.0f, -20.0f}, 0.0f, {"deck_weld_port", "dive_rail_port", "deck_stern"}},
    {"deck_aft_stbd", "", {6.0f, 4.0f, -20.0f}, 0.0f, {"deck_weld_stbd", "dive_rail_stbd", "deck_stern"}},
    {"deck_stern", "", {0.0f, 4.0f, -40.0f}, 0.0f, {"deck_aft_port", "deck_aft_stbd", "engine_door"}},
    {"engine_door", "DOOR", {0.0f, 4.0f, -33.5f}, 180.0f, {"deck_stern"}},
    {"dive_rail_fore_port", "DIVERAIL", {-6.8f, 4.0f, 16.0f}, -90.0f, {"deck_mid_port", "dive_fore_port"}},
    {"dive_fore_port", "DIVE", {-7.6f, 3.5f, 16.0f}, -90.0f, {}},
    {"dive_rail_fore_stbd", "DIVERAIL", {6.8f, 4.0f, 16.0f}, 90.0f, {"deck_mid_stbd", "dive_fore_stbd"}},
    {"dive_fore_stbd", "DIVE", {7.6f, 3.5f, 16.0f}, 90.0f, {}},
};

} // namespace

bool SaveDeckPathMeshes(const std::string& folder)
{
    XMesh elco = MakeDeckPaths(kElcoDeck);
    XMesh transport = MakeDeckPaths(kTransportDeck);
    return Save(elco, folder, "NAVALS/Elco/paths.vq") && Save(transport, folder, "NAVALS/Transport/paths.vq");
}
