// The side panel and its controller: which board shows for each toggle and
// which toggles stay pressed, the board closing on teardown and on a new
// mission, its slide on the real clock, and the tasks it lists.
#include "DialogsFixture.h"

#include "gui/Label.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "screens/Hud3p.h"
#include "screens/HudUnits.h"
#include "screens/LegendPanel.h"
#include "screens/SidePanel.h"
#include "screens/SidePanelController.h"
#include "screens/StaticPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Gui::SidePanel;
using Gui::SidePanelController;

class SidePanelTest : public screenstest::DialogsFixture {
protected:
    SidePanel& Panel() const { return *Context().getSidePanel(); }
    SidePanelController& Controller() const { return *Context().getSidePanelController(); }
    bool MapMaximised() const { return Context().getStaticPanel()->m_bMapMaximised; }
    std::string Open() const { return Panel().openTasksText().c_str(); }
    std::string Done() const { return Panel().doneTasksText().c_str(); }
    // Frames of the panel alone: real time by the step, game time scaled.
    void PanelFrames(float seconds, float step, float scale = 1.0f)
    {
        // The small tolerance keeps rounding in the summed float from adding a frame: 6 s at 0.5 s
        // is 12 frames.
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
            FrameValues& frame = CurrentFrame();
            frame.fRealStep = step;
            frame.fRealTime += step;
            frame.fStep = step * scale;
            frame.fGameTime += step * scale;
            Begin();
            Panel().render(*m_pRenderer);
            m_pRenderer->flush();
        }
    }
};

// The values index the button array in Apply, so their order must match it. They share names with
// panel and controller states, which is why the tests qualify those.
enum Press { kLegend, kTasks, kFullMap };

// One press and what must hold after it. The states are plain ints because the panel and the
// controller number theirs in separate enums.
struct Step {
    Press press;
    int panelState;
    int controllerState;
    bool legendDown, tasksDown, fullMapDown;
};

void Apply(SidePanelController& controller, Press press)
{
    // A click flips a toggle before its handler runs, as the button does.
    Gui::ToggleButton* buttons[] = {controller.getLegendButton(), controller.getTasksButton(),
                                    controller.getFullMapButton()};
    buttons[press]->onClick();
    switch (press) {
    case kLegend: controller.pressLegend(); break;
    case kTasks: controller.pressTasks(); break;
    case kFullMap: controller.toggleFullMap(); break;
    }
}

TEST_F(SidePanelTest, EachToggleShowsItsBoardAndKeepsTheOthersReleased)
{
    // The rows run in order on one panel, so each starts from the state the row before left. A
    // second press of the same toggle closes the board, a press of the other one swaps boards, and
    // the full map closes the board under a closed state of its own, which becomes the plain one
    // when the map is released.
    const std::vector<Step> steps = {
        {kTasks, SidePanel::kTasks, SidePanelController::kTasks, false, true, false},
        {kTasks, SidePanel::kClosed, SidePanelController::kNothing, false, false, false},
        {kLegend, SidePanel::kLegend, SidePanelController::kLegend, true, false, false},
        {kTasks, SidePanel::kTasks, SidePanelController::kTasks, false, true, false},
        {kLegend, SidePanel::kLegend, SidePanelController::kLegend, true, false, false},
        {kFullMap, SidePanel::kClosedForFullMap, SidePanelController::kFullMap, false, false, true},
        {kFullMap, SidePanel::kClosed, SidePanelController::kNothing, false, false, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        Apply(Controller(), step.press);
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(Panel().getState(), step.panelState);
        EXPECT_EQ(Controller().getState(), step.controllerState);
        EXPECT_EQ(Controller().getLegendButton()->isDown(), step.legendDown);
        EXPECT_EQ(Controller().getTasksButton()->isDown(), step.tasksDown);
        EXPECT_EQ(Controller().getFullMapButton()->isDown(), step.fullMapDown);
        EXPECT_EQ(MapMaximised(), step.fullMapDown) << "the full-map toggle mirrors the map";
        // The boards' own flags are compared just while one is open; for the closed states the
        // test makes no claim about them.
        if (step.panelState == SidePanel::kLegend || step.panelState == SidePanel::kTasks) {
            EXPECT_EQ(Panel().getLegend()->visibleFlag(), step.panelState == SidePanel::kLegend);
            EXPECT_EQ(Panel().getTasksBox()->visibleFlag(), step.panelState == SidePanel::kTasks);
        }
    }
}

TEST_F(SidePanelTest, TeardownAndANewMissionCloseTheBoardAndReleaseTheToggles)
{
    // All four combinations run on the same panel, so each has to leave it closed for the next.
    for (bool teardown : {true, false}) {
        for (Press press : {kLegend, kTasks}) {
            SCOPED_TRACE(std::string(teardown ? "teardown" : "mission reset") + " after " +
                         (press == kLegend ? "legend" : "tasks"));
            Apply(Controller(), press);
            ASSERT_NE(Controller().getState(), SidePanelController::kNothing);
            if (teardown)
                m_dialogs.teardown.emit();
            else
                Panel().resetForMission("torpedo_run");
            EXPECT_EQ(Panel().getState(), SidePanel::kClosed);
            // No frame has run since the press or the close, so the offset must have been set
            // directly and not by sliding.
            EXPECT_FLOAT_EQ(Panel().getContentOffset(), SidePanel::closedOffset(Gui::HudAspectScale()))
                << "closed at once";
            EXPECT_EQ(Controller().getState(), SidePanelController::kNothing);
            EXPECT_FALSE(Controller().getLegendButton()->isDown());
            EXPECT_FALSE(Controller().getTasksButton()->isDown());
            // The next press opens the board again rather than closing it.
            Apply(Controller(), press);
            EXPECT_EQ(Panel().getState(), press == kLegend ? SidePanel::kLegend : SidePanel::kTasks);
            // Closes the board again. Left open, it would be closed by the next round's first
            // press if that were the same toggle, and the check for a state other than kNothing
            // would fail.
            Apply(Controller(), press);
        }
    }
}

TEST_F(SidePanelTest, TheBoardSlidesFiftyUnitsASecondOfRealTimeAlsoWhilePaused)
{
    // The offset grows with the aspect scale: 41.3 times 4/3 is about 55.07.
    EXPECT_FLOAT_EQ(SidePanel::closedOffset(1.0f), 41.3f) << "4:3";
    EXPECT_NEAR(SidePanel::closedOffset(4.0f / 3.0f), 55.07f, 0.01f) << "16:9";
    const float closed = SidePanel::closedOffset(Gui::HudAspectScale());
    ASSERT_FLOAT_EQ(Panel().getContentOffset(), closed);
    Apply(Controller(), kLegend);
    // Paused: game time stands, the real clock runs.
    m_pRoot->Pause();
    // Each frame of 0.1 s moves the board 5 units, so after four it stands 20 units nearer to open
    // while the game step is zero.
    for (int frame = 1; frame <= 4; ++frame) {
        FrameValues& values = CurrentFrame();
        values.fRealStep = 0.1f;
        values.fRealTime += 0.1f;
        values.fStep = 0.0f;
        Panel().slide(false);
        EXPECT_NEAR(Panel().getContentOffset(), closed - 5.0f * float(frame), 1e-4f);
    }
    // The real step stays at 0.1 from the loop above, so these calls offer another 100 units, more
    // than the way left, and the offset has to stop at 0 and not go negative.
    for (int frame = 0; frame < 20; ++frame)
        Panel().slide(false);
    EXPECT_FLOAT_EQ(Panel().getContentOffset(), 0.0f);
    EXPECT_FALSE(Panel().isSliding()) << "it stops at the open position";
    Apply(Controller(), kLegend);
    // The step is still 0.1 s, worth 5 units in a normal slide, yet this one call covers the whole
    // way.
    Panel().slide(true);
    EXPECT_FLOAT_EQ(Panel().getContentOffset(), closed) << "an instant step of up to 100 units";
    m_pRoot->Resume();
}

TEST_F(SidePanelTest, TheTasksListShowsOpenTasksAboveTheCompletedOnesInGreen)
{
    m_client.SetBriefing("torpedo_run", "Torpedo run", {});
    // The number is the completion time: zero marks an open task and anything else here a
    // completed one. The two kinds go to separate labels, which is what allows a colour for each.
    m_client.SetTasks({{"Sink the transport", 0.0f}, {"Keep the boat afloat", 12.5f}});
    Panel().resetForMission("torpedo_run");
    EXPECT_EQ(Open(), "\nTorpedo run\n\nMission tasks:\n\n- Sink the transport\n\n");
    EXPECT_EQ(Done(), "- Keep the boat afloat\n\n");
    EXPECT_EQ(Panel().getDoneTasksLabel()->getColor(), SidePanel::kDoneColor);
    // Y grows downwards, so the greater value puts the completed tasks below the open ones.
    EXPECT_GT(Panel().getDoneTasksLabel()->position().y, Panel().getOpenTasksLabel()->position().y);

    m_client.SetTasks({{"Sink the transport", 3.0f}});
    Panel().refreshTasks();
    EXPECT_EQ(Open(), "\nTorpedo run\n\nMission tasks:\n\n") << "all done: the heading alone";

    // An empty list is told apart from a list with every task done: it adds the "classified" line,
    // where the other leaves the bare heading.
    m_client.SetTasks({});
    Panel().refreshTasks();
    EXPECT_EQ(Open(), "\nTorpedo run\n\nMission tasks:\n\nMission tasks are classified");
    EXPECT_EQ(Done(), "");

    // With the client's stats gone and a mission that has no briefing, both texts are emptied, but
    // the title from the earlier mission stays.
    m_client.stats.reset();
    Panel().resetForMission("unknown");
    EXPECT_EQ(Open(), "") << "no mission, no heading";
    EXPECT_EQ(Done(), "");
    EXPECT_EQ(std::string(Panel().missionTitle().c_str()), "Torpedo run") << "no briefing keeps the title";
}

TEST_F(SidePanelTest, TheTasksRefreshEveryFiveSecondsOfGameTimeAndNotWhilePaused)
{
    m_client.SetTasks({{"Sink the transport", 0.0f}});
    Panel().resetForMission("torpedo_run");
    // The task is completed after the reset built its texts, so the old empty text shows whether
    // anything has refreshed since.
    m_client.SetTasks({{"Sink the transport", 4.0f}});
    // Six seconds are more than the refresh period, so the closed panel alone is what holds the
    // refresh back.
    PanelFrames(6.0f, 0.5f);
    EXPECT_EQ(Done(), "") << "a closed panel builds no texts";
    Panel().toggleTasks();
    EXPECT_EQ(Done(), "- Sink the transport\n\n") << "opening refreshes at once";
    // The task is set back to open, so the completed text disappears at the next refresh and marks
    // when it happens.
    m_client.SetTasks({{"Sink the transport", 0.0f}});
    PanelFrames(4.0f, 0.5f);
    EXPECT_EQ(Done(), "- Sink the transport\n\n") << "not yet five seconds";
    // Real time since opening is now 5.5 s but game time only 4 s, so a refresh here would mean
    // the wrong clock.
    PanelFrames(1.5f, 0.5f, 0.0f);
    EXPECT_EQ(Done(), "- Sink the transport\n\n") << "paused, game time stands";
    // Game time since opening passes five seconds, reaching 5.5, and the refresh drops the
    // completed task.
    PanelFrames(1.5f, 0.5f);
    EXPECT_EQ(Done(), "");
}

} // namespace
