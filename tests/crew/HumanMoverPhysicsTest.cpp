// A person's mover with a physics capsule in the running physics world and
// on the sea: following the free capsule, pushing it along a walk and
// floating it at the water line.
#include "MoverStandIn.h"

#include "../naval/SeaSceneFixture.h"

#include "physics/PhysActor.h"
#include "physics/PhysModel.h"

#include <cmath>

namespace crewtest {
namespace {

class HumanMoverPhysicsTest : public navaltest::SeaSceneFixture {
protected:
    void SetUp() override
    {
        SeaSceneFixture::SetUp();
        m_pModel = std::make_unique<CPhysModel>(5);
        m_pCapsule = m_pModel->AddActor(false);
        m_pCapsule->CreateCapsuleShape(float4x3::Identity(), 0.3f, 1.2f);
        // The mover alone holds the body up in the water.
        m_pCapsule->SetBuoyancy(false);
        m_person.m_pModel = m_pModel.get();
        // The hips stand a metre above the feet.
        m_person.m_mxHips = float4x3(float3x3::Identity(), {0.0f, 1.0f, 0.0f});
        m_mover.m_pHuman = &m_person;
    }
    void TearDown() override
    {
        m_pModel.reset();
        SeaSceneFixture::TearDown();
    }

    // A frame of the client, then the person's own update.
    void PersonFrame()
    {
        Frames(1);
        CurrentFrame().fPrevGameTime = m_pRoot->Clock().fPrevTime;
        CurrentFrame().fGameTime = m_pRoot->Clock().fTime;
        m_person.Update(m_mover);
    }

    std::unique_ptr<CPhysModel> m_pModel;
    CPhysActor* m_pCapsule = nullptr;
    MoverStandIn m_person;
    HUMAN_MOVER m_mover;
};

TEST_F(HumanMoverPhysicsTest, AFreeBodyFollowsItsFallingCapsuleFrameByFrame)
{
    m_pCapsule->SetGlobalPosition({3.0f, 40.0f, -2.0f});
    m_mover.SetFree(true);
    m_mover.SetUpright(true);
    float fLastY = 1e9f;
    float fLastDrop = 0.0f;
    for (int i = 0; i < FramesFor(1.5f); ++i) {
        PersonFrame();
        const float4x3 mxCapsule = m_pCapsule->GetGlobalPose();
        // The feet hang a metre below the capsule's hips, wherever it is now.
        const float3 vcFeet = TransformPoint({0.0f, -1.0f, 0.0f}, mxCapsule);
        ASSERT_NEAR(Length(m_mover.GetPosition() - vcFeet), 0.0f, 1e-4f) << "frame " << i;
        ASSERT_NEAR(Length(m_person.m_mxWorld.Translation() - vcFeet), 0.0f, 1e-4f);
        EXPECT_NEAR(Length(m_mover.GetFacing() - mxCapsule.Row(2)), 0.0f, 1e-5f);
        // Falling faster every frame.
        const float fDrop = fLastY - m_mover.GetPosition().y;
        if (i > 1) {
            EXPECT_GT(fDrop, fLastDrop - 1e-4f) << "frame " << i;
        }
        fLastDrop = fDrop;
        fLastY = m_mover.GetPosition().y;
    }
    // About free fall over 1.5 s.
    EXPECT_NEAR(39.0f - m_mover.GetPosition().y, 0.5f * 9.8f * 1.5f * 1.5f, 1.5f);
    EXPECT_NEAR(m_mover.GetPosition().x, 3.0f, 1e-3f);
}

TEST_F(HumanMoverPhysicsTest, AFloatingBodyRisesAtMostSevenTenthsAMetreASecond)
{
    m_mover.SetFree(true);
    m_mover.m_bFloating = 1;
    struct Case {
        float fBelow;
        float fRise;
    };
    for (const Case& c : {Case{2.0f, 0.7f}, Case{0.05f, 0.45f}, Case{-0.3f, -1.0f}}) {
        SCOPED_TRACE(c.fBelow);
        const float fLine = m_pWater->GetWaterHeight(3.0f, -2.0f) - 0.5f;
        m_pCapsule->SetGlobalPosition({3.0f, fLine - c.fBelow + 1.0f, -2.0f});
        m_pCapsule->SetLinearVelocity({4.0f, -3.0f, 0.0f});
        m_person.m_mxWorld = float4x3(float3x3::Identity(), {3.0f, fLine - c.fBelow, -2.0f});
        m_mover.m_fSpeed = 1.0f;
        m_person.Update(m_mover);
        const float3 v = m_pCapsule->GetLinearVelocitySDK();
        if (c.fRise < 0.0f) {
            EXPECT_NEAR(v.y, -3.0f, 1e-4f) << "above the line the body is left to fall";
            continue;
        }
        EXPECT_NEAR(v.y, c.fRise, 1e-4f);
        // Swimming no faster than the mover's speed.
        EXPECT_NEAR(std::hypot(v.x, v.z), 1.0f, 1e-4f);
    }
}

TEST_F(HumanMoverPhysicsTest, AFloatingBodyStaysAtTheWaterLineOfTheSea)
{
    Frames(FramesFor(2.0f));
    // Dropped in with the feet 1.5 m under the line: it comes up in about 4 s.
    m_pCapsule->SetGlobalPosition({10.0f, -1.0f, 5.0f});
    m_mover.SetFree(true);
    m_mover.m_bFloating = 1;
    for (int i = 0; i < FramesFor(6.0f); ++i)
        PersonFrame();
    float fWorst = 0.0f;
    float fLowest = 1e9f, fHighest = -1e9f;
    for (int i = 0; i < FramesFor(4.0f); ++i) {
        PersonFrame();
        const float3 vcFeet = m_mover.GetPosition();
        const float fLine = m_pWater->GetWaterHeight(vcFeet.x, vcFeet.z) - 0.5f;
        fWorst = std::max(fWorst, std::fabs(vcFeet.y - fLine));
        fLowest = std::min(fLowest, fLine);
        fHighest = std::max(fHighest, fLine);
    }
    EXPECT_LT(fWorst, 0.3f);
    // Stood upright by the righting torque.
    EXPECT_GT(m_pCapsule->GetGlobalPose().Row(1).y, 0.95f);
    RecordProperty("sea_swing", std::to_string(fHighest - fLowest));
}

TEST_F(HumanMoverPhysicsTest, AWalkOfAFreeBodyPushesItsCapsuleAlongItsFacing)
{
    // Falling through the air, pushed along its facing.
    m_pCapsule->SetGlobalPosition({0.0f, 60.0f, 0.0f});
    m_mover.SetFree(true);
    PersonFrame();
    m_mover.m_fSpeed = 2.0f;
    const float3 vcStart = m_mover.GetPosition();
    m_mover.MoveStraight(vcStart + TransformDirection({0.0f, 0.0f, 3.0f}, m_pCapsule->GetGlobalPose()));
    for (int i = 0; i < FramesFor(1.0f); ++i)
        PersonFrame();
    const float3 v = m_pCapsule->GetLinearVelocity();
    EXPECT_GT(v.z, 0.1f) << "the push drives the capsule along its facing";
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_GT(m_mover.GetPosition().z - vcStart.z, 0.05f);
    EXPECT_EQ(m_mover.m_nMode, HUMAN_MOVER::kStraight);
}

} // namespace
} // namespace crewtest
