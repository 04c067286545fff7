/*
 * Times the matrix, bounding-box and moving-average routines that work on float3 data. The matrix
 * and box benchmarks repeat one operation on fixed inputs, while the two averages take a changing
 * stream from SamplePoint, one through MovingAverage3 and the other by summing the whole window as
 * a reference.
 */
#include "core/AABB.h"
#include "core/Matrix.h"
#include "core/RunningAverage.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Gives a cheap, repeatable point for a non-negative i; i = 20 yields (-5, 0, 4.5). The sequence
// repeats after 17 * 5 * 11 = 935 points.
float3 SamplePoint(int i)
{
    return {static_cast<float>(i % 17) - 8.0f, static_cast<float>(i % 5), static_cast<float>(i % 11) * 0.5f};
}

// A world matrix from a local and a parent matrix, as every object update does.
void Matrix_Concatenate(benchmark::State& state)
{
    float4x3 local = MatrixFromAngles(0.3f, 0.1f, -0.2f, {1, 2, 3});
    const float4x3 parent = MatrixFromAngles(1.2f, 0.0f, 0.0f, {100, 0, 50});
    for (auto _ : state) {
        // Makes the compiler assume the input may have changed; otherwise it could compute the
        // constant product once and leave the loop empty.
        benchmark::DoNotOptimize(local);
        float4x3 world = local * parent;
        benchmark::DoNotOptimize(world);
    }
}

void Matrix_Inverse(benchmark::State& state)
{
    float4x3 m = MatrixFromAngles(0.3f, 0.1f, -0.2f, {1, 2, 3});
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        float4x3 inv = Inverse(m);
        benchmark::DoNotOptimize(inv);
    }
}

void Matrix_BuildDirection(benchmark::State& state)
{
    float3 source(1, 2, 3);
    const float3 target(40, 5, -7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        float4x3 m = BuildDirectionMatrix(source, target, {0, 1, 0});
        benchmark::DoNotOptimize(m);
    }
}

void Box_Transform(benchmark::State& state)
{
    const float4x3 m = MatrixFromAngles(0.3f, 0.1f, -0.2f, {1, 2, 3});
    AABB box({-1, -2, -3}, {4, 5, 6});
    for (auto _ : state) {
        benchmark::DoNotOptimize(box);
        AABB r = TransformAABB(box, m);
        benchmark::DoNotOptimize(r);
    }
}

// One sample into a window of state.range(0) vectors, then the average.
void MovingAverage3_AddSample(benchmark::State& state)
{
    MovingAverage3 avg;
    avg.SetSize(static_cast<uint32_t>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        avg.AddSample(SamplePoint(i++));
        float3 a = avg.GetAverage();
        benchmark::DoNotOptimize(a);
    }
}

// The same window averaged by summing every sample each time.
void NaiveAverage3_AddSample(benchmark::State& state)
{
    std::vector<float3> window(static_cast<size_t>(state.range(0)));
    size_t pos = 0;
    int i = 0;
    for (auto _ : state) {
        window[pos] = SamplePoint(i++);
        // Wraps to the start, so once the window is full each new sample replaces the oldest.
        pos = (pos + 1) % window.size();
        float3 sum;
        for (const float3& s : window)
            sum += s;
        // Divides by the full window size from the first iteration, so every iteration does the
        // same work.
        float3 a = sum * (1.0f / static_cast<float>(window.size()));
        benchmark::DoNotOptimize(a);
    }
}

} // namespace

BENCHMARK(Matrix_Concatenate);
BENCHMARK(Matrix_Inverse);
BENCHMARK(Matrix_BuildDirection);
BENCHMARK(Box_Transform);
BENCHMARK(MovingAverage3_AddSample)->Arg(5)->Arg(64);
// The naive cost grows with the window: 64 additions a sample against 5.
BENCHMARK(NaiveAverage3_AddSample)->Arg(5)->Arg(64);
