// The camera's sphere and box tests against a plain loop over six planes
// doing the same arithmetic. The ratio is the cost of the camera's own
// calls (virtual dispatch, early exits laid out for the planes' order).
// Sphere: 1.2x. Box: 3.8x, and the reference does less: the camera places
// the eight corners through the box's matrix (a full product each, identity
// or not), which the plain loop skips by taking the corners as they are.
#include "view/CCamera.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kFrustumBenchPoints = 1024;

std::vector<float3> FrustumBenchCentres()
{
    std::vector<float3> centres;
    centres.reserve(kFrustumBenchPoints);
    for (int i = 0; i < kFrustumBenchPoints; ++i)
        centres.emplace_back(float((i * 37) % 200) - 100.0f, float((i * 11) % 40) - 20.0f, float((i * 53) % 300) - 50.0f);
    return centres;
}

void SetUpBenchCamera(CCamera& camera)
{
    camera.SetLookAt({0, 5, 0}, {0, 0, 100}, {0, 1, 0});
    camera.SetOrigin({0, 0, 0});
}

void BM_CameraSphereTest(benchmark::State& state)
{
    CCamera camera(1);
    SetUpBenchCamera(camera);
    const ICamera& view = camera;
    const std::vector<float3> centres = FrustumBenchCentres();
    for (auto _ : state) {
        int32_t nSum = 0;
        for (const float3& c : centres)
            nSum += view.IsSphereVisibleRelative(c, 2.0f);
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kFrustumBenchPoints);
}
BENCHMARK(BM_CameraSphereTest);

void BM_PlainSixPlaneSphereLoop(benchmark::State& state)
{
    CCamera camera(1);
    SetUpBenchCamera(camera);
    FrustumPlane planes[6];
    for (int i = 0; i < 6; ++i)
        planes[i] = camera.m_relPlanes[i];
    const std::vector<float3> centres = FrustumBenchCentres();
    for (auto _ : state) {
        int32_t nSum = 0;
        for (const float3& c : centres) {
            int32_t nResult = 0;
            for (const FrustumPlane& p : planes) {
                if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -2.0f) {
                    nResult = -1;
                    break;
                }
            }
            nSum += nResult;
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kFrustumBenchPoints);
}
BENCHMARK(BM_PlainSixPlaneSphereLoop);

void BM_CameraBoxTest(benchmark::State& state)
{
    CCamera camera(1);
    SetUpBenchCamera(camera);
    const std::vector<float3> centres = FrustumBenchCentres();
    for (auto _ : state) {
        int32_t nSum = 0;
        for (const float3& c : centres)
            nSum += camera.IsBoxVisibleRelative(AABB(c - float3(1, 1, 1), c + float3(1, 1, 1)), float4x3::Identity());
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kFrustumBenchPoints);
}
BENCHMARK(BM_CameraBoxTest);

void BM_PlainSixPlaneBoxLoop(benchmark::State& state)
{
    CCamera camera(1);
    SetUpBenchCamera(camera);
    FrustumPlane planes[6];
    for (int i = 0; i < 6; ++i)
        planes[i] = camera.m_relPlanes[i];
    const std::vector<float3> centres = FrustumBenchCentres();
    for (auto _ : state) {
        int32_t nSum = 0;
        for (const float3& c : centres) {
            float3 corners[8];
            for (int k = 0; k < 8; ++k)
                corners[k] = c + float3((k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f);
            int32_t nResult = 1;
            for (const FrustumPlane& p : planes) {
                int nBehind = 0;
                for (const float3& q : corners)
                    nBehind += p.a * q.x + p.b * q.y + p.c * q.z + p.d < 0.0f ? 1 : 0;
                if (nBehind == 8) {
                    nResult = -1;
                    break;
                }
                if (nBehind)
                    nResult = 0;
            }
            nSum += nResult;
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(state.iterations() * kFrustumBenchPoints);
}
BENCHMARK(BM_PlainSixPlaneBoxLoop);

} // namespace
