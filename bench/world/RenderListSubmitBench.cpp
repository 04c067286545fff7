// A frame of 5,000 submissions over 50 effects into a render list, sorted by
// priority and emptied, against the plain way of grouping the same draws: a
// hash map on (effect, shadow key) to a bucket vector and std::sort of the
// buckets. The list also groups by textures inside a bucket; here every draw
// has none, so both do the same grouping.
#include "NullEffect.h"
#include "core/RecursiveSpinLock.h"
#include "render/EffectCache.h"
#include "world/CAbstract3DObject.h"
#include "world/RenderList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kSubmitEffects = 50;
constexpr int kSubmissions = 5000;

// An effect that only carries its priority.
class PriorityEffect : public testsupport::NullEffect {
public:
    explicit PriorityEffect(float fPriority) : NullEffect("bench", nullptr) { m_fRenderPriority = fPriority; }
};

// Fifty materials, each with its one effect variant in place, and the
// material of every submission in a scattered order.
struct SubmitScene {
    RecursiveSpinLock lock;
    std::atomic<int32_t> bLock{0};
    EffectCache cache{lock, bLock};
    std::vector<RefPtr<API3DMaterial>> materials;
    std::vector<int> order;
    CAbstract3DObject object;

    SubmitScene()
    {
        for (int i = 0; i < kSubmitEffects; ++i) {
            RefPtr<API3DMaterial> pMaterial(new API3DMaterial(cache, "bench", nullptr));
            pMaterial->m_mapVariants[0] = RefPtr<API3DEffect>(new PriorityEffect(float((i * 17) % kSubmitEffects)));
            materials.push_back(pMaterial);
        }
        for (int i = 0; i < kSubmissions; ++i)
            order.push_back((i * 31 + i / 7) % kSubmitEffects);
    }
};

void BM_RenderListSubmitSort(benchmark::State& state)
{
    SubmitScene scene;
    RenderList list;
    const TextureRefArray textures;
    const StreamSlotArray streams;
    const RefPtr<API3DIndexBuffer> pIndices;
    for (auto _ : state) {
        for (int i = 0; i < kSubmissions; ++i)
            SubmitDraw(list, scene.materials[scene.order[i]], 0, textures, streams, pIndices, &scene.object, nullptr,
                       uint32_t(i), 0);
        list.Sort();
        benchmark::DoNotOptimize(list.GetBucket(0).m_pEffect);
        list.Reset();
    }
    state.SetItemsProcessed(state.iterations() * kSubmissions);
}
BENCHMARK(BM_RenderListSubmitSort);

struct PlainDraw {
    CAbstract3DObject* pObject;
    uint32_t dwParam1;
};
struct PlainBucket {
    API3DEffect* pEffect = nullptr;
    bool bShadow = false;
    std::vector<PlainDraw> draws;
};
struct PlainKeyHash {
    size_t operator()(const std::pair<API3DEffect*, bool>& key) const
    {
        return std::hash<API3DEffect*>()(key.first) ^ size_t(key.second);
    }
};

void BM_PlainHashMapSubmitSort(benchmark::State& state)
{
    SubmitScene scene;
    std::unordered_map<std::pair<API3DEffect*, bool>, size_t, PlainKeyHash> index;
    std::vector<PlainBucket> buckets;
    for (auto _ : state) {
        for (int i = 0; i < kSubmissions; ++i) {
            const RefPtr<API3DEffect> pEffect = scene.materials[scene.order[i]]->GetEffect(0);
            const auto [it, bNew] = index.try_emplace({pEffect.Get(), false}, buckets.size());
            if (bNew)
                buckets.push_back({pEffect.Get(), false, {}});
            buckets[it->second].draws.push_back({&scene.object, uint32_t(i)});
        }
        std::sort(buckets.begin(), buckets.end(), [](const PlainBucket& a, const PlainBucket& b) {
            return a.pEffect->m_fRenderPriority < b.pEffect->m_fRenderPriority;
        });
        benchmark::DoNotOptimize(buckets[0].pEffect);
        index.clear();
        buckets.clear();
    }
    state.SetItemsProcessed(state.iterations() * kSubmissions);
}
BENCHMARK(BM_PlainHashMapSubmitSort);

} // namespace
