#include "BridgeMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <utility>
#include <vector>

namespace {

using NodePose = std::pair<const char*, float4x3>;

// Nodes under a root node, their bind pose as the "Default" animation.
void AddNodesWithBindPose(XMesh& mesh, const char* pszRoot, const std::vector<NodePose>& nodes)
{
    XHierarchy& root = AddNode(mesh.m_Hierarchy, pszRoot);
    std::vector<NodePose> pose = {{pszRoot, float4x3::Identity()}};
    for (const NodePose& node : nodes) {
        AddNode(root, node.first);
        pose.push_back(node);
    }
    AddPoseKey(AddAnimation(mesh, "Default"), 0.0f, pose);
}

// One node turning a full circle about an axis over the animation (keys a
// quarter turn apart), from a start angle.
void AddFullTurn(XMesh& mesh, const char* pszAnimation, const char* pszNode, const float3& vcAt, int nAxis,
                 float fSeconds)
{
    XAnimation& turn = AddAnimation(mesh, pszAnimation);
    for (int i = 0; i <= 4; ++i) {
        const float fAngle = 1.5707964f * float(i);
        const float3x3 r = nAxis == 1 ? MatrixRotationY3x3(fAngle) : MatrixRotationZ3x3(fAngle);
        AddAnimationKey(turn, fSeconds * 0.25f * float(i), {{pszNode, float4x3(r, vcAt)}});
    }
}

// A node moving between two poses over one second.
void AddSweep(XMesh& mesh, const char* pszAnimation, const char* pszNode, const float4x3& from, const float4x3& to)
{
    XAnimation& sweep = AddAnimation(mesh, pszAnimation);
    AddAnimationKey(sweep, 0.0f, {{pszNode, from}});
    AddAnimationKey(sweep, 1.0f, {{pszNode, to}});
}

// Where the wheelhouse carries its gear, in its own frame (deck level, the
// house's centre): the sight aft on the roof, the light forward, the antenna
// between them, the helmsman's eye behind the wheel, and his post on the
// floor half a metre short of it.
const std::vector<NodePose> kHouseLocators = {
    {"torpedo_sight", Placed({0.0f, 1.4f, -1.6f})},
    {"searchlight", Placed({0.0f, 1.4f, 1.7f})},
    {"antenna", Placed({0.0f, 1.4f, 0.2f})},
    {"ln_Camera", Placed({0.0f, 1.15f, 0.3f})},
    {"helm", Placed({0.0f, 0.0f, 0.95f})},
};

// The low-detail house: a closed box a little larger than the hull's own
// deckhouse, so that it covers it.
XMesh MakeWheelhouseLo()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder house(*level.m_aSubsets.AddNew(), "house", "house", "lit", "deck.dds");
    house.AddBox({-1.25f, 0.0f, -2.3f}, {1.25f, 1.45f, 2.3f});
    AddNodesWithBindPose(mesh, "house", kHouseLocators);
    SetBounds(mesh);
    return mesh;
}

// The instruments of the high-detail house, each a node posed by its own
// animation: compass card, tachometer needle, engine telegraph lever, the
// clock's three hands, the steering wheel and the rudder indicator.
struct Instrument {
    const char* pszNode;
    float3 vcAt;
    float3 vcMin;
    float3 vcMax;
};

const Instrument kInstruments[] = {
    {"compass_card", {0.45f, 0.82f, 1.85f}, {-0.1f, 0.0f, -0.1f}, {0.1f, 0.02f, 0.1f}},
    {"tacho_needle", {-0.45f, 0.82f, 1.85f}, {-0.01f, 0.0f, 0.0f}, {0.01f, 0.02f, 0.12f}},
    {"throttle_lever", {0.75f, 0.8f, 1.7f}, {-0.02f, 0.0f, -0.02f}, {0.02f, 0.35f, 0.02f}},
    {"clock_second", {-0.75f, 0.82f, 1.85f}, {-0.004f, 0.0f, 0.0f}, {0.004f, 0.01f, 0.1f}},
    {"clock_minute", {-0.75f, 0.83f, 1.85f}, {-0.008f, 0.0f, 0.0f}, {0.008f, 0.01f, 0.09f}},
    {"clock_hour", {-0.75f, 0.84f, 1.85f}, {-0.012f, 0.0f, 0.0f}, {0.012f, 0.01f, 0.06f}},
    {"wheel", {0.0f, 1.0f, 1.5f}, {-0.3f, -0.3f, -0.02f}, {0.3f, 0.3f, 0.02f}},
    {"rudder_indicator", {0.15f, 0.82f, 1.95f}, {-0.01f, 0.0f, -0.03f}, {0.01f, 0.03f, 0.03f}},
};

void AddInstrumentAnimations(XMesh& mesh)
{
    AddFullTurn(mesh, "compass", "compass_card", kInstruments[0].vcAt, 1, 1.0f);
    AddFullTurn(mesh, "tachometer", "tacho_needle", kInstruments[1].vcAt, 1, 1.0f);
    AddSweep(mesh, "throttle", "throttle_lever", Placed(kInstruments[2].vcAt, -45.0f),
             Placed(kInstruments[2].vcAt, 45.0f));
    AddFullTurn(mesh, "clock_second", "clock_second", kInstruments[3].vcAt, 1, 1.0f);
    AddFullTurn(mesh, "clock_minute", "clock_minute", kInstruments[4].vcAt, 1, 1.0f);
    AddFullTurn(mesh, "clock_hour", "clock_hour", kInstruments[5].vcAt, 1, 1.0f);
    AddFullTurn(mesh, "wheel", "wheel", kInstruments[6].vcAt, 2, 1.0f);
    const float3 vcSlider = kInstruments[7].vcAt;
    AddSweep(mesh, "course", "rudder_indicator", Placed(vcSlider - float3{0.1f, 0.0f, 0.0f}),
             Placed(vcSlider + float3{0.1f, 0.0f, 0.0f}));
}

// The high-detail house: floor, roof and walls as thin slabs (seen from
// inside and out), windows all round above the console, and the console
// with its instruments.
XMesh MakeWheelhouseHi()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder shell(*level.m_aSubsets.AddNew(), "shell", "house", "lit", "deck.dds");
    shell.AddBox({-1.25f, 0.0f, -2.3f}, {1.25f, 0.05f, 2.3f});
    shell.AddBox({-1.25f, 1.4f, -2.3f}, {1.25f, 1.45f, 2.3f});
    for (const float x : {-1.25f, 1.2f}) {
        shell.AddBox({x, 0.0f, -2.3f}, {x + 0.05f, 0.8f, 2.3f});
        shell.AddBox({x, 1.2f, -2.3f}, {x + 0.05f, 1.4f, 2.3f});
    }
    shell.AddBox({-1.25f, 0.0f, -2.3f}, {1.25f, 1.4f, -2.25f});
    shell.AddBox({-1.25f, 0.0f, 2.25f}, {1.25f, 0.8f, 2.3f});
    shell.AddBox({-1.25f, 1.2f, 2.25f}, {1.25f, 1.4f, 2.3f});
    for (const float x : {-1.25f, -0.05f, 1.15f})
        shell.AddBox({x, 0.8f, 2.25f}, {x + 0.1f, 1.2f, 2.3f});
    shell.AddBox({-0.9f, 0.05f, 1.6f}, {0.9f, 0.8f, 2.1f});
    std::vector<NodePose> nodes = kHouseLocators;
    for (const Instrument& instrument : kInstruments) {
        SubsetBuilder part(*level.m_aSubsets.AddNew(), instrument.pszNode, instrument.pszNode, "lit", "hull.dds");
        part.AddBox(instrument.vcMin, instrument.vcMax);
        nodes.push_back({instrument.pszNode, Placed(instrument.vcAt)});
    }
    AddNodesWithBindPose(mesh, "house", nodes);
    AddInstrumentAnimations(mesh);
    SetBounds(mesh);
    return mesh;
}

// The radar antenna: a mast with a dish on top. "rotate" turns the dish once
// in four seconds; "hide" lays the mast down aft. The high-detail one adds
// the dish's feed horn.
XMesh MakeRadarAntenna(bool bHigh)
{
    const float3 vcDish{0.0f, 1.0f, 0.0f};
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    SubsetBuilder mast(*level.m_aSubsets.AddNew(), "mast", "mast", "lit", "hull.dds");
    mast.AddBox({-0.04f, 0.0f, -0.04f}, {0.04f, 1.0f, 0.04f});
    SubsetBuilder dish(*level.m_aSubsets.AddNew(), "dish", "dish", "lit", "deck.dds");
    dish.AddBox({-0.45f, 0.0f, -0.05f}, {0.45f, 0.3f, 0.05f});
    if (bHigh)
        dish.AddBox({-0.03f, 0.12f, 0.05f}, {0.03f, 0.18f, 0.3f});
    XHierarchy& mastNode = AddNode(mesh.m_Hierarchy, "mast");
    AddNode(mastNode, "dish");
    AddAnimationKey(AddAnimation(mesh, "Default"), 0.0f, {{"mast", float4x3::Identity()}, {"dish", Placed(vcDish)}});
    AddFullTurn(mesh, "rotate", "dish", vcDish, 1, 4.0f);
    AddSweep(mesh, "hide", "mast", float4x3::Identity(), Placed({0.0f, 0.0f, 0.0f}, -90.0f));
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveBridgeMeshes(const std::string& folder)
{
    XMesh houseLo = MakeWheelhouseLo();
    XMesh houseHi = MakeWheelhouseHi();
    XMesh radarLo = MakeRadarAntenna(false);
    XMesh radarHi = MakeRadarAntenna(true);
    return Save(houseLo, folder, "NAVALS/Elco/wheelhouse_lo.vq") && Save(houseHi, folder, "NAVALS/Elco/wheelhouse_hi.vq") &&
           Save(radarLo, folder, "NAVALS/Elco/radar.vq") && Save(radarHi, folder, "NAVALS/Elco/radar_hi.vq");
}
