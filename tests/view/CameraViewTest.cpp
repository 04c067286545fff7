// The camera's view and projection, its two frustum sets, the visibility
// tests and the detail measure.
#include "CameraFixture.h"
#include "FakeSightWeapon.h"

#include "config/IEnvironment.h"
#include "world/CRootObject.h"

#include <cmath>
#include <limits>

namespace viewtest {
namespace {

using CameraViewTest = CameraFixture;

// Gives the clip-space point before the perspective divide, so callers divide by w themselves.
float4 Project(const CCamera& camera, const float3& p) { return Transform(float4(p, 1.0f), camera.m_mxViewProj); }

// The comparison is exact, because unset or degenerate planes are expected to hold true zeros and
// not merely small values.
bool AllPlanesZero(const FrustumPlane* pPlanes) {
    for (int i = 0; i < CCamera::PlaneCount; ++i) {
        if (pPlanes[i].a != 0.0f || pPlanes[i].b != 0.0f || pPlanes[i].c != 0.0f || pPlanes[i].d != 0.0f)
            return false;
    }
    return true;
}

TEST_F(CameraViewTest, NewCameraLooksAtTheOriginWithoutARelativeSet) {
    CCamera camera(1);
    EXPECT_EQ(camera.m_sName, StringA("NONE"));
    EXPECT_EQ(camera.GetType(), 1);
    EXPECT_EQ(camera.m_vcEye, float3(0.0f, 1.0f, -10.0f));
    EXPECT_EQ(camera.m_vcTarget, float3());
    ExpectNearVec(camera.m_vcDirection, Normalize(float3(0.0f, -1.0f, 10.0f)));
    // 0.6283185 radians is 36 degrees. The projection scale is the cotangent of half that angle,
    // about 3.08.
    EXPECT_FLOAT_EQ(camera.m_fFov, 0.6283185f);
    EXPECT_FLOAT_EQ(camera.m_fProjScale, 1.0f / std::tan(0.6283185f * 0.5f));
    EXPECT_FLOAT_EQ(camera.m_fNear, 0.25f);
    EXPECT_FLOAT_EQ(camera.m_fFar, 16384.0f);
    EXPECT_FLOAT_EQ(camera.GetUpdateOrder(), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetRenderOrder(), 1.0f);
    ASSERT_EQ(camera.m_nearHistory.GetSize(), 5u);
    EXPECT_FLOAT_EQ(camera.m_nearHistory[4], 0.1f);
    EXPECT_FALSE(camera.HasRelativeSet());
    // The relative planes stay zero until an origin is given.
    EXPECT_TRUE(AllPlanesZero(camera.m_relPlanes));
    float4x4 mViewProj;
    EXPECT_FALSE(camera.GetViewProjection(mViewProj));
    EXPECT_EQ(camera.GetDynamicObject()->GetTypeId(), CCamera::TYPEID_CAMERA);
    EXPECT_TRUE(camera.m_bShakeEnabled);
    // A camera listens for explosions from construction on, without a call to EnableShake.
    EXPECT_TRUE(camera.m_explosionConnection.connected());
}

TEST_F(CameraViewTest, DepthMapsNearToZeroAndFarToOneAndTheInverseUndoesIt) {
    CCamera camera(1);
    // Field of view 1 radian, aspect 1.5, near 2 and far 500. The points below are placed at
    // exactly those two depths.
    camera.SetProjection(1.0f, 1.5f, 2.0f, 500.0f);
    camera.SetLookAt({3.0f, 4.0f, 5.0f}, {13.0f, 4.0f, 5.0f}, {0.0f, 1.0f, 0.0f});
    const float3 dir(1.0f, 0.0f, 0.0f);
    const float4 nearPoint = Project(camera, camera.m_vcEye + dir * 2.0f);
    // The far point is allowed a larger error than the near one, since depth values crowd together
    // close to 1.
    const float4 farPoint = Project(camera, camera.m_vcEye + dir * 500.0f);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
    EXPECT_NEAR(nearPoint.w, 2.0f, 1e-4f) << "w is the view depth";
    // Right-handed: +z of the view frame points back at the eye.
    ExpectNearVec(camera.m_mxWorld.Row(2), -dir);
    ExpectNearVec(camera.m_mxWorld.Translation(), camera.m_vcEye);
    // Multiplying the two stored matrices shows that the inverse was rebuilt along with the view
    // and not left over from an earlier one.
    const float4x4 product = camera.m_mxViewProj * camera.m_mxInvViewProj;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
    }
}

TEST_F(CameraViewTest, RelativeAndAbsoluteSetsAgreeAndTheUnsetOriginKeepsTheRelativeSet) {
    CCamera camera(1);
    const float3 origin(1000.0f, -20.0f, 3000.0f);
    camera.SetLookAt(origin + float3(0.0f, 5.0f, 0.0f), origin + float3(40.0f, 0.0f, 30.0f), {0.0f, 1.0f, 0.0f});
    // The view was placed first, so this also shows that setting an origin builds the relative set
    // from the view already standing.
    camera.SetOrigin(origin);
    ASSERT_TRUE(camera.HasRelativeSet());
    ExpectNearVec(camera.m_vcRelEye, {0.0f, 5.0f, 0.0f});
    // The points lie ahead of the eye, behind it, high above it and close to the origin, so the
    // two sets are compared both inside and outside the view.
    const float3 points[] = {{40.0f, 0.0f, 30.0f}, {-40.0f, 0.0f, -30.0f}, {0.0f, 500.0f, 1.0f}, {4.0f, 2.0f, 3.0f}};
    for (const float3& rel : points) {
        for (int i = 0; i < CCamera::PlaneCount; ++i) {
            // The world set loses precision far from zero; that is why drawing uses the other.
            const float fRelative = camera.m_relPlanes[i].Distance(rel);
            // The allowed error is at least 0.01 and grows with the distance from the plane.
            EXPECT_NEAR(camera.m_planes[i].Distance(origin + rel), fRelative, 1e-4f * (std::fabs(fRelative) + 100.0f))
                << i;
        }
        EXPECT_EQ(camera.IsSphereVisible(origin + rel, 1.0f), camera.IsSphereVisibleRelative(rel, 1.0f));
    }

    // The unset origin switches the set off and leaves its values alone.
    const FrustumPlane kept = camera.m_relPlanes[CCamera::PlaneLeft];
    const float3 keptEye = camera.m_vcRelEye;
    camera.SetOrigin(CCamera::kUnsetOrigin);
    // The view is moved while the set is off. If SetLookAt still wrote the relative values, the
    // eye and plane kept above would no longer match.
    camera.SetLookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_FALSE(camera.HasRelativeSet());
    EXPECT_EQ(camera.m_vcRelEye, keptEye);
    EXPECT_EQ(camera.m_relPlanes[CCamera::PlaneLeft].d, kept.d);

    // A moved view follows into the relative set while an origin is set.
    camera.SetOrigin(origin);
    // setEye keeps the direction (0, 0, 1) from the last SetLookAt, so the relative target ends
    // one unit beyond the eye, at z 4.
    camera.setEye(origin + float3(1.0f, 2.0f, 3.0f));
    ExpectNearVec(camera.m_vcRelEye, {1.0f, 2.0f, 3.0f});
    ExpectNearVec(camera.m_vcRelTarget, {1.0f, 2.0f, 4.0f});
}

TEST_F(CameraViewTest, EyeAtTheTargetGivesZeroPlanesAndEverythingVisible) {
    CCamera camera(1);
    // Zero is a valid origin and not the unset one, so the relative set is on and can be checked
    // as well.
    camera.SetOrigin({0.0f, 0.0f, 0.0f});
    // With the eye on the target there is no direction to build a frustum from, and the planes
    // become zero.
    camera.SetLookAt({5.0f, 5.0f, 5.0f}, {5.0f, 5.0f, 5.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(camera.m_vcDirection, float3());
    EXPECT_TRUE(AllPlanesZero(camera.m_planes));
    EXPECT_TRUE(AllPlanesZero(camera.m_relPlanes));
    // A zero plane gives distance 0 for any point, which does not count as behind it. Spheres
    // therefore answer 0 and boxes and triangles 1, and nothing is hidden by a degenerate view.
    EXPECT_EQ(camera.IsSphereVisible({1e4f, 0.0f, 0.0f}, 1.0f), 0);
    EXPECT_EQ(camera.IsSphereVisibleRelative({-1e4f, 0.0f, 0.0f}, 1.0f), 0);
    EXPECT_EQ(camera.IsAABBVisible(AABB({100, 100, 100}, {101, 101, 101})), 1);
    EXPECT_EQ(camera.IsTriangleVisible({1, 2, 3}, {4, 5, 6}, {7, 8, 9}), 1);
}

TEST_F(CameraViewTest, DirectionIsTakenAsGivenButTheFrustumIsTheUnitOnes) {
    CCamera unit(1), scaled(1);
    unit.SetDirection({0.0f, 0.0f, 1.0f});
    scaled.SetDirection({0.0f, 0.0f, 5.0f});
    // The length of 5 is kept and the target is the eye plus this vector, so code that needs a
    // unit direction has to normalize it.
    EXPECT_EQ(scaled.m_vcDirection, float3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(scaled.m_vcTarget, scaled.m_vcEye + float3(0.0f, 0.0f, 5.0f));
    for (int i = 0; i < CCamera::PlaneCount; ++i) {
        EXPECT_NEAR(unit.m_planes[i].a, scaled.m_planes[i].a, 1e-6f);
        EXPECT_NEAR(unit.m_planes[i].c, scaled.m_planes[i].c, 1e-6f);
        // The offset gets a looser tolerance than the normals, because it grows with the far
        // distance of 16384, where a float has far fewer digits left after the point.
        EXPECT_NEAR(unit.m_planes[i].d, scaled.m_planes[i].d, 1e-3f);
    }
    // setEye keeps that direction and carries the target along.
    scaled.setEye({10.0f, 0.0f, 0.0f});
    EXPECT_EQ(scaled.m_vcTarget, float3(10.0f, 0.0f, 5.0f));
}

TEST_F(CameraViewTest, NonFiniteViewsAreRefusedAndLogged) {
    CCamera camera(1);
    // An origin is set so that the relative planes are filled too and can be checked for bad
    // values.
    camera.SetOrigin({0.0f, 0.0f, 0.0f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    camera.setEye({nan, 0.0f, 0.0f});
    camera.SetDirection({0.0f, inf, 0.0f});
    // The eye and target are valid here and only the up vector is not, yet the whole call is
    // refused. The eye and target therefore still hold their starting values.
    camera.SetLookAt({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {nan, 1.0f, 0.0f});
    EXPECT_EQ(camera.m_vcEye, float3(0.0f, 1.0f, -10.0f));
    EXPECT_EQ(camera.m_vcTarget, float3());
    for (int i = 0; i < CCamera::PlaneCount; ++i) {
        EXPECT_TRUE(std::isfinite(camera.m_planes[i].d));
        EXPECT_TRUE(std::isfinite(camera.m_relPlanes[i].a));
    }
    // Three refused calls must leave three log lines, one for each.
    int nRefusals = 0;
    for (const std::string& line : m_log.Lines())
        nRefusals += line.find("non-finite") != std::string::npos ? 1 : 0;
    EXPECT_EQ(nRefusals, 3);
}

// A camera at the origin looking down +z: its planes in a fixed, simple place.
class CameraVisibilityTest : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        // A field of view of 90 degrees with aspect 1 makes the view as wide to each side as it is
        // deep: at z 10 it spans x and y from -10 to 10. Near is 1 and far is 100.
        m_camera.SetProjection(1.5707964f, 1.0f, 1.0f, 100.0f);
        m_camera.SetLookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
        // With the origin at zero, world and relative coordinates are the same, so one set of
        // values serves both kinds of test.
        m_camera.SetOrigin({0.0f, 0.0f, 0.0f});
    }
    CCamera m_camera{1};
};

TEST_F(CameraVisibilityTest, SphereTouchingAPlaneIsVisibleAndALittleFartherIsOut) {
    const float3 centre(0.0f, 0.0f, 50.0f);
    // These follow the camera's plane indices and only label failures.
    const char* const names[] = {"left", "right", "top", "bottom", "near", "far"};
    for (int i = 0; i < CCamera::PlaneCount; ++i) {
        const FrustumPlane& plane = m_camera.m_planes[i];
        // A point on plane i, then a sphere centre 2 units outside it.
        const float3 onPlane = centre - plane.Normal() * plane.Distance(centre);
        const float3 outside = onPlane - plane.Normal() * 2.0f;
        const float fDistance = plane.Distance(outside);
        // The normals point into the view, so a negative distance means outside.
        ASSERT_LT(fDistance, 0.0f) << names[i];
        // The radius equals the distance to the plane, so the sphere just touches it. This still
        // counts as visible, and a radius smaller by a thousandth is out.
        EXPECT_EQ(m_camera.IsSphereVisible(outside, -fDistance), 0) << names[i] << " touching";
        EXPECT_EQ(m_camera.IsSphereVisible(outside, -fDistance * 0.999f), -1) << names[i] << " farther";
        EXPECT_EQ(m_camera.IsSphereVisibleRelative(outside, -fDistance * 0.999f), -1) << names[i];
    }
    EXPECT_EQ(m_camera.IsSphereVisible(centre, 1.0f), 0) << "never 1";
}

TEST_F(CameraVisibilityTest, BoxesAndPointSetsInsideStraddlingAndOutside) {
    struct Case {
        const char* name;
        AABB box;
        int32_t expected;
    };
    // The results are 1 for wholly inside, 0 for straddling and -1 for outside. At depth 10 to 12
    // the view reaches x 10 to 12, so a corner at 20 is out and a box from 30 on is wholly out.
    // Looking along +z with y up, +x is on the left.
    const Case cases[] = {
        {"inside", AABB({-1, -1, 10}, {1, 1, 12}), 1},
        {"one corner out of the side", AABB({-1, -1, 10}, {20, 1, 12}), 0},
        {"across the near plane", AABB({-0.1f, -0.1f, 0.5f}, {0.1f, 0.1f, 2}), 0},
        {"behind the eye", AABB({-1, -1, -5}, {1, 1, -2}), -1},
        {"beyond far", AABB({-1, -1, 150}, {1, 1, 160}), -1},
        {"left of the view", AABB({30, -1, 10}, {40, 1, 12}), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_camera.IsAABBVisible(c.box), c.expected) << c.name;
        EXPECT_EQ(m_camera.IsBoxVisible(c.box, float4x3::Identity()), c.expected) << c.name;
        EXPECT_EQ(m_camera.IsBoxVisibleRelative(c.box, float4x3::Identity()), c.expected) << c.name;
    }
    // The transform moves the corners before the test.
    const float4x3 moveBack({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -20});
    EXPECT_EQ(m_camera.IsBoxVisible(cases[0].box, moveBack), -1);
    EXPECT_EQ(m_camera.IsBoxVisibleRelative(cases[0].box, moveBack), -1);
}

TEST_F(CameraVisibilityTest, PolygonsTestTheirFirstThreePointsAndShortOnesAnswerVisible) {
    ARRAY<float3> five;
    for (const float3& p : {float3(0, 0, 10), float3(1, 0, 10), float3(0, 1, 10), float3(0, 0, -50),
                            float3(0, 0, 500)})
        five.Add(p);
    // The fourth and fifth points lie behind the eye and beyond far, and would make the answer 0
    // if they counted.
    EXPECT_EQ(m_camera.IsPolygonVisible(five), 1) << "the two points outside are not looked at";
    ARRAY<float3> two;
    // Both points are behind the eye, but fewer than three points cannot be tested, so the answer
    // is 0, the one that does not hide anything.
    two.Add({0, 0, -50});
    two.Add({0, 0, -60});
    EXPECT_EQ(m_camera.IsPolygonVisible(two), 0);
    EXPECT_EQ(m_camera.IsPolygonVisible(ARRAY<float3>()), 0);
    EXPECT_EQ(m_camera.IsTriangleVisible({0, 0, -5}, {1, 0, -5}, {0, 1, -5}), -1);
    // One corner is behind the eye and two are in view, so the triangle straddles.
    EXPECT_EQ(m_camera.IsTriangleVisible({0, 0, -5}, {1, 0, 5}, {0, 1, 5}), 0);
}

TEST_F(CameraVisibilityTest, SegmentsDecideByTheFirstPlaneTheirStartLiesBehind) {
    struct Case {
        const char* name;
        float3 start;
        float3 direction;
        float length;
        bool expected;
    };
    // The near plane is at z 1. A start at 0.2 with length 0.1 only reaches 0.3 and stays behind
    // it. The last case meets the side plane after moving 15 along both x and z, at (-25, 0, 25),
    // which lies inside the other planes.
    const Case cases[] = {
        {"start inside", {0, 0, 10}, {0, 0, 1}, 5, true},
        {"behind near only, pointing away", {0, 0, 0.2f}, {0, 0, -1}, 100, false},
        {"behind near only, pointing in", {0, 0, 0.2f}, {0, 0, 1}, 100, true},
        {"behind near only, too short to enter", {0, 0, 0.2f}, {0, 0, 1}, 0.1f, false},
        // Behind a side plane first: the segment's end on that plane is still
        // behind the near plane, and no other plane is examined.
        {"behind the eye, through the view", {0, 0, -5}, {0, 0, 1}, 100, false},
        {"beside the view, pointing away", {-40, 0, 10}, {-1, 0, 0}, 100, false},
        {"beside the view, crossing into it", {-40, 0, 10}, {0.7071068f, 0, 0.7071068f}, 100, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_camera.IsSegmentVisible(c.start, 0.5f, c.direction, c.length), c.expected) << c.name;
}

TEST_F(CameraVisibilityTest, ProjectedSizeFallsWithDistanceAndIsLargestWithoutDetail) {
    const float fNear = m_camera.GetProjectedSize({0, 0, 10}, 2.0f);
    const float fFar = m_camera.GetProjectedSize({0, 0, 20}, 2.0f);
    EXPECT_GT(fNear, 0.0f);
    // The measure is proportional to size over distance: twice as far halves it, and twice the
    // size doubles it.
    EXPECT_NEAR(fNear, 2.0f * fFar, 1e-3f);
    EXPECT_NEAR(m_camera.GetProjectedSize({0, 0, 10}, 4.0f), 2.0f * fNear, 1e-3f);
    // The position is compared with the relative eye, so it must be given relative to the origin.
    // At the eye itself the distance is zero and the result infinite.
    EXPECT_TRUE(std::isinf(m_camera.GetProjectedSize(m_camera.m_vcRelEye, 1.0f)));
    m_camera.EnableLODs(false);
    // This is the largest finite float, so with detail levels off no finite threshold lies above
    // the result.
    EXPECT_EQ(m_camera.GetProjectedSize({0, 0, 10}, 2.0f), 3.4028235e38f);
}

// An environment that answers the under-water test from the eye's height.
class SeaLevelEnvironment : public IEnvironment {
public:
    bool TestCameraUnderWater(const ICamera& camera, uint8_t& detail) override {
        ++nCalls;
        // The test expects this same value in the camera, which shows that the detail is passed
        // on.
        detail = 7;
        // Exactly at height 0 the eye is not yet under water.
        return camera.GetEyePosition().y < 0.0f;
    }
    int nCalls = 0;
};

TEST_F(CameraViewTest, UpdateSmoothsTheVelocityAndAsksTheObservedRootsEnvironment) {
    auto* pRoot = new CRootObject();
    SeaLevelEnvironment sea;
    pRoot->SetEnvironment(&sea);
    CCamera camera(1);
    // The velocity is measured from the previous eye, so this makes the first sample contain the
    // coming move alone.
    camera.m_vcPrevEye = camera.m_vcEye;
    CurrentFrame().fRealStep = 0.5f;
    camera.setEye(camera.m_vcEye + float3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(camera.Update());
    // One unit in half a second is 2 per second. A single sample is its own average, so nothing is
    // smoothed yet.
    ExpectNearVec(camera.GetVelocity(), {2.0f, 0.0f, 0.0f});
    EXPECT_EQ(sea.nCalls, 0) << "no current root";

    FrameValues& frame = CurrentFrame();
    frame.pRoot = pRoot;
    frame.pEnvironment = &sea;
    // Update does not move m_vcPrevEye on, so this call measures the same step again and adds a
    // second sample of 2.
    EXPECT_FALSE(camera.Update());
    EXPECT_EQ(sea.nCalls, 0) << "the camera does not observe that root";
    // The environment is asked once the camera observes the root that the frame holds; either one
    // alone is not enough.
    camera.SetObserved(pRoot);
    EXPECT_EQ(camera.GetSceneRoot(), pRoot);
    camera.m_vcPrevEye = camera.m_vcEye;
    camera.setEye({0.0f, -3.0f, 0.0f});
    EXPECT_FALSE(camera.Update());
    EXPECT_EQ(sea.nCalls, 1);
    EXPECT_TRUE(camera.IsUnderWater());
    // On the update that first finds the eye under water, this flag is still false, so the moment
    // of going under can be told apart.
    EXPECT_FALSE(camera.m_bWasUnderWater);
    EXPECT_EQ(camera.m_underWaterDetail, 7);
    // Three samples in the window: 2, 2 and the jump under water.
    const float3 jump = (float3(0.0f, -3.0f, 0.0f) - float3(1.0f, 1.0f, -10.0f)) * 2.0f;
    // The jump is (-2, -8, 20), so the average of the three samples is about (0.67, -2.67, 6.67).
    ExpectNearVec(camera.GetVelocity(), (float3(4.0f, 0.0f, 0.0f) + jump) / 3.0f);
    // The frame lets go of the root before it is released, so later code cannot reach it through
    // the shared frame.
    frame.Unbind();
    pRoot->Release();
}

// Stands in for several kinds of policy, since the type id is passed in and the camera tells its
// policies apart by it. It notes which calls arrive, so a test can see which policies on the stack
// were reached.
class RecordingPolicy : public CCameraPolicy {
public:
    explicit RecordingPolicy(TypeId pTypeId) : m_pTypeId(pTypeId) {}
    TypeId GetTypeId() const override { return m_pTypeId; }
    void SetEye(const float3& vcNewEye) override {
        ++nEyes;
        // The base still stores the eye, because the test also reads vcEye.
        CCameraPolicy::SetEye(vcNewEye);
    }
    void SetWorldTurning() override { bWorldTurning = true; }
    // Without a target this wraps null, which the camera reports as an empty pointer.
    ObjectPtr GetLockTarget() const override { return ObjectPtr(pTarget); }

    TypeId m_pTypeId;
    int nEyes = 0;
    bool bWorldTurning = false;
    // A plain pointer that keeps nothing alive, so the test clears it before it releases the
    // object.
    CAbstract3DObject* pTarget = nullptr;
};

TEST_F(CameraViewTest, PoliciesFollowThePlacedEyeTurnLevelAndGiveTheLockOnTarget) {
    CCamera camera(1);
    auto* pLookFrom = new RecordingPolicy(CCameraPolicy::TYPEID_FREE_LOOK_FROM);
    auto* pLockOn = new RecordingPolicy(CCameraPolicy::TYPEID_FREE_LOCK_ON);
    auto* pOther = new RecordingPolicy(CCameraPolicy::TYPEID);
    camera.PushPolicy(pLookFrom, 0.0f);
    // The flag describes the top of the stack only: it is set by this push and cleared once other
    // policies lie above.
    EXPECT_TRUE(camera.m_bLookFromOnTop);
    camera.PushPolicy(pLockOn, 0.5f);
    camera.PushPolicy(pOther, 0.5f);
    EXPECT_FALSE(camera.m_bLookFromOnTop);
    EXPECT_EQ(camera.GetTopPolicy(), pOther);

    camera.setEye({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(pOther->nEyes, 1) << "only the top policy";
    EXPECT_EQ(pOther->vcEye, float3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(pLockOn->nEyes, 0);
    // Unlike setEye, this leaves the policy's own eye alone, so the count stays at 1.
    camera.SetLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    EXPECT_EQ(pOther->nEyes, 1) << "SetLookAt does not move the policy";

    // Levelling drops the height and normalizes the rest: (3, 0, 4) has length 5 and becomes (0.6,
    // 0, 0.8).
    camera.SetDirection({3.0f, 4.0f, 4.0f});
    // This policy lies at the bottom of the stack. Its base direction is levelled by itself, from
    // (0, 1, 2) to (0, 0, 1), and does not take the camera's direction.
    pLookFrom->m_vcBaseDirection = {0.0f, 1.0f, 2.0f};
    camera.ResetPolicyDirections();
    ExpectNearVec(camera.m_vcDirection, {0.6f, 0.0f, 0.8f});
    ExpectNearVec(pOther->vcDirection, {0.6f, 0.0f, 0.8f});
    ExpectNearVec(pLookFrom->m_vcBaseDirection, {0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(pLookFrom->bWorldTurning);
    EXPECT_FALSE(pOther->bWorldTurning);

    EXPECT_FALSE(camera.GetLockOnTarget()) << "the lock-on policy follows nothing yet";
    auto* pShip = new CRootObject();
    pLockOn->pTarget = pShip;
    // The lock-on policy lies under another one, so the camera has to look through the stack and
    // not just at its top.
    EXPECT_EQ(camera.GetLockOnTarget().Get(), pShip);
    // The policy would otherwise wrap a ship that may already be gone when asked again.
    pLockOn->pTarget = nullptr;
    pShip->Release();
}

TEST_F(CameraViewTest, WeaponsAreForgottenOnlyWhenTheyAreTheOnesHeld) {
    CCamera camera(1);
    FakeSightWeapon sight;
    // Plain integers will do, because these pointers are only compared and not read through.
    int second = 0, other = 0;
    camera.m_pSightWeapon = &sight;
    camera.m_pSecondWeapon = &second;
    // Neither address is the one held, so both weapons must stay. This lets a weapon that goes
    // away report itself without clearing another that has taken its place.
    camera.ForgetSightWeapon(&other);
    camera.ForgetSecondWeapon(&other);
    EXPECT_EQ(camera.m_pSightWeapon, &sight);
    EXPECT_EQ(camera.m_pSecondWeapon, &second);
    camera.ForgetSightWeapon(&sight);
    camera.ForgetSecondWeapon(&second);
    EXPECT_EQ(camera.m_pSightWeapon, nullptr);
    EXPECT_EQ(camera.m_pSecondWeapon, nullptr);
}

} // namespace
} // namespace viewtest
