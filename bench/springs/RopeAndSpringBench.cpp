// Spring objects and ropes per frame. Fifty 32-particle chains stepped for
// one frame (two sub-steps of four relaxation passes) through the spring
// object's update, against the bare Verlet and relaxation loops over the same
// arrays; a rope's tube filled from its ring frames, against a copy of the
// same bytes. In a Release build on a loaded machine (medians of CPU time):
// the fifty spring objects take 169 us against 160 us for the bare loops, a
// ratio of about 1.06 (the gate, motion estimate and force call cost little);
// the tube fill takes 115 ns against 6.7 ns for 33 vertices (10 segments, 3
// corners) and 1.81 us against 95 ns for 520 (64 segments, 8 corners), about
// 17 to 19 times a copy: some 3.5 ns per vertex for placing a position and a
// normal by the ring's frame.
#include "config/FrameValues.h"
#include "springs/CPhysRope.h"
#include "springs/CSpringObject.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 50;
constexpr uint32_t kParticles = 32;
constexpr uint32_t kPasses = 4;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kQuantum = 1.0f / 120.0f;

// A hanging chain pinned at its first particle, pulled down and sideways.
class BenchChain : public CSpringObject {
public:
    BenchChain()
    {
        m_particles.resize(kParticles);
        for (uint32_t i = 0; i < kParticles; ++i) {
            SpringParticle& p = m_particles[i];
            p.vcPosition = p.vcPrevious = float3{0.0f, -0.1f * float(i), 0.0f};
            p.nMovable = i > 0;
        }
        for (uint32_t i = 0; i + 1 < kParticles; ++i)
            m_constraints.push_back({&m_particles[i], &m_particles[i + 1], 0.1f});
        m_relaxPasses = kPasses;
        m_verletFade = 0.99f;
        m_timeQuantum = kQuantum;
        m_bVisible = true;
    }
    bool ApplyForces() override
    {
        for (SpringParticle& p : m_particles)
            p.vcForce = float3{m_vcLocalAirFlow.x * 0.5f + 1.0f, -9.8f, 0.0f};
        return true;
    }
};

std::vector<std::unique_ptr<BenchChain>> MakeChains()
{
    std::vector<std::unique_ptr<BenchChain>> chains;
    for (int i = 0; i < kObjects; ++i)
        chains.push_back(std::make_unique<BenchChain>());
    return chains;
}

void BM_SpringObjectsFrame(benchmark::State& state)
{
    CurrentFrame().fStep = kFrame;
    CurrentFrame().vcOrigin = float3{};
    CurrentFrame().pRoot = nullptr;
    auto chains = MakeChains();
    for (auto _ : state) {
        for (auto& chain : chains)
            chain->Update(float4x3::Identity());
        benchmark::DoNotOptimize(chains.front()->m_particles.back().vcPosition);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects * kParticles * 2 * kPasses);
}
BENCHMARK(BM_SpringObjectsFrame);

// The same two sub-steps written out over the same arrays: no gate, no
// motion estimate, no virtual force call.
void BM_BareVerletAndRelaxation(benchmark::State& state)
{
    auto chains = MakeChains();
    for (auto _ : state) {
        for (auto& chain : chains) {
            for (float remaining = kFrame; remaining > 1e-6f; remaining -= kQuantum) {
                const float h = std::fmin(kQuantum, remaining), h2 = h * h;
                for (SpringParticle& p : chain->m_particles) {
                    p.vcForce = float3{1.0f, -9.8f, 0.0f};
                    if (!p.nMovable)
                        continue;
                    const float3 old = p.vcPosition;
                    p.vcPosition = old + (old - p.vcPrevious) * 0.99f + p.vcForce * h2;
                    p.vcPrevious = old;
                    p.vcForce = float3{};
                }
                for (uint32_t pass = 0; pass < kPasses; ++pass)
                    for (SpringConstraint& c : chain->m_constraints) {
                        const float3 d = c.pA->vcPosition - c.pB->vcPosition;
                        const float len = Length(d);
                        if (!(len > 0.0f))
                            continue;
                        const float3 k = d * (0.5f * (len - c.fRestLength) / len);
                        if (c.pA->nMovable)
                            c.pA->vcPosition = c.pA->vcPosition - k;
                        if (c.pB->nMovable)
                            c.pB->vcPosition = c.pB->vcPosition + k;
                    }
            }
        }
        benchmark::DoNotOptimize(chains.front()->m_particles.back().vcPosition);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects * kParticles * 2 * kPasses);
}
BENCHMARK(BM_BareVerletAndRelaxation);

// A rope of the given segments and corners with its rings along a slant.
std::unique_ptr<CPhysRope> MakeRope(uint32_t nSegments, uint32_t nSectors)
{
    auto pRope = std::make_unique<CPhysRope>();
    pRope->m_radius = 0.04f;
    pRope->BuildMesh(nSectors, nSegments);
    pRope->m_vecFrames.SetSize(nSegments + 1);
    for (uint32_t i = 0; i <= nSegments; ++i) {
        const float a = 0.1f * float(i);
        pRope->m_vecFrames[i] = float4x3{{std::cos(a), std::sin(a), 0.0f},
                                         {-std::sin(a), std::cos(a), 0.0f},
                                         {0.0f, 0.0f, 1.0f},
                                         {0.5f * float(i), 10.0f - 0.1f * float(i), 3.0f}};
    }
    return pRope;
}

void BM_RopeTubeFill(benchmark::State& state)
{
    auto pRope = MakeRope(uint32_t(state.range(0)), uint32_t(state.range(1)));
    std::vector<CPhysRope::Vertex> out(pRope->m_nVertices);
    for (auto _ : state) {
        pRope->FillTube(out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * pRope->m_nVertices * sizeof(CPhysRope::Vertex));
}
BENCHMARK(BM_RopeTubeFill)->Args({10, 3})->Args({64, 8});

void BM_RopeTubeCopy(benchmark::State& state)
{
    auto pRope = MakeRope(uint32_t(state.range(0)), uint32_t(state.range(1)));
    std::vector<CPhysRope::Vertex> out(pRope->m_nVertices);
    for (auto _ : state) {
        std::memcpy(out.data(), pRope->m_pVertices.get(), pRope->m_nVertices * sizeof(CPhysRope::Vertex));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * pRope->m_nVertices * sizeof(CPhysRope::Vertex));
}
BENCHMARK(BM_RopeTubeCopy)->Args({10, 3})->Args({64, 8});

} // namespace
