// Height queries of the water against the plainest code that answers the
// same: a two-frame byte lookup inlined in the loop, and local waves from a
// std::vector of drops.
#include "water/DropHeightMap.h"
#include "water/HeightSequence.h"
#include "water/WaterHeightView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Times height queries on made-up data, each kind beside a hand-written loop, and then the
// building of a snapshot with its nearby wave sources. The builders below supply the sequence, the
// view and the drop map. A view and its drops hold only pointers to the sequence and the map, so
// each benchmark keeps those as locals declared ahead of the view. Phase, snapshot and sources are
// prepared before the timed loop, except in the last benchmark, where the latter two are the work
// measured.
constexpr uint32_t kSize = 256;
constexpr int kPoints = 1000000;

HeightSequence MakeSequence()
{
    HeightSequence seq;
    seq.dwWidth = seq.dwHeight = kSize;
    for (uint32_t f = 0; f < 16; ++f) {
        ARRAY<int8_t>& frame = *seq.aFrames.AddNew();
        frame.SetSize(kSize * kSize * 3);
        // The mask keeps each byte within 0 to 127, so no height is negative, and the 13 per frame
        // makes neighbouring frames differ: byte 17 of frame 1 is 119 + 13 = 132, stored as 4.
        for (uint32_t i = 0; i < kSize * kSize * 3; ++i)
            frame[i] = int8_t((i * 7 + f * 13) & 0x7F);
    }
    return seq;
}

WaterHeightView MakeView(const HeightSequence& seq)
{
    WaterHeightView view;
    view.pSequence = &seq;
    view.bInitialized = true;
    view.fOuterHalfSize = 1000.0f;
    view.fFadeFactor = 1.0f / 400.0f;
    return view;
}

DropHeightMap MakeDropMap()
{
    DropHeightMap map;
    map.dwWidth = 64;
    map.dwHeight = 32;
    map.aCells.SetSize(64 * 32 * 3);
    // A row is 192 bytes, three full runs of 0 to 63, so all 32 rows hold the same values and only
    // the column changes a sample.
    for (uint32_t i = 0; i < map.aCells.GetSize(); ++i)
        map.aCells[i] = int8_t(i & 0x3F);
    return map;
}

float PointCoord(int i)
{
    return float((i * 7919) % 1600) * 0.37f - 300.0f;
}

void BM_GetWaterHeight(benchmark::State& state)
{
    const HeightSequence seq = MakeSequence();
    const WaterHeightView view = MakeView(seq);
    HeightBlend blend;
    SetHeightPhase(blend, seq, 0.3, 1.0f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i)
            sum += view.GetWaterHeight(blend, PointCoord(i), PointCoord(i + 1));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The same cells read straight from two frames, no square, no fade.
void BM_InlinedTwoFrameLookup(benchmark::State& state)
{
    const HeightSequence seq = MakeSequence();
    // These raw pointers stay valid because the sequence is const and outlives the loop.
    const int8_t* a = seq.aFrames[4].GetData();
    const int8_t* b = seq.aFrames[5].GetData();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i) {
            // Four cells make a unit, and the mask wraps negative cells too, which works only
            // while kSize is a power of two: x = -300 gives cell -1200, which wraps to 80.
            const uint32_t ix = uint32_t(int32_t(PointCoord(i) * 4.0f)) & (kSize - 1);
            const uint32_t iz = uint32_t(int32_t(PointCoord(i + 1) * 4.0f)) & (kSize - 1);
            // Rows of three-byte cells, of which the third byte is read. The largest index, 65535
            // * 3 + 2, is the last byte of a frame.
            const size_t c = (size_t(iz) * kSize + ix) * 3 + 2;
            sum += a[c] * 0.004f + b[c] * 0.003f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// 50 effects of 3 drops around the queried points.
void FillDrops(WaterHeightView& view, const DropHeightMap& map)
{
    for (int e = 0; e < 50; ++e)
        for (int d = 0; d < 3; ++d) {
            WaterDrop drop;
            // A lattice of ten by five places, 30 units apart: effect 37 stands at x = 60, z = 15.
            // The three drops of an effect share one place, so their waves overlap fully.
            drop.vcPos = float2(float(e % 10) * 30.0f - 150.0f, float(e / 10) * 30.0f - 75.0f);
            drop.fScaleX = drop.fScaleY = 1.0f;
            drop.fDuration = 10.0f;
            drop.fIntDuration = 1.0f;
            drop.fAmplitude = 0.5f;
            drop.fmSize.AddKey(0.0f, 20.0f);
            drop.pMap = &map;
            view.aDrops.Add(drop);
        }
}

void BM_HeightWithWaves(benchmark::State& state)
{
    const HeightSequence seq = MakeSequence();
    const DropHeightMap map = MakeDropMap();
    WaterHeightView view = MakeView(seq);
    FillDrops(view, map);
    HeightSnapshot snapshot;
    // The snapshot is made first, since the sources are then collected into that same object.
    view.MakeHeightSnapshot(snapshot, 5.0f);
    view.CollectWaveSources(snapshot, 0.01f, 0.9f);
    const int n = kPoints / 10;
    for (auto _ : state) {
        float sum = 0.0f;
        // Halving and quartering fit the points to the lattice of drops: x runs from -150 to about
        // 146 and z from -75 to about 73.
        for (int i = 0; i < n; ++i)
            sum += view.GetWaterHeightWithWaves(snapshot, PointCoord(i) * 0.5f, PointCoord(i + 1) * 0.25f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

struct PlainDrop {
    float x, z, radius, amplitude;
};

void BM_WavesOverVector(benchmark::State& state)
{
    const DropHeightMap map = MakeDropMap();
    std::vector<PlainDrop> drops;
    // The same places as in FillDrops, three entries each: entry 112 belongs to effect 37 and
    // gives x = 60, z = 15 again.
    for (int e = 0; e < 150; ++e)
        drops.push_back({float(e / 3 % 10) * 30.0f - 150.0f, float(e / 30) * 30.0f - 75.0f, 20.0f, 0.5f});
    const int n = kPoints / 10;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float x = PointCoord(i) * 0.5f, z = PointCoord(i + 1) * 0.25f;
            for (const PlainDrop& d : drops) {
                const float d2 = (x - d.x) * (x - d.x) + (z - d.z) * (z - d.z);
                // Comparing squares spares the root for drops out of reach, and keeps the distance
                // ratio passed to the map at 1 or below.
                if (d2 <= d.radius * d.radius)
                    sum += d.amplitude * SampleDropHeightMap(map, 0.5f, std::sqrt(d2) / d.radius).fHeight;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// What the buoyancy code does once a step for 30 floating bodies.
void BM_SnapshotAndSourcesNear30Bodies(benchmark::State& state)
{
    const HeightSequence seq = MakeSequence();
    const DropHeightMap map = MakeDropMap();
    WaterHeightView view = MakeView(seq);
    FillDrops(view, map);
    std::vector<WaveQueryCircle> circles;
    for (int b = 0; b < 30; ++b)
        circles.emplace_back(float(b * 11 - 150), 0.0f, float(b * 5 - 70), 15.0f);
    HeightSnapshot snapshot;
    float t = 0.0f;
    for (auto _ : state) {
        view.MakeHeightSnapshot(snapshot, t);
        view.CollectWaveSourcesNear(snapshot, 0.001f, 0.99f, circles.data(), uint32_t(circles.size()));
        benchmark::DoNotOptimize(snapshot.aWaveSources.GetData());
        t += 0.016f;
        // Time starts again past 9, which keeps it below the fDuration of 10 that FillDrops gives
        // each drop.
        if (t > 9.0f)
            t = 0.0f;
    }
}

// Benchmarks run in the order of registration, so each query is reported right before its plain
// counterpart.
BENCHMARK(BM_GetWaterHeight);
BENCHMARK(BM_InlinedTwoFrameLookup);
BENCHMARK(BM_HeightWithWaves);
BENCHMARK(BM_WavesOverVector);
BENCHMARK(BM_SnapshotAndSourcesNear30Bodies);

} // namespace
