/*
 * Checks the figures, growth and bookkeeping of explosions, built either from a power or from two
 * radii and a full damage. A new explosion hangs itself on the scene root, so a test can question
 * it at once without attaching it. The figure tests ask about points at chosen distances, the
 * growth test lets frames pass until the explosions leave the root, and the hit test calls the
 * vessels' handlers by hand. Once enough frames have run, an explosion has released itself and a
 * pointer kept to it must not be used.
 */
#include "TorpedoSeaFixture.h"

#include "config/MissionNavalStats.h"
#include "physics/PhysModel.h"
#include "view/CPointLight.h"
#include "world/HitSources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace weaponstest {
namespace {

class ExplosionTest : public TorpedoSeaFixture {
protected:
    // Explosions in the figure tests stand at the origin, so a point on the x axis has its x as
    // its distance.
    static float3 At(float d) { return float3{d, 0.0f, 0.0f}; }
};

TEST_F(ExplosionTest, PowerFormFiguresFollowFromThePower)
{
    // With power 300 the strength is 4297.18, about 14.32 times the power, and the direct hit
    // damage of 21485.9 is five times the strength.
    auto* pExplosion = new CExplosion(float3{}, 300.0f, CExplosion::kTorpedo);
    EXPECT_NEAR(pExplosion->GetStrength(), 4297.18f, 0.01f);
    EXPECT_NEAR(pExplosion->GetMaxRadius(), 16.26f, 0.01f);
    EXPECT_NEAR(pExplosion->GetDirectHitDamage(At(0.0f)), 21485.9f, 0.1f);
    EXPECT_NEAR(pExplosion->GetDirectHitDamage(At(19.9f)), 21485.9f, 0.1f) << "distance does not matter up to 20";
    // The cut at 20 is a step, not a slope: full damage at 19.9 and exactly 0 at 20.1, although
    // the greatest radius is only 16.26.
    EXPECT_EQ(pExplosion->GetDirectHitDamage(At(20.1f)), 0.0f);
    ASSERT_NE(pExplosion->GetLight(), nullptr);
    EXPECT_NEAR(pExplosion->GetLight()->m_world.Range, 107.1f, 0.05f);
    EXPECT_NEAR(pExplosion->GetLightDuration(), 0.082f, 0.0005f);
    EXPECT_EQ(pExplosion->GetParent(), m_pRoot);

    // The intensity is capped at d² = 2 and reaches no farther than 120.
    EXPECT_FLOAT_EQ(pExplosion->GetIntensityAt(At(0.0f)), pExplosion->GetStrength() / 2.0f);
    // Past the cap the intensity falls with the square of the distance: 4297.18 / 100 is about
    // 42.97 at 10. The damage there is the intensity times the distance, about 429.7.
    EXPECT_FLOAT_EQ(pExplosion->GetIntensityAt(At(10.0f)), pExplosion->GetStrength() / 100.0f);
    EXPECT_FLOAT_EQ(pExplosion->GetDamageAt(At(10.0f)), pExplosion->GetStrength() / 10.0f);
    EXPECT_EQ(pExplosion->GetIntensityAt(At(17.0f)), 0.0f) << "beyond the greatest radius";
    // An explosion of ordinary power ends at its radius long before 120, so the fixed limit shows
    // only with one whose radius is greater still.
    auto* pHuge = new CExplosion(float3{}, 1.0e6f, CExplosion::kGeneric);
    ASSERT_GT(pHuge->GetMaxRadius(), 200.0f);
    EXPECT_GT(pHuge->GetIntensityAt(At(119.0f)), 0.0f);
    EXPECT_EQ(pHuge->GetIntensityAt(At(121.0f)), 0.0f);
}

TEST_F(ExplosionTest, FixedDamageFallsLinearlyBetweenItsRadii)
{
    // Full damage 100 up to 5, none from 15 on, and linear between: at 10 it is 100 * (15 - 10) /
    // (15 - 5) = 50.
    auto* pExplosion = new CExplosion(float3{}, 5.0f, 15.0f, 100.0f, CExplosion::kDepthCharge);
    const struct {
        float d, damage;
    } cases[] = {{0.0f, 100.0f}, {3.0f, 100.0f}, {10.0f, 50.0f}, {15.0f, 0.0f}, {40.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(pExplosion->GetDamageAt(At(c.d)), c.damage, 0.001f) << c.d;
    // The intensity is the damage divided by the distance, here 50 / 10 = 5.
    EXPECT_NEAR(pExplosion->GetIntensityAt(At(10.0f)), 5.0f, 0.001f);
    // A direct hit ignores the falloff: 19 lies outside the outer radius of 15 and still gives the
    // full 100.
    EXPECT_EQ(pExplosion->GetDirectHitDamage(At(19.0f)), 100.0f);
    EXPECT_FLOAT_EQ(pExplosion->GetPower(), 0.123f);

    // A creator passing equal radii: full damage inside, none at the edge
    // and beyond, never a division by zero.
    auto* pEqual = new CExplosion(float3{}, 10.0f, 10.0f, 100.0f, CExplosion::kDepthCharge);
    // Distance 10 is both radii at once and must count as outside. Interpolating there would
    // divide 0 by 0, and the finite check tells such a result from a merely wrong number.
    for (const auto& [d, damage] : {std::pair{5.0f, 100.0f}, {10.0f, 0.0f}, {11.0f, 0.0f}}) {
        EXPECT_TRUE(std::isfinite(pEqual->GetDamageAt(At(d)))) << d;
        EXPECT_EQ(pEqual->GetDamageAt(At(d)), damage) << d;
    }
}

TEST_F(ExplosionTest, GrowsAtTwoHundredPerSecondAnnouncesItselfOnceAndEnds)
{
    int nSignals = 0;
    ExplosionEvent last;
    // Counts the announcements of both explosions and keeps the last one. The explosion created
    // second announces itself second, hence the 50 expected for x.
    ExplosionSignal().connect([&](const ExplosionEvent& e) {
        ++nSignals;
        last = e;
    });
    auto* pExplosion = new CExplosion(float3{5.0f, -2.0f, 0.0f}, 300.0f, CExplosion::kTorpedo);
    auto* pSilent = new CExplosion(float3{50.0f, -2.0f, 0.0f}, 300.0f, CExplosion::kDepthCharge);
    Frames(1);
    EXPECT_EQ(nSignals, 2);
    EXPECT_EQ(last.vcPosition.x, 50.0f);
    EXPECT_FLOAT_EQ(last.fEnergy, 300.0f);
    // The announced radius is the greatest one the explosion will reach, while the sphere itself
    // still stands at 0.01.
    EXPECT_FLOAT_EQ(last.fRadius, pSilent->GetMaxRadius());
    ASSERT_NE(pExplosion->GetActor(), nullptr);
    EXPECT_TRUE(pExplosion->GetLight()->IsEnabled()) << "a torpedo's explosion flashes";
    EXPECT_FALSE(pSilent->GetLight()->IsEnabled()) << "a depth charge's does not";
    EXPECT_EQ(pExplosion->GetRadius(), 0.01f) << "the sphere grows from the next physics step on";
    Frames(1);
    // Each physics step of 1/60 s adds 200 / 60.
    const float fSteps = (pExplosion->GetRadius() - 0.01f) / (200.0f / 60.0f);
    // A frame may hold more than one physics step, so the growth has to be a whole number of steps
    // and at least one, not exactly one.
    EXPECT_GE(fSteps, 0.99f);
    EXPECT_NEAR(fSteps, std::round(fSteps), 0.01f);
    EXPECT_FALSE(pExplosion->IsFinished());
    const uint32_t nChildren = m_pRoot->GetChildCount();
    // From 0.01 to 16.26 at 200 / 60 a step takes five steps. Both pointers may be dangling after
    // this, so only the root is asked from here on.
    Frames(4);
    EXPECT_EQ(nSignals, 2) << "once per explosion";
    EXPECT_LT(m_pRoot->GetChildCount(), nChildren) << "both are released once grown";
    // A lower child count could come from one explosion alone; the walk shows that neither is
    // left.
    for (uint32_t i = 0; i < m_pRoot->GetChildCount(); ++i)
        EXPECT_EQ(dynamic_cast<CExplosion*>(m_pRoot->GetChild(i)), nullptr);
}

TEST_F(ExplosionTest, HitListAttackerAndOneStatisticsHitPerExplosion)
{
    CNavalObject* pA = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    CNavalObject* pB = Spawn("Transport", float3{100.0f, 0.0f, 0.0f});
    auto* pStats = new CMissionNavalStats();
    auto* pExplosion = new CExplosion(float3{}, 300.0f, CExplosion::kTorpedo);
    pExplosion->SetStatsRecord(pStats);
    EXPECT_FALSE(pExplosion->WasObjectHit(pA));
    // Adding the same vessel twice must do no harm.
    pExplosion->AddHitObject(pA);
    pExplosion->AddHitObject(pA);
    EXPECT_TRUE(pExplosion->WasObjectHit(pA));
    EXPECT_FALSE(pExplosion->WasObjectHit(pB));

    IExplosionHit& hit = *pExplosion;
    // The handlers are called directly because the second vessel stands 100 away, far outside the
    // radius of 16.26. Two vessels struck by one explosion still add 1 to the record, not 2.
    pA->OnExplosion(&hit, float3{});
    pB->OnExplosion(&hit, float3{100.0f, 0.0f, 0.0f});
    EXPECT_EQ(pStats->bulletsHit[WEAPON_CATEGORY_TORPEDOES], 1u);
    EXPECT_EQ(pStats->bulletsHit[WEAPON_CATEGORY_MINES], 0u);

    // A launcher's torpedo counts in the launcher's record and makes it the
    // last attacker of what it hits.
    CNavalObject* pBoat = Spawn("Elco", float3{0.0f, 0.0f, 300.0f});
    // A second explosion counts anew, even on a vessel that the first one has already struck.
    auto* pLaunched = new CExplosion(float3{}, 300.0f, CExplosion::kTorpedo);
    pLaunched->SetAttacker(pBoat);
    pLaunched->SetStatsRecord(pStats);
    pA->OnExplosion(pLaunched, float3{});
    EXPECT_EQ(pStats->bulletsHit[WEAPON_CATEGORY_TORPEDOES], 2u);
    EXPECT_EQ(pA->GetLastAttacker(), pBoat);

    // The attacker is forgotten once it is gone.
    pExplosion->SetAttacker(pB);
    EXPECT_EQ(pExplosion->GetAttacker(), pB);
    pB->Release();
    EXPECT_EQ(pExplosion->GetAttacker(), nullptr);
    pStats->Release();
}

TEST_F(ExplosionTest, VesselPushDividesByTheFloodShareCappedAtOnePercent)
{
    CNavalObject* pVessel = Spawn("Transport", float3{0.0f, 0.0f, 0.0f});
    auto* pExplosion = new CExplosion(float3{}, 300.0f, CExplosion::kTorpedo);
    CPhysActor& actor = *pVessel->GetPhysModel()->GetActor(0);
    const float fInitial = pVessel->GetInitialMass();
    ASSERT_GT(fInitial, 0.001f);
    // The push is this base divided by the flooded share of the initial mass, and the share counts
    // as at least 0.01. Half flooded gives twice the base, while 0.01 and 0.00001 both give a
    // hundred times.
    const float fBase = m_settings.ExplosionOnNaval_MassMul * pVessel->GetExplosionModifier() * actor.GetMass() * 10.0f;
    const struct {
        float q, push;
    } cases[] = {{0.0f, 0.0f}, {0.5f, fBase * 2.0f}, {0.01f, fBase * 100.0f}, {1e-5f, fBase * 100.0f}};
    // No flooding at all means no push, not the capped one. The tolerance is a share of the
    // expected value and so is 0 in that case, which demands exactly 0.
    for (const auto& c : cases) {
        pVessel->SetMassOffset(c.q * fInitial);
        EXPECT_NEAR(pExplosion->GetPushMagnitude(*pVessel, actor, 10.0f), c.push, std::fabs(c.push) * 1e-4f) << c.q;
    }
}

} // namespace
} // namespace weaponstest
