// Fire solutions of an attack control on weapons built in place and
// stand-in targets: what counts as a large or wide target, the scatter of
// misses, the torpedo lead point and the gun's yaw test.
#include "FilterFixture.h"

#include "ai/CAttackControl.h"
#include "scene/SceneObjectRegistry.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponObject.h"

#include <cmath>

namespace {

using NAI::CAttackControl;
using NAI::CWeaponState;

class AimTest : public aitest::FilterFixture {
protected:
    // The weapons go first, while the ammo types and the fixture still stand; the fixture's own
    // teardown comes last.
    void TearDown() override
    {
        for (CWeaponObject* p : m_weapons)
            p->Release();
        CAmmoTypeManager::Unload();
        PurgeUnusedSceneObjects();
        aitest::FilterFixture::TearDown();
    }
    // Makes a weapon and notes it in m_weapons, so a test uses the pointer freely and must not
    // release it itself.
    CWeaponObject* Weapon(CAbstract3DObject::TypeId pKind)
    {
        auto* p = new CWeaponObject(pKind);
        m_weapons.push_back(p);
        return p;
    }
    std::vector<CWeaponObject*> m_weapons;
};

TEST_F(AimTest, ATargetsRadiusAgainstItsDistanceMakesItLargeOrWide)
{
    struct Case {
        float fDistance;
        bool bLarge, bWide;
    };
    // With a radius of 100 the ratios to the distance are 0.1, 0.05 and 0.025. The cases therefore
    // pin the limit for large between 0.05 and 0.1, and the one for wide between 0.025 and 0.05.
    for (const Case c : {Case{1000.0f, true, true}, Case{2000.0f, false, true}, Case{4000.0f, false, false}}) {
        EXPECT_EQ(CAttackControl::IsLargeTarget(100.0f, c.fDistance, 4), c.bLarge) << c.fDistance;
        EXPECT_EQ(CAttackControl::IsWideTarget(100.0f, c.fDistance), c.bWide) << c.fDistance;
    }
    // The same ratio of 0.1 that was large for kind 4 above is not large for a submarine.
    EXPECT_FALSE(CAttackControl::IsLargeTarget(100.0f, 1000.0f, CAttackControl::kKindSubmarine));
    EXPECT_TRUE(CAttackControl::IsLargeTarget(100.0f, 0.0f, 4)) << "the distance counts as at least 1";
}

TEST_F(AimTest, ALightGunsMissesFallShortOrLongAroundAnOrdinaryVessel)
{
    aitest::StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    aitest::StandIn* pTarget = Ship(RELATION_ENEMY, {0.0f, 0.0f, 3000.0f});
    // A radius of 20 at 3000 is a ratio below 0.007, far under the 0.025 that is neither large nor
    // wide, so the ordinary scatter applies.
    pTarget->SetRadius(20.0f);
    pTarget->SetBounds(AABB(float3{-5.0f, 0.0f, -30.0f}, float3{5.0f, 1.0f, 30.0f}));
    // The gun gets no effective distance, so all 400 aims below are misses and the loop samples
    // the scatter alone.
    CWeaponObject* pGun = Weapon(CWeaponObject::TYPEID_LIGHT_GUN);
    CAttackControl control(pOwner);
    CWeaponState state(pGun, NAI::AttackLightGun);
    state.SetOwner(pOwner);
    // The control aims at the target the state has taken, so the candidate is added and then taken
    // before the first aim.
    state.AddCandidate({pTarget, float3{}, 1.0f});
    state.TakeBestCandidate();
    int nShort = 0, nLong = 0;
    for (int i = 0; i < 400; ++i) {
        CAbstractInteractiveObject* pAim = nullptr;
        float3 vOffset{};
        control.ComputeAimPoint(state, pAim, vOffset);
        ASSERT_EQ(pAim, pTarget) << "a weapon without range never hits";
        // The box runs from 0 to 1 in height, so 0.5 is its middle. Short misses then lie at
        // heights 0 to 0.45 and long ones at 0.8 to 1.55; a value in the gap between fails either
        // branch.
        const float fy = vOffset.y - 0.5f;
        if (fy < 0.0f) {
            EXPECT_GE(fy, -0.5f - 1e-4f);
            EXPECT_LE(fy, -0.05f + 1e-4f);
            ++nShort;
        } else {
            EXPECT_GE(fy, 0.3f - 1e-4f);
            EXPECT_LE(fy, 1.05f + 1e-4f);
            ++nLong;
        }
        EXPECT_GE(vOffset.x, -5.0f);
        EXPECT_LE(vOffset.x, 5.0f);
        // Along the hull the spread runs a little past both ends.
        EXPECT_GE(vOffset.z, -30.0f - 60.0f * 0.1f * 3.0f - 1e-3f);
        // A tenth of the length 60, three times over, is 18, so z stays within -48 to 48.
        EXPECT_LE(vOffset.z, 30.0f + 60.0f * 0.1f * 3.0f + 1e-3f);
    }
    // Each side must take more than 30 percent of the 400 aims; an even split would be 200.
    EXPECT_GT(nShort, 120);
    EXPECT_GT(nLong, 120);
}

TEST_F(AimTest, TheTorpedoLeadPointRunsAheadOfAMovingTarget)
{
    aitest::StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    aitest::StandIn* pTarget = Ship(RELATION_ENEMY, {0.0f, 0.0f, 290.0f});
    CWeaponObject* pLauncher = Weapon(CWeaponObject::TYPEID_TORPEDO_LAUNCHER);
    CAttackControl control(pOwner);
    CWeaponState state(pLauncher, NAI::AttackTorpedo);
    state.SetOwner(pOwner);
    const float3 vStill = control.ComputeTorpedoLead(state, pTarget);
    EXPECT_NEAR(vStill.z, 290.0f, 1e-3f) << "a target at rest is its own lead point";
    EXPECT_NEAR(vStill.x, 0.0f, 1e-3f);

    // No projectile speed: taken as 29, so the torpedo needs 10 s to the
    // target's place; the target crossing at 10 a second runs on.
    pTarget->vcVelocity = float3{10.0f, 0.0f, 0.0f};
    const float3 vLead = control.ComputeTorpedoLead(state, pTarget);
    // The first estimate of 10 s puts x at exactly 100. Taking the run to that point, about 306.8,
    // gives 10.58 s and x = 105.8, and the next round 106.4, so a value above 100 shows that the
    // estimate was refined.
    EXPECT_GT(vLead.x, 100.0f);
    // The time the torpedo needs to the lead point itself; at the true meeting point the target
    // covers x in just that time.
    const float t = std::sqrt(LengthSq(vLead)) / 29.0f;
    EXPECT_NEAR(vLead.x, 10.0f * t, 1.0f) << "close to the meeting point after three rounds";
    EXPECT_EQ(control.ComputeTorpedoLead(state, nullptr).z, 0.0f);
    EXPECT_EQ(control.GetTorpedoLeadPoint(pTarget).x, 0.0f) << "no torpedo row, no lead";
    // The lead point by target alone works from the control's own weapon rows, so it matches the
    // direct computation only once the launcher is added.
    control.AddWeapon(pLauncher, NAI::AttackTorpedo);
    EXPECT_NEAR(control.GetTorpedoLeadPoint(pTarget).x, vLead.x, 1e-3f);
}

TEST_F(AimTest, ATorpedoLauncherFiresWhenTheEntryPointSweepsAcrossTheLeadPoint)
{
    // A torpedo boat at the origin heading along z; a target 1000 ahead
    // lying across the path (its length along x), 60 long.
    aitest::StandIn* pOwner = Place(WorldTypeIds::kNaval, RELATION_FRIEND, {0.0f, 0.0f, 0.0f},
                                    CAttackControl::kKindTorpedoBoat);
    aitest::StandIn* pTarget = Ship(RELATION_ENEMY, {-40.0f, 0.0f, 1000.0f});
    // The third axis is the hull's length, so the bow points to +x and the hull reaches 30 either
    // side of its position.
    pTarget->SetAxes({0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    pTarget->SetBounds(AABB(float3{-5.0f, -2.0f, -30.0f}, float3{5.0f, 2.0f, 30.0f}));
    CWeaponObject* pLauncher = Weapon(CWeaponObject::TYPEID_TORPEDO_LAUNCHER);
    CAttackControl control(pOwner);
    CWeaponState state(pLauncher, NAI::AttackTorpedo);
    state.SetOwner(pOwner);
    state.AddCandidate({pTarget, float3{}, 1.0f});
    state.TakeBestCandidate();

    EXPECT_FALSE(control.IsAimed(state, 0.0f)) << "the path meets the bow half, outside the window";
    // The target is at rest, so its lead point is its own position. The boat's run is the line x =
    // 0, which passes 40 from the hull's centre on the bow side, hence the positive sign.
    EXPECT_NEAR(state.GetTorpedoMiss(), 40.0f, 0.5f);
    pTarget->SetPosition({40.0f, 0.0f, 1000.0f});
    // A miss of 40 was outside the window a moment ago and is no smaller now. What counts is the
    // change of sign since the previous call, which the state remembers, so the order of these
    // calls matters.
    EXPECT_TRUE(control.IsAimed(state, 0.0f)) << "the entry point swept across the lead point";
    EXPECT_NEAR(state.GetTorpedoMiss(), -40.0f, 0.5f);
    EXPECT_FALSE(control.IsAimed(state, 0.0f)) << "on the same side it waits again";
    pTarget->SetPosition({5.0f, 0.0f, 1000.0f});
    // The run still passes on the stern side, so no sweep can explain this shot; only the small
    // distance of 5 from the centre does.
    EXPECT_TRUE(control.IsAimed(state, 0.0f)) << "inside the window";
    pTarget->SetPosition({200.0f, 0.0f, 1000.0f});
    // The hull now spans x from 170 to 230, clear of the run at x = 0, and the side has not
    // changed either.
    EXPECT_FALSE(control.IsAimed(state, 0.0f)) << "the path misses the target";
}

TEST_F(AimTest, AGunIsAimedWithinItsYawTolerance)
{
    aitest::StandIn* pOwner = Ship(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    const float fHeading = 5.0f * 3.14159265f / 180.0f;
    // Headings are measured from z towards x, which puts the target 5 degrees to the side at a
    // range of 1000.
    aitest::StandIn* pTarget =
        Ship(RELATION_ENEMY, {1000.0f * std::sin(fHeading), 0.0f, 1000.0f * std::cos(fHeading)});
    CWeaponObject* pGun = Weapon(CWeaponObject::TYPEID_LIGHT_GUN);
    CAttackControl control(pOwner);
    CWeaponState state(pGun, NAI::AttackLightGun);
    state.SetOwner(pOwner);
    EXPECT_TRUE(control.IsAimed(state, 0.1f)) << "without a target any aim will do";
    state.AddCandidate({pTarget, float3{}, 1.0f});
    state.TakeBestCandidate();
    // The turret's yaw is in degrees while the tolerance is in radians. A yaw of 350 is -10, so
    // the gun is 15 degrees off the target at 5; the plain difference of 345 would fail the checks
    // that follow.
    pGun->GetTurret()->SetYaw(350.0f);
    EXPECT_FALSE(control.IsAimed(state, 15.0f * 3.14159265f / 180.0f)) << "15 degrees off is not within 15";
    EXPECT_TRUE(control.IsAimed(state, 0.0f)) << "a tolerance of 0 means 20 degrees";
    EXPECT_TRUE(control.IsAimed(state, 16.0f * 3.14159265f / 180.0f));
    // From 200 to 5 is 165 degrees the short way round, far beyond the default of 20.
    pGun->GetTurret()->SetYaw(200.0f);
    EXPECT_FALSE(control.IsAimed(state, 0.0f));
}

} // namespace
