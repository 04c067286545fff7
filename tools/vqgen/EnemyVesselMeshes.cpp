// The enemy's two surface warships: a fast attack boat with bow tubes, a
// light gun aft and a machine gun on her bridge; and an escort destroyer
// with a deck gun forward, light flak aft, depth-charge throwers and stern
// rails, and a searchlight over the bridge.
#include "EnemyVesselMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <iterator>

namespace {

// Turns a locator of a finished hull about the vertical in its bind pose, so
// a fixed launcher on it points off the bow (90 degrees is to starboard).
void TurnLocator(XMesh& mesh, const char* pszName, const float3& position, float fYawDegrees)
{
    for (XAnimation& anim : mesh.m_aAnimations)
        for (XKey& key : anim.m_aKeys)
            for (XTransform& pose : key.m_aTransforms)
                if (pose.m_sName == pszName)
                    pose.m_mxTransform = float4x4(Turned(position, fYawDegrees));
}

// A 32 m round-bilged boat, 5 m in the beam: a low bridge amidships, the two
// tubes in the forecastle, the light gun on the after deck.
XMesh MakeFastAttackBoat()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder hull(*level.m_aSubsets.AddNew(), "hull", "hull", "lit", "hull.dds");
    hull.AddWedge({-2.5f, -1.5f, -16.0f}, {2.5f, 1.2f, 10.0f});
    hull.AddBow({-2.5f, -1.5f, 10.0f}, {2.5f, 1.2f, 16.0f});
    SubsetBuilder deck(*level.m_aSubsets.AddNew(), "bridge", "hull", "lit", "deck.dds");
    deck.AddBox({-1.2f, 1.2f, -2.0f}, {1.2f, 3.0f, 3.0f});
    deck.AddBox({-1.9f, 1.2f, 3.0f}, {-0.7f, 1.8f, 9.0f});
    deck.AddBox({0.7f, 1.2f, 3.0f}, {1.9f, 1.8f, 9.0f});
    static const Locator kLocators[] = {
        {"camera", {0.0f, 5.0f, -22.0f}},
        {"torpedo_tube_1", {-1.3f, 1.5f, 3.5f}},
        {"torpedo_tube_2", {1.3f, 1.5f, 3.5f}},
        {"machine_gun", {0.0f, 3.0f, 0.5f}},
        {"light_gun", {0.0f, 1.2f, -10.0f}},
        {"smoke_tender", {0.0f, 1.2f, -15.2f}},
        {"foam", {0.0f, 0.0f, 15.5f}},
        {"exhaust", {0.0f, 0.5f, -16.0f}},
        {"bubbles", {0.0f, -1.6f, -15.2f}},
        {"lb_fuel", {0.0f, 0.0f, -4.0f}},
        {"lb_engine", {0.0f, 0.0f, -8.0f}},
        {"lb_steer", {0.0f, 0.3f, -13.5f}},
    };
    FinishMesh(mesh, kLocators, std::size(kLocators));
    return mesh;
}

// A 70 m escort destroyer, 8 m in the beam: forecastle gun, bridge and
// funnel, an after deckhouse with the flak on its roof, the throwers abeam
// aft and two rails over the stern.
XMesh MakeEscort()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder hull(*level.m_aSubsets.AddNew(), "hull", "hull", "lit", "hull.dds");
    hull.AddWedge({-4.0f, -3.0f, -35.0f}, {4.0f, 3.0f, 26.0f});
    hull.AddBow({-4.0f, -3.0f, 26.0f}, {4.0f, 3.0f, 35.0f});
    SubsetBuilder house(*level.m_aSubsets.AddNew(), "superstructure", "hull", "lit", "deck.dds");
    house.AddBox({-3.0f, 3.0f, 10.0f}, {3.0f, 8.0f, 18.0f});
    house.AddBox({-1.2f, 3.0f, 2.0f}, {1.2f, 11.0f, 6.0f});
    house.AddBox({-2.5f, 3.0f, -14.0f}, {2.5f, 5.5f, -4.0f});
    static const float3 kThrowerPort{-3.2f, 3.0f, -26.0f};
    static const float3 kThrowerStarboard{3.2f, 3.0f, -26.0f};
    static const float3 kRailPort{-2.0f, 3.0f, -34.5f};
    static const float3 kRailStarboard{2.0f, 3.0f, -34.5f};
    static const Locator kLocators[] = {
        {"camera", {0.0f, 14.0f, -80.0f}},
        {"deck_gun", {0.0f, 3.0f, 24.0f}},
        {"flak", {0.0f, 5.5f, -9.0f}},
        {"searchlight", {0.0f, 8.0f, 15.0f}},
        {"thrower_port", kThrowerPort},
        {"thrower_starboard", kThrowerStarboard},
        {"rail_port", kRailPort},
        {"rail_starboard", kRailStarboard},
        {"foam", {0.0f, 0.0f, 34.5f}},
        {"exhaust", {0.0f, 11.5f, 4.0f}},
        {"bubbles", {0.0f, -2.8f, -35.5f}},
        {"lb_fuel", {0.0f, -1.5f, 0.0f}},
        {"lb_engine", {0.0f, -1.5f, -12.0f}},
        {"lb_steer", {0.0f, 0.0f, -32.0f}},
    };
    FinishMesh(mesh, kLocators, std::size(kLocators));
    TurnLocator(mesh, "thrower_port", kThrowerPort, -90.0f);
    TurnLocator(mesh, "thrower_starboard", kThrowerStarboard, 90.0f);
    TurnLocator(mesh, "rail_port", kRailPort, 180.0f);
    TurnLocator(mesh, "rail_starboard", kRailStarboard, 180.0f);
    return mesh;
}

} // namespace

bool SaveEnemyVesselMeshes(const std::string& folder)
{
    XMesh boat = MakeFastAttackBoat();
    XMesh escort = MakeEscort();
    return Save(boat, folder, "NAVALS/SBoat/hull.vq") &&
           WriteHullTexture(folder + "/NAVALS/SBoat/hull.dds", 150, 156, 160) &&
           WriteHullTexture(folder + "/NAVALS/SBoat/deck.dds", 120, 124, 126) &&
           Save(escort, folder, "NAVALS/Escort/hull.vq") &&
           WriteHullTexture(folder + "/NAVALS/Escort/hull.dds", 110, 114, 120) &&
           WriteHullTexture(folder + "/NAVALS/Escort/deck.dds", 140, 138, 132);
}
