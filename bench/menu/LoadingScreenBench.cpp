// A stand-in mission load on the main thread (400 textures of 64 x 64 made
// from their texels and freed, with the CPU work of filling them), alone and
// while the loader thread draws the loading screen about every 200 ms. The
// ratio is what the loader costs a load: its passes, and the GL context
// moving with the device lock on each device call of the main thread (the
// third run switches the context without any loader, to tell the two apart).
// Measured (Release, Xvfb, llvmpipe, medians of 3 on busy shared cores):
// 12.5 ms alone, 23.3 ms with the loader (28 passes in the run, about five a
// second), 22.9 ms with the switching alone: about 1.9x, nearly all of it
// the two context switches (some 25 us) of every device call. A real load
// spends most of its time off the device (files, decoding, parsing), where
// the loader costs nothing.
// Needs a display (run under Xvfb) and the built game data.
#include "BenchGraphics.h"

#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "menu/LoadingScreen.h"
#include "platform/gpu/Formats.h"
#include "platform/window/ContextHandoff.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kTextures = 400;
constexpr uint32_t kSide = 64;

void LoadStandIn(std::vector<uint8_t>& texels)
{
    for (int i = 0; i < kTextures; ++i) {
        for (size_t t = 0; t < texels.size(); ++t)
            texels[t] = uint8_t((t * 7 + size_t(i)) & 0xFF);
        TextureInitialData init{texels.data(), kSide * 4, 0};
        TextureLoadParams params;
        params.Width = params.Height = int32_t(kSide);
        params.MipLevels = 1;
        params.Format = gpu::FMT_A8R8G8B8;
        params.InitialData = &init;
        RefPtr<API3DBaseTexture> texture;
        g_pAPI3D->CreateTextureDesc(texture, params);
        benchmark::DoNotOptimize(texture.Get());
    }
}

// 0: the load alone; 1: while the loader thread draws; 2: the context
// handed over on every device call with no loader (the switching alone).
void BM_MissionLoadStandIn(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    const int64_t mode = state.range(0);
    RefPtr<Gui::LoadingScreen> screen = Gui::LoadingScreen::create();
    Gui::Renderer renderer(g_pAPI3D);
    int passes = 0;
    Gui::LoadingScreen::setPass([&] {
        renderer.beginFrame();
        screen->render(renderer);
        renderer.flush();
        g_pAPI3D->Present();
        ++passes;
    });
    std::vector<uint8_t> texels(size_t(kSide) * kSide * 4);
    LoadStandIn(texels); // the driver's first uploads are not timed
    if (mode == 1) {
        Gui::LoadingScreen::StartLoadingScreenThread(*screen);
    } else if (mode == 2) {
        g_pAPI3D->SetLockEnabled(true);
        dxut::BeginContextHandoff();
    }
    for (auto _ : state)
        LoadStandIn(texels);
    if (mode == 1) {
        Gui::LoadingScreen::StopLoadingScreenThread(*screen);
    } else if (mode == 2) {
        dxut::EndContextHandoff();
        g_pAPI3D->SetLockEnabled(false);
    }
    Gui::LoadingScreen::setPass({});
    state.counters["passes"] = double(passes);
}
BENCHMARK(BM_MissionLoadStandIn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
