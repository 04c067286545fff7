/*
 * Times the engine's ARRAY against std::vector, running each workload on both so that their times
 * can be read side by side. The append pairs build a new container in every iteration, so growth
 * from empty and destruction are timed. The front-removal pair fills its container with the clock
 * paused, and the back-removal pair reuses one reserved container for the whole run. Passing the
 * data pointer to DoNotOptimize keeps the compiler from discarding the work.
 */
#include "core/Array.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Appending n integers to a fresh container.
void BM_ArrayPush(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ARRAY<int> a;
        for (int i = 0; i < n; ++i)
            a.Add(i);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorPush(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Appending strings that own heap blocks: growth assigns every element.
void BM_ArrayPushString(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // Forty characters exceed the inline buffer of the common std::string implementations, so each
    // copy has to allocate.
    const std::string value(40, 'x');
    for (auto _ : state) {
        ARRAY<std::string> a;
        for (int i = 0; i < n; ++i)
            a.Add(value);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorPushString(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string value(40, 'x');
    for (auto _ : state) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i)
            v.push_back(value);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Order-keeping removal from the front until empty.
void BM_ArrayRemoveFront(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Reserving and filling stay off the clock; only the removals and the destruction of the
        // emptied container are timed.
        state.PauseTiming();
        ARRAY<int> a;
        a.Reserve(static_cast<uint32_t>(n));
        for (int i = 0; i < n; ++i)
            a.Add(i);
        state.ResumeTiming();
        while (!a.IsEmpty())
            a.RemoveAt(0);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorEraseFront(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> v;
        v.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v.push_back(i);
        state.ResumeTiming();
        // Each erase shifts the remaining elements down by one, so the cost is quadratic: 1,024
        // elements take 1,023 + 1,022 + ... + 0 = 523,776 moves.
        while (!v.empty())
            v.erase(v.begin());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Removing the last element (the stack use of the AI's pools).
void BM_ArrayPushPopBack(benchmark::State& state)
{
    ARRAY<int> a;
    a.Reserve(64);
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i)
            a.Add(i);
        // The emptiness test must come first, since GetSize() - 1 is no valid index for an empty
        // array.
        while (!a.IsEmpty())
            a.RemoveAt(a.GetSize() - 1);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

void BM_VectorPushPopBack(benchmark::State& state)
{
    // Declared outside the loop: pop_back keeps the capacity, so 64 elements never outgrow the
    // reserve and no allocation is timed.
    std::vector<int> v;
    v.reserve(64);
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i)
            v.push_back(i);
        while (!v.empty())
            v.pop_back();
        benchmark::DoNotOptimize(v.data());
    }
    // An item here is one push together with its pop, hence 64 and not 128.
    state.SetItemsProcessed(state.iterations() * 64);
}

BENCHMARK(BM_ArrayPush)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_VectorPush)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_ArrayPushString)->Arg(1024);
BENCHMARK(BM_VectorPushString)->Arg(1024);
BENCHMARK(BM_ArrayRemoveFront)->Arg(1024);
BENCHMARK(BM_VectorEraseFront)->Arg(1024);
BENCHMARK(BM_ArrayPushPopBack);
BENCHMARK(BM_VectorPushPopBack);

} // namespace
