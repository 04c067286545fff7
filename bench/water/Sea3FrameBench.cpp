// A frame of the mode-3 sea at 1024 x 768: the shipped ocean's sea updated,
// queued and drawn by a camera into a target of that size (the helper's
// screen texture, the designer's heights, the surface), for water qualities
// 0, 1 and 2; against the same camera frame drawing the sea's grid once,
// unlifted, with a trivial shader (the same vertices and triangles, a
// constant colour) and against the camera frame with nothing in it. Every
// frame waits for the device to finish, so the drawing is paid for. The
// reflection cameras are not made: their cost is the scene they draw.
//
// Measured (optimised build, loaded machine at load 24, Mesa software GL
// under Xvfb, bench_water --benchmark_filter=SeaFrame): about 3.7x, 4.0x
// and 4.8x the static grid for qualities 0, 1 and 2 (81, 85 and 94 ms wall
// against 22, 21 and 20 ms; 8.8 to 9.6 ms CPU against 5 ms), and about 130
// to 145x the empty frame (0.64 ms). The grid is 127 by 239 at every
// quality; the qualities differ in the reflection cube the sea samples.
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "render/API3DMaterial.h"
#include "render/CAPID3D.h"
#include "render/EffectCache.h"
#include "render/RenderTargetSet.h"
#include "render/SemanticValues.h"
#include "view/CCamera.h"
#include "view/TargetParams.h"
#include "water/Sea3Object.h"
#include "water/WaterObject.h"

#include "../view/BenchGraphics.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kColourFormat = 21;
constexpr uint32_t kStaticAccess = 0x10200000;

// The grid's (u, v) spread over the screen, one colour.
constexpr const char* kFlatGrid = R"(// VDADD(0, TEX2)
#include "include/common.fxh"
float fRenderPriority = 2;
technique Default < string Mode = "opaque"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        vertex {
            in vec2 TEXCOORD0;
            void main() { gl_Position = vec4(TEXCOORD0 * 2.0 - 1.0, 0.5, 1.0); }
        }
        fragment {
            out vec4 oColour;
            void main() { oColour = vec4(0.1, 0.3, 0.4, 1.0); }
        }
    }
}
)";

// The shipped techniques with the reference effect beside them, read by the
// bench's graphics API; null without a display.
CAPID3D* FrameApi()
{
    static bool s_bReady = [] {
        if (!BenchGraphics::Get() || !g_pAPI3D)
            return false;
        char folder[] = "/tmp/korvane-sea3-bench-XXXXXX";
        if (!mkdtemp(folder))
            return false;
        const std::filesystem::path root(folder);
        const std::filesystem::path built(KORVANE_GAMEDATA_DIR);
        std::error_code error;
        std::filesystem::copy(built / "Materials" / "dx9c.techniques", root / "techniques",
                              std::filesystem::copy_options::recursive, error);
        std::ofstream(root / "techniques" / "BenchFlatGrid.fx") << kFlatGrid;
        EffectCache& cache = g_pAPI3D->GetEffectCache();
        cache.SetTechniquesPath(EffectCache::FK_SOURCE, ((root / "techniques").string() + "/").c_str());
        cache.SetTechniquesPath(EffectCache::FK_COMPILED, ((root / "compiled").string() + "/").c_str());
        return !error;
    }();
    return s_bReady ? g_pAPI3D : nullptr;
}

// A camera 10 m above the sea looking at the horizon, drawing into its own
// 1024 x 768 target; the shipped ocean's sea in mode 3 at the quality.
struct SeaFrame {
    explicit SeaFrame(int nQuality)
    {
        CAPID3D& api = *g_pAPI3D;
        api.m_pStartupSettings->water_quality = nQuality;
        CurrentFrame().fGameTime = 0.0f;
        CurrentFrame().vcOrigin = float3();
        RefPtr<API3DBaseTexture> pColour;
        api.CreateTextureDesc(pColour, MakeTargetParams(kWidth, kHeight, kColourFormat));
        camera.SetRenderTargets(RenderTargetSet(pColour, true, -1));
        camera.SetProjection(0.8f, float(kWidth) / float(kHeight), 1.0f, 5000.0f);
        camera.SetLookAt({3, 10, -7}, {3, 5, 100}, {0, 1, 0});
        camera.SetOrigin(float3());
        CurrentFrame().pCamera = &camera;
        CWaterObject::SetCurrent(&water);
        XmlDocument doc(StringA((std::string(KORVANE_GAMEDATA_DIR) + "/ENVIRONMENTS/Ocean.xml").c_str()), false);
        if (doc.EnterChild("dx9c") && doc.EnterChild("sea")) {
            water.LoadXml(doc);
            water.m_dwWaterMode = 3;
            bReady = water.Init() && water.m_dwWaterMode == 3;
        }
    }
    ~SeaFrame()
    {
        water.ReleaseResources();
        CWaterObject::SetCurrent(nullptr);
        CurrentFrame().pCamera = nullptr;
    }

    CSea3Object& Sea() { return *static_cast<CSea3Object*>(water.GetSurface(3)); }

    // The camera's frame: the queueing before the camera sorts its list,
    // the immediate draws after it has bound and cleared its target; then
    // the list, finished on the device.
    // With bCount, the share of the picture whose colour is not the clear
    // colour of its top left corner comes back.
    template <class Queue, class Draw>
    double Run(Queue queue, Draw draw, bool bCount = false)
    {
        CurrentFrame().fGameTime += 0.033f;
        queue();
        camera.Render();
        draw();
        camera.DrawRenderList();
        double fDrawn = 0.0;
        if (bCount) {
            std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            const uint32_t clear = pixels[size_t(kWidth) * (kHeight - 1)];
            for (uint32_t p : pixels)
                fDrawn += p != clear ? 1.0 : 0.0;
            fDrawn /= double(pixels.size());
        }
        camera.EndFrame();
        glFinish();
        return fDrawn;
    }

    CCamera camera{1};
    CWaterObject water;
    bool bReady = false;
};

void BM_SeaFrameMode3(benchmark::State& state)
{
    if (!FrameApi()) {
        state.SkipWithError("no display");
        return;
    }
    SeaFrame frame(int(state.range(0)));
    if (!frame.bReady) {
        state.SkipWithError("the mode-3 sea did not start");
        return;
    }
    const auto queue = [&frame] {
        frame.water.Update();
        frame.water.AddToRenderCycle(frame.camera);
    };
    queue();
    state.counters["queued"] = double(frame.camera.GetRenderList()->GetBucketCount());
    frame.camera.EndFrame();
    state.counters["drawn"] = frame.Run(queue, [] {}, true);
    for (auto _ : state)
        frame.Run(queue, [] {});
    state.counters["grid"] = double(frame.Sea().quad_size_x) * 1000.0 + double(frame.Sea().quad_size_z);
}
BENCHMARK(BM_SeaFrameMode3)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same grid as the sea's at the quality, drawn once, flat.
void BM_SeaFrameStaticGrid(benchmark::State& state)
{
    CAPID3D* pApi = FrameApi();
    if (!pApi) {
        state.SkipWithError("no display");
        return;
    }
    SeaFrame frame(int(state.range(0)));
    if (!frame.bReady) {
        state.SkipWithError("the mode-3 sea did not start");
        return;
    }
    const uint32_t X = frame.Sea().quad_size_x, Z = frame.Sea().quad_size_z;
    frame.water.ReleaseResources();
    const std::vector<float> vertices = CSea3Object::BuildGridVertices(X, Z);
    const std::vector<uint16_t> indices = CSea3Object::BuildGridIndices(X, Z);
    RefPtr<API3DVertexBuffer> pVertices;
    RefPtr<API3DIndexBuffer> pIndices;
    pApi->CreateVertexBuffer(pVertices, uint32_t(vertices.size() * sizeof(float)), kStaticAccess, vertices.data());
    pApi->CreateIndexBuffer(pIndices, API3DIndexBuffer::kFormatIndex16, uint32_t(indices.size()), kStaticAccess,
                            indices.data());
    RefPtr<API3DMaterial> pMaterial = pApi->GetMaterial("BenchFlatGrid", nullptr);
    RefPtr<API3DEffect> pEffect = pMaterial ? pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
    if (!pEffect || pEffect == pApi->GetSharedEffect() || !pVertices || !pIndices) {
        state.SkipWithError("no flat grid");
        return;
    }
    pEffect->SetDefaultTechnique();
    const uint32_t nVertices = (X + 1) * (Z + 1);
    const auto draw = [&] {
        uint32_t nPasses = 0;
        pApi->SetVertexDeclaration(pEffect->m_pDecl);
        pEffect->Begin(&nPasses, 0);
        pEffect->BeginPass(0);
        pEffect->ApplySemanticValues(SemanticValues());
        pApi->SetVertexBuffer(pVertices, 0, 0, 8);
        pApi->SetIndexBuffer(pIndices);
        pApi->DrawIndexedPrimitive(kTriangleList, 0, 0, nVertices, 0, 2 * X * Z);
        pEffect->EndPass();
        pEffect->End();
    };
    state.counters["drawn"] = frame.Run([] {}, draw, true);
    for (auto _ : state)
        frame.Run([] {}, draw);
}
BENCHMARK(BM_SeaFrameStaticGrid)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SeaFrameEmpty(benchmark::State& state)
{
    if (!FrameApi()) {
        state.SkipWithError("no display");
        return;
    }
    SeaFrame frame(0);
    frame.water.ReleaseResources();
    for (auto _ : state)
        frame.Run([] {}, [] {});
}
BENCHMARK(BM_SeaFrameEmpty)->Unit(benchmark::kMillisecond);

} // namespace
