// The records camera policies are built from: type ids, the common state,
// policy targets, curve nodes and their saved lists, the limiter, the curve
// functions and the camera accessors.
#include "CameraFixture.h"

#include "core/State.h"
#include "view/CCameraDirectionLimiter.h"
#include "view/CCameraPolicy_FixedLook.h"
#include "view/CCameraPolicy_FreeLockOn.h"
#include "view/CCameraPolicy_FreeLook.h"
#include "view/CCameraPolicy_FreeLookFrom.h"
#include "view/CPolicyTarget.h"
#include "view/CameraCurves.h"
#include "view/CameraPolicyNodes.h"
#include "world/CRootObject.h"

#include <cmath>
#include <cstring>

namespace viewtest {
namespace {

using CameraPolicyRecordsTest = CameraFixture;
using SaveLoadSystem::State;

// EXPECT_STREQ compares characters, so this pins the id texts themselves, including those of kinds
// that are not constructed here. The address check at the end covers the other half: ids are
// compared as pointers, and an equal text stored elsewhere would not match.
TEST_F(CameraPolicyRecordsTest, KindsAnswerTheirOwnTypeIdTexts) {
    CCameraPolicy_FreeLook freeLook(0.0f);
    CCameraPolicy_FixedLook fixedLook(0.0f);
    CCameraPolicy_FreeLockOn lockOn(0.0f);
    CCameraPolicy_FreeLookFrom lookFrom(0.0f);
    EXPECT_STREQ(freeLook.GetTypeId(), "CCameraPolicy_FreeLook::TYPEID");
    EXPECT_STREQ(fixedLook.GetTypeId(), "CCameraPolicy_FixedLook::TYPEID");
    EXPECT_STREQ(lockOn.GetTypeId(), "CCameraPolicy_FreeLockOn::TYPEID");
    EXPECT_STREQ(lookFrom.GetTypeId(), "CCameraPolicy_FreeLookFrom::TYPEID");
    EXPECT_STREQ(CCameraPolicy::TYPEID_CURVE_LOCK_ON, "CCameraPolicy_CurveLockOn::TYPEID");
    EXPECT_STREQ(CCameraPolicy::TYPEID_CURVE_LOOK_FROM, "CCameraPolicy_CurveLookFrom::TYPEID");
    EXPECT_STREQ(CCameraPolicy::TYPEID_CURVE_FLY, "CCameraPolicy_CurveFly::TYPEID");
    EXPECT_STREQ(CCameraPolicy::TYPEID_TACTIC, "CCameraPolicy_Tactic::TYPEID");
    EXPECT_STREQ(CCameraPolicy::TYPEID_EDITOR, "CCameraPolicy_Editor::TYPEID");
    // Compared by address: the kind's id is the base's table entry.
    EXPECT_EQ(lockOn.GetTypeId(), CCameraPolicy::TYPEID_FREE_LOCK_ON);
    EXPECT_TRUE(lookFrom.IsKindOf(CCameraPolicy::TYPEID_FREE_LOOK_FROM));
}

TEST_F(CameraPolicyRecordsTest, CommonStateCopiesAndRoundTrips) {
    auto* pRoot = new CRootObject();
    CCameraPolicy a(2.0f);
    a.m_root.Reset(pRoot);
    a.vcEye = {1, 2, 3};
    a.vcDirection = {0, 0, -1};
    a.vcUp = {1, 0, 0};
    // Four different values, so that a swapped or dropped component shows up in the comparison.
    a.vcFOV = {0.5f, 0.25f, 1.0f, 2.0f};
    a.m_bInputSuspended = true;
    CCameraPolicy b;
    // Assignment to an existing policy is tested here, not copy construction. The start time must
    // come along too, replacing the one b was built with.
    b = a;
    EXPECT_EQ(b.m_root.Get(), pRoot);
    EXPECT_EQ(b.vcEye, a.vcEye);
    EXPECT_EQ(b.vcFOV, a.vcFOV);
    EXPECT_EQ(b.fStartTime, 2.0f);
    EXPECT_TRUE(b.m_bInputSuspended);
    // Both policies hold the root through handles that empty themselves when it is released. The
    // copy needs its own registration for this: a plain pointer copy would leave b pointing at a
    // dead object.
    pRoot->Release();
    EXPECT_FALSE(a.m_root);
    EXPECT_FALSE(b.m_root);

    State saved(State::Save);
    ASSERT_TRUE(a.TransferState(&saved));
    // The same State object is written and then read back. TransferState serves both directions,
    // and the state's direction decides whether members are stored or loaded.
    saved.SetDirection(State::Load);
    CCameraPolicy c;
    ASSERT_TRUE(c.TransferState(&saved));
    EXPECT_EQ(c.vcEye, a.vcEye);
    EXPECT_EQ(c.vcDirection, a.vcDirection);
    EXPECT_EQ(c.vcUp, a.vcUp);
    EXPECT_EQ(c.vcFOV, a.vcFOV);
    EXPECT_EQ(c.fStartTime, 2.0f);
}

TEST_F(CameraPolicyRecordsTest, CopiedTargetAndItsSourceBothLoseAReleasedObject) {
    auto* pRoot = new CRootObject();
    auto* pObject = new CAbstract3DObject();
    // The object hangs under the root but is released on its own further down, before the root.
    // That shows the handles react to the object itself and not to the end of its tree.
    pRoot->AttachChild(pObject);
    CPolicyTarget source;
    source.SetObject(pObject, pRoot);
    source.m_nLocator = 3;
    source.mxLocal.SetTranslation({0, 5, 0});
    // The copy constructor has to register the new handle with the object as well as copy the
    // locator and the local matrix.
    CPolicyTarget copy(source);
    EXPECT_EQ(copy.m_object.Get(), pObject);
    EXPECT_EQ(copy.m_nLocator, 3);
    EXPECT_EQ(copy.mxLocal, source.mxLocal);
    pObject->Release();
    EXPECT_FALSE(source.m_object);
    EXPECT_FALSE(copy.m_object);
    // A target counts as empty once its object is gone, although its local matrix is still filled.
    EXPECT_TRUE(copy.IsEmpty());
    pRoot->Release();
}

TEST_F(CameraPolicyRecordsTest, TargetFrameFollowsTheObjectThenItsFixedOrLastFrame) {
    auto* pObject = new CAbstract3DObject();
    pObject->SetLocalMatrix(MakeYRotation({10, 0, 0}, 0.0f));
    // The object's world matrix has to be brought up to date before the target reads it. An
    // identity parent leaves the object at (10, 0, 0).
    pObject->Update(float4x3::Identity());
    CPolicyTarget target;
    target.SetObject(pObject, nullptr);
    target.mxLocal.SetTranslation({0, 2, 0});
    // A frame taken from an object has the frame origin added: object (10, 0, 0) plus local (0, 2,
    // 0) plus the origin.
    const float3 vcOrigin = CurrentFrame().vcOrigin;
    ExpectNearVec(target.GetWorldMatrix().Translation(), float3(10, 2, 0) + vcOrigin);
    // The flag is set before the release, so the target goes on answering with the object's last
    // frame. Once the flag is cleared, only the local matrix is left, with no origin added, which
    // gives (0, 2, 0).
    target.m_bKeepLastFrame = true;
    pObject->Release();
    ExpectNearVec(target.GetWorldMatrix().Translation(), float3(10, 2, 0) + vcOrigin);
    target.m_bKeepLastFrame = false;
    ExpectNearVec(target.GetWorldMatrix().Translation(), {0, 2, 0});

    CPolicyTarget point;
    point.SetPoint({4, 5, 6});
    // Empty means that there is no object. A fixed point is empty in this sense and still gives a
    // valid frame.
    EXPECT_TRUE(point.IsEmpty());
    EXPECT_EQ(point.GetWorldMatrix().Translation(), float3(4, 5, 6));
}

TEST_F(CameraPolicyRecordsTest, NodeListsStopAtTheFirstMissingChild) {
    State state(State::Save);
    // Index 2 is left out. Loading counts up from 0 and ends at the first key it cannot find, so
    // node 3 is stored but not reached and two nodes come back.
    for (int i : {0, 1, 3}) {
        CurveFlyNode node;
        node.t = float(i);
        node.eye.SetPoint({float(i), 0, 0});
        node.target.SetPoint({0, float(i), 0});
        // The node goes out of scope after each pass, so the state must have taken its values by
        // the time StoreChild returns. The key has to be built the way RestoreNodeList looks it
        // up.
        state.StoreChild(SaveLoadSystem::IndexedKey("m_vecNodes", i), &node);
    }
    state.SetDirection(State::Load);
    LIST<CurveFlyNode> nodes;
    // A node already in the list shows that loading replaces the content: if it appended, the size
    // below would be 3.
    nodes.AddTail(CurveFlyNode());
    RestoreNodeList(&state, nodes, "m_vecNodes");
    ASSERT_EQ(nodes.GetSize(), 2u);
    EXPECT_EQ(nodes.At(1).t, 1.0f);
    EXPECT_EQ(nodes.At(1).eye.mxLocal.Translation(), float3(1, 0, 0));
    EXPECT_EQ(nodes.At(1).target.mxLocal.Translation(), float3(0, 1, 0));

    // A state without any node is not an error and still clears the list, so old nodes do not
    // survive a load.
    State empty(State::Load);
    RestoreNodeList(&empty, nodes, "m_vecNodes");
    EXPECT_TRUE(nodes.IsEmpty());

    LIST<CurveLookFromNode> looks;
    for (int i = 0; i < 3; ++i) {
        CurveLookFromNode node;
        node.t = 0.5f * float(i);
        node.target.SetPoint({0, 0, float(i)});
        looks.AddTail(node);
    }
    State saved(State::Save);
    // Here the list is written by StoreNodeList instead of by hand, which checks that both
    // functions agree on the keys. The last node carries t = 0.5 * 2 = 1.
    StoreNodeList(&saved, looks, "m_vecNodes");
    saved.SetDirection(State::Load);
    LIST<CurveLookFromNode> back;
    RestoreNodeList(&saved, back, "m_vecNodes");
    ASSERT_EQ(back.GetSize(), 3u);
    EXPECT_EQ(back.At(2).t, 1.0f);
    EXPECT_EQ(back.At(2).target.mxLocal.Translation(), float3(0, 0, 2));
}

TEST_F(CameraPolicyRecordsTest, LimiterKeepsHeadingAndElevationInside) {
    // Elevation cannot go beyond 1.57, so a range of 3.2 never cuts it and only the heading limit
    // of 1 is at work. The second limiter does the reverse with a heading range of 7, wider than
    // the 3.14 that atan2 can return.
    const CCameraDirectionLimiter rotate({-3.2f, 3.2f}, {-1.0f, 1.0f});
    const auto heading = [](const float3& d) { return std::atan2(d.x, d.z); };
    // Built from sine and cosine so that atan2(x, z) gives back exactly the chosen heading, here
    // 2.5. It lies outside the range and must go to the nearer end, 1, and its mirror image to -1.
    const float3 at25(std::sin(2.5f), 0.0f, std::cos(2.5f));
    const float3 atMinus25(std::sin(-2.5f), 0.0f, std::cos(-2.5f));
    EXPECT_NEAR(heading(rotate.Apply(at25)), 1.0f, 1e-4f);
    EXPECT_NEAR(heading(rotate.Apply(atMinus25)), -1.0f, 1e-4f);
    EXPECT_NEAR(heading(rotate.Apply({std::sin(0.5f), 0.0f, std::cos(0.5f)})), 0.5f, 1e-4f);

    const CCameraDirectionLimiter rise({-0.1f, 0.2f}, {-7.0f, 7.0f});
    // This direction rises at 45 degrees, 0.785 rad, and is cut to the upper limit of 0.2.
    const float3 up = rise.Apply(Normalize(float3(0, 1, 1)));
    EXPECT_NEAR(std::asin(up.y), 0.2f, 1e-4f);
    const float3 free(1, 2, 3);
    // A limiter without limits hands the vector back untouched: (1, 2, 3) is not a unit vector and
    // is not normalized either.
    EXPECT_EQ(CCameraDirectionLimiter().Apply(free), free);

    State saved(State::Save);
    CCameraDirectionLimiter limits({-0.5f, 0.5f}, {-1.0f, 2.0f});
    limits.TransferState(&saved);
    saved.SetDirection(State::Load);
    CCameraDirectionLimiter back;
    back.TransferState(&saved);
    EXPECT_EQ(back.m_vcRiseLimit, limits.m_vcRiseLimit);
    EXPECT_EQ(back.m_vcRotateLimit, limits.m_vcRotateLimit);
}

TEST_F(CameraPolicyRecordsTest, CurvesMeetTheirEndPointsAndFramesNeverDivideByZero) {
    const float3 p0(1, 2, 3), p1(4, 5, 6), p2(-1, 0, 7), p3(2, 2, 2);
    // This curve runs from the second point to the third, with the outer two only shaping it. The
    // Hermite curve below runs from its first argument to its second, so the two calls take their
    // end points from different places.
    ExpectNearVec(CatmullRomPoint(p0, p1, p2, p3, 0.0f), p1);
    ExpectNearVec(CatmullRomPoint(p0, p1, p2, p3, 1.0f), p2);
    ExpectNearVec(HermitePoint(p0, p1, p2, p3, 0.0f), p0);
    ExpectNearVec(HermitePoint(p0, p1, p2, p3, 1.0f), p1);
    ExpectNearVec(Lerp3(p0, p1, 0.5f), {2.5f, 3.5f, 4.5f});

    // The up vector comes first, then the direction, whose length does not matter. Row 2 is the
    // reversed unit direction, row 0 is up cross row 2, and row 1 completes the frame.
    const float3x3 level = OrientationFromDirection({0, 1, 0}, {0, 0, 2});
    ExpectNearVec(level.Row(2), {0, 0, -1});
    ExpectNearVec(level.Row(0), {-1, 0, 0});
    ExpectNearVec(level.Row(1), {0, 1, 0});
    // With the direction parallel to up the cross product is zero and cannot be normalized. The
    // side and up rows must then be exact zeros instead of NaN, while row 2 is still the reversed
    // direction.
    const float3x3 straightUp = OrientationFromDirection({0, 1, 0}, {0, 3, 0});
    EXPECT_EQ(straightUp.Row(0), float3());
    EXPECT_EQ(straightUp.Row(1), float3());
    ExpectNearVec(straightUp.Row(2), {0, -1, 0});
}

TEST_F(CameraPolicyRecordsTest, CameraAccessorsAreTheCamerasOwnMembers) {
    CCamera camera(1);
    camera.SetLookAt({1, 2, 3}, {1, 2, 4}, {0, 1, 0});
    // Comparing addresses proves that the accessor returns a reference to the member, so a caller
    // that keeps it sees later changes.
    EXPECT_EQ(&camera.GetEye(), &camera.m_vcEye);
    EXPECT_EQ(camera.GetEye(), float3(1, 2, 3));
    EXPECT_EQ(camera.GetTarget(), float3(1, 2, 4));
    EXPECT_EQ(camera.GetUp(), float3(0, 1, 0));
    EXPECT_EQ(&camera.GetFov(), &camera.m_fFov);
}

TEST_F(CameraPolicyRecordsTest, KindStatesRoundTrip) {
    CCameraPolicy_FreeLockOn lockOn(1.0f);
    lockOn.m_fViewDistance = 33.0f;
    lockOn.m_fMinDistance = 3.0f;
    lockOn.m_fMaxDistance = 90.0f;
    lockOn.m_target.SetPoint({7, 8, 9});
    State saved(State::Save);
    lockOn.TransferState(&saved);
    saved.SetDirection(State::Load);
    // Built with another start time and none of the values set, so the numbers checked below can
    // only come from the state or the defaults.
    CCameraPolicy_FreeLockOn lockOnBack(0.0f);
    lockOnBack.TransferState(&saved);
    EXPECT_EQ(lockOnBack.m_fViewDistance, 33.0f);
    EXPECT_EQ(lockOnBack.m_fMinDistance, 3.0f);
    EXPECT_EQ(lockOnBack.m_fMaxDistance, 90.0f);
    EXPECT_EQ(lockOnBack.m_target.mxLocal.Translation(), float3(7, 8, 9));
    // A target that is only a point has no object to name, and after loading its object id must
    // say so.
    EXPECT_EQ(lockOnBack.m_target.upObjectId, CPolicyTarget::kNoVessel);

    CCameraPolicy_FreeLookFrom lookFrom(1.0f);
    lookFrom.m_limiter = CCameraDirectionLimiter({-0.2f, 0.3f}, {-1.0f, 1.0f});
    lookFrom.m_vcMouseSpeed = {0.5f, 0.25f};
    // A state of its own, so that nothing stored by the lock-on can answer for a key of the
    // look-from.
    State savedLook(State::Save);
    lookFrom.TransferState(&savedLook);
    savedLook.SetDirection(State::Load);
    CCameraPolicy_FreeLookFrom lookBack(0.0f);
    lookBack.TransferState(&savedLook);
    EXPECT_EQ(lookBack.m_limiter.m_vcRotateLimit, float2(-1.0f, 1.0f));
    EXPECT_EQ(lookBack.m_vcMouseSpeed, float2(0.5f, 0.25f));
}

TEST_F(CameraPolicyRecordsTest, LookFromCountIsLive) {
    // The count is taken relative to its value at the start, because it is shared by all look-from
    // policies of the process. Leaving the inner block destroys both policies, and each must take
    // itself off again.
    const int32_t nBefore = CCameraPolicy_FreeLookFrom::GetLiveCount();
    {
        CCameraPolicy_FreeLookFrom a(0.0f), b(0.0f);
        EXPECT_EQ(CCameraPolicy_FreeLookFrom::GetLiveCount(), nBefore + 2);
    }
    EXPECT_EQ(CCameraPolicy_FreeLookFrom::GetLiveCount(), nBefore);
}

} // namespace
} // namespace viewtest
