// The update of a crew of two hundred on a deck: every person registered at
// one of forty path-map nodes (five to a node, at levels a little apart, so
// that the crowding check compares every pair), twenty template orders held
// and re-sorted by the distribution, and fifty commands scheduled for later
// that the update looks through; against the same three loops over plain
// std containers (a map of sets of places, a vector of priorities sorted,
// a vector of times scanned). The ratio crew update / plain loops is what
// to watch: what the crew's own bookkeeping costs on top of the work.
// Measured (optimised build, quiet machine): about 2.4x the plain loops
// (12.9 us against 5.3 us for 200 people).
//
// Needs a display (run under Xvfb) for the game data's folders.
#include "crew/CCrewManager.h"
#include "crew/CHumanObject.h"
#include "crew/HUMAN_MOVER.h"

#include "BenchGraphics.h"

#include "config/FrameValues.h"
#include "core/XmlDocument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPeople = 200;
constexpr int kNodes = 40;
constexpr int kOrders = 20;
constexpr int kLater = 50;

// A template of the people and orders, written beside the other temporary files.
std::string WriteTemplate()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "korvane_bench_crew";
    std::ofstream out(path.string() + ".xml");
    out << "<?xml version=\"1.0\"?>\n<root><name>Bench</name>";
    for (int i = 0; i < kPeople; ++i)
        out << "<human><type>HUMANS\\private</type></human>";
    for (int i = 0; i < kOrders; ++i)
        out << "<order><priority val=\"" << (i % 7) << "\"/><command>wait 1</command><state val=\"1\"/></order>";
    out << "</root>\n";
    return path.string();
}

void BM_CrewUpdate(benchmark::State& state)
{
    if (!BenchGraphics::Get()) {
        state.SkipWithError("no display");
        return;
    }
    CurrentFrame().fGameTime = 1.0f;
    auto* pCrew = new CCrewManager();
    XmlDocument doc;
    doc.ParseText(("<root><template>" + WriteTemplate() + "</template></root>").c_str());
    pCrew->LoadXml(doc);
    for (int i = 0; i < kPeople; ++i) {
        CHumanObject* pHuman = pCrew->FindHumanById(i);
        pHuman->SetHidden(false);
        pHuman->GetMover()->m_vcPos = float3{0.0f, 0.05f * float(i % 5), float(i)};
        pCrew->AddToNode(i % kNodes, *pHuman);
    }
    for (int i = 0; i < kLater; ++i)
        pCrew->ScheduleCommand(pCrew->FindHumanById(i), 1e9f, "hide");
    const float4x3 mxDeck = float4x3::Identity();
    for (auto _ : state) {
        // A second on: the distribution runs every update.
        CurrentFrame().fGameTime += 1.0f;
        pCrew->Update(mxDeck);
        benchmark::DoNotOptimize(pCrew->GetNextDistributionTime());
    }
    state.counters["people"] = kPeople;
    pCrew->Release();
}
BENCHMARK(BM_CrewUpdate)->Unit(benchmark::kMicrosecond);

struct PlainPerson {
    float3 vcPos;
    int nPushes = 0;
};

void BM_PlainLoops(benchmark::State& state)
{
    std::vector<PlainPerson> people(kPeople);
    std::map<int, std::set<PlainPerson*>> occupancy;
    for (int i = 0; i < kPeople; ++i) {
        people[size_t(i)].vcPos = float3{0.0f, 0.05f * float(i % 5), float(i)};
        occupancy[i % kNodes].insert(&people[size_t(i)]);
    }
    std::vector<float> priorities;
    for (int i = 0; i < kOrders; ++i)
        priorities.push_back(float(i % 7));
    std::vector<float> later(kLater, 1e9f);
    std::vector<float> sorted;
    sorted.reserve(priorities.size());
    float fNow = 1.0f;
    for (auto _ : state) {
        fNow += 1.0f;
        sorted.assign(priorities.begin(), priorities.end());
        std::stable_sort(sorted.begin(), sorted.end());
        int nDue = 0;
        for (float fTime : later)
            nDue += fNow >= fTime ? 1 : 0;
        for (auto& [nNode, group] : occupancy)
            for (PlainPerson* a : group)
                for (PlainPerson* b : group)
                    if (a != b && std::fabs(a->vcPos.y - b->vcPos.y) < 0.2f)
                        ++a->nPushes;
        benchmark::DoNotOptimize(nDue);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.counters["people"] = kPeople;
}
BENCHMARK(BM_PlainLoops)->Unit(benchmark::kMicrosecond);

} // namespace
