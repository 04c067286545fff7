// Looking up a vessel's components by kind and index (the walk every order
// and query of the vessel makes) against the same walk over a std::vector of
// the kinds, for a vessel of 100 components. Record the ratio of the two.
// Measured on a loaded machine (medians of CPU time, seven runs of five):
// 6.4x (3.8-8.2x; the reference itself swings between 0.48 and 0.86 us
// under load). The reference compares integers in one packed array, about a
// cycle a component; the vessel walks its linked list of components and asks
// each its kind through a virtual call, several cycles each. The call is the
// cost: walking the list's index table instead of its links changed nothing.
// No kind can be kept beside the list in its place, since a weapon socket
// answers with the kind of the weapon it holds, which is mounted, changed or
// destroyed under it.
#include "naval/CNavalFuelTank.h"
#include "naval/CNavalMachineSection.h"
#include "naval/CNavalObject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kNavalBenchComponents = 100;

class BenchVessel : public CNavalObject {
public:
    BenchVessel()
    {
        for (int i = 0; i < kNavalBenchComponents; ++i) {
            CNavalComponent* p = i % 4 == 0 ? static_cast<CNavalComponent*>(new CNavalMachineSection(this))
                                            : static_cast<CNavalComponent*>(new CNavalFuelTank(this));
            m_vecComponent.AddTail(p);
        }
    }
};

void BM_VesselComponentLookup(benchmark::State& state)
{
    BenchVessel vessel;
    const auto kind = NavalKind::FromCode(NavalKind::kMachineSection);
    const uint32_t dwCount = vessel.CountComponents(kind);
    for (auto _ : state) {
        for (uint32_t i = 0; i < dwCount; ++i)
            benchmark::DoNotOptimize(vessel.GetComponent(kind, i));
    }
}
BENCHMARK(BM_VesselComponentLookup);

void BM_VectorComponentLookup(benchmark::State& state)
{
    std::vector<uintptr_t> kinds;
    for (int i = 0; i < kNavalBenchComponents; ++i)
        kinds.push_back(i % 4 == 0 ? NavalKind::kMachineSection : NavalKind::kFuelTank);
    const uint32_t dwCount = kNavalBenchComponents / 4;
    for (auto _ : state) {
        for (uint32_t i = 0; i < dwCount; ++i) {
            uint32_t dwLeft = i;
            const uintptr_t* pFound = nullptr;
            for (const uintptr_t& kind : kinds)
                if (kind == NavalKind::kMachineSection && dwLeft-- == 0) {
                    pFound = &kind;
                    break;
                }
            benchmark::DoNotOptimize(pFound);
        }
    }
}
BENCHMARK(BM_VectorComponentLookup);

} // namespace
