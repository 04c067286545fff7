// The info bars over the vessels of the third-person view: projected over
// the vessel, filled to its health in its side's colour, badged by rank,
// drawn only in the third-person view; and the vessels' own bars, which
// leave the HUD with the vessel and come back when a vessel at 0 % is
// repaired.
#include "MarksFixture.h"

#include "gui/Image.h"
#include "gui/Label.h"
#include "naval/CNavalObject.h"
#include "screens/ObjectInfoBar.h"
#include "screens/ObjectTargetHighlight.h"
#include "screens/ReelScreen.h"
#include "screens/VesselOverlays.h"

#include <gtest/gtest.h>

namespace {

using screenstest::MarksFixture;

// Checks bars in two ways: driven directly, and through the overlays that own them for vessels. In
// the direct tests AddBar hangs a bar on the fixture's screen, setters change its state, and a
// Frame projects and draws it. In the overlay tests a bar is created and looked up by its vessel,
// sits in the overlay layer and goes when the vessel is released. The values of wasDrawn and
// lastPoint come from drawing, so a test runs a Frame after a change before it reads them.
class ObjectInfoBarTest : public MarksFixture {
protected:
    // The bar is enabled here because a disabled one is not drawn. The caller's reference keeps
    // the bar alive after health 0 has taken it off the screen.
    RefPtr<Gui::ObjectInfoBar> AddBar(const float3& vcPosition)
    {
        RefPtr<Gui::ObjectInfoBar> bar = Gui::ObjectInfoBar::create();
        bar->setWorldPosition(vcPosition);
        bar->setEnabled(true);
        bar->setCaption("Transport");
        m_screen->addChildAnchored(bar.Get(), Gui::_PIVOT::Center, 0.0f, false);
        return bar;
    }
    // A point on the health bar's row, the given fraction along it.
    static float2 OnTheBar(const Gui::ObjectInfoBar& bar, float fFraction)
    {
        // Measured on the fill's container, not on the fill, because the fill slides left as
        // health drops. A fraction of 0.25 thus names the same spot at 100 % and at 50 %.
        const Gui::Rect r = bar.getFill()->parentContainer()->globalRect();
        return {r.left + (r.right - r.left) * fFraction, (r.top + r.bottom) * 0.5f};
    }
};

TEST_F(ObjectInfoBarTest, TheBarStandsOverTheVesselFilledToItsHealthInItsSidesColour)
{
    RefPtr<Gui::ObjectInfoBar> bar = AddBar({0.0f, 0.0f, 300.0f});
    bar->setFillColour(0xFFFF0000u);
    // The bar is a third of a unit high, less than a pixel of the test's
    // small back buffer: drawn thicker, so that its colours can be read.
    for (Gui::Widget* pPart : {static_cast<Gui::Widget*>(bar->getHealthBar()),
                               static_cast<Gui::Widget*>(bar->getBackground()), static_cast<Gui::Widget*>(bar->getFill())})
        pPart->setSizeRequest(Gui::ObjectInfoBar::kPanelWidth, 8.0f);
    // At 50 the fill covers the left half, so the samples below at 0.25 and 0.75 fall well inside
    // the filled and the empty part.
    bar->setHealth(50);
    Frame(0.05f, 0.05f);
    ASSERT_TRUE(bar->wasDrawn());
    // Screen points run from 0 to 100, so a vessel straight ahead of the camera lands at 50
    // across.
    EXPECT_NEAR(bar->lastPoint().x, 50.0f, 1e-3f);
    EXPECT_GT(bar->lastPoint().y, 50.0f) << "the sea below the eye";
    const dxut::BmpImage shown = FlushAndShow();
    EXPECT_EQ(At(shown, OnTheBar(*bar, 0.25f)), 0xFF0000u) << "the filled half";
    EXPECT_EQ(At(shown, OnTheBar(*bar, 0.75f)), 0xFFFFFFu) << "the white background";

    const float fWidth = Gui::ObjectInfoBar::kPanelWidth;
    const struct {
        int health;
        // The fill's left edge moves out of its container by the missing share of the width: at
        // health 1 that is 99 of 100 parts, hence -0.99 of the panel width, and at 100 nothing.
        float fillLeft;
    } rows[] = {{100, 0.0f}, {1, -0.99f * fWidth}};
    for (const auto& row : rows) {
        bar->setHealth(row.health);
        EXPECT_NEAR(bar->getFill()->windowRect().left, row.fillLeft, 1e-3f) << row.health;
    }
    // Comes last because it detaches the bar from the screen.
    bar->setHealth(0);
    EXPECT_EQ(bar->parentContainer(), nullptr) << "a sunk vessel's bar leaves the HUD";
}

TEST_F(ObjectInfoBarTest, RanksDistancesAndCaptionsAreKeptAsTheyMayBe)
{
    RefPtr<Gui::ObjectInfoBar> bar = AddBar({0.0f, 0.0f, 300.0f});
    const struct {
        int rank, stored;
        // Ranks 5 and -1 both read back as 2, which shows no badge; 0 and 1 are kept and show one.
        bool badge;
    } ranks[] = {{0, 0, true}, {1, 1, true}, {5, 2, false}, {-1, 2, false}};
    for (const auto& row : ranks) {
        bar->setRank(row.rank);
        EXPECT_EQ(bar->getRank(), row.stored) << row.rank;
        EXPECT_EQ(bar->getBadge()->visibleFlag(), row.badge) << row.rank;
    }
    // 7000 is the floor: 3000 is raised to it, while 10000 lies above it and is kept.
    bar->setVisibleDistance(3000.0f);
    EXPECT_FLOAT_EQ(bar->getVisibleDistance(), 7000.0f);
    bar->setVisibleDistance(10000.0f);
    EXPECT_FLOAT_EQ(bar->getVisibleDistance(), 10000.0f);
    EXPECT_STREQ(bar->getCaptionLabel()->getText().c_str(), "Transport");
}

// Only the third-person view draws bars, only enabled ones, in front of the
// camera and within their distance.
TEST_F(ObjectInfoBarTest, BarsAreDrawnOnlyWhereTheyMayBe)
{
    RefPtr<Gui::ObjectInfoBar> bar = AddBar({0.0f, 0.0f, 300.0f});
    const struct {
        int mode;
        bool enabled;
        float3 position;
        // The first row meets every condition and each later row breaks just one: the mode, the
        // enabled flag, the side of the camera or the distance, where 7100 lies just past 7000.
        bool drawn;
    } rows[] = {{3, true, {0.0f, 0.0f, 300.0f}, true},   {1, true, {0.0f, 0.0f, 300.0f}, false},
                {2, true, {0.0f, 0.0f, 300.0f}, false},  {3, false, {0.0f, 0.0f, 300.0f}, false},
                {3, true, {0.0f, 0.0f, -300.0f}, false}, {3, true, {0.0f, 0.0f, 7100.0f}, false}};
    for (const auto& row : rows) {
        // One bar serves all rows, so each row sets all three conditions again and nothing carries
        // over from the row before.
        Context().m_nMode = row.mode;
        bar->setEnabled(row.enabled);
        bar->setWorldPosition(row.position);
        Frame(0.05f, 0.05f);
        EXPECT_EQ(bar->wasDrawn(), row.drawn) << row.mode << row.enabled << row.position.z;
    }
    float2 point;
    float4x4 mViewProj;
    ASSERT_TRUE(m_camera->GetViewProjection(mViewProj));
    // The return value is what matters here: dividing by the negative depth of a point behind the
    // eye would mirror it to a place that looks valid.
    EXPECT_FALSE(Gui::ObjectInfoBar::project({0.0f, 10.0f, -5.0f}, mViewProj, point)) << "behind the eye";
}

TEST_F(ObjectInfoBarTest, AFilmSceneTakesTheBarsAwayAndBringsThemBack)
{
    RefPtr<Gui::ObjectInfoBar> bar = AddBar({0.0f, 0.0f, 300.0f});
    // Hidden first, so that the visible flag at the end can only come from the collapse signal,
    // which does not restore the earlier state.
    bar->hide();
    m_screen->getReelScreen().signalExpanded.emit();
    EXPECT_FALSE(bar->visibleFlag());
    m_screen->getReelScreen().signalCollapsed.emit();
    EXPECT_TRUE(bar->visibleFlag()) << "shown again, even though its owner had hidden it";
}

class VesselOverlaysTest : public ObjectInfoBarTest {
protected:
    // The relation decides the bar's colour, 1 being the enemy's. The vessel joins the fixture's
    // object list, so a test that releases one itself calls Forget first.
    CNavalObject* Vessel(const char* pszName, int32_t nRelation)
    {
        auto* pVessel = new CNavalObject();
        pVessel->SetName(pszName);
        pVessel->SetPosition({0.0f, 0.0f, 300.0f});
        pVessel->SetRelation(nRelation);
        m_objects.push_back(pVessel);
        return pVessel;
    }
    Gui::VesselOverlays m_overlays;
};

TEST_F(VesselOverlaysTest, EachVesselsBarFollowsItAndLeavesWithIt)
{
    CNavalObject* pVessel = Vessel("Transport", 1);
    m_overlays.showInfoBar(*pVessel, true);
    m_overlays.updateInfoBar(*pVessel, 80, true);
    Gui::ObjectInfoBar* pBar = m_overlays.findInfoBar(*pVessel);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->parentContainer(), Gui::VesselOverlays::overlayLayer());
    EXPECT_TRUE(pBar->isEnabled());
    EXPECT_EQ(pBar->getFill()->getColor(), 0xFFFF0000u) << "the enemy's red";
    Frame(0.05f, 0.05f);
    EXPECT_TRUE(pBar->wasDrawn());

    m_overlays.updateInfoBar(*pVessel, 80, false);
    EXPECT_FALSE(pBar->visibleFlag()) << "a vessel not shown hides its bar";
    m_overlays.setInfoBarColour(*pVessel, 0xFF0000FFu);
    EXPECT_EQ(pBar->getFill()->getColor(), 0xFF0000FFu);

    // This reference keeps the bar readable once the overlays have dropped it with the vessel.
    RefPtr<Gui::ObjectInfoBar> kept(pBar);
    Forget(pVessel);
    pVessel->Release();
    // Counted with size() because the vessel is gone and can no longer be used to look up its bar.
    EXPECT_EQ(m_overlays.size(), 0u);
    EXPECT_EQ(kept->parentContainer(), nullptr) << "the bar left with its vessel";
}

// A vessel rounded to 0 % and then repaired gets its bar back.
TEST_F(VesselOverlaysTest, ARepairedVesselGetsItsBarBack)
{
    CNavalObject* pVessel = Vessel("Transport", 0);
    m_overlays.showInfoBar(*pVessel, true);
    // Health 0 takes the bar off the layer but leaves it registered, so findInfoBar still returns
    // it. That entry lets the later update to 3 put the same bar back.
    m_overlays.updateInfoBar(*pVessel, 0, true);
    Gui::ObjectInfoBar* pBar = m_overlays.findInfoBar(*pVessel);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->parentContainer(), nullptr);
    m_overlays.updateInfoBar(*pVessel, 3, true);
    EXPECT_EQ(pBar->parentContainer(), Gui::VesselOverlays::overlayLayer());
    Frame(0.05f, 0.05f);
    EXPECT_TRUE(pBar->wasDrawn());
}

} // namespace
