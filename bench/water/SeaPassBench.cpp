// (1) The wave-ribbon pass of the projected sea for one camera: 20 ribbons
// of 51 points, 2000 half-band patches with their eleven named values, built
// into the helper's patch list (its patches and their value storage handed
// out again every frame), against the same patches and values written into
// a per-frame arena (one reused patch record, the cells and values appended
// to buffers that are only rewound). Allocations per frame are counted for
// both when the tests' allocation counter is built.
// (2) A frame's patch indices to the device through the discarding lock of
// the helper's dynamic index buffer, against a raw copy of the same indices.
// Measured (optimised build, loaded machine): 1959 ribbon patches 2.4 ms CPU
// (6.8 ms wall) against 0.98 ms CPU (1.7 ms wall) in the arena, about 2.4x
// by CPU time, for the named values the effects take; when the list still
// made every patch anew it was 8.4 ms against 0.87 ms, about 10x, nearly
// all of it the heap (about 49 allocations per patch). The upload of 48 387
// indices 4.5 us CPU against 2.3 us for the raw copy, about 2x, for the lock.
#include "config/FrameValues.h"
#include "view/CCamera.h"
#include "water/FoamTrail.h"
#include "water/Sea3Helper.h"
#include "water/Sea3Properties.h"
#include "water/SeaGridSurface.h"
#include "water/SeaGridValues.h"
#include "water/SeaMath.h"
#include "water/SeaPatch.h"
#include "water/SeaPatchIndexPool.h"
#include "water/SeaPatchPasses.h"
#include "water/SeaProjector.h"
#include "water/WaveTrail.h"

#include "../view/BenchGraphics.h"
#if KORVANE_BENCH_ALLOCATIONS
#include "AllocationCounter.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kGrid = 127;
constexpr int kRibbons = 20;
constexpr int kPoints = 51;

class PassSea : public SeaGridSurface {
public:
    bool Init() override { return true; }
    void ReleaseResources() override {}
    const SeaProperties& GetSeaProperties() const override { return props; }
    SeaPatchIndexPool* GetPatchIndexPool() override { return &pool; }
    SeaPatchIndexPool pool;
    Sea3Properties props;
};

struct PassScene {
    CCamera camera{1};
    PassSea sea;
    LIST<WAVE_TRAIL> ribbons;
    SeaPassMaterials materials;

    PassScene()
    {
        camera.SetProjection(0.8f, 1.6f, 0.5f, 8000.0f);
        camera.SetLookAt({0, 30, 0}, {0, 0, 120}, {0, 1, 0});
        camera.SetOrigin(float3());
        PublishSeaGrid(kGrid, kGrid);
        SetCurrentSea3(&sea);
        sea.pool.SetSize(24 * kGrid * kGrid);
        sea.props.look.fHeightFadeDist = float2(150.0f, 170.0f);
        // Ribbons side by side ahead of the camera, points 6 m apart.
        for (int r = 0; r < kRibbons; ++r) {
            WAVE_TRAIL& trail = ribbons.AddTail(WAVE_TRAIL())->value;
            trail.bActive = true;
            trail.fWidth = 12.0f;
            trail.fHeightAmplitude = 0.5f;
            const float x0 = -57.0f + 6.0f * float(r);
            for (int i = 0; i < kPoints; ++i) {
                WAVE_TRAIL::POINT p;
                p.fTime = float(i) * 0.1f;
                p.vcPos = float2(x0 + 0.5f * float(i), 40.0f + 6.0f * float(i));
                p.vcVelocity = float2(0.5f, 6.0f);
                p.vcOwnerVelocity = float2(0.0f, 12.0f);
                trail.lstPoints.AddTail(p);
            }
        }
        UpdateSeaProjector(camera, 1.0f, 0.5f);
    }
    ~PassScene()
    {
        SetCurrentSea3(nullptr);
        ClearSeaGrid();
    }
};

PassScene& TheScene()
{
    static PassScene s_scene;
    return s_scene;
}

void BM_WaveRibbonPatches(benchmark::State& state)
{
    PassScene& scene = TheScene();
    SeaPatchList patches;
    int64_t nAllocations = 0, nFrames = 0;
    size_t nPatches = 0;
    for (auto _ : state) {
        scene.sea.pool.Reset();
#if KORVANE_BENCH_ALLOCATIONS
        testsupport::AllocationWindow window;
#endif
        SeaPatchPasses(scene.sea.props.look, scene.materials, patches, scene.camera).AddWaveTrails(scene.ribbons);
        nPatches = patches.size();
        patches.Clear();
#if KORVANE_BENCH_ALLOCATIONS
        nAllocations += window.Stop();
#endif
        ++nFrames;
    }
    state.counters["patches"] = double(nPatches);
#if KORVANE_BENCH_ALLOCATIONS
    state.counters["allocations_per_frame"] = double(nAllocations) / double(nFrames ? nFrames : 1);
#endif
    state.SetItemsProcessed(state.iterations() * int64_t(nPatches));
}
BENCHMARK(BM_WaveRibbonPatches)->Unit(benchmark::kMicrosecond);

// A patch as the arena keeps it: its cells and where its values start.
struct ArenaPatch {
    uint32_t dwFlags, dwFirstIndex, nTriangles, dwRect, nValueOffset;
};

// The same corners, cells, opacities and maps, appended to rewound buffers.
void BM_WaveRibbonArena(benchmark::State& state)
{
    PassScene& scene = TheScene();
    std::vector<ArenaPatch> patches;
    std::vector<float> values;
    patches.reserve(2 * kRibbons * kPoints);
    values.reserve(2 * kRibbons * kPoints * 32);
    const float fNow = CurrentFrame().fGameTime;
    const float3 eye = scene.camera.GetEyePosition();
    const float R = std::max(170.0f, std::min(scene.camera.GetFarDistance(), scene.sea.props.look.fFarBumpDist.y));
    int64_t nAllocations = 0, nFrames = 0;
    SEA_PATCH patch;
    for (auto _ : state) {
        scene.sea.pool.Reset();
        patches.clear();
        values.clear();
#if KORVANE_BENCH_ALLOCATIONS
        testsupport::AllocationWindow window;
#endif
        for (const WAVE_TRAIL& trail : scene.ribbons) {
            const auto* pTail = trail.lstPoints.GetTail();
            float alphaPrev = 0.0f;
            for (const auto* pNode = trail.lstPoints.GetHead(); pNode != pTail; pNode = pNode->pNext) {
                const WAVE_TRAIL::POINT& p = pNode->value;
                const WAVE_TRAIL::POINT& q = pNode->pNext->value;
                const float d0 = Length(float3(eye.x - p.vcPos.x, eye.y, eye.z - p.vcPos.y));
                const float d1 = Length(float3(eye.x - q.vcPos.x, eye.y, eye.z - q.vcPos.y));
                if (d0 > R || d1 > R)
                    continue;
                const bool bOuter = d0 * d0 > R * R * 0.5f || d1 * d1 > R * R * 0.5f;
                const float alphaQ = pNode->pNext == pTail
                                         ? alphaPrev
                                         : SeaPatchPasses::PointOpacity(fNow, q.fTime, trail.fLifeTime,
                                                                        Length(q.vcVelocity), trail.fLowerSpeed,
                                                                        trail.fUpperSpeed);
                const float alpha0 = alphaPrev, alpha1 = alphaQ;
                alphaPrev = alphaQ;
                const float a0 = std::clamp((fNow - p.fTime) / trail.fLifeTime, 0.0f, 1.0f);
                const float a1 = std::clamp((fNow - q.fTime) / trail.fLifeTime, 0.0f, 1.0f);
                const float2 o0 = float2(-p.vcVelocity.y, p.vcVelocity.x) * (trail.fWidth * 0.5f / Length(p.vcVelocity));
                const float2 o1 = float2(-q.vcVelocity.y, q.vcVelocity.x) * (trail.fWidth * 0.5f / Length(q.vcVelocity));
                const float2 P0 = p.vcPos, P1 = q.vcPos;
                const float2 world[2][4] = {{P0, P1, P1 - o1, P0 - o0}, {P0 + o0, P1 + o1, P1, P0}};
                const float2 tex[2][4] = {{{0, a0}, {0, a1}, {1, a1}, {1, a0}}, {{-1, a0}, {-1, a1}, {0, a1}, {0, a0}}};
                for (int h = 0; h < 2; ++h) {
                    if (!FillPolygonPatch(world[h], 4, patch))
                        continue;
                    const float3x3 m = InverseTimes(SquareToQuad(world[h][0], world[h][1], world[h][2], world[h][3]),
                                                    SquareToQuad(tex[h][0], tex[h][1], tex[h][2], tex[h][3]));
                    patches.push_back({bOuter ? 1u : 3u, patch.dwFirstIndex, patch.nTriangles, patch.dwRect,
                                       uint32_t(values.size())});
                    const float v[] = {alpha0, alpha1, p.vcPos.x, p.vcPos.y, q.vcPos.x, q.vcPos.y, a1, a0,
                                       h ? -1.0f : 0.0f, h ? 0.0f : 1.0f, trail.fSlopeAmplitude};
                    values.insert(values.end(), std::begin(v), std::end(v));
                    values.insert(values.end(), &m.m[0][0], &m.m[0][0] + 9);
                    values.insert(values.end(), {o0.x, o0.y, o1.x, o1.y});
                }
            }
        }
#if KORVANE_BENCH_ALLOCATIONS
        nAllocations += window.Stop();
#endif
        ++nFrames;
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["patches"] = double(patches.size());
#if KORVANE_BENCH_ALLOCATIONS
    state.counters["allocations_per_frame"] = double(nAllocations) / double(nFrames ? nFrames : 1);
#endif
    state.SetItemsProcessed(state.iterations() * int64_t(patches.size()));
}
BENCHMARK(BM_WaveRibbonArena)->Unit(benchmark::kMicrosecond);

// A frame's worth of patch indices (a quarter of the pool) in the helper.
constexpr uint32_t kUploadIndices = 6 * kGrid * kGrid;

void BM_PatchIndexUpload(benchmark::State& state)
{
    if (!BenchGraphics::Get() || !g_pAPI3D) {
        state.SkipWithError("no display");
        return;
    }
    CSea3Helper helper;
    SeaPatchIndexPool& pool = helper.GetPatchIndexPool();
    pool.SetSize(24 * kGrid * kGrid);
    for (auto _ : state) {
        pool.Reset();
        SeaIndexRequest request{kUploadIndices, nullptr};
        helper.AllocPatchIndices(request);
        helper.UploadPatchIndices();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kUploadIndices * sizeof(uint16_t)));
}
BENCHMARK(BM_PatchIndexUpload)->Unit(benchmark::kMicrosecond);

void BM_PatchIndexRawCopy(benchmark::State& state)
{
    std::vector<uint16_t> pool(24 * kGrid * kGrid, 7), device(kUploadIndices);
    for (auto _ : state) {
        std::memcpy(device.data(), pool.data(), kUploadIndices * sizeof(uint16_t));
        benchmark::DoNotOptimize(device.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kUploadIndices * sizeof(uint16_t)));
}
BENCHMARK(BM_PatchIndexRawCopy)->Unit(benchmark::kMicrosecond);

} // namespace
