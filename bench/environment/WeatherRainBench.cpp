// A frame of rain: the weather's update (the lens-drop simulation of 64
// drops fed to nothing) and its queued draw of N static rain quads, against
// the plainest way to put the same N textured, blended quads on screen: one
// instanced draw of a unit quad with a per-instance place, through an effect
// doing the same per-corner placement work. Each frame is presented in both,
// so the drawing is paid for. The ratio is the cost of the weather's
// bookkeeping and of its single block of 51 constants per draw.
//
// Both draw 4000 streaks of 0.1 by 1 m in a 10 m box, depth tested, into a
// 64x64 window; each side reads back its first frame and fails unless it
// put pixels on the cleared black (each covers some 1400 to 1800 of the
// 4096). Measured with that fill (Release, Mesa software GL under Xvfb,
// cores 0-5 of a machine at load 18-19, three runs of three repetitions):
// rain 2688-3435 us wall / 678-853 us CPU per frame, reference
// 3259-3864 us / 1057-1225 us: rain/reference 0.70-1.05 wall (mean 0.88),
// 0.55-0.75 CPU (mean 0.67). The CPU column is this thread's alone; the
// rasteriser's fill runs on its own threads and shows in the wall column,
// where the two now stand close. The rain keeps its edge in CPU, most
// likely because its quads are one plain indexed draw while the software
// rasteriser steps through an instanced draw one instance at a time.
//
// Needs a display (run under Xvfb) and a built tree for the rain's effect
// and texture.
#include "EnvironmentBenchGraphics.h"

#include "config/FrameValues.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "environment/EnvironmentObject.h"
#include "environment/WeatherObject.h"
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"
#include "render/API3DMaterial.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/TextureLoadParams.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "scene/SceneObjectSubsetBuilder.h"
#include "view/CCamera.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kQuads = 4000;
constexpr uint32_t kTriangleList = 4;
// Both draws spread their quads over a 10 m box around the eye and make each
// a 0.1 by 1 m streak, so they cover the same pixels; the reference effect
// below spells the same figures.
constexpr float kBox = 10.0f;
constexpr float kStreakWidth = 0.1f;
constexpr float kStreakLength = 1.0f;

// The reference: a unit quad per instance, placed in the same box around
// the eye and projected as the rain's corners are.
constexpr const char* kInstancedQuad = R"(// VDADD(0, TEX2)
// IDADD(1, TEX4)
#include "include/common.fxh"
float fRenderPriority = 300;
float4 vBox = {10, 10, 10, 0};
technique Default < string Mode = "transparent"; > {
    pass P0 {
        CullMode = NONE;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        vertex {
            in vec2 TEXCOORD0;
            in vec4 TEXCOORD1;
            out vec2 vUv;
            void main() {
                vec3 box = vBox.xyz;
                vec3 place = TEXCOORD1.xyz * 0.5 * box + vec3(0.0, -10.0 * fTime, 0.0);
                vec3 rel = mod(place - vcCamPos + 0.5 * box, box) - 0.5 * box;
                vec3 view = rel.x * mxView[0] + rel.y * mxView[1] + rel.z * mxView[2];
                view.xy += (TEXCOORD0 - 0.5) * vec2(0.1, 1.0);
                vUv = TEXCOORD0;
                gl_Position = mxProj * vec4(view, 1.0);
            }
        }
        fragment {
            in vec2 vUv;
            out vec4 oColour;
            void main() { oColour = texture(TEX_0, vUv); }
        }
    }
}
)";

// A camera in the open, looking level, bound as the frame's camera.
struct RainScene {
    CCamera camera{1};

    RainScene()
    {
        camera.SetProjection(0.8f, 1.0f, 0.25f, 500.0f);
        camera.SetLookAt({0, 5, 0}, {0, 5, 10}, {0, 1, 0});
        camera.SetOrigin({0, 0, 0});
        FrameValues& frame = CurrentFrame();
        frame.pCamera = &camera;
        frame.fStep = 1.0f / 60.0f;
        frame.fGameTime = 1.0f;
    }
    ~RainScene() { CurrentFrame().Unbind(); }
};

// Pixels of the frame just presented that are not the cleared black: a
// side that draws none would be timed without its fill.
int DrawnPixels()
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

void BM_WeatherRainFrame(benchmark::State& state)
{
    EnvironmentBenchGraphics* pGraphics = EnvironmentBenchGraphics::Get("BenchInstancedQuad.fx", kInstancedQuad);
    if (!pGraphics) {
        state.SkipWithError("no display");
        return;
    }
    RainScene scene;
    CEnvironmentObject environment;
    environment.m_eBehaviour = CEnvironmentObject::Weather;
    CWeatherObject& weather = *environment.GetWeather();
    weather.m_dwNumParticles = kQuads;
    weather.m_vcEmmiterSize = float3(kBox, kBox, kBox);
    weather.m_MovementParams.vcParticleScale = float2(kStreakWidth, kStreakLength);
    weather.m_eBehaviour = CWeatherObject::kDrops;
    weather.m_Drops.dwNumDrops = 64;
    weather.m_Drops.fDropTrickleSpeed = 0.01f;
    environment.Initialize();
    if (!weather.IsActive() || !weather.GetMaterial() || !weather.GetRainVertexBuffer()) {
        state.SkipWithError("no rain");
        return;
    }
    auto frame = [&] {
        CurrentFrame().fGameTime += 1.0f / 60.0f;
        environment.Update(float4x3::Identity());
        scene.camera.Render();
        weather.AddToRenderCycle(scene.camera, 0, -1);
        scene.camera.DrawRenderList();
        scene.camera.EndFrame();
        pGraphics->Api().Present();
    };
    frame();
    const int nDrawn = DrawnPixels();
    if (nDrawn == 0) {
        state.SkipWithError("the rain drew nothing");
        return;
    }
    state.counters["drawn_pixels"] = nDrawn;
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_WeatherRainFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainInstancedQuads(benchmark::State& state)
{
    EnvironmentBenchGraphics* pGraphics = EnvironmentBenchGraphics::Get("BenchInstancedQuad.fx", kInstancedQuad);
    if (!pGraphics) {
        state.SkipWithError("no display");
        return;
    }
    RainScene scene;
    CAPID3Ddx9c& api = pGraphics->Api();
    const float corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint16_t indices[6] = {0, 1, 2, 1, 2, 3};
    std::vector<float4> places(kQuads);
    for (uint32_t i = 0; i < kQuads; ++i)
        places[i] = float4(1.0f - 2.0f * CWeatherObject::RandomUnit(), 1.0f - 2.0f * CWeatherObject::RandomUnit(),
                           1.0f - 2.0f * CWeatherObject::RandomUnit(), 1.0f);
    RefPtr<API3DVertexBuffer> pCorners;
    RefPtr<API3DVertexBuffer> pPlaces;
    RefPtr<API3DIndexBuffer> pIndices;
    api.CreateVertexBuffer(pCorners, sizeof(corners), SceneObjectSubsetBuilder::kBufferAccess, corners);
    api.CreateVertexBuffer(pPlaces, uint32_t(places.size() * sizeof(float4)), SceneObjectSubsetBuilder::kBufferAccess,
                           places.data());
    api.CreateIndexBuffer(pIndices, API3DIndexBuffer::kFormatIndex16, 6, SceneObjectSubsetBuilder::kBufferAccess,
                          indices);
    RefPtr<API3DMaterial> pMaterial = api.GetMaterial("BenchInstancedQuad", nullptr);
    RefPtr<API3DBaseTexture> pTexture;
    {
        ScopedSearchPath folder(CEnvironmentObject::kFolder);
        api.GetTexture(pTexture, "Rain.dds", TextureLoadParams());
    }
    ARRAY<RefPtr<API3DBaseTexture>> textures;
    textures.Add(pTexture);
    RefPtr<API3DEffect> pEffect = pMaterial ? pMaterial->GetEffect(0) : RefPtr<API3DEffect>();
    if (!pEffect || !pCorners || !pPlaces || !pIndices) {
        state.SkipWithError("no reference effect or buffers");
        return;
    }
    auto frame = [&] {
        CurrentFrame().fGameTime += 1.0f / 60.0f;
        scene.camera.Render();
        scene.camera.DrawRenderList();
        api.SetVertexDeclaration(pEffect->m_pDecl);
        uint32_t nPasses = 0;
        pEffect->Begin(&nPasses, 6);
        pEffect->BeginPass(0);
        pEffect->SetTextureList(textures);
        pEffect->ApplySemanticValues(SemanticValues());
        pEffect->CommitChanges();
        api.SetVertexBuffer(pCorners, 0, 0, 8);
        api.SetVertexBuffer(pPlaces, 1, 0, 16);
        api.SetIndexBuffer(pIndices);
        api.DrawIndexedInstanced(kTriangleList, kQuads, 0, 0, 4, 0, 0, 2);
        pEffect->EndPass();
        pEffect->End();
        scene.camera.EndFrame();
        api.Present();
    };
    frame();
    const int nDrawn = DrawnPixels();
    if (nDrawn == 0) {
        state.SkipWithError("the reference drew nothing");
        return;
    }
    state.counters["drawn_pixels"] = nDrawn;
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_PlainInstancedQuads)->Unit(benchmark::kMicrosecond);

} // namespace
