// One engagement step of 60 attack controls (a light and a heavy gun each)
// over 300 enemy vessels their filters see, against the raw queries such a
// step rests on: both weapons' hit chances against every ranked target and
// the line-of-fire box tests against ten friendly vessels. Record the ratio
// of the two.
// Optimised build without sanitizers, on a loaded machine: 4.7 ms for the
// 60 steps (40 ranked targets each) against 1.3 ms for their raw queries,
// about 3.6x: the rest is the side's common knowledge fetched three times a
// step, the ranking and each free weapon's choice. The friendly vessels a
// line of fire may cross are gathered once a step, not once a target (which
// took 13.5 ms).
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "config/FrameValues.h"
#include "scene/GeometryQueries.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kAttackBenchOwners = 60;
constexpr int kAttackBenchTargets = 300;

class AttackBenchVessel : public CAbstractInteractiveObject {
public:
    AttackBenchVessel(int32_t nRelation, const float3& vcAt)
    {
        m_pTypeId = WorldTypeIds::kNaval;
        m_relation = nRelation;
        m_objectType = 4;
        m_vcPhysBounds = AABB(float3{-5.0f, -2.0f, -30.0f}, float3{5.0f, 4.0f, 30.0f});
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
        SetPosition(vcAt);
    }
    ~AttackBenchVessel() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
};

CWeaponObject* AttackBenchWeapon(CAbstract3DObject::TypeId pKind)
{
    auto* pWeapon = new CWeaponObject(pKind);
    auto* pClip = pWeapon->AddClip();
    pClip->name = "main";
    pClip->capacity = 10;
    pClip->ammo_count = 10;
    CWeaponDevice* pDevice = pWeapon->AddDevice();
    auto* pBarrel = new CWeaponBarrel(pDevice);
    pBarrel->ammo_clip = "MAIN";
    pBarrel->firing_rate = 60.0f;
    pDevice->AddBarrel(pBarrel);
    pDevice->Bind();
    pWeapon->SetBaseEffectiveDistance(4000.0f);
    return pWeapon;
}

class AttackBenchWorld {
public:
    AttackBenchWorld()
    {
        m_pRoot = new CRootObject();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        CurrentFrame().Bind(*m_pRoot);
        for (int i = 0; i < kAttackBenchTargets; ++i) {
            const uint32_t h = uint32_t(i) * 2654435761u;
            auto* p = new AttackBenchVessel(RELATION_ENEMY, float3(float(h % 6000u) - 3000.0f, 0.0f,
                                                                   float((h >> 16) % 6000u) - 3000.0f));
            m_pRoot->AttachChild(p);
            m_targets.push_back(p);
        }
        for (int i = 0; i < kAttackBenchOwners; ++i) {
            auto* pOwner = new AttackBenchVessel(RELATION_FRIEND, float3(float(i % 10) * 500.0f - 2500.0f, 0.0f,
                                                                         float(i / 10) * 500.0f - 1500.0f));
            m_pRoot->AttachChild(pOwner);
            m_filters.push_back(std::make_unique<NAI::CFilter>(pOwner));
            m_filters.back()->Update(0.1f);
            m_controls.push_back(std::make_unique<NAI::CAttackControl>(pOwner));
            m_controls.back()->SetFilter(m_filters.back().get());
            for (auto pKind : {CWeaponObject::TYPEID_LIGHT_GUN, CWeaponObject::TYPEID_HEAVY_GUN}) {
                m_weapons.push_back(AttackBenchWeapon(pKind));
                m_controls.back()->AddWeapon(m_weapons.back(),
                                             pKind == CWeaponObject::TYPEID_LIGHT_GUN ? NAI::AttackLightGun
                                                                                      : NAI::AttackHeavyGun);
            }
            m_controls.back()->SetBattleBehavior(NAI::CAttackControl::BehaviorAttack, nullptr);
        }
    }
    ~AttackBenchWorld()
    {
        m_controls.clear();
        m_filters.clear();
        for (CWeaponObject* p : m_weapons)
            p->Release();
        m_pRoot->Release();
        CurrentFrame().Unbind();
    }

    CRootObject* m_pRoot;
    std::vector<CAbstractInteractiveObject*> m_targets;
    std::vector<CWeaponObject*> m_weapons;
    std::vector<std::unique_ptr<NAI::CFilter>> m_filters;
    std::vector<std::unique_ptr<NAI::CAttackControl>> m_controls;
};

void BM_AttackControlEngagements(benchmark::State& state)
{
    AttackBenchWorld world;
    for (auto _ : state) {
        for (auto& pControl : world.m_controls) {
            // Each step starts from idle weapons, as after a finished order.
            pControl->ResetWeaponStates(NAI::AttackAll, false);
            pControl->Engage();
        }
    }
}
BENCHMARK(BM_AttackControlEngagements);

void BM_AttackControlRawQueries(benchmark::State& state)
{
    AttackBenchWorld world;
    // The targets each control ranks, and the friendly vessels a line of
    // fire is tested against.
    for (auto& pControl : world.m_controls)
        pControl->Engage();
    std::vector<CAbstractInteractiveObject*> friends;
    for (auto& pControl : world.m_controls)
        if (friends.size() < NAI::CAttackControl::kLineOfFireVessels)
            friends.push_back(pControl->GetOwner());
    for (auto _ : state) {
        for (size_t i = 0; i < world.m_controls.size(); ++i) {
            const CAbstractInteractiveObject* pOwner = world.m_controls[i]->GetOwner();
            for (const NAI::STargetInfo& t : world.m_controls[i]->GetTargets()) {
                CAbstractInteractiveObject* pTarget = t.Get();
                benchmark::DoNotOptimize(world.m_weapons[2 * i]->GetHitChance(pTarget));
                benchmark::DoNotOptimize(world.m_weapons[2 * i + 1]->GetHitChance(pTarget));
                for (const CAbstractInteractiveObject* pFriend : friends)
                    benchmark::DoNotOptimize(SegmentIntersectsBox(pOwner->GetPosition(), pTarget->GetPosition(),
                                                                  pFriend->GetPhysicsBounds(),
                                                                  pFriend->GetWorldMatrixRelative()));
            }
        }
    }
}
BENCHMARK(BM_AttackControlRawQueries);

} // namespace
