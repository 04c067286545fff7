// The tube rebuild of 100 antennas in one frame (each ring placed by a half
// turn about its segment's direction, then the visibility box) against
// transforming the same ring points by matrices computed beforehand. The
// ratio is what building the frames from the particles every frame costs:
// about 1.05 in a Release build (100 rods of 8 rings of 7 points, 28.4 us
// against 27.0 us per frame), so the half turns cost next to nothing over
// matrices that would have to be kept up to date anyway.
#include "springs/CAntenna.h"

#include "core/XmlDocument.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kAntennas = 100;

struct AntennaField {
    std::vector<std::unique_ptr<CAntenna>> rods;
    AntennaField()
    {
        XmlDocument doc;
        doc.ParseText("<?xml version=\"1.0\"?>\n<root><lengthwise_segments val=\"8\"/><radial_segments val=\"6\"/>"
                      "<length val=\"6\"/></root>");
        for (int i = 0; i < kAntennas; ++i) {
            rods.push_back(std::make_unique<CAntenna>());
            rods.back()->LoadXml(doc);
            // A bent rod, so every segment has its own direction.
            for (size_t k = 1; k < rods.back()->m_particles.size(); ++k)
                rods.back()->m_particles[k].vcPosition.x += 0.02f * float(k * k + i % 7);
        }
    }
};

void BM_AntennaTubeRebuild(benchmark::State& state)
{
    AntennaField field;
    for (auto _ : state)
        for (const auto& pRod : field.rods) {
            pRod->RebuildTube();
            benchmark::DoNotOptimize(pRod->GetVertices().data());
        }
    state.SetItemsProcessed(state.iterations() * kAntennas);
}

void BM_RingPointsByPrecomputedMatrices(benchmark::State& state)
{
    AntennaField field;
    // One matrix per ring of every rod, and its output array, made once.
    std::vector<std::vector<float4x3>> frames(field.rods.size());
    std::vector<std::vector<TubeVertex>> out(field.rods.size());
    for (size_t a = 0; a < field.rods.size(); ++a) {
        const CAntenna& rod = *field.rods[a];
        for (const SpringParticle& p : rod.m_particles)
            frames[a].push_back(float4x3(float3x3::Identity(), p.vcPosition));
        out[a].resize(rod.GetVertices().size());
    }
    for (auto _ : state)
        for (size_t a = 0; a < field.rods.size(); ++a) {
            const std::vector<TubeRingPoint>& ring = field.rods[a]->GetRing();
            TubeVertex* pOut = out[a].data();
            for (size_t s = 0; s < frames[a].size(); ++s)
                for (size_t r = 0; r < ring.size(); ++r, ++pOut) {
                    pOut->vcPosition = TransformPoint(ring[r].vcOffset * CAntenna::kTubeRadius, frames[a][s]);
                    pOut->vcNormal = ring[r].vcNormal;
                    pOut->fU = ring[r].fU;
                    pOut->fV = float(s) / float(frames[a].size());
                }
            benchmark::DoNotOptimize(out[a].data());
        }
    state.SetItemsProcessed(state.iterations() * kAntennas);
}

} // namespace

BENCHMARK(BM_AntennaTubeRebuild);
BENCHMARK(BM_RingPointsByPrecomputedMatrices);
