// The curve kinds on an injected clock: the lock-on's angles, loop and
// look-around, bad curves from scripts, the look-from's gaze and the
// flight's world up; their saved states.
#include "CameraFixture.h"

#include "config/InputCodes.h"
#include "config/InputSystem.h"
#include "core/State.h"
#include "view/CCameraPolicy_CurveFly.h"
#include "view/CCameraPolicy_CurveLockOn.h"
#include "view/CCameraPolicy_CurveLookFrom.h"

#include <cmath>
#include <limits>

namespace viewtest {
namespace {

using Key = CCameraPolicy_CurveLockOn::CURVE_KEY;
using SaveLoadSystem::State;

// Tests set the frame's real time by hand and then call Update, so a policy's elapsed time is the
// clock minus the start time given to its constructor. SetUp puts the clock at 10, the start most
// policies here use, so they begin with no time elapsed.
class CameraCurvePolicyTest : public CameraFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, so that the time written next is the one the test
        // starts with.
        CameraFixture::SetUp();
        At(10.0f);
    }
    static void At(float fTime) { CurrentFrame().fRealTime = fTime; }
    // The quarter-turn curve of the examples, on a target at (0, 5, 0).
    static void QuarterTurn(CCameraPolicy_CurveLockOn& policy) {
        // The keys read as time, elevation, turn and distance. A turn of 1 is a full circle, so
        // 0.25 is 90 degrees, whereas an elevation of 1 stands for 90 degrees.
        policy.m_target.SetPoint({0.0f, 5.0f, 0.0f});
        *policy.m_aKeys.AddNew() = Key{0.0f, 0.0f, 0.0f, 10.0f};
        *policy.m_aKeys.AddNew() = Key{1.0f, 0.0f, 0.25f, 10.0f};
        // Key times are multiplied by this: the key at time 1 is reached 4 seconds after the
        // start.
        policy.m_fDuration = 4.0f;
    }
    // The angle about the vertical axis in radians: 0 along +z and a quarter turn (1.570796) along
    // +x. Height plays no part in it.
    static float HeadingOf(const float3& d) { return std::atan2(d.x, d.z); }
    CCamera m_camera{1};
};

TEST_F(CameraCurvePolicyTest, LockOnCurveCirclesTheTarget) {
    CCameraPolicy_CurveLockOn policy(10.0f, false);
    QuarterTurn(policy);
    // 2 of 4 seconds have passed, so the turn is halfway from 0 to 0.25, which is 0.125 of a
    // circle or 45 degrees.
    At(12.0f);
    policy.Update(m_camera);
    EXPECT_NEAR(Length(policy.vcEye - float3(0, 5, 0)), 10.0f, 1e-4f);
    EXPECT_NEAR(HeadingOf(policy.vcDirection), 0.785398f, 1e-4f) << "45 degrees after half the curve";
    EXPECT_EQ(policy.vcUp, float3(0, 1, 0));
    At(100.0f);
    policy.Update(m_camera);
    EXPECT_NEAR(HeadingOf(policy.vcDirection), 1.570796f, 1e-4f) << "holds the last key";

    // A single key is a valid curve and holds for any time; the clock still stands at 100 here.
    CCameraPolicy_CurveLockOn down(10.0f, false);
    *down.m_aKeys.AddNew() = Key{0.0f, 0.5f, 0.0f, 10.0f};
    down.Update(m_camera);
    EXPECT_NEAR(std::asin(-down.vcDirection.y), 0.785398f, 1e-4f) << "elevation 0.5 looks 45 degrees down";
}

TEST_F(CameraCurvePolicyTest, LoopingCurveRestartsByMovingItsStart) {
    CCameraPolicy_CurveLockOn policy(10.0f, true);
    QuarterTurn(policy);
    // 5 seconds after the start the 4-second curve has run once and is 1 second into its second
    // round. That is a quarter of the way to the 90-degree key, so 22.5 degrees.
    At(15.0f);
    policy.Update(m_camera);
    // Update changes the policy: the start time itself moves, so it no longer tells when a looping
    // curve was first begun.
    EXPECT_FLOAT_EQ(policy.fStartTime, 14.0f) << "moved forward by one duration";
    EXPECT_NEAR(HeadingOf(policy.vcDirection), 0.25f * 1.570796f, 1e-4f) << "the frame of 1 s, linear";
}

TEST_F(CameraCurvePolicyTest, BadCurvesFromScriptsGiveAFiniteFrame) {
    struct Case {
        const char* what;
        float fDuration;
        bool bLoop;
        Key keys[3];
    };
    // Each row would lead a plain interpolation to divide by zero or to search for a key interval
    // that is not there: no duration, no time between keys, or times that run backwards.
    const Case cases[] = {
        {"loop with a zero duration", 0.0f, true, {{0, 0, 0, 10}, {1, 0, 0.25f, 10}, {2, 0, 0.5f, 10}}},
        {"loop with a last time of 0", 4.0f, true, {{0, 0, 0, 10}, {0, 0, 0.25f, 10}, {0, 0, 0.5f, 10}}},
        {"zero duration", 0.0f, false, {{0, 0, 0, 10}, {1, 0, 0.25f, 10}, {2, 0, 0.5f, 10}}},
        {"equal key times", 4.0f, false, {{0, 0, 0, 10}, {0, 0, 0.25f, 10}, {1, 0, 0.5f, 10}}},
        {"unsorted key times", 4.0f, false, {{2, 0, 0, 10}, {0, 0, 0.25f, 10}, {1, 0, 0.5f, 10}}},
        {"looping, unsorted", 4.0f, true, {{2, 0, 0, 10}, {0, 0, 0.25f, 10}, {1, 0, 0.5f, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the start at 10 these are 0, 1, 9 and 990 seconds elapsed: the very start, inside
        // the curve, past two rounds of 4 seconds, and far beyond.
        for (float fNow : {10.0f, 11.0f, 19.0f, 1000.0f}) {
            // Made anew for each time, because a looping Update moves the start and would carry
            // over into the next check.
            CCameraPolicy_CurveLockOn policy(10.0f, c.bLoop);
            policy.m_target.SetPoint({0.0f, 0.0f, 0.0f});
            for (const Key& key : c.keys)
                *policy.m_aKeys.AddNew() = key;
            policy.m_fDuration = c.fDuration;
            At(fNow);
            policy.Update(m_camera);
            EXPECT_TRUE(IsValidFloat3(policy.vcEye) && IsValidFloat3(policy.vcDirection)) << fNow;
            // The start time outlives the frame, so a NaN stored here would spoil every later
            // Update as well.
            EXPECT_TRUE(std::isfinite(policy.fStartTime));
        }
    }
    // A loop that cannot loop shows its last key.
    CCameraPolicy_CurveLockOn hold(10.0f, true);
    QuarterTurn(hold);
    // Must follow QuarterTurn, which sets the duration to 4.
    hold.m_fDuration = 0.0f;
    hold.Update(m_camera);
    EXPECT_NEAR(HeadingOf(hold.vcDirection), 1.570796f, 1e-4f);
}

TEST_F(CameraCurvePolicyTest, DefaultLimiterIgnoresTheMouse) {
    InputSystem input;
    CCameraPolicy_CurveLockOn policy(10.0f, false);
    QuarterTurn(policy);
    At(12.0f);
    // The clock stays at 12 for the rest of the test, so any change of direction comes from the
    // look-around and not from the curve.
    policy.Update(m_camera);
    const float3 vcStill = policy.vcDirection;
    input.PostDeflection(IMOUSE_AXISX, 300.0f);
    input.PostDeflection(IMOUSE_AXISY, 300.0f);
    policy.Update(m_camera);
    ExpectNearVec(policy.vcDirection, vcStill);

    policy.m_limiter = CCameraDirectionLimiter({-1.0f, 1.0f}, {-1.0f, 1.0f});
    // No new deflection is posted: the one from above still counts, and only the limits have
    // changed.
    policy.Update(m_camera);
    EXPECT_GT(Length(policy.vcDirection - vcStill), 0.01f) << "limits let the player look around";
}

TEST_F(CameraCurvePolicyTest, LookFromSwingsItsGazeAlongTheTargets) {
    CCameraPolicy_CurveLookFrom policy(10.0f);
    policy.m_eye.SetPoint({0.0f, 10.0f, 0.0f});
    policy.Update(m_camera);
    // No nodes: one unit ahead of the eye frame.
    ExpectNearVec(policy.vcDirection, {0.0f, 0.0f, -1.0f});
    for (int i = 0; i < 3; ++i) {
        CurveLookFromNode node;
        node.t = float(i);
        node.target.SetPoint({float(i) * 10.0f, 0.0f, 0.0f});
        policy.m_vecNodes.AddTail(node);
    }
    // The duration is the time per unit of `t`, not the length of the whole curve: with nodes at
    // 0, 1 and 2 the last is reached after 2 seconds.
    policy.m_fDuration = 1.0f;
    At(11.0f);
    policy.Update(m_camera);
    // The eye is 10 units up while the targets are at height 0, yet the expected direction has no
    // downward part: the target's point is itself the offset from the eye.
    EXPECT_EQ(policy.vcEye, float3(0.0f, 10.0f, 0.0f));
    // At the second node, not normalised; a point without object is fixed
    // relative to the eye.
    ExpectNearVec(policy.vcDirection, {10.0f, 0.0f, 0.0f});
    At(11.5f);
    policy.Update(m_camera);
    // Halfway between the second and third nodes, with the last node repeated for the missing
    // fourth: (-0 + 9 * 10 + 9 * 20 - 20) / 16 = 15.625. Linear blending would give 15.
    EXPECT_NEAR(policy.vcDirection.x, 15.625f, 1e-3f) << "Catmull-Rom of 0, 10, 20, 20 at 0.5";
}

TEST_F(CameraCurvePolicyTest, FlyWithWorldUpWeightOneKeepsTheWorldUp) {
    CCameraPolicy_CurveFly policy(10.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        CurveFlyNode node;
        node.t = float(i);
        node.eye.SetPoint({float(i) * 5.0f, 2.0f, 0.0f});
        // Row 1 is the node's up axis. It is laid along x so that the world's up and the nodes' up
        // cannot be confused in the results.
        node.eye.mxLocal.SetRow(1, {1.0f, 0.0f, 0.0f});
        // Eye and target move in step, so the direction stays (0, 0, 10) along the whole path and
        // is not normalised.
        node.target.SetPoint({float(i) * 5.0f, 2.0f, 10.0f});
        policy.m_vecNodes.AddTail(node);
    }
    policy.m_fDuration = 2.0f;
    // With 2 seconds per unit of `t` these times give 0, 0.35, 1, 1.5 and 45: on nodes, between
    // them, and far past the last.
    for (float fNow : {10.0f, 10.7f, 12.0f, 13.0f, 100.0f}) {
        At(fNow);
        policy.Update(m_camera);
        ExpectNearVec(policy.vcUp, {0.0f, 1.0f, 0.0f});
        ExpectNearVec(policy.vcDirection, {0.0f, 0.0f, 10.0f});
    }
    // The clock goes back from 100: a flight's place follows from the current time alone, not from
    // earlier updates.
    At(12.0f);
    policy.Update(m_camera);
    // u = 1: the second node.
    ExpectNearVec(policy.vcEye, {5.0f, 2.0f, 0.0f});

    CCameraPolicy_CurveFly tilted(10.0f, 0.0f);
    tilted.m_vecNodes = policy.m_vecNodes;
    tilted.m_fDuration = 2.0f;
    // The clock is still at 12, so this reads the second node of the copied list.
    tilted.Update(m_camera);
    // Weight 0 takes the nodes' up.
    ExpectNearVec(tilted.vcUp, {1.0f, 0.0f, 0.0f});
}

TEST_F(CameraCurvePolicyTest, SavedCurvesResumeFromTheirStart) {
    CCameraPolicy_CurveLockOn lockOn(7.0f, false);
    QuarterTurn(lockOn);
    lockOn.m_bLocalSpaceRotate = true;
    State saved(State::Save);
    lockOn.TransferState(&saved);
    // The same State object is turned round and read back. The receiving policies are built with
    // other start times, so a match can only come from the saved data.
    saved.SetDirection(State::Load);
    CCameraPolicy_CurveLockOn back(0.0f, false);
    back.TransferState(&saved);
    EXPECT_EQ(back.fStartTime, 7.0f);
    EXPECT_EQ(back.m_fDuration, 4.0f);
    EXPECT_TRUE(back.m_bLocalSpaceRotate);
    // After loading, the policy has its timing and target but an empty curve, so the keys have to
    // be added again before it can follow one.
    EXPECT_EQ(back.m_aKeys.GetSize(), 0u) << "the keys are not saved";
    EXPECT_EQ(back.m_target.mxLocal.Translation(), float3(0, 5, 0));

    CCameraPolicy_CurveFly fly(3.0f, 0.5f);
    for (int i = 0; i < 2; ++i) {
        CurveFlyNode node;
        node.t = float(i);
        node.eye.SetPoint({float(i), 0, 0});
        fly.m_vecNodes.AddTail(node);
    }
    fly.m_fDuration = 9.0f;
    State savedFly(State::Save);
    fly.TransferState(&savedFly);
    // The second node is stored as a child of its own with its index in the name, so this name is
    // part of the saved layout.
    EXPECT_NE(savedFly.GetChild("m_vecNodes1"), nullptr);
    savedFly.SetDirection(State::Load);
    CCameraPolicy_CurveFly flyBack(0.0f);
    flyBack.TransferState(&savedFly);
    ASSERT_EQ(flyBack.m_vecNodes.GetSize(), 2u);
    EXPECT_EQ(flyBack.m_vecNodes.At(1).eye.mxLocal.Translation(), float3(1, 0, 0));
    // Not passed to flyBack's constructor, so the weight must come out of the saved state.
    EXPECT_EQ(flyBack.fWorldUpWeight, 0.5f);
    EXPECT_EQ(flyBack.fStartTime, 3.0f);

    CCameraPolicy_CurveLookFrom look(1.0f);
    look.m_eye.SetPoint({1, 2, 3});
    look.m_vcRelativeDirection = {1, 0, 0};
    State savedLook(State::Save);
    look.TransferState(&savedLook);
    savedLook.SetDirection(State::Load);
    CCameraPolicy_CurveLookFrom lookBack(0.0f);
    lookBack.TransferState(&savedLook);
    EXPECT_EQ(lookBack.m_eye.mxLocal.Translation(), float3(1, 2, 3));
    EXPECT_EQ(lookBack.m_vcRelativeDirection, float3(1, 0, 0));
}

} // namespace
} // namespace viewtest
