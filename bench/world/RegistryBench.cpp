// Registering 1,000 objects in the sea list, asking whether each is a
// living registered object, and removing them again in a shuffled order,
// against the same three steps on a std::vector (find before insert, erase
// keeping the order, as the registry does) and on a std::unordered_set.
// Ratio to the set: 18x before (every register and every liveness question
// walked the lists), 3.7x after (a hash of each address's kinds answers
// them). The rest is the removal: the lists keep their registration order,
// which the game walks them in, so a removal finds the entry and shifts the
// ones after it; the set keeps no order and does neither.
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kRegistryObjects = 1000;

struct RegistryObjects {
    std::vector<std::unique_ptr<CAbstractInteractiveObject>> owned;
    std::vector<CAbstractInteractiveObject*> order;
    std::vector<CAbstractInteractiveObject*> removal;

    RegistryObjects()
    {
        for (int i = 0; i < kRegistryObjects; ++i) {
            owned.push_back(std::make_unique<CAbstractInteractiveObject>());
            order.push_back(owned.back().get());
        }
        removal = order;
        std::shuffle(removal.begin(), removal.end(), std::mt19937(7));
    }
};

const RegistryObjects& Objects()
{
    static const RegistryObjects s_objects;
    return s_objects;
}

void BM_RegistryRegisterQueryRemove(benchmark::State& state)
{
    const RegistryObjects& objects = Objects();
    for (auto _ : state) {
        for (CAbstractInteractiveObject* p : objects.order)
            WorldObjectRegistry::Register(WorldObjectRegistry::kSea, p);
        for (CAbstractInteractiveObject* p : objects.order)
            benchmark::DoNotOptimize(IsWorldObjectAlive(p));
        for (CAbstractInteractiveObject* p : objects.removal)
            WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, p);
    }
    state.SetItemsProcessed(state.iterations() * kRegistryObjects);
}

void BM_VectorFindAndErase(benchmark::State& state)
{
    const RegistryObjects& objects = Objects();
    std::vector<CAbstractInteractiveObject*> list;
    list.reserve(kRegistryObjects);
    for (auto _ : state) {
        for (CAbstractInteractiveObject* p : objects.order)
            if (std::find(list.begin(), list.end(), p) == list.end())
                list.push_back(p);
        for (CAbstractInteractiveObject* p : objects.order)
            benchmark::DoNotOptimize(std::find(list.begin(), list.end(), p) != list.end());
        for (CAbstractInteractiveObject* p : objects.removal) {
            auto it = std::find(list.begin(), list.end(), p);
            if (it != list.end())
                list.erase(it);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRegistryObjects);
}

void BM_UnorderedSet(benchmark::State& state)
{
    const RegistryObjects& objects = Objects();
    std::unordered_set<CAbstractInteractiveObject*> set;
    set.reserve(kRegistryObjects);
    for (auto _ : state) {
        for (CAbstractInteractiveObject* p : objects.order)
            set.insert(p);
        for (CAbstractInteractiveObject* p : objects.order)
            benchmark::DoNotOptimize(set.count(p));
        for (CAbstractInteractiveObject* p : objects.removal)
            set.erase(p);
    }
    state.SetItemsProcessed(state.iterations() * kRegistryObjects);
}

BENCHMARK(BM_RegistryRegisterQueryRemove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorFindAndErase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedSet)->Unit(benchmark::kMicrosecond);

} // namespace
