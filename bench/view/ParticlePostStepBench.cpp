// The particle system's post-step over 500 effect instances of four streams
// with two live batches each (40 particles a stream), against a flat std::vector walk over the same
// batches; the post-step's steady frames are counted for allocations.
//
// Ratio (Release, pinned, minimum of 5 repetitions on a loaded machine):
// 104-155x when first reported, 95x before, 7-10x after. The post-step
// walked all 80,000 particles for their ages and boxes; now a batch keeps
// its earliest end and the box the spawns and the motion give it, and its
// particles are walked only when one of them can end or has a trail. The
// rest is work the reference does not do: each of the 2,000 streams is
// reset, tested against every camera's frustum and queued, checked for a
// split and listed live, reading its list node, its record and its batch
// slots from separate blocks and calling the camera and the manager through
// their interfaces; the reference unions 4,000 boxes from one array.
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<bool> g_bCountingPostStepAllocations{false};
std::atomic<int64_t> g_nPostStepAllocations{0};

void* CountedPostStepAllocate(std::size_t nSize) {
    if (g_bCountingPostStepAllocations.load(std::memory_order_relaxed))
        g_nPostStepAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(nSize ? nSize : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t nSize) { return CountedPostStepAllocate(nSize); }
void* operator new[](std::size_t nSize) { return CountedPostStepAllocate(nSize); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kInstances = 500;
constexpr int kLayers = 4;
// One full batch block and a second one started.
constexpr int kParticlesPerStream = 40;

struct MainCamera : ICamera {
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
};

struct PostStepScene {
    PostStepScene()
    {
        for (int i = 0; i < kLayers; ++i) {
            ParticleDesc& layer = *effect.particles.AddNew();
            layer.camera_mask = 1;
            layer.mesh_radius = 0.5f;
            layer.life_time.AddKey(0.0f, 1.0e6f);
        }
        cameras.AddTail(&camera);
        for (int n = 0; n < kInstances; ++n) {
            emitters.emplace_back(system.CreateEmitter(nullptr, &effect, 0));
            for (int32_t nLayer = 0; nLayer < kLayers; ++nLayer)
                for (int i = 0; i < kParticlesPerStream; ++i) {
                    const float x = float(n) * 10.0f + float(i) / float(kParticlesPerStream);
                    system.Spawn(*emitters.back(), ParticleSpawn{nLayer, 0.0f, float3{x, 0.5f, 0.5f}});
                }
        }
    }
    ~PostStepScene() { system.ReleaseAll(); }

    ParticleEffectDesc effect;
    ParticleSystem system;
    MainCamera camera;
    ParticleSystem::CameraList cameras;
    std::vector<std::unique_ptr<CParticleEmitter>> emitters;
};

void BM_ParticlePostStep(benchmark::State& state)
{
    CurrentFrame().Unbind();
    PostStepScene scene;
    scene.system.PostStep(scene.cameras);
    g_nPostStepAllocations = 0;
    g_bCountingPostStepAllocations = true;
    int64_t nFrames = 0;
    for (auto _ : state) {
        scene.system.PostStep(scene.cameras);
        ++nFrames;
    }
    g_bCountingPostStepAllocations = false;
    state.counters["allocations_per_frame"] = double(g_nPostStepAllocations.load()) / double(nFrames ? nFrames : 1);
    state.SetItemsProcessed(state.iterations() * kInstances * kLayers);
}
BENCHMARK(BM_ParticlePostStep);

// The same batches in one flat array: box reset, live test and box growth
// from the batches' boxes (the particles' own are not walked).
void BM_FlatBatchWalk(benchmark::State& state)
{
    struct FlatBatch {
        int32_t nLive;
        AABB box;
    };
    std::vector<FlatBatch> batches(kInstances * kLayers * 2);
    for (size_t i = 0; i < batches.size(); ++i)
        batches[i] = FlatBatch{10, AABB{float3{float(i), 0, 0}, float3{float(i) + 1, 1, 1}}};
    std::vector<AABB> boxes(kInstances * kLayers);
    for (auto _ : state) {
        for (size_t s = 0; s < boxes.size(); ++s) {
            boxes[s] = AABB::Empty();
            for (size_t b = 0; b < 2; ++b)
                if (batches[s * 2 + b].nLive > 0)
                    boxes[s].Union(batches[s * 2 + b].box);
        }
        benchmark::DoNotOptimize(boxes.data());
    }
    state.SetItemsProcessed(state.iterations() * kInstances * kLayers);
}
BENCHMARK(BM_FlatBatchWalk);

} // namespace
