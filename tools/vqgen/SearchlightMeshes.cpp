#include "SearchlightMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// The lamp on its pedestal: "base" turns the pedestal and the drum about
// the vertical over "rotate" (a full circle), "drum" pitches the drum from
// 10 degrees down to 30 up over "raise"; the lens at the drum's front
// carries the "light" locator, so the light and its beam follow the turn.
constexpr float kDrumHalf = 0.25f;
constexpr float kDrumLength = 0.5f;
constexpr float kDrumHeight = 0.55f;

XMesh MakeLamp(bool bDetailed)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder pedestal(*level.m_aSubsets.AddNew(), "pedestal", "base", "lit", "deck.dds");
    pedestal.AddBox({-0.08f, 0.0f, -0.08f}, {0.08f, 0.3f, 0.08f});
    SubsetBuilder drum(*level.m_aSubsets.AddNew(), "lamp", "drum", "lit", "deck.dds");
    drum.AddBox({-kDrumHalf, -0.25f, -kDrumLength * 0.5f}, {kDrumHalf, 0.25f, kDrumLength * 0.5f});
    if (bDetailed) {
        // The handles a player sees from behind the lamp.
        drum.AddBox({-kDrumHalf - 0.06f, -0.05f, -0.3f}, {-kDrumHalf, 0.01f, -0.1f});
        drum.AddBox({kDrumHalf, -0.05f, -0.3f}, {kDrumHalf + 0.06f, 0.01f, -0.1f});
    }
    AddCollisionLevel(mesh);
    XHierarchy& base = AddNode(mesh.m_Hierarchy, "base");
    XHierarchy& drumNode = AddNode(base, "drum");
    AddNode(drumNode, "light");
    AddNode(drumNode, "ln_camera");
    const float3 vcDrum{0.0f, kDrumHeight, 0.0f};
    AddAnimationKey(AddAnimation(mesh, "Default"), 0.0f,
                    {{"base", float4x3::Identity()},
                     {"drum", Placed(vcDrum)},
                     {"light", Placed({0.0f, 0.0f, kDrumLength * 0.5f + 0.01f})},
                     {"ln_camera", Placed({0.0f, 0.15f, -0.4f})}});
    XAnimation& rotate = AddAnimation(mesh, "rotate");
    for (int i = 0; i <= 4; ++i)
        AddAnimationKey(rotate, float(i), {{"base", Turned({0.0f, 0.0f, 0.0f}, 90.0f * float(i))}});
    XAnimation& raise = AddAnimation(mesh, "raise");
    AddAnimationKey(raise, 0.0f, {{"drum", Placed(vcDrum, 10.0f)}});
    AddAnimationKey(raise, 1.0f, {{"drum", Placed(vcDrum, -30.0f)}});
    SetBounds(mesh);
    return mesh;
}

// Four planes crossing on the beam's axis, widening one metre per metre
// along +z: the effect narrows them to the light's cone. Texture u runs
// from the lens (0) to the far end (1).
XMesh MakeBeam()
{
    constexpr float kLength = 80.0f;
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder beam(*level.m_aSubsets.AddNew(), "beam", "beam", "searchlight_beam", "");
    const float3 vcLens{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const float fAngle = 0.7853982f * float(i);
        const float3 vcSide{std::cos(fAngle) * kLength, std::sin(fAngle) * kLength, kLength};
        const float3 vcOther{-vcSide.x, -vcSide.y, kLength};
        beam.AddTriangle(vcLens, vcSide, vcOther);
    }
    XHierarchy& root = AddNode(mesh.m_Hierarchy, "beam");
    (void)root;
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f,
               std::initializer_list<std::pair<const char*, float4x3>>{{"beam", float4x3::Identity()}});
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveSearchlightMeshes(const std::string& folder)
{
    XMesh lo = MakeLamp(false);
    XMesh hi = MakeLamp(true);
    XMesh beam = MakeBeam();
    return Save(lo, folder, "NAVALS/Elco/searchlight.vq") && Save(hi, folder, "NAVALS/Elco/searchlight_hi.vq") &&
           Save(beam, folder, "NAVALS/_parts/lights/proj_light_planar_big.vq");
}
