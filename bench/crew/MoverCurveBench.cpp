// A frame of 500 people walking curves on a deck: each mover steps its curve
// by forward differences and hands out its local and world matrices, against
// the plainest way to get the same places: evaluating each cubic directly at
// the parameter reached and facing along its derivative, with the same
// matrices built. The ratio movers / direct evaluation is what to watch:
// the stepping itself is cheaper, but each mover also lands a few curve
// steps, turns its height towards the target and fades its offset.
// Measured (optimised build, loaded machine): 70 us against 55 us, about
// 1.3x.
#include "crew/HUMAN_MOVER.h"

#include "config/FrameValues.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kPeople = 500;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpeed = 1.5f;

struct Curve {
    float2 p0, p1, t0, t1;
};

// Long curves across a big deck, so that few end during a run.
std::vector<Curve> MakeCurves()
{
    std::vector<Curve> curves;
    for (int i = 0; i < kPeople; ++i) {
        const float f = float(i);
        curves.push_back({{f * 0.1f, -40.0f}, {f * 0.1f + 5.0f, 40.0f}, {0.0f, 60.0f}, {10.0f, 60.0f}});
    }
    return curves;
}

void StartWalk(HUMAN_MOVER& mover, const Curve& c)
{
    mover.SetPosition({c.p0.x, 0.0f, c.p0.y});
    mover.m_fSpeed = kSpeed;
    mover.MoveCurved({c.p1.x, 0.0f, c.p1.y}, c.t0, c.t1);
}

void AdvanceClock()
{
    FrameValues& frame = CurrentFrame();
    frame.fPrevGameTime = frame.fGameTime;
    frame.fGameTime += kFrame;
}

void BM_MoverCurves(benchmark::State& state)
{
    const std::vector<Curve> curves = MakeCurves();
    std::vector<HUMAN_MOVER> movers(kPeople);
    for (int i = 0; i < kPeople; ++i)
        StartWalk(movers[size_t(i)], curves[size_t(i)]);
    std::vector<float4x3> locals(kPeople), worlds(kPeople);
    const float4x3 mxDeck(MatrixRotationY3x3(0.3f), {100.0f, 2.0f, 50.0f});
    CurrentFrame().fGameTime = 1.0f;
    for (auto _ : state) {
        AdvanceClock();
        for (size_t i = 0; i < movers.size(); ++i) {
            HUMAN_MOVER& mover = movers[i];
            if (mover.m_bArrived)
                StartWalk(mover, curves[i]);
            mover.UpdateMover(mxDeck, locals[i], worlds[i]);
        }
        benchmark::DoNotOptimize(worlds.data());
    }
    state.counters["people"] = kPeople;
}
BENCHMARK(BM_MoverCurves)->Unit(benchmark::kMicrosecond);

float2 Hermite(const Curve& c, float t, float2& vcTangent)
{
    const float2 a = c.t1 + c.t0 + c.p0 * 2.0f - c.p1 * 2.0f;
    const float2 b = c.p0 * -3.0f + c.p1 * 3.0f - c.t0 * 2.0f - c.t1;
    vcTangent = a * (3.0f * t * t) + b * (2.0f * t) + c.t0;
    return a * (t * t * t) + b * (t * t) + c.t0 * t + c.p0;
}

void BM_DirectHermite(benchmark::State& state)
{
    const std::vector<Curve> curves = MakeCurves();
    // The parameter moved on by the walked distance over the tangent's length.
    std::vector<float> params(kPeople, 0.0f);
    std::vector<float4x3> locals(kPeople), worlds(kPeople);
    const float4x3 mxDeck(MatrixRotationY3x3(0.3f), {100.0f, 2.0f, 50.0f});
    for (auto _ : state) {
        for (size_t i = 0; i < curves.size(); ++i) {
            float2 vcTangent;
            Hermite(curves[i], params[i], vcTangent);
            params[i] += kSpeed * kFrame / std::max(Length(vcTangent), 1e-6f);
            if (params[i] >= 1.0f)
                params[i] = 0.0f;
            const float2 vcAt = Hermite(curves[i], params[i], vcTangent);
            const float2 vcFacing = Normalize(vcTangent);
            const float3 vcPos(vcAt.x, 0.0f, vcAt.y);
            locals[i] = BuildDirectionMatrix(vcPos - float3(vcFacing.x, 0.0f, vcFacing.y), vcPos, {0.0f, 1.0f, 0.0f});
            worlds[i] = locals[i] * mxDeck;
        }
        benchmark::DoNotOptimize(worlds.data());
    }
    state.counters["people"] = kPeople;
}
BENCHMARK(BM_DirectHermite)->Unit(benchmark::kMicrosecond);

} // namespace
