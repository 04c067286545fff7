// The first water surface's geometry of one frame (visible region, rings
// and far ring) from heights 5, 50, 300 and 600 above the sea, against a
// naive grid of finest cells over the rings' whole square. Budget: 4 ms on
// one core.
#include "config/FrameValues.h"
#include "water/Water1.h"
#include "water/WaterObject.h"

#include "../../tests/water/Water1TestRings.h"
#include "../../tests/water/WaterTestCamera.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A camera at the height looking ahead and 20 degrees down, as a boat's or
// an aircraft's view does.
watertest::TestCamera CameraAt(float fHeight)
{
    return watertest::TestCamera({0, fHeight, 0}, {0, fHeight - 36.4f, 100}, 1.0f, 1.333f, 1.0f, 5000.0f);
}

void BM_RingGrid(benchmark::State& state)
{
    CurrentFrame().vcOrigin = float3();
    CWaterObject water;
    CWater1& sea = *static_cast<CWater1*>(water.GetSurface(1));
    watertest::AddNestingRings(sea);
    sea.PrepareGrid();
    const watertest::TestCamera camera = CameraAt(float(state.range(0)));
    const CWater1::FrameCamera frame = CWater1::ReadFrameCamera(camera);
    for (auto _ : state) {
        sea.BuildSurfaceGeometry(frame);
        benchmark::DoNotOptimize(sea.GetIndices());
    }
    state.counters["vertices"] = double(sea.GetVertexCount());
    state.counters["indices"] = double(sea.GetGridIndexCount() + sea.GetFarIndexCount());
    state.counters["first_ring"] = double(sea.GetFirstRing());
}
BENCHMARK(BM_RingGrid)->ArgName("height")->Arg(5)->Arg(50)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// Every finest cell of the square the rings cover, two triangles each, with
// 32-bit indices (a full grid passes the 16-bit range): what the rings save.
void BM_NaiveFullGrid(benchmark::State& state)
{
    CWaterObject water;
    CWater1& sea = *static_cast<CWater1*>(water.GetSurface(1));
    watertest::AddNestingRings(sea);
    sea.PrepareGrid();
    const CWater1::LOD& last = sea.m_vecLods[sea.m_vecLods.GetSize() - 1];
    const int32_t D = last.iEndRow << (sea.m_vecLods.GetSize() - 1);
    const uint32_t side = uint32_t(2 * D + 1);
    std::vector<CWater1::GridVertex> vertices(size_t(side) * side);
    std::vector<uint32_t> indices(size_t(side - 1) * (side - 1) * 6);
    for (auto _ : state) {
        size_t v = 0, i = 0;
        for (int32_t r = -D; r <= D; ++r)
            for (int32_t c = -D; c <= D; ++c) {
                CWater1::GridVertex& g = vertices[v++];
                g.level = 0;
                g.row = int8_t(r);
                g.column = int8_t(c);
                g.weight = 0xFF;
            }
        for (uint32_t r = 0; r + 1 < side; ++r)
            for (uint32_t c = 0; c + 1 < side; ++c) {
                const uint32_t a = r * side + c, b = a + side;
                indices[i++] = b, indices[i++] = b + 1, indices[i++] = a + 1;
                indices[i++] = a + 1, indices[i++] = a, indices[i++] = b;
            }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["vertices"] = double(vertices.size());
    state.counters["indices"] = double(indices.size());
}
BENCHMARK(BM_NaiveFullGrid)->Unit(benchmark::kMillisecond);

} // namespace
