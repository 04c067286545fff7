/*
 * Times StringA against std::string at two jobs: growing a text by short appends, and ordering and
 * matching names. The append loop is written out once for each type, so a change to one must be
 * repeated in the other to keep the pair comparable; the comparison loop is one shared template.
 */
#include "core/StringA.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kPiece = "locator_";

// Builds a text of state.range(0) short appends, from an empty string each time.
void StringA_Append(benchmark::State& state)
{
    const int64_t count = state.range(0);
    for (auto _ : state) {
        StringA s;
        for (int64_t i = 0; i < count; ++i)
            s.Append(kPiece);
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void StdString_Append(benchmark::State& state)
{
    const int64_t count = state.range(0);
    for (auto _ : state) {
        std::string s;
        for (int64_t i = 0; i < count; ++i)
            s.append(kPiece);
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Names as the engine keys its maps with: short, sharing long prefixes.
template <class String>
std::vector<String> MakeNames()
{
    std::vector<String> names;
    for (int i = 0; i < 64; ++i) {
        // 7919 shares no factor with 1000, so the 64 numbers all differ and come unsorted: 0, 919,
        // 838, 757.
        const std::string name = "hull_part_" + std::to_string(i * 7919 % 1000);
        names.emplace_back(name.c_str());
    }
    return names;
}

template <class String>
void Compare(benchmark::State& state)
{
    const std::vector<String> names = MakeNames<String>();
    // Built anew instead of copied from names, so equal texts come from separate constructions.
    const std::vector<String> probes = MakeNames<String>();
    for (auto _ : state) {
        int less = 0, equal = 0;
        for (const String& a : names) {
            for (const String& b : probes) {
                // With 64 distinct names on both sides, a pass ends with less at 2016 and equal at
                // 64.
                less += a < b;
                equal += a == b;
            }
        }
        benchmark::DoNotOptimize(less);
        benchmark::DoNotOptimize(equal);
    }
    // Must follow the name count in MakeNames; one item is a pair, tested with both operators.
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}

void StringA_Compare(benchmark::State& state) { Compare<StringA>(state); }
void StdString_Compare(benchmark::State& state) { Compare<std::string>(state); }

} // namespace

// At eight characters a piece, the texts reach 16, 128 and 2048 characters.
BENCHMARK(StringA_Append)->Arg(2)->Arg(16)->Arg(256);
BENCHMARK(StdString_Append)->Arg(2)->Arg(16)->Arg(256);
BENCHMARK(StringA_Compare);
BENCHMARK(StdString_Compare);
