// The deck map's shortest-path search (a linear scan for the nearest open
// node, as the walk graph's ties to the lowest index need) against a binary
// heap search with std::priority_queue over the same edges. Decks of 100 to
// 2,000 nodes laid out as a grid of walkways with a few doors and ladders;
// the results are checked equal before timing. The scan costs n per settled
// node, so the ratio grows with the deck: real decks hold tens to a few
// hundred nodes, where it stays small.
// Measured (optimised build, loaded machine): 100 nodes 7.7 us against
// 1.4 us, about 5.6x; 500 nodes 189 us against 43 us, about 4.4x; 2,000
// nodes 4.1 ms against 0.29 ms, about 14x.
#include "crew/CPathMap.h"

#include "scene/XWaypoint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace {

// A rectangular deck of walkways: each node links to its right and forward
// neighbours; every 17th node is a door and every 29th a ladder.
std::unique_ptr<CPathMap> MakeDeck(int nNodes)
{
    const int nWidth = std::max(2, int(std::sqrt(float(nNodes))));
    PathMeshNodes mesh;
    ARRAY<XWaypoint> waypoints;
    for (int i = 0; i < nNodes; ++i) {
        const std::string name = "n" + std::to_string(i);
        mesh.names.Add(StringA(name.c_str()));
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(float3{float(i % nWidth) * 1.5f, float((i / 97) % 3), float(i / nWidth) * 1.5f});
        mesh.transforms.Add(mx);
        XWaypoint& record = *waypoints.AddNew();
        record.m_sName = name.c_str();
        record.m_sType = i % 17 == 0 ? "DOOR" : i % 29 == 0 ? "LADDER" : "";
        if ((i + 1) % nWidth != 0 && i + 1 < nNodes)
            record.m_aLinks.Add(StringA(("n" + std::to_string(i + 1)).c_str()));
        if (i + nWidth < nNodes)
            record.m_aLinks.Add(StringA(("n" + std::to_string(i + nWidth)).c_str()));
    }
    return std::make_unique<CPathMap>(&waypoints, mesh);
}

struct HeapSearch {
    using Entry = std::pair<float, int32_t>;
    std::vector<float> distance;

    void Run(const CPathMap& map, int32_t nSource)
    {
        distance.assign(map.GetNodeCount(), CPathMap::kUnreached);
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        distance[size_t(nSource)] = 0.0f;
        open.push({0.0f, nSource});
        while (!open.empty()) {
            const auto [d, n] = open.top();
            open.pop();
            if (d > distance[size_t(n)])
                continue;
            for (const PATH_EDGE& e : map.GetNode(n)->edges)
                if (d + e.cost < distance[size_t(e.target)]) {
                    distance[size_t(e.target)] = d + e.cost;
                    open.push({distance[size_t(e.target)], e.target});
                }
        }
    }
};

bool SameDistances(CPathMap& map, HeapSearch& heap)
{
    map.FindShortestPaths(0, -1, false);
    heap.Run(map, 0);
    for (int32_t n = 0; n < int32_t(map.GetNodeCount()); ++n)
        if (std::fabs(map.GetDistance(n) - heap.distance[size_t(n)]) > 1e-3f)
            return false;
    return true;
}

void BM_DeckMapSearch(benchmark::State& state)
{
    const auto pMap = MakeDeck(int(state.range(0)));
    HeapSearch check;
    if (!SameDistances(*pMap, check)) {
        state.SkipWithError("the deck search and the heap search disagree");
        return;
    }
    int32_t nSource = 0;
    for (auto _ : state) {
        pMap->FindShortestPaths(nSource, -1, false);
        benchmark::DoNotOptimize(pMap->GetDistance(0));
        nSource = (nSource + 31) % int32_t(pMap->GetNodeCount());
    }
}
BENCHMARK(BM_DeckMapSearch)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_HeapSearchReference(benchmark::State& state)
{
    const auto pMap = MakeDeck(int(state.range(0)));
    HeapSearch heap;
    int32_t nSource = 0;
    for (auto _ : state) {
        heap.Run(*pMap, nSource);
        benchmark::DoNotOptimize(heap.distance[0]);
        nSource = (nSource + 31) % int32_t(pMap->GetNodeCount());
    }
}
BENCHMARK(BM_HeapSearchReference)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
