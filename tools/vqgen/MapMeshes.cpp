#include "MapMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kDiscSegments = 48;
// The coast's hill meets the sea where 70 exp(-r^2 / 300^2) - 25 is 0.
const float kHillShore = 300.0f * std::sqrt(std::log(70.0f / 25.0f));
// The rock's frustum meets the sea between its foot (150 at -15) and its
// top (50 at 40).
constexpr float kRockShore = 150.0f - 100.0f * 15.0f / 55.0f;

// A fan of the radius in the x, z plane, its texture coordinates laid over
// the unit square.
void AddDisc(SubsetBuilder& disc, float radius)
{
    auto rim = [radius](int i) {
        const float a = 2.0f * std::numbers::pi_v<float> * float(i % kDiscSegments) / float(kDiscSegments);
        return float3(radius * std::cos(a), 0.0f, radius * std::sin(a));
    };
    auto uv = [radius](const float3& p) { return float2(0.5f + 0.5f * p.x / radius, 0.5f + 0.5f * p.z / radius); };
    const float3 centre(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kDiscSegments; ++i) {
        const float3 a = rim(i + 1), b = rim(i);
        const float2 corners[3] = {uv(centre), uv(a), uv(b)};
        disc.AddTriangle(centre, a, b, corners);
    }
}

bool SaveDisc(const std::string& folder, const char* pszName, float radius, const char* pszPath)
{
    XMesh mesh;
    AddMainLevel(mesh);
    SubsetBuilder disc(*mesh.m_aLevels[0].m_aSubsets.AddNew(), pszName, "", pszName, "");
    AddDisc(disc, radius);
    SetBounds(mesh);
    return Save(mesh, folder, pszPath);
}

bool SaveRockOutline(const std::string& folder)
{
    XMesh mesh;
    AddMainLevel(mesh);
    SubsetBuilder square(*mesh.m_aLevels[0].m_aSubsets.AddNew(), "rock", "", "rock", "");
    constexpr float h = kRockShore;
    const float2 uv[3] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const float2 uv2[3] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    square.AddTriangle({-h, 0.0f, -h}, {-h, 0.0f, h}, {h, 0.0f, h}, uv);
    square.AddTriangle({-h, 0.0f, -h}, {h, 0.0f, h}, {h, 0.0f, -h}, uv2);
    SetBounds(mesh);
    return Save(mesh, folder, "GUI/Rock.vq");
}

} // namespace

bool SaveMapMeshes(const std::string& folder)
{
    const bool detector = SaveDisc(folder, "detector", 1.0f, "GUI/detector.vq");
    const bool coast = SaveDisc(folder, "FlatLand", kHillShore, "GUI/FlatLand.vq");
    return SaveRockOutline(folder) && detector && coast;
}
