// A frame of 1000 flying tracers: the tracer manager's placement of every
// tracer, its collection and its batched draws (one per 16 tracers, each
// with a fresh constant array), against the plainest way to put the same
// streaks on screen: one instanced draw of the streak geometry with the
// tracers' 18 floats in a per-instance stream written each frame, through an
// effect doing the same per-vertex work. Both present every frame into a
// 64x64 window, and each side reads back its first frame and fails unless it
// put pixels on the cleared black. The counters give the draws per frame.
// Measured (Release, Mesa software GL under Xvfb, machine at load 30-32,
// three repetitions): manager 63 draws, 1543 us CPU (median 1482) and
// 4146 us wall per frame; reference 1 draw, 1556 us CPU (median 1480) and
// 4244 us wall: manager/reference about 1.0 in CPU and 0.98 in wall. The
// 63 constant-array uploads cost no more than writing the per-instance
// stream, and the software rasteriser's fill dominates both.
//
// Needs a display (run under Xvfb) and a built tree for the tracer effects
// and textures.
#include "config/FrameValues.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"
#include "render/API3DMaterial.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/TextureLoadParams.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "scene/SceneObjectSubsetBuilder.h"
#include "view/CCamera.h"
#include "weapons/CTracerManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTracers = 1000;
constexpr uint32_t kTracerTriangleList = 4;
constexpr uint32_t kDynamicAccess = 0x08800000;
constexpr uint32_t kLockDiscard = 0x8000000;
constexpr float kTracerSpeed = 300.0f;

// The reference: the streak's 11 vertices per instance, the instance's 18
// floats from a second stream, placed as the tracer material places them.
constexpr const char* kInstancedTracer = R"(// VDADD(0, POSITION3)
// VDADD(0, TEX2)
// IDADD(1, TEX4)
// IDADD(1, TEX4)
// IDADD(1, TEX4)
// IDADD(1, TEX4)
// IDADD(1, TEX2)
#include "include/common.fxh"
#include "TRACERS/tracers.fxh"
float fRenderPriority = 310;
technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        vertex {
            in vec3 POSITION;
            in vec2 TEXCOORD0;
            in vec4 TEXCOORD1;
            in vec4 TEXCOORD2;
            in vec4 TEXCOORD3;
            in vec4 TEXCOORD4;
            in vec2 TEXCOORD5;
            out vec2 vUv;
            out vec4 vColour;
            void main() {
                vec3 position = TEXCOORD1.xyz;
                vec3 velocity = vec3(TEXCOORD1.w, TEXCOORD2.xy);
                vec2 size = TEXCOORD2.zw;
                mat3 frame = TracerFrame(velocity);
                vec3 local = vec3(POSITION.x * size.y, POSITION.y * size.y, POSITION.z * size.x * 0.5);
                gl_Position = ToClip(position - vcPivot + frame * local);
                vUv = TEXCOORD0;
                vColour = TEXCOORD3 * vec4(TEXCOORD4.rgb, 1.0);
                vColour.a *= TracerFade(TEXCOORD5.y);
            }
        }
        fragment {
            in vec2 vUv;
            in vec4 vColour;
            out vec4 oColour;
            void main() {
                vec4 texel = texture(TEX_0, vUv);
                oColour = vec4(vColour.rgb * texel.rgb, clamp(vColour.a * texel.a, 0.0, 1.0));
            }
        }
    }
}
)";

// Counts the draw calls of a frame.
class CountingTracerApi : public CAPID3Ddx9c {
public:
    using CAPID3Ddx9c::CAPID3Ddx9c;
    void DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount) override
    {
        ++draws;
        CAPID3Ddx9c::DrawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
    }
    void DrawIndexedInstanced(uint32_t type, uint32_t instanceCount, uint32_t minIndex, uint32_t startIndex,
                              uint32_t numVertices, int32_t baseVertex, uint32_t startInstance,
                              uint32_t primitiveCount) override
    {
        ++draws;
        CAPID3Ddx9c::DrawIndexedInstanced(type, instanceCount, minIndex, startIndex, numVertices, baseVertex,
                                          startInstance, primitiveCount);
    }
    uint64_t draws = 0;
};

// A program folder with the built materials and tracer textures and the
// reference effect, one window and device for every benchmark.
class TracerBenchGraphics {
public:
    static TracerBenchGraphics* Get()
    {
        static TracerBenchGraphics s_graphics;
        return s_graphics.m_pApi ? &s_graphics : nullptr;
    }
    CountingTracerApi& Api() { return *m_pApi; }

private:
    TracerBenchGraphics()
    {
        char folder[] = "/tmp/korvane-tracer-bench-XXXXXX";
        if (!mkdtemp(folder))
            return;
        const std::filesystem::path root(folder);
        const std::filesystem::path built(KORVANE_GAMEDATA_DIR);
        std::error_code error;
        std::filesystem::create_directories(root / "gamedata", error);
        for (const char* pszFolder : {"Materials", "TRACERS"})
            std::filesystem::copy(built / pszFolder, root / "gamedata" / pszFolder,
                                  std::filesystem::copy_options::recursive, error);
        std::ofstream(root / "gamedata" / "Materials" / "dx9c.techniques" / "BenchInstancedTracer.fx")
            << kInstancedTracer;
        ProgramFolder = (root.string() + "/").c_str();
        CFileSystem::DestroyInstance();
        if (!dxut::Init({"-windowed", "-width:64", "-height:64"}) || !dxut::CreateWindow("Korvane") ||
            !dxut::CreateDevice(true, 64, 64))
            return;
        m_device = gpu::Device::Create(64, 64, nullptr);
        if (!m_device)
            return;
        m_pSettings = std::make_unique<StartupSettings>(StringA(folder));
        m_pApi = std::make_unique<CountingTracerApi>(m_pSettings.get());
        AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get());
    }

    std::unique_ptr<gpu::Device> m_device;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CountingTracerApi> m_pApi;
};

// A camera 60 m behind a 40 x 25 grid of tracers flying across its view.
struct TracerScene {
    CCamera camera{1};
    std::vector<CTracerManager::TRACER_SHADER_DATA> tracers;

    TracerScene()
    {
        camera.SetProjection(0.8f, 1.0f, 0.25f, 500.0f);
        camera.SetLookAt({0, 0, -60}, {0, 0, 0}, {0, 1, 0});
        camera.SetOrigin({0, 0, 0});
        FrameValues& frame = CurrentFrame();
        frame.pCamera = &camera;
        frame.fStep = 1.0f / 60.0f;
        frame.fGameTime = 1.0f;
        frame.vcOrigin = float3{};
        for (uint32_t i = 0; i < kTracers; ++i)
            tracers.push_back({float3{float(i % 40) - 20.0f, float(i / 40) - 12.0f, 0.0f},
                               float3{kTracerSpeed, 0.0f, 0.0f}, float2{8.0f, 0.3f},
                               float4{1.0f, 0.25f, 0.15f, 1.0f}, float4{1.0f, 1.0f, 1.0f, 1.0f}, 0.0f,
                               CTracerManager::kNotReleased});
    }
    ~TracerScene() { CurrentFrame().Unbind(); }

    // Every tracer one step further, wrapped back into the view.
    void Step()
    {
        CurrentFrame().fGameTime += CurrentFrame().fStep;
        for (CTracerManager::TRACER_SHADER_DATA& t : tracers) {
            t.position.x += kTracerSpeed * CurrentFrame().fStep;
            if (t.position.x > 20.0f)
                t.position.x -= 40.0f;
            t.age += CurrentFrame().fStep;
        }
    }
};

int DrawnTracerPixels()
{
    dxut::BmpImage shown;
    if (!dxut::ReadBackBuffer(shown))
        return 0;
    int nDrawn = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            nDrawn += shown.PixelRgb(x, y) != 0x000000u;
    return nDrawn;
}

// Runs the frames, the first one checked for pixels; draws per frame counted.
template <class Frame>
void RunTracerFrames(benchmark::State& state, CountingTracerApi& api, Frame&& frame)
{
    frame();
    const int nDrawn = DrawnTracerPixels();
    if (nDrawn == 0) {
        state.SkipWithError("nothing was drawn");
        return;
    }
    state.counters["drawn_pixels"] = nDrawn;
    api.draws = 0;
    for (auto _ : state)
        frame();
    state.counters["draws_per_frame"] = double(api.draws) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kTracers);
}

void BM_TracerManagerFrame(benchmark::State& state)
{
    TracerBenchGraphics* pGraphics = TracerBenchGraphics::Get();
    if (!pGraphics) {
        state.SkipWithError("no display");
        return;
    }
    TracerScene scene;
    CTracerManager manager;
    if (manager.GetTracerBatch() == 0) {
        state.SkipWithError("no tracer material");
        return;
    }
    CTracerManager::TRACER record;
    record.tracerSize = float2{8.0f, 0.3f};
    record.tracerColor = float4{1.0f, 0.25f, 0.15f, 1.0f};
    record.tracerIntensity = float4{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<int32_t> handles;
    for (const CTracerManager::TRACER_SHADER_DATA& t : scene.tracers) {
        handles.push_back(manager.AddTracer(record, true, 1.0f));
        manager.SetTracerPosition(handles.back(), t.position - float3{5.0f, 0.0f, 0.0f});
    }
    RunTracerFrames(state, pGraphics->Api(), [&] {
        scene.Step();
        for (uint32_t i = 0; i < kTracers; ++i)
            manager.SetTracerPosition(handles[i], scene.tracers[i].position);
        manager.Update(float4x3::Identity());
        scene.camera.Render();
        manager.AddToRenderCycle(scene.camera, 0, -1);
        scene.camera.DrawRenderList();
        scene.camera.EndFrame();
        pGraphics->Api().Present();
    });
}
BENCHMARK(BM_TracerManagerFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainInstancedTracers(benchmark::State& state)
{
    TracerBenchGraphics* pGraphics = TracerBenchGraphics::Get();
    if (!pGraphics) {
        state.SkipWithError("no display");
        return;
    }
    TracerScene scene;
    CountingTracerApi& api = pGraphics->Api();
    // The streak's corners and triangles, as the manager has them.
    const float corners[11][5] = {{0, 0, 0, 0.5f, 0.5f}, {-1, 0, 0, 0, 0.5f}, {-1, 0, 1, 0, 0}, {1, 0, 1, 1, 0},
                                  {1, 0, 0, 1, 0.5f},    {0, 0, -1, 1, 1},    {0, 0, -1, 0, 1}, {-1, -1, 0, 0, 0},
                                  {-1, 1, 0, 0, 1},      {1, 1, 0, 1, 1},     {1, -1, 0, 1, 0}};
    const uint16_t indices[21] = {0, 6, 1, 0, 1, 2, 2, 3, 0, 0, 3, 4, 4, 5, 0, 7, 8, 9, 7, 9, 10};
    RefPtr<API3DVertexBuffer> pCorners;
    RefPtr<API3DVertexBuffer> pInstances;
    RefPtr<API3DIndexBuffer> pIndices;
    const uint32_t dwInstanceBytes = kTracers * sizeof(CTracerManager::TRACER_SHADER_DATA);
    api.CreateVertexBuffer(pCorners, sizeof(corners), SceneObjectSubsetBuilder::kBufferAccess, corners);
    api.CreateVertexBuffer(pInstances, dwInstanceBytes, kDynamicAccess, nullptr);
    api.CreateIndexBuffer(pIndices, API3DIndexBuffer::kFormatIndex16, 21, SceneObjectSubsetBuilder::kBufferAccess,
                          indices);
    RefPtr<API3DMaterial> pMaterial = api.GetMaterial("BenchInstancedTracer", nullptr);
    RefPtr<API3DBaseTexture> pTexture;
    {
        ScopedSearchPath folder(GetGameDataPath() + "TRACERS/tmtracer.dds");
        api.GetTexture(pTexture, "tmtracer.dds", TextureLoadParams());
    }
    ARRAY<RefPtr<API3DBaseTexture>> textures;
    textures.Add(pTexture);
    RefPtr<API3DEffect> pEffect = pMaterial ? pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
    if (!pEffect || !pCorners || !pInstances || !pIndices) {
        state.SkipWithError("no reference effect or buffers");
        return;
    }
    RunTracerFrames(state, api, [&] {
        scene.Step();
        void* pData = nullptr;
        api.LockVertexBuffer(pInstances, 0, 0, &pData, kLockDiscard);
        if (pData) {
            std::memcpy(pData, scene.tracers.data(), dwInstanceBytes);
            api.UnlockVertexBuffer(pInstances, &pData);
        }
        scene.camera.Render();
        scene.camera.DrawRenderList();
        api.SetVertexDeclaration(pEffect->m_pDecl);
        uint32_t nPasses = 0;
        pEffect->Begin(&nPasses, 6);
        pEffect->BeginPass(0);
        pEffect->SetTextureList(textures);
        pEffect->ApplySemanticValues(SemanticValues());
        pEffect->CommitChanges();
        api.SetVertexBuffer(pCorners, 0, 0, sizeof(corners[0]));
        api.SetVertexBuffer(pInstances, 1, 0, sizeof(CTracerManager::TRACER_SHADER_DATA));
        api.SetIndexBuffer(pIndices);
        api.DrawIndexedInstanced(kTracerTriangleList, kTracers, 0, 0, 11, 0, 0, 7);
        pEffect->EndPass();
        pEffect->End();
        scene.camera.EndFrame();
        api.Present();
    });
}
BENCHMARK(BM_PlainInstancedTracers)->Unit(benchmark::kMicrosecond);

} // namespace
