// A frame of the camera's immediate geometry (line chunks staged, then copied
// into its dynamic index and vertex buffers) against the plainest code moving
// the same bytes: memcpy of every chunk into staging, then of the staging into
// the same locked buffers. The ratio is the cost of the chunk bookkeeping.
// Needs a display (run under Xvfb) and a built tree for the line material.
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "render/dx9/CAPID3Ddx9c.h"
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

// One window, device and graphics API for the whole run.
class UploadDevice {
public:
    static UploadDevice* Get()
    {
        static UploadDevice s_device;
        return s_device.m_pApi ? &s_device : nullptr;
    }

private:
    UploadDevice()
    {
        const std::string folder = KORVANE_GAMEDATA_DIR;
        ProgramFolder = folder.substr(0, folder.rfind("gamedata")).c_str();
        CFileSystem::DestroyInstance();
        char profile[] = "/tmp/korvane-bench-XXXXXX";
        if (!mkdtemp(profile) || !dxut::Init({"-windowed", "-width:64", "-height:64"}) ||
            !dxut::CreateWindow("Korvane") || !dxut::CreateDevice(true, 64, 64))
            return;
        m_device = gpu::Device::Create(64, 64, nullptr);
        if (!m_device)
            return;
        m_pSettings = std::make_unique<StartupSettings>(StringA(profile));
        m_pApi = std::make_unique<CAPID3Ddx9c>(m_pSettings.get());
        AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get());
    }

    std::unique_ptr<gpu::Device> m_device;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
};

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
    if (!UploadDevice::Get()) {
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
    if (!UploadDevice::Get()) {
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
