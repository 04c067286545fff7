// Crewed gun mounts: "base" turns over "rotate" (a full circle), "gun"
// rises over "raise" from the lowest to the highest pitch the weapon's
// description allows, so a laid gun points where its turret says. Each
// muzzle has its own locator; "gunner" rides on the base behind the breech,
// so the man at it turns with his gun.
#include "ArmamentMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace {

struct MountShape {
    const char* pszFolder;
    float3 vcReceiverHalf;
    float fBarrel;
    // Barrels side by side, this far either side of the gun's axis; 0 for one.
    float fTwinOffset;
    float fLowest, fHighest;
    float3 vcGunner;
    int nShells;
};

// A ring mount for a twin 0.50 calibre pair, and a single 20 mm flak gun
// on a pedestal with its shield.
const MountShape kMounts[] = {
    {"TwinMachineGun", {0.05f, 0.07f, 0.35f}, 1.3f, 0.16f, -10.0f, 80.0f, {0.0f, 0.0f, -0.7f}, 5},
    {"LightFlak", {0.09f, 0.1f, 0.45f}, 2.0f, 0.0f, -5.0f, 85.0f, {0.0f, 0.0f, -0.9f}, 0},
};

std::vector<const char*> MuzzleNames(const MountShape& shape)
{
    if (shape.fTwinOffset > 0.0f)
        return {"muzzle_left", "muzzle_right"};
    return {"muzzle"};
}

XMesh MakeCrewedMount(const MountShape& shape)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder base(*level.m_aSubsets.AddNew(), "base", "base", "lit", "mount.dds");
    base.AddBox({-0.45f, 0.0f, -0.45f}, {0.45f, 0.55f, 0.45f});
    SubsetBuilder gun(*level.m_aSubsets.AddNew(), "gun", "gun", "lit", "mount.dds");
    const float3& h = shape.vcReceiverHalf;
    const std::vector<const char*> muzzles = MuzzleNames(shape);
    const float fStep = muzzles.size() > 1 ? 2.0f * shape.fTwinOffset : 0.0f;
    for (size_t i = 0; i < muzzles.size(); ++i) {
        const float x = -shape.fTwinOffset + fStep * float(i);
        gun.AddBox({x - h.x, -h.y, -h.z}, {x + h.x, h.y, shape.fBarrel});
    }
    XHierarchy& baseNode = AddNode(mesh.m_Hierarchy, "base");
    XHierarchy& gunNode = AddNode(baseNode, "gun");
    AddNode(baseNode, "gunner");
    AddNode(gunNode, "ln_camera");
    const float3 vcGun{0.0f, 0.85f, 0.0f};
    std::vector<std::pair<std::string, float4x3>> pose = {{"base", float4x3::Identity()},
                                                          {"gun", Placed(vcGun)},
                                                          {"gunner", Placed(shape.vcGunner)},
                                                          {"ln_camera", Placed({0.0f, 0.3f, -0.9f})}};
    for (size_t i = 0; i < muzzles.size(); ++i) {
        AddNode(gunNode, muzzles[i]);
        pose.push_back({muzzles[i], Placed({-shape.fTwinOffset + fStep * float(i), 0.0f, shape.fBarrel})});
    }
    for (int i = 1; i <= shape.nShells; ++i) {
        const std::string sName = "shell" + std::to_string(i);
        AddNode(gunNode, sName.c_str());
        pose.push_back({sName, Placed({-shape.fTwinOffset - h.x - 0.05f * float(i), 0.0f, 0.0f})});
    }
    std::vector<std::pair<const char*, float4x3>> keys;
    for (const auto& [sName, m] : pose)
        keys.push_back({sName.c_str(), m});
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f, keys);
    XAnimation& rotate = AddAnimation(mesh, "rotate");
    for (int i = 0; i <= 4; ++i)
        AddAnimationKey(rotate, float(i), {{"base", Turned({0.0f, 0.0f, 0.0f}, 90.0f * float(i))}});
    XAnimation& raise = AddAnimation(mesh, "raise");
    AddAnimationKey(raise, 0.0f, {{"gun", Placed(vcGun, -shape.fLowest)}});
    AddAnimationKey(raise, 1.0f, {{"gun", Placed(vcGun, -shape.fHighest)}});
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveArmamentMeshes(const std::string& folder)
{
    bool ok = true;
    for (const MountShape& shape : kMounts) {
        XMesh mount = MakeCrewedMount(shape);
        const std::string sFolder = std::string("WEAPONS/") + shape.pszFolder;
        ok = ok && Save(mount, folder, (sFolder + "/mount.vq").c_str()) &&
             WriteHullTexture(folder + "/" + sFolder + "/mount.dds", 78, 84, 80);
    }
    return ok;
}
