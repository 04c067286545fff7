// Attack controls over stand-in targets and weapons built in place: the
// shares of ordered targets, ordered targets given to the weapons that can
// hit them, heavy guns kept off torpedo boats, the torpedo row's wanted
// shots, the alarm and the saved engagement.
#include "WeaponFixture.h"

#include "LogCapture.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "core/State.h"

#include <memory>
#include <tuple>

namespace {

using NAI::CAttackControl;
using NAI::CFilter;
using aitest::StandIn;

class AttackControlTest : public aitest::WeaponFixture {
protected:
    // An owner at the origin with its filter, seeing an enemy of a kind
    // 1000 ahead, and a heavy gun that reaches 3000.
    void Scene(int32_t nTargetKind)
    {
        m_pOwner = Place(WorldTypeIds::kNaval, RELATION_FRIEND, {0.0f, 0.0f, 0.0f}, 4);
        m_pTarget = Place(WorldTypeIds::kNaval, RELATION_ENEMY, {0.0f, 0.0f, 1000.0f}, nTargetKind);
        m_pFilter = std::make_unique<CFilter>(m_pOwner);
        m_pFilter->Update(0.1f);
        m_pControl = std::make_unique<CAttackControl>(m_pOwner);
        m_pControl->SetFilter(m_pFilter.get());
        m_pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, 10, 10.0f);
        // A reach of 3000 against a target at 1000 rules out distance as the reason when a test
        // finds the gun not firing.
        m_pGun->SetBaseEffectiveDistance(3000.0f);
        m_pControl->AddWeapon(m_pGun, NAI::AttackHeavyGun);
    }
    void Order(NAI::AttackType eType, int32_t nPriority)
    {
        NAI::SBattleBehaviorParams params;
        NAI::STargetInfo info;
        info.pTarget.Reset(m_pTarget);
        info.m_eAttackType = eType;
        info.m_eAttackPriority = nPriority;
        params.targets.push_back(info);
        m_pControl->SetBattleBehavior(CAttackControl::BehaviorAttack, &params);
    }
    void TearDown() override
    {
        // The control was given the raw filter pointer in Scene, so it goes before the filter, and
        // both go before the base fixture clears up. In tests that never ran Scene both are null
        // and the resets do nothing.
        m_pControl.reset();
        m_pFilter.reset();
        aitest::WeaponFixture::TearDown();
    }

    testsupport::LogCapture m_log;
    StandIn* m_pOwner = nullptr;
    StandIn* m_pTarget = nullptr;
    std::unique_ptr<CFilter> m_pFilter;
    std::unique_ptr<CAttackControl> m_pControl;
    aitest::StateWeapon* m_pGun = nullptr;
};

TEST_F(AttackControlTest, OrderedTargetsShareTheirRowsByRank)
{
    // The expected shares weigh rank r with 1/(r+1) and divide by the sum of the weights: for
    // three targets 1 + 1/2 + 1/3 = 11/6, so the ranks get 6/11, 3/11 and 2/11, which add up to
    // the whole row.
    EXPECT_NEAR(CAttackControl::ShareLimit(0, 3), 6.0f / 11.0f, 1e-6f);
    EXPECT_NEAR(CAttackControl::ShareLimit(1, 3), 3.0f / 11.0f, 1e-6f);
    EXPECT_NEAR(CAttackControl::ShareLimit(2, 3), 2.0f / 11.0f, 1e-6f);
    EXPECT_FLOAT_EQ(CAttackControl::ShareLimit(0, 1), 1.0f);
}

TEST_F(AttackControlTest, AnOrderedTargetGetsTheHeavyGunThatCanHitIt)
{
    Scene(4);
    Order(NAI::AttackHeavyGun, 3);
    m_pControl->Update(0.1f);
    const NAI::CWeaponState* pState = m_pControl->GetWeaponState(NAI::AttackHeavyGun, 0);
    ASSERT_NE(pState, nullptr);
    EXPECT_EQ(pState->GetFireStatus(), NAI::Firing);
    EXPECT_EQ(pState->GetTarget(), m_pTarget);
    EXPECT_TRUE(m_pControl->IsAlarmed()) << "an engagement calls the crew to action";
    ASSERT_EQ(m_pControl->GetTargets().size(), 1u);
    EXPECT_EQ(m_pControl->GetTargets()[0].m_eAttackPriority, 3);
}

TEST_F(AttackControlTest, HeavyGunsNeverTakeTorpedoBoatsOrSkerrows)
{
    for (int32_t nKind : {CAttackControl::kKindTorpedoBoat, CAttackControl::kKindSkerrow}) {
        SCOPED_TRACE(nKind);
        Scene(nKind);
        Order(NAI::AttackHeavyGun, 3);
        m_pControl->Update(0.1f);
        const NAI::CWeaponState* pState = m_pControl->GetWeaponState(NAI::AttackHeavyGun, 0);
        EXPECT_NE(pState->GetFireStatus(), NAI::Firing);
        EXPECT_FALSE(m_pControl->CanHit(*pState, m_pTarget, true));
        // The next pass calls Scene again, so this one's objects are released here, after the
        // control and the filter that were built on the owner.
        m_pControl.reset();
        m_pFilter.reset();
        m_pOwner->Release();
        m_pTarget->Release();
    }
}

TEST_F(AttackControlTest, TheTorpedoRowStopsOnceItsWantedShotsAreSpent)
{
    Scene(4);
    aitest::StateWeapon* pLauncher = Make(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 4);
    NAI::CWeaponState* pState = m_pControl->AddWeapon(pLauncher, NAI::AttackTorpedo);
    m_pControl->SetTorpedoShots(2);
    // The candidate is offered and taken by hand, without Order or Update, so the launcher has a
    // target that the reset can visibly clear.
    pState->AddCandidate({m_pTarget, float3{}, 1.0f});
    pState->TakeBestCandidate();
    // Each ranging signal of the launcher uses up one wanted shot: 2 goes to 1 with the state
    // still firing, then the second signal brings it to 0 and the row lets go of its target.
    pLauncher->EmitRangingSignal();
    EXPECT_EQ(m_pControl->GetTorpedoShots(), 1);
    EXPECT_EQ(pState->GetFireStatus(), NAI::Firing);
    EXPECT_TRUE(m_pControl->IsFiringActive(NAI::AttackTorpedo));
    pLauncher->EmitRangingSignal();
    EXPECT_EQ(m_pControl->GetTorpedoShots(), 0);
    EXPECT_EQ(pState->GetFireStatus(), NAI::Ready) << "the row is reset";
    EXPECT_EQ(pState->GetTarget(), nullptr);
    m_pGun->EmitRangingSignal();
    EXPECT_TRUE(m_pControl->IsFiringActive(NAI::AttackHeavyGun));
    // One step of 3.5 seconds outlasts the activity mark. The test fixes only this upper bound,
    // not the exact time it takes to fade.
    m_pControl->Update(3.5f);
    EXPECT_FALSE(m_pControl->IsFiringActive(NAI::AttackHeavyGun)) << "the activity fades";
}

TEST_F(AttackControlTest, ExcludedTargetsAndDisabledRowsGetNoWeapons)
{
    Scene(4);
    m_pControl->AddExcludedTarget(m_pTarget);
    Order(NAI::AttackHeavyGun, 3);
    m_pControl->Update(0.1f);
    EXPECT_NE(m_pControl->GetWeaponState(NAI::AttackHeavyGun, 0)->GetFireStatus(), NAI::Firing);
    // The exclusion is lifted before the row is disabled, so in the next Update the disabled row
    // is what holds the gun back.
    m_pControl->ClearExcludedTargets();
    m_pControl->SetRowEnabled(NAI::AttackHeavyGun, false);
    m_pControl->Update(0.1f);
    EXPECT_NE(m_pControl->GetWeaponState(NAI::AttackHeavyGun, 0)->GetFireStatus(), NAI::Firing);
    // With both obstacles gone the gun fires on the order given at the start, which shows that
    // neither of them cancelled the order.
    m_pControl->SetRowEnabled(NAI::AttackHeavyGun, true);
    m_pControl->Update(0.1f);
    EXPECT_EQ(m_pControl->GetWeaponState(NAI::AttackHeavyGun, 0)->GetFireStatus(), NAI::Firing);
}

TEST_F(AttackControlTest, ASavedEngagementKeepsItsTargets)
{
    Scene(4);
    StandIn* pSecond = Place(WorldTypeIds::kNaval, RELATION_ENEMY, {0.0f, 0.0f, -1500.0f}, 7);
    NAI::SBattleBehaviorParams params;
    params.m_eAttackType = NAI::AttackNone;
    for (auto [pObject, eType, nPriority] : {std::tuple{(CAbstractInteractiveObject*)m_pTarget, NAI::AttackTorpedo, 2},
                                             std::tuple{(CAbstractInteractiveObject*)pSecond, NAI::AttackHeavyGun, 3}}) {
        NAI::STargetInfo info;
        info.pTarget.Reset(pObject);
        info.m_eAttackType = eType;
        info.m_eAttackPriority = nPriority;
        params.targets.push_back(info);
    }
    m_pControl->SetBattleBehavior(CAttackControl::BehaviorAttack, &params);
    // The second target is both ordered and excluded, so the save has to carry the two facts
    // separately: it comes back among the targets and also as excluded.
    m_pControl->AddExcludedTarget(pSecond);
    m_pControl->SetTorpedoShots(3);
    m_pControl->Update(0.1f);
    ASSERT_TRUE(m_pControl->PrepareSave());
    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    ASSERT_TRUE(m_pControl->TransferState(&state));

    state.SetDirection(SaveLoadSystem::State::Load);
    CAttackControl restored(m_pOwner);
    // The gun is added to the same row before the load, because the last check asks the restored
    // control for weapon state 0 of that row.
    restored.AddWeapon(m_pGun, NAI::AttackHeavyGun);
    ASSERT_TRUE(restored.TransferState(&state));
    ASSERT_TRUE(restored.ResolveAfterLoad());
    EXPECT_EQ(restored.GetBattleBehavior(), CAttackControl::BehaviorAttack);
    ASSERT_EQ(restored.GetBattleParams().targets.size(), 2u);
    EXPECT_EQ(restored.GetBattleParams().targets[0].Get(), m_pTarget);
    EXPECT_EQ(restored.GetBattleParams().targets[0].m_eAttackType, NAI::AttackTorpedo);
    EXPECT_EQ(restored.GetBattleParams().targets[1].Get(), pSecond);
    EXPECT_EQ(restored.GetBattleParams().targets[1].m_eAttackPriority, 3);
    EXPECT_EQ(restored.GetBattleParams().targets[1].m_eAttackType, NAI::AttackHeavyGun);
    EXPECT_TRUE(restored.IsExcludedTarget(pSecond));
    EXPECT_EQ(restored.GetTorpedoShots(), 3);
    EXPECT_TRUE(restored.IsAlarmed());
    EXPECT_EQ(restored.GetWeaponState(NAI::AttackHeavyGun, 0)->GetTarget(),
              m_pControl->GetWeaponState(NAI::AttackHeavyGun, 0)->GetTarget());
}

TEST_F(AttackControlTest, ARowOutsideTheAttackTypesIsRefused)
{
    Scene(4);
    // 9 and -1 fall outside the rows on either side. Neither call may touch a real row, so the gun
    // has to fire as usual afterwards.
    m_pControl->SetRowEnabled(9, false);
    m_pControl->SetRowEnabled(-1, false);
    Order(NAI::AttackHeavyGun, 3);
    m_pControl->Update(0.1f);
    EXPECT_EQ(m_pControl->GetWeaponState(NAI::AttackHeavyGun, 0)->GetFireStatus(), NAI::Firing)
        << "no row was switched off";
    EXPECT_TRUE(m_log.Contains("refused"));
}

TEST_F(AttackControlTest, SuitabilityAndPermittedRowsFollowTheTargetsKind)
{
    StandIn* pPlane = Place(WorldTypeIds::kAirPlane, RELATION_ENEMY, {0.0f, 500.0f, 0.0f}, NAI::kKindAirPlane);
    StandIn* pBase = Place(WorldTypeIds::kBase, RELATION_ENEMY, {0.0f, 0.0f, 900.0f}, NAI::kKindIslandBase);
    StandIn* pBoat = Ship(RELATION_ENEMY, {0.0f, 0.0f, 100.0f});
    pBoat->SetObjectType(CAttackControl::kKindTorpedoBoat);
    EXPECT_EQ(CAttackControl::GetBestAttackType(pPlane), NAI::AttackFlakGun);
    EXPECT_EQ(CAttackControl::GetBestAttackType(pBase), NAI::AttackRocket);
    EXPECT_EQ(CAttackControl::GetAttackTypeSuitability(pPlane, NAI::AttackNone), 0);
    EXPECT_EQ(CAttackControl::GetAttackTypeSuitability(pBoat, NAI::AttackNone), 1);
    struct Case {
        const CAbstractInteractiveObject* pObject;
        int32_t eType;
        bool bAllowed;
    };
    // A plane refuses heavy guns alone but accepts AttackAll, and a null object does not rule out
    // bombs, so a caller with no target gets true for them.
    const Case cases[] = {{pPlane, NAI::AttackLightGun, true},  {pPlane, NAI::AttackHeavyGun, false},
                          {pPlane, NAI::AttackAll, true},       {pBase, NAI::AttackTorpedo, false},
                          {pBase, NAI::AttackLightGun, false},  {pBase, NAI::AttackRocket, true},
                          {pBoat, NAI::AttackTorpedo, false},   {pBoat, NAI::AttackBomb, false},
                          {pBoat, NAI::AttackLightGun, true},   {nullptr, NAI::AttackBomb, true}};
    for (const Case& c : cases)
        EXPECT_EQ(CAttackControl::CanAttackObjectType(c.pObject, c.eType), c.bAllowed) << c.eType;
}

} // namespace
