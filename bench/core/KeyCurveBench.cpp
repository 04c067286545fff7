// Key-curve evaluation: the prepared binary search against a linear walk over
// the same keys (the reference), for a short and a full curve.
#include "core/TypedModifier.h"

#include <benchmark/benchmark.h>

namespace {

// Spreads the keys evenly over times 0 to 1, so nKeys must be at least 2 or the division is by
// zero. Four keys get the values 0, 1, 4, 2.
KeyCurve MakeCurve(int nKeys) {
    KeyCurve curve;
    for (int i = 0; i < nKeys; ++i)
        curve.AddKey(float(i) / float(nKeys - 1), float(i * i % 7));
    return curve;
}

// Finds the first key later than t and interpolates from the key before it, holding the end values
// outside the keys. With four keys and t = 0.5, i stops at 2 and the result is 1 + (1/6) * 3 /
// (1/3) = 2.5.
float EvaluateLinear(const KeyCurve& curve, float t) {
    const int n = curve.GetCount();
    if (n == 0)
        return 0.0f;
    int i = 0;
    while (i < n && curve.m_keys[i].time <= t)
        ++i;
    if (i == 0 || n == 1)
        return curve.m_keys[0].value;
    if (i == n)
        return curve.m_keys[n - 1].value;
    const KeyCurve::Key& p = curve.m_keys[i - 1];
    return p.value + (t - p.time) * (curve.m_keys[i].value - p.value) / (curve.m_keys[i].time - p.time);
}

void BM_KeyCurveEvaluate(benchmark::State& state) {
    const KeyCurve curve = MakeCurve(int(state.range(0)));
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        // Moving t makes successive lookups land in different segments; the wrap keeps it within
        // the curve.
        t += 0.0137f;
        if (t > 1.0f)
            t -= 1.0f;
    }
}
BENCHMARK(BM_KeyCurveEvaluate)->Arg(4)->Arg(64);

void BM_KeyCurveEvaluateLinearReference(benchmark::State& state) {
    const KeyCurve curve = MakeCurve(int(state.range(0)));
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateLinear(curve, t));
        t += 0.0137f;
        if (t > 1.0f)
            t -= 1.0f;
    }
}
BENCHMARK(BM_KeyCurveEvaluateLinearReference)->Arg(4)->Arg(64);

} // namespace
