// Sight marks over objects of the 3D view: placed by the camera's angles,
// kept at the edge or hidden off screen, labelled with the distance and the
// name, tinted by the side, and gone a few seconds after their target.
#include "MarksFixture.h"

#include "gui/AnimatedImage.h"
#include "config/GameOptions.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "gui/Label.h"
#include "naval/CNavalObject.h"
#include "screens/ObjectInfoBar.h"
#include "screens/ObjectTargetHighlight.h"
#include "screens/HudSeams.h"
#include "screens/Map.h"
#include "screens/ReelScreen.h"
#include "screens/World.h"
#include "view/CCameraPolicy_CurveLookFrom.h"
#include "weapons/CTorpedoSight.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using screenstest::MarksFixture;

class ObjectTargetHighlightTest : public MarksFixture {
protected:
    RefPtr<Gui::ObjectTargetHighlight> AddMark(CAbstractInteractiveObject* pTarget, int32_t nKind = 1)
    {
        RefPtr<Gui::ObjectTargetHighlight> mark = Gui::ObjectTargetHighlight::create();
        mark->setSightKind(nKind, -1);
        m_screen->addChildAnchored(mark.Get(), Gui::_PIVOT::Center, 0.0f, false);
        if (pTarget)
            mark->setTarget(pTarget);
        return mark;
    }
    std::string LabelText(const Gui::ObjectTargetHighlight& mark) const
    {
        return mark.getLabel() ? std::string(mark.getLabel()->getText().c_str()) : std::string();
    }
};

TEST(ObjectTargetHighlightAngles, AnglesBeyondHalfATurnWrapIntoRange)
{
    const float kPi = 3.14159265f;
    const struct {
        float in, out;
    } rows[] = {{3.5f, 3.5f - 2.0f * kPi}, {-3.5f, -3.5f + 2.0f * kPi}, {kPi, kPi}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& row : rows)
        EXPECT_NEAR(Gui::ObjectTargetHighlight::wrapAngle(row.in), row.out, 1e-5f) << row.in;
}

TEST(ObjectTargetHighlightLabel, DistancesReadInKilometresOrCables)
{
    char text[64];
    Gui::ObjectTargetHighlight::formatDistance(text, sizeof text, 1852.0f, false);
    EXPECT_STREQ(text, "10.0cab");
    Gui::ObjectTargetHighlight::formatDistance(text, sizeof text, 1852.0f, true);
    EXPECT_STREQ(text, "1.9km");
}

// A target to the camera's right stands right of the centre by the mark's
// angles and by the info bar's projection alike; one to the left, left.
TEST_F(ObjectTargetHighlightTest, AngleAndProjectionPlaceATargetOnTheSameSide)
{
    for (float side : {1.0f, -1.0f}) {
        const float3 point = kEye + float3{0.0f, -10.0f, 300.0f} + Right() * (60.0f * side);
        CAbstractInteractiveObject* pTarget = Place(point, 1, 0.0f);
        RefPtr<Gui::ObjectTargetHighlight> mark = AddMark(pTarget);
        mark->m_bHideOffScreen = false;
        Frame(0.05f, 0.05f);
        ASSERT_TRUE(mark->wasDrawn());
        float4x4 mViewProj;
        ASSERT_TRUE(m_camera->GetViewProjection(mViewProj));
        float2 projected;
        ASSERT_TRUE(Gui::ObjectInfoBar::project(point, mViewProj, projected));
        EXPECT_EQ(mark->lastPoint().x > 50.0f, side > 0.0f) << side;
        EXPECT_EQ(projected.x > 50.0f, side > 0.0f) << side;
        // The two agree closely on the horizontal, where the angles are
        // near the projection's.
        EXPECT_NEAR(mark->lastPoint().x, projected.x, 3.0f) << side;
        mark->unparent();
    }
}

// The enemy's red mark is drawn above the target's point, raised by half
// its hull (at most 10 m) for a vessel's triangle and not for a gun sight.
TEST_F(ObjectTargetHighlightTest, TheMarkIsDrawnInItsSidesColourAboveTheTarget)
{
    CAbstractInteractiveObject* pEnemy = Place({0.0f, 0.0f, 400.0f}, 1, 30.0f);
    RefPtr<Gui::ObjectTargetHighlight> mark = AddMark(pEnemy);
    Frame(0.05f, 0.05f);
    ASSERT_TRUE(mark->wasDrawn());
    EXPECT_FLOAT_EQ(mark->m_vcMarkPoint.y, 10.0f) << "raised by 10, not by half of 30";
    const float2 point = mark->lastPoint();
    EXPECT_NEAR(point.x, 50.0f, 0.01f);
    const dxut::BmpImage shown = FlushAndShow();
    EXPECT_EQ(At(shown, point), 0xFF0000u) << "the enemy's red";

    mark->setSightKind(Gui::ObjectTargetHighlight::kGunSight, -1);
    Frame(0.05f, 0.05f);
    EXPECT_FLOAT_EQ(mark->m_vcMarkPoint.y, 0.0f) << "a gun sight marks the point itself";
    CAbstractInteractiveObject* pFriend = Place({0.0f, 0.0f, 300.0f}, 0);
    mark->setTarget(pFriend);
    Begin();
    m_screen->render(*m_pRenderer);
    EXPECT_EQ(At(FlushAndShow(), mark->lastPoint()), 0x00FF00u) << "a friend's green";
}

// The default mark is not drawn once its target is out of view; a vessel's
// mark stays at the edge, turned towards it.
TEST_F(ObjectTargetHighlightTest, OffScreenTargetsHideTheDefaultMarkAndTurnTheVesselsMark)
{
    CAbstractInteractiveObject* pBehindRight = Place(kEye + Right() * 100.0f + float3{0.0f, 0.0f, -20.0f});
    RefPtr<Gui::ObjectTargetHighlight> mark = AddMark(pBehindRight);
    Frame(0.05f, 0.05f);
    EXPECT_FALSE(mark->wasDrawn());
    EXPECT_TRUE(mark->visibleFlag()) << "not drawn, but not hidden";

    mark->m_bHideOffScreen = false;
    mark->m_bRotateOffScreen = true;
    Frame(0.05f, 0.05f);
    ASSERT_TRUE(mark->wasDrawn());
    EXPECT_FLOAT_EQ(mark->lastPoint().x, 90.0f) << "at the right edge";
    EXPECT_NE(mark->getSprite()->getRotation(), 0.0f);

    // In the binocular view the box is narrower, and a periscope keeps the
    // mark on its circle.
    Context().m_nMode = Gui::Hud::kBinocular;
    Frame(0.05f, 0.05f);
    EXPECT_NEAR(mark->lastPoint().x, 85.0f, 1e-4f);
    m_screen->binocular().kind = 2;
    Frame(0.05f, 0.05f);
    const float2 p = mark->lastPoint();
    EXPECT_NEAR((p.x - 50.0f) * kAspect, 33.0f, 0.5f) << "on the circle of 33";
}

TEST_F(ObjectTargetHighlightTest, TheLabelGivesDistanceNameAndDeathAtMostTwiceASecond)
{
    auto* pVessel = new CNavalObject();
    pVessel->SetName("Transport");
    pVessel->SetPosition({0.0f, 0.0f, 1852.0f});
    m_objects.push_back(pVessel);
    RefPtr<Gui::ObjectTargetHighlight> mark = AddMark(pVessel);
    mark->m_nLabelMode = 1;
    Frame(0.05f, 0.05f);
    const std::string first = LabelText(*mark);
    EXPECT_EQ(first.substr(first.size() - 2), "km");
    EXPECT_EQ(first.find('\n'), std::string::npos) << "distance only";

    mark->m_nLabelMode = 2;
    pVessel->SetDead(true);
    pVessel->SetPosition({0.0f, 0.0f, 3000.0f});
    int nChanges = 0;
    std::string last = first;
    for (int i = 0; i < 10; ++i) {
        Frame(0.1f, 0.1f);
        nChanges += LabelText(*mark) != last;
        last = LabelText(*mark);
    }
    EXPECT_EQ(nChanges, 1) << "one refresh within a second of frames after the first";
    EXPECT_EQ(last, "3.0km\nTransport\nDead");
}

// The label counts in the map's unit: cables once the player's options
// turn the map to knots, kilometres again when they turn it back.
TEST_F(ObjectTargetHighlightTest, TheLabelCountsInTheMapsUnit)
{
    testsupport::TempDir user;
    testsupport::ScopedEnv home("XDG_DATA_HOME", user.str());
    CGameOptions& options = CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions;
    Gui::World& world = m_screen->getMap()->getWorld();
    CAbstractInteractiveObject* pTarget = Place({0.0f, 10.0f, 1852.0f});
    RefPtr<Gui::ObjectTargetHighlight> mark = AddMark(pTarget);
    mark->m_nLabelMode = 1;
    for (const bool bKilometers : {false, true}) {
        options.bKilometers = bKilometers;
        world.updateSpeedUnit();
        Frame(0.6f, 0.6f);
        EXPECT_EQ(LabelText(*mark), bKilometers ? "1.9km" : "10.0cab");
    }
    CProfileManager::DestroyInstance();
    world.updateSpeedUnit();
}

TEST_F(ObjectTargetHighlightTest, AReleasedTargetsMarkHidesTwoToThreeSecondsLater)
{
    CAbstractInteractiveObject* pTarget = Place({0.0f, 0.0f, 500.0f});
    RefPtr<Gui::ObjectTargetHighlight> mark = AddMark(pTarget);
    Frame(0.7f, 0.7f);
    Forget(pTarget);
    pTarget->Release();
    Frame(0.05f, 0.05f);
    EXPECT_EQ(mark->m_nLostTimer, 3) << "the whole second of 0.75 + 3";
    int nHiddenAt = 0;
    for (int i = 0; i < 60 && mark->visibleFlag(); ++i, ++nHiddenAt)
        Frame(0.05f, 0.05f);
    const float fHiddenAfter = 0.05f * float(nHiddenAt);
    EXPECT_FALSE(mark->visibleFlag());
    EXPECT_GE(fHiddenAfter, 2.0f);
    EXPECT_LE(fHiddenAfter, 3.0f);
    EXPECT_EQ(mark->m_nLostTimer, 0);
}

TEST_F(ObjectTargetHighlightTest, SightKindsPickTheirAnimationsAndAMissingWillHitIsKept)
{
    RefPtr<Gui::ObjectTargetHighlight> mark = AddMark(nullptr, 0);
    const struct {
        int32_t kind, willHit;
        const char* animation;
    } rows[] = {{2, 1, "TorpedoSprite"}, {3, -1, "PricelSprite"}, {2, -1, "TorpedoSprite"},
                {2, 0, "TorpedoMissSprite"}, {4, -1, "PricelRocket"}, {1, -1, "TriangleSprite"},
                {9, -1, "TriangleSprite"}};
    for (const auto& row : rows) {
        mark->setSightKind(row.kind, row.willHit);
        EXPECT_EQ(std::string(mark->getSprite()->getBitmap().c_str()), row.animation) << row.kind << row.willHit;
    }
}

TEST_F(ObjectTargetHighlightTest, AFilmSceneHidesEveryMarkAndFarTargetsAreNotDrawn)
{
    CAbstractInteractiveObject* pFar = Place({0.0f, 0.0f, 7100.0f});
    RefPtr<Gui::ObjectTargetHighlight> far = AddMark(pFar);
    RefPtr<Gui::ObjectTargetHighlight> near = AddMark(Place({0.0f, 0.0f, 500.0f}));
    Frame(0.05f, 0.05f);
    EXPECT_FALSE(far->wasDrawn()) << "beyond 7000 m";
    EXPECT_TRUE(near->wasDrawn());
    m_screen->getReelScreen().signalExpanded.emit();
    EXPECT_FALSE(far->visibleFlag());
    EXPECT_FALSE(near->visibleFlag());
}

// The torpedo sight's hit-or-miss mark: on the in-game screen with its
// distance while the sight shows it, hidden, and gone with the sight.
TEST_F(ObjectTargetHighlightTest, ATorpedoSightsMarkShowsHitOrMissAndGoesWithTheSight)
{
    Gui::HudTorpedoSightSeam seam;
    TorpedoSightSeam::Register(&seam);
    auto* pOwner = new CNavalObject();
    m_objects.push_back(pOwner);
    CTorpedoSight* pSight = new CTorpedoSight(pOwner);
    CAbstractInteractiveObject* pTarget = Place({0.0f, 0.0f, 800.0f});
    seam.ShowTargetMarker(*pSight, *pTarget, "TorpedoMissSprite");
    Gui::ObjectTargetHighlight* pMark = seam.findTargetMarker(*pSight);
    ASSERT_NE(pMark, nullptr);
    EXPECT_EQ(pMark->parentContainer(), m_screen.Get());
    EXPECT_TRUE(pMark->visibleFlag());
    EXPECT_EQ(pMark->m_nKind, Gui::ObjectTargetHighlight::kTorpedoSight);
    EXPECT_STREQ(pMark->getSprite()->getBitmap().c_str(), "TorpedoMissSprite");
    seam.ShowTargetMarker(*pSight, *pTarget, "TorpedoSprite");
    EXPECT_STREQ(pMark->getSprite()->getBitmap().c_str(), "TorpedoSprite");
    Frame(0.05f, 0.05f);
    EXPECT_TRUE(pMark->wasDrawn());
    EXPECT_NE(LabelText(*pMark).find("km"), std::string::npos) << "with its distance";
    seam.HideTargetMarker(*pSight);
    EXPECT_FALSE(pMark->visibleFlag());
    RefPtr<Gui::ObjectTargetHighlight> kept(pMark);
    pSight->Release();
    EXPECT_EQ(seam.findTargetMarker(*pSight), nullptr);
    EXPECT_EQ(kept->parentContainer(), nullptr);
    TorpedoSightSeam::Register(nullptr);
}

// An object that the camera views from another object, its mount.
class MountedObject : public screenstest::MarkedObject {
public:
    explicit MountedObject(CAbstract3DObject* pMount) : MarkedObject(2.0f), m_pMount(pMount) {}
    CAbstract3DObject* GetCameraObject() const override { return m_pMount; }

private:
    CAbstract3DObject* m_pMount;
};

// The torpedo sight's message line stands on the in-game screen in the
// colour asked for and hides again; the sight's fixed view puts the current
// camera at the sight's camera mount.
TEST_F(ObjectTargetHighlightTest, TheSightsMessageLineAndFixedViewReachTheScreenAndTheCamera)
{
    Gui::HudTorpedoSightSeam seam;
    seam.ShowMessageLine("No target selected", 0xFFFFFFFF);
    Gui::Label* pLine = seam.messageLine();
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->parentContainer(), m_screen.Get());
    EXPECT_TRUE(pLine->visibleFlag());
    EXPECT_EQ(std::string(pLine->getText().c_str()), "No target selected");
    EXPECT_EQ(pLine->getColor(), 0xFFFFFFFFu);
    seam.ShowMessageLine("Torpedo target", 0xFF00FF00);
    EXPECT_EQ(seam.messageLine(), pLine) << "one line, its text replaced";
    EXPECT_EQ(std::string(pLine->getText().c_str()), "Torpedo target");
    EXPECT_EQ(pLine->getColor(), 0xFF00FF00u);
    seam.HideMessageLine();
    EXPECT_FALSE(pLine->visibleFlag());

    CAbstractInteractiveObject* pMount = Place({0.0f, 0.0f, 50.0f});
    auto* pSight = new MountedObject(pMount);
    m_objects.push_back(pSight);
    const CCameraPolicy* pBefore = m_camera->GetTopPolicy();
    seam.SetFixedCameraPolicy(*pSight, float3{});
    auto* pFixed = dynamic_cast<CCameraPolicy_CurveLookFrom*>(m_camera->GetTopPolicy());
    ASSERT_NE(pFixed, nullptr);
    EXPECT_NE(pFixed, pBefore);
    EXPECT_EQ(pFixed->m_eye.m_object.Get(), pMount);
    // An object without a mount gives no view.
    seam.SetFixedCameraPolicy(*Place({0.0f, 0.0f, 60.0f}), float3{});
    EXPECT_EQ(m_camera->GetTopPolicy(), pFixed);
}

// The binocular view's gun sight marks the object the scripts point it at,
// with its distance.
TEST_F(ObjectTargetHighlightTest, TheBinocularSightMarksItsTarget)
{
    CAbstractInteractiveObject* pTarget = Place({0.0f, 0.0f, 600.0f});
    Context().changeHud(Gui::Hud::kBinocular, nullptr);
    auto* pSight = dynamic_cast<Gui::ObjectTargetHighlight*>(m_screen->getBinocular().sight.Get());
    ASSERT_NE(pSight, nullptr);
    EXPECT_EQ(pSight->parentContainer(), m_screen.Get());
    EXPECT_EQ(pSight->m_nKind, Gui::ObjectTargetHighlight::kGunSight);
    EXPECT_EQ(pSight->m_nLabelMode, 1);
    EXPECT_FALSE(pSight->visibleFlag()) << "until the scripts give it a target";
    Context().updateBinocularFocus(pTarget);
    EXPECT_TRUE(pSight->visibleFlag());
    EXPECT_EQ(pSight->getTarget(), pTarget);
    Frame(0.05f, 0.05f);
    EXPECT_TRUE(pSight->wasDrawn());
    EXPECT_EQ(LabelText(*pSight), "0.6km");
    Context().updateBinocularFocus(nullptr);
    EXPECT_FALSE(pSight->visibleFlag());
}

} // namespace
