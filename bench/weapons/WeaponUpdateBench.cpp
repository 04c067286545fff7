// 500 idle weapons' frame (matrices, cooling, turret, aiming, clip and
// device steps) against a flat loop of the same matrix products and cooling
// over plain arrays. Record the ratio of the two.
// Measured on a loaded machine (medians of CPU time, seven runs of five):
// 13.3x before (10-21x) and 8.2x after (6.8-14x) an idle weapon stopped
// asking its owner's relation and the options for every full clip and
// computing its position with no aim to take. The rest is what the
// reference leaves out: it reads four packed arrays, about 150 bytes a
// weapon, and makes the two products and the cooling only, while each
// weapon also tracks its velocity, moves its turret, checks its clips,
// devices and barrels, updates its children, hides its empty locators and
// emits its update signal, reading a 5.7 KB object (3.6 KB of it the
// turret) and the clip, device, barrel and turret mesh it points to,
// scattered over the heap. At 500 weapons these outgrow the caches and most
// of the time is spent waiting for them: with 20 weapons the ratio is about
// 4x. Nothing is allocated.
#include "config/FrameValues.h"
#include "core/Matrix.h"
#include "core/XmlDocument.h"
#include "weapons/CWeaponObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kWeaponBenchCount = 500;

const char kGun[] = "<root><ammo_clip><clsid>ammo_clip</clsid><name>c</name><capacity val=\"10\"/>"
                    "<ammo_count val=\"10\"/></ammo_clip><device><clsid>device</clsid><barrel><clsid>barrel</clsid>"
                    "<ammo_clip>c</ammo_clip><firing_rate val=\"120\"/><ammo_speed val=\"300\"/></barrel></device>"
                    "</root>";

// The weapons three levels under one carrier, as sockets hold them.
struct Fleet {
    Fleet()
    {
        for (int i = 0; i < kWeaponBenchCount; ++i) {
            auto* pPart = new CAbstract3DObject();
            auto* pSocket = new CAbstract3DObject();
            pOwner->AttachChild(pPart);
            pPart->AttachChild(pSocket);
            auto* pWeapon = new CWeaponObject(CWeaponObject::TYPEID_HEAVY_GUN);
            XmlDocument doc;
            doc.ParseText(kGun);
            pWeapon->LoadXml(doc);
            pSocket->AttachChild(pWeapon);
            weapons.push_back(pWeapon);
        }
    }
    ~Fleet() { pOwner->Release(); }
    CAbstractInteractiveObject* pOwner = new CAbstractInteractiveObject();
    std::vector<CWeaponObject*> weapons;
};

void SetFrame()
{
    FrameValues& frame = CurrentFrame();
    frame.fGameTime = 1.0f;
    frame.fStep = 0.02f;
    frame.vcOrigin = float3{};
}

void BM_IdleWeaponsUpdate(benchmark::State& state)
{
    SetFrame();
    Fleet fleet;
    const float4x3 mParent = MakeYRotation(float3{1.0f, 2.0f, 3.0f}, 0.3f);
    for (auto _ : state) {
        CurrentFrame().fGameTime += 0.02f;
        for (CWeaponObject* pWeapon : fleet.weapons)
            benchmark::DoNotOptimize(pWeapon->Update(mParent));
    }
    state.SetItemsProcessed(state.iterations() * kWeaponBenchCount);
}
BENCHMARK(BM_IdleWeaponsUpdate);

void BM_FlatMatrixAndCoolingLoop(benchmark::State& state)
{
    std::vector<float4x3> locals(kWeaponBenchCount, float4x3::Identity());
    std::vector<float4x3> worlds(kWeaponBenchCount);
    std::vector<float4x3> meshes(kWeaponBenchCount);
    std::vector<float> heats(kWeaponBenchCount, 0.5f);
    const float4x3 mParent = MakeYRotation(float3{1.0f, 2.0f, 3.0f}, 0.3f);
    for (auto _ : state) {
        for (int i = 0; i < kWeaponBenchCount; ++i) {
            worlds[i] = locals[i] * mParent;
            meshes[i] = locals[i] * worlds[i];
            heats[i] = std::max(0.0f, heats[i] - 0.1f * 0.02f);
        }
        benchmark::DoNotOptimize(worlds.data());
        benchmark::DoNotOptimize(meshes.data());
        benchmark::DoNotOptimize(heats.data());
    }
    state.SetItemsProcessed(state.iterations() * kWeaponBenchCount);
}
BENCHMARK(BM_FlatMatrixAndCoolingLoop);

} // namespace
