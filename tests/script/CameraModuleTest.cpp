// "_camera" over a real camera on a test root: getCamera, the getters,
// shake, projection and the policy setters with their blend times and fields.
#include "CameraScriptFixture.h"

#include "view/CCameraPolicy_CurveLookFrom.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_FreeLookFrom.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/PostEffectQueue.h"

#include "GameDataFolder.h"

namespace {

namespace bp = boost::python;

using CameraModuleTest = scripttest::CameraScriptFixture;

// A vessel whose view is mounted on a second object.
class MountedProbe : public scripttest::CameraProbeObject {
public:
    // Null until a test sets pMount, and setFixedPolicy looks from the object returned here. The
    // probe does not own the mount.
    CAbstract3DObject* GetCameraObject() const override { return pMount; }
    CAbstract3DObject* pMount = nullptr;
};

// Reads the view back through Python. The first call runs before SetCamera, because None is
// expected while the root has no camera.
TEST_F(CameraModuleTest, GetCameraIsNoneWithoutOneAndReadsTheView) {
    Run("assert _camera.getCamera() is None\n");
    m_pRoot->SetCamera(&m_camera);
    // The target lies 2 m ahead along z, so the direction (0, 0, 2) must come back normalised as
    // (0, 0, 1).
    m_camera.SetLookAt({1, 2, 3}, {1, 2, 5}, {0, 1, 0});
    // The field of view is in radians: 0.6283185 is pi / 5, or 36 degrees. With nothing in view,
    // getObservedNaval gives 0 and not None.
    Run("cam = _camera.getCamera()\n"
        "assert type(cam).__name__ == 'Camera'\n"
        "assert cam.getEye() == float3(1, 2, 3) and cam.getTarget() == float3(1, 2, 5)\n"
        "assert cam.getDirection() == float3(0, 0, 1) and cam.getUp() == float3(0, 1, 0)\n"
        "assert abs(cam.getFov() - 0.6283185) < 1e-6\n"
        "assert cam.isLODsEnabled()\n"
        "cam.enableLODs(False)\n"
        "assert not cam.isLODsEnabled()\n"
        "cam.addCurvePoint(1, float3(0, 0, 0), 2)\n"
        "assert cam.getObservedNaval(100.0) == 0\n");
}

// Covers the limits of a shake and the projection of points ahead of, at and behind the eye.
TEST_F(CameraModuleTest, ShakeAndProjection) {
    m_pRoot->SetCamera(&m_camera);
    // The camera looks down the negative z axis, so (0, 0, -10) is straight ahead and projects to
    // the middle of the screen, while (1, 0, 10) is behind.
    m_camera.SetLookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    Run("cam = _camera.getCamera()\n"
        "cam.fakeShake(0.01)\n");
    EXPECT_EQ(m_camera.m_fShakeLevel, 0.0f) << "0.01 is no shake";
    // After 3.0 the weaker 2.0 is ignored and the NaN raises, so the level stays at 3.0. The sign
    // of the maximum distance is dropped: -40 is stored as 40.
    Run("cam.fakeShake(3.0)\n"
        "cam.fakeShake(2.0)\n"
        "cam.setShakeMaxDist(-40.0)\n"
        "assert raises(ValueError, lambda: cam.fakeShake(float('nan')))\n");
    EXPECT_EQ(m_camera.m_fShakeLevel, 3.0f) << "a weaker shake never replaces a stronger one";
    EXPECT_EQ(m_camera.m_fShakeMaxDist, 40.0f);
    // One result comes back per point, even for points that can't be seen. Behind the camera W is
    // negative, so the division flips x from 1 to a negative value. An empty list gives an empty
    // list.
    Run("p = cam.projectToScreen([float3(0, 0, -10), float3(0, 0, 0), float3(1, 0, 10)])\n"
        "assert len(p) == 3\n"
        "assert abs(p[0].x) < 1e-5 and abs(p[0].y) < 1e-5 and 0 < p[0].z < 1\n"
        "assert p[2].x < 0, 'behind the camera comes back mirrored'\n"
        "assert cam.projectToScreen([]) == []\n");
    // The eye itself: W is 0, so the vector comes back undivided.
    const float4 q = Transform(float4(float3(), 1.0f), m_camera.m_mxViewProj);
    Run("e = cam.projectToScreen([float3(0, 0, 0)])[0]\n");
    const float3 e = bp::extract<float3>(m_ns["e"]);
    // Dividing by a W of 0 would give infinity or NaN here, so the z must equal that of the raw
    // product.
    EXPECT_FLOAT_EQ(e.z, q.z);
}

// Three kinds of lock-on are pushed one over the other; each adds a policy and sets its own blend
// time, distances and tracker.
TEST_F(CameraModuleTest, LockOnSettersPushTheirPolicies) {
    m_pRoot->SetCamera(&m_camera);
    // One good call and two bad ones: a NaN in the offset or an infinite number after it raises
    // before a policy is pushed, so the stack holds one.
    Run("cam = _camera.getCamera()\n"
        "cam.setFreeLockOnPolicy(boat)\n"
        "assert raises(ValueError, lambda: cam.setFreeLockOnPolicy(boat, float3(float('nan'), 0, 0)))\n"
        "assert raises(ValueError, lambda: cam.setFreeLockOnPolicy(boat, float3(0, 0, 1), float('inf')))\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 1u);
    auto* pLockOn = static_cast<CCameraPolicy_FreeLockOn*>(m_camera.GetTopPolicy());
    ASSERT_TRUE(pLockOn->IsKindOf(CCameraPolicy::TYPEID_FREE_LOCK_ON));
    EXPECT_EQ(m_camera.m_policies[0].fBlendTime, 2.0f) << "the default offset blends over 2 s";
    EXPECT_EQ(pLockOn->m_target.m_object.Get(), m_pBoat);
    EXPECT_EQ(pLockOn->m_fViewDistance, 50.0f);
    EXPECT_EQ(pLockOn->m_fMinDistance, 25.0f);
    EXPECT_EQ(pLockOn->m_fMaxDistance, 100.0f);
    EXPECT_TRUE(m_camera.HasPolicyTracker());

    Run("cam.setLockOnObjectPolicy(boat, 30.0, 60.0)\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 2u);
    auto* pFixed = static_cast<CCameraPolicy_FreeLockOn*>(m_camera.GetTopPolicy());
    EXPECT_EQ(m_camera.m_policies[1].fBlendTime, 0.2f);
    // The first number is both the minimum and the starting view distance, the second is the
    // maximum.
    EXPECT_EQ(pFixed->m_fViewDistance, 30.0f);
    EXPECT_EQ(pFixed->m_fMinDistance, 30.0f);
    EXPECT_EQ(pFixed->m_fMaxDistance, 60.0f);
    // This setter switches shaking off, and the tracker of the lock-on beneath it is gone as well.
    EXPECT_FALSE(m_camera.m_bShakeEnabled);
    EXPECT_FALSE(m_camera.HasPolicyTracker());

    // From the previous eye: its distance to the boat, within 25..500.
    pFixed->vcEye = m_pBoat->GetPosition() + float3(0, 0, 120);
    Run("cam.setHighFreeLockOnPolicy(boat)\n");
    auto* pHigh = static_cast<CCameraPolicy_FreeLockOn*>(m_camera.GetTopPolicy());
    EXPECT_EQ(m_camera.m_policies[2].fBlendTime, 0.3f);
    EXPECT_NEAR(pHigh->m_fViewDistance, 120.0f, 1e-2f);
    EXPECT_EQ(pHigh->m_fMaxDistance, 500.0f);
    // The view slopes down by 0.7 for each 1 along the ground, normalised by sqrt(1 + 0.49), which
    // gives about -0.573.
    EXPECT_NEAR(pHigh->vcDirection.y, -0.7f / std::sqrt(1.49f), 1e-4f);
}

// Pushes the three look policies, then moves the eye of the top one.
TEST_F(CameraModuleTest, LookSettersPushTheirKinds) {
    m_pRoot->SetCamera(&m_camera);
    m_camera.SetLookAt({0, 5, 0}, {0, 5, 1}, {0, 1, 0});
    // setEye refuses three kinds of point: an infinite one, one whose parts are finite but whose
    // squared length overflows a float (1e38), and a plain finite one that lies too far out
    // (-20001). Neither setEye nor orientToHorizon adds a policy, so three remain.
    Run("cam = _camera.getCamera()\n"
        "cam.setFreeLookPolicy()\n"
        "cam.setFixedLookPolicy()\n"
        "cam.setFreeLookFromPolicy(boat, 90.0)\n"
        "cam.setEye(float3(1, 6, 0))\n"
        "assert raises(ValueError, lambda: cam.setEye(float3(0, float('inf'), 0)))\n"
        "assert raises(ValueError, lambda: cam.setEye(float3(1e38, 1e38, 1e38)))\n"
        "assert raises(ValueError, lambda: cam.setEye(float3(0, 0, -20001)))\n"
        "cam.orientToHorizon()\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 3u);
    EXPECT_STREQ(m_camera.m_policies[0].pPolicy->GetTypeId(), "CCameraPolicy_FreeLook::TYPEID");
    EXPECT_EQ(m_camera.m_policies[0].fBlendTime, 0.2f);
    // A free look starts from where the camera stood, the eye given to SetLookAt above.
    EXPECT_EQ(m_camera.m_policies[0].pPolicy->vcEye, float3(0, 5, 0));
    EXPECT_STREQ(m_camera.m_policies[1].pPolicy->GetTypeId(), "CCameraPolicy_FixedLook::TYPEID");
    EXPECT_EQ(m_camera.m_policies[1].fBlendTime, 0.1f);
    auto* pLookFrom = static_cast<CCameraPolicy_FreeLookFrom*>(m_camera.GetTopPolicy());
    ASSERT_TRUE(pLookFrom->IsKindOf(CCameraPolicy::TYPEID_FREE_LOOK_FROM));
    EXPECT_NEAR(pLookFrom->m_vcMouseSpeed.y, 1.5708f, 1e-3f);
    // Also shows that the refused calls after the good one left the eye alone.
    EXPECT_EQ(pLookFrom->vcEye, float3(1, 6, 0)) << "setEye moves the top policy";
    EXPECT_TRUE(m_camera.m_bLookFromOnTop);
}

// Each tactical policy takes over focus and distance from the one below it, so the values a test
// writes into one policy are expected in the next. The order of the blocks therefore matters.
TEST_F(CameraModuleTest, TacticalSettersCarryTheViewOverAndTrackIt) {
    m_pRoot->SetCamera(&m_camera);
    // The view meets the ground at x = 30, z = 40, and the first tactical focus is expected there.
    m_camera.SetLookAt({0, 50, 0}, {30, 0, 40}, {0, 1, 0});
    Run("cam = _camera.getCamera()\n"
        "cam.setTacticPolicy()\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 1u);
    auto* pFirst = static_cast<CCameraPolicy_Tactic*>(m_camera.GetTopPolicy());
    ASSERT_TRUE(pFirst->IsKindOf(CCameraPolicy::TYPEID_TACTIC));
    EXPECT_EQ(m_camera.m_policies[0].fBlendTime, 0.5f);
    EXPECT_TRUE(m_camera.HasPolicyTracker());
    EXPECT_EQ(pFirst->m_target.mxLocal.Translation().x, 30.0f) << "over the camera's target";
    EXPECT_EQ(pFirst->m_target.mxLocal.Translation().z, 40.0f);
    // With no tactical view before it, the first one starts at its nearest distance.
    EXPECT_EQ(pFirst->m_fViewDistance, pFirst->m_fMinDistance);
    pFirst->m_fViewDistance = 120.0f;
    // Moves the focus from (30, 40) to (35, 35) in x and z, the place the second policy must start
    // from.
    pFirst->MoveFocus({5.0f, -5.0f});

    Run("cam.setTacticPolicy()\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 2u);
    auto* pSecond = static_cast<CCameraPolicy_Tactic*>(m_camera.GetTopPolicy());
    EXPECT_EQ(pSecond->m_fViewDistance, 120.0f) << "the second takes the first's distance";
    // Start and goal of the zoom both equal the distance taken over, so the new policy doesn't
    // begin with a zoom.
    EXPECT_EQ(pSecond->m_fZoomTarget, 120.0f);
    EXPECT_EQ(pSecond->m_fZoomFrom, 120.0f);
    EXPECT_EQ(pSecond->m_target.mxLocal.Translation().x, 35.0f);
    EXPECT_EQ(pSecond->m_target.mxLocal.Translation().z, 35.0f);
    EXPECT_EQ(pSecond->vcEye, pFirst->vcEye);
    EXPECT_TRUE(m_camera.HasPolicyTracker()) << "the tactical view keeps its tracker";

    // First a followed boat, then None: the last policy has no object but must stand where the
    // followed view was.
    Run("cam.setTacticPolicy(boat)\n"
        "cam.setTacticPolicy(None)\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 4u);
    auto* pOver = static_cast<CCameraPolicy_Tactic*>(m_camera.m_policies[2].pPolicy);
    EXPECT_EQ(pOver->m_target.m_object.Get(), m_pBoat);
    auto* pLeft = static_cast<CCameraPolicy_Tactic*>(m_camera.GetTopPolicy());
    EXPECT_EQ(pLeft->m_target.m_object.Get(), nullptr);
    EXPECT_EQ(pLeft->m_target.mxLocal.Translation(), pOver->m_target.mxWorld.Translation())
        << "without an object, from where the followed view last stood";

    pLeft->m_fViewDistance = 90.0f;
    // Moved after the earlier policies were set, so the focus below can only come from the boat's
    // current place, not from a point carried over.
    m_pBoat->GetLocalPosition() = float3(7, 3, -9);
    // None is refused here, although setTacticPolicy accepts it, so just one policy is added.
    Run("cam.focusOn(boat)\n"
        "assert raises(TypeError, lambda: cam.focusOn(None))\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 5u);
    auto* pFocus = static_cast<CCameraPolicy_Tactic*>(m_camera.GetTopPolicy());
    EXPECT_EQ(m_camera.m_policies[4].fBlendTime, 0.2f);
    EXPECT_EQ(pFocus->m_target.m_object.Get(), nullptr) << "a centre, not a target";
    EXPECT_EQ(pFocus->m_target.mxLocal.Translation().x, 7.0f);
    EXPECT_EQ(pFocus->m_target.mxLocal.Translation().z, -9.0f);
    // The centre is new but the distance still comes from the tactical view below, the 90 written
    // above.
    EXPECT_EQ(pFocus->m_fViewDistance, 90.0f);
    EXPECT_FALSE(m_camera.HasPolicyTracker());
}

// The boat offers no mount and the probe does, so the same call first pushes nothing and then one
// policy.
TEST_F(CameraModuleTest, FixedPolicyLooksFromTheMountOrDoesNothing) {
    m_pRoot->SetCamera(&m_camera);
    auto* pMount = new CAbstractInteractiveObject();
    m_pRoot->AttachChild(pMount);
    auto* pMounted = new MountedProbe();
    pMounted->pMount = pMount;
    m_pRoot->AttachChild(pMounted);
    m_ns["mounted"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pMounted));
    Run("cam = _camera.getCamera()\n"
        "cam.setFixedPolicy(boat, 1.0, 2.0, 90.0)\n");
    EXPECT_EQ(m_camera.m_policies.GetSize(), 0u) << "no mount, no policy";
    // The NaN in the second call is refused, which keeps the stack at one policy.
    Run("cam.setFixedPolicy(mounted, 1.0, 2.0, 90.0)\n"
        "assert raises(ValueError, lambda: cam.setFixedPolicy(mounted, 0.0, 0.0, float('nan')))\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 1u);
    auto* pFixed = static_cast<CCameraPolicy_CurveLookFrom*>(m_camera.GetTopPolicy());
    ASSERT_TRUE(pFixed->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOOK_FROM));
    EXPECT_EQ(m_camera.m_policies[0].fBlendTime, 0.0f);
    // The eye sits on the mount, not on the vessel that was passed in.
    EXPECT_EQ(pFixed->m_eye.m_object.Get(), pMount);
    EXPECT_EQ(pFixed->m_eye.m_nLocator, -1);
    EXPECT_EQ(pFixed->m_fDuration, 1.0f);
    // The curve kind is used here without a curve, so the view has no nodes to run through.
    EXPECT_EQ(pFixed->m_vecNodes.GetSize(), 0u);
    // 90 degrees again, given here to both axes.
    EXPECT_NEAR(pFixed->m_vcMouseSpeed.x, 1.5708f, 1e-3f);
    EXPECT_NEAR(pFixed->m_vcMouseSpeed.y, 1.5708f, 1e-3f);
    EXPECT_EQ(pFixed->m_limiter.m_vcRotateLimit, float2(0.0f, 0.0f));
    EXPECT_EQ(pFixed->m_root.Get(), CRootObject::Current());
}

// Goes through the states of the queue in order: not there, switched off, and switched on with bad
// and then good calls.
TEST_F(CameraModuleTest, PlayPostEffectStartsANamedEffectOnce) {
    testsupport::GameDataFolder data;
    data.Write("ENVIRONMENTS/PostEffects/flash.xml", "<?xml version=\"1.0\"?>\n<root><type>TIMED</type></root>\n");
    // Has to precede the first EnablePostEffects call, which is what brings the queue into being.
    PostEffectQueue::Register();
    m_pRoot->SetCamera(&m_camera);
    // Playing an effect must not create the queue itself, so the pointer is still null afterwards.
    Run("cam = _camera.getCamera()\n"
        "cam.playPostEffect('flash', [(0.0, 0.0), (0.5, 1.0)], 2.0)\n");
    EXPECT_EQ(m_camera.GetPostEffects(), nullptr) << "no queue: nothing";
    // Even a call that switches effects off creates the queue, which gives the next step an
    // existing but inactive one.
    m_camera.EnablePostEffects(false);
    auto* pQueue = dynamic_cast<PostEffectQueue*>(m_camera.GetPostEffects());
    ASSERT_NE(pQueue, nullptr);
    Run("cam.playPostEffect('flash', [(0.0, 0.0)], 2.0)\n");
    EXPECT_FALSE(pQueue->HasEffect("flash")) << "a queue switched off plays nothing";
    m_camera.EnablePostEffects(true);
    // A key must be a tuple of two finite numbers: one number or a list raises TypeError, a NaN
    // raises ValueError. The duration is checked even when there are no keys.
    Run("assert raises(TypeError, lambda: cam.playPostEffect('flash', [(0.0,)], 2.0))\n"
        "assert raises(TypeError, lambda: cam.playPostEffect('flash', [[0.0, 1.0]], 2.0))\n"
        "assert raises(ValueError, lambda: cam.playPostEffect('flash', [(0.0, float('nan'))], 2.0))\n"
        "assert raises(ValueError, lambda: cam.playPostEffect('flash', [], float('inf')))\n");
    EXPECT_FALSE(pQueue->HasEffect("flash")) << "a bad key starts nothing";
    // The second call comes while the effect is running and is dropped with its curve and its 9
    // seconds. A name without a data file starts nothing and raises nothing.
    Run("cam.playPostEffect('flash', [(0.0, 0.0), (2.0, 1.0)], 3.0)\n"
        "cam.playPostEffect('flash', [(0.0, 1.0)], 9.0)\n"
        "cam.playPostEffect('UNKNOWN', [], 1.0)\n");
    ASSERT_TRUE(pQueue->HasEffect("flash"));
    EXPECT_EQ(pQueue->GetActive().GetSize(), 1u) << "a second start of a running effect is ignored";
    const PostProcessing::PostEffect* pEffect = pQueue->FindEffect("flash");
    EXPECT_TRUE(pEffect->IsEnabled()) << "what a script plays is drawn";
    // Still the 3 seconds and, below, the two keys of the first call.
    EXPECT_EQ(pEffect->m_fDuration, 3.0f);
    ASSERT_EQ(pEffect->m_IntensityCurve.GetCount(), 2);
    // The key was given at 2.0, past the end, and is stored as 1.0. It isn't read as seconds,
    // which would give 2 / 3.
    EXPECT_EQ(pEffect->m_IntensityCurve.m_keys[1].time, 1.0f) << "key times are fractions of the duration";
    EXPECT_EQ(pEffect->m_IntensityCurve.m_keys[1].value, 1.0f);
    m_camera.EnablePostEffects(false);
    // The maker is static and would otherwise outlive this test, so later cameras would get a
    // queue too.
    CameraPostEffects::SetMaker(nullptr);
}

} // namespace
