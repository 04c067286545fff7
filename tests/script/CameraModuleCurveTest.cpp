// "_camera"'s curve setters: items checked before anything is built, the
// kinds and their fields, and the lock-on kept near land.
#include "CameraScriptFixture.h"

#include "view/CCameraPolicy_CurveFly.h"
#include "view/CCameraPolicy_CurveLockOn.h"
#include "view/CCameraPolicy_CurveLookFrom.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CameraCollisionQueries.h"
#include "view/PolicyVesselSeam.h"
#include "naval/CNavalObject.h"
#include "naval/NavalPolicySeam.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Descs.h"
#include "platform/rigid/Scene.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

// The next-actor action is a plain function pointer and can't carry a fixture, so its count lives
// in a global that both fixtures set back to 0 in SetUp.
int g_nNextActorRuns = 0;
void CountNextActor() { ++g_nNextActorRuns; }

// Land everywhere, or nowhere.
class LandQueries : public CameraCollisionQueries {
public:
    bool CastRay(const float3&, const float3&, float, uint32_t, Hit&) override { return false; }
    // Keeps the radius and mask of the latest query, so a test can check what the camera asked
    // for, and gives the same answer for any position.
    bool OverlapsSphere(const float3&, float fRadius, uint32_t dwMask) override {
        radius = fRadius;
        mask = dwMask;
        return bLand;
    }
    bool OverlapsCapsule(const float3&, const float3&, float, uint32_t) override { return false; }
    bool bLand = false;
    float radius = 0.0f;
    uint32_t mask = 0;
};

// Runs the curve setters against LandQueries, so a test decides by one flag whether there is land,
// with no physics scene.
class CameraModuleCurveTest : public scripttest::CameraScriptFixture {
protected:
    void SetUp() override {
        CameraScriptFixture::SetUp();
        m_pRoot->SetCamera(&m_camera);
        SetCameraNextActorAction(&CountNextActor);
        g_nNextActorRuns = 0;
        CameraCollisionQueries::Install(&m_land);
        // Fetched after SetCamera, because getCamera gives None while the root has no camera.
        Run("cam = _camera.getCamera()\n");
    }
    void TearDown() override {
        // The camera code holds a bare pointer to m_land, so it is taken out before the fixture
        // and its member are destroyed.
        CameraCollisionQueries::Install(nullptr);
        SetCameraNextActorAction(nullptr);
        CameraScriptFixture::TearDown();
    }

    LandQueries m_land;
};

// An empty curve is accepted quietly but pushes nothing. Keys must be tuples of the full length: a
// short one, a list, a string in place of a number or a 7 in place of a point raise TypeError,
// while NaN and infinity raise ValueError. Several bad keys follow a good one, so a policy built
// key by key would show up in the final count.
TEST_F(CameraModuleCurveTest, BadCurvesRaiseAndPushNothing) {
    Run("cam.setCurveLockOnPolicy(boat, [], 4.0)\n"
        "assert raises(TypeError, lambda: cam.setCurveLockOnPolicy(boat, [(0, 0, 0, 10), (1, 0, 0.25)], 4.0))\n"
        "assert raises(TypeError, lambda: cam.setCurveLockOnPolicy(boat, [(0, 0, 0, 10), [1, 0, 0.25, 10]], 4.0))\n"
        "assert raises(ValueError, lambda: cam.setCurveLockOnPolicy(boat, [(0, 0, 0, 10), (1, float('nan'), 0, 1)], 4.0))\n"
        "assert raises(TypeError, lambda: cam.setCurveLockOnPolicy(boat, [(0, 'x', 0, 10)], 4.0))\n"
        "assert raises(TypeError, lambda: cam.setCurveFlyPolicy([(0, float3(0, 0, 0))], 4.0))\n"
        "assert raises(TypeError, lambda: cam.setCurveLookFromPolicy(boat, [(0, 7)], 4.0))\n"
        "assert raises(ValueError, lambda: cam.setCurveLookFromPolicy(boat, [(0, float3(0, float('inf'), 0))], 4.0))\n");
    EXPECT_EQ(m_camera.m_policies.GetSize(), 0u);
}

// Pushes one policy of each curve kind and then reads them in push order, index 0 to 2.
TEST_F(CameraModuleCurveTest, CurveSettersBuildTheirKinds) {
    // A target may be a point or an object, both within one curve. The look-from keys are time and
    // target; the fly keys are time, eye and target.
    Run("cam.setCurveLockOnPolicy(target=boat, curve=[(0, 0, 0, 10), (1, 0.5, 0.25, 20)], duration=4.0,\n"
        "                         localSpace=True, interpolationTime=1.5)\n"
        "cam.setCurveLookFromPolicy(boat, [(0, float3(1, 2, 3)), (1, boat)], 2.0, 90.0)\n"
        "cam.setCurveFlyPolicy([(0, float3(0, 10, 0), boat), (1, float3(5, 10, 0), float3(0, 0, 0))], 3.0, 0.5)\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 3u);
    // The cast checks nothing itself; the ASSERT after it ends the test before fields of a wrong
    // kind are read.
    auto* pLockOn = static_cast<CCameraPolicy_CurveLockOn*>(m_camera.m_policies[0].pPolicy);
    ASSERT_TRUE(pLockOn->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOCK_ON));
    EXPECT_EQ(m_camera.m_policies[0].fBlendTime, 1.5f);
    EXPECT_EQ(pLockOn->m_aKeys.GetSize(), 2u);
    EXPECT_EQ(pLockOn->m_aKeys[1].fDistance, 20.0f);
    EXPECT_EQ(pLockOn->m_fDuration, 4.0f);
    EXPECT_TRUE(pLockOn->m_bLocalSpaceRotate);
    EXPECT_EQ(pLockOn->m_target.m_object.Get(), m_pBoat);
    // No speed was passed, so this is the default: a quarter of pi, or 45 degrees in radians.
    EXPECT_NEAR(pLockOn->m_vcMouseSpeed.x, 0.25f * 3.14159265f, 1e-5f);

    auto* pLook = static_cast<CCameraPolicy_CurveLookFrom*>(m_camera.m_policies[1].pPolicy);
    ASSERT_TRUE(pLook->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOOK_FROM));
    EXPECT_EQ(pLook->m_eye.m_object.Get(), m_pBoat);
    ASSERT_EQ(pLook->m_vecNodes.GetSize(), 2u);
    // A point ends up as the translation of the local matrix, an object as the object reference,
    // as the next node shows.
    EXPECT_EQ(pLook->m_vecNodes.At(0).target.mxLocal.Translation(), float3(1, 2, 3));
    EXPECT_EQ(pLook->m_vecNodes.At(1).target.m_object.Get(), m_pBoat);
    // The script gives degrees: 90 becomes pi / 2 = 1.5708.
    EXPECT_NEAR(pLook->m_vcMouseSpeed.y, 1.5708f, 1e-3f);

    auto* pFly = static_cast<CCameraPolicy_CurveFly*>(m_camera.GetTopPolicy());
    ASSERT_TRUE(pFly->IsKindOf(CCameraPolicy::TYPEID_CURVE_FLY));
    EXPECT_EQ(m_camera.m_policies[2].fBlendTime, 0.5f);
    ASSERT_EQ(pFly->m_vecNodes.GetSize(), 2u);
    EXPECT_EQ(pFly->m_vecNodes.At(1).eye.mxLocal.Translation(), float3(5, 10, 0));
    EXPECT_EQ(pFly->m_vecNodes.At(0).target.m_object.Get(), m_pBoat);
    EXPECT_FALSE(m_camera.HasPolicyTracker());
}

// The substitution needs both land near the requested point and a lock-on to keep. The first call
// lacks the lock-on, the second has both.
TEST_F(CameraModuleCurveTest, NearLandTheLockOnStaysAndTheReleaseRunsTheNextActorOnce) {
    m_land.bLand = true;
    Run("cam.setCurveLockOnPolicy(boat, [(0, 0, 0, 10)], 4.0)\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 1u) << "without a lock-on the curve is flown";
    EXPECT_TRUE(m_camera.GetTopPolicy()->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOCK_ON));

    // The kept lock-on is pushed as a policy of its own, so the stack holds the first curve, the
    // free lock-on and its replacement. The replacement aims at the boat and not at the requested
    // point.
    Run("cam.setFreeLockOnPolicy(boat)\n"
        "cam.setCurveLockOnPolicy(float3(100, 0, 100), [(0, 0, 0, 10)], 4.0)\n");
    ASSERT_EQ(m_camera.m_policies.GetSize(), 3u);
    auto* pKept = static_cast<CCameraPolicy_FreeLockOn*>(m_camera.GetTopPolicy());
    ASSERT_TRUE(pKept->IsKindOf(CCameraPolicy::TYPEID_FREE_LOCK_ON));
    EXPECT_EQ(m_camera.m_policies[2].fBlendTime, 0.3f);
    EXPECT_EQ(pKept->m_target.m_object.Get(), m_pBoat);
    EXPECT_EQ(m_land.radius, 50.0f);
    // The same four bits as the first four collision groups in the physics fixture below.
    EXPECT_EQ(m_land.mask, (1u << 6) | (1u << 12) | (1u << 25) | (1u << 26));
    EXPECT_EQ(pKept->m_fViewDistance, 50.0f);
    EXPECT_EQ(pKept->m_fMinDistance, 25.0f);
    EXPECT_EQ(pKept->m_fMaxDistance, 100.0f);
    EXPECT_TRUE(m_camera.HasPolicyTracker());

    // All three policies aim at the boat, yet its release must run the action a single time.
    EXPECT_EQ(g_nNextActorRuns, 0);
    m_pBoat->Release();
    EXPECT_EQ(g_nNextActorRuns, 1);
}

} // namespace

namespace {

// A cutter for the policies: the vessel kind through the program's seam.
class TestCutter : public CNavalObject {
public:
    NavalType GetNavalType() const override { return NAVAL_TYPE_CUTTER; }
    // With this distance of 30 a kept lock-on gets 2 * 30 = 60 as view distance, 30 as minimum and
    // 4 * 30 = 120 as maximum.
    float GetCameraDistance() const override { return 30.0f; }
};

// The real physics scene behind the camera's queries: a coast box of each
// collision group, 1000 m apart along x.
class CameraSubstitutionPhysicsTest : public scripttest::CameraScriptFixture {
protected:
    // The first four are in the query mask; group 8 is not and serves as the counter-example.
    static constexpr int kGroups[] = {6, 12, 25, 26, 8};

    void SetUp() override {
        CameraScriptFixture::SetUp();
        // Takes out a replacement such as LandQueries, so the queries reach the physics scene
        // built below.
        CameraCollisionQueries::Install(nullptr);
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        for (size_t i = 0; i < std::size(kGroups); ++i) {
            rigid::ActorDesc land;
            land.density = 0.0f;
            land.group = kGroups[i];
            land.globalPose.t = {Coast(i), 0.0f, 0.0f};
            rigid::ShapeDesc box;
            box.type = rigid::ShapeType::Box;
            // Half sizes: the box reaches 10 m from its centre along x, and the distances in the
            // tests are counted from there.
            box.dimensions = {10.0f, 5.0f, 10.0f};
            box.group = kGroups[i];
            land.shapes.push_back(box);
            m_land.push_back(PhysicsAPI::Instance().GetScene()->createActor(land));
        }
        m_pRoot->SetCamera(&m_camera);
        SetCameraNextActorAction(&CountNextActor);
        g_nNextActorRuns = 0;
        PolicyVesselSeam::Register(&NavalPolicySeam::Instance());
        Run("cam = _camera.getCamera()\n");
    }
    void TearDown() override {
        PolicyVesselSeam::Unregister(&NavalPolicySeam::Instance());
        SetCameraNextActorAction(nullptr);
        // Policies go first, then the actors while their scene still exists, and the physics
        // instance after them.
        m_camera.ClearPolicies();
        for (rigid::Actor* pActor : m_land)
            rigid::Scene::releaseActor(pActor);
        PhysicsAPI::DestroyInstance();
        CameraScriptFixture::TearDown();
    }
    // Boxes stand at x = 0, 1000, 2000 and so on, far enough apart that a 50 m query near one
    // can't reach the next.
    static float Coast(size_t i) { return 1000.0f * static_cast<float>(i); }
    // Follows an object, then asks for a curve at a point: the policy on top.
    CCameraPolicy* FollowThenCurveAt(const char* pszFollowed, float x) {
        // Starting from an empty stack makes the outcome of each call independent of the previous
        // one and leaves two policies.
        m_camera.ClearPolicies();
        // pszFollowed is the name of a script variable, not an object's own name.
        Run("cam.setFreeLockOnPolicy(" + std::string(pszFollowed) + ")\n"
            "cam.setCurveLockOnPolicy(float3(" + std::to_string(x) + ", 0, 0), [(0, 0, 0, 10)], 4.0)\n");
        return m_camera.GetTopPolicy();
    }

    std::vector<rigid::Actor*> m_land;
};

TEST_F(CameraSubstitutionPhysicsTest, ACurveWithinFiftyOfTheGroundGroupsKeepsTheLockOn) {
    for (size_t i = 0; i < std::size(kGroups); ++i) {
        SCOPED_TRACE(kGroups[i]);
        const bool bGround = kGroups[i] != 8;
        // 45 m from the box's side, then 60 m.
        CCameraPolicy* pNear = FollowThenCurveAt("boat", Coast(i) + 55.0f);
        // Land of group 8 is just as near, but it isn't in the mask, so there the requested curve
        // is flown.
        EXPECT_EQ(pNear->IsKindOf(CCameraPolicy::TYPEID_FREE_LOCK_ON), bGround);
        // Two in either case, since the substitute is pushed over the followed policy and does not
        // reuse it.
        EXPECT_EQ(m_camera.m_policies.GetSize(), 2u);
        if (bGround) {
            auto* pKept = static_cast<CCameraPolicy_FreeLockOn*>(pNear);
            EXPECT_EQ(pKept->m_target.m_object.Get(), m_pBoat);
            EXPECT_EQ(pKept->m_fViewDistance, 50.0f);
            EXPECT_EQ(pKept->m_fMinDistance, 25.0f);
            EXPECT_EQ(pKept->m_fMaxDistance, 100.0f);
            EXPECT_EQ(pKept->m_nLiftMode, 0) << "not a cutter";
        }
        // The side is at 10 m, so 70 m along x leaves 60 m, beyond the 50 m radius.
        EXPECT_TRUE(FollowThenCurveAt("boat", Coast(i) + 70.0f)->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOCK_ON));
    }
    // Without a lock-on to keep, the curve is flown even at the coast.
    m_camera.ClearPolicies();
    // Again 45 m from the first box, but with nothing followed beforehand.
    Run("cam.setCurveLockOnPolicy(float3(55, 0, 0), [(0, 0, 0, 10)], 4.0)\n");
    EXPECT_TRUE(m_camera.GetTopPolicy()->IsKindOf(CCameraPolicy::TYPEID_CURVE_LOCK_ON));
}

// The same substitution as for the boat, with a vessel whose kind and camera distance change the
// lift mode and the three distances.
TEST_F(CameraSubstitutionPhysicsTest, AKeptLockOnACutterLiftsAndItsReleaseRunsTheNextActorOnce) {
    auto* pCutter = new TestCutter();
    m_pRoot->AttachChild(pCutter);
    m_ns["cutter"] = GetPythonWrapper(static_cast<CAbstractInteractiveObject*>(pCutter));
    auto* pKept = static_cast<CCameraPolicy_FreeLockOn*>(FollowThenCurveAt("cutter", 55.0f));
    ASSERT_TRUE(pKept->IsKindOf(CCameraPolicy::TYPEID_FREE_LOCK_ON));
    EXPECT_EQ(pKept->m_nLiftMode, 1);
    EXPECT_EQ(pKept->m_fViewDistance, 60.0f);
    EXPECT_EQ(pKept->m_fMinDistance, 30.0f);
    EXPECT_EQ(pKept->m_fMaxDistance, 120.0f);
    // The script's name goes before the object is released, so the namespace doesn't keep a
    // wrapper for it. Dropping the name must not run the action by itself.
    Run("del cutter\n");
    EXPECT_EQ(g_nNextActorRuns, 0);
    pCutter->Release();
    EXPECT_EQ(g_nNextActorRuns, 1);
}

} // namespace
