// Rolls, the pool's loop and the combat turn, counted by the angle turned, and the
// demonstration's stages.
#include "AirplaneAIFixture.h"

#include "aircraft/AirplaneAIAerobatics.h"
#include "aircraft/AirplaneAIWater.h"

#include <numbers>

namespace airtest {

using AirplaneAI::SBarrel;
using AirplaneAI::SCombatTurn;
using AirplaneAI::SLoop;
using AirplaneAI::SManeuver;

namespace {

constexpr float kHalfCircle = std::numbers::pi_v<float>;

} // namespace

TEST_F(AirplaneAIFixture, ABarrelRollEndsPastAFullTurnTheRightHandOneWithOneSignal)
{
    struct Case {
        float fRotations;
        float fRollRate;
        uint32_t nSignals;
    };
    for (const Case& c : {Case{1.0f, 2.0f * kHalfCircle, 1u}, Case{-1.0f, -2.0f * kHalfCircle, 0u}}) {
        SCOPED_TRACE(c.fRotations);
        ai.Barrel(c.fRotations, 0.0f, true);
        auto* pBarrel = dynamic_cast<SBarrel*>(ai.GetCurrentManeuver());
        ASSERT_NE(pBarrel, nullptr);
        EXPECT_FLOAT_EQ(pBarrel->m_fTotalAngle, c.fRotations * 2.0f * kHalfCircle);
        ai.TakeSignals();
        // A full turn a second: done on the frame that passes 2 pi.
        SFlightController& flight = ai.Flight();
        flight.m_vcAngularVelocity.z = c.fRollRate;
        int nFrames = 0;
        uint32_t nSignals = 0;
        for (; nFrames < 200 && !pBarrel->m_bFinished; ++nFrames) {
            pBarrel->Step();
            nSignals += (ai.TakeSignals() & CAirplaneAI::SIGNAL_BARREL) ? 1u : 0u;
        }
        EXPECT_EQ(nFrames, 61);
        EXPECT_GT(std::fabs(pBarrel->m_fAngle), 2.0f * kHalfCircle);
        pBarrel->Step();
        nSignals += (ai.TakeSignals() & CAirplaneAI::SIGNAL_BARREL) ? 1u : 0u;
        EXPECT_EQ(nSignals, c.nSignals);
    }
}

TEST_F(AirplaneAIFixture, ThePoolsLoopPullsTheNoseRoundOnceAndEndsJustShortOfAFullTurnUnannounced)
{
    auto* pLoop = dynamic_cast<SLoop*>(ai.FindManeuver(SManeuver::LOOP));
    ASSERT_NE(pLoop, nullptr);
    ai.PushManeuver(pLoop);
    EXPECT_FLOAT_EQ(pLoop->m_fTotalAngle, -2.0f * kHalfCircle) << "the pool's loop turns nose up";
    ai.TakeSignals();
    // A full turn of pitch a second, nose up: done on the frame that comes
    // within 0.05 of the full turn.
    SFlightController& flight = ai.Flight();
    flight.m_vcAngularVelocity.x = -2.0f * kHalfCircle;
    int nFrames = 0;
    for (; nFrames < 200 && !pLoop->m_bFinished; ++nFrames)
        pLoop->Step();
    EXPECT_EQ(nFrames, 60);
    EXPECT_LT(pLoop->m_fAngle, -2.0f * kHalfCircle + 0.05f);
    EXPECT_EQ(ai.TakeSignals() & CAirplaneAI::SIGNAL_BARREL, 0u);
}

TEST_F(AirplaneAIFixture, TheCombatTurnComesOutUprightTheOtherWayWithItsAnglesReExpressed)
{
    auto* pTurn = dynamic_cast<SCombatTurn*>(ai.FindManeuver(SManeuver::COMBAT_TURN));
    ASSERT_NE(pTurn, nullptr);
    ai.PushManeuver(pTurn);
    SFlightController& flight = ai.Flight();
    flight.m_fYaw = 0.3f;
    flight.m_fRoll = 0.0f;
    pTurn->Step();
    EXPECT_EQ(pTurn->m_bWingsLevelled, 1);
    // Half a turn of pitch a second, nose up, for two seconds.
    flight.m_vcAngularVelocity.x = -kHalfCircle * 0.5f;
    int nFrames = 0;
    for (; nFrames < 200 && !pTurn->m_bHalfLoopDone; ++nFrames) {
        flight.m_fPitch = pTurn->m_fPitchTurned;
        pTurn->Step();
    }
    ASSERT_EQ(pTurn->m_bHalfLoopDone, 1);
    EXPECT_NEAR(flight.m_fYaw, 0.3f + kHalfCircle, 1e-4f) << "heading back";
    EXPECT_NEAR(flight.m_fRoll, kHalfCircle, 1e-4f) << "upside down";
    EXPECT_LT(std::fabs(flight.m_fPitch), 0.1f) << "level, not wound up past the top";
    EXPECT_EQ(pTurn->m_bFinished, 0);
    // Rolled level: done only while both hold.
    flight.m_fRoll = 0.0f;
    flight.m_fPitch = 0.0f;
    pTurn->Step();
    EXPECT_EQ(pTurn->m_bFinished, 1);
    flight.m_fRoll = 1.0f;
    pTurn->Step();
    EXPECT_EQ(pTurn->m_bFinished, 0);
}

TEST_F(AirplaneAIFixture, TheDemonstrationLandsFirstPassesOverWhatItCannotFlyAndEndsFlyingToItsPoint)
{
    ai.ClearManeuvers();
    ai.PushManeuver(ai.FindManeuver(SManeuver::DEMONSTRATOR));
    ASSERT_EQ(StackIds(), std::vector<int32_t>{SManeuver::DEMONSTRATOR});
    // First the water landing at the origin along +z.
    ai.GetCurrentManeuver()->Step();
    ASSERT_EQ(StackIds(), (std::vector<int32_t>{SManeuver::DEMONSTRATOR, SManeuver::WATER_LANDING}));
    const auto* pLanding = static_cast<const AirplaneAI::SWaterLanding*>(ai.GetCurrentManeuver());
    EXPECT_EQ(LengthSq(pLanding->m_vcPoint), 0.0f);
    EXPECT_EQ(LengthSq(pLanding->m_vcDirection - float3{0.0f, 0.0f, 1.0f}), 0.0f);
    ai.PopManeuver();
    // Without an object named for the attacks, two frames start nothing;
    // the next flies to the point.
    for (int i = 0; i < 2; ++i)
        ai.GetCurrentManeuver()->Step();
    EXPECT_EQ(StackIds(), std::vector<int32_t>{SManeuver::DEMONSTRATOR});
    ai.GetCurrentManeuver()->Step();
    EXPECT_EQ(StackIds(), (std::vector<int32_t>{SManeuver::DEMONSTRATOR, SManeuver::GO_TO}));
}

} // namespace airtest
