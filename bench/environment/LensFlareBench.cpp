// A frame toward the sun with the lens flare against the same frame without
// it: the flare's two measuring stages (the sky mask over the picture and
// the 256 samples summed into one pixel) and its sprites, against nothing
// but the cleared picture they draw over. The ratio is what the flare adds
// to a frame; both present what they draw, so the fill is paid for.
//
// Both run the flare's environment (four sprites of the shipped strip) with
// a camera looking at the sun in a 64x64 window; the flare side fails
// unless its first frame is brighter than the plain side's.
// Measured (optimised build under Xvfb, loaded machine): 4.9 ms against
// 3.0 ms a frame, about 1.6x in wall time (0.82 ms against 0.55 ms of
// processor time, about 1.5x).
#include "EnvironmentBenchGraphics.h"

#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "environment/CLensFlare.h"
#include "environment/EnvironmentObject.h"
#include "view/CCamera.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const float3 kSunLight = Normalize(float3(0.0f, -0.4f, 1.0f));

// The flare's environment, with or without its bit, bound with a camera
// looking at the sun.
struct FlareScene {
    CCamera camera{1};
    CEnvironmentObject environment;

    explicit FlareScene(bool bFlare)
    {
        camera.SetProjection(0.8f, 1.0f, 0.25f, 500.0f);
        camera.SetLookAt({0, 0, 0}, -kSunLight * 100.0f, {0, 1, 0});
        camera.SetOrigin({0, 0, 0});
        FrameValues& frame = CurrentFrame();
        frame.pCamera = &camera;
        frame.fStep = 1.0f / 60.0f;
        frame.fGameTime = 1.0f;
        environment.m_DirLight.Direction = kSunLight;
        CLensFlare& lens = *environment.GetLensFlare();
        for (uint32_t i = 0; i < 4; ++i) {
            CLensFlare::ONELENSFLARE& one = *lens.flare.AddNew();
            one.tex_num = i;
            one.diffuse_color = float4(1.0f, 1.0f, 1.0f, 0.8f);
            one.lense_position = float3(0.4f, 0.4f, 0.4f * float(i));
        }
        environment.m_eBehaviour = bFlare ? CEnvironmentObject::LensFlare : 0u;
        environment.Initialize();
    }
    ~FlareScene() { CurrentFrame().Unbind(); }

    void Frame(CAPID3Ddx9c& api)
    {
        CurrentFrame().fGameTime += 1.0f / 60.0f;
        environment.Update(float4x3::Identity());
        environment.AddToRenderCycle(camera, 0, -1);
        camera.Render();
        camera.DrawRenderList();
        camera.EndFrame();
        api.Present();
    }
};

// The sum of the channels of the frame just presented.
long Brightness()
{
    dxut::BmpImage shown;
    if (!dxut::ReadBackBuffer(shown))
        return 0;
    long sum = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const uint32_t c = shown.PixelRgb(x, y);
            sum += long((c >> 16) & 0xFF) + long((c >> 8) & 0xFF) + long(c & 0xFF);
        }
    return sum;
}

void RunFrames(benchmark::State& state, bool bFlare)
{
    EnvironmentBenchGraphics* pGraphics = EnvironmentBenchGraphics::Get();
    if (!pGraphics) {
        state.SkipWithError("no display");
        return;
    }
    FlareScene plain(false);
    plain.Frame(pGraphics->Api());
    const long nPlain = Brightness();
    std::unique_ptr<FlareScene> pFlared;
    FlareScene* pScene = &plain;
    if (bFlare) {
        pFlared = std::make_unique<FlareScene>(true);
        pFlared->Frame(pGraphics->Api());
        if (Brightness() <= nPlain) {
            state.SkipWithError("the flare drew nothing");
            return;
        }
        pScene = pFlared.get();
    }
    for (auto _ : state)
        pScene->Frame(pGraphics->Api());
}

void BM_FrameWithLensFlare(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameWithLensFlare)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutLensFlare(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameWithoutLensFlare)->Unit(benchmark::kMicrosecond);

} // namespace
