// The physics system's step and closest-ray query against the same calls
// made straight on the rigid-body world underneath. The step's ratio is the
// cost of the fixed-step clock, the actor registry and the reports; the
// ray's is the cost of the group filter and the actor lookup.
#include "PhysicsBenchField.h"

#include <benchmark/benchmark.h>

namespace {

using physicsbench::BoxField;

void BM_SystemStep(benchmark::State& state)
{
    BoxField field(int(state.range(0)));
    for (auto _ : state)
        field.StepOnce();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawStep(benchmark::State& state)
{
    BoxField field(int(state.range(0)));
    const float fStep = BoxField::Api().GetStep();
    for (auto _ : state)
        field.World().stepSimulation(fStep, 1, fStep);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Straight down onto the field, one ray a call, cycling over the grid.
float3 RayOrigin(const BoxField& field, uint32_t i)
{
    const float f = field.Extent();
    return {float(i * 37u % 101u) / 101.0f * f, 20.0f, float(i * 53u % 97u) / 97.0f * f};
}

void BM_SystemRaycastClosest(benchmark::State& state)
{
    BoxField field(int(state.range(0)));
    rigid::RaycastHit hit;
    uint32_t i = 0;
    // The plane answers only to its own group's bit; the raw query sees it too.
    const uint32_t dwMask = (1u << PhysicsAPI::GROUP_NAVAL) | (1u << PhysicsAPI::GROUP_FLOOR);
    for (auto _ : state)
        benchmark::DoNotOptimize(BoxField::Api().RaycastClosest(RayOrigin(field, i++), {0, -1, 0}, 100.0f, dwMask, hit));
}

void BM_RawRayTest(benchmark::State& state)
{
    BoxField field(int(state.range(0)));
    uint32_t i = 0;
    for (auto _ : state) {
        const float3 o = RayOrigin(field, i++);
        const btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 100.0f, o.z);
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        field.World().rayTest(from, to, result);
        benchmark::DoNotOptimize(result.m_collisionObject);
    }
}

BENCHMARK(BM_SystemStep)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawStep)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SystemRaycastClosest)->Arg(500);
BENCHMARK(BM_RawRayTest)->Arg(500);

} // namespace
