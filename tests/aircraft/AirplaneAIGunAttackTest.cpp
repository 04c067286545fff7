// Strafing runs and the combined attack: the legs of a run, the pursuit
// that follows the lead point, the pull-out, the end of an attack, the
// point form that has no target, and the bursts.
#include "AirWeaponFixture.h"
#include "AirplaneAIFixture.h"

#include "aircraft/AirplaneAIGunAttack.h"
#include "aircraft/AirplaneAIRoute.h"
#include "aircraft/CAirplaneAI.h"
#include "aircraft/SFlightController.h"
#include "platform/os/Random.h"

namespace airtest {
namespace {

using AirplaneAI::SAttack;
using AirplaneAI::SGroundFiring;
using AirplaneAI::SManeuver;

// Puts an aircraft with loaded guns 300 m up at the origin, heading +z, and a ship 3000 m ahead at
// sea level. The strafing tests step the gun maneuver itself instead of the whole AI, so a leg it
// pushes is not flown; popping that leg stands for having arrived.
class AirplaneAIGunAttackTest : public AirWeaponFixture {
protected:
    void SetUp() override
    {
        AirWeaponFixture::SetUp();
        m_pAirPlane = Loaded<StandInAirPlane>(Plane(""));
        // The guns must count as loaded here, because an attack with empty guns ends at its first
        // step.
        m_pAirPlane->Part()->SetGunsLoaded(true);
        m_pAI = m_pAirPlane->GetAI();
        m_pShip = new ShipAt();
        m_pRoot->AttachChild(m_pShip);
        m_pShip->PlaceAt({0.0f, 0.0f, 3000.0f});
        SFlightController& flight = m_pAI->Flight();
        flight.m_vcPosition = {0.0f, 300.0f, 0.0f};
        flight.m_vcForward = {0.0f, 0.0f, 1.0f};
    }
    void TearDown() override
    {
        m_pAirPlane->Release();
        AirWeaponFixture::TearDown();
    }
    // An empty stack reads as -99, so a comparison fails instead of dereferencing null.
    int32_t Top() const { return m_pAI->GetCurrentManeuver() ? m_pAI->GetCurrentManeuver()->m_nId : -99; }
    // Looked up by kind and not by place on the stack, so it is found while a leg lies on top of
    // it.
    SGroundFiring* Guns() const { return dynamic_cast<SGroundFiring*>(m_pAI->FindManeuver(SManeuver::GROUND_FIRING)); }
    // Null unless the top maneuver is a go-to leg, so read it before the leg is popped.
    AirplaneAI::SGoToTarget* Leg() const
    {
        return dynamic_cast<AirplaneAI::SGoToTarget*>(m_pAI->GetCurrentManeuver());
    }
    void ExpectNear(const float3& a, const float3& b, float fTolerance = 1e-2f)
    {
        EXPECT_NEAR(a.x, b.x, fTolerance);
        EXPECT_NEAR(a.y, b.y, fTolerance);
        EXPECT_NEAR(a.z, b.z, fTolerance);
    }

    StandInAirPlane* m_pAirPlane = nullptr;
    CAirplaneAI* m_pAI = nullptr;
    ShipAt* m_pShip = nullptr;
};

TEST_F(AirplaneAIGunAttackTest, ARunFliesToTheSidePointInTowardTheShipPursuesTheLeadPullsOutAndBreaksAway)
{
    m_pAirPlane->GunAttack(m_pShip);
    ASSERT_EQ(Top(), SManeuver::GROUND_FIRING);
    SGroundFiring& guns = *Guns();
    EXPECT_EQ(guns.m_nPointMode, 0);
    EXPECT_FLOAT_EQ(guns.m_fElevationPrecision, 0.075f);
    const float R = m_pAI->Flight().m_fTurnRadius;
    const float F = m_pAirPlane->GetCharacteristics().m_fGroundFiringFiringDistance;

    // Across the ship's heading, 2R + F out, at cruise height.
    guns.Step();
    ASSERT_EQ(Top(), SManeuver::GO_TO_TARGET);
    ExpectNear(Leg()->m_vcFixedPoint, {-(2.0f * R + F), 300.0f, 3000.0f});
    EXPECT_FLOAT_EQ(Leg()->m_fArrivalDistance, R);
    m_pAI->PopManeuver();
    guns.Step();
    // The second leg heads for the ship's own position at the aircraft's height and ends at the
    // firing distance F, where the aiming phase takes over.
    ExpectNear(Leg()->m_vcFixedPoint, {0.0f, 300.0f, 3000.0f});
    EXPECT_FLOAT_EQ(Leg()->m_fArrivalDistance, F);
    m_pAI->PopManeuver();
    EXPECT_EQ(guns.m_nPhase, SGroundFiring::PH_AIM);

    // The dive pursues the lead: 3000 m at 800 m/s leads a 10 m/s ship by 37.5 m.
    SFlightController& flight = m_pAI->Flight();
    m_pShip->vcVelocity = {10.0f, 0.0f, 0.0f};
    guns.Step();
    EXPECT_EQ(flight.m_eMode, FM_PURSUE);
    // The lead comes from the horizontal distance: 3000 / 800 = 3.75 s, times 10 m/s is 37.5. The
    // slant range of about 3015 m would give 37.69, outside the tolerance.
    ExpectNear(flight.m_vcPursuePoint, {37.5f, 0.0f, 3000.0f});
    // Already pursuing: a tenth of the way toward the new lead a frame.
    m_pShip->PlaceAt({100.0f, 0.0f, 3000.0f});
    guns.Step();
    // The point goes from 37.5 to 33.75 + 13.75 = 47.5, so a 100 m jump of the ship moves the aim
    // by 10 m in this frame.
    EXPECT_NEAR(flight.m_vcPursuePoint.x, 0.9f * 37.5f + 0.1f * (100.0f + 37.5f), 1e-2f);

    // Below the critical height: level out ahead, then break away.
    flight.m_vcPosition = {0.0f, 50.0f, 2000.0f};
    flight.m_vcForward = Normalize(float3{0.0f, -1.0f, 1.0f});
    guns.Step();
    // The nose is 45 degrees down, yet the point lies a full metre ahead at the aircraft's own
    // height: the forward vector is flattened and normalized again, otherwise z would be 2000.71.
    ExpectNear(flight.m_vcPursuePoint, {0.0f, 50.0f, 2001.0f});
    EXPECT_EQ(guns.m_nPhase, SGroundFiring::PH_AIM) << "the nose is not level yet";
    flight.m_vcForward = {0.0f, 0.0f, 1.0f};
    guns.Step();
    EXPECT_EQ(guns.m_nPhase, SGroundFiring::PH_GO_AWAY);
    guns.Step();
    ExpectNear(Leg()->m_vcFixedPoint, {0.0f, 50.0f, 2000.0f + R});
    EXPECT_EQ(guns.m_nPhase, SGroundFiring::PH_APPROACH) << "the next run starts from a new side point";
}

TEST_F(AirplaneAIGunAttackTest, ThePointFormApproachesAcrossItsOwnHeadingAndAimsAtAStillPoint)
{
    m_pAirPlane->GunAttackAt({500.0f, 0.0f, 4000.0f});
    SGroundFiring& guns = *Guns();
    EXPECT_EQ(guns.m_nPointMode, 1);
    EXPECT_EQ(guns.GetTarget(), nullptr);
    const float R = m_pAI->Flight().m_fTurnRadius;
    guns.Step();
    ASSERT_EQ(Top(), SManeuver::GO_TO_TARGET) << "no target is no end in the point form";
    // The absolute value accepts the approach from either side of the point.
    EXPECT_NEAR(std::fabs(Leg()->m_vcFixedPoint.x - 500.0f), 2.0f * R + 600.0f, 1e-2f);
    m_pAI->PopManeuver();
    // Setting the phase by hand skips the inward leg. The pursuit is only starting, so its first
    // point is taken whole, without the one-tenth smoothing, and a still point needs no lead.
    guns.m_nPhase = SGroundFiring::PH_AIM;
    guns.Step();
    ExpectNear(m_pAI->Flight().m_vcPursuePoint, {500.0f, 0.0f, 4000.0f});
}

TEST_F(AirplaneAIGunAttackTest, EmptyGunsOrALostShipEndTheAttackWithAPatrolAndOneSignal)
{
    int nDone = 0;
    m_pAirPlane->signalGunningCompleted.connect([&nDone] { ++nDone; });
    m_pAirPlane->Part()->SetGunsLoaded(false);
    m_pAirPlane->GunAttackAt({0.0f, 0.0f, 1000.0f});
    Guns()->Step();
    EXPECT_EQ(Top(), SManeuver::PATROL);
    // A size of one shows that the patrol replaces the attack instead of lying on top of it.
    EXPECT_EQ(m_pAI->GetStackSize(), 1u);
    m_pAirPlane->EmitAISignals();
    EXPECT_EQ(nDone, 1);

    m_pAirPlane->Part()->SetGunsLoaded(true);
    m_pAirPlane->GunAttack(m_pShip);
    Guns()->Step();
    m_pAI->PopManeuver();
    m_pShip->Release();
    Guns()->Step();
    EXPECT_EQ(Top(), SManeuver::PATROL);
    m_pAirPlane->EmitAISignals();
    EXPECT_EQ(nDone, 2);
}

TEST_F(AirplaneAIGunAttackTest, TheAttackBombsFirstAndStrafesWhenTheBombingEnds)
{
    int nBombing = 0;
    m_pAirPlane->signalBombingCompleted.connect([&nBombing] { ++nBombing; });
    m_pAirPlane->Attack(m_pShip);
    ASSERT_EQ(Top(), SManeuver::ATTACK);
    EXPECT_TRUE(m_pAirPlane->IsBombingTarget(m_pShip));
    // Each AI step makes one transition: the attack pushes the bombing, the bombing ends and
    // uncovers the attack, and the attack pushes the strafing.
    m_pAI->Step(kAIStep);
    EXPECT_EQ(Top(), SManeuver::BOMBING_TARGET);
    // No bomb ready: the bombing ends at once and the strafing follows.
    m_pAI->Step(kAIStep);
    EXPECT_EQ(Top(), SManeuver::ATTACK);
    m_pAI->Step(kAIStep);
    EXPECT_EQ(Top(), SManeuver::GROUND_FIRING);
    EXPECT_EQ(Guns()->GetTarget(), m_pShip);
    m_pAirPlane->EmitAISignals();
    EXPECT_EQ(nBombing, 1);
}

TEST(AirplaneAIGunBursts, BurstsLastATenthToAnEighthOfASecondAndVary)
{
    // A fixed seed makes the spread checked below repeatable.
    os::Random::Seed(7);
    float fMin = 1.0f;
    float fMax = 0.0f;
    for (int i = 0; i < 200; ++i) {
        const float f = SGroundFiring::BurstLength();
        fMin = std::min(fMin, f);
        fMax = std::max(fMax, f);
    }
    EXPECT_GE(fMin, 0.1f);
    EXPECT_LE(fMax, 0.15f);
    // The bounds are 0.05 s apart, so 200 draws have to cover more than four fifths of that range;
    // a constant length would fail.
    EXPECT_GT(fMax - fMin, 0.04f);
}

} // namespace
} // namespace airtest
