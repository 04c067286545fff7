#include "LandMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include "scene/XMesh.h"

#include <cmath>
#include <array>

namespace {

// The hill: 45 m high at the centre, its shore about 300 m out, the sea
// bottom 25 m down at the piece's edges.
float HillHeight(float x, float z)
{
    return 70.0f * std::exp(-(x * x + z * z) / (300.0f * 300.0f)) - 25.0f;
}

constexpr float kHalfSize = 600.0f;
constexpr int kCells = 32;
constexpr float kSurfHeight = 0.3f;

// A corner's texture coordinate is its place on the piece (0..1), which is
// where the colour map lies.
float2 PlaceOnPiece(const float3& p)
{
    return {(p.x + kHalfSize) / (2 * kHalfSize), (p.z + kHalfSize) / (2 * kHalfSize)};
}

// Corners clockwise seen from above, the normal facing up.
void AddTriangle(SubsetBuilder& subset, const float3& a, const float3& b, const float3& c)
{
    const float2 uv[3] = {PlaceOnPiece(a), PlaceOnPiece(b), PlaceOnPiece(c)};
    subset.AddTriangle(a, b, c, uv);
}

} // namespace

bool SaveLandMeshes(const std::string& folder)
{
    XMesh mesh;
    AddMainLevel(mesh);
    mesh.m_aLevels.AddNew()->m_sName = "REFLECT";
    mesh.m_aLevels.AddNew()->m_sName = "COLL";
    // Every subset is made before any is held: the arrays move as they grow.
    for (int i = 0; i < 5; ++i)
        mesh.m_aLevels[0].m_aSubsets.AddNew();
    mesh.m_aLevels[1].m_aSubsets.AddNew();
    mesh.m_aLevels[2].m_aSubsets.AddNew();
    ARRAY<XSubset>& layers = mesh.m_aLevels[0].m_aSubsets;
    SubsetBuilder top(layers[0], "TOP", "", "LandTop", "land.dds");
    SubsetBuilder mid(layers[1], "MID", "", "LandMid", "land.dds");
    SubsetBuilder shore(layers[2], "SHORE", "", "LandShore", "land.dds");
    SubsetBuilder bottom(layers[3], "BOTTOM", "", "LandBottom", "land.dds");
    SubsetBuilder foam(layers[4], "FOAM", "", "surf", "land.dds");
    SubsetBuilder mirrored(mesh.m_aLevels[1].m_aSubsets[0], "TOP", "", "LandTop", "land.dds");
    SubsetBuilder solid(mesh.m_aLevels[2].m_aSubsets[0], "coll", "", "LandTop", "land.dds");
    const float fStep = 2 * kHalfSize / kCells;
    auto corner = [&](int i, int j) {
        const float x = -kHalfSize + float(i) * fStep;
        const float z = -kHalfSize + float(j) * fStep;
        return float3(x, HillHeight(x, z), z);
    };
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const float3 p00 = corner(i, j);
            const float3 p10 = corner(i + 1, j);
            const float3 p01 = corner(i, j + 1);
            const float3 p11 = corner(i + 1, j + 1);
            for (const auto& tri : {std::array<float3, 3>{p00, p01, p10}, std::array<float3, 3>{p10, p01, p11}}) {
                const float h = (tri[0].y + tri[1].y + tri[2].y) / 3.0f;
                SubsetBuilder& layer = h >= 12.0f ? top : h >= 2.0f ? mid : h >= -4.0f ? shore : bottom;
                AddTriangle(layer, tri[0], tri[1], tri[2]);
                AddTriangle(solid, tri[0], tri[1], tri[2]);
                if (h >= 2.0f)
                    AddTriangle(mirrored, tri[0], tri[1], tri[2]);
                if (&layer == &shore) {
                    // The surf: the shore's triangles laid flat just above the sea.
                    auto flat = [](float3 p) { return float3(p.x, kSurfHeight, p.z); };
                    AddTriangle(foam, flat(tri[0]), flat(tri[1]), flat(tri[2]));
                }
            }
        }
    SetBounds(mesh);
    return Save(mesh, folder, "LAND/Test/1.vq");
}
