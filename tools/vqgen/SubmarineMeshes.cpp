// The submarine's meshes: its hull with the locators of its parts and the
// numbered bubble locators along the keel, and the diving-plane blade.
#include "SubmarineMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <iterator>

namespace {

// Turns a locator of the bind pose about the vertical where it stands.
void TurnLocator(XMesh& mesh, const char* pszName, float fYawDegrees)
{
    for (uint32_t a = 0; a < mesh.m_aAnimations.GetSize(); ++a) {
        XAnimation& anim = mesh.m_aAnimations[a];
        for (uint32_t k = 0; k < anim.m_aKeys.GetSize(); ++k) {
            XKey& key = anim.m_aKeys[k];
            for (uint32_t t = 0; t < key.m_aTransforms.GetSize(); ++t) {
                XTransform& pose = key.m_aTransforms[t];
                if (pose.m_sName != pszName)
                    continue;
                const float3 at{pose.m_mxTransform.m[3][0], pose.m_mxTransform.m[3][1], pose.m_mxTransform.m[3][2]};
                pose.m_mxTransform = float4x4(Turned(at, fYawDegrees));
            }
        }
    }
}

// A 40 m boat: the pressure hull with a pointed bow and a narrow stern, the
// conning tower amidships.
XMesh MakeSubmarine()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder hull(*level.m_aSubsets.AddNew(), "hull", "hull", "lit", "hull.dds");
    hull.AddBox({-2.0f, -2.0f, -16.0f}, {2.0f, 2.0f, 16.0f});
    hull.AddBow({-2.0f, -2.0f, 16.0f}, {2.0f, 2.0f, 20.0f});
    hull.AddBox({-1.2f, -1.2f, -20.0f}, {1.2f, 1.2f, -16.0f});
    SubsetBuilder tower(*level.m_aSubsets.AddNew(), "tower", "hull", "lit", "deck.dds");
    tower.AddBox({-0.8f, 2.0f, -0.5f}, {0.8f, 4.0f, 4.5f});
    static const Locator kLocators[] = {
        {"camera", {0.0f, 6.0f, -35.0f}},
        {"bubble_00", {0.0f, -2.1f, 12.0f}},
        {"bubble_01", {0.0f, -2.1f, 4.0f}},
        {"bubble_02", {0.0f, -2.1f, -4.0f}},
        {"bubble_03", {0.0f, -2.1f, -12.0f}},
        {"planes_bow", {0.0f, -0.5f, 15.0f}},
        {"planes_stern", {0.0f, -0.5f, -19.0f}},
        {"foam", {0.0f, 0.0f, 19.5f}},
        {"exhaust", {0.0f, 1.5f, -14.0f}},
        {"bubbles", {0.0f, -1.0f, -20.5f}},
        {"lb_fuel", {0.0f, -1.0f, -4.0f}},
        {"lb_battery", {0.0f, -1.0f, 4.0f}},
        {"lb_engine", {0.0f, 0.0f, -12.0f}},
        {"lb_steer", {0.0f, 0.0f, -18.0f}},
        // The deck gun forward of the tower; a tube in the bow and one in
        // the stern, both on the keel line.
        {"deck_gun", {0.0f, 2.0f, 8.0f}},
        {"torpedo_tube_bow", {0.0f, -0.8f, 18.5f}},
        {"torpedo_tube_stern", {0.0f, -0.5f, -20.0f}},
    };
    FinishMesh(mesh, kLocators, std::size(kLocators));
    // The stern tube's tube and its torpedo point aft.
    TurnLocator(mesh, "torpedo_tube_stern", 180.0f);
    return mesh;
}

// A diving plane 2 m across and 4 m along the hull, hung at its leading
// edge; "ani" pitches it from 25 degrees nose down (0) to 25 up (1).
XMesh MakeDivingPlane()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder blade(*level.m_aSubsets.AddNew(), "blade", "blade", "lit", "hull.dds");
    blade.AddBox({0.0f, -0.03f, -4.0f}, {2.0f, 0.03f, 0.0f});
    XHierarchy& stock = AddNode(mesh.m_Hierarchy, "stock");
    AddNode(stock, "blade");
    XAnimation& bind = AddAnimation(mesh, "Default");
    AddAnimationKey(bind, 0.0f, {{"stock", float4x3::Identity()}, {"blade", float4x3::Identity()}});
    XAnimation& pitch = AddAnimation(mesh, "ani");
    AddAnimationKey(pitch, 0.0f, {{"stock", Placed({}, 25.0f)}});
    AddAnimationKey(pitch, 0.5f, {{"stock", Placed({}, 0.0f)}});
    AddAnimationKey(pitch, 1.0f, {{"stock", Placed({}, -25.0f)}});
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveSubmarineMeshes(const std::string& folder)
{
    XMesh hull = MakeSubmarine();
    XMesh plane = MakeDivingPlane();
    return Save(hull, folder, "NAVALS/Submarine/hull.vq") && Save(plane, folder, "NAVALS/Submarine/planes.vq") &&
           WriteHullTexture(folder + "/NAVALS/Submarine/hull.dds", 58, 62, 66) &&
           WriteHullTexture(folder + "/NAVALS/Submarine/deck.dds", 80, 82, 84);
}
