// The sphere tree over 20,000 triangles: building it, and rays through it
// against testing every triangle; welding sorted and shuffled corners
// against an unordered_map of the same keys.
// Welding: 2.1-2.3x the map while it went through an ordered map of key
// arrays; 0.4-0.45x (sorted 1.7 ms against 3.7 ms, shuffled 2.3 against
// 6.1) with an open-addressed table of vertex indices, medians of five on a
// loaded machine.
#include "scene/CCollisionSurface.h"
#include "scene/XLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <random>
#include <string>
#include <unordered_map>

namespace {

// A height-field grid of n x n cells, two triangles each, corners not shared
// (so welding has work to do); shuffled on request.
XLevel MakeCollisionBenchLevel(uint32_t n, bool bShuffle)
{
    XLevel level;
    XSubset& subset = *level.m_aSubsets.AddNew();
    XVertexStream& s = *subset.m_aStreams.AddNew();
    s.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    std::vector<float3> corners;
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t x = 0; x < n; ++x) {
            auto at = [](uint32_t i, uint32_t j) { return float3(float(i), std::sin(i * 0.3f) * std::cos(j * 0.2f), float(j)); };
            for (const float3& p : {at(x, z), at(x, z + 1), at(x + 1, z), at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)})
                corners.push_back(p);
        }
    if (bShuffle) {
        std::vector<size_t> order(corners.size() / 3);
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
        std::vector<float3> shuffled;
        for (size_t t : order)
            for (int k = 0; k < 3; ++k)
                shuffled.push_back(corners[t * 3 + k]);
        corners = shuffled;
    }
    subset.m_nVertexCount = uint32_t(corners.size());
    s.m_aData.SetSize(subset.m_nVertexCount * 12);
    std::memcpy(s.m_aData.GetData(), corners.data(), corners.size() * 12);
    for (uint32_t i = 0; i < subset.m_nVertexCount; ++i)
        subset.m_aIndices.Add(i);
    return level;
}

void BM_BuildSurface20k(benchmark::State& state)
{
    const XLevel level = MakeCollisionBenchLevel(100, false);   // 20,000 triangles
    for (auto _ : state) {
        CCollisionSurface surface(level);
        benchmark::DoNotOptimize(surface.m_pSphereTree.get());
    }
}
BENCHMARK(BM_BuildSurface20k)->Unit(benchmark::kMillisecond);

void BM_WeldCorners(benchmark::State& state)
{
    const XLevel level = MakeCollisionBenchLevel(100, state.range(0) != 0);
    for (auto _ : state) {
        CCollisionSurface surface;
        surface.GatherSubsets(level);
        benchmark::DoNotOptimize(surface.m_aVertices.GetData());
    }
}
BENCHMARK(BM_WeldCorners)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WeldCornersUnorderedMap(benchmark::State& state)
{
    const XLevel level = MakeCollisionBenchLevel(100, state.range(0) != 0);
    const XSubset& subset = level.m_aSubsets[0];
    struct KeyHash {
        size_t operator()(const std::string& s) const { return std::hash<std::string>()(s); }
    };
    for (auto _ : state) {
        std::unordered_map<std::string, uint32_t, KeyHash> weld;
        for (uint32_t i : subset.m_aIndices) {
            CCollisionSurface::VERTEX v;
            std::memcpy(&v.vPosition, subset.m_aStreams[0].m_aData.GetData() + i * 12, 12);
            v.fWeight = 1.0f;
            weld.emplace(std::string(reinterpret_cast<const char*>(&v), sizeof v), uint32_t(weld.size()));
        }
        benchmark::DoNotOptimize(weld.size());
    }
}
BENCHMARK(BM_WeldCornersUnorderedMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RaysThroughTree(benchmark::State& state)
{
    static const CCollisionSurface s_surface(MakeCollisionBenchLevel(100, false));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(0.0f, 100.0f);
    ARRAY<CCollisionSurface::RAYHIT> hits;
    for (auto _ : state)
        benchmark::DoNotOptimize(s_surface.IntersectRay(hits, {0, -1, 0}, {d(rng), 10, d(rng)}));
}
BENCHMARK(BM_RaysThroughTree);

void BM_RaysBruteForce(benchmark::State& state)
{
    static const CCollisionSurface s_surface(MakeCollisionBenchLevel(100, false));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(0.0f, 100.0f);
    for (auto _ : state) {
        const float3 origin(d(rng), 10, d(rng));
        bool bHit = false;
        for (uint32_t t = 0; t < s_surface.GetTriangleCount(); ++t) {
            float u, v, tt;
            float3 p;
            bHit |= IntersectRayTriangle(s_surface.CornerPosition(t, 0), s_surface.CornerPosition(t, 1),
                                         s_surface.CornerPosition(t, 2), origin, {0, -1, 0}, u, v, tt, p);
        }
        benchmark::DoNotOptimize(bHit);
    }
}
BENCHMARK(BM_RaysBruteForce);

} // namespace
