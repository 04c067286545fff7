// "_camera" over a real camera on a test root: getCamera, the getters,
// shake, projection and the policy setters with their blend times and fields.
#include "CameraScriptFixture.h"

#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_FreeLookFrom.h"

namespace {

namespace bp = boost::python;

using CameraModuleTest = scripttest::CameraScriptFixture;

TEST_F(CameraModuleTest, GetCameraIsNoneWithoutOneAndReadsTheView) {
    Run("assert _camera.getCamera() is None\n");
    m_pRoot->SetCamera(&m_camera);
    m_camera.SetLookAt({1, 2, 3}, {1, 2, 5}, {0, 1, 0});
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

TEST_F(CameraModuleTest, ShakeAndProjection) {
    m_pRoot->SetCamera(&m_camera);
    m_camera.SetLookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    Run("cam = _camera.getCamera()\n"
        "cam.fakeShake(0.01)\n");
    EXPECT_EQ(m_camera.m_fShakeLevel, 0.0f) << "0.01 is no shake";
    Run("cam.fakeShake(3.0)\n"
        "cam.fakeShake(2.0)\n"
        "cam.setShakeMaxDist(-40.0)\n"
        "assert raises(ValueError, lambda: cam.fakeShake(float('nan')))\n");
    EXPECT_EQ(m_camera.m_fShakeLevel, 3.0f) << "a weaker shake never replaces a stronger one";
    EXPECT_EQ(m_camera.m_fShakeMaxDist, 40.0f);
    Run("p = cam.projectToScreen([float3(0, 0, -10), float3(0, 0, 0), float3(1, 0, 10)])\n"
        "assert len(p) == 3\n"
        "assert abs(p[0].x) < 1e-5 and abs(p[0].y) < 1e-5 and 0 < p[0].z < 1\n"
        "assert p[2].x < 0, 'behind the camera comes back mirrored'\n"
        "assert cam.projectToScreen([]) == []\n");
    // The eye itself: W is 0, so the vector comes back undivided.
    const float4 q = Transform(float4(float3(), 1.0f), m_camera.m_mxViewProj);
    Run("e = cam.projectToScreen([float3(0, 0, 0)])[0]\n");
    const float3 e = bp::extract<float3>(m_ns["e"]);
    EXPECT_FLOAT_EQ(e.z, q.z);
}

TEST_F(CameraModuleTest, LockOnSettersPushTheirPolicies) {
    m_pRoot->SetCamera(&m_camera);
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
    EXPECT_EQ(pFixed->m_fViewDistance, 30.0f);
    EXPECT_EQ(pFixed->m_fMinDistance, 30.0f);
    EXPECT_EQ(pFixed->m_fMaxDistance, 60.0f);
    EXPECT_FALSE(m_camera.m_bShakeEnabled);
    EXPECT_FALSE(m_camera.HasPolicyTracker());

    // From the previous eye: its distance to the boat, within 25..500.
    pFixed->vcEye = m_pBoat->GetPosition() + float3(0, 0, 120);
    Run("cam.setHighFreeLockOnPolicy(boat)\n");
    auto* pHigh = static_cast<CCameraPolicy_FreeLockOn*>(m_camera.GetTopPolicy());
    EXPECT_EQ(m_camera.m_policies[2].fBlendTime, 0.3f);
    EXPECT_NEAR(pHigh->m_fViewDistance, 120.0f, 1e-2f);
    EXPECT_EQ(pHigh->m_fMaxDistance, 500.0f);
    EXPECT_NEAR(pHigh->vcDirection.y, -0.7f / std::sqrt(1.49f), 1e-4f);
}

TEST_F(CameraModuleTest, LookSettersPushTheirKinds) {
    m_pRoot->SetCamera(&m_camera);
    m_camera.SetLookAt({0, 5, 0}, {0, 5, 1}, {0, 1, 0});
    Run("cam = _camera.getCamera()\n"
        "cam.setFreeLookPolicy()\n"
        "cam.setFixedLookPolicy()\n"
        "cam.setFreeLookFromPolicy(boat, 90.0)\n"
        "cam.setEye(float3(1, 6, 0))\n"
        "assert raises(ValueError, lambda: cam.setEye(float3(0, float('inf'), 0)))\n"
        "cam.orientToHorizon()\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 3u);
    EXPECT_STREQ(m_camera.m_policies[0].pPolicy->GetTypeId(), "CCameraPolicy_FreeLook::TYPEID");
    EXPECT_EQ(m_camera.m_policies[0].fBlendTime, 0.2f);
    EXPECT_EQ(m_camera.m_policies[0].pPolicy->vcEye, float3(0, 5, 0));
    EXPECT_STREQ(m_camera.m_policies[1].pPolicy->GetTypeId(), "CCameraPolicy_FixedLook::TYPEID");
    EXPECT_EQ(m_camera.m_policies[1].fBlendTime, 0.1f);
    auto* pLookFrom = static_cast<CCameraPolicy_FreeLookFrom*>(m_camera.GetTopPolicy());
    ASSERT_TRUE(pLookFrom->IsKindOf(CCameraPolicy::TYPEID_FREE_LOOK_FROM));
    EXPECT_NEAR(pLookFrom->m_vcMouseSpeed.y, 1.5708f, 1e-3f);
    EXPECT_EQ(pLookFrom->vcEye, float3(1, 6, 0)) << "setEye moves the top policy";
    EXPECT_TRUE(m_camera.m_bLookFromOnTop);
}

} // namespace
