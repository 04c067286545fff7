// A frame of deferred order lines: 16 units each leave 14 handlers on the
// per-update signals of targets that update later in the frame, and each
// handler draws its line and ends its own connection. The same pattern on
// the frame signal the objects carry, on raw libsigc++ signals and on a
// plain vector of callbacks. After 10,000 frames no slot may be left on any
// target (the signals' memory stays flat).
#include "core/FrameSignal.h"

#include <benchmark/benchmark.h>

#include <sigc++/sigc++.h>

#include <array>
#include <functional>
#include <vector>

namespace {

constexpr int kUnits = 16;
constexpr int kSlots = 14;
constexpr int kFrames = 10000;

void Emit(const FrameSignal<void()>& signal) { signal.Emit(); }
void Emit(const sigc::signal<void()>& signal) { signal.emit(); }

template <class Signal>
struct DeferredFrame {
    std::array<Signal, kSlots> targets;
    std::array<std::array<sigc::connection, kSlots>, kUnits> slots;
    long drawn = 0;

    void draw(int nUnit, int nSlot)
    {
        ++drawn;
        slots[size_t(nUnit)][size_t(nSlot)].disconnect();
    }
    void frame()
    {
        for (int u = 0; u < kUnits; ++u)
            for (int s = 0; s < kSlots; ++s) {
                sigc::connection& slot = slots[size_t(u)][size_t(s)];
                slot.disconnect();
                slot = targets[size_t(s)].connect(sigc::bind(sigc::mem_fun(*this, &DeferredFrame::draw), u, s));
            }
        for (const Signal& target : targets)
            Emit(target);
    }
    size_t slotsLeft() const
    {
        size_t n = 0;
        for (const Signal& target : targets)
            n += target.size();
        return n;
    }
};

template <class Signal>
void BM_DeferredLines(benchmark::State& state)
{
    DeferredFrame<Signal> lines;
    for (auto _ : state)
        lines.frame();
    benchmark::DoNotOptimize(lines.drawn);
    state.counters["lines_per_frame"] = double(lines.drawn) / double(state.iterations());
    state.counters["slots_left"] = double(lines.slotsLeft());
}
BENCHMARK_TEMPLATE(BM_DeferredLines, FrameSignal<void()>)->Iterations(kFrames);
BENCHMARK_TEMPLATE(BM_DeferredLines, sigc::signal<void()>)->Iterations(kFrames);

// The least any deferral must do: a callback list per target, run and
// emptied once the target has updated.
void BM_DeferredCallbackVector(benchmark::State& state)
{
    std::array<std::vector<std::function<void()>>, kSlots> targets;
    for (auto& target : targets)
        target.reserve(kUnits);
    long drawn = 0;
    for (auto _ : state) {
        for (int u = 0; u < kUnits; ++u)
            for (auto& target : targets)
                target.emplace_back([&drawn] { ++drawn; });
        for (auto& target : targets) {
            for (const auto& call : target)
                call();
            target.clear();
        }
    }
    benchmark::DoNotOptimize(drawn);
    state.counters["lines_per_frame"] = double(drawn) / double(state.iterations());
}
BENCHMARK(BM_DeferredCallbackVector)->Iterations(kFrames);

} // namespace
