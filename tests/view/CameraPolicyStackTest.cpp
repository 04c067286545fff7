// The camera's policy stack on an injected real-time clock: blending,
// removal, kept policies, zoom, the near plane, the tracker and turning.
#include "CameraFixture.h"
#include "FakeSightWeapon.h"

#include "config/InputCodes.h"
#include "config/InputSystem.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CameraCollisionQueries.h"
#include "view/CameraPolicyInput.h"
#include "view/PolicyTracker.h"
#include "world/CRootObject.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace viewtest {
namespace {

// A policy with a fixed frame that counts its updates and destruction.
class StillPolicy : public CCameraPolicy {
public:
    // The frame is set once and Update leaves it alone, so whatever the camera shows differently
    // comes from its stack. pDestroyed may be null when a test does not count destructions.
    StillPolicy(const float3& vcAt, const float3& vcLook, int* pDestroyed = nullptr)
        : m_pDestroyed(pDestroyed) {
        vcEye = vcAt;
        vcDirection = vcLook;
    }
    // Runs when the camera deletes a policy it owns, which lets a test tell a deleted policy from
    // one that was only taken off the stack.
    ~StillPolicy() override {
        if (m_pDestroyed)
            ++*m_pDestroyed;
    }
    void Update(CCamera& camera) override {
        (void)camera;
        ++nUpdates;
    }
    int nUpdates = 0;
    int* m_pDestroyed;
};

// A tactical view for the tracker: fixed frame, view distance and ground.
class TacticLike : public StillPolicy {
public:
    using StillPolicy::StillPolicy;
    TypeId GetTypeId() const override { return TYPEID_TACTIC; }
    // Both getters hand out addresses of members, so the tracker can write into the policy and the
    // test can read the result from fGround.
    float* GetTrackedViewDistance() override { return &fDistance; }
    float* GetTrackedGroundHeight() override { return &fGround; }
    float fDistance = 10.0f;
    // Starts at a value that the tracker test does not expect anywhere, so an unwritten height is
    // noticed.
    float fGround = -1.0f;
};

// Ground and obstacles given by the test instead of a physics scene.
class ScriptedQueries : public CameraCollisionQueries {
public:
    bool CastRay(const float3& vcOrigin, const float3& vcDirection, float fLength, uint32_t dwMask,
                 Hit& hit) override {
        (void)fLength;
        (void)dwMask;
        // Only rays that point down can hit, and without a ground function every ray misses.
        if (vcDirection.y >= 0.0f || !groundAt)
            return false;
        // The hit lies straight below the origin whatever the ray's slope, and the length is
        // ignored, so even very deep ground is reported.
        hit.vcPoint = {vcOrigin.x, groundAt(vcOrigin.x, vcOrigin.z), vcOrigin.z};
        hit.vcNormal = {0, 1, 0};
        return true;
    }
    // No obstacle is ever reported, so only the ground can influence the camera.
    bool OverlapsSphere(const float3&, float, uint32_t) override { return false; }
    bool OverlapsCapsule(const float3&, const float3&, float, uint32_t) override { return false; }
    std::function<float(float, float)> groundAt;
};

class CameraPolicyStackTest : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        Clock(10.0f, 0.0f);
    }
    void TearDown() override {
        // Tests install a query object that lives on their own stack, and the mouse hold is global
        // too. Both have to be reset here or they would reach into the next test.
        CameraCollisionQueries::Install(nullptr);
        TacticalMapCapture::SetMouseHeld(false);
        CameraFixture::TearDown();
    }
    // Time and step are set separately and nothing advances them between updates. A test that
    // calls UpdatePolicies twice without a new Clock gets the same step applied twice.
    static void Clock(float fTime, float fStep) {
        FrameValues& frame = CurrentFrame();
        frame.fRealTime = fTime;
        frame.fRealStep = fStep;
    }
};

TEST_F(CameraPolicyStackTest, OnePolicyGivesItsFrameAndFov) {
    CCamera camera(1);
    EXPECT_FALSE(camera.UpdatePolicies()) << "an empty stack";
    // The look direction has length 2 on purpose: the camera must normalize it to (0, 0, 1).
    auto* pPolicy = new StillPolicy({1, 2, 3}, {0, 0, 2});
    pPolicy->vcFOV.x = 1.0f;
    // The blend time has no effect on the only policy in the stack. With nothing below to blend
    // from, its frame shows in full at once.
    camera.PushPolicy(pPolicy, 0.5f);
    // Adds an entry without a policy on top of the stack. The update has to pass over it and still
    // use the policy below.
    camera.m_policies.AddNew();
    EXPECT_FALSE(camera.UpdatePolicies()) << "a null entry is skipped";
    EXPECT_EQ(pPolicy->nUpdates, 1);
    ExpectNearVec(camera.m_vcEye, {1, 2, 3});
    ExpectNearVec(camera.m_vcDirection, {0, 0, 1});
    EXPECT_FLOAT_EQ(camera.m_fFov, 1.0f);
}

TEST_F(CameraPolicyStackTest, BlendIsSmoothAndTheOldPolicyGoesWhenItEnds) {
    CCamera camera(1);
    int nDestroyed = 0;
    auto* pOld = new StillPolicy({0, 0, 0}, {0, 0, 1}, &nDestroyed);
    auto* pNew = new StillPolicy({10, 0, 0}, {0, 0, 1}, &nDestroyed);
    pOld->vcFOV.x = 0.5f;
    pNew->vcFOV.x = 1.5f;
    camera.PushPolicy(pOld, 0.0f);
    camera.PushPolicy(pNew, 1.0f);
    Clock(10.5f, 0.5f);
    EXPECT_FALSE(camera.UpdatePolicies());
    // Halfway through the 1 s blend the smooth step gives 3 * 0.25 - 2 * 0.125 = 0.5, so the eye
    // is at 5 and the field of view between 0.5 and 1.5 is 1.
    ExpectNearVec(camera.m_vcEye, {5, 0, 0});
    EXPECT_FLOAT_EQ(camera.m_fFov, 1.0f);
    Clock(10.75f, 0.25f);
    camera.UpdatePolicies();
    // The weight is 1.6875 - 0.84375 = 0.84375, which puts the eye at about 8.44, where a linear
    // blend would give 7.5.
    EXPECT_NEAR(camera.m_vcEye.x, 10.0f * (3 * 0.5625f - 2 * 0.421875f), 1e-3f) << "smooth step at 0.75";
    EXPECT_EQ(pOld->nUpdates, 2) << "policies below a fading one keep running";
    Clock(11.0f, 0.25f);
    // The return value tells that a policy was removed in this update: the finished blend hides
    // the old one completely, so it is taken off and deleted.
    EXPECT_TRUE(camera.UpdatePolicies());
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(camera.m_policies.GetSize(), 1u);
    EXPECT_EQ(camera.GetTopPolicy(), pNew);
    ExpectNearVec(camera.m_vcEye, {10, 0, 0});
    EXPECT_TRUE(camera.Update() == false) << "the next frame removes nothing";
}

TEST_F(CameraPolicyStackTest, KeptPolicySurvivesAndCanBePushedAgain) {
    CCamera camera(1);
    int nDestroyed = 0;
    auto* pKept = new StillPolicy({0, 5, 0}, {1, 0, 0}, &nDestroyed);
    camera.PushPolicy(pKept, 0.0f);
    // Marks the policy to outlive its removal from the stack. The next push has no blend time, so
    // the following update takes it off, but does not delete it.
    camera.KeepPolicy(pKept);
    camera.PushPolicy(new StillPolicy({1, 1, 1}, {0, 0, 1}, &nDestroyed), 0.0f);
    EXPECT_TRUE(camera.UpdatePolicies());
    EXPECT_EQ(nDestroyed, 0);
    ASSERT_EQ(camera.m_policies.GetSize(), 1u);
    // The pointer is still valid because the policy was kept. This time the policy it covers was
    // not kept, and that one is deleted.
    camera.PushPolicy(pKept, 0.0f);
    EXPECT_TRUE(camera.UpdatePolicies());
    EXPECT_EQ(nDestroyed, 1);
    ExpectNearVec(camera.m_vcEye, {0, 5, 0});
    camera.SuspendPolicyInput();
    EXPECT_TRUE(pKept->m_bInputSuspended);
    camera.ResumePolicyInput();
    EXPECT_FALSE(pKept->m_bInputSuspended);
}

TEST_F(CameraPolicyStackTest, ZoomRunsOnRealTimeAndRespectsTheSightWeapon) {
    CCamera camera(1);
    auto* pPolicy = new StillPolicy({0, 0, 0}, {0, 0, 1});
    // The first value is the normal field of view, the second the zoomed one, and the last two are
    // zoom times of 0.5 s.
    pPolicy->vcFOV = {1.0f, 0.2f, 0.5f, 0.5f};
    camera.PushPolicy(pPolicy, 0.0f);
    auto* pRoot = new CRootObject();
    // The paused root is bound to the frame, which stops game time. The zoom must still advance by
    // the real step: 0.25 / 0.5 = 0.5 per update, full after two.
    CurrentFrame().Bind(*pRoot);
    pRoot->Pause();
    Clock(10.0f, 0.25f);
    camera.ZoomIn();
    camera.UpdatePolicies();
    EXPECT_FLOAT_EQ(camera.m_fZoom, 0.5f);
    camera.UpdatePolicies();
    EXPECT_FLOAT_EQ(camera.m_fZoom, 1.0f) << "full after 0.5 s of real time while paused";
    EXPECT_FLOAT_EQ(camera.m_fFov, 0.2f);

    FakeSightWeapon weapon;
    camera.m_pSightWeapon = &weapon;
    camera.ZoomOut();
    EXPECT_TRUE(camera.m_bZoom) << "refused while paused with a sight weapon";
    pRoot->Resume();
    // With the root running again the same call is accepted, so it was the pause that refused it
    // before.
    camera.ZoomOut();
    EXPECT_FALSE(camera.m_bZoom);
    weapon.bBusy = true;
    camera.ZoomIn();
    // A refused call leaves the flag as it was. The conditions are tried one at a time, with the
    // other one cleared first, so each refusal has a single cause.
    EXPECT_FALSE(camera.m_bZoom) << "a busy device";
    weapon.bBusy = false;
    weapon.bAmmo = false;
    camera.ZoomIn();
    EXPECT_FALSE(camera.m_bZoom) << "no ammunition";
    weapon.bAmmo = true;
    camera.ZoomIn();
    EXPECT_TRUE(camera.m_bZoom);
    // The weapon is declared after the camera and destroyed before it, so its address is cleared.
    // Likewise the frame lets go of the root before the root is released.
    camera.m_pSightWeapon = nullptr;
    CurrentFrame().Unbind();
    pRoot->Release();
}

class NearProbe : public CAbstract3DObject {
public:
    // The near plane follows the distance that the observed object reports, so a fixed answer lets
    // the test drive it without real geometry.
    float GetDistanceToCamera(ICamera&) override { return fDistance; }
    float fDistance = 100.0f;
};

TEST_F(CameraPolicyStackTest, NearPlaneDropsAtOnceAndRisesAfterFiveFrames) {
    CCamera camera(1);
    NearProbe observed;
    camera.SetObserved(&observed);
    camera.PushPolicy(new StillPolicy({0, 0, 0}, {0, 0, 1}), 0.0f);
    // Five updates with a distant object let the plane reach its far value of 3 whatever it
    // started from.
    for (int i = 0; i < 5; ++i)
        camera.UpdatePolicies();
    EXPECT_FLOAT_EQ(camera.m_fNear, 3.0f);
    observed.fDistance = 1.0f;
    camera.UpdatePolicies();
    // An object 1 unit away brings the plane to 0.9 in a single frame, so that the plane does not
    // cut into it.
    EXPECT_FLOAT_EQ(camera.m_fNear, 0.9f);
    observed.fDistance = 100.0f;
    // For four frames the larger value is held back and only the fifth lets it through, so an
    // object that is far for a moment does not make the plane jump.
    for (int i = 0; i < 4; ++i) {
        camera.UpdatePolicies();
        EXPECT_FLOAT_EQ(camera.m_fNear, 0.9f) << "frame " << i;
    }
    camera.UpdatePolicies();
    EXPECT_FLOAT_EQ(camera.m_fNear, 3.0f);
    // The probe is a local that dies before the camera, so the camera has to let go of it here.
    camera.SetObserved(nullptr);
}

TEST_F(CameraPolicyStackTest, TrackerKeepsTheTacticalViewOverTheGround) {
    ScriptedQueries ground;
    float fGround = 0.0f;
    // Captured by reference, so the loop below changes the ground under the installed queries by
    // writing fGround.
    ground.groundAt = [&fGround](float, float) { return fGround; };
    CameraCollisionQueries::Install(&ground);
    CCamera camera(1);
    // Looking down at 45 degrees from 10 units away: 7.07 above the target.
    const float3 vcLook = Normalize(float3(0, -1, 1));
    const float h = 10.0f * std::sqrt(0.5f);
    auto* pTactic = new TacticLike({0, 10, 0}, vcLook);
    camera.PushPolicy(pTactic, 0.0f);
    camera.TogglePolicyTracker();
    ASSERT_TRUE(camera.HasPolicyTracker());
    camera.UpdatePolicies();
    // The tracked height starts at the point looked at, 10 - 7.07 = 2.93, and not at the ground,
    // which is at 0.
    EXPECT_NEAR(pTactic->fGround, 10.0f - h, 1e-4f) << "the first frame takes the target height";

    struct Step {
        float fGroundHeight;
        float fTracked;
    };
    // A rise lifts at once; a fall of up to 20 keeps the height; a deeper
    // fall comes down to 20 above the ground; ground below -20 counts as -20.
    const Step steps[] = {{5.0f, 5.0f}, {-10.0f, 5.0f}, {-18.0f, 2.0f}, {-100.0f, 0.0f}};
    for (const Step& step : steps) {
        fGround = step.fGroundHeight;
        // The policy's pose is put back before each step, so only the tracked height carries over
        // from one step to the next.
        pTactic->vcEye = {0, 10, 0};
        pTactic->vcDirection = vcLook;
        camera.UpdatePolicies();
        EXPECT_FLOAT_EQ(pTactic->fGround, step.fTracked) << "ground " << step.fGroundHeight;
        // The eye keeps its 7.07 above the tracked height, so the view moves up and down as a
        // whole without changing its angle.
        EXPECT_NEAR(camera.m_vcEye.y, step.fTracked + h, 1e-3f);
    }
    camera.TogglePolicyTracker();
    EXPECT_FALSE(camera.HasPolicyTracker());
}

TEST_F(CameraPolicyStackTest, GroundSamplesCountMissesAndDeepHitsAsMinus20) {
    ScriptedQueries ground;
    ground.groundAt = [](float x, float) { return x < 0.0f ? 40.0f : -100.0f; };
    CameraCollisionQueries::Install(&ground);
    // Half of the samples around the origin find 40 and the other half find -100, which counts as
    // -20. Their mean is (40 - 20) / 2 = 10; with the raw depth it would be -30.
    EXPECT_FLOAT_EQ(SampleGroundHeight({0, 0, 0}), 10.0f);
    ground.groundAt = nullptr;
    EXPECT_FLOAT_EQ(SampleGroundHeight({0, 0, 0}), -20.0f);
}

TEST_F(CameraPolicyStackTest, TurningWrapsTheHeadingAndStopsShortOfThePoles) {
    InputSystem input;
    // Posts the movement, turns, then posts the opposite amounts, so the axes are back at zero and
    // one call does not add to the next.
    const auto turn = [&input](const float3& d, float fMouseX, float fMouseY, const float2& deflection) {
        input.PostDeflection(IMOUSE_AXISX, fMouseX);
        input.PostDeflection(IMOUSE_AXISY, fMouseY);
        const float3 out = TurnByDeflection(d, deflection);
        input.PostDeflection(IMOUSE_AXISX, -fMouseX);
        input.PostDeflection(IMOUSE_AXISY, -fMouseY);
        return out;
    };
    const float3 ahead(0, 0, 1);
    EXPECT_EQ(turn(ahead, 0, 0, {1, 1}), ahead) << "no mouse movement";
    // Far up: the view stops short of the pole (horizontal length 0.4).
    const float3 up = turn(ahead, 0, -5000.0f, {1, 1});
    const float3 down = turn(ahead, 0, 5000.0f, {1, 1});
    // 1.19 rad is about 68 degrees, the angle whose tangent is 1 / 0.4. The absolute values leave
    // open which mouse direction looks up; the check that follows only demands opposite ones.
    EXPECT_NEAR(std::fabs(std::asin(up.y)), 1.19f, 0.01f);
    EXPECT_NEAR(std::fabs(std::asin(down.y)), 1.19f, 0.01f);
    EXPECT_LT(up.y * down.y, 0.0f);
    // Heading wraps continuously through 180 degrees.
    const float3 behind(0.01f, 0, -1);
    const float3 across = turn(behind, -10.0f, 0, {1, 1});
    // The view must stay close to straight back while x changes sign. A heading clamped at 180
    // degrees would stay on the right side.
    EXPECT_LT(across.z, -0.99f);
    EXPECT_LT(across.x, 0.0f) << "from just right of behind to just left";
    // The deflection scales and its sign inverts.
    const float3 left = turn(ahead, 100.0f, 0, {1, 1});
    const float3 right = turn(ahead, 100.0f, 0, {-1, 1});
    EXPECT_NEAR(left.x, -right.x, 1e-5f);
    EXPECT_NE(left.x, 0.0f);
    // The hold is global and is not undone in this test; the fixture's TearDown clears it.
    TacticalMapCapture::SetMouseHeld(true);
    EXPECT_EQ(turn(ahead, 100.0f, 100.0f, {1, 1}), ahead) << "the map holds the mouse";
}

TEST_F(CameraPolicyStackTest, LockOnSetterRefusesNonFiniteInputAndOrbitsTheTarget) {
    auto* pRoot = new CRootObject();
    auto* pBoat = new CAbstract3DObject();
    pRoot->AttachChild(pBoat);
    CCamera camera(1);
    // One call has a bad offset, the other a bad number after it. Both must be refused before
    // anything is pushed, so the stack stays empty and the log names the reason.
    camera.SetFreeLockOnPolicy(pBoat, {NAN, 0, 0}, 0.3f);
    camera.SetFreeLockOnPolicy(pBoat, {0, 0, 1}, INFINITY);
    EXPECT_EQ(camera.GetTopPolicy(), nullptr);
    EXPECT_TRUE(m_log.Contains("non-finite"));

    camera.SetFreeLockOnPolicy(pBoat, {0, 0, 1}, -1.0f);
    auto* pLockOn = static_cast<CCameraPolicy_FreeLockOn*>(camera.FindFreeLockOnPolicy());
    ASSERT_NE(pLockOn, nullptr);
    EXPECT_EQ(camera.m_policies[0].fBlendTime, 2.0f) << "an offset blends over 2 s";
    EXPECT_TRUE(camera.HasPolicyTracker());
    EXPECT_EQ(camera.GetLockOnTarget().Get(), pBoat);
    // The setter has switched the tracker on. It is switched off here, so that the eye position
    // below comes from the orbit alone.
    camera.TogglePolicyTracker();
    Clock(10.1f, 0.1f);
    camera.UpdatePolicies();
    // The eye sits the view distance behind the boat along the offset.
    const float3 vcBoat = pBoat->GetPosition();
    ExpectNearVec(camera.m_vcEye, vcBoat - float3(0, 0, 1) * pLockOn->m_fViewDistance, 0.05f);
    EXPECT_TRUE(IsValidFloat3(camera.m_vcDirection));

    // A zero offset gives no direction to look along, so the policy takes a default one, ahead and
    // slightly down, and is cut in without a blend.
    camera.SetFreeLockOnPolicy(pBoat, {0, 0, 0}, 0.0f);
    // Index 1, because the first lock-on stays below the new one until the next update.
    EXPECT_EQ(camera.m_policies[1].fBlendTime, 0.0f);
    ExpectNearVec(camera.GetTopPolicy()->vcDirection, Normalize(float3(0, -0.3f, 1)));
    // Releasing the root takes the attached boat with it. The lock-on target empties itself, and
    // the next update has to manage without an object and still give finite numbers.
    pRoot->Release();
    EXPECT_FALSE(camera.GetLockOnTarget());
    camera.UpdatePolicies();
    EXPECT_TRUE(IsValidFloat3(camera.m_vcEye)) << "a released target freezes the orbit";
}

TEST_F(CameraPolicyStackTest, LockOnZoomMessagesAddThenDecay) {
    CCameraPolicy_FreeLockOn lockOn(0.0f);
    // At height 50 the orbit stays well clear of the water, so only the zoom changes the distance.
    lockOn.m_target.SetPoint({0, 50, 0});
    lockOn.m_fViewDistance = 10.0f;
    CCamera camera(1);
    Clock(10.0f, 0.1f);
    lockOn.m_fZoomVelocity = 1.0f;
    lockOn.Update(camera);
    EXPECT_FLOAT_EQ(lockOn.m_fViewDistance, 11.0f);
    lockOn.Update(camera);
    // The velocity is added first and then falls by 0.1 per update: 10 + 1 = 11, then 11 + 0.9 =
    // 11.9, which leaves 0.8.
    EXPECT_FLOAT_EQ(lockOn.m_fViewDistance, 11.9f) << "then by a decaying amount";
    EXPECT_FLOAT_EQ(lockOn.m_fZoomVelocity, 0.8f);
    lockOn.m_fZoomVelocity = 200.0f;
    lockOn.Update(camera);
    // Unclamped, the distance would be 11.9 + 200 = 211.9.
    EXPECT_FLOAT_EQ(lockOn.m_fViewDistance, 100.0f) << "clamped to the maximum";
}

} // namespace
} // namespace viewtest
