// The island trees' per-pass update: the window of patches around the eye
// written into a layer's array with one sphere test per patch, against a
// plain copy of the same number of tree positions from a ready array (the
// least any update could cost). A 100 × 100 grid of full patches, the eye
// in its middle, a camera that sees everything.
// Measured (optimised build, busy machine): about 25x the plain copy (149 us
// against 5.9 us for 32,767 trees), the sphere tests and per-tree writes.
#include "config/ICamera.h"
#include "environment/IslandTrees.h"
#include "environment/TreeField.h"
#include "environment/TreeLayerDraw.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class SeeingCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
};

struct Forest {
    IslandVegetationMap map;
    std::unique_ptr<TreeField> pField;
    TreeLayerDraw draw;

    Forest()
    {
        map.a = map.e = 1.0f / 2000.0f;
        map.vcUEdge = float2(2000.0f, 0.0f);
        map.vcVEdge = float2(0.0f, 2000.0f);
        pField = std::make_unique<TreeField>(20.0f, &map);
        std::vector<uint8_t> bgra(100 * 100 * 4, 255);
        pField->Plant(bgra.data(), 100, [](float x, float z) { return (x + z) * 0.01f; });
        draw.Init("", "");
    }
};

Forest& SharedForest()
{
    static Forest s_forest;
    return s_forest;
}

void BM_TreeUpdate(benchmark::State& state)
{
    Forest& forest = SharedForest();
    SeeingCamera camera;
    uint32_t n = 0;
    for (auto _ : state) {
        n = IslandTrees::CollectVisible(*forest.pField, 0, forest.draw, camera, 0, 100, 0, 100);
        benchmark::DoNotOptimize(forest.draw.GetInstanceArray());
    }
    state.counters["trees"] = double(n);
}
BENCHMARK(BM_TreeUpdate);

void BM_PlainCopyOfTheSameTrees(benchmark::State& state)
{
    Forest& forest = SharedForest();
    SeeingCamera camera;
    const uint32_t n = IslandTrees::CollectVisible(*forest.pField, 0, forest.draw, camera, 0, 100, 0, 100);
    const std::vector<float> ready(forest.draw.GetInstanceArray(), forest.draw.GetInstanceArray() + size_t(n) * 3);
    std::vector<float> target(ready.size());
    for (auto _ : state) {
        std::memcpy(target.data(), ready.data(), ready.size() * sizeof(float));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["trees"] = double(n);
}
BENCHMARK(BM_PlainCopyOfTheSameTrees);

} // namespace
