#include "AircraftMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// An 11 m fuselage, nose along +z, with its two floats below.
XMesh MakeFuselage()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder body(*level.m_aSubsets.AddNew(), "fuselage", "hull", "lit", "skin.dds");
    body.AddBox({-0.6f, -0.7f, -5.5f}, {0.6f, 0.7f, 4.0f});
    body.AddBow({-0.6f, -0.7f, 4.0f}, {0.6f, 0.7f, 5.5f});
    SubsetBuilder floats(*level.m_aSubsets.AddNew(), "floats", "hull", "lit", "skin.dds");
    floats.AddBox({-1.9f, -2.3f, -2.5f}, {-1.3f, -1.8f, 3.5f});
    floats.AddBox({1.3f, -2.3f, -2.5f}, {1.9f, -1.8f, 3.5f});
    floats.AddBox({-1.7f, -1.8f, 0.8f}, {-1.5f, -0.7f, 1.0f});
    floats.AddBox({1.5f, -1.8f, 0.8f}, {1.7f, -0.7f, 1.0f});
    static const Locator kLocators[] = {
        {"wing", {0.0f, 0.7f, 1.0f}},
        {"tail", {0.0f, 0.0f, -5.5f}},
        {"propeller", {0.0f, 0.0f, 5.6f}},
        {"camera", {0.0f, 3.0f, -14.0f}},
        {"pilot", {0.0f, 0.4f, 1.5f}},
        {"rear_gun", {0.0f, 0.8f, -1.5f}},
        {"bomb_left", {-1.2f, -0.3f, 1.0f}},
        {"bomb_right", {1.2f, -0.3f, 1.0f}},
        {"torpedo", {0.0f, -1.0f, 0.5f}},
        {"bay_door", {0.0f, -0.7f, -0.5f}},
        // Under the floats: what touches the water first.
        {"keel", {0.0f, -2.3f, 0.5f}},
    };
    FinishMesh(mesh, kLocators, std::size(kLocators));
    // "bay_open" swings the door under the torpedo down by 90 degrees,
    // hinged at its aft edge.
    XAnimation& open = AddAnimation(mesh, "bay_open");
    AddAnimationKey(open, 0.0f, {{"bay_door", Placed({0.0f, -0.7f, -0.5f})}});
    AddAnimationKey(open, 0.5f, {{"bay_door", Placed({0.0f, -0.7f, -0.5f}, 45.0f)}});
    AddAnimationKey(open, 1.0f, {{"bay_door", Placed({0.0f, -0.7f, -0.5f}, 90.0f)}});
    return mesh;
}

// A surface's swing over the controls' range: fully one way at 0, neutral
// at 0.5, fully the other way at 1; with bOpposite every second hinge
// swings the other way.
void AddSwing(XMesh& mesh, const char* pszName, std::initializer_list<std::pair<const char*, float3>> hinges,
              float fDegrees, bool bOpposite, float4x3 (*pTurn)(const float3&, float))
{
    XAnimation& swing = AddAnimation(mesh, pszName);
    for (int k = 0; k <= 2; ++k) {
        const float fAngle = fDegrees * float(k - 1);
        std::vector<std::pair<const char*, float4x3>> poses;
        int i = 0;
        for (const auto& [pszNode, vcHinge] : hinges)
            poses.emplace_back(pszNode, pTurn(vcHinge, bOpposite && i++ % 2 == 1 ? -fAngle : fAngle));
        AddPoseKey(swing, 0.5f * float(k), poses);
    }
}

// The wing across the fuselage, 14 m span, its root at the origin, with
// an aileron at each tip and a flap at each side of the root, each hinged
// on the trailing edge.
XMesh MakeWing()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder wing(*level.m_aSubsets.AddNew(), "wing", "hull", "lit", "skin.dds");
    wing.AddBox({-7.0f, 0.0f, -1.0f}, {7.0f, 0.2f, 1.0f});
    static const Locator kLocators[] = {
        {"aileron_left", {-5.5f, 0.1f, -1.0f}},
        {"aileron_right", {5.5f, 0.1f, -1.0f}},
        {"flap_left", {-2.5f, 0.1f, -1.0f}},
        {"flap_right", {2.5f, 0.1f, -1.0f}},
    };
    for (const Locator& hinge : kLocators) {
        const float fHalfSpan = hinge.name[0] == 'f' ? 1.5f : 1.2f;
        SubsetBuilder surface(*level.m_aSubsets.AddNew(), hinge.name, hinge.name, "lit", "skin.dds");
        surface.AddBox({-fHalfSpan, -0.05f, -0.5f}, {fHalfSpan, 0.05f, 0.0f});
    }
    FinishMesh(mesh, kLocators, std::size(kLocators));
    // "ailerons" lifts one tip's and lowers the other's; "flaps" lowers
    // both from folded away at 0 to fully down at 1.
    AddSwing(mesh, "ailerons", {{"aileron_left", kLocators[0].position}, {"aileron_right", kLocators[1].position}},
             20.0f, true, Placed);
    XAnimation& flaps = AddAnimation(mesh, "flaps");
    AddAnimationKey(flaps, 0.0f,
                    {{"flap_left", Placed(kLocators[2].position)}, {"flap_right", Placed(kLocators[3].position)}});
    AddAnimationKey(flaps, 1.0f,
                    {{"flap_left", Placed(kLocators[2].position, -35.0f)},
                     {"flap_right", Placed(kLocators[3].position, -35.0f)}});
    return mesh;
}

// The tailplane and the fin behind the fuselage, reaching back 2 m, with
// the elevator and the rudder hinged on their trailing edges.
XMesh MakeTail()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder tail(*level.m_aSubsets.AddNew(), "tail", "hull", "lit", "skin.dds");
    tail.AddBox({-2.2f, -0.08f, -2.0f}, {2.2f, 0.08f, 0.0f});
    tail.AddBox({-0.08f, 0.0f, -2.0f}, {0.08f, 1.8f, 0.0f});
    SubsetBuilder elevator(*level.m_aSubsets.AddNew(), "elevator", "elevator", "lit", "skin.dds");
    elevator.AddBox({-2.2f, -0.05f, -0.6f}, {2.2f, 0.05f, 0.0f});
    SubsetBuilder rudder(*level.m_aSubsets.AddNew(), "rudder", "rudder", "lit", "skin.dds");
    rudder.AddBox({-0.05f, -0.9f, -0.6f}, {0.05f, 0.9f, 0.0f});
    static const Locator kLocators[] = {
        {"elevator", {0.0f, 0.0f, -2.0f}},
        {"rudder", {0.0f, 0.9f, -2.0f}},
    };
    FinishMesh(mesh, kLocators, std::size(kLocators));
    AddSwing(mesh, "elevator", {{"elevator", kLocators[0].position}}, 20.0f, false, Placed);
    AddSwing(mesh, "rudder", {{"rudder", kLocators[1].position}}, 25.0f, false, Turned);
    return mesh;
}

// A turn of the hub about the nose axis, at a share of a revolution.
float4x3 Spun(float fTurn)
{
    return float4x3(MatrixRotationZ3x3(fTurn * 2.0f * 3.14159265f), float3{0.0f, 0.0f, 0.0f});
}

// "spin" turns the hub once round over the animation.
void AddSpin(XMesh& mesh)
{
    XAnimation& spin = AddAnimation(mesh, "spin");
    for (int i = 0; i <= 4; ++i)
        AddAnimationKey(spin, 0.25f * float(i), {{"hub", Spun(0.25f * float(i))}});
}

// Two blades crossed at the hub, turning on it.
XMesh MakePropeller()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder blades(*level.m_aSubsets.AddNew(), "blades", "hub", "lit", "skin.dds");
    blades.AddBox({-1.4f, -0.1f, -0.05f}, {1.4f, 0.1f, 0.05f});
    blades.AddBox({-0.1f, -1.4f, -0.05f}, {0.1f, 1.4f, 0.05f});
    static const Locator kLocators[] = {{"hub", {0.0f, 0.0f, 0.0f}}};
    FinishMesh(mesh, kLocators, std::size(kLocators));
    AddSpin(mesh);
    return mesh;
}

// The blur of blades turning fast: a thin disc of the blades' reach, built
// of thin crossed slats round the hub.
XMesh MakeRunningPropeller()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder disc(*level.m_aSubsets.AddNew(), "disc", "hub", "lit", "skin.dds");
    disc.AddBox({-1.4f, -0.5f, -0.02f}, {1.4f, 0.5f, 0.02f});
    disc.AddBox({-0.5f, -1.4f, -0.02f}, {0.5f, 1.4f, 0.02f});
    disc.AddBox({-1.0f, -1.0f, -0.02f}, {1.0f, 1.0f, 0.02f});
    static const Locator kLocators[] = {{"hub", {0.0f, 0.0f, 0.0f}}};
    FinishMesh(mesh, kLocators, std::size(kLocators));
    AddSpin(mesh);
    return mesh;
}

// The blades after striking the water: short stumps with their tips bent
// back.
XMesh MakeBentPropeller()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder blades(*level.m_aSubsets.AddNew(), "blades", "hub", "lit", "skin.dds");
    blades.AddBox({-0.8f, -0.1f, -0.05f}, {0.8f, 0.1f, 0.05f});
    blades.AddBox({-0.1f, -0.8f, -0.05f}, {0.1f, 0.8f, 0.05f});
    blades.AddBox({0.8f, -0.1f, -0.6f}, {0.9f, 0.1f, 0.05f});
    blades.AddBox({-0.9f, -0.1f, -0.6f}, {-0.8f, 0.1f, 0.05f});
    blades.AddBox({-0.1f, 0.8f, -0.6f}, {0.1f, 0.9f, 0.05f});
    blades.AddBox({-0.1f, -0.9f, -0.6f}, {0.1f, -0.8f, 0.05f});
    static const Locator kLocators[] = {{"hub", {0.0f, 0.0f, 0.0f}}};
    FinishMesh(mesh, kLocators, std::size(kLocators));
    AddSpin(mesh);
    return mesh;
}

} // namespace

bool SaveAircraftMeshes(const std::string& folder)
{
    XMesh fuselage = MakeFuselage();
    XMesh wing = MakeWing();
    XMesh tail = MakeTail();
    XMesh propeller = MakePropeller();
    XMesh running = MakeRunningPropeller();
    XMesh bent = MakeBentPropeller();
    return Save(fuselage, folder, "AIRPLANES/Seaplane/fuselage.vq") && Save(wing, folder, "AIRPLANES/Seaplane/wing.vq") &&
           Save(tail, folder, "AIRPLANES/Seaplane/tail.vq") &&
           Save(propeller, folder, "AIRPLANES/Seaplane/propeller.vq") &&
           Save(running, folder, "AIRPLANES/Seaplane/propeller_running.vq") &&
           Save(bent, folder, "AIRPLANES/Seaplane/propeller_bent.vq") &&
           WriteHullTexture(folder + "/AIRPLANES/Seaplane/skin.dds", 120, 128, 110);
}
