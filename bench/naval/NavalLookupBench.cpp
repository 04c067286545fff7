// Looking up a vessel's components by kind and index (the walk every order
// and query of the vessel makes) against the same walk over a std::vector of
// the kinds, for a vessel of 100 components. Record the ratio of the two.
// 2.6-3x: the reference compares integers in one array, while the vessel
// walks its list of component pointers and asks each component its kind
// through a virtual call.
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
