// The list rebuilds of 100 owners' target filters over 300 objects (ships,
// aircraft, torpedoes and bases in a 40 km square) through the registry's
// box queries, against a brute-force scan of one std::vector of all 300
// objects with the same box tests. Record the ratio of the two.
// Optimised build without sanitizers, on a loaded machine: 317 us for the
// 100 filters' rebuilds (four lists each, the records kept in place, 50
// ships listed) against 741 us for the brute-force scans, about 2.3x. The
// registry keeps one list per kind, so a box query reads only the objects
// of its kind.
#include "ai/CFilter.h"
#include "config/FrameValues.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kFilterBenchOwners = 100;
constexpr int kFilterBenchObjects = 300;

class FilterBenchObject : public CAbstractInteractiveObject {
public:
    FilterBenchObject(const char* pTypeId, WorldObjectRegistry::Kind eKind, int32_t nRelation) : m_eKind(eKind)
    {
        m_pTypeId = pTypeId;
        m_relation = nRelation;
        WorldObjectRegistry::Register(eKind, this);
    }
    ~FilterBenchObject() override { WorldObjectRegistry::Unregister(m_eKind, this); }

private:
    WorldObjectRegistry::Kind m_eKind;
};

class FilterBenchWorld {
public:
    FilterBenchWorld()
    {
        m_pRoot = new CRootObject();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        CurrentFrame().Bind(*m_pRoot);
        using R = WorldObjectRegistry;
        for (int i = 0; i < kFilterBenchObjects; ++i) {
            const char* pTypeId = WorldTypeIds::kNaval;
            R::Kind eKind = R::kSea;
            if (i % 10 == 7) {
                pTypeId = WorldTypeIds::kAirPlane;
                eKind = R::kAir;
            } else if (i % 10 == 8) {
                pTypeId = WorldTypeIds::kTorpedo;
            } else if (i % 30 == 9) {
                pTypeId = WorldTypeIds::kBase;
                eKind = R::kBases;
            }
            auto* p = new FilterBenchObject(pTypeId, eKind, i % 2 ? RELATION_ENEMY : RELATION_FRIEND);
            m_pRoot->AttachChild(p);
            // A pseudo-random scatter over 40 km.
            const uint32_t h = uint32_t(i) * 2654435761u;
            p->SetPosition(float3(float(h % 40000u) - 20000.0f, 0.0f, float((h >> 16) % 40000u) - 20000.0f));
            m_all.push_back(p);
        }
        for (int i = 0; i < kFilterBenchOwners; ++i)
            m_filters.push_back(std::make_unique<NAI::CFilter>(m_all[size_t(i) * 3]));
    }
    ~FilterBenchWorld()
    {
        m_filters.clear();
        m_pRoot->Release();
        CurrentFrame().Unbind();
    }

    CRootObject* m_pRoot;
    std::vector<CAbstractInteractiveObject*> m_all;
    std::vector<std::unique_ptr<NAI::CFilter>> m_filters;
};

void BM_FilterRebuildsThroughTheRegistry(benchmark::State& state)
{
    FilterBenchWorld world;
    for (auto _ : state)
        for (auto& pFilter : world.m_filters)
            for (uint32_t k = 0; k < NAI::CFilter::kListCount; ++k)
                pFilter->RebuildList(static_cast<NAI::CFilter::ListKind>(k));
}
BENCHMARK(BM_FilterRebuildsThroughTheRegistry);

void BM_FilterBoxesByBruteForce(benchmark::State& state)
{
    FilterBenchWorld world;
    const char* const typeIds[] = {WorldTypeIds::kNaval, WorldTypeIds::kAirPlane, WorldTypeIds::kTorpedo,
                                   WorldTypeIds::kBase};
    std::vector<CAbstractInteractiveObject*> found;
    found.reserve(kFilterBenchObjects);
    for (auto _ : state) {
        for (auto& pFilter : world.m_filters) {
            const float3 p = pFilter->GetOwner()->GetPosition();
            for (uint32_t k = 0; k < NAI::CFilter::kListCount; ++k) {
                const float h = k == 0 ? 2.0f * pFilter->GetMaxLookDistance() : pFilter->GetMaxLookDistance();
                found.clear();
                for (CAbstractInteractiveObject* o : world.m_all) {
                    const float3 q = o->GetPosition();
                    if (o->GetTypeId() == typeIds[k] && q.x > p.x - h && q.x < p.x + h && q.y > p.y - h &&
                        q.y < p.y + h && q.z > p.z - h && q.z < p.z + h && found.size() < 51)
                        found.push_back(o);
                }
                benchmark::DoNotOptimize(found.data());
            }
        }
    }
}
BENCHMARK(BM_FilterBoxesByBruteForce);

} // namespace
