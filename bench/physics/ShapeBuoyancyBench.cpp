// Floating shapes: twenty 500-triangle shapes, each with its own solver,
// solved for six steps on a wavy sea, in triangles a second, against the
// reference integral over the same triangles without the drag's
// point-velocity query.
#include "BuoyancyBenchScene.h"
#include "physics/WaterMesh.h"

#include <benchmark/benchmark.h>

namespace {

using namespace physicsbench;

const Ellipsoid& FloatingShape()
{
    // One shape serves both benchmarks, so their triangle rates compare directly.
    static const Ellipsoid s_shape({2.5f, 2.0f, 4.0f});
    return s_shape;
}

void BM_ShapeSolver(benchmark::State& state)
{
    FloaterScene scene;
    const Ellipsoid& shape = FloatingShape();
    std::vector<std::unique_ptr<WaterMesh>> meshes;
    // Each floater keeps its own mesh and solver for the whole run; building them stays outside
    // the timed loop.
    std::vector<std::unique_ptr<CBuoyancySolver>> solvers;
    for (int i = 0; i < kFloaters; ++i) {
        meshes.push_back(std::make_unique<WaterMesh>(shape.points, shape.triangles));
        solvers.push_back(std::make_unique<CBuoyancySolver>());
    }
    for (auto _ : state) {
        for (int s = 0; s < kFloaterSteps; ++s) {
            scene.Snapshot(float(s) / 60.0f);
            for (int i = 0; i < kFloaters; ++i) {
                CPhysActor& actor = scene.Actor(i);
                // Read once a step, so the mesh's transform and the solve use the same pose.
                const float4x3 pose = actor.GetGlobalPose();
                WaterMesh& mesh = *meshes[size_t(i)];
                CBuoyancySolver& solver = *solvers[size_t(i)];
                // The solver and mesh are reused from step to step, so the order matters: clear
                // the last results, move the mesh to the current pose, then solve. Skipping either
                // preparation would leave state from an earlier step in this one.
                solver.ResetResults();
                mesh.TransformToWorld(pose.Rotation(), pose.Translation());
                solver.SolveShape(actor, pose, mesh);
                // Consuming the volume keeps the compiler from discarding the solve as unused
                // work.
                benchmark::DoNotOptimize(solver.GetVolume());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFloaters * kFloaterSteps * shape.TriangleCount());
}

void BM_ShapeReferenceIntegral(benchmark::State& state)
{
    FloaterScene scene;
    ReferenceIntegral reference(FloatingShape());
    // This is the wave state of the system's shared solver, fetched once; each snapshot must
    // update it in place for the reference to see the new waves.
    const WaveSnapshot* pWaves = PhysicsAPI::Instance().GetBuoyancySolver()->GetWaveState();
    float3 vCentre;
    for (auto _ : state) {
        for (int s = 0; s < kFloaterSteps; ++s) {
            scene.Snapshot(float(s) / 60.0f);
            for (int i = 0; i < kFloaters; ++i)
                benchmark::DoNotOptimize(reference.Solve(scene.Actor(i).GetGlobalPose(), scene.Water(), *pWaves, vCentre));
        }
    }
    // The same product as in the solver's benchmark, so the reported rates are both in triangles a
    // second.
    state.SetItemsProcessed(state.iterations() * kFloaters * kFloaterSteps * FloatingShape().TriangleCount());
}

BENCHMARK(BM_ShapeSolver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeReferenceIntegral)->Unit(benchmark::kMicrosecond);

} // namespace
