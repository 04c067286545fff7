// 100,000 particles: spawned and moved through the particle system and its
// manager, against a plain structure-of-arrays Euler loop (and the same loop
// under TBB's parallel_for); the manager's buffer fill against a memcpy of
// the same bytes, and its record sort against std::sort of the same keys.
// The device upload needs a graphics device and is left to the drawing tests.
#include "config/FrameValues.h"
#include "render/VERTEXDECLARATION.h"
#include "view/CParticleEmitter.h"
#include "view/CParticleManager.h"
#include "view/ParticleSystem.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSimulatedParticles = 100000;
constexpr float kFrameStep = 1.0f / 60.0f;
constexpr const char* kBenchDeclaration =
    "// VDADD(0, POSITION4)\n// VDADD(0, NORMAL4)\n// VDADD(0, DIFFUSE)\n// VDADD(0, SPECULAR)\n// VDADD(0, TEX4)\n";

// A billboard layer with gravity and resistance and a quad mesh.
void MakeBenchLayer(ParticleDesc& layer) {
    layer.type = ParticleDesc::BILLBOARD;
    layer.behaviour = ParticleDesc::ENABLED;
    layer.camera_mask = 1;
    layer.life_time.AddKey(0.0f, 1.0e6f);
    layer.gravity.y.AddKey(0.0f, -9.8f);
    layer.resistance.AddKey(0.0f, 0.3f);
    const float2 corners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (const float2& c : corners) {
        ParticleMeshVertex& v = *layer.mesh_vertices.AddNew();
        v.position = float3{c.x, c.y, 0.0f};
        v.uv = float2{c.x + 0.5f, c.y + 0.5f};
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        layer.mesh_indices.Add(i);
    layer.UpdateBehaviourFlags();
}

struct SimulationScene {
    SimulationScene()
    {
        CurrentFrame().Unbind();
        CurrentFrame().fGameTime = 0.0f;
        MakeBenchLayer(*effect.particles.AddNew());
        emitter.reset(system.CreateEmitter(nullptr, &effect, 0));
    }
    ~SimulationScene()
    {
        emitter.reset();
        system.ReleaseAll();
        CurrentFrame().Unbind();
    }
    void Spawn()
    {
        for (int i = 0; i < kSimulatedParticles; ++i)
            system.Spawn(*emitter, ParticleSpawn{0, 0.0f, float3{float(i % 1000), 10.0f, float(i / 1000)}});
    }

    ParticleEffectDesc effect;
    ParticleSystem system;
    std::unique_ptr<CParticleEmitter> emitter;
    ParticleSystem::CameraList cameras;
};

// Against BM_SoaEulerSpawn. Ratio (Release, pinned, minimum of 5
// repetitions on a loaded machine): 35-41x when first reported, 35x before,
// 36x after. The reference does less than a spawn must: it writes 7 floats
// into arrays made before; a spawn works out the particle's lifetime,
// place, velocity, size, orientation and colour from its layer and emitter
// and writes its 232-byte record (the motion's state at two sub-steps, the
// drawn state, colours, trail and gravity), finds or opens its batch and
// counts it in its layer.
void BM_ParticleSpawn(benchmark::State& state)
{
    SimulationScene scene;
    for (auto _ : state) {
        scene.Spawn();
        state.PauseTiming();
        scene.emitter.reset();
        scene.system.ReleaseAll();
        scene.emitter.reset(scene.system.CreateEmitter(nullptr, &scene.effect, 0));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSimulatedParticles);
}
BENCHMARK(BM_ParticleSpawn)->Unit(benchmark::kMillisecond);

// Against BM_SoaEulerMove. Ratio (Release, pinned, minimum of 5
// repetitions on a loaded machine): 4.7-5.2x when first reported, 5.1x
// before, 4.1-4.7x after (the motion's fields lead the record, constant
// curves are read without a call, the batch box is grown on the way). The
// reference touches 28 bytes a particle in seven arrays; the motion reads
// and writes the first two cache lines of each 232-byte record (times,
// layer, wind, the two sub-step states and the drawn state), which at
// 100,000 particles comes from memory, not the cache.
void BM_ParticleMove(benchmark::State& state)
{
    SimulationScene scene;
    scene.Spawn();
    scene.system.PostStep(scene.cameras);
    CParticleManager& manager = *scene.system.GetManager(ParticleDesc::BILLBOARD);
    ParticleStepValues values = scene.system.GetStepValues();
    for (auto _ : state) {
        values.fTime += kFrameStep;
        manager.MoveStreams(values);
    }
    state.SetItemsProcessed(state.iterations() * kSimulatedParticles);
}
BENCHMARK(BM_ParticleMove)->Unit(benchmark::kMillisecond);

struct SoaParticles {
    std::vector<float> px, py, pz, vx, vy, vz, age;
    explicit SoaParticles(int n) : px(n), py(n, 10.0f), pz(n), vx(n), vy(n), vz(n), age(n) {}
    void Step(size_t b, size_t e)
    {
        const float k = 0.3f * kFrameStep;
        for (size_t i = b; i < e; ++i) {
            vy[i] -= 9.8f * kFrameStep;
            vx[i] -= vx[i] * k;
            vy[i] -= vy[i] * k;
            vz[i] -= vz[i] * k;
            px[i] += vx[i] * kFrameStep;
            py[i] += vy[i] * kFrameStep;
            pz[i] += vz[i] * kFrameStep;
            age[i] += kFrameStep;
        }
    }
};

void BM_SoaEulerSpawn(benchmark::State& state)
{
    for (auto _ : state) {
        SoaParticles particles(kSimulatedParticles);
        for (int i = 0; i < kSimulatedParticles; ++i) {
            particles.px[size_t(i)] = float(i % 1000);
            particles.pz[size_t(i)] = float(i / 1000);
        }
        benchmark::DoNotOptimize(particles.px.data());
    }
    state.SetItemsProcessed(state.iterations() * kSimulatedParticles);
}
BENCHMARK(BM_SoaEulerSpawn)->Unit(benchmark::kMillisecond);

void BM_SoaEulerMove(benchmark::State& state)
{
    SoaParticles particles(kSimulatedParticles);
    for (auto _ : state) {
        particles.Step(0, kSimulatedParticles);
        benchmark::DoNotOptimize(particles.py.data());
    }
    state.SetItemsProcessed(state.iterations() * kSimulatedParticles);
}
BENCHMARK(BM_SoaEulerMove)->Unit(benchmark::kMillisecond);

void BM_SoaEulerMoveParallel(benchmark::State& state)
{
    SoaParticles particles(kSimulatedParticles);
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, kSimulatedParticles),
                          [&particles](const tbb::blocked_range<size_t>& r) { particles.Step(r.begin(), r.end()); });
        benchmark::DoNotOptimize(particles.py.data());
    }
    state.SetItemsProcessed(state.iterations() * kSimulatedParticles);
}
BENCHMARK(BM_SoaEulerMoveParallel)->Unit(benchmark::kMillisecond);

// The manager over the scene's stream, expanded into quads.
struct FillScene : SimulationScene {
    FillScene() : manager(nullptr, ParticleDesc::BILLBOARD, nullptr, false)
    {
        decl.ParseSource(kBenchDeclaration);
        manager.TakeOffsets(decl);
        Spawn();
        system.PostStep(cameras);
        values = system.GetStepValues();
        for (ParticleStream& stream : emitter->GetBinding()->m_streams)
            manager.QueueStream(&stream);
    }
    VERTEXDECLARATION decl;
    CParticleManager manager;
    ParticleStepValues values;
};

// Against BM_MemcpyFillBytes. Ratio (Release, pinned, minimum of 5
// repetitions on a loaded machine): 228-307x when first reported (the first
// frame grew and zero-filled the 25 MB of buffers inside the timed loop),
// 12x before, 2.2-3.3x after: one walk over the particles counts and writes
// them (no counting pass), each particle's values are taken once for its
// four corners and stored as whole vectors (no call to memcpy per element,
// no store-forwarding stalls), and the vertices leave through a small
// block with non-temporal stores, so the target is not read first.
void BM_ParticleFill(benchmark::State& state)
{
    FillScene scene;
    // The first fill grows the buffers (allocation and first touch, as the
    // reference's are made before its loop); the steady frames are timed.
    scene.manager.PrepareBuffers(scene.values);
    for (auto _ : state) {
        scene.manager.PrepareBuffers(scene.values);
        benchmark::DoNotOptimize(scene.manager.GetFillTarget().vertices.data());
    }
    const GpuSortTarget& target = scene.manager.GetFillTarget();
    state.SetBytesProcessed(state.iterations() *
                            int64_t(target.nVertexCount * target.dwStride + target.nIndexCount * 4));
}
BENCHMARK(BM_ParticleFill)->Unit(benchmark::kMillisecond);

void BM_MemcpyFillBytes(benchmark::State& state)
{
    FillScene scene;
    scene.manager.PrepareBuffers(scene.values);
    const GpuSortTarget& target = scene.manager.GetFillTarget();
    const size_t nBytes = size_t(target.nVertexCount) * target.dwStride + size_t(target.nIndexCount) * 4;
    std::vector<uint8_t> from(nBytes, 1);
    std::vector<uint8_t> to(nBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), nBytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(nBytes));
}
BENCHMARK(BM_MemcpyFillBytes)->Unit(benchmark::kMillisecond);

constexpr int kSortedRecords = 4096;

// Against BM_StdSortKeys. Ratio (Release, pinned, minimum of 5
// repetitions on a loaded machine): 17-23x when first reported, 25x before
// (qsort through a comparison function, which also allocated its merge
// buffer every frame), 1.3-2.0x after: the keys with the records' indices
// are sorted as plain integers and the records gathered once.
void BM_ParticleRecordSort(benchmark::State& state)
{
    ParticleDesc layer;
    std::vector<ParticleStream> streams(kSortedRecords);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-1000.0f, 1000.0f);
    ARRAY<ParticleRenderRecord> records;
    for (ParticleStream& stream : streams) {
        stream.pDesc = &layer;
        stream.vcSortOrigin = float3{place(random), place(random), place(random)};
        records.AddNew()->pStream = &stream;
    }
    ARRAY<ParticleRenderRecord> work;
    for (auto _ : state) {
        work = records;
        CParticleManager::SortRecords(work, float3{});
        benchmark::DoNotOptimize(work.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kSortedRecords);
}
BENCHMARK(BM_ParticleRecordSort);

void BM_StdSortKeys(benchmark::State& state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-1000.0f, 1000.0f);
    std::vector<float> keys(kSortedRecords);
    for (float& k : keys) {
        const float3 p{place(random), place(random), place(random)};
        k = Length(p);
    }
    std::vector<float> work;
    for (auto _ : state) {
        work = keys;
        std::sort(work.begin(), work.end(), std::greater<float>());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortedRecords);
}
BENCHMARK(BM_StdSortKeys);

} // namespace
