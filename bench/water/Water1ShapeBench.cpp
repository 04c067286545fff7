// The first water surface's shaping on one frame's grid: the open sea alone
// (SampleHeights) against the whole shaping with 0, 10 or 50 local wave
// sources and 0, 100 or 500 wake segments; and the latency of a whole frame
// (geometry, shaping, marks) with one worker thread against two.
#include "config/FrameValues.h"
#include "core/RecursiveSpinLock.h"
#include "render/API3DMaterial.h"
#include "render/EffectCache.h"
#include "water/DropHeightMap.h"
#include "water/HeightSequence.h"
#include "water/Water1.h"
#include "water/WaterObject.h"
#include "water/WaveProfileMap.h"

#include "../../tests/water/WaterTestCamera.h"
#include "../../tests/water/Water1TestRings.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kSide = 256;

std::unique_ptr<HeightSequence> NoiseSequence()
{
    auto seq = std::make_unique<HeightSequence>();
    seq->dwWidth = seq->dwHeight = kSide;
    std::srand(7);
    for (int f = 0; f < 2; ++f) {
        ARRAY<int8_t>& frame = *seq->aFrames.AddNew();
        frame.SetSize(kSide * kSide * HeightSequence::kCellBytes);
        for (uint32_t i = 0; i < frame.GetSize(); ++i)
            frame[i] = int8_t(std::rand() % 200 - 100);
    }
    return seq;
}

// A sea seen from 12 units above, looking ahead toward the horizon: all
// four rings.
struct ShapeScene {
    CWaterObject water;
    DropHeightMap dropMap;
    WaveProfileMap wakeMap;
    watertest::TestCamera camera{{0, 12, 0}, {0, 8, 100}, 1.6f};

    explicit ShapeScene(int nSources, int nSegments)
    {
        CurrentFrame().fGameTime = 12.0f;
        CurrentFrame().vcOrigin = float3();
        water.m_pHeightSequence = NoiseSequence();
        CWater1& sea = Sea();
        watertest::AddNestingRings(sea);
        sea.Load();
        sea.SetWorkerCount(0);
        MakeMaps();
        // The local waves of playing drops around the camera's view.
        water.m_bInitialized = 1;
        for (int i = 0; i < nSources; ++i) {
            WATER_EFFECT& effect = water.m_lstRunningEffects.AddTail(WATER_EFFECT())->value;
            effect.vcPos = float2(float(i % 10) * 6.0f - 27.0f, 10.0f + float(i / 10) * 9.0f);
            effect.vcScale = float3(1, 1, 1);
            effect.fCreationTime = 7.0f;
            effect.duration = 10.0f;
            WATER_EFFECT::DROP drop;
            drop.fAmplitude = drop.fNormalPower = 0.5f;
            drop.fmSize.AddKey(0.0f, 3.0f);
            drop.m_pHeightMap = &dropMap;
            effect.vecDrops.Add(drop);
        }
        // Wake trails of 50 segments each, across the view.
        for (int s = 0; s < nSegments; s += 50) {
            WAVE_TRAIL& trail = water.m_lstWaveTrails.AddTail(WAVE_TRAIL())->value;
            trail.bActive = true;
            trail.pWaveTable = &wakeMap;
            trail.fWidth = 6;
            trail.fHeightAmplitude = trail.fSlopeAmplitude = 0.5f;
            for (int i = 0; i <= 50; ++i) {
                WAVE_TRAIL::POINT p;
                p.fTime = 12.0f - 5.0f + 0.1f * float(i);
                p.vcPos = float2(-40.0f + 1.6f * float(i), 8.0f + float(s / 50) * 6.0f);
                p.vcVelocity = float2(8, 0);
                trail.lstPoints.AddTail(p);
            }
        }
        water.Update();
        sea.StartFrame(camera);
        sea.WaitForWorker(camera);
    }
    CWater1& Sea() { return *static_cast<CWater1*>(water.GetSurface(1)); }

    void MakeMaps()
    {
        dropMap.dwWidth = 32;
        dropMap.dwHeight = 16;
        dropMap.aCells.SetSize(32 * 16 * 3);
        for (uint32_t i = 0; i < 32 * 16; ++i) {
            dropMap.aCells[i * 3] = int8_t(100.0f * std::cos(float(i % 32) * 0.4f));
            dropMap.aCells[i * 3 + 1] = int8_t(40.0f * std::sin(float(i % 32) * 0.4f));
            dropMap.aCells[i * 3 + 2] = int8_t(i % 32 * 4);
        }
        std::vector<uint8_t> texels(32 * 17 * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = uint8_t(128 + int(60.0f * std::sin(float(i) * 0.37f)));
        BuildWaveProfileMap(texels.data(), 32, 17, wakeMap);
    }
};

void BM_SampleHeightsAlone(benchmark::State& state)
{
    ShapeScene scene(0, 0);
    for (auto _ : state)
        scene.Sea().SampleHeights();
    state.counters["vertices"] = double(scene.Sea().GetGridVertexCount());
}
BENCHMARK(BM_SampleHeightsAlone)->Unit(benchmark::kMicrosecond);

void BM_ShapeSurface(benchmark::State& state)
{
    ShapeScene scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        scene.Sea().ShapeSurface();
    state.counters["vertices"] = double(scene.Sea().GetGridVertexCount());
}
BENCHMARK(BM_ShapeSurface)
    ->ArgNames({"sources", "segments"})
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({50, 0})
    ->Args({0, 100})
    ->Args({0, 500})
    ->Args({50, 500})
    ->Unit(benchmark::kMicrosecond);

// A whole frame handed to the workers and waited for, with the patches of
// five foam trails: one worker does everything in turn, two
// shape the vertices while the primary builds the patches.
void BM_FrameLatency(benchmark::State& state)
{
    ShapeScene scene(50, 500);
    CWater1& sea = scene.Sea();
    // A material without a device: the patches need one to be built.
    RecursiveSpinLock lock;
    std::atomic<int32_t> bLockEnabled{0};
    EffectCache cache(lock, bLockEnabled);
    RefPtr<API3DMaterial> pMaterial(new API3DMaterial(cache, "foam", nullptr));
    for (int f = 0; f < 5; ++f) {
        FOAM_TRAIL& trail = scene.water.m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
        trail.bActive = true;
        trail.fWidth = 4;
        trail.fLifeTime = 10;
        trail.fUpperSpeed = 10;
        trail.pPatchMaterial = pMaterial;
        for (int i = 0; i <= 40; ++i) {
            FOAM_TRAIL::SPOT spot;
            spot.fTime = 12.0f - 4.0f + 0.1f * float(i);
            spot.vcPos = float2(-30.0f + 1.5f * float(i), 9.0f + 7.0f * float(f));
            spot.vcDirection = float2(8, 0);
            trail.lstSpots.AddTail(spot);
        }
    }
    sea.SetWorkerCount(uint32_t(state.range(0)));
    for (auto _ : state) {
        sea.StartFrame(scene.camera);
        sea.WaitForWorker(scene.camera);
    }
    state.counters["patch_indices"] = double(sea.GetPatchIndexCount());
}
BENCHMARK(BM_FrameLatency)->ArgName("workers")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
