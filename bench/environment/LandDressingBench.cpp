// The land dressing's costly once-per-land steps against fair references:
// - item generation over 16 x 16 patches of 30 x 30 cells with a white map
//   (one item of a 12-vertex mesh per cell), against writing the same
//   number of transformed vertices in a plain loop;
// - reading the ".itm" bytes of that set, against copying the same bytes
//   with a raw fread of the file;
// - the surf's harmonic grid of 64 frames over 256 x 256 points, against a
//   naive loop that evaluates cos and sin for every frame, point and order.
// Measured (optimised build, busy machine, one run each): generation about
// 2.5x the plain vertex loop (1.47 s against 0.59 s); the ".itm" load about
// 0.8x the raw fread of the same file (0.39 s against 0.48 s); the harmonic
// grid about 0.5x the naive loop (12.6 ms against 25 ms).
#include "environment/LandItem.h"
#include "environment/LandSurfState.h"
#include "water/HeightSequence.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

LandItemMesh Box()
{
    LandItemMesh mesh;
    mesh.box = AABB({-1, 0, -1}, {1, 2, 1});
    LandItemMesh::Level level;
    for (int i = 0; i < 12; ++i) {
        level.aPositions.push_back(float3(float(i % 2), float(i % 3), float(i % 5) * 0.2f));
        level.aTexCoords.push_back(float2(0.5f, 0.5f));
    }
    for (uint32_t i = 0; i < 30; ++i)
        level.aIndices.push_back(i % 12);
    mesh.aLevels.push_back(level);
    return mesh;
}

LandItemSources Sources()
{
    LandItemSources sources;
    sources.aMeshes.push_back(Box());
    LandItemMap white;
    white.dwWidth = white.dwHeight = 16;
    white.aBytes.assign(256, 255);
    sources.aProbability.push_back(white);
    sources.colourRed = white;
    sources.landBox = AABB({0, 0, 0}, {4800, 10, 4800});
    sources.bHasLand = true;
    sources.fnSurface = [](float x, float z, float3& n, float& h) {
        n = float3(0, 1, 0);
        h = 10.0f + 0.001f * (x + z);
    };
    return sources;
}

void Describe(CLandItem& items)
{
    CLandItem::LANDITEM& kind = *items.land_items.AddNew();
    kind.prob_factor = 1.0f;
    kind.max_angle = 90.0f;
    kind.rotate = 1;
}

void BM_ItemGeneration(benchmark::State& state)
{
    const LandItemSources sources = Sources();
    for (auto _ : state) {
        CLandItem items;
        Describe(items);
        items.Generate(sources);
        benchmark::DoNotOptimize(items.GetItemCount());
    }
}
BENCHMARK(BM_ItemGeneration)->Unit(benchmark::kMillisecond);

void BM_ItemGenerationReference(benchmark::State& state)
{
    const LandItemMesh mesh = Box();
    const size_t nItems = 16 * 16 * 30 * 30;
    std::vector<LandItemVertex> out;
    for (auto _ : state) {
        out.clear();
        out.reserve(nItems * 12);
        for (size_t i = 0; i < nItems; ++i)
            for (const float3& p : mesh.aLevels[0].aPositions) {
                LandItemVertex& v = out.emplace_back();
                v.vcPosition = p * 1.1f + float3(float(i), 10.0f, float(i));
            }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ItemGenerationReference)->Unit(benchmark::kMillisecond);

struct CacheFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "korvane_bench_items.itm";
    std::vector<uint8_t> bytes;
    CacheFile()
    {
        CLandItem items;
        Describe(items);
        items.Generate(Sources());
        bytes = items.EncodeItemCache();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~CacheFile() { std::filesystem::remove(path); }
};

void BM_ItemCacheLoad(benchmark::State& state)
{
    CacheFile file;
    const StringA sPath(file.path.string().c_str());
    for (auto _ : state) {
        CLandItem items;
        benchmark::DoNotOptimize(items.LoadItemCache(sPath));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes.size()));
}
BENCHMARK(BM_ItemCacheLoad)->Unit(benchmark::kMillisecond);

void BM_ItemCacheRawRead(benchmark::State& state)
{
    CacheFile file;
    std::vector<uint8_t> buffer(file.bytes.size());
    for (auto _ : state) {
        FILE* pFile = std::fopen(file.path.string().c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), pFile));
        std::fclose(pFile);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes.size()));
}
BENCHMARK(BM_ItemCacheRawRead)->Unit(benchmark::kMillisecond);

HeightSequence Waves()
{
    HeightSequence seq;
    seq.dwWidth = seq.dwHeight = 256;
    for (uint32_t f = 0; f < 64; ++f) {
        ARRAY<int8_t>& frame = *seq.aFrames.AddNew();
        frame.SetSize(256 * 256 * 3);
        for (uint32_t i = 0; i < frame.GetSize(); ++i)
            frame[i] = int8_t((i * 7 + f * 13) & 0x7F);
    }
    return seq;
}

void BM_SurfHarmonics(benchmark::State& state)
{
    const HeightSequence seq = Waves();
    for (auto _ : state) {
        LandSurfState surf;
        LandSurfSource source;
        source.pSequence = &seq;
        // A path that cannot be read or written: the grid is computed every time.
        surf.Init(source, StringA(), StringA());
        benchmark::DoNotOptimize(surf.GetGrid().data());
    }
}
BENCHMARK(BM_SurfHarmonics)->Unit(benchmark::kMillisecond);

void BM_SurfHarmonicsNaive(benchmark::State& state)
{
    const HeightSequence seq = Waves();
    std::vector<float> grid(256 * 256 * 12);
    for (auto _ : state) {
        std::fill(grid.begin(), grid.end(), 0.0f);
        for (uint32_t f = 0; f < 64; ++f) {
            const float a = 6.2831855f * float(f) / 64.0f;
            for (uint32_t cell = 0; cell < 256 * 256; ++cell) {
                const float h = float(seq.aFrames[f][cell * 3 + 2]) / 128.0f;
                for (int k = 0; k < 6; ++k) {
                    grid[cell * 12 + k] += h * std::cos(float(k) * a) / 64.0f;
                    grid[cell * 12 + 6 + k] += h * std::sin(float(k + 1) * a) / 64.0f;
                }
            }
        }
        benchmark::DoNotOptimize(grid.data());
    }
}
BENCHMARK(BM_SurfHarmonicsNaive)->Unit(benchmark::kMillisecond);

} // namespace
