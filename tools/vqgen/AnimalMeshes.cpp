#include "AnimalMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

// Adds blend weights and bone indices to a subset built by SubsetBuilder:
// every vertex follows one bone wholly (the three stored weights are 0, so
// the fourth, 1 - their sum, carries it), the bone given per vertex range.
class Skinning {
public:
    explicit Skinning(XSubset& subset, std::initializer_list<const char*> bones) : m_subset(subset)
    {
        for (const char* pszBone : bones)
            m_subset.m_aBoneNames.Add(StringA(pszBone));
        m_subset.nWeightsPerVertex = 3;
        XVertexStream& stream = m_subset.m_aStreams[0];
        m_nWeights = stream.m_wStride;
        stream.AddElement(XVertexStream::BlendWeight, 0, XVertexStream::Float3, 12);
        m_nIndices = stream.m_wStride;
        stream.AddElement(XVertexStream::BlendIndices, 0, XVertexStream::Color, 4);
    }
    // The vertices added since the last call follow the bone.
    void Bind(uint8_t nBone)
    {
        XVertexStream& stream = m_subset.m_aStreams[0];
        for (; m_nDone < m_subset.m_nVertexCount; ++m_nDone) {
            uint8_t* pVertex = stream.m_aData.GetData() + m_nDone * stream.m_wStride;
            const float zero[3] = {0.0f, 0.0f, 0.0f};
            std::memcpy(pVertex + m_nWeights, zero, sizeof zero);
            const uint8_t bones[4] = {nBone, nBone, nBone, nBone};
            std::memcpy(pVertex + m_nIndices, bones, sizeof bones);
        }
    }

private:
    XSubset& m_subset;
    uint32_t m_nWeights = 0;
    uint32_t m_nIndices = 0;
    uint32_t m_nDone = 0;
};

// Rolled about the forward axis (z).
float4x3 Rolled(const float3& position, float fDegrees)
{
    return float4x3(MatrixRotationZ3x3(fDegrees * kDegrees), position);
}

// A gull of 1.2 m span: body, head and tail on "body", each wing on its
// own bone hinged at the shoulder. "fly" beats the wings from 35 degrees up
// to 30 down and back; "hover" holds them level.
XMesh MakeBird()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    XSubset& subset = *level.m_aSubsets.AddNew();
    SubsetBuilder bird(subset, "bird", "body", "lit_skinned", "bird.dds");
    Skinning skin(subset, {"body", "wing_l", "wing_r"});
    bird.AddBox({-0.07f, -0.06f, -0.25f}, {0.07f, 0.06f, 0.22f});
    bird.AddBox({-0.04f, -0.03f, 0.22f}, {0.04f, 0.05f, 0.33f});
    bird.AddBox({-0.09f, -0.01f, -0.38f}, {0.09f, 0.01f, -0.25f});
    skin.Bind(0);
    bird.AddBox({-0.6f, -0.01f, -0.12f}, {-0.07f, 0.01f, 0.12f});
    skin.Bind(1);
    bird.AddBox({0.07f, -0.01f, -0.12f}, {0.6f, 0.01f, 0.12f});
    skin.Bind(2);
    XHierarchy& body = AddNode(mesh.m_Hierarchy, "body");
    AddNode(body, "wing_l");
    AddNode(body, "wing_r");
    const float3 vcLeft{-0.07f, 0.0f, 0.0f};
    const float3 vcRight{0.07f, 0.0f, 0.0f};
    AddAnimationKey(AddAnimation(mesh, "Default"), 0.0f,
                    {{"body", float4x3::Identity()}, {"wing_l", Rolled(vcLeft, 0.0f)}, {"wing_r", Rolled(vcRight, 0.0f)}});
    XAnimation& fly = AddAnimation(mesh, "fly");
    AddAnimationKey(fly, 0.0f, {{"wing_l", Rolled(vcLeft, -35.0f)}, {"wing_r", Rolled(vcRight, 35.0f)}});
    AddAnimationKey(fly, 0.5f, {{"wing_l", Rolled(vcLeft, 30.0f)}, {"wing_r", Rolled(vcRight, -30.0f)}});
    AddAnimationKey(fly, 1.0f, {{"wing_l", Rolled(vcLeft, -35.0f)}, {"wing_r", Rolled(vcRight, 35.0f)}});
    XAnimation& hover = AddAnimation(mesh, "hover");
    AddAnimationKey(hover, 0.0f, {{"wing_l", Rolled(vcLeft, 0.0f)}, {"wing_r", Rolled(vcRight, 0.0f)}});
    SetBounds(mesh);
    return mesh;
}

// A dolphin 2.2 m long: body, beak and fin on "body", the tail stock and
// flukes on "tail", hinged behind the body. "swim" beats the tail 20
// degrees up and down, "accelerate" 35, "jump" holds it bent up.
XMesh MakeDolphin()
{
    XMesh mesh;
    XLevel& level = AddMainLevel(mesh);
    XSubset& subset = *level.m_aSubsets.AddNew();
    SubsetBuilder dolphin(subset, "dolphin", "body", "lit_skinned", "dolphin.dds");
    Skinning skin(subset, {"body", "tail"});
    dolphin.AddBox({-0.22f, -0.2f, -0.6f}, {0.22f, 0.22f, 0.6f});
    dolphin.AddBox({-0.06f, -0.06f, 0.6f}, {0.06f, 0.04f, 0.85f});
    dolphin.AddBox({-0.02f, 0.22f, -0.15f}, {0.02f, 0.45f, 0.1f});
    skin.Bind(0);
    dolphin.AddBox({-0.1f, -0.1f, -1.1f}, {0.1f, 0.1f, -0.6f});
    dolphin.AddBox({-0.35f, -0.02f, -1.35f}, {0.35f, 0.02f, -1.1f});
    skin.Bind(1);
    XHierarchy& body = AddNode(mesh.m_Hierarchy, "body");
    AddNode(body, "tail");
    const float3 vcTail{0.0f, 0.0f, -0.6f};
    AddAnimationKey(AddAnimation(mesh, "Default"), 0.0f, {{"body", float4x3::Identity()}, {"tail", Placed(vcTail)}});
    for (const auto& [pszName, fBeat] : {std::pair<const char*, float>{"swim", 20.0f}, {"accelerate", 35.0f}}) {
        XAnimation& beat = AddAnimation(mesh, pszName);
        AddAnimationKey(beat, 0.0f, {{"tail", Placed(vcTail, fBeat)}});
        AddAnimationKey(beat, 0.5f, {{"tail", Placed(vcTail, -fBeat)}});
        AddAnimationKey(beat, 1.0f, {{"tail", Placed(vcTail, fBeat)}});
    }
    XAnimation& jump = AddAnimation(mesh, "jump");
    AddAnimationKey(jump, 0.0f, {{"tail", Placed(vcTail, -25.0f)}});
    AddAnimationKey(jump, 1.0f, {{"tail", Placed(vcTail, -25.0f)}});
    SetBounds(mesh);
    return mesh;
}

} // namespace

bool SaveAnimalMeshes(const std::string& folder)
{
    XMesh bird = MakeBird();
    XMesh dolphin = MakeDolphin();
    return Save(bird, folder, "OBJECTS/swarms/bird.vq") && Save(dolphin, folder, "OBJECTS/swarms/dolphin.vq") &&
           WriteHullTexture(folder + "/OBJECTS/swarms/bird.dds", 235, 235, 228) &&
           WriteHullTexture(folder + "/OBJECTS/swarms/dolphin.dds", 105, 115, 130);
}
