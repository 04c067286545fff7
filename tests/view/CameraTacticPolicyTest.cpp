// The tactical view's zoom, eye placement, scrolling and area of interest,
// and the editor's orbit, on an injected clock.
#include "AllocationCounter.h"
#include "CameraFixture.h"

#include "config/InputCodes.h"
#include "config/InputSystem.h"
#include "core/State.h"
#include "view/CCameraPolicy_Editor.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/CameraPolicyInput.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>

namespace viewtest {
namespace {

// Drives the tactical and editor camera policies without a game loop, by writing the shared
// frame's real time or step and then reading the policy's fields. Zoom only sets a target
// distance, and PlaceEye moves the view distance toward it as the clock advances, then puts the
// eye that far back from the focus. RefreshArea builds a box around the registered sea objects
// that side 0 can see. The probe is such an object, with its visibility switched by hand.
class TacticVesselProbe : public CAbstractInteractiveObject {
public:
    TacticVesselProbe() { m_pTypeId = WorldTypeIds::kNaval; }
    void SetSeenBySide0(bool bSeen) { m_eSideVisibility[0] = bSeen ? 1 : 0; }
};

class CameraTacticPolicyTest : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        At(10.0f);
    }
    void TearDown() override {
        // The held flag is static and outlives the test, so it is put back here, also after a test
        // that failed.
        TacticalMapCapture::SetKeyboardHeld(false);
        CameraFixture::TearDown();
    }
    static void At(float fTime) { CurrentFrame().fRealTime = fTime; }
    CCamera m_camera{1};
};

TEST_F(CameraTacticPolicyTest, ZoomReachesItsStepInAFifthOfASecondAndStopsAt256) {
    CCameraPolicy_Tactic tactic(0.0f);
    EXPECT_GE(tactic.vcEye.y, tactic.m_fMinEyeHeight);
    // With a unit direction and the focus at zero, the eye's length equals the view distance.
    tactic.vcDirection = Normalize(float3(0, -1, 1));
    // One step adds 30 to the starting 70. Half of the fifth of a second gives 85, the whole gives
    // 100.
    tactic.Zoom(1.0f);
    At(10.1f);
    tactic.PlaceEye();
    EXPECT_NEAR(tactic.m_fViewDistance, 85.0f, 1e-3f);
    At(10.2f);
    tactic.PlaceEye();
    EXPECT_FLOAT_EQ(tactic.m_fViewDistance, 100.0f);
    EXPECT_NEAR(Length(tactic.vcEye), 100.0f, 1e-3f);
    // Setting both values together leaves no zoom under way. The next step asks for 270 and is cut
    // to 256.
    tactic.m_fViewDistance = tactic.m_fZoomTarget = 240.0f;
    tactic.Zoom(1.0f);
    At(11.0f);
    tactic.PlaceEye();
    EXPECT_FLOAT_EQ(tactic.m_fViewDistance, 256.0f);
    // Raising the policy's own maximum does not lift the fixed limit of 256.
    tactic.m_fMaxDistance = 1000.0f;
    tactic.Zoom(10.0f);
    EXPECT_FLOAT_EQ(tactic.m_fZoomTarget, 256.0f) << "never above 256";
}

TEST_F(CameraTacticPolicyTest, EyeKeepsItsLowestHeightAndFollowsTheFocus) {
    CCameraPolicy_Tactic tactic(0.0f);
    tactic.vcDirection = {0.0f, 0.0f, 1.0f};
    // The height of 999 is ignored and the focus lies at y 0. The eye stands 70 back along the
    // direction, at z -20 - 70 = -90, and a level view would put it at height 0, so it is raised
    // to the lowest height.
    tactic.SetEye({50.0f, 999.0f, -20.0f});
    EXPECT_EQ(tactic.m_target.mxLocal.Translation(), float3(50.0f, 0.0f, -20.0f));
    EXPECT_FLOAT_EQ(tactic.vcEye.y, tactic.m_fMinEyeHeight);
    EXPECT_FLOAT_EQ(tactic.vcEye.z, -90.0f);
    // The second component moves the focus along z, from -20 to -18.
    tactic.MoveFocus({1.0f, 2.0f});
    EXPECT_EQ(tactic.m_target.mxLocal.Translation(), float3(51.0f, 0.0f, -18.0f));
    // Aim makes the direction a unit vector, so looking straight down puts the eye exactly 70
    // above the focus.
    tactic.Aim({0.0f, -2.0f, 0.0f});
    EXPECT_EQ(tactic.vcDirection, float3(0.0f, -1.0f, 0.0f));
    EXPECT_FLOAT_EQ(tactic.vcEye.y, 70.0f);
}

TEST_F(CameraTacticPolicyTest, MapKeyboardAimsFromTheCameraInsideTheLimits) {
    CCameraPolicy_Tactic tactic(0.0f);
    m_camera.SetDirection(Normalize(float3(0.0f, -0.5f, 1.0f)));
    TacticalMapCapture::SetKeyboardHeld(true);
    tactic.vcDirection = Normalize(float3(1.0f, -1.0f, 0.0f));
    tactic.Update(m_camera);
    EXPECT_GT(tactic.vcEye.z, -1000.0f);
    EXPECT_TRUE(IsValidFloat3(tactic.vcEye));
    // The focus is read back from the target, so this holds whichever direction the update settles
    // on.
    EXPECT_NEAR(Length(tactic.vcEye - tactic.m_target.GetWorldMatrix().Translation()), 70.0f, 1e-3f);
}

TEST_F(CameraTacticPolicyTest, AreaOfInterestSurroundsTheVisibleVessels) {
    CCameraPolicy_Tactic tactic(0.0f);
    tactic.RefreshArea();
    EXPECT_EQ(tactic.m_vcAreaMin, float3(-1000000.0f, -1000000.0f, -1000000.0f)) << "no vessel: unchanged";
    auto* pRoot = new CAbstract3DObject();
    auto* pSeen = new TacticVesselProbe();
    auto* pHidden = new TacticVesselProbe();
    pRoot->AttachChild(pSeen);
    pRoot->AttachChild(pHidden);
    pSeen->SetPosition({10.0f, 0.0f, 20.0f});
    // The hidden vessel stands far off, so the box would visibly grow if it were counted.
    pHidden->SetPosition({500.0f, 0.0f, 500.0f});
    pSeen->SetSeenBySide0(false);
    pHidden->SetSeenBySide0(false);
    WorldObjectRegistry::Register(WorldObjectRegistry::kSea, pSeen);
    WorldObjectRegistry::Register(WorldObjectRegistry::kSea, pHidden);
    tactic.RefreshArea();
    // A minimum above the maximum marks an empty box. This differs from having no vessels at all,
    // where the old box stays.
    EXPECT_GT(tactic.m_vcAreaMin.x, tactic.m_vcAreaMax.x) << "none visible: the empty box";
    pSeen->SetSeenBySide0(true);
    tactic.RefreshArea();
    // The margin is 100 on each side: x 10 gives -90 to 110.
    ExpectNearVec(tactic.m_vcAreaMin, pSeen->GetPosition() - float3(100, 100, 100), 0.05f);
    ExpectNearVec(tactic.m_vcAreaMax, pSeen->GetPosition() + float3(100, 100, 100), 0.05f);
    // The view refreshes its area four times a second, allocating nothing.
    testsupport::AllocationWindow window;
    for (int i = 0; i < 4; ++i)
        tactic.RefreshArea();
    // The first refreshes ran before the window opened, so this covers repeated calls only.
    EXPECT_EQ(window.Stop(), 0);
    // The vessels leave the registry before their root is released, so it is not left pointing at
    // objects that are gone.
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, pSeen);
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, pHidden);
    pRoot->Release();
}

TEST_F(CameraTacticPolicyTest, TacticStateRoundTrips) {
    CCameraPolicy_Tactic tactic(0.0f);
    // 120 differs from the starting 70, so a distance lost on the way would show.
    tactic.m_fViewDistance = 120.0f;
    tactic.m_fMinDistance = 80.0f;
    tactic.m_target.SetPoint({3.0f, 0.0f, 4.0f});
    SaveLoadSystem::State saved(SaveLoadSystem::State::Save);
    tactic.TransferState(&saved);
    // The same object is switched from writing to reading, so the second policy loads exactly what
    // the first one saved.
    saved.SetDirection(SaveLoadSystem::State::Load);
    CCameraPolicy_Tactic back(0.0f);
    back.TransferState(&saved);
    EXPECT_EQ(back.m_fViewDistance, 120.0f);
    EXPECT_EQ(back.m_fMinDistance, 80.0f);
    EXPECT_EQ(back.m_target.mxLocal.Translation(), float3(3.0f, 0.0f, 4.0f));
    EXPECT_EQ(back.m_limiter.m_vcRiseLimit, tactic.m_limiter.m_vcRiseLimit);
}

TEST_F(CameraTacticPolicyTest, EditorOrbitsItsCentreAndItsZoomSettles) {
    CCameraPolicy_Editor editor(0.0f);
    CurrentFrame().fRealStep = 0.05f;
    editor.m_fYaw = 0.0f;
    editor.m_fPitch = 0.0f;
    editor.m_vcCentre = {1.0f, 2.0f, 3.0f};
    editor.Update(m_camera);
    ExpectNearVec(editor.vcEye, {1.0f, 2.0f, 3.0f - 10.0f});
    ExpectNearVec(editor.vcDirection, {0.0f, 0.0f, 1.0f});
    // In a step of 0.05 the velocity falls by 0.2 to 0.8 first, and the distance then grows by 0.8
    // * 10 * 0.05 = 0.4. Moving before the fall would give 10.5.
    editor.m_fZoomVelocity = 1.0f;
    editor.m_fZoomSpeed = 10.0f;
    editor.Update(m_camera);
    EXPECT_FLOAT_EQ(editor.m_fZoomVelocity, 0.8f) << "falls by 4 per second without input";
    EXPECT_FLOAT_EQ(editor.m_fDistance, 10.4f);
    // The velocity becomes -0.8, which at this speed asks for a move of -400; the distance stops
    // at 1.
    editor.m_fZoomVelocity = -1.0f;
    editor.m_fZoomSpeed = 10000.0f;
    editor.Update(m_camera);
    EXPECT_FLOAT_EQ(editor.m_fDistance, 1.0f) << "held inside its limits";
}

} // namespace
} // namespace viewtest
