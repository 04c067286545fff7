// Pointing at an object: which side a bearing chooses and which bearings
// start nothing, the blend in, hold and blend out over time, the place that
// follows the object, and an object that goes while he points at it.
#include "HumanCrewFixture.h"

#include "crew/CHandsController.h"
#include "crew/HUMAN_MOVER.h"

#include <cmath>

namespace {

using crewtest::HumanCrewFixture;

// Gives each test a target and a controller of its own, the left side reaching from -90 to 0
// degrees and the right from 0 to 90. Step then drives the gesture's phases.
class HandsControllerTest : public HumanCrewFixture {
protected:
    // The caller holds the new object's reference and has to Release it. It has no parent, so its
    // world matrix is set by hand along with the local one.
    CAbstract3DObject* Target(const float3& vcAt)
    {
        auto* pTarget = new CAbstract3DObject();
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(vcAt);
        pTarget->SetLocalMatrix(mx);
        pTarget->SetWorldMatrixRelative(mx);
        return pTarget;
    }
    CHandsController Hands(CHumanObject& man)
    {
        CHandsController hands(&man);
        hands.LoadFromString("<?xml version=\"1.0\"?>\n<root><left_yaw_ani>walk</left_yaw_ani>"
                             "<right_yaw_ani>run</right_yaw_ani><left_yaw_bounds><x val=\"-90\"/><y val=\"0\"/>"
                             "</left_yaw_bounds><right_yaw_bounds><x val=\"0\"/><y val=\"90\"/></right_yaw_bounds></root>\n");
        return hands;
    }
    // The frame's clock moves before Update, so that it agrees with the step passed in.
    void Step(CHandsController& hands, float dt)
    {
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
        CurrentFrame().fGameTime += dt;
        hands.Update(dt);
    }
};

TEST_F(HandsControllerTest, ABearingWithinReachChoosesItsSideAndOthersStartNothing)
{
    CHumanObject& man = Build(WriteType("pointer", ""));
    struct Case {
        float fDegrees;
        int32_t nStarted;
        bool bRight;
    };
    // Bearings as the man sees them: the angle of the point's direction,
    // counted the controller's way.
    const Case cases[] = {{-45.0f, 1, false}, {45.0f, 1, true}, {0.0f, 0, false},
                          {-100.0f, 0, false}, {100.0f, 0, false}, {170.0f, 0, false}, {-99.0f, 1, false}};
    // -99 still starts on the left though the bound is -90, and -100 does not: a bearing may miss
    // a bound by 9 degrees but not by 10. 0 lies on a bound of both sides and starts neither.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fDegrees);
        CHandsController hands = Hands(man);
        // The bearing runs against the angle from +z towards +x: for -45 the object stands at
        // about (7.07, 0, 7.07).
        const float r = -c.fDegrees / 57.295826f;
        CAbstract3DObject* pTarget = Target(float3{10.0f * std::sin(r), 0.0f, 10.0f * std::cos(r)});
        EXPECT_NEAR(hands.BearingTo(pTarget->GetPosition()), c.fDegrees, 1e-3f);
        EXPECT_EQ(hands.PointAt(pTarget, 1.0f), c.nStarted);
        if (c.nStarted) {
            EXPECT_EQ(hands.IsRight(), c.bRight);
            EXPECT_EQ(hands.GetPhase(), CHandsController::kBlendIn);
            EXPECT_GE(hands.GetAnimation(), 0);
            const float fLow = c.bRight ? 0.0f : -90.0f;
            // The place is the bearing's share of its side's 90 degrees: -45 gives (-45 + 90) / 90
            // = 0.5, while -99 gives -0.1 and is clamped to 0.
            EXPECT_NEAR(hands.GetPosition(), std::clamp((c.fDegrees - fLow) / 90.0f, 0.0f, 1.0f), 1e-4f);
        } else {
            EXPECT_EQ(hands.GetPhase(), CHandsController::kOff);
        }
        pTarget->Release();
    }
}

TEST_F(HandsControllerTest, AGestureBlendsInHoldsAndBlendsOutAndEndsEarlyWhenItsObjectGoes)
{
    CHumanObject& man = Build(WriteType("pointer", ""));
    for (const bool bGone : {false, true}) {
        SCOPED_TRACE(bGone ? "object destroyed" : "object stays");
        CHandsController hands = Hands(man);
        CAbstract3DObject* pTarget = Target(float3{-5.0f, 0.0f, 5.0f});
        ASSERT_EQ(hands.PointAt(pTarget, 2.0f), 1);
        // With the object staying, the clock reads 0.3, 0.6, 1.6 and 2.7 s at the checks. The last
        // is past the 2 s asked for even if the blend in is not counted.
        Step(hands, 0.3f);
        EXPECT_EQ(hands.GetPhase(), CHandsController::kBlendIn);
        if (bGone) {
            // This was the only reference, so the object is destroyed while the controller still
            // points at it.
            pTarget->Release();
            pTarget = nullptr;
            Step(hands, 0.1f);
            EXPECT_EQ(hands.GetPhase(), CHandsController::kBlendOut);
        } else {
            Step(hands, 0.3f);
            EXPECT_EQ(hands.GetPhase(), CHandsController::kHold);
            Step(hands, 1.0f);
            EXPECT_EQ(hands.GetPhase(), CHandsController::kHold);
            Step(hands, 1.1f);
            EXPECT_EQ(hands.GetPhase(), CHandsController::kBlendOut);
        }
        Step(hands, 0.3f);
        Step(hands, 0.3f);
        EXPECT_EQ(hands.GetPhase(), CHandsController::kOff);
        if (pTarget)
            pTarget->Release();
    }
}

TEST_F(HandsControllerTest, ThePlaceFollowsTheObjectByAFifthEveryTenthOfASecond)
{
    CHumanObject& man = Build(WriteType("pointer", ""));
    CHandsController hands = Hands(man);
    CAbstract3DObject* pTarget = Target(float3{-10.0f, 0.0f, 0.0001f});
    ASSERT_EQ(hands.PointAt(pTarget, 5.0f), 1);
    const float fFrom = hands.GetPosition();
    EXPECT_NEAR(fFrom, 1.0f, 1e-3f);
    // The object moves dead ahead on the right side's low bound.
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation(float3{-0.0001f, 0.0f, 10.0f});
    pTarget->SetWorldMatrixRelative(mx);
    Step(hands, 0.1f);
    // The new bearing is a hair over 0, where the place would be 0. One step of 0.1 s covers a
    // fifth of the way: 1 - 0.2 * 1 = 0.8.
    EXPECT_NEAR(hands.GetPosition(), fFrom * 0.8f, 1e-3f);
    pTarget->Release();
}

} // namespace
