// The interpolated pose and position of 500 moving actors between two
// physics steps against reading each body's transform straight from the
// rigid-body library. The ratio is the cost of blending the last two steps.
// Pose: 19x before (both poses were split into rotation, translation and
// scale at every call), 4.9x after (split once a step). The reference copies
// a stored matrix; the blend still asks the game time and the step clock,
// interpolates the rotations and rebuilds a matrix from the quaternion.
// Position: 7-8x before and after: the reference reads three floats, the
// blend fetches the same two times and mixes two points.
#include "PhysicsBenchField.h"

#include <benchmark/benchmark.h>

namespace {

using physicsbench::BoxField;
constexpr int kPoseActors = 500;

// The game time stands halfway between two steps, so every getter blends.
struct MidStepField {
    BoxField field{kPoseActors, true};
    MidStepField()
    {
        for (const auto& pActor : field.Actors())
            pActor->SetLinearVelocity({1.0f, 0.0f, 0.5f});
        field.StepBy(1.5f * BoxField::Api().GetStep());
    }
};

void BM_InterpolatedGlobalPose(benchmark::State& state)
{
    MidStepField mid;
    for (auto _ : state)
        for (const auto& pActor : mid.field.Actors())
            benchmark::DoNotOptimize(pActor->GetGlobalPose());
    state.SetItemsProcessed(state.iterations() * kPoseActors);
}

void BM_InterpolatedGlobalPosition(benchmark::State& state)
{
    MidStepField mid;
    for (auto _ : state)
        for (const auto& pActor : mid.field.Actors())
            benchmark::DoNotOptimize(pActor->GetGlobalPosition());
    state.SetItemsProcessed(state.iterations() * kPoseActors);
}

float4x3 RawPose(const btTransform& t)
{
    const btMatrix3x3& m = t.getBasis();
    float4x3 pose = float4x3::Identity();
    for (int r = 0; r < 3; ++r)
        pose.SetRow(r, {float(m[0][r]), float(m[1][r]), float(m[2][r])});
    pose.SetRow(3, {float(t.getOrigin().x()), float(t.getOrigin().y()), float(t.getOrigin().z())});
    return pose;
}

void BM_RawBodyTransform(benchmark::State& state)
{
    MidStepField mid;
    for (auto _ : state)
        for (const auto& pActor : mid.field.Actors())
            benchmark::DoNotOptimize(RawPose(pActor->GetSDKActor()->bulletBody()->getWorldTransform()));
    state.SetItemsProcessed(state.iterations() * kPoseActors);
}

void BM_RawBodyOrigin(benchmark::State& state)
{
    MidStepField mid;
    for (auto _ : state)
        for (const auto& pActor : mid.field.Actors())
            benchmark::DoNotOptimize(pActor->GetSDKActor()->bulletBody()->getWorldTransform().getOrigin());
    state.SetItemsProcessed(state.iterations() * kPoseActors);
}

BENCHMARK(BM_InterpolatedGlobalPose);
BENCHMARK(BM_RawBodyTransform);
BENCHMARK(BM_InterpolatedGlobalPosition);
BENCHMARK(BM_RawBodyOrigin);

} // namespace
