#include "SearchlightMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// The lamp on its pedestal: a drum facing +z, the lens at its front.
constexpr float kDrumHalf = 0.25f;
constexpr float kDrumLength = 0.5f;
const Locator kLampLocators[] = {{"light", {0.0f, 0.55f, kDrumLength * 0.5f + 0.01f}},
                                 {"ln_camera", {0.0f, 0.7f, -0.4f}}};

XMesh MakeLamp(bool bDetailed)
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder lamp(*level.m_aSubsets.AddNew(), "lamp", "hull", "lit", "deck.dds");
    lamp.AddBox({-0.08f, 0.0f, -0.08f}, {0.08f, 0.3f, 0.08f});
    lamp.AddBox({-kDrumHalf, 0.3f, -kDrumLength * 0.5f}, {kDrumHalf, 0.8f, kDrumLength * 0.5f});
    if (bDetailed) {
        // The handles a player sees from behind the lamp.
        lamp.AddBox({-kDrumHalf - 0.06f, 0.5f, -0.3f}, {-kDrumHalf, 0.56f, -0.1f});
        lamp.AddBox({kDrumHalf, 0.5f, -0.3f}, {kDrumHalf + 0.06f, 0.56f, -0.1f});
    }
    FinishMesh(mesh, kLampLocators, sizeof(kLampLocators) / sizeof(kLampLocators[0]));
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
