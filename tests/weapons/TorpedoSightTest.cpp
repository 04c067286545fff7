// The torpedo sight: its dials and look-at constraints, the shipped sight
// on its mesh with the line through both sights, focus and the HUD's view,
// and the firing solution: the intercept, the launcher cycle, hit or miss
// with the gaze, the running depth and the messages.
#include "NavalSocketFixture.h"

#include "config/Dictionary.h"
#include "config/ICamera.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "naval/CNavalCabin.h"
#include "naval/NavalServices.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/TorpedoSightSeam.h"
#include "world/CGameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using weaponstest::NavalSocketFixture;

// What the sight asks of the HUD, noted.
class RecordingSeam : public TorpedoSightSeam {
public:
    int32_t GetHudMode() const override { return nHudMode; }
    void SetSightContext(bool bOn) override { bContext = bOn; }
    void ShowMessageLine(const StringA& sText, uint32_t) override { messages.push_back(sText.c_str()); }
    void HideMessageLine() override { ++nHides; }
    // Images and "hidden" go into one list, so a test can compare the order of showing and hiding
    // as well as the calls.
    void ShowTargetMarker(CTorpedoSight&, CAbstractInteractiveObject&, const char* pszImage) override
    {
        images.push_back(pszImage);
    }
    void HideTargetMarker(CTorpedoSight&) override { images.push_back("hidden"); }
    void ShowBinocularImage(CTorpedoSight&, bool bShow) override { bBinocular = bShow; }
    void SetFixedCameraPolicy(CAbstract3DObject& object, const float3&) override { pFixedOn = &object; }

    // Tests set this to put the HUD into another view before the sight asks for it.
    int32_t nHudMode = kViewNormal;
    bool bContext = false;
    bool bBinocular = false;
    CAbstract3DObject* pFixedOn = nullptr;
    int nHides = 0;
    std::vector<std::string> messages;
    std::vector<std::string> images;
};

// The eye stays at the origin unless a test moves it, so a target's direction from the camera is
// simply its position. Tests turn the gaze through vcLook.
class TestCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return vcEye; }
    float3 GetLookVector() const override { return vcLook; }
    float GetFieldOfView() const override { return fFov; }

    float3 vcEye{};
    float3 vcLook{0.0f, 0.0f, 1.0f};
    float fFov = 0.8f;
};

// A vessel that stands and moves where the test says.
class PlacedVessel : public CNavalObject {
public:
    // The three readings come straight from the fields below, so a test sets them without a loaded
    // boat or a physics step.
    float3 GetPosition() const override { return vcPosition; }
    float3 GetDirection() const override { return vcHeading; }
    float3 GetAvgVelocity() const override { return vcVelocity; }

    float3 vcPosition{};
    float3 vcHeading{0.0f, 0.0f, 1.0f};
    float3 vcVelocity{};
};

// The angle runs from +x toward +z: 0 gives (1, 0, 0) and 1.5708 gives (0, 0, 1) within rounding.
// That is the angle atan2(z, x) gives back, which the hit test relies on.
float3 AtAngle(float fRadians, float fLength = 1.0f)
{
    return float3{std::cos(fRadians) * fLength, 0.0f, std::sin(fRadians) * fLength};
}

class TorpedoSightTest : public NavalSocketFixture {
protected:
    void SetUp() override
    {
        NavalSocketFixture::SetUp();
        TorpedoSightSeam::Register(&m_seam);
        CurrentFrame().pCamera = &m_camera;
        // A start other than 0 keeps a message's hide time apart from 0, which stands for no
        // message; the five seconds of a line then end at 105.
        CurrentFrame().fGameTime = 100.0f;
        // A torpedo that runs deeper than the target's draft.
        m_data.Write("WEAPONS/_AMMO_TYPES/AmmoTypeManager.xml",
                     "<root><ammo_ttx><name>Elco_Torpedo</name><deepness val=\"2\"/><underwater_speed val=\"23\"/>"
                     "</ammo_ttx><ammo_ttx><name>Deep</name><deepness val=\"3\"/><underwater_speed val=\"20\"/>"
                     "</ammo_ttx><ammo_ttx><name>Fast</name><underwater_speed val=\"31\"/></ammo_ttx></root>");
    }
    void TearDown() override
    {
        // The owned objects go first, while the camera, the seam and the ammunition types are
        // still in place for whatever they do on release.
        for (CAbstract3DObject* p : m_owned)
            p->Release();
        CurrentFrame().pCamera = nullptr;
        TorpedoSightSeam::Register(nullptr);
        CAmmoTypeManager::Unload();
        // Only a test that asked for a profile has made the manager, so it is destroyed only if it
        // exists.
        if (CProfileManager::HasInstance())
            CProfileManager::DestroyInstance();
        // The target handle is global and would otherwise carry this test's vessel into the next
        // one.
        g_pTorpedoSightTarget.Reset();
        NavalSocketFixture::TearDown();
    }

    // Hands the test's reference to the fixture, which releases it once in TearDown, also when an
    // assertion leaves the test early. A test must not release such an object itself. The type is
    // kept, so the call can wrap a new expression.
    template <class T>
    T* Own(T* p)
    {
        m_owned.push_back(p);
        return p;
    }
    // The shipped sight of the boat, read as its cabin reads it.
    CTorpedoSight* ShippedSight(CNavalObject* pOwner, uint32_t dwTransferArg = 0)
    {
        auto* pSight = Own(new CTorpedoSight(pOwner));
        XmlDocument doc(m_data.DataPath("NAVALS/Elco/torpedo_sight.xml"), false);
        // The argument has to be on the document before LoadXml reads it. With 0 the sight gets
        // its mesh, and with 4 it is left without one.
        doc.SetTransferArg(dwTransferArg);
        pSight->LoadXml(doc);
        return pSight;
    }
    // A sight without a mesh whose torpedo dial spans 10 to 50.
    CTorpedoSight* BareSight(CNavalObject* pOwner)
    {
        auto* pSight = Own(new CTorpedoSight(pOwner));
        XmlDocument doc;
        // The pointer's range has to reach -90 and 90, because a dial holds its target inside its
        // bounds and the sides of the launchers lie at those two ends.
        doc.ParseText("<root><torpedo_velocity><min_seed val=\"10\"/><max_seed val=\"50\"/></torpedo_velocity>"
                      "<torpedo_pointer><min_seed val=\"-90\"/><max_seed val=\"90\"/></torpedo_pointer></root>");
        pSight->LoadXml(doc);
        return pSight;
    }
    // A placed vessel carrying one torpedo tube loaded with the type.
    PlacedVessel* ArmedVessel(const char* pszAmmo)
    {
        auto* pVessel = Own(new PlacedVessel());
        const std::string sClip = std::string("<ammo_clip><clsid>ammo_clip</clsid><name>t</name><ammo_type>") +
                                  pszAmmo + "</ammo_type><capacity val=\"1\"/><ammo_count val=\"1\"/></ammo_clip>";
        CNavalWeaponSocket* pSocket = MakeSocket(*pVessel, Launcher("torpedo_launcher", sClip));
        // The list is exposed as const only, so the cast puts the tube in directly; the sight then
        // finds it as it would a component read from a description.
        const_cast<LIST<CNavalComponent*>&>(pVessel->GetComponentList()).AddTail(pSocket);
        return pVessel;
    }
    PlacedVessel* Target(const float3& vcPosition, const float3& vcVelocity = {})
    {
        auto* pTarget = Own(new PlacedVessel());
        pTarget->vcPosition = vcPosition;
        pTarget->vcVelocity = vcVelocity;
        return pTarget;
    }

    RecordingSeam m_seam;
    TestCamera m_camera;
    std::vector<CAbstract3DObject*> m_owned;
};

// Covers how a dial moves, how it bounds its target and how it turns its seed into a scale. The
// parameter is used on its own, without a sight or a mesh.
TEST_F(TorpedoSightTest, DialsStepTowardTheirTargetAndScaleLinearlyOrReciprocally)
{
    CTorpedoSight::ControlParameter dial;
    dial.min_seed = 0.0f;
    dial.max_seed = 10.0f;
    dial.current_seed = 5.0f;
    dial.target_seed = 9.0f;
    dial.change_speed = 2.0f;
    // A speed of 2 over half a second moves the dial by 1 each time: 5 goes to 6, 7, 8 and 9. The
    // fifth update stays at 9, so a dial that has arrived does not overshoot.
    for (float fExpected : {6.0f, 7.0f, 8.0f, 9.0f, 9.0f}) {
        dial.Update(0.5f);
        EXPECT_FLOAT_EQ(dial.current_seed, fExpected);
    }
    // 12 lies above the maximum, so the target is held at 10 and the call returns true; 3 lies
    // inside 0 to 10 and returns false.
    EXPECT_TRUE(dial.SetTargetSeed(12.0f));
    EXPECT_FLOAT_EQ(dial.target_seed, 10.0f);
    EXPECT_FALSE(dial.SetTargetSeed(3.0f));

    // With exp 0 the scale is linear: 20 in 10 to 40 gives 10 / 30 = 1/3. With exp 1 it is linear
    // in the reciprocal: (1/10 - 1/20) / (1/10 - 1/40) = 0.05 / 0.075 = 2/3. An empty range gives
    // 0.5, and a bound or seed of 0 falls back to linear, so nothing is divided by zero. The
    // result is not clamped: a seed of 0 gives -10 / 30.
    const struct {
        float fMin, fMax, fExp, fCurrent, fScale;
    } scales[] = {
        {4.0f, 4.0f, 0.0f, 9.0f, 0.5f},        // an empty range
        {4.0f, 4.0f, 1.0f, 9.0f, 0.5f},
        {10.0f, 40.0f, 0.0f, 20.0f, 1.0f / 3.0f},
        {10.0f, 40.0f, 1.0f, 20.0f, 2.0f / 3.0f}, // linear in 1/seed
        {10.0f, 40.0f, 1.0f, 40.0f, 1.0f},
        {0.0f, 40.0f, 1.0f, 20.0f, 0.5f},       // a bound of 0: linear
        {10.0f, 40.0f, 1.0f, 0.0f, -1.0f / 3.0f}, // a seed of 0: linear
    };
    for (const auto& c : scales) {
        dial.min_seed = c.fMin;
        dial.max_seed = c.fMax;
        dial.exp = c.fExp;
        // Written directly, so the scale is read at this seed without stepping the dial there.
        dial.current_seed = c.fCurrent;
        EXPECT_NEAR(dial.Scale(), c.fScale, 1e-6f) << c.fMin << " " << c.fMax << " " << c.fExp << " " << c.fCurrent;
    }
}

TEST_F(TorpedoSightTest, DialMatricesTranslateOrTurnOneAxisAndZeroAnyOther)
{
    CTorpedoSight::ControlParameter dial;
    dial.m_vRestTranslation = float3{1.0f, 2.0f, 3.0f};
    dial.transform_type = 0;
    dial.transform_axis = 1;
    // Type 0 replaces the rest position along the chosen axis instead of adding to it: y goes from
    // 2 to 7 while x and z stay.
    const float4x3 moved = dial.NodeMatrix(7.0f);
    EXPECT_EQ(moved.Translation(), (float3{1.0f, 7.0f, 3.0f}));
    EXPECT_EQ(moved.Rotation(), float3x3::Identity());
    dial.transform_type = 1;
    // Type 1 takes the value in degrees and turns about the chosen axis at the rest position. A
    // quarter turn about y leaves row 1 alone and brings the x of row 0 to cos 90 = 0.
    const float4x3 turned = dial.NodeMatrix(90.0f);
    EXPECT_EQ(turned.Translation(), dial.m_vRestTranslation);
    EXPECT_NEAR(turned.Row(1).y, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.Row(0).x, 0.0f, 1e-4f);
    // A type past 1 or an axis past 2 gives the zero matrix, not the identity, so the node does
    // not keep its rest place.
    for (auto [dwType, dwAxis] : {std::pair{2u, 0u}, std::pair{0u, 3u}, std::pair{1u, 7u}}) {
        dial.transform_type = dwType;
        dial.transform_axis = dwAxis;
        EXPECT_EQ(dial.NodeMatrix(5.0f), float4x3{}) << dwType << " " << dwAxis;
    }
}

TEST_F(TorpedoSightTest, ConstraintFramesAreRightHandedWithTheDrivenAxisAlongTheLook)
{
    // The angles fall into different quadrants, so a sign error that cancels in one of them shows
    // in another.
    for (float fAngle : {0.0f, 0.7f, 2.0f, -2.5f}) {
        const float3 a = AtAngle(fAngle);
        for (uint32_t dwAxis = 0; dwAxis < 3; ++dwAxis) {
            const float3x3 m = CTorpedoSight::Constraint::Frame(a, dwAxis);
            const float3 x = m.Row(0), y = m.Row(1), z = m.Row(2);
            // The determinant of a rotation is 1; a mirrored frame would give -1 even if each row
            // had unit length.
            const float fDet = x.x * (y.y * z.z - y.z * z.y) - x.y * (y.x * z.z - y.z * z.x) +
                               x.z * (y.x * z.y - y.y * z.x);
            EXPECT_NEAR(fDet, 1.0f, 1e-5f) << fAngle << " axis " << dwAxis;
            EXPECT_NEAR(m.Row(int(dwAxis)).x, a.x, 1e-6f);
            EXPECT_NEAR(m.Row(int(dwAxis)).z, a.z, 1e-6f);
            // The axes go round in order: driving axis 0 puts up in row 1, and driving axis 2 puts
            // it in row 0.
            EXPECT_NEAR(m.Row(int((dwAxis + 1) % 3)).y, 1.0f, 1e-6f) << "the next axis is up";
        }
    }
    // A zero look has no direction to build a frame from, and the answer is the zero matrix.
    EXPECT_EQ(CTorpedoSight::Constraint::Frame(float3{}, 1), float3x3{});
}

TEST_F(TorpedoSightTest, TheShippedSightDrivesItsMeshAndLooksAlongBothSights)
{
    CNavalObject* pBoat = Own(Load("NAVALS/Elco/def.xml"));
    CTorpedoSight* pSight = ShippedSight(pBoat);
    CGameObject* pMesh = pSight->GetMesh();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetParent(), pSight);
    EXPECT_FLOAT_EQ(pSight->GetCameraYawRange(), 120.0f);
    EXPECT_EQ(pSight->GetCameraObject(), pMesh);
    EXPECT_EQ(pSight->GetCameraLocator(), StringA("camera"));
    // Zooming changes only the locator the camera takes, from "camera" to "sight"; the camera
    // object was the mesh before.
    pSight->setZoomMode(true);
    EXPECT_EQ(pSight->GetCameraLocator(), StringA("sight"));
    for (int i = 0; i < CTorpedoSight::kDialCount; ++i)
        EXPECT_GE(pSight->Dial(i).m_iLocator, 0) << i;
    // This is the target before any solution has run. After the update below it becomes 23, the
    // underwater_speed that SetUp wrote for Elco_Torpedo.
    EXPECT_FLOAT_EQ(pSight->torpedo_velocity.target_seed, 20.0f);

    m_pRoot->AttachChild(pSight);
    // Focus comes before the scene update, since the checks that follow read what one focused
    // frame has done to the dials and nodes.
    pSight->SetFocus(true);
    EXPECT_TRUE(m_seam.bContext);
    m_pRoot->UpdateScene();
    // Launcher 0 sits to port: the pointer heads for -90 and turns the node.
    EXPECT_FLOAT_EQ(pSight->torpedo_pointer.target_seed, -90.0f);
    EXPECT_FLOAT_EQ(pSight->torpedo_velocity.target_seed, 23.0f);
    const int nSight = pMesh->FindNode("sight");
    const int nFore = pMesh->FindNode("foresight");
    const float4x3& line = pMesh->GetNodeObjects()[uint32_t(nSight)];
    // The front sight's place is the reference point: the line runs from it back through the
    // displaced rear sight, whose z goes from -0.25 to -0.36.
    const float3 F = pMesh->GetNodeObjects()[uint32_t(nFore)].Translation();
    // 0.11 behind the rear sight, looking back from the front sight.
    EXPECT_NEAR(line.Translation().z, -0.25f - 0.11f, 1e-5f);
    EXPECT_NEAR(line.Translation().y, 0.3f, 1e-5f);
    // Row 2 of the rear node has to point along this direction, away from the front sight, while
    // row 1 stays upright.
    const float3 toEye = Normalize(line.Translation() - F);
    EXPECT_NEAR(line.Row(2).z, toEye.z, 1e-5f);
    EXPECT_NEAR(line.Row(1).y, 1.0f, 1e-5f);
    pSight->SetFocus(false);
    EXPECT_FALSE(m_seam.bContext);

    // A low-detail document has no displayed mesh: no dials bound, focus works.
    CTorpedoSight* pLow = ShippedSight(pBoat, 4);
    EXPECT_EQ(pLow->GetMesh(), nullptr);
    // An unbound dial keeps -1 as its locator, where the sight with a mesh has an index of 0 or
    // more for each dial.
    EXPECT_EQ(pLow->target_course.m_iLocator, -1);
    m_pRoot->AttachChild(pLow);
    pLow->SetFocus(true);
    m_pRoot->UpdateScene();
    EXPECT_TRUE(pLow->IsInFocus());
}

TEST_F(TorpedoSightTest, FocusHoldsOnlyInTheNormalViewAndABinocularSightShowsItsOverlay)
{
    CNavalObject* pBoat = Own(Load("NAVALS/Elco/def.xml"));
    CTorpedoSight* pSight = ShippedSight(pBoat);
    m_pRoot->AttachChild(pSight);
    PlacedVessel* pTarget = Target({0.0f, 0.0f, 900.0f});
    pSight->trackTarget(pTarget);
    pSight->SetFocus(true);
    m_pRoot->UpdateScene();
    EXPECT_TRUE(pSight->IsInFocus());
    // The focused sight publishes its target for the HUD, and only while focused.
    EXPECT_EQ(g_pTorpedoSightTarget.Get(), pTarget);
    // Asking for focus in either view leaves the sight unfocused after the next frame. The second
    // pass starts from the lost focus of the first, so the handle has to stay empty as well.
    for (int32_t nMode : {TorpedoSightSeam::kViewBinocular, TorpedoSightSeam::kViewTactical}) {
        m_seam.nHudMode = nMode;
        pSight->SetFocus(true);
        m_pRoot->UpdateScene();
        EXPECT_FALSE(pSight->IsInFocus()) << nMode;
        EXPECT_EQ(g_pTorpedoSightTarget.Get(), nullptr);
    }
    m_seam.nHudMode = TorpedoSightSeam::kViewNormal;
    // The flag is set before focus is asked for: the overlay and the fixed camera are checked
    // straight after SetFocus, with no frame between.
    pSight->is_binocular = true;
    pSight->SetFocus(true);
    EXPECT_TRUE(m_seam.bBinocular);
    EXPECT_EQ(m_seam.pFixedOn, pSight);
    pSight->SetFocus(false);
    EXPECT_FALSE(m_seam.bBinocular);
}

// The owner stands at the origin and the torpedo runs at 20, so a meeting is a time t > 0 at which
// the target's distance equals 20 t. Each case can be worked out by hand from that.
TEST_F(TorpedoSightTest, TheInterceptMeetsTheTargetOnlyAhead)
{
    PlacedVessel* pOwner = Own(new PlacedVessel());
    // Running away at 10: 500 + 10 t = 20 t gives t = 50 at z = 1000. Closing at 20: 500 - 20 t =
    // 20 t gives 12.5 at z = 250. Away at 30, the two roots are -50 and -10, both past. Across at
    // 30, the target's distance always exceeds 20 t. Away at 20, the gap of 500 never closes.
    const struct {
        const char* pszCase;
        float3 vcTarget, vcVelocity;
        float fTime; // 0: no solution
        float3 vcMeeting;
    } cases[] = {
        {"at rest abeam", {1000.0f, 0.0f, 0.0f}, {}, 50.0f, {1000.0f, 0.0f, 0.0f}},
        {"running away", {0.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 10.0f}, 50.0f, {0.0f, 0.0f, 1000.0f}},
        {"too fast across", {0.0f, 0.0f, 500.0f}, {30.0f, 0.0f, 0.0f}, 0.0f, {}},
        {"faster away: both meetings past", {0.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 30.0f}, 0.0f, {}},
        {"as fast, closing", {0.0f, 0.0f, 500.0f}, {0.0f, 0.0f, -20.0f}, 12.5f, {0.0f, 0.0f, 250.0f}},
        {"as fast, away", {0.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 20.0f}, 0.0f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CTorpedoSight* pSight = BareSight(pOwner);
        // The intercept uses the speed the dial shows now, so the test sets the current seed and
        // not the target.
        pSight->torpedo_velocity.current_seed = 20.0f;
        PlacedVessel* pTarget = Target(c.vcTarget, c.vcVelocity);
        pSight->trackTarget(pTarget);
        pSight->ComputeIntercept();
        // The target is published even when there is no solution, as three of the cases have none.
        EXPECT_EQ(g_pTorpedoSightTarget.Get(), pTarget);
        // The vector carries two things: x and z are the course to steer, of unit length when a
        // solution exists, and y is the running time, 0 when there is none.
        const float3 aim = pSight->GetAimDirection();
        EXPECT_NEAR(aim.y, c.fTime, 1e-3f);
        EXPECT_NEAR(pSight->GetInterceptPoint().x, c.vcMeeting.x, 1e-2f);
        EXPECT_NEAR(pSight->GetInterceptPoint().z, c.vcMeeting.z, 1e-2f);
        if (c.fTime > 0.0f)
            EXPECT_NEAR(aim.x * aim.x + aim.z * aim.z, 1.0f, 1e-5f);
    }
    // The last case left its vessel in the global handle, so a sight without a target has to clear
    // it and not just leave it alone.
    CTorpedoSight* pSight = BareSight(pOwner);
    pSight->ComputeIntercept();
    EXPECT_EQ(g_pTorpedoSightTarget.Get(), nullptr);
}

TEST_F(TorpedoSightTest, ThePointerFollowsTheLaunchersTurnByTurn)
{
    CNavalObject* pBoat = Own(Load("NAVALS/Elco/def.xml"));
    CTorpedoSight* pSight = ShippedSight(pBoat);
    // The weapon is looked up anew on each call by its index among the launchers, so the lambda
    // still works for launcher 0 after the other has been taken out.
    auto launcher = [&](uint32_t i) {
        auto* pSocket = static_cast<CNavalWeaponSocket*>(pBoat->GetComponent(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, i));
        return pSocket->GetWeapon();
    };
    // Plays a shot without running frames: the clip's shot is consumed and its count set to 0. The
    // index moves only when UpdateSolution next runs, not in this call.
    auto fire = [&](uint32_t i) {
        ASSERT_TRUE(launcher(i)->GetClip(0)->ConsumeShot());
        launcher(i)->GetClip(0)->ammo_count = 0;
    };
    pSight->UpdateSolution();
    EXPECT_EQ(pSight->GetLauncherIndex(), 0);
    EXPECT_FLOAT_EQ(pSight->torpedo_pointer.target_seed, -90.0f);
    EXPECT_EQ(pSight->GetLauncher(), launcher(0));
    pSight->UpdateSolution();
    fire(0);
    pSight->UpdateSolution();
    EXPECT_EQ(pSight->GetLauncherIndex(), 1);
    // Launcher 1 lies on the other side, so the pointer's target swings from -90 to 90.
    EXPECT_FLOAT_EQ(pSight->torpedo_pointer.target_seed, 90.0f);
    pSight->UpdateSolution();
    fire(1);
    pSight->UpdateSolution();
    // Back to the first, empty as it is: only shots move the cycle. The
    // frame's loop has passed it already; the next frame aims it.
    EXPECT_EQ(pSight->GetLauncherIndex(), 0);
    pSight->UpdateSolution();
    EXPECT_FLOAT_EQ(pSight->torpedo_pointer.target_seed, -90.0f);

    // The second launcher chosen and then gone: the choice starts afresh.
    launcher(0)->GetClip(0)->ammo_count = 1;
    pSight->UpdateSolution();
    fire(0);
    pSight->UpdateSolution();
    ASSERT_EQ(pSight->GetLauncherIndex(), 1);
    auto& components = const_cast<LIST<CNavalComponent*>&>(pBoat->GetComponentList());
    CNavalComponent* pGone = pBoat->GetComponent(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, 1);
    // The node is erased before the component is released, so the boat's list never holds a
    // released pointer. The loop stops right there, because the erased node cannot be stepped
    // from.
    for (auto* pNode = components.GetHead(); pNode; pNode = pNode->pNext)
        if (pNode->value == pGone) {
            components.Erase(pNode);
            break;
        }
    pGone->Release();
    // Launcher 0 is loaded again, leaving one launcher ready for the sight to choose once its
    // former choice is gone.
    launcher(0)->GetClip(0)->ammo_count = 1;
    pSight->UpdateSolution();
    EXPECT_EQ(pSight->GetLauncherIndex(), 0);
}

TEST_F(TorpedoSightTest, HitOrMissFollowsTheGazeTheDistanceAndTheDepth)
{
    // The target lies at fTargetAngle and the camera looks fGazeOffset radians aside. In "across
    // the rear" the gaze is at 3.1 + 0.08 = 3.18, past pi, where atan2 gives about -3.10; the
    // difference must still count as 0.08 and not as nearly a full turn. "Deep" runs at 3 against
    // a draft of 2 and misses, unless realistic torpedoes are on: then the depth is set from the
    // draft, -1 for 2 and -4.5 for 10.
    const struct {
        const char* pszCase;
        float fTargetAngle, fTargetDistance, fGazeOffset;
        const char* pszAmmo;
        float fDraft;
        bool bRealistic;
        bool bHit;
        float fRunDepth;
    } cases[] = {
        {"on the target", 1.5708f, 1000.0f, 0.0f, "Fast", 2.0f, false, true, 0.0f},
        {"0.1 aside", 1.5708f, 1000.0f, 0.1f, "Fast", 2.0f, false, true, 0.0f},
        {"0.9 aside", 1.5708f, 1000.0f, 0.9f, "Fast", 2.0f, false, false, 0.0f},
        {"across the rear", 3.1f, 1000.0f, 0.08f, "Fast", 2.0f, false, true, 0.0f},
        {"299 units", 1.5708f, 299.0f, 0.0f, "Fast", 2.0f, false, false, 0.0f},
        {"deeper than the draft", 1.5708f, 1000.0f, 0.0f, "Deep", 2.0f, false, false, 0.0f},
        {"realistic depth", 1.5708f, 1000.0f, 0.0f, "Deep", 2.0f, true, true, -1.0f},
        {"realistic, deep draft", 1.5708f, 1000.0f, 0.0f, "Deep", 10.0f, true, true, -4.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // The flag is added to the profile's other options. The manager is destroyed at the end of
        // the case, so the next one starts without it.
        if (c.bRealistic)
            CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions.dwComplexity |=
                CTorpedoSight::kRealisticTorpedoes;
        PlacedVessel* pOwner = ArmedVessel(c.pszAmmo);
        CTorpedoSight* pSight = BareSight(pOwner);
        PlacedVessel* pTarget = Target(AtAngle(c.fTargetAngle, c.fTargetDistance));
        pTarget->water_draft = c.fDraft;
        pSight->setZoomMode(true);
        pSight->trackTarget(pTarget);
        pSight->torpedo_velocity.current_seed = 20.0f;
        m_camera.vcLook = AtAngle(c.fTargetAngle + c.fGazeOffset);
        // The intercept comes first, because the solution after it builds on its aim direction and
        // running time.
        pSight->ComputeIntercept();
        pSight->UpdateSolution();
        EXPECT_EQ(pSight->IsHitPredicted(), c.bHit);
        const CAmmoTypeManager::AMMO_PARAMS& record = pSight->GetLauncher()->GetLaunchRecord();
        EXPECT_FLOAT_EQ(record.fRunDepth, c.fRunDepth);
        // On a hit the guidance lasts four fifths of the running time: 1000 at a speed of 20 takes
        // 50, which gives 40. A predicted miss leaves it at 0.
        EXPECT_FLOAT_EQ(record.fGuidanceTime, c.bHit ? pSight->GetAimDirection().y * 0.8f : 0.0f);
        // The aim point turns about the eye with the gaze.
        const float fAimAngle = std::atan2(record.vcGuidancePoint.z, record.vcGuidancePoint.x);
        // The remainder by a full turn brings the difference into -pi to pi, so angles on either
        // side of the rear compare as close.
        EXPECT_NEAR(std::remainder(fAimAngle - c.fTargetAngle - c.fGazeOffset, 6.2831853f), 0.0f, 1e-3f);
        if (CProfileManager::HasInstance())
            CProfileManager::DestroyInstance();
    }
}

// Follows a line through its life: trackTarget leaves it pending with a hide time, UpdateMessages
// passes it to the seam, and a later update hides it once its time is over.
TEST_F(TorpedoSightTest, MessagesTellTheTargetItsLossAndTheMissingSolution)
{
    PlacedVessel* pOwner = ArmedVessel("Fast");
    CTorpedoSight* pSight = BareSight(pOwner);
    m_pRoot->AttachChild(pSight);
    PlacedVessel* pTarget = Target({0.0f, 0.0f, 800.0f});
    pTarget->SetName("Aurora");
    pSight->trackTarget(pTarget);
    EXPECT_EQ(pSight->GetPendingMessage(), StringA("Torpedo target: Aurora"));
    // The game time of 100 plus five seconds.
    EXPECT_FLOAT_EQ(pSight->GetMessageHideTime(), 105.0f);
    pSight->SetFocus(true);
    pSight->UpdateMessages();
    ASSERT_EQ(m_seam.messages.size(), 1u);
    // The same target again posts nothing.
    pSight->trackTarget(pTarget);
    EXPECT_TRUE(pSight->GetPendingMessage().IsEmpty());
    // Just past 105, so one update hides the line and sets the hide time back to 0.
    CurrentFrame().fGameTime = 105.5f;
    pSight->UpdateMessages();
    EXPECT_EQ(m_seam.nHides, 1);
    EXPECT_FLOAT_EQ(pSight->GetMessageHideTime(), 0.0f);

    // Something that is no vessel is dropped at the next solution.
    auto* pBuoy = Own(new CAbstractInteractiveObject());
    // The buoy is accepted without a message. Only UpdateSolution finds that it is no vessel,
    // clears the target and posts the loss.
    pSight->trackTarget(pBuoy);
    EXPECT_TRUE(pSight->GetPendingMessage().IsEmpty());
    pSight->UpdateSolution();
    EXPECT_EQ(pSight->GetTarget(), nullptr);
    EXPECT_EQ(pSight->GetPendingMessage(), StringA("Torpedo target cleared"));

    // Zoomed in without a solution.
    pSight->setZoomMode(true);
    pSight->UpdateMessages();
    // Only the last line is compared, so the notice of the lost target may have gone out before
    // it.
    EXPECT_EQ(m_seam.messages.back(), "No target selected");
    // Out of focus the line goes at once.
    pSight->SetFocus(false);
    // Tracking again gives the unfocused sight a new line to handle, so the update has something
    // to drop.
    pSight->trackTarget(pTarget);
    pSight->UpdateMessages();
    EXPECT_FLOAT_EQ(pSight->GetMessageHideTime(), 0.0f);
}

TEST_F(TorpedoSightTest, TheMarkerShowsAHitOnlyOnceThePointerReachedItsSide)
{
    PlacedVessel* pOwner = ArmedVessel("Fast");
    CTorpedoSight* pSight = BareSight(pOwner);
    m_pRoot->AttachChild(pSight);
    PlacedVessel* pTarget = Target({0.0f, 0.0f, 1000.0f});
    m_camera.vcLook = float3{0.0f, 0.0f, 1.0f};
    pSight->setZoomMode(true);
    pSight->trackTarget(pTarget);
    pSight->SetFocus(true);
    pSight->torpedo_velocity.current_seed = 20.0f;
    pSight->ComputeIntercept();
    pSight->UpdateSolution();
    ASSERT_TRUE(pSight->IsHitPredicted());
    pSight->UpdateMessages();
    // Puts the pointer at its side at once instead of stepping it there. Until then the marker
    // shows a miss although a hit is predicted.
    pSight->torpedo_pointer.current_seed = pSight->torpedo_pointer.target_seed;
    pSight->UpdateMessages();
    // A second update with nothing changed: the four updates of this test leave three entries, so
    // the marker is sent only when it changes.
    pSight->UpdateMessages();
    pSight->setZoomMode(false);
    pSight->UpdateMessages();
    const std::vector<std::string> expected = {"TorpedoMissSprite", "TorpedoSprite", "hidden"};
    EXPECT_EQ(m_seam.images, expected);
}

} // namespace

// The boat's sight as its cabin carries it: hung on the wheelhouse, it
// solves for the boat's tubes as the sight read on its own does.
TEST_F(TorpedoSightTest, TheSightInTheBoatsCabinSolvesForItsTubes)
{
    // The kind has to be registered before the boat is read, since the cabin makes its sight while
    // loading. It is taken out again right after, so boats loaded by other tests are not affected.
    CTorpedoSight::RegisterKind();
    CNavalObject* pBoat = Own(Load("NAVALS/Elco/def.xml"));
    NavalCabinItems().Unregister("torpedo_sight");
    CNavalCabin* pCabin = pBoat->GetFirstCabin();
    ASSERT_NE(pCabin, nullptr);
    auto* pSight = dynamic_cast<CTorpedoSight*>(pCabin->GetTorpedoSight());
    ASSERT_NE(pSight, nullptr);
    // The sight's parent is checked after the switch to high detail, where it hangs on the cabin's
    // detailed mesh.
    pBoat->SetHighDetailCabinMode(true);
    EXPECT_EQ(pSight->GetParent(), pCabin->GetHiPolyMesh());
    // Focus reaches the sight through the cabin here, where the other tests call SetFocus
    // themselves; clearing the subfocused object at the end takes it away again.
    pCabin->SetSubfocusedObject(pSight);
    EXPECT_TRUE(pSight->IsInFocus());
    EXPECT_TRUE(m_seam.bContext);
    PlacedVessel* pTarget = Target(AtAngle(1.5708f, 1000.0f));
    pSight->trackTarget(pTarget);
    // One direct update with the cabin's matrix is enough to choose a launcher and set both dial
    // targets, without a scene frame.
    pSight->Update(pCabin->GetWorldMatrixRelative());
    // Launcher 0 sits to port: the pointer heads for -90.
    EXPECT_GE(pSight->GetLauncherIndex(), 0);
    EXPECT_FLOAT_EQ(pSight->torpedo_pointer.target_seed, -90.0f);
    EXPECT_FLOAT_EQ(pSight->torpedo_velocity.target_seed, 23.0f);
    for (int i = 0; i < CTorpedoSight::kDialCount; ++i)
        EXPECT_GE(pSight->Dial(i).m_iLocator, 0) << i;
    pCabin->SetSubfocusedObject(nullptr);
    EXPECT_FALSE(pSight->IsInFocus());
}
