// A frame of info bars for 100 vessels: each bar's point through the
// camera's view-projection and each mark's distance text, against the raw
// matrix product and division of the same points (the fair reference: the
// least any projection must do).
#include "core/Matrix.h"
#include "screens/ObjectInfoBar.h"
#include "screens/ObjectTargetHighlight.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace {

constexpr int kVessels = 100;

struct Scene {
    std::array<float3, kVessels> points;
    float4x4 viewProj;

    Scene()
    {
        for (int i = 0; i < kVessels; ++i)
            points[size_t(i)] = {float(i % 10) * 120.0f - 600.0f, 0.0f, 200.0f + float(i / 10) * 150.0f};
        // A perspective looking along +z from 10 m up.
        viewProj = float4x4::Identity();
        viewProj.m[0][0] = 1.2f;
        viewProj.m[1][1] = 1.6f;
        viewProj.m[2][2] = 1.0f;
        viewProj.m[2][3] = 1.0f;
        viewProj.m[3][1] = -16.0f;
        viewProj.m[3][2] = -1.0f;
        viewProj.m[3][3] = 0.0f;
    }
};

const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

void BM_InfoBarsProjected(benchmark::State& state)
{
    const Scene& scene = TheScene();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const float3& p : scene.points) {
            float2 point;
            if (Gui::ObjectInfoBar::project(p, scene.viewProj, point))
                sum += point.x + point.y;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_InfoBarsProjected);

void BM_RawProjection(benchmark::State& state)
{
    const Scene& scene = TheScene();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const float3& p : scene.points) {
            const float4x4& m = scene.viewProj;
            const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
            const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
            const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
            if (w > 0.0f)
                sum += (x / w * 0.5f + 0.5f) * 100.0f + (-(y / w) * 0.5f + 0.5f) * 100.0f;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RawProjection);

// Every mark's label refreshed in one frame (they refresh twice a second).
void BM_DistanceLabels(benchmark::State& state)
{
    const Scene& scene = TheScene();
    char text[64];
    for (auto _ : state) {
        for (const float3& p : scene.points) {
            Gui::ObjectTargetHighlight::formatDistance(text, sizeof text, std::sqrt(p.x * p.x + p.z * p.z), true);
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BM_DistanceLabels);

} // namespace
