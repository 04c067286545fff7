// (1) The projected sea's work for one camera: the projector, then 2000 wake
// quads cut into grid patches, against a plain rasteriser that maps the same
// quads to the grid and tests every cell of their bounding boxes at its
// centre. The patches' own allocations (one record per patch) are counted.
// (2) Loading a 16-frame texture sequence through the texture cache against
// reading and decoding the same 16 files directly.
// Measured (optimised build, loaded machine): the projector and 2000 quads
// 717 us against 260 us for the plain rasteriser, about 2.8x, for clipping
// to the sea's quadrilateral, exact row spans and one heap record per patch
// (1468 patches, 1468 allocations per camera: nothing else allocates); the
// sequence 8.7 ms against 7.0 ms, about 1.24x, for the cache and the upload.
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "render/TextureLoadParams.h"
#include "view/CCamera.h"
#include "water/Sea3Properties.h"
#include "water/SeaGridSurface.h"
#include "water/SeaGridValues.h"
#include "water/SeaPatch.h"
#include "water/SeaPatchIndexPool.h"
#include "water/SeaProjector.h"
#include "water/TextureSequence.h"

#include "../view/BenchGraphics.h"
#if KORVANE_BENCH_ALLOCATIONS
#include "AllocationCounter.h"
#endif

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kGrid = 127;
constexpr int kQuads = 2000;
constexpr int kFrames = 16;

class BenchSea : public SeaGridSurface {
public:
    bool Init() override { return true; }
    void ReleaseResources() override {}
    const SeaProperties& GetSeaProperties() const override { return m_props; }
    SeaPatchIndexPool* GetPatchIndexPool() override { return &pool; }
    SeaPatchIndexPool pool;

private:
    Sea3Properties m_props;
};

struct Scene {
    CCamera camera{1};
    BenchSea sea;
    std::vector<std::array<float2, 4>> quads;

    Scene()
    {
        camera.SetProjection(0.8f, 1.6f, 0.5f, 8000.0f);
        camera.SetLookAt({0, 30, 0}, {0, 0, 120}, {0, 1, 0});
        camera.SetOrigin(float3());
        PublishSeaGrid(kGrid, kGrid);
        SetCurrentSea3(&sea);
        sea.pool.SetSize(24 * kGrid * kGrid);
        // Wake pieces of 4 to 40 units, turned every way, ahead of the camera.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> x(-600.0f, 600.0f), z(20.0f, 1500.0f), a(0.0f, 6.28f),
            s(2.0f, 20.0f);
        for (int i = 0; i < kQuads; ++i) {
            const float2 c(x(rng), z(rng));
            const float angle = a(rng), len = s(rng), wid = s(rng) * 0.5f;
            const float2 f(std::cos(angle), std::sin(angle)), side(-f.y, f.x);
            quads.push_back({c - f * len - side * wid, c + f * len - side * wid, c + f * len + side * wid,
                             c - f * len + side * wid});
        }
    }
    ~Scene()
    {
        SetCurrentSea3(nullptr);
        ClearSeaGrid();
    }
};

Scene& TheScene()
{
    static Scene s_scene;
    return s_scene;
}

void BM_ProjectorAndPolygonPatches(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<std::unique_ptr<SEA_PATCH>> patches;
    patches.reserve(kQuads);
    int64_t nAllocations = 0, nPasses = 0;
    for (auto _ : state) {
        scene.sea.pool.Reset();
        patches.clear();
#if KORVANE_BENCH_ALLOCATIONS
        testsupport::AllocationWindow window;
#endif
        if (!UpdateSeaProjector(scene.camera, 1.0f, 0.5f))
            state.SkipWithError("no sea seen");
        for (const auto& q : scene.quads)
            if (auto p = BuildPolygonPatch(q.data(), 4))
                patches.push_back(std::move(p));
#if KORVANE_BENCH_ALLOCATIONS
        nAllocations += window.Stop();
#endif
        ++nPasses;
        benchmark::DoNotOptimize(patches.data());
    }
    state.counters["patches"] = double(patches.size());
#if KORVANE_BENCH_ALLOCATIONS
    state.counters["allocations_per_camera"] = double(nAllocations) / double(nPasses ? nPasses : 1);
#endif
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_ProjectorAndPolygonPatches)->Unit(benchmark::kMicrosecond);

// The reference: each quad's corners to the grid, then every cell of the
// bounding box whose centre lies in the quad, written as the same indices.
void BM_PlainRasteriser(benchmark::State& state)
{
    Scene& scene = TheScene();
    UpdateSeaProjector(scene.camera, 1.0f, 0.5f);
    std::vector<uint16_t> indices(6u * kGrid * kGrid * 8);
    for (auto _ : state) {
        size_t n = 0;
        for (const auto& q : scene.quads) {
            std::array<float2, 4> g;
            float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
            for (int i = 0; i < 4; ++i) {
                const float2 uq = SeaPlaneToQuad(q[size_t(i)]);
                g[size_t(i)] = {uq.x * kGrid, SeaQuadToRow(uq.y) * kGrid};
                u0 = std::min(u0, uq.x), u1 = std::max(u1, uq.x);
                v0 = std::min(v0, g[size_t(i)].y / kGrid), v1 = std::max(v1, g[size_t(i)].y / kGrid);
            }
            const int c0 = std::max(0, int(std::floor(u0 * kGrid))), c1 = std::min(int(kGrid), int(std::ceil(u1 * kGrid)));
            const int r0 = std::max(0, int(std::floor(v0 * kGrid))), r1 = std::min(int(kGrid), int(std::ceil(v1 * kGrid)));
            for (int r = r0; r < r1; ++r)
                for (int c = c0; c < c1; ++c) {
                    const float2 p(c + 0.5f, r + 0.5f);
                    int inside = 0;
                    for (int i = 0; i < 4; ++i) {
                        const float2 a = g[size_t(i)], e = g[size_t((i + 1) % 4)] - a;
                        inside += e.x * (p.y - a.y) - e.y * (p.x - a.x) >= 0.0f ? 1 : -1;
                    }
                    if ((inside == 4 || inside == -4) && n + 6 <= indices.size()) {
                        const uint16_t d = uint16_t(r * (kGrid + 1) + c);
                        const uint16_t cell[6] = {uint16_t(d + 1), d, uint16_t(d + kGrid + 1), uint16_t(d + kGrid + 1),
                                                  uint16_t(d + kGrid + 2), uint16_t(d + 1)};
                        std::copy(std::begin(cell), std::end(cell), indices.begin() + ptrdiff_t(n));
                        n += 6;
                    }
                }
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_PlainRasteriser)->Unit(benchmark::kMicrosecond);

// Sixteen 256 x 256 frames in a temporary folder, written once.
const std::string& SequenceFolder()
{
    static const std::string s_folder = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "korvane-bench-sequence";
        std::filesystem::create_directories(dir);
        gpu::Image image;
        image.info.width = image.info.height = 256;
        image.info.format = gpu::FMT_A8R8G8B8;
        if (image.Allocate())
            for (int f = 0; f < kFrames; ++f) {
                std::fill(image.Level(0, 0), image.Level(0, 0) + 256 * 256 * 4, uint8_t(f * 15));
                char name[32];
                std::snprintf(name, sizeof name, "/h%02d.dds", f);
                gpu::WriteDds(dir.string() + name, image);
            }
        return dir.string();
    }();
    return s_folder;
}

void BM_TextureSequenceLoad(benchmark::State& state)
{
    BenchGraphics* pGraphics = BenchGraphics::Get();
    if (!pGraphics || !g_pAPI3D) {
        state.SkipWithError("no display");
        return;
    }
    const StringA sPattern((SequenceFolder() + "/h%02d.dds").c_str());
    for (auto _ : state) {
        TEXTURE_SEQUENCE seq;
        if (LoadTextureSequence(seq, 1.0f, sPattern, TextureLoadParams()) != kFrames)
            state.SkipWithError("frames missing");
        seq.aFrames.SetSize(0);
        // Every pass loads from the files, not from the cache.
        g_pAPI3D->PurgeUnusedTextures();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_TextureSequenceLoad)->Unit(benchmark::kMillisecond);

void BM_RawReadAndDecode(benchmark::State& state)
{
    const std::string& folder = SequenceFolder();
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "/h%02d.dds", f);
            std::ifstream file(folder + name, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            gpu::Image image;
            if (!gpu::ReadDds(bytes.data(), bytes.size(), image))
                state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(image.Level(0, 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RawReadAndDecode)->Unit(benchmark::kMillisecond);

} // namespace
