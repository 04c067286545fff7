// A frame of the camera's immediate geometry (line chunks staged, then copied
// into its dynamic index and vertex buffers) against the plainest code moving
// the same bytes: memcpy of every chunk into staging, then of the staging into
// the same locked buffers. The ratio is the cost of the chunk bookkeeping.
// Measured on a loaded machine (medians of CPU time, seven runs of five):
// 3.3x (3.1-5.0x) while every line chunk looked its material up by name,
// 2.3x (2.2-2.8x) since the camera keeps it. The rest the reference leaves
// out: the camera records a subset, transform and root for each of the 64
// chunks and queues its 64 draws into its render list.
// Needs a display (run under Xvfb) and a built tree for the line material.
#include "BenchGraphics.h"

#include "render/CAPID3D.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kUploadChunks = 64;
constexpr uint16_t kUploadChunkVertices = 64;
constexpr uint32_t kUploadVertices = kUploadChunks * kUploadChunkVertices;
constexpr uint32_t kLockDiscard = 0x8000000;

// A camera with room for exactly one frame of lines, and those lines.
struct UploadFrame {
    CCamera camera{1};
    std::vector<LineVertex> lines = std::vector<LineVertex>(kUploadVertices);

    UploadFrame()
    {
        camera.SetDynamicCapacity(kUploadVertices * 2, kUploadVertices * sizeof(LineVertex));
        camera.SetLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
        camera.SetOrigin({0, 0, 0});
        for (uint32_t i = 0; i < kUploadVertices; ++i)
            lines[i] = {{float(i % 97), float(i % 13), float(i % 7)}, 0xFF000000u | i};
    }
};

void BM_CameraChunkUpload(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    UploadFrame frame;
    CCamera& camera = frame.camera;
    for (auto _ : state) {
        for (uint32_t c = 0; c < kUploadChunks; ++c)
            camera.DrawLineList(&frame.lines[c * kUploadChunkVertices], nullptr, kUploadChunkVertices);
        camera.UploadDynamicGeometry();
        camera.ResetRenderList();
    }
    state.SetBytesProcessed(state.iterations() * kUploadVertices * (sizeof(LineVertex) + 2));
}
BENCHMARK(BM_CameraChunkUpload);

void BM_PlainMemcpyUpload(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    UploadFrame frame;
    CCamera& camera = frame.camera;
    const std::vector<LineVertex>& lines = frame.lines;
    std::vector<uint16_t> indices(kUploadChunkVertices);
    for (uint16_t i = 0; i < kUploadChunkVertices; ++i)
        indices[i] = i;
    std::vector<uint16_t> indexStaging(kUploadVertices);
    std::vector<LineVertex> vertexStaging(kUploadVertices);
    const RefPtr<API3DIndexBuffer>& pIndices = camera.GetDynamicObject()->GetIndexBuffer();
    const RefPtr<API3DVertexBuffer>& pVertices = camera.GetDynamicObject()->GetVertexBuffer();
    for (auto _ : state) {
        for (uint32_t c = 0; c < kUploadChunks; ++c) {
            std::memcpy(&indexStaging[c * kUploadChunkVertices], indices.data(), kUploadChunkVertices * 2);
            std::memcpy(&vertexStaging[c * kUploadChunkVertices], &lines[c * kUploadChunkVertices],
                        kUploadChunkVertices * sizeof(LineVertex));
        }
        void* pData = nullptr;
        g_pAPI3D->LockIndexBuffer(pIndices, 0, 0, &pData, kLockDiscard);
        std::memcpy(pData, indexStaging.data(), kUploadVertices * 2);
        g_pAPI3D->UnlockIndexBuffer(pIndices, &pData);
        g_pAPI3D->LockVertexBuffer(pVertices, 0, 0, &pData, kLockDiscard);
        std::memcpy(pData, vertexStaging.data(), kUploadVertices * sizeof(LineVertex));
        g_pAPI3D->UnlockVertexBuffer(pVertices, &pData);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kUploadVertices * (sizeof(LineVertex) + 2));
}
BENCHMARK(BM_PlainMemcpyUpload);

} // namespace
