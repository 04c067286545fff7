// The third-person HUD's edge scrolling of the tactical camera, the cursor
// under mouse look, and band selection.
#include "Hud3pFixture.h"

#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "screens/HudUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using screenstest::Hud3pFixture;

// The aliases are values of the command enumeration that Hold() stores and TestHeld() looks up, so
// a test can hold a camera key without any real keyboard input.
constexpr uint32_t kSlow = CCameraPolicy_Tactic::kCmdSlow;
constexpr uint32_t kFast = CCameraPolicy_Tactic::kCmdFast;
constexpr uint32_t kLeftKey = CCameraPolicy_Tactic::kCmdLeft;
constexpr uint32_t kForwardKey = CCameraPolicy_Tactic::kCmdForward;

// The scroll tests place the cursor in a 0 to 100 coordinate space, run HudFrame() and compare the
// camera's focus before and after. The band tests call the selection methods directly and need no
// frame.
class Hud3pTest : public Hud3pFixture {
protected:
    void SetUp() override
    {
        // The macro returns from this SetUp when the base one fails fatally, since m_tactic would
        // still be null in the line that sets the zoom.
        ASSERT_NO_FATAL_FAILURE(Hud3pFixture::SetUp());
        // Halfway between the nearest and farthest zoom: the scroll runs at
        // 1.5 times its speed.
        m_tactic->m_fViewDistance = 0.5f * (m_tactic->m_fMinDistance + m_tactic->m_fMaxDistance);
    }
    // An arrow counts as shown on the HUD only while the HUD is its parent. Edges are numbered
    // left 0, top 1, right 2, bottom 3. An arrow placed on the map box gives false here.
    bool OnHud(int32_t edge) const { return m_hud->getArrow(edge)->parentContainer() == m_hud.Get(); }
    // The camera looks along +z: forward is +z, right is +x. Speed 4 at the
    // profile's default option, 1.5 for the height.
    static float2 Expected(float dx, float dy, float keyFactor = 1.0f)
    {
        // With no key held k is 6, so Expected(0.15, -0.15) is a move of (0.9, -0.9). The second
        // component is the world's z, as in Focus().
        const float k = 4.0f * 1.5f * keyFactor;
        return {dx * k, dy * k};
    }
    // The focus accumulates over frames, so the caller has to read the starting point just before
    // the frame it measures.
    void ExpectMoved(float2 from, float2 by)
    {
        EXPECT_NEAR(Focus().x - from.x, by.x, 1e-4f);
        EXPECT_NEAR(Focus().y - from.y, by.y, 1e-4f);
    }

    // Filled by the handler that a test connects to signalSelectRect. A test that checks several
    // gestures has to clear it between them.
    std::vector<Gui::Rect> m_bands;
};

TEST_F(Hud3pTest, ACornerShowsTwoArrowsAndScrollsDiagonally)
{
    // The lower right corner touches the right and bottom edges together, so both axes scroll in
    // one frame.
    CursorAt(100.0f, 100.0f);
    const float2 start = Focus();
    HudFrame(0.09f);
    // The edge clock: the game step and a hundredth.
    EXPECT_NEAR(m_hud->getEdgeTime(), 0.1f, 1e-5f);
    // The ramp is 1.5 times the edge clock: 0.1 gives 0.15 on each axis, and the factor 6 makes
    // that 0.9 units. The bottom edge scrolls backwards, hence the negative sign.
    ExpectMoved(start, Expected(0.15f, -0.15f));
    EXPECT_TRUE(OnHud(2));
    EXPECT_TRUE(OnHud(3));
    EXPECT_FALSE(OnHud(0));
    EXPECT_FALSE(OnHud(1));
    EXPECT_NEAR(m_hud->getArrow(3)->position().y, 100.0f - 14.48f, 1e-4f) << "above the static panel";
    EXPECT_NEAR(m_hud->getArrow(3)->position().x, 50.0f, 1e-4f);
    EXPECT_FALSE(m_hud->isCursorVisible());
    EXPECT_FALSE(m_cursor->visibleFlag()) << "the HUD hides the GUI cursor while it scrolls";

    CursorAt(0.0f, 0.0f);
    // The focus is read again because the first corner has already moved it. The clock runs on
    // when the cursor jumps from one corner to another: it reaches 0.2, so the ramp is 0.3 and not
    // 0.15.
    const float2 next = Focus();
    HudFrame(0.09f);
    ExpectMoved(next, Expected(-0.3f, 0.3f));
    EXPECT_TRUE(OnHud(0));
    EXPECT_TRUE(OnHud(1));
    EXPECT_FALSE(OnHud(2)) << "an edge no longer touched loses its arrow";
    EXPECT_FALSE(OnHud(3));
}

TEST_F(Hud3pTest, TheRampStopsAfterSevenSecondsAndRestartsOffTheEdge)
{
    CursorAt(100.0f, 50.0f);
    struct Step {
        float edgeTime;
        bool moves;
    };
    // A frame with a step of 1 adds 1.01 to the edge clock, so the rows are multiples of 1.01. The
    // scroll still runs at 6.06 and has stopped at 7.07, while the clock itself goes on counting.
    const Step steps[] = {{1.01f, true}, {2.02f, true}, {6.06f, true}, {7.07f, false}, {9.09f, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.edgeTime);
        // Runs frames until the clock is one frame short of the row's time. For 6.06 it starts at
        // 2.02 and stops at 5.05, and the measured frame below adds the last 1.01.
        while (m_hud->getEdgeTime() < step.edgeTime - 1.5f)
            HudFrame(1.0f);
        const float2 before = Focus();
        HudFrame(1.0f);
        // Fatal, because the expected distance is computed from the row's time and means nothing
        // if the clock differs.
        ASSERT_NEAR(m_hud->getEdgeTime(), step.edgeTime, 1e-3f);
        ExpectMoved(before, step.moves ? Expected(1.5f * step.edgeTime, 0.0f) : float2{0.0f, 0.0f});
        EXPECT_TRUE(OnHud(2)) << "the arrow stays";
    }

    // One frame away from the edges sets the clock to exactly zero, whatever the step, and gives
    // both cursors back.
    CursorAt(50.0f, 50.0f);
    HudFrame(1.0f);
    EXPECT_EQ(m_hud->getEdgeTime(), 0.0f);
    EXPECT_FALSE(OnHud(2));
    EXPECT_TRUE(m_hud->isCursorVisible());
    EXPECT_TRUE(m_cursor->visibleFlag());

    CursorAt(100.0f, 50.0f);
    const float2 again = Focus();
    HudFrame(1.0f);
    // Back at the edge the ramp starts over: 1.5 times 1.01 is 1.515, times 6 about 9.09 units.
    ExpectMoved(again, Expected(1.5f * 1.01f, 0.0f));
}

TEST_F(Hud3pTest, HeldCameraKeysScaleOrStopTheScroll)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> held;
        float factor;
    };
    // Slow halves the move from 0.9 to 0.45 and fast triples it to 2.7. A held direction key stops
    // the edge scroll altogether, also along the other axis, and wins over fast.
    const Case cases[] = {
        {"none", {}, 1.0f},
        {"slow", {kSlow}, 0.5f},
        {"fast", {kFast}, 3.0f},
        {"left key", {kLeftKey}, 0.0f},
        {"forward key and fast", {kForwardKey, kFast}, 0.0f},
    };
    CursorAt(50.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t key : c.held)
            Hold(key, true);
        // A frame in the middle sets the edge clock back to zero, so each case measures the same
        // first ramp value of 0.15. Without it the ramp would grow from case to case.
        CursorAt(50.0f, 50.0f);
        HudFrame(0.09f);
        CursorAt(50.0f, 0.0f);
        const float2 before = Focus();
        HudFrame(0.09f);
        ExpectMoved(before, Expected(0.0f, 0.15f, c.factor));
        // The held set is static and outlives the iteration, so a key left in it would change the
        // factor of the next case.
        for (uint32_t key : c.held)
            Hold(key, false);
    }
}

TEST_F(Hud3pTest, UnderMouseLookTheCursorHidesAndReturnsWhereItWas)
{
    CursorAt(30.0f, 40.0f);
    m_input->SetMouseCaptured(true);
    HudFrame(0.02f);
    EXPECT_FALSE(m_hud->isCursorVisible());
    EXPECT_FALSE(m_cursor->visibleFlag());
    EXPECT_EQ(m_hud->getSavedCursor(), float2(30.0f, 40.0f));

    // The mouse drives the camera; the pointer wanders and is not saved again.
    CursorAt(70.0f, 10.0f);
    const float2 before = Focus();
    HudFrame(0.02f);
    EXPECT_EQ(m_hud->getSavedCursor(), float2(30.0f, 40.0f));
    EXPECT_EQ(Focus(), before) << "no edge scroll under mouse look";

    // The first frame after the release moves the pointer from where it wandered, (70, 10), back
    // to the saved (30, 40).
    m_input->SetMouseCaptured(false);
    HudFrame(0.02f);
    EXPECT_EQ(m_cursor->position(), float2(30.0f, 40.0f));
    EXPECT_TRUE(m_hud->isCursorVisible());
    EXPECT_TRUE(m_cursor->visibleFlag());

    // Saved anew at the next capture.
    CursorAt(20.0f, 20.0f);
    m_input->SetMouseCaptured(true);
    HudFrame(0.02f);
    EXPECT_EQ(m_hud->getSavedCursor(), float2(20.0f, 20.0f));
    m_input->SetMouseCaptured(false);
}

TEST_F(Hud3pTest, TheMaximisedMapsEdgeShowsItsArrowOnTheMapAndScrolls)
{
    Gui::GenericContainer* pMapBox = m_panel->m_pMapBox.Get();
    // The hover flags are set by hand and the cursor stays in the middle of the screen, so the
    // scroll can come only from the map's edge.
    m_panel->m_bMapMaximised = true;
    m_panel->m_edgeHover = {false, true, true, false};
    CursorAt(50.0f, 50.0f);
    const float2 before = Focus();
    HudFrame(0.09f);
    // The first flag in the order left, top, right, bottom decides.
    Gui::Image* pTop = m_hud->getArrow(1);
    EXPECT_EQ(pTop->parentContainer(), pMapBox);
    EXPECT_EQ(m_hud->getArrow(2)->parentContainer(), nullptr);
    EXPECT_EQ(pTop->size(), float2(3.0f, 3.0f));
    // Fatal, since the next line dereferences the cell.
    ASSERT_NE(pMapBox->findCell(pTop), nullptr);
    EXPECT_EQ(pMapBox->findCell(pTop)->depth, 99.0f);
    // The map's edge gives a full 1 in its first frame, so 6 units, where a screen edge with the
    // same step of 0.09 gives only 0.15.
    ExpectMoved(before, Expected(0.0f, 1.0f));

    m_panel->m_edgeHover = {false, false, false, false};
    HudFrame(0.09f);
    EXPECT_EQ(pTop->parentContainer(), nullptr);
    m_panel->m_bMapMaximised = false;
}

TEST_F(Hud3pTest, ABandCountsWhenWiderThanOneOrTallerThanTheAspect)
{
    m_hud->signalSelectRect.connect([this](Gui::Rect r) { m_bands.push_back(r); });
    // The least height of a band follows the aspect scale while the least width is fixed at 1. A
    // scale of 0.75 would make both limits equal.
    const float aspect = Gui::HudAspectScale() / 0.75f;
    struct Case {
        float2 from, to;
        bool emits;
    };
    // The first row stays under both limits, 0.9 wide and 0.05 short of the height. The second
    // passes by its width of 1.2, the third by its height alone, being only 0.5 wide.
    const Case cases[] = {
        {{30.0f, 30.0f}, {30.9f, 30.0f + aspect - 0.05f}, false},
        {{30.0f, 30.0f}, {31.2f, 30.8f}, true},
        {{30.0f, 30.0f}, {30.5f, 30.1f + aspect}, true},
        // Dragged up and to the left: the frame starts at the current point.
        {{40.0f, 40.0f}, {35.0f, 37.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        m_bands.clear();
        m_hud->beginSelection(c.from);
        EXPECT_TRUE(m_panel->m_bDragging);
        m_hud->dragSelection(c.to);
        EXPECT_TRUE(m_hud->getSelectionFrame()->visibleFlag());
        m_hud->endSelection(c.to);
        EXPECT_FALSE(m_panel->m_bDragging);
        EXPECT_FALSE(m_hud->getSelectionFrame()->visibleFlag());
        EXPECT_EQ(m_hud->getDragStart(), Gui::Hud3p::kNoDrag);
        // Fatal, because m_bands[0] is read next. A gesture that counts emits exactly one
        // rectangle.
        ASSERT_EQ(m_bands.size(), c.emits ? 1u : 0u);
        if (c.emits) {
            // The rectangle is normalised: a drag from (40, 40) to (35, 37) gives left 35, top 37,
            // width 5 and height 3.
            EXPECT_NEAR(m_bands[0].left, std::min(c.from.x, c.to.x), 1e-4f);
            EXPECT_NEAR(m_bands[0].top, std::min(c.from.y, c.to.y), 1e-4f);
            EXPECT_NEAR(m_bands[0].width(), std::fabs(c.to.x - c.from.x), 1e-4f);
            EXPECT_NEAR(m_bands[0].height(), std::fabs(c.to.y - c.from.y), 1e-4f);
        }
    }
}

TEST_F(Hud3pTest, APressOnTheBarBesideTheMapStartsNoBandButOneOnTheMapDoes)
{
    const Gui::Rect map = m_panel->m_pMapBorder->globalRect();
    const float2 onBar{60.0f, 99.0f};
    // Guards the layout the test relies on: if the map reached under this point, the press would
    // fall into the other case.
    ASSERT_FALSE(map.ptIn(onBar));
    m_hud->beginSelection(onBar);
    EXPECT_FALSE(m_panel->m_bDragging);
    EXPECT_EQ(m_hud->getDragStart(), Gui::Hud3p::kNoDrag);

    const float2 onMap{map.left + 2.0f, map.bottom - 2.0f};
    m_hud->beginSelection(onMap);
    EXPECT_TRUE(m_panel->m_bDragging);
    EXPECT_EQ(m_hud->getDragStart(), onMap);
}

TEST_F(Hud3pTest, WhileLockedPressesDrawNoBandAndReleasesOnlyDisarm)
{
    m_hud->signalSelectRect.connect([this](Gui::Rect r) { m_bands.push_back(r); });
    // A drag has to be under way when the lock comes, to show that locking ends it and hides its
    // frame.
    m_hud->beginSelection({20.0f, 20.0f});
    m_hud->dragSelection({40.0f, 40.0f});
    m_hud->lockSelection();
    EXPECT_FALSE(m_panel->m_bDragging) << "the lock ends the drag";
    EXPECT_FALSE(m_hud->getSelectionFrame()->visibleFlag());

    m_hud->beginSelection({20.0f, 20.0f});
    m_hud->dragSelection({40.0f, 40.0f});
    EXPECT_FALSE(m_panel->m_bDragging);
    EXPECT_FALSE(m_hud->getSelectionFrame()->visibleFlag());

    // A weapon chosen during this click: the release only clears that.
    m_panel->m_bAttackArmed = true;
    // Both flags are set so that the two releases can be told apart: the first uses up
    // m_bWeaponJustChosen and leaves the attack armed, the second finds only the armed attack.
    m_panel->m_bWeaponJustChosen = true;
    m_hud->endSelection({40.0f, 40.0f});
    EXPECT_FALSE(m_panel->m_bWeaponJustChosen);
    EXPECT_TRUE(m_panel->m_bAttackArmed);
    // The next release cancels the armed attack.
    m_panel->m_nWeaponKind = 5;
    m_hud->endSelection({40.0f, 40.0f});
    EXPECT_FALSE(m_panel->m_bAttackArmed);
    EXPECT_EQ(m_panel->m_nWeaponKind, Gui::StaticPanel::kAllWeapons);
    // This covers the drag that the lock cut short as well: it was 20 units wide, yet it emitted
    // nothing.
    EXPECT_TRUE(m_bands.empty());

    m_hud->unlockSelection();
    m_hud->beginSelection({20.0f, 20.0f});
    EXPECT_TRUE(m_panel->m_bDragging);
}

} // namespace
