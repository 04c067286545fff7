// A frame of island forest at 1024 x 768: both shipped tree kinds, each a
// layer of the trees a camera sees over a 2 km field (written by the
// islands' own update, drawn in one instanced draw of impostor quads),
// with the two impostor passes that draw each kind's branch as the camera
// sees it into its 128 x 128 picture first, against the same frame whose
// impostor pictures stay as they were. Every frame waits for the device to
// finish, so the drawing is paid for. The ratio is what the impostor passes
// add to a frame of trees.
//
// Measured (optimised build, loaded machine at load 24, Mesa software GL
// under Xvfb, 24 388 trees, three repetitions): about 1.0x in wall time
// (133 ms against 132 ms, within the 10 % spread) and about 1.1x in CPU
// time (11.0 ms against 10.0 ms): two 128 x 128 branch pictures are little
// beside filling a 1024 x 768 frame with the trees' quads.
#include "config/FrameValues.h"
#include "environment/IslandTrees.h"
#include "environment/TreeField.h"
#include "environment/TreeImpostor.h"
#include "environment/TreeLayerDraw.h"
#include "render/CAPID3D.h"
#include "render/RenderTargetSet.h"
#include "view/CCamera.h"
#include "view/TargetParams.h"

#include "../view/BenchGraphics.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
constexpr uint32_t kColourFormat = 21;

// A camera 60 m above the middle of a planted 2 km field, looking across it.
struct TreeFrame {
    TreeFrame()
    {
        RefPtr<API3DBaseTexture> pColour;
        g_pAPI3D->CreateTextureDesc(pColour, MakeTargetParams(kWidth, kHeight, kColourFormat));
        camera.SetRenderTargets(RenderTargetSet(pColour, true, -1));
        camera.SetProjection(0.8f, float(kWidth) / float(kHeight), 1.0f, 3000.0f);
        camera.SetLookAt({1000, 60, 1000}, {1000, 0, 1600}, {0, 1, 0});
        camera.SetOrigin(float3());
        CurrentFrame().pCamera = &camera;
        map.a = map.e = 1.0f / 2000.0f;
        map.vcUEdge = float2(2000.0f, 0.0f);
        map.vcVEdge = float2(0.0f, 2000.0f);
        pField = std::make_unique<TreeField>(20.0f, &map);
        std::vector<uint8_t> bgra(100 * 100 * 4, 255);
        pField->Plant(bgra.data(), 100, [](float, float) { return 0.0f; });
        for (int n = 0; n < TreeField::kLayers; ++n) {
            layers[n] = std::make_unique<TreeLayerDraw>();
            layers[n]->Init(IslandTrees::kBranchFiles[n], "");
            const uint32_t nTrees = IslandTrees::CollectVisible(*pField, n, *layers[n], camera, 0, 100, 0, 100);
            layers[n]->UploadInstances(nTrees);
            nTotal += nTrees;
        }
    }
    ~TreeFrame() { CurrentFrame().pCamera = nullptr; }

    bool Ready() const
    {
        for (const auto& pLayer : layers)
            if (!pLayer->GetImpostor() || !pLayer->GetImpostor()->HasPass() || pLayer->GetInstanceCount() == 0)
                return false;
        return true;
    }

    void Run(bool bImpostors)
    {
        for (const auto& pLayer : layers) {
            if (bImpostors)
                pLayer->GetImpostor()->RenderImpostor(camera);
            pLayer->AddToRenderCycle(camera, 1, 0);
        }
        camera.Render();
        camera.DrawRenderList();
        camera.EndFrame();
        glFinish();
    }

    CCamera camera{1};
    IslandVegetationMap map;
    std::unique_ptr<TreeField> pField;
    std::array<std::unique_ptr<TreeLayerDraw>, TreeField::kLayers> layers;
    uint32_t nTotal = 0;
};

void RunTreeFrames(benchmark::State& state, bool bImpostors)
{
    if (!BenchGraphics::Get() || !g_pAPI3D) {
        state.SkipWithError("no display");
        return;
    }
    TreeFrame frame;
    if (!frame.Ready()) {
        state.SkipWithError("the tree layers did not start");
        return;
    }
    frame.Run(true);
    for (auto _ : state)
        frame.Run(bImpostors);
    state.counters["trees"] = double(frame.nTotal);
}

void BM_TreeFrameWithImpostorPasses(benchmark::State& state) { RunTreeFrames(state, true); }
BENCHMARK(BM_TreeFrameWithImpostorPasses)->Unit(benchmark::kMillisecond);

void BM_TreeFrameWithoutImpostorPasses(benchmark::State& state) { RunTreeFrames(state, false); }
BENCHMARK(BM_TreeFrameWithoutImpostorPasses)->Unit(benchmark::kMillisecond);

} // namespace
