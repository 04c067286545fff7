// The island map's two costly operations against plain references on the
// same synthetic archipelago: spreading the finest level's distances (ten
// in-place passes) against a two-pass chamfer distance transform, and a
// planned path round an island (window filled from the map, wave search,
// nodes handed back) against an A* over the same window with a
// std::priority_queue and the same 10/14 step costs. At their writing, with
// the map's code optimised: the spreading about 5.5 times the chamfer's time
// (164 against 30 ms: ten passes of nine neighbours against two of four),
// the planned path about 2.1 times the A*'s (1.7 against 0.8 ms: the wave
// floods every direction until it first touches the goal).
#include "ai/CObstacleMap.h"
#include "ai/CWavePathFinder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <queue>
#include <vector>

namespace {

// Twenty-five islands of half side 300..1500 on a 5 x 5 grid 8000 apart,
// drawn as two triangles each, all within the mapped square.
void DrawArchipelago(AI::CObstacleMap& map)
{
    map.Clear();
    for (int i = 0; i < 25; ++i) {
        const float x = float(i % 5 - 2) * 8000.0f;
        const float z = float(i / 5 - 2) * 8000.0f;
        const float h = 300.0f + float(i % 7) * 200.0f;
        map.RasterizeTriangle({x - h, 5, z - h}, {x + h, 5, z - h}, {x + h, 5, z + h});
        map.RasterizeTriangle({x - h, 5, z - h}, {x + h, 5, z + h}, {x - h, 5, z + h});
    }
}

struct Archipelago {
    Archipelago()
    {
        map.Init(&finder);
        DrawArchipelago(map);
        land = map.GetLevel(0).GetCells();
        for (uint32_t i = 0; i < AI::CObstacleMap::kLevelCount; ++i)
            map.SpreadDistances(i);
        map.SetBuilt(true);
    }
    AI::CWavePathFinder finder;
    AI::CObstacleMap map;
    std::vector<uint8_t> land;  // level 0 before spreading
};

Archipelago& Shared()
{
    static Archipelago s_archipelago;
    return s_archipelago;
}

void BM_SpreadLevel0(benchmark::State& state)
{
    AI::CWavePathFinder finder;
    AI::CObstacleMap map;
    map.Init(&finder);
    for (auto _ : state) {
        state.PauseTiming();
        DrawArchipelago(map);
        state.ResumeTiming();
        map.SpreadDistances(0);
        benchmark::DoNotOptimize(map.GetLevel(0).GetCells().data());
    }
}
BENCHMARK(BM_SpreadLevel0)->Unit(benchmark::kMillisecond);

// Forward then backward pass with unit steps to all eight neighbours.
void ChamferTransform(std::vector<uint8_t>& cells, int n)
{
    const auto at = [&](int r, int c) -> uint8_t& { return cells[size_t(r) * n + c]; };
    const auto lower = [](uint8_t& cell, uint8_t from) {
        if (from < 255 && cell > from + 1)
            cell = uint8_t(from + 1);
    };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            uint8_t& cell = at(r, c);
            if (c > 0)
                lower(cell, at(r, c - 1));
            if (r > 0) {
                lower(cell, at(r - 1, c));
                if (c > 0)
                    lower(cell, at(r - 1, c - 1));
                if (c + 1 < n)
                    lower(cell, at(r - 1, c + 1));
            }
        }
    for (int r = n - 1; r >= 0; --r)
        for (int c = n - 1; c >= 0; --c) {
            uint8_t& cell = at(r, c);
            if (c + 1 < n)
                lower(cell, at(r, c + 1));
            if (r + 1 < n) {
                lower(cell, at(r + 1, c));
                if (c + 1 < n)
                    lower(cell, at(r + 1, c + 1));
                if (c > 0)
                    lower(cell, at(r + 1, c - 1));
            }
        }
}

void BM_ChamferLevel0(benchmark::State& state)
{
    const std::vector<uint8_t>& land = Shared().land;
    std::vector<uint8_t> cells;
    for (auto _ : state) {
        state.PauseTiming();
        cells = land;
        state.ResumeTiming();
        ChamferTransform(cells, 2000);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_ChamferLevel0)->Unit(benchmark::kMillisecond);

// Round the island at the origin (half side 1300) from corner to corner.
constexpr float kFromX = -2000.0f, kFromZ = -1800.0f, kToX = 2100.0f, kToZ = 1900.0f, kClearance = 100.0f;

void BM_FindPath(benchmark::State& state)
{
    AI::CObstacleMap& map = Shared().map;
    ARRAY<NAI::WayNode> path;
    path.Reserve(AI::CWavePathFinder::kMaxNodes);
    for (auto _ : state) {
        path.SetSize(0);
        if (!map.FindPath(path, kClearance, kFromX, kFromZ, kToX, kToZ))
            state.SkipWithError("no path");
        benchmark::DoNotOptimize(path.GetData());
    }
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMicrosecond);

// The same window and blocking, then A* with the octile distance.
void BM_PriorityQueueAStar(benchmark::State& state)
{
    const AI::CObstacleMap& map = Shared().map;
    constexpr int n = 201;
    const AI::CObstacleMap::Cell from = map.WorldToCell(0, kFromX, kFromZ);
    const AI::CObstacleMap::Cell to = map.WorldToCell(0, kToX, kToZ);
    const int originRow = (from.nRow + to.nRow) / 2 - 100, originColumn = (from.nColumn + to.nColumn) / 2 - 100;
    const int start = (from.nRow - originRow) * n + (from.nColumn - originColumn);
    const int goal = (to.nRow - originRow) * n + (to.nColumn - originColumn);
    const int need = map.Need(0, kClearance);
    std::vector<uint8_t> blocked(n * n);
    std::vector<uint32_t> cost(n * n);
    std::vector<int> parent(n * n);
    std::vector<int> path;
    using Entry = std::pair<uint32_t, int>;
    const auto heuristic = [&](int cell) {
        const int dr = std::abs(cell / n - goal / n), dc = std::abs(cell % n - goal % n);
        return uint32_t(10 * std::max(dr, dc) + 4 * std::min(dr, dc));
    };
    for (auto _ : state) {
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                blocked[r * n + c] = map.GetLevel(0).GetCell(originRow + r, originColumn + c) <= need;
        std::fill(cost.begin(), cost.end(), UINT32_MAX);
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        cost[start] = 0;
        parent[start] = start;
        open.push({heuristic(start), start});
        while (!open.empty()) {
            const auto [f, cell] = open.top();
            open.pop();
            if (cell == goal)
                break;
            if (f != cost[cell] + heuristic(cell))
                continue;  // a stale entry
            const int r = cell / n, c = cell % n;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int nr = r + dr, nc = c + dc;
                    if ((dr == 0 && dc == 0) || nr < 0 || nc < 0 || nr >= n || nc >= n || blocked[nr * n + nc])
                        continue;
                    const int next = nr * n + nc;
                    const uint32_t g = cost[cell] + (dr == 0 || dc == 0 ? 10u : 14u);
                    if (g < cost[next]) {
                        cost[next] = g;
                        parent[next] = cell;
                        open.push({g + heuristic(next), next});
                    }
                }
        }
        if (cost[goal] == UINT32_MAX)
            state.SkipWithError("no path");
        path.clear();
        for (int cell = goal; cell != start; cell = parent[cell])
            path.push_back(cell);
        benchmark::DoNotOptimize(path.data());
    }
}
BENCHMARK(BM_PriorityQueueAStar)->Unit(benchmark::kMicrosecond);

} // namespace
