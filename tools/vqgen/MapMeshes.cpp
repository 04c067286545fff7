#include "MapMeshes.h"

#include "MeshParts.h"
#include "SubsetBuilder.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kDiscSegments = 48;

} // namespace

bool SaveMapMeshes(const std::string& folder)
{
    XMesh detector;
    AddMainLevel(detector);
    SubsetBuilder disc(*detector.m_aLevels[0].m_aSubsets.AddNew(), "detector", "", "detector", "");
    // A fan of unit radius in the x, z plane, its texture coordinates laid
    // over the unit square.
    auto rim = [](int i) {
        const float a = 2.0f * std::numbers::pi_v<float> * float(i % kDiscSegments) / float(kDiscSegments);
        return float3(std::cos(a), 0.0f, std::sin(a));
    };
    auto uv = [](const float3& p) { return float2(0.5f + 0.5f * p.x, 0.5f + 0.5f * p.z); };
    const float3 centre(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kDiscSegments; ++i) {
        const float3 a = rim(i + 1), b = rim(i);
        const float2 corners[3] = {uv(centre), uv(a), uv(b)};
        disc.AddTriangle(centre, a, b, corners);
    }
    SetBounds(detector);
    return Save(detector, folder, "GUI/detector.vq");
}
