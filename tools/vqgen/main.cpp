// Writes the generated meshes of the game data with the engine's own mesh
// writer: the torpedo boat's hull and the target transport's hull, each a
// "MAIN" level of simple solids, a node tree with its locators and a
// "Default" animation holding the nodes' bind pose; the particle meshes and
// sprite textures; the animated samples: a torpedo tube that fires, a
// turret that elevates and leans, and a flag that waves by blend shapes; and
// the spring objects' cloth flag (its texture is the springs' tricolour);
// and the people's shared bodies; the seaplane's parts; the walk graphs of the decks.
#include "AircraftMeshes.h"
#include "AmbientMeshes.h"
#include "AnimalMeshes.h"
#include "ArmamentMeshes.h"
#include "BuoyMesh.h"
#include "GroupMeshes.h"
#include "BaseMeshes.h"
#include "BridgeMeshes.h"
#include "DeckPathMeshes.h"
#include "EditorMeshes.h"
#include "EnemyVesselMeshes.h"
#include "FittingMeshes.h"
#include "HumanMeshes.h"
#include "IslandMeshes.h"
#include "LandDressing.h"
#include "LandMeshes.h"
#include "MapMeshes.h"
#include "SearchlightMeshes.h"
#include "MeshParts.h"
#include "SubmarineMeshes.h"
#include "SubsetBuilder.h"

#include "scene/CCollisionSurface.h"
#include "scene/XMesh.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/os/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

namespace {

// An 80-foot torpedo boat: a V-section hull 24 m long and 6 m wide with its
// bow, a cabin and two torpedo tubes on deck.
XMesh MakeTorpedoBoat()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder hull(*level.m_aSubsets.AddNew(), "hull", "hull", "lit", "hull.dds");
    hull.AddWedge({-3.0f, -1.2f, -12.0f}, {3.0f, 1.0f, 6.0f});
    hull.AddBow({-3.0f, -1.2f, 6.0f}, {3.0f, 1.0f, 12.0f});
    SubsetBuilder deck(*level.m_aSubsets.AddNew(), "cabin", "hull", "lit", "deck.dds");
    deck.AddBox({-1.2f, 1.0f, -1.0f}, {1.2f, 2.4f, 3.5f});
    deck.AddBox({-2.6f, 1.0f, -6.0f}, {-2.0f, 1.5f, 0.5f});
    deck.AddBox({2.0f, 1.0f, -6.0f}, {2.6f, 1.5f, 0.5f});
    static const Locator kLocators[] = {
        {"camera", {0.0f, 4.0f, -16.0f}},
        {"torpedo_tube_1", {-2.3f, 1.25f, 0.5f}},
        {"torpedo_tube_2", {2.3f, 1.25f, 0.5f}},
        {"foam", {0.0f, 0.0f, 11.5f}},
        {"exhaust", {0.0f, 0.6f, -12.0f}},
        {"bubbles", {0.0f, -1.3f, -11.2f}},
        {"lb_fuel", {0.0f, 0.0f, -3.0f}},
        {"lb_engine", {0.0f, 0.0f, -6.5f}},
        {"lb_steer", {0.0f, 0.3f, -10.0f}},
        {"cabin", {0.0f, 1.0f, 1.25f}},
        {"searchlight", {0.0f, 1.0f, 4.2f}},
        {"mg_port", {-1.6f, 1.0f, -1.6f}},
        {"mg_starboard", {1.6f, 1.0f, -1.6f}},
        {"smoke_tender", {0.0f, 1.0f, -11.0f}},
    };
    FinishMesh(mesh, kLocators, std::size(kLocators));
    return mesh;
}

// A small transport ship: a 90 m hull with its bow, a bridge house and a funnel.
XMesh MakeTransport()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder hull(*level.m_aSubsets.AddNew(), "hull", "hull", "lit", "hull.dds");
    hull.AddBox({-7.0f, -5.0f, -45.0f}, {7.0f, 4.0f, 33.0f});
    hull.AddBow({-7.0f, -5.0f, 33.0f}, {7.0f, 4.0f, 45.0f});
    SubsetBuilder house(*level.m_aSubsets.AddNew(), "superstructure", "hull", "lit", "deck.dds");
    house.AddBox({-5.0f, 4.0f, -8.0f}, {5.0f, 10.0f, 4.0f});
    house.AddBox({-1.5f, 10.0f, -5.0f}, {1.5f, 17.0f, -1.0f});
    static const Locator kLocators[] = {
        {"camera", {0.0f, 20.0f, -70.0f}},
        {"foam", {0.0f, 0.0f, 44.0f}},
    };
    FinishMesh(mesh, kLocators, std::size(kLocators));
    return mesh;
}

// The transport in two hull parts cut at z = -5, where it breaks: the bow
// with the bridge house and funnel, the stern with the engine room and the
// steering gear. Each carries its foam, pump, bubble and compartment
// locators, and the places of its fittings: the bow its gun hatches, its
// lifeboats with their davits, the range finder and the anemometer, the
// stern its smoke generator.
XMesh MakeTransportPart(bool bBow)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder hull(*level.m_aSubsets.AddNew(), "hull", "hull", "lit", "hull.dds");
    SubsetBuilder house(*level.m_aSubsets.AddNew(), "superstructure", "hull", "lit", "deck.dds");
    if (bBow) {
        hull.AddBox({-7.0f, -5.0f, -5.0f}, {7.0f, 4.0f, 33.0f});
        hull.AddBow({-7.0f, -5.0f, 33.0f}, {7.0f, 4.0f, 45.0f});
        house.AddBox({-5.0f, 4.0f, -4.5f}, {5.0f, 10.0f, 4.0f});
        house.AddBox({-1.5f, 10.0f, -4.5f}, {1.5f, 17.0f, -1.0f});
    } else {
        hull.AddBox({-7.0f, -5.0f, -45.0f}, {7.0f, 4.0f, -5.0f});
        house.AddBox({-4.0f, 4.0f, -42.0f}, {4.0f, 6.5f, -34.0f});
    }
    static const Locator kBow[] = {
        {"foam", {0.0f, 0.0f, 44.0f}},          {"exhaust", {0.0f, 17.5f, -2.75f}},
        {"pomp_bow", {7.2f, 1.0f, 10.0f}},      {"bubble_bow", {0.0f, -4.5f, 20.0f}},
        {"lb_fuel", {0.0f, -3.0f, 8.0f}},       {"weld", {0.0f, 4.0f, -5.0f}},
        {"hatch_port", {-5.5f, 4.0f, 24.0f}},   {"hatch_starboard", {5.5f, 4.0f, 24.0f}},
        {"boat_port", {-9.5f, 6.0f, 15.0f}},    {"boat_starboard", {9.5f, 6.0f, 15.0f}},
        {"davit_port_fore", {-9.5f, 8.5f, 18.0f}}, {"davit_port_aft", {-9.5f, 8.5f, 12.0f}},
        {"davit_starboard_fore", {9.5f, 8.5f, 18.0f}}, {"davit_starboard_aft", {9.5f, 8.5f, 12.0f}},
        {"range_finder", {0.0f, 10.0f, 2.5f}},  {"anemometer", {3.5f, 10.0f, -3.0f}},
        {"flak", {0.0f, 4.0f, 36.0f}},
    };
    static const Locator kStern[] = {
        {"pomp_stern", {7.2f, 1.0f, -25.0f}},   {"bubble_stern", {0.0f, -4.5f, -25.0f}},
        {"lb_engine", {0.0f, -3.0f, -25.0f}},   {"lb_steer", {0.0f, 0.0f, -42.0f}},
        {"bubbles", {0.0f, -4.5f, -55.0f}},     {"weld", {0.0f, 4.0f, -5.0f}},
        {"smoke_tender", {0.0f, 4.0f, -43.5f}},
    };
    if (bBow)
        FinishMesh(mesh, kBow, std::size(kBow));
    else
        FinishMesh(mesh, kStern, std::size(kStern));
    return mesh;
}

// The jagged plates left standing over the break: a dark, torn bulkhead
// across the hull at the cut.
XMesh MakeWeldGag()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder plates(*level.m_aSubsets.AddNew(), "gag", "gag", "lit", "hull.dds");
    plates.AddBox({-7.0f, -9.0f, -0.3f}, {7.0f, -2.0f, 0.3f});
    plates.AddBox({-6.0f, -2.0f, -0.3f}, {-1.0f, 0.5f, 0.3f});
    plates.AddBox({1.5f, -2.0f, -0.3f}, {5.5f, 1.5f, 0.3f});
    FinishMesh(mesh, nullptr, 0);
    return mesh;
}

// A torn piece of deckhouse a sinking transport throws off, as large as its
// body (4 x 2 x 3), its smoke rising from the "smoke" locator on top.
XMesh MakeWreckStub()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder plates(*level.m_aSubsets.AddNew(), "stub", "stub", "lit", "hull.dds");
    plates.AddBox({-2.0f, -1.0f, -1.5f}, {2.0f, 0.2f, 1.5f});
    plates.AddBox({-1.2f, 0.2f, -1.0f}, {0.8f, 1.0f, 0.6f});
    static const Locator kStub[] = {{"smoke", {0.0f, 1.0f, 0.0f}}};
    FinishMesh(mesh, kStub, std::size(kStub));
    return mesh;
}

// The torpedo boat's closed buoyancy hull: the hull's wedge and bow as one
// subset. Hull files wind each triangle so that (P1 - P0) x (P2 - P0) points
// into the hull; the hull reader reverses them to face out.
XMesh MakeTorpedoBoatBuoyancyHull()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    XSubset& subset = *level.m_aSubsets.AddNew();
    SubsetBuilder hull(subset, "buoyancy", "hull", "lit", "hull.dds");
    hull.AddWedge({-3.0f, -1.2f, -12.0f}, {3.0f, 1.0f, 6.0f});
    hull.AddBow({-3.0f, -1.2f, 6.0f}, {3.0f, 1.0f, 12.0f});
    for (uint32_t i = 0; i + 2 < subset.m_aIndices.GetSize(); i += 3)
        std::swap(subset.m_aIndices[i + 1], subset.m_aIndices[i + 2]);
    FinishMesh(mesh, nullptr, 0);
    return mesh;
}

// The particle meshes: a unit quad facing -z for sprites and a small box for
// debris, each one subset of its own corners.
XMesh MakeParticleMesh(bool bBox)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder part(*level.m_aSubsets.AddNew(), "particle", "particle", "particle", "");
    if (bBox)
        part.AddBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    else
        part.AddQuad({-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f});
    mesh.m_Bounds = AABB{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    return mesh;
}

// A particle sprite: a colour with a round alpha falling off from the centre
// (hard for flames, soft for smoke and spray); 64 x 64 A8R8G8B8 with mips.
bool WriteSpriteTexture(const std::string& path, uint8_t r, uint8_t g, uint8_t b, float fHardness)
{
    gpu::Image image;
    image.info.width = 64;
    image.info.height = 64;
    image.info.mipLevels = 7;
    image.info.format = gpu::FMT_A8R8G8B8;
    image.Allocate();
    uint32_t width = 64;
    size_t at = 0;
    for (uint32_t level = 0; level < image.info.mipLevels; ++level, width = width > 1 ? width / 2 : 1) {
        for (uint32_t y = 0; y < width; ++y)
            for (uint32_t x = 0; x < width; ++x, at += 4) {
                const float dx = (float(x) + 0.5f) / float(width) * 2.0f - 1.0f;
                const float dy = (float(y) + 0.5f) / float(width) * 2.0f - 1.0f;
                const float fFade = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                const float fAlpha = std::pow(fFade, 1.0f / fHardness);
                image.data[at] = b;
                image.data[at + 1] = g;
                image.data[at + 2] = r;
                image.data[at + 3] = uint8_t(std::lround(fAlpha * 255.0f));
            }
    }
    if (gpu::WriteDds(path, image))
        return true;
    std::fprintf(stderr, "vqgen: cannot write %s\n", path.c_str());
    return false;
}


// A torpedo tube 6 m long along z on its cradle; "fire" pushes the torpedo
// locator out of the muzzle in one second, once.
XMesh MakeTorpedoTube()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder tube(*level.m_aSubsets.AddNew(), "tube", "tube", "lit", "tube.dds");
    tube.AddBox({-0.3f, -0.3f, -3.0f}, {0.3f, 0.3f, 3.0f});
    tube.AddBox({-0.5f, -0.6f, -1.0f}, {0.5f, -0.3f, 1.0f});
    XHierarchy& node = AddNode(mesh.m_Hierarchy, "tube");
    AddNode(node, "torpedo");
    XAnimation& bind = AddAnimation(mesh, "Default");
    AddAnimationKey(bind, 0.0f, {{"tube", float4x3::Identity()}, {"torpedo", Placed({0, 0, 0})}});
    XAnimation& fire = AddAnimation(mesh, "fire");
    AddAnimationKey(fire, 0.0f, {{"torpedo", Placed({0, 0, 0})}});
    AddAnimationKey(fire, 0.5f, {{"torpedo", Placed({0, 0, 3.0f})}});
    AddAnimationKey(fire, 1.0f, {{"torpedo", Placed({0, 0, 8.0f})}});
    SetBounds(mesh);
    return mesh;
}

// The mount's own poses: "base" turns a full circle over "rotate" and "gun"
// rises from its lowest to its highest elevation (degrees) over "raise".
void AddTurnAndRaise(XMesh& mesh, const float3& vcGun, float fLowest = 0.0f, float fHighest = 80.0f)
{
    XAnimation& rotate = AddAnimation(mesh, "rotate");
    for (int i = 0; i <= 4; ++i)
        AddAnimationKey(rotate, float(i), {{"base", Turned({0, 0, 0}, 90.0f * float(i))}});
    XAnimation& raise = AddAnimation(mesh, "raise");
    AddAnimationKey(raise, 0.0f, {{"gun", Placed(vcGun, -fLowest)}});
    AddAnimationKey(raise, 1.0f, {{"gun", Placed(vcGun, -fHighest)}});
}

// A small mount turning on "base" with a "gun" that rises: the muzzle at
// "muzzle", the player's eye at "ln_camera" and, for a belt-fed gun, the
// belt's rounds at "shell1".."shellN" beside the breech.
XMesh MakeMount(const float3& vcGunHalf, float fBarrel, int nShells)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder base(*level.m_aSubsets.AddNew(), "base", "base", "lit", "mount.dds");
    base.AddBox({-0.4f, 0.0f, -0.4f}, {0.4f, 0.6f, 0.4f});
    SubsetBuilder gun(*level.m_aSubsets.AddNew(), "gun", "gun", "lit", "mount.dds");
    gun.AddBox({-vcGunHalf.x, -vcGunHalf.y, -vcGunHalf.z}, {vcGunHalf.x, vcGunHalf.y, fBarrel});
    XHierarchy& baseNode = AddNode(mesh.m_Hierarchy, "base");
    XHierarchy& gunNode = AddNode(baseNode, "gun");
    AddNode(gunNode, "muzzle");
    AddNode(gunNode, "ln_camera");
    const float3 vcGun{0.0f, 0.8f, 0.0f};
    std::vector<std::pair<std::string, float4x3>> pose = {{"base", float4x3::Identity()},
                                                          {"gun", Placed(vcGun)},
                                                          {"muzzle", Placed({0.0f, 0.0f, fBarrel})},
                                                          {"ln_camera", Placed({0.0f, 0.3f, -0.8f})}};
    for (int i = 1; i <= nShells; ++i) {
        const std::string sName = "shell" + std::to_string(i);
        AddNode(gunNode, sName.c_str());
        pose.push_back({sName, Placed({-vcGunHalf.x - 0.05f * float(i), 0.0f, 0.0f})});
    }
    XAnimation& bind = AddAnimation(mesh, "Default");
    std::vector<std::pair<const char*, float4x3>> keys;
    for (const auto& [sName, m] : pose)
        keys.push_back({sName.c_str(), m});
    AddPoseKey(bind, 0.0f, keys);
    AddTurnAndRaise(mesh, vcGun);
    SetBounds(mesh);
    return mesh;
}

// The bow's foam point slides down the stem from the deck edge to the keel
// along "foam_slide"; the vessel finds the water line on that path.
void AddFoamSlide(XMesh& boat)
{
    XAnimation& slide = AddAnimation(boat, "foam_slide");
    AddAnimationKey(slide, 0.0f, {{"foam", Placed({0.0f, 1.0f, 12.0f})}});
    AddAnimationKey(slide, 1.0f, {{"foam", Placed({0.0f, -1.2f, 6.5f})}});
}

// "break": the hull part tips about the cut at z = -5 by a few degrees over
// three seconds, the broken end going down.
void AddWeldBreak(XMesh& part, float fDegrees)
{
    const float3 vcPivot{0.0f, 4.0f, -5.0f};
    const float3x3 r = MatrixRotationX3x3(fDegrees * 3.14159265f / 180.0f);
    const float3 vcTurned = r.Row(0) * vcPivot.x + r.Row(1) * vcPivot.y + r.Row(2) * vcPivot.z;
    XAnimation& tip = AddAnimation(part, "break");
    AddAnimationKey(tip, 0.0f, {{"hull", float4x3::Identity()}});
    AddAnimationKey(tip, 3.0f, {{"hull", float4x3(r, vcPivot - vcTurned)}});
}

// A three-bladed screw 1 m across, turning about its z axis.
XMesh MakeScrew()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder screw(*level.m_aSubsets.AddNew(), "screw", "screw", "lit", "hull.dds");
    screw.AddBox({-0.08f, -0.08f, -0.25f}, {0.08f, 0.08f, 0.1f});
    screw.AddBox({-0.06f, 0.05f, -0.03f}, {0.06f, 0.5f, 0.03f});
    screw.AddBox({0.05f, -0.35f, -0.03f}, {0.45f, -0.25f, 0.03f});
    screw.AddBox({-0.45f, -0.35f, -0.03f}, {-0.05f, -0.25f, 0.03f});
    AddNode(mesh.m_Hierarchy, "screw");
    XAnimation& bind = AddAnimation(mesh, "Default");
    AddAnimationKey(bind, 0.0f, {{"screw", float4x3::Identity()}});
    SetBounds(mesh);
    return mesh;
}

// A rudder blade hanging from its stock: "ani" turns the stock from hard to
// port (position 0) through amidships (0.5) to hard to starboard (1). The
// blade node is the last one, where the blade's force acts.
XMesh MakeRudderBlade()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder blade(*level.m_aSubsets.AddNew(), "blade", "blade", "lit", "hull.dds");
    blade.AddBox({-0.04f, -1.0f, -1.4f}, {0.04f, 0.0f, 0.0f});
    XHierarchy& stock = AddNode(mesh.m_Hierarchy, "stock");
    AddNode(stock, "blade");
    auto turned = [](float fDegrees) {
        return float4x3(MatrixRotationY3x3(fDegrees * 3.14159265f / 180.0f), float3{});
    };
    XAnimation& bind = AddAnimation(mesh, "Default");
    AddAnimationKey(bind, 0.0f, {{"stock", float4x3::Identity()}, {"blade", float4x3::Identity()}});
    XAnimation& turn = AddAnimation(mesh, "ani");
    AddAnimationKey(turn, 0.0f, {{"stock", turned(-35.0f)}});
    AddAnimationKey(turn, 0.5f, {{"stock", turned(0.0f)}});
    AddAnimationKey(turn, 1.0f, {{"stock", turned(35.0f)}});
    SetBounds(mesh);
    return mesh;
}

// The torpedo director of the boat's cabin: a pedestal with a rear and a
// front sight, the camera's place behind them, four dials, the launcher
// pointer and two bars that the sight turns toward its sights.
XMesh MakeTorpedoSight()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder body(*level.m_aSubsets.AddNew(), "sight", "base", "lit", "deck.dds");
    body.AddBox({-0.25f, 0.0f, -0.3f}, {0.25f, 0.08f, 0.3f});
    body.AddBox({-0.03f, 0.08f, -0.27f}, {0.03f, 0.3f, -0.23f});
    body.AddBox({-0.03f, 0.08f, 0.23f}, {0.03f, 0.3f, 0.27f});
    SubsetBuilder pointer(*level.m_aSubsets.AddNew(), "pointer", "pointer", "lit", "deck.dds");
    pointer.AddBox({-0.01f, 0.0f, 0.0f}, {0.01f, 0.01f, 0.15f});
    XHierarchy& base = AddNode(mesh.m_Hierarchy, "base");
    const std::pair<const char*, float3> kNodes[] = {
        {"sight", {0.0f, 0.3f, -0.25f}},           {"foresight", {0.0f, 0.3f, 0.25f}},
        {"camera", {0.0f, 0.45f, -0.7f}},          {"course_dial", {-0.15f, 0.09f, -0.1f}},
        {"speed_dial", {0.15f, 0.09f, -0.1f}},     {"distance_dial", {-0.15f, 0.09f, 0.1f}},
        {"torpedo_speed_dial", {0.15f, 0.09f, 0.1f}}, {"pointer", {0.0f, 0.1f, 0.0f}},
        {"sight_bar", {0.0f, 0.2f, -0.1f}},        {"rear_bar", {0.0f, 0.2f, 0.1f}},
    };
    XAnimation& bind = AddAnimation(mesh, "Default");
    XKey& pose = AddAnimationKey(bind, 0.0f, {{"base", float4x3::Identity()}});
    for (const auto& [pszName, vcAt] : kNodes) {
        AddNode(base, pszName);
        XTransform& node = *pose.m_aTransforms.AddNew();
        node.m_sName = pszName;
        node.m_mxTransform = float4x4(Placed(vcAt));
    }
    SetBounds(mesh);
    return mesh;
}

// The deck gun's elevation limits (degrees), as its description gives them.
constexpr float kTurretLowest = -5.0f;
constexpr float kTurretHighest = 45.0f;

// A deck gun: the base turns, the gun raises about its "pivot". "elevation" is parametric
// (0, 45 and 90 degrees at parameters 0, 0.5 and 1); "lean" leans the base
// forward over "idle", which rocks it, from frame 15 of idle.
XMesh MakeTurret()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder base(*level.m_aSubsets.AddNew(), "base", "base", "lit", "turret.dds");
    base.AddBox({-1.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    SubsetBuilder gun(*level.m_aSubsets.AddNew(), "gun", "gun", "lit", "turret.dds");
    gun.AddBox({-0.15f, -0.15f, 0.0f}, {0.15f, 0.15f, 3.0f});
    XHierarchy& baseNode = AddNode(mesh.m_Hierarchy, "base");
    XHierarchy& gunNode = AddNode(baseNode, "gun");
    AddNode(gunNode, "muzzle");
    AddNode(gunNode, "pivot");
    AddNode(gunNode, "ln_camera");
    AddNode(baseNode, "yaw_wheel");
    AddNode(baseNode, "pitch_wheel");
    // Where a gun team's layer and trainer stand, each by his handwheel.
    AddNode(baseNode, "layer");
    AddNode(baseNode, "trainer");
    const float3 vcGun{0.0f, 1.2f, 0.0f};
    const float3 vcMuzzle{0.0f, 0.0f, 3.0f};
    const float3 vcYawWheel{0.8f, 0.6f, 0.0f};
    const float3 vcPitchWheel{-0.8f, 0.6f, 0.0f};
    XAnimation& bind = AddAnimation(mesh, "Default");
    AddAnimationKey(bind, 0.0f,
                    {{"base", float4x3::Identity()}, {"gun", Placed(vcGun)}, {"muzzle", Placed(vcMuzzle)},
                     {"pivot", float4x3::Identity()}, {"ln_camera", Placed({0.0f, 0.4f, -1.0f})},
                     {"yaw_wheel", Placed(vcYawWheel)},
                     {"pitch_wheel", Placed(vcPitchWheel)},
                     {"layer", Placed({-1.3f, 0.0f, -0.3f})},
                     {"trainer", Placed({1.3f, 0.0f, -0.3f})}});
    // The turret's own poses: the base turns a full circle over "rotate",
    // the gun goes from 5 degrees down to 45 up over "raise" (the deck gun's
    // own limits, so that a gun whose raise range is taken from them shows
    // the pitch it aims at, and a gun on a cliff can reach the sea below),
    // and the handwheels spin one way or the other with the turning speeds.
    AddTurnAndRaise(mesh, vcGun, kTurretLowest, kTurretHighest);
    const std::pair<const char*, float3> kWheels[] = {{"yaw_wheel", vcYawWheel}, {"pitch_wheel", vcPitchWheel}};
    for (const auto& [pszWheel, vcWheel] : kWheels) {
        XAnimation& spin = AddAnimation(mesh, (std::string(pszWheel) + "_speed").c_str());
        AddAnimationKey(spin, 0.0f, {{pszWheel, Placed(vcWheel, -90.0f)}});
        AddAnimationKey(spin, 1.0f, {{pszWheel, Placed(vcWheel)}});
        AddAnimationKey(spin, 2.0f, {{pszWheel, Placed(vcWheel, 90.0f)}});
    }
    const float kPitch[] = {0.0f, -45.0f, -90.0f};
    const char* const kNames[] = {"elevation__0", "elevation__5", "elevation__10"};
    for (int i = 0; i < 3; ++i) {
        XAnimation& variant = AddAnimation(mesh, kNames[i]);
        AddAnimationKey(variant, 0.0f, {{"gun", Placed(vcGun, kPitch[i])}});
        AddAnimationKey(variant, 1.0f, {{"gun", Placed(vcGun, kPitch[i])}});
    }
    XAnimation& idle = AddAnimation(mesh, "idle");
    AddAnimationKey(idle, 0.0f, {{"base", Placed({0, 0, 0})}});
    AddAnimationKey(idle, 1.0f, {{"base", Placed({0, 0, 0}, 4.0f)}});
    AddAnimationKey(idle, 2.0f, {{"base", Placed({0, 0, 0})}});
    XAnimation& lean = AddAnimation(mesh, "lean__idle__15");
    AddAnimationKey(lean, 0.0f, {{"base", Placed({0, 0, 0}, 2.0f)}});
    AddAnimationKey(lean, 1.0f, {{"base", Placed({0, 0, 0}, 12.0f)}});
    SetBounds(mesh);
    return mesh;
}

// A projectile along +z: a body box of the given half sizes. The torpedo
// also runs its screw ("Torp_Run" turns the "screw" node) and carries the
// "bubbles" locator at its tail.
XMesh MakeProjectile(const char* pszTexture, const float3& vcHalf, bool bTorpedo)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder body(*level.m_aSubsets.AddNew(), "body", "body", "lit", pszTexture);
    body.AddBox(-vcHalf, vcHalf);
    XHierarchy& bodyNode = AddNode(mesh.m_Hierarchy, "body");
    XAnimation& bind = AddAnimation(mesh, "Default");
    if (!bTorpedo) {
        AddAnimationKey(bind, 0.0f, {{"body", float4x3::Identity()}});
        SetBounds(mesh);
        return mesh;
    }
    const float3 vcTail{0.0f, 0.0f, -vcHalf.z};
    AddNode(bodyNode, "screw");
    AddNode(bodyNode, "bubbles");
    AddAnimationKey(bind, 0.0f, {{"body", float4x3::Identity()}, {"screw", Placed(vcTail)}, {"bubbles", Placed(vcTail)}});
    XAnimation& run = AddAnimation(mesh, "Torp_Run");
    for (int i = 0; i <= 4; ++i) {
        const float4x3 mSpin(MatrixRotationZ3x3(1.5707964f * float(i)), vcTail);
        AddAnimationKey(run, 0.1f * float(i), {{"screw", mSpin}});
    }
    SetBounds(mesh);
    return mesh;
}

// A flag on its pole: the cloth carries a blend-shape stream (a position and
// normal change per vertex) and "wave" moves its weight from 0 to 1 and back.
XMesh MakeFlag()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder pole(*level.m_aSubsets.AddNew(), "pole", "flag", "lit", "flag.dds");
    pole.AddBox({-0.05f, 0.0f, -0.05f}, {0.05f, 4.0f, 0.05f});
    XSubset& cloth = *level.m_aSubsets.AddNew();
    SubsetBuilder clothBuilder(cloth, "cloth", "flag", "lit_bshape", "flag.dds");
    clothBuilder.AddQuad({0.05f, 4.0f, 0.0f}, {1.55f, 4.0f, 0.0f}, {1.55f, 3.0f, 0.0f}, {0.05f, 3.0f, 0.0f});
    XVertexStream& shape = *cloth.m_aStreams.AddNew();
    shape.m_sName = "cloth_bs";
    shape.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    shape.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
    for (uint32_t i = 0; i < cloth.m_nVertexCount; ++i) {
        float3 p;
        std::memcpy(&p, cloth.m_aStreams[0].m_aData.GetData() + i * cloth.m_aStreams[0].m_wStride, sizeof p);
        const float fields[6] = {0.0f, 0.0f, 0.3f * (p.x - 0.05f), 0.0f, 0.0f, 0.0f};
        const uint32_t dwAt = shape.m_aData.GetSize();
        shape.m_aData.SetSize(dwAt + 24, true);
        std::memcpy(shape.m_aData.GetData() + dwAt, fields, 24);
    }
    AddNode(mesh.m_Hierarchy, "flag");
    XAnimation& bind = AddAnimation(mesh, "Default");
    AddAnimationKey(bind, 0.0f, {{"flag", float4x3::Identity()}});
    XAnimation& wave = AddAnimation(mesh, "wave");
    for (const float fTime : {0.0f, 1.0f, 2.0f}) {
        XBSKey& key = *wave.m_aBlendShapeKeys.AddNew();
        key.m_fTime = fTime;
        XBShapeNode& target = *key.m_aTargets.AddNew();
        target.m_sName = "cloth";
        target.m_fWeight = fTime == 1.0f ? 1.0f : 0.0f;
    }
    SetBounds(mesh);
    return mesh;
}

// The flat sea the first water surface draws drops beyond its grid on: a
// square of 16 x 16 cells at height 0 around the grid origin, reaching past
// the far ring, with the "projtex" material the water redirects.
XMesh MakeFlatProjectionMesh()
{
    constexpr int kCells = 16;
    constexpr float kHalf = 16384.0f;
    constexpr float kCell = 2.0f * kHalf / kCells;
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder sea(*level.m_aSubsets.AddNew(), "proj_tex", "proj_tex", "projtex", "");
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column) {
            const float x0 = column * kCell - kHalf, x1 = x0 + kCell;
            const float z0 = row * kCell - kHalf, z1 = z0 + kCell;
            sea.AddQuad({x0, 0.0f, z0}, {x0, 0.0f, z1}, {x1, 0.0f, z1}, {x1, 0.0f, z0});
        }
    SetBounds(mesh);
    return mesh;
}

// A flag of the spring objects: a cloth grid hanging from its pole's top
// along +x (x 0..1.5, y -1..0) drawn with "flagbs", two blend shapes
// ("wave_bs01", "wave_bs02": a position and a normal change per vertex,
// waves of opposite phase growing toward the free edge) and three waving
// animations, one per wind level, stepping between the shapes.
XMesh MakeClothFlag()
{
    constexpr int kColumns = 8;
    constexpr int kRows = 5;
    constexpr float kWidth = 1.5f;
    constexpr float kHeight = 1.0f;
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    XSubset& cloth = *level.m_aSubsets.AddNew();
    SubsetBuilder builder(cloth, "cloth", "", "flagbs", "flag.dds");
    XVertexStream& base = cloth.m_aStreams[0];
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c) {
            const float fU = float(c) / kColumns, fV = float(r) / kRows;
            const float fields[8] = {fU * kWidth, -fV * kHeight, 0.0f, 0.0f, 0.0f, -1.0f, fU, fV};
            const uint32_t dwAt = base.m_aData.GetSize();
            base.m_aData.SetSize(dwAt + base.m_wStride, true);
            std::memcpy(base.m_aData.GetData() + dwAt, fields, sizeof fields);
            ++cloth.m_nVertexCount;
        }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const uint32_t a = uint32_t(r * (kColumns + 1) + c), b = a + 1, d = a + kColumns + 1, e = d + 1;
            for (uint32_t index : {a, b, e, a, e, d})
                cloth.m_aIndices.Add(index);
        }
    for (const float fPhase : {0.0f, 3.14159265f}) {
        XSubset& shape = *level.m_aSubsets.AddNew();
        shape.m_sName = fPhase == 0.0f ? "wave_bs01" : "wave_bs02";
        shape.m_sMaterial = "flagbs";
        shape.m_nVertexCount = cloth.m_nVertexCount;
        XVertexStream& changes = *shape.m_aStreams.AddNew();
        changes.m_sName = shape.m_sName;
        changes.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
        changes.AddElement(XVertexStream::Normal, 0, XVertexStream::Float3, 12);
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c <= kColumns; ++c) {
                const float fU = float(c) / kColumns;
                const float fAngle = fU * 6.28318531f + fPhase;
                const float fDepth = 0.25f * fU * std::sin(fAngle);
                const float fSlope = 0.25f * fU * std::cos(fAngle) * 6.28318531f / kWidth;
                const float fields[6] = {-0.1f * fU * fU, 0.0f, fDepth, -fSlope, 0.0f, 0.0f};
                const uint32_t dwAt = changes.m_aData.GetSize();
                changes.m_aData.SetSize(dwAt + 24, true);
                std::memcpy(changes.m_aData.GetData() + dwAt, fields, 24);
            }
    }
    // Calm flutters slowly between the shapes, the breeze waves, the gale
    // beats through both and back.
    const struct {
        const char* pszName;
        std::initializer_list<const char*> shapes;
    } kAnimations[] = {{"calm", {"wave_bs01", "wave_bs02"}},
                       {"breeze", {"wave_bs01", "wave_bs02", "wave_bs01"}},
                       {"gale", {"wave_bs01", "wave_bs02", "wave_bs01", "wave_bs02", "wave_bs01"}}};
    for (const auto& a : kAnimations) {
        XAnimation& animation = AddAnimation(mesh, a.pszName);
        float fTime = 0.0f;
        for (const char* pszShape : a.shapes) {
            XBSKey& key = *animation.m_aBlendShapeKeys.AddNew();
            key.m_fTime = fTime;
            fTime += 0.5f;
            XBShapeNode& target = *key.m_aTargets.AddNew();
            target.m_sName = pszShape;
            target.m_fWeight = 1.0f;
        }
    }
    SetBounds(mesh);
    return mesh;
}

// The mark a shell punches into a hull, in two parts: the hole's inside, a
// box open at the top below y = 0 whose faces look inwards, then its torn
// rim of four flaps bent outwards above y = 0. "Ln_Emitter" sits in the
// hole's mouth, where the mark's smoke starts.
XMesh MakeHullMark()
{
    constexpr float a = 0.4f, depth = 0.6f, flap = 0.15f, lift = 0.08f;
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder inside(*level.m_aSubsets.AddNew(), "inside", "mark", "lit", "interior.dds");
    const float3 lo{-a, -depth, -a}, hi{a, 0.0f, a};
    const float3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // A box's faces with their corners reversed, so that they face inwards.
    inside.AddQuad(p[0], p[1], p[2], p[3]);
    inside.AddQuad(p[4], p[7], p[6], p[5]);
    inside.AddQuad(p[0], p[3], p[7], p[4]);
    inside.AddQuad(p[1], p[5], p[6], p[2]);
    inside.AddQuad(p[0], p[4], p[5], p[1]);
    SubsetBuilder rim(*level.m_aSubsets.AddNew(), "rim", "mark", "lit", "interior.dds");
    // The flap on the -z edge, turned a quarter about y for each edge.
    const float3 flapCorners[4] = {{-a - flap, lift, -a - flap}, {-a, 0.0f, -a}, {a, 0.0f, -a}, {a + flap, lift, -a - flap}};
    for (int edge = 0; edge < 4; ++edge) {
        float3 q[4];
        for (int i = 0; i < 4; ++i) {
            q[i] = flapCorners[i];
            for (int turn = 0; turn < edge; ++turn)
                q[i] = {q[i].z, q[i].y, -q[i].x};
        }
        rim.AddQuad(q[0], q[1], q[2], q[3]);
    }
    XHierarchy& node = AddNode(mesh.m_Hierarchy, "mark");
    AddNode(node, "Ln_Emitter");
    XAnimation& bind = AddAnimation(mesh, "Default");
    AddAnimationKey(bind, 0.0f, {{"mark", float4x3::Identity()}, {"Ln_Emitter", Placed({0.0f, 0.05f, 0.0f})}});
    SetBounds(mesh);
    return mesh;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vqgen <game-data folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    XMesh boat = MakeTorpedoBoat();
    AddFoamSlide(boat);
    XMesh transport = MakeTransport();
    XMesh boatHull = MakeTorpedoBoatBuoyancyHull();
    XMesh bow = MakeTransportPart(true);
    XMesh stern = MakeTransportPart(false);
    AddWeldBreak(bow, 7.0f);
    AddWeldBreak(stern, -7.0f);
    XMesh gag = MakeWeldGag();
    XMesh stub = MakeWreckStub();
    const bool ok = Save(boat, folder, "NAVALS/Elco/hull.vq") && Save(transport, folder, "NAVALS/Transport/hull.vq") &&
                    WriteHullTexture(folder + "/NAVALS/Elco/hull.dds", 96, 104, 92) &&
                    WriteHullTexture(folder + "/NAVALS/Elco/deck.dds", 150, 130, 100) &&
                    WriteHullTexture(folder + "/NAVALS/Transport/hull.dds", 70, 70, 76) &&
                    WriteHullTexture(folder + "/NAVALS/Transport/deck.dds", 200, 200, 190) &&
                    Save(boatHull, folder, "NAVALS/Elco/buoyancy.vq");
    XMesh sight = MakeTorpedoSight();
    const bool cabin = Save(sight, folder, "NAVALS/Elco/torpedo_sight.vq");
    XMesh screw = MakeScrew();
    XMesh rudder = MakeRudderBlade();
    const bool gear = Save(screw, folder, "NAVALS/Elco/screw.vq") && Save(rudder, folder, "NAVALS/Elco/rudder.vq") &&
                      Save(screw, folder, "NAVALS/Transport/screw.vq") &&
                      Save(rudder, folder, "NAVALS/Transport/rudder.vq") &&
                      Save(bow, folder, "NAVALS/Transport/bow.vq") && Save(stern, folder, "NAVALS/Transport/stern.vq") &&
                      Save(gag, folder, "NAVALS/Transport/gag.vq") && Save(stub, folder, "NAVALS/Transport/stub.vq");
    const bool diver = Save(screw, folder, "NAVALS/Submarine/screw.vq") &&
                       Save(rudder, folder, "NAVALS/Submarine/rudder.vq") && SaveSubmarineMeshes(folder);
    XMesh sprite = MakeParticleMesh(false);
    XMesh debris = MakeParticleMesh(true);
    const bool particles = Save(sprite, folder, "PARTICLES/particle.vq") && Save(debris, folder, "PARTICLES/debris.vq") &&
                           WriteSpriteTexture(folder + "/PARTICLES/smoke.dds", 110, 108, 104, 0.6f) &&
                           WriteSpriteTexture(folder + "/PARTICLES/fire.dds", 255, 170, 60, 1.5f) &&
                           WriteSpriteTexture(folder + "/PARTICLES/spray.dds", 235, 242, 250, 0.8f);
    XMesh tube = MakeTorpedoTube();
    XMesh turret = MakeTurret();
    XMesh flag = MakeFlag();
    const bool samples = Save(tube, folder, "WEAPONS/TorpedoTube/tube.vq") &&
                         WriteHullTexture(folder + "/WEAPONS/TorpedoTube/tube.dds", 80, 84, 80) &&
                         Save(turret, folder, "WEAPONS/Turret/turret.vq") &&
                         WriteHullTexture(folder + "/WEAPONS/Turret/turret.dds", 90, 96, 100) &&
                         Save(flag, folder, "ENVIRONMENT/Flag/flag.vq") &&
                         WriteHullTexture(folder + "/ENVIRONMENT/Flag/flag.dds", 200, 40, 40);
    XMesh clothFlag = MakeClothFlag();
    const bool springs = Save(clothFlag, folder, "SPRINGS/FLAGVQ/flag.vq");
    const struct {
        const char* pszFolder;
        float3 vcGunHalf;
        float fBarrel;
        int nShells;
    } kMounts[] = {{"MachineGun", {0.06f, 0.08f, 0.3f}, 1.2f, 5},
                   {"RocketRail", {0.3f, 0.05f, 0.6f}, 2.0f, 0},
                   {"DepthChargeThrower", {0.25f, 0.25f, 0.25f}, 0.6f, 0}};
    bool mounts = true;
    for (const auto& m : kMounts) {
        XMesh mount = MakeMount(m.vcGunHalf, m.fBarrel, m.nShells);
        const std::string sFolder = std::string("WEAPONS/") + m.pszFolder;
        mounts = mounts && Save(mount, folder, (sFolder + "/mount.vq").c_str()) &&
                 WriteHullTexture(folder + "/" + sFolder + "/mount.dds", 84, 88, 90);
    }
    struct AmmoMesh {
        const char* pszFile;
        float3 vcHalf;
        bool bTorpedo;
    };
    const AmmoMesh kAmmo[] = {
        {"torpedo", {0.27f, 0.27f, 3.5f}, true},  {"shell", {0.05f, 0.05f, 0.2f}, false},
        {"rocket", {0.1f, 0.1f, 0.9f}, false},     {"depth_charge", {0.3f, 0.4f, 0.3f}, false},
        {"mine", {0.5f, 0.5f, 0.5f}, false},       {"bomb", {0.2f, 0.2f, 0.8f}, false},
    };
    bool ammo = WriteHullTexture(folder + "/WEAPONS/_AMMO_TYPES/ammo.dds", 70, 72, 64);
    for (const AmmoMesh& a : kAmmo) {
        XMesh projectile = MakeProjectile("ammo.dds", a.vcHalf, a.bTorpedo);
        ammo = ammo && Save(projectile, folder, (std::string("WEAPONS/_AMMO_TYPES/") + a.pszFile + ".vq").c_str());
    }
    XMesh hullMark = MakeHullMark();
    const bool decals = Save(hullMark, folder, "Decals/mark.vq");
    XMesh flatSea = MakeFlatProjectionMesh();
    const bool sea = Save(flatSea, folder, "ENVIRONMENTS/proj_tex.vq");
    const bool bridge = SaveBridgeMeshes(folder);
    const bool humans = SaveHumanMeshes(folder);
    const bool lamp = SaveSearchlightMeshes(folder);
    const bool guns = SaveArmamentMeshes(folder);
    const bool fittings = SaveFittingMeshes(folder);
    const bool aircraft = SaveAircraftMeshes(folder);
    const bool land = SaveLandMeshes(folder) && SaveLandDressing(folder);
    const bool islands = SaveIslandMeshes(folder) && SaveBaseMeshes(folder);
    const bool decks = SaveDeckPathMeshes(folder);
    const bool icebergs = SaveIcebergMeshes(folder) && SaveTreeBranches(folder);
    const bool ambient = SaveAmbientMeshes(folder) && SaveAnimalMeshes(folder);
    const bool groups = SaveGroupMeshes(folder) && SaveBuoyMesh(folder) && SaveEditorMeshes(folder);
    const bool map = SaveMapMeshes(folder);
    const bool enemies = SaveEnemyVesselMeshes(folder);
    return ok && cabin && bridge && lamp && guns && gear && diver && particles && samples && springs && ammo && mounts &&
                   sea && decals && humans && fittings && aircraft && land && islands && decks && icebergs && ambient &&
                   groups && map && enemies
               ? 0
               : 1;
}
