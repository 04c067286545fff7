// Wreck fragments: their throw, their flight with drag and gravity, the
// splash where they cross the sea plane, and their end.
#include "AmbientFixture.h"

#include "ambient/CFragmentUnit.h"
#include "ambient/CFragmentsSwarm.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ambienttest::AmbientFixture;

// Loads a swarm template and its placed copy through the lots for the throw and lifetime tests.
// The flight tests build a bare CFragmentUnit and step it by hand, so no swarm or frame clock
// affects their numbers.
class FragmentTest : public AmbientFixture {
protected:
    // The throw speed is fixed at 12 and the lifetime at 2 seconds, which the tests below rely on.
    // Only the random coefficient, the piece count and the position vary.
    CSwarm* Place(const char* pszLinearRnd, const char* pszCount, const float3& vcAt)
    {
        CLots& lots = Load(Swarm("CFragmentsSwarm", "F",
                                 std::string("<m_fInitLinearSpeed val=\"12\"/>"
                                             "<m_fInitAngularSpeed val=\"3\"/>"
                                             "<m_fLinearRndCoefficient val=\"") +
                                     pszLinearRnd + "\"/>") +
                           Facing("CUnitFacing", "f") + Unit("CFragmentUnit", "bit", "<m_fLifeTime val=\"2\"/>") +
                           Desc("bit", "F", "f", pszCount));
        return lots.PutSwarmAtPos("F", "F_0", vcAt);
    }
};

TEST_F(FragmentTest, ThrowSpeedAndDirection)
{
    // A coefficient of 1 leaves no randomness in the speed, so each piece must leave at 12. With
    // 0, further down, 12 is only the upper limit.
    CSwarm* pSwarm = Place("1", "20", float3{3.0f, 4.0f, 5.0f});
    ASSERT_NE(pSwarm, nullptr);
    for (const CSwarmUnit* pUnit : pSwarm->GetUnits()) {
        const auto& fragment = dynamic_cast<const CFragmentUnit&>(*pUnit);
        const float3 v = fragment.GetLinearVelocity();
        EXPECT_NEAR(std::sqrt(Dot(v, v)), 12.0f, 1e-3f);
        // Directions are random but confined to the upper half-space; the small tolerance allows
        // for rounding.
        EXPECT_GE(v.y, -1e-4f);
        EXPECT_EQ(pUnit->GetLocalMatrix().Translation(), (float3{3.0f, 4.0f, 5.0f}));
    }
    CSwarm* pRandom = Place("0", "20", float3{});
    for (const CSwarmUnit* pUnit : pRandom->GetUnits()) {
        const float3 v = dynamic_cast<const CFragmentUnit&>(*pUnit).GetLinearVelocity();
        EXPECT_LE(std::sqrt(Dot(v, v)), 12.0f + 1e-3f);
    }
}

TEST_F(FragmentTest, PieceThrownUpFromBelowSplashesRisingAndFalling)
{
    CFragmentUnit unit;
    // The 400 steps of 0.01 cover 4 seconds, so a lifetime of 100 cannot end the flight early.
    unit.m_fLifeTime = 100.0f;
    unit.SetLocalMatrix(float4x3(float3x3::Identity(), float3{0.0f, -1.0f, 0.0f}));
    unit.SetVelocities(float3{0.0f, 15.0f, 0.0f}, float3{1.0f, 2.0f, 3.0f});
    int nCrossings = 0;
    for (int i = 0; i < 400; ++i)
        nCrossings += unit.Step(0.01f) ? 1 : 0;
    EXPECT_EQ(nCrossings, 2);
    EXPECT_LT(unit.GetLocalMatrix().Translation().y, 0.0f);
}

TEST_F(FragmentTest, DragSlowsAndGravityPulls)
{
    CFragmentUnit unit;
    unit.m_fLifeTime = 10.0f;
    unit.m_fLinearDamping = 0.5f;
    unit.SetVelocities(float3{20.0f, 0.0f, 0.0f}, float3{});
    unit.Step(0.1f);
    // Drag takes speed squared times damping times time: 20 * 20 * 0.5 * 0.1 = 20, so this step
    // uses up exactly the whole horizontal speed.
    EXPECT_NEAR(unit.GetLinearVelocity().x, 20.0f - 20.0f * 20.0f * 0.5f * 0.1f, 1e-3f);
    EXPECT_LT(unit.GetLinearVelocity().y, 0.0f);
    EXPECT_NEAR(unit.m_fLifeTime, 9.9f, 1e-5f);
}

TEST_F(FragmentTest, SwarmEndsWhenItsLastPieceIsGone)
{
    CSwarm* pSwarm = Place("1", "3", float3{});
    ASSERT_NE(pSwarm, nullptr);
    CLots& lots = CLots::GetLots();
    // One of the 2 seconds of life is used here, so the swarm must still be placed. The next step
    // brings the total to 2.5 and ends all three pieces together.
    StepFrame(11.0f, 1.0f);
    lots.Update(float4x3::Identity());
    EXPECT_EQ(lots.FindPlacedSwarm("F_0"), pSwarm);
    StepFrame(12.5f, 1.5f);
    lots.Update(float4x3::Identity());
    EXPECT_EQ(lots.FindPlacedSwarm("F_0"), nullptr);
    EXPECT_TRUE(lots.GetPlacedSwarms().IsEmpty());
}

} // namespace
