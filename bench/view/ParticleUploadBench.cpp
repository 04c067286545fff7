// The particle manager's main-thread share of a frame for one-vertex
// particles: the upload of the filled vertices (a discarding lock and a
// copy) and the sort on the graphics card, against a memcpy of the same bytes
// into the same locked buffer and std::stable_sort of the same vertices by
// their distance on the processor. Needs a display (run under Xvfb) and a
// built tree for the sorting effect.
#include "BenchGraphics.h"

#include "render/CAPID3D.h"
#include "render/VERTEXDECLARATION.h"
#include "view/CParticleManager.h"
#include "view/ParticleDesc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Sixteen thousand particles: the sort's passes run a fragment per word on
// llvmpipe, so larger counts take seconds a frame there.
constexpr uint32_t kUploadParticles = 16384;

struct UploadVertex {
    float afPosition[4];
    float afNormal[4];
    uint32_t dwColour;
    uint32_t dwShadow;
    float afTexCoord[4];
};

// A manager with the particle vertex layout and one frame of vertices
// around the camera, in a target with the sorting effect.
struct UploadScene {
    UploadScene() : manager(nullptr, ParticleDesc::BILLBOARD, RefPtr<API3DMaterial>(), true)
    {
        decl.ParseSource("// VDADD(0, POSITION4)\n// VDADD(0, NORMAL4)\n// VDADD(0, DIFFUSE)\n"
                         "// VDADD(0, SPECULAR)\n// VDADD(0, TEX4)\n");
        manager.TakeOffsets(decl);
        target.dwStride = sizeof(UploadVertex);
        target.pSortEffect = g_pAPI3D->GetEffect(StringA(CParticleManager::kSortEffect), nullptr, 0);
        target.Reserve(kUploadParticles, 0);
        target.nVertexCount = kUploadParticles;
        target.nIndexCount = 0;
        target.ReserveDevice();
        vertices.resize(kUploadParticles);
        for (uint32_t i = 0; i < kUploadParticles; ++i) {
            const float fRadius = float((i * 7919u) % 20011u);
            vertices[i] = UploadVertex{};
            vertices[i].afNormal[0] = fRadius * std::cos(float(i));
            vertices[i].afNormal[2] = fRadius * std::sin(float(i));
            vertices[i].dwColour = 0xFF000000u | i;
        }
        std::memcpy(target.vertices.data(), vertices.data(), vertices.size() * sizeof(UploadVertex));
        const float eye[3] = {0.0f, 0.0f, 0.0f};
        g_pAPI3D->GetSharedEffect()->SetValueByName("vcCamPos", eye, 3);
    }
    void Upload()
    {
        void* pData = nullptr;
        g_pAPI3D->LockVertexBuffer(target.pVertexBuffer, 0, 0, &pData, GpuSortTarget::kLockDiscard);
        if (pData)
            std::memcpy(pData, target.vertices.data(), size_t(target.nVertexCount) * target.dwStride);
        g_pAPI3D->UnlockVertexBuffer(target.pVertexBuffer, &pData);
    }
    // Waits for the GPU by reading one vertex back.
    void Finish()
    {
        void* pData = nullptr;
        g_pAPI3D->LockVertexBuffer(target.pVertexBuffer, 0, sizeof(UploadVertex), &pData, 0x10000000);
        benchmark::DoNotOptimize(pData);
        g_pAPI3D->UnlockVertexBuffer(target.pVertexBuffer, &pData);
    }

    VERTEXDECLARATION decl;
    CParticleManager manager;
    GpuSortTarget target;
    std::vector<UploadVertex> vertices;
};

bool HaveDevice(benchmark::State& state)
{
    if (BenchGraphics::Get())
        return true;
    state.SkipWithError("no display");
    return false;
}

void BM_ParticleUploadAndGpuSort(benchmark::State& state)
{
    if (!HaveDevice(state))
        return;
    UploadScene scene;
    for (auto _ : state) {
        scene.Upload();
        scene.manager.GpuSort(scene.target);
        scene.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kUploadParticles);
}
BENCHMARK(BM_ParticleUploadAndGpuSort)->Unit(benchmark::kMillisecond);

void BM_ParticleUpload(benchmark::State& state)
{
    if (!HaveDevice(state))
        return;
    UploadScene scene;
    for (auto _ : state) {
        scene.Upload();
        scene.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kUploadParticles);
}
BENCHMARK(BM_ParticleUpload)->Unit(benchmark::kMillisecond);

// The same bytes into the same locked buffer from a plain array.
void BM_MemcpyUploadBytes(benchmark::State& state)
{
    if (!HaveDevice(state))
        return;
    UploadScene scene;
    const size_t nBytes = scene.vertices.size() * sizeof(UploadVertex);
    for (auto _ : state) {
        void* pData = nullptr;
        g_pAPI3D->LockVertexBuffer(scene.target.pVertexBuffer, 0, 0, &pData, GpuSortTarget::kLockDiscard);
        std::memcpy(pData, scene.vertices.data(), nBytes);
        g_pAPI3D->UnlockVertexBuffer(scene.target.pVertexBuffer, &pData);
        scene.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kUploadParticles);
}
BENCHMARK(BM_MemcpyUploadBytes)->Unit(benchmark::kMillisecond);

// The same vertices sorted far to near on the processor.
void BM_StdStableSortVertices(benchmark::State& state)
{
    if (!HaveDevice(state))
        return;
    UploadScene scene;
    std::vector<UploadVertex> sorted;
    const auto farther = [](const UploadVertex& a, const UploadVertex& b) {
        return std::hypot(a.afNormal[0], a.afNormal[1], a.afNormal[2]) >
               std::hypot(b.afNormal[0], b.afNormal[1], b.afNormal[2]);
    };
    for (auto _ : state) {
        sorted = scene.vertices;
        std::stable_sort(sorted.begin(), sorted.end(), farther);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * kUploadParticles);
}
BENCHMARK(BM_StdStableSortVertices)->Unit(benchmark::kMillisecond);

} // namespace
