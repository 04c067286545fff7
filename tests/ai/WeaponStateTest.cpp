// Weapon states on weapons built in place (devices of barrels that only note
// the shots they are asked for) with a fixed clock: bursts, the heavy gun's
// first wait, errors and their recovery, released weapons and targets, the
// player's weapon and the saved state.
#include "WeaponFixture.h"

#include "ai/CWeaponState.h"
#include "core/State.h"

#include <limits>

namespace {

using NAI::CWeaponState;
using aitest::StateWeapon;

// Drives a CWeaponState through short scripted runs and reads back what it asks of its weapon. An
// order is made by adding candidates and then taking the best one; Update advances the state in
// 0.1 s steps and returns true on the step that starts the fire. Because the quiet barrel shoots
// nothing, the request count of device 0 can be read as the trace of a start. The states are
// locals of the test bodies, so they are gone before TearDown releases the weapons.
class WeaponStateTest : public aitest::WeaponFixture {
protected:
    // Gives an order without a target object: the null pointer leaves just the point 500 units
    // along z to fire at. As the sole candidate it wins with any score, and no target can be
    // released under it.
    static void OrderAtPoint(CWeaponState& state)
    {
        state.AddCandidate({nullptr, float3{0.0f, 0.0f, 500.0f}, 1.0f});
        state.TakeBestCandidate();
    }
};

TEST_F(WeaponStateTest, ALightGunAsksForItsBurstOfShots)
{
    struct Case {
        float fDuration, fRate;
        int32_t nShots;
    };
    // Rate 120 a minute: a shot every 0.5 s.
    for (const Case c : {Case{3.0f, 120.0f, 7}, Case{1.0f, 120.0f, 3}, Case{0.2f, 60.0f, 1}}) {
        // The expected counts are one shot at once plus one for each whole interval in the burst:
        // 3 s / 0.5 s gives 6 + 1 = 7, 1 s / 0.5 s gives 3, and 0.2 s at one shot a second gives
        // 1.
        StateWeapon* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 10, c.fRate);
        pGun->SetFiringDuration(c.fDuration);
        CWeaponState state(pGun, NAI::AttackLightGun);
        // The fire time stays zero until an order is taken, which then loads the weapon's firing
        // duration.
        EXPECT_FLOAT_EQ(state.GetFireTime(), 0.0f);
        OrderAtPoint(state);
        EXPECT_EQ(state.GetFireStatus(), NAI::Firing);
        EXPECT_FLOAT_EQ(state.GetFireTime(), c.fDuration);
        EXPECT_TRUE(state.Update(0.1f));
        EXPECT_EQ(pGun->GetDevice(0)->GetRequest(), c.nShots) << c.fDuration << " s at " << c.fRate;
        EXPECT_FALSE(state.IsStartFirePending());
    }
}

TEST_F(WeaponStateTest, AHeavyGunWaitsOnceBeforeItsFirstShot)
{
    // A seed whose first draw is a wait worth seeing.
    uint32_t dwSeed = 1;
    // The empty loop tries seeds until the first draw is at least 8000. The test itself uses up
    // that draw, so the same seed is set again below before the state is built.
    for (os::Random::Seed(dwSeed); os::Random::Next() < 8000; os::Random::Seed(++dwSeed)) {
    }
    os::Random::Seed(dwSeed);
    StateWeapon* pGun = Make(CWeaponObject::TYPEID_HEAVY_GUN, 10, 20.0f);
    CWeaponState state(pGun, NAI::AttackHeavyGun);
    const float fDelay = state.GetStartDelay();
    EXPECT_GE(fDelay, 0.0f);
    EXPECT_LE(fDelay, 2.0f) << "the shot interval of 3 s is cut to 2";
    // A delay near zero would let the first Update fire and prove no waiting, so the test insists
    // on several 0.1 s steps.
    ASSERT_GT(fDelay, 0.4f);
    OrderAtPoint(state);
    float fWaited = 0.0f;
    // Only refused steps are counted, so the sum can differ from the delay by about one step; the
    // 0.11 tolerance covers that and the rounding. The 3 s limit ends the loop if the shot never
    // comes.
    while (!state.Update(0.1f)) {
        fWaited += 0.1f;
        ASSERT_LT(fWaited, 3.0f);
    }
    EXPECT_NEAR(fWaited, fDelay, 0.11f);
    EXPECT_EQ(pGun->GetDevice(0)->GetRequest(), 1);

    // Ends the running request so that the second order has a start of its own to make.
    pGun->StopFire(-1);
    OrderAtPoint(state);
    EXPECT_TRUE(state.Update(0.1f)) << "a later order does not wait again";
    CWeaponState light(Make(CWeaponObject::TYPEID_LIGHT_GUN, 10), NAI::AttackLightGun);
    EXPECT_FLOAT_EQ(light.GetStartDelay(), 0.0f);
}

TEST_F(WeaponStateTest, AWeaponOutOfAmmunitionWaitsInErrorUntilItIsFed)
{
    StateWeapon* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 0);
    CWeaponState state(pGun, NAI::AttackLightGun);
    state.Update(0.1f);
    EXPECT_EQ(state.GetFireStatus(), NAI::Error);
    EXPECT_EQ(state.GetFireError(), NAI::NoAmmo);
    state.Update(0.1f);
    EXPECT_EQ(state.GetFireError(), NAI::NoAmmo) << "it stays while the weapon is dry";
    // Feeding the clip directly is enough, as the state reads the ammunition anew on its next
    // Update. Recovery takes two steps: the first clears the error, and by the second the status
    // is Ready.
    pGun->GetClip(0)->ammo_count = 5;
    state.Update(0.1f);
    EXPECT_EQ(state.GetFireError(), NAI::ErrorNone);
    state.Update(0.1f);
    EXPECT_EQ(state.GetFireStatus(), NAI::Ready);
    EXPECT_EQ(state.GetAmmo(), 5);
}

TEST_F(WeaponStateTest, AReleasedWeaponLeavesTheStateInErrorWithoutAWeapon)
{
    StateWeapon* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 5);
    CWeaponState state(pGun, NAI::AttackLightGun);
    // Clears the fixture's entry, since TearDown skips nulls and would otherwise release this
    // weapon a second time.
    m_weapons.back() = nullptr;
    pGun->Release();
    EXPECT_EQ(state.GetWeapon(), nullptr);
    EXPECT_FALSE(state.IsUsable());
    EXPECT_EQ(state.GetAmmo(), 0);
    // Unlike NoAmmo, this error has no way back, so repeated updates must neither clear it nor
    // touch the released weapon.
    for (int i = 0; i < 3; ++i) {
        state.Update(0.1f);
        EXPECT_EQ(state.GetFireStatus(), NAI::Error);
        EXPECT_EQ(state.GetFireError(), NAI::NoWeapon);
    }
}

TEST_F(WeaponStateTest, AReleasedTargetEndsTheOrder)
{
    StateWeapon* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 5);
    aitest::StandIn* pTarget = Ship(RELATION_ENEMY, {0.0f, 0.0f, 800.0f});
    CWeaponState state(pGun, NAI::AttackLightGun);
    // Scores run 1, 5, 5, so the tie between the last two shows that a later equal score does not
    // displace an earlier one.
    state.AddCandidate({nullptr, float3{}, 1.0f});
    state.AddCandidate({pTarget, float3{0.0f, 1.0f, 0.0f}, 5.0f});
    state.AddCandidate({nullptr, float3{}, 5.0f});
    state.TakeBestCandidate();
    EXPECT_EQ(state.GetTarget(), pTarget) << "the first of the best scores";
    EXPECT_TRUE(state.HasTargetChanged());
    EXPECT_EQ(pGun->GetTarget(), pTarget);
    pTarget->Release();
    // A null target is also what an order at a point carries, so the state must tell a lost target
    // from one that was never there: here it drops the order and goes to Ready, not to Error.
    state.Update(0.1f);
    EXPECT_EQ(state.GetFireStatus(), NAI::Ready);
    EXPECT_EQ(state.GetTarget(), nullptr);
}

TEST_F(WeaponStateTest, ThePlayersWeaponNeitherFiresNorChanges)
{
    StateWeapon* pGun = Make(CWeaponObject::TYPEID_LIGHT_GUN, 5);
    CWeaponState state(pGun, NAI::AttackLightGun);
    OrderAtPoint(state);
    // Focus arrives after the order but before any Update, so the start is still pending and must
    // be held, not dropped or turned into an error.
    pGun->SetFocus(true);
    EXPECT_FALSE(state.IsUsable());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(state.Update(0.1f));
    EXPECT_EQ(state.GetFireStatus(), NAI::Firing);
    EXPECT_TRUE(state.IsStartFirePending());
    EXPECT_EQ(pGun->GetDevice(0)->GetRequest(), 0);
    pGun->SetFocus(false);
    EXPECT_TRUE(state.Update(0.1f)) << "handed back, the order goes on";
}

TEST_F(WeaponStateTest, ASavedStateKeepsItsOrderAndRefusesDamage)
{
    StateWeapon* pGun = Make(CWeaponObject::TYPEID_FLAK_GUN, 5);
    aitest::StandIn* pTarget = Ship(RELATION_ENEMY, {0.0f, 0.0f, 800.0f});
    CWeaponState state(pGun, NAI::AttackFlakGun);
    state.AddCandidate({pTarget, float3{1.0f, 2.0f, 3.0f}, 1.0f});
    state.TakeBestCandidate();
    // The order of calls matters: PrepareSave comes before the transfer, and ResolveAfterLoad
    // comes after the reading one to turn the saved id back into a target. One State object serves
    // both ways once its direction is flipped.
    state.PrepareSave();
    SaveLoadSystem::State saved(SaveLoadSystem::State::Save);
    ASSERT_TRUE(state.TransferState(&saved));
    saved.SetDirection(SaveLoadSystem::State::Load);
    CWeaponState restored(pGun, NAI::AttackFlakGun);
    ASSERT_TRUE(restored.TransferState(&saved));
    ASSERT_TRUE(restored.ResolveAfterLoad());
    EXPECT_EQ(restored.GetTarget(), pTarget);
    EXPECT_EQ(restored.GetFireStatus(), NAI::Firing);
    EXPECT_TRUE(restored.IsStartFirePending());
    EXPECT_FLOAT_EQ(restored.GetFireTime(), 1.0f) << "a flak burst lasts a second";
    EXPECT_FLOAT_EQ(restored.GetTargetPos().z, 3.0f);

    SaveLoadSystem::State damaged(SaveLoadSystem::State::Load);
    // Keys must match the spelling TransferState uses, or the values would go unread and the test
    // would pass for nothing. Values out of range fall back one by one: type 99 to the
    // constructor's type, status 77 to Ready, error 12 to none, the unknown id to no target and
    // NaN to zero.
    damaged.SetDword("( DWORD& )m_eAttackType", 99);
    damaged.SetDword("( DWORD& )m_eFireStatus", 77);
    damaged.SetDword("( DWORD& )m_eFireError", 12);
    damaged.SetDword("m_dwTargetID", 0xFFFFFFFFu);
    damaged.SetFloat("m_fFireTime", std::numeric_limits<float>::quiet_NaN());
    CWeaponState hurt(pGun, NAI::AttackFlakGun);
    ASSERT_TRUE(hurt.TransferState(&damaged));
    hurt.ResolveAfterLoad();
    EXPECT_EQ(hurt.GetAttackType(), NAI::AttackFlakGun);
    EXPECT_EQ(hurt.GetFireStatus(), NAI::Ready);
    EXPECT_EQ(hurt.GetFireError(), NAI::ErrorNone);
    EXPECT_EQ(hurt.GetTarget(), nullptr);
    EXPECT_FLOAT_EQ(hurt.GetFireTime(), 0.0f);
}

} // namespace
