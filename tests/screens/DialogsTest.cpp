// The pause menu, the help window and the logbook: the pause menu's buttons
// and what Continue and Options do to the pause, the help window's keys
// texts and table, and the logbook's text and its opening and closing.
#include "DialogsFixture.h"

#include "TempDir.h"

#include "config/InputSettings.h"
#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/ScrollBar.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "screens/HelpDlg.h"
#include "screens/ObjectivesDlg.h"
#include "screens/PauseDlg.h"
#include "screens/SidePanelController.h"
#include "screens/StaticPanel.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_Tactic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Gui::HelpDlg;
using Gui::PauseDlg;

// Drives the pause menu, the help window and the logbook through the calls the game's screen uses,
// and reads back what they did to the pause, the shown screen, the input flag and the texts. The
// pause menu and some help windows are made by the tests themselves; the logbook and the other
// help windows belong to m_screen. State is shared through m_client, m_dialogs and m_input, so a
// test sets the client's pause and the shown screen before it switches or toggles anything.
// Visibility is asserted after a hide by the toggle, by a button, by a screen switch and by the
// screen's reset, since all of these must leave the same state behind.
class DialogsTest : public screenstest::DialogsFixture {
protected:
    Gui::ObjectivesDlg& Logbook() const { return m_screen->getObjectivesDlg(); }
    // Reads the last text item. With no items it returns an empty string, so a test that expects
    // text fails at its comparison instead of reading past the end.
    std::string LogbookText() const
    {
        const auto& items = Logbook().textItems();
        return items.empty() ? std::string() : std::string(items.back().text.c_str());
    }
    // A button's caption sits two levels down: the button's child is a container whose first child
    // is the label. If a step is missing or of another type the result is empty.
    static std::string ButtonText(const Gui::Button& button)
    {
        auto* pFace = dynamic_cast<Gui::GenericContainer*>(button.getChild());
        auto* pLabel = pFace && pFace->getNumChilds() ? dynamic_cast<Gui::Label*>(pFace->getChild(0)) : nullptr;
        // The std::string is built before the full expression ends, so the characters are copied
        // while whatever getText() returned is still alive.
        return pLabel ? pLabel->getText().c_str() : "";
    }
};

// Walks the buttons from top to bottom and compares each with the one above it, so a swapped pair
// fails on the caption as well as on the distance.
TEST_F(DialogsTest, ThePauseMenuListsContinueRestartOptionsLeaveAndQuitFromTheTop)
{
    RefPtr<PauseDlg> pause = PauseDlg::create();
    // The order here is the order on the screen, and texts below is matched to it by index. A new
    // button needs an entry in both lists.
    const std::vector<PauseDlg::ButtonIndex> topDown = {PauseDlg::kContinue, PauseDlg::kRestart, PauseDlg::kOptions,
                                                        PauseDlg::kLeave, PauseDlg::kQuit};
    const std::vector<std::string> texts = {"Continue", "Restart", "Options", "Leave mission", "Quit game"};
    for (size_t i = 0; i < topDown.size(); ++i) {
        const Gui::Button& button = *pause->getButton(topDown[i]);
        EXPECT_EQ(ButtonText(button), texts[i]);
        EXPECT_EQ(button.getFamily(), StringA("NewMenu.BigButton"));
        EXPECT_GT(button.getSizeRequest().y, 1.0f) << texts[i] << " is as tall as its text";
        // The width must exceed the sideways step between buttons, so a button that collapsed to
        // no width is caught.
        EXPECT_GT(button.getSizeRequest().x, PauseDlg::kButtonStepX) << texts[i];
        // The first button has none above it, so the distance check starts with the second.
        if (i > 0)
            EXPECT_NEAR(button.position().y - pause->getButton(topDown[i - 1])->position().y, PauseDlg::kButtonStepY,
                        1e-4f)
                << texts[i] << " lies below " << texts[i - 1];
    }
    EXPECT_NEAR(pause->getPanel()->getSizeRequest().x, 26.0f, 1e-4f);
    EXPECT_NEAR(pause->getPanel()->getSizeRequest().y, 34.0f, 1e-4f);
}

// Runs one dialog through three rounds. Each round sets the earlier pause, switches to the pause
// screen, clicks one button and compares the pause and the screen that remain.
TEST_F(DialogsTest, ContinueRestoresTheEarlierPauseAndOptionsLeavesTheGamePaused)
{
    RefPtr<PauseDlg> pause = PauseDlg::create();
    struct Case {
        bool pausedBefore;
        bool options;
        bool pausedAfter;
        int screenAfter;
    };
    // The second row is the one that tells restoring from plain unpausing: the game was paused
    // before the menu came, so Continue has to leave it paused. In the third row the game ran
    // before, yet Options must keep the menu's pause.
    const Case cases[] = {
        {false, false, false, screenstest::DialogsFramework::kIngame},
        {true, false, true, screenstest::DialogsFramework::kIngame},
        {false, true, true, screenstest::DialogsFramework::kOptions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options ? "options" : "continue") + (c.pausedBefore ? ", paused before" : ""));
        // Must come before the switch, which sets the flag to true itself; set later, it would
        // overwrite the menu's own pause and not stand for the earlier state.
        m_client.paused = c.pausedBefore;
        m_dialogs.shown = screenstest::DialogsFramework::kIngame;
        Gui::SwitchIngameScreen(Context(), 0, 0);
        ASSERT_EQ(m_dialogs.shown, screenstest::DialogsFramework::kPause);
        EXPECT_TRUE(m_client.paused) << "the pause menu pauses the game";
        pause->open();
        EXPECT_TRUE(pause->isOpen());
        EXPECT_EQ(m_cursor->getAppearance(), Gui::Cursor::Arrow);
        // The click signal is emitted directly, so the result does not depend on the mouse
        // position or on hit testing.
        pause->getButton(c.options ? PauseDlg::kOptions : PauseDlg::kContinue)->signalClick.emit();
        EXPECT_FALSE(pause->visibleFlag());
        EXPECT_FALSE(pause->isOpen()) << "any hide clears the open flag";
        EXPECT_EQ(m_client.paused, c.pausedAfter);
        EXPECT_EQ(m_dialogs.shown, c.screenAfter);
        // The Options round ends paused and on another screen. Both values are put back by hand so
        // the next round starts from a running game on the in-game screen.
        m_client.paused = false;
        m_dialogs.shown = screenstest::DialogsFramework::kIngame;
        Gui::SwitchIngameScreen(Context(), 5, 2);
    }
}

// Maximises the map through the controller, then opens the menu twice: once with the map full,
// once with it already framed.
TEST_F(DialogsTest, OpeningThePauseMenuBringsAFullScreenMapBackToItsFrame)
{
    RefPtr<PauseDlg> pause = PauseDlg::create();
    Gui::SidePanelController& controller = *Context().getSidePanelController();
    // Goes through the controller and not the panel's flag alone, so the flag and the toggle
    // button start out in agreement, as the two asserts below confirm.
    controller.toggleFullMap();
    ASSERT_TRUE(Context().getStaticPanel()->m_bMapMaximised);
    ASSERT_TRUE(controller.getFullMapButton()->isDown());
    pause->open();
    EXPECT_FALSE(Context().getStaticPanel()->m_bMapMaximised);
    EXPECT_FALSE(controller.getFullMapButton()->isDown());
    EXPECT_EQ(controller.getState(), Gui::SidePanelController::kNothing);
    // An open() that merely flipped the map's state would pass the first check and maximise the
    // map again here.
    pause->open();
    EXPECT_FALSE(Context().getStaticPanel()->m_bMapMaximised) << "a framed map stays framed";
}

// Leaving the in-game screen for another screen closes the help window and
// the logbook: neither stays open behind it, and the keys are the game's
// again.
TEST_F(DialogsTest, ThePauseMenuClosesTheHelpAndTheLogbookBehindIt)
{
    m_screen->toggleHelp();
    m_screen->toggleObjectives();
    ASSERT_TRUE(m_screen->getHelpDlg().visibleFlag());
    ASSERT_TRUE(Logbook().visibleFlag());
    // Neither window is closed by the test itself, so the switch alone must account for both being
    // hidden and for the input flag being released.
    Gui::SwitchIngameScreen(Context(), 0, 0);
    ASSERT_EQ(m_dialogs.shown, screenstest::DialogsFramework::kPause);
    EXPECT_FALSE(m_screen->getHelpDlg().visibleFlag());
    EXPECT_FALSE(Logbook().visibleFlag());
    EXPECT_FALSE(m_input->IsDialogInputDisabled());
    Gui::SwitchIngameScreen(Context(), 5, 0);
    EXPECT_EQ(m_dialogs.shown, screenstest::DialogsFramework::kIngame);
}

// The two windows' text lies on their own frames: their lists show no
// entry picture.
TEST_F(DialogsTest, TheHelpAndLogbookListsHaveNoEntryPicture)
{
    EXPECT_TRUE(m_screen->getHelpDlg().getHelpList()->entriesBackground()->getBitmap().IsEmpty());
    EXPECT_TRUE(Logbook().getTextList()->entriesBackground()->getBitmap().IsEmpty());
}

// Pins down how a binding is written out from its key, its alternative and its modifier, one rule
// to a group of rows.
TEST_F(DialogsTest, TheKeysTextJoinsPairsAlternativesAndModifiers)
{
    struct Case {
        const char* key;
        const char* alternative;
        const char* modifier;
        const char* text;
    };
    // With no key the text is empty, whatever else is given. The left and right key of one kind
    // merge into a single name in either order, while a mixed pair such as left Shift and left
    // Ctrl keeps its sides. A modifier goes in front without its side, so IK_R with IK_RCONTROL
    // gives "Ctrl + R". With an alternative present the modifier is dropped, as in the row with
    // IK_W, IK_UP and IK_LSHIFT.
    const Case cases[] = {
        {"", "IK_W", "IK_LSHIFT", ""},
        {"IK_LSHIFT", "IK_RSHIFT", "", "Shift"},
        {"IK_RSHIFT", "IK_LSHIFT", "", "Shift"},
        {"IK_LCONTROL", "IK_RCONTROL", "", "Ctrl"},
        {"IK_RCONTROL", "IK_LCONTROL", "", "Ctrl"},
        {"IK_LMENU", "IK_RMENU", "", "Alt"},
        {"IK_RMENU", "IK_LMENU", "", "Alt"},
        {"IK_LSHIFT", "IK_LCONTROL", "", "Left Shift or Left Ctrl"},
        {"IK_W", "IK_UP", "", "W or Up Arrow"},
        {"IK_R", "", "IK_RCONTROL", "Ctrl + R"},
        {"IK_R", "", "IK_LMENU", "Alt + R"},
        {"IK_R", "", "IK_T", "T + R"},
        {"IK_W", "IK_UP", "IK_LSHIFT", "W or Up Arrow"},
        {"IK_T", "", "", "T"},
    };
    // The result is wrapped in a std::string so the comparison is by characters; two plain char
    // pointers would be compared by address.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(HelpDlg::keyText(c.key, c.alternative, c.modifier).c_str()), c.text)
            << c.key << " / " << c.alternative << " / " << c.modifier;
}

// Builds the table from a small settings file with a known number of blocks and keys, so row
// numbers can be worked out by hand.
TEST_F(DialogsTest, TheHelpTableHasThreeHeaderRowsABlockAndTheKeysOfEachCommand)
{
    testsupport::TempDir dir;
    // Three blocks: system with one key, which must not appear, naval with two keys, and one with
    // none. The file has to exist before the InputSettings below is made from its folder.
    dir.write(InputSettings::kFileName,
              "<?xml version=\"1.0\"?>\n<root><input_setting>"
              "<input_block><name>system</name><key><id>IUK_SYS_ESCAPE</id><key_1>IK_ESCAPE</key_1></key>"
              "</input_block>"
              "<input_block><name>naval</name>"
              "<key><id>IUK_WEAPON_LAUNCH_TORPEDO</id><key_1>IK_T</key_1></key>"
              "<key><id>IUK_WEAPON_RELOAD</id><key_1>IK_R</key_1><shortcut>IK_LCONTROL</shortcut></key>"
              "</input_block>"
              "<input_block><name>empty</name></input_block>"
              "</input_setting></root>\n");
    const InputSettings settings((dir.str() + "/").c_str());
    RefPtr<HelpDlg> help = HelpDlg::create(&settings);
    ASSERT_EQ(help->commandGroups().GetSize(), 2u) << "the system block is left out";
    // Two keys plus three header rows for each of two blocks make 8. The naval block takes rows 0
    // to 4, with its name in row 1 and its keys in rows 3 and 4; the empty block takes rows 5 to
    // 7, with its name in row 6.
    EXPECT_EQ(HelpDlg::rowCount(help->commandGroups()), 2u + 3u * 2u);
    EXPECT_EQ(help->getCommandTable()->getRowCount(), 8u);
    EXPECT_EQ(std::string(help->cellText(1, 0).c_str()), "Boat") << "the block's name, translated";
    EXPECT_EQ(std::string(help->cellText(3, 1).c_str()), "T");
    // The shortcut element of the file arrives as the modifier of the key's text.
    EXPECT_EQ(std::string(help->cellText(4, 1).c_str()), "Ctrl + R");
    EXPECT_EQ(std::string(help->cellText(6, 0).c_str()), "empty") << "an empty block keeps its header rows";
    // A fill that appended without clearing would give 16 rows here.
    help->fillCommandTable();
    EXPECT_EQ(help->getCommandTable()->getRowCount(), 8u) << "a refill keeps the rows";
    EXPECT_EQ(std::string(help->cellText(3, 1).c_str()), "T");
}

// Runs the same table over the real settings file and looks for bindings by their text, not by
// row, so keys can be added or moved without breaking the test.
TEST_F(DialogsTest, TheHelpWindowListsTheShippedBindings)
{
    std::string root = std::getenv("KORVANE_TEST_DATA");
    // Cuts the path at its last "/tests/": /src/tests/data becomes /src, the folder that holds
    // gamedata.
    root.erase(root.rfind("/tests/"));
    testsupport::TempDir dir;
    dir.write(InputSettings::kFileName, testsupport::readFile(root + "/gamedata/" + InputSettings::kFileName));
    const InputSettings settings((dir.str() + "/").c_str());
    RefPtr<HelpDlg> help = HelpDlg::create(&settings);
    std::vector<std::string> keys;
    // Gathers the second column of the whole table, header rows included, since the searches below
    // do not care where a text stands.
    for (uint32_t row = 0; row < help->getCommandTable()->getRowCount(); ++row)
        keys.emplace_back(help->cellText(row, 1).c_str());
    for (const char* pszKeys : {"W or Up Arrow", "S or Down Arrow", "A or Left Arrow", "D or Right Arrow"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), pszKeys), keys.end()) << pszKeys;
    // rfind with position 0 can match only at the start, so this is a prefix test: the torpedo's
    // key must be T with some alternative, and which one is left open.
    const bool torpedo = std::any_of(keys.begin(), keys.end(), [](const std::string& k) { return k.rfind("T or ", 0) == 0; });
    EXPECT_TRUE(torpedo) << "the torpedo's T";
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "Escape"), keys.end()) << "the system block is left out";
}

// Closes the window once by the toggle and once by the screen's reset, checking the input flag
// after both, and then tries the paging keys.
TEST_F(DialogsTest, TheHelpWindowHoldsTheDialogInputFlagWhileOpenAndPagesOnRelease)
{
    HelpDlg& help = m_screen->getHelpDlg();
    ASSERT_FALSE(help.visibleFlag());
    m_screen->toggleHelp();
    EXPECT_TRUE(help.visibleFlag());
    EXPECT_TRUE(m_input->IsDialogInputDisabled());
    m_screen->toggleHelp();
    EXPECT_FALSE(help.visibleFlag());
    EXPECT_FALSE(m_input->IsDialogInputDisabled()) << "closing by the toggle gives the keys back";
    // Opened again so that the reset has an open window to close.
    m_screen->toggleHelp();
    m_screen->reset();
    EXPECT_FALSE(help.visibleFlag());
    EXPECT_FALSE(m_input->IsDialogInputDisabled()) << "so does the screen's reset";

    Gui::VScrollBar& bar = *help.getHelpList()->getVScrollBar();
    // The range and a middle value are set by hand to leave room both ways; at either end of the
    // range one of the two keys could not move the bar.
    bar.setRange(0.0f, 100.0f);
    bar.setValue(50.0f);
    help.sendKeyPress(HelpDlg::kKeyPageDown);
    EXPECT_FLOAT_EQ(bar.getValue(), 50.0f) << "a press does nothing";
    // The release goes to the list here and to the table further down, not to the window: a key
    // released on a child must still page the window's one scroll bar. The window is hidden by
    // now, which does not stop it.
    help.getHelpList()->sendKeyRelease(HelpDlg::kKeyPageDown);
    const float down = bar.getValue();
    EXPECT_GT(down, 50.0f);
    help.getCommandTable()->sendKeyRelease(HelpDlg::kKeyPageUp);
    EXPECT_LT(bar.getValue(), down);
}

// Compares the whole text, blank lines included, for a known briefing, for an unknown one and for
// a client without mission statistics.
TEST_F(DialogsTest, TheLogbookShowsTheBriefingAndEachTaskWithItsState)
{
    m_client.SetBriefing("torpedo_run", "Torpedo run", {"Sink the transport.", "Mind the gulls."});
    // The number is the task's state: 0 reads as not completed, and 7 as completed.
    m_client.SetTasks({{"Sink the transport", 0.0f}, {"Keep the boat afloat", 7.0f}});
    m_screen->refreshObjectives("torpedo_run");
    EXPECT_EQ(std::string(Logbook().getTitle()->getText().c_str()), "Logbook");
    // The heading brings two line breaks of its own. The briefing's last line already ends in one,
    // which makes three here, while the secret mission's text below ends in none and shows just
    // two.
    EXPECT_EQ(LogbookText(), "Torpedo run\n\nSink the transport.\nMind the gulls.\n"
                             "\n\nMission tasks:\n--------------------\n\n"
                             "1. Sink the transport\nTask is not completed\n\n"
                             "2. Keep the boat afloat\nTask completed\n\n");

    // With no tasks the heading stays and a fixed sentence takes the list's place.
    m_client.SetTasks({});
    Logbook().loadBriefing("unknown");
    EXPECT_EQ(LogbookText(), "Secret mission: no description\n\nMission tasks:\n--------------------\n\n"
                             "Mission tasks are classified");
    // Having no statistics differs from having no tasks: the heading goes as well, and the
    // briefing part already loaded is kept.
    m_client.stats.reset();
    Logbook().refreshTasks();
    EXPECT_EQ(LogbookText(), "Secret mission: no description") << "no mission, no heading";
}

// A refresh that yields the same text must not rebuild the item, or the reader would lose the
// place scrolled to.
TEST_F(DialogsTest, ARefreshWithTheSameTasksKeepsTheLabelAndTheScroll)
{
    m_client.SetTasks({{"Sink the transport", 0.0f}});
    Logbook().loadBriefing("torpedo_run");
    ASSERT_EQ(Logbook().textItems().size(), 1u);
    // The address is kept to tell a label that was left alone from a new one with equal text.
    const Gui::Label* pLabel = Logbook().textItems()[0].label.Get();
    Gui::VScrollBar& bar = *Logbook().getTextList()->getVScrollBar();
    bar.setRange(0.0f, 50.0f);
    bar.setValue(20.0f);
    Logbook().refreshTasks();
    EXPECT_EQ(Logbook().textItems()[0].label.Get(), pLabel);
    EXPECT_FLOAT_EQ(bar.getValue(), 20.0f);
    // Going from 0 to 3 turns "not completed" into "completed", so the text differs and the item
    // has to be replaced.
    m_client.SetTasks({{"Sink the transport", 3.0f}});
    Logbook().refreshTasks();
    EXPECT_NE(Logbook().textItems()[0].label.Get(), pLabel) << "a changed text is a new item";
}

// Tries the toggle where it must be refused, then checks that an open logbook suspends the tactic
// camera's input and that closing it resumes it.
TEST_F(DialogsTest, TheLogbookOpensOnlyOnTheIngameScreenOutsideNetworkGamesAndGivesTheCameraBack)
{
    CCamera camera(1);
    auto* pTactic = new CCameraPolicy_Tactic(0.0f);
    camera.PushPolicy(pTactic, 0.0f);
    m_pRoot->SetCamera(&camera);
    // The frame is bound again after the root gets its camera, so code that goes through the
    // current frame finds this one.
    CurrentFrame().Bind(*m_pRoot);

    m_client.network = true;
    m_screen->toggleObjectives();
    EXPECT_FALSE(Logbook().visibleFlag()) << "not in a network game";
    m_client.network = false;
    m_dialogs.shown = screenstest::DialogsFramework::kPause;
    m_screen->toggleObjectives();
    EXPECT_FALSE(Logbook().visibleFlag()) << "not over another screen";
    // Scrolling a logbook that is not open must leave its position alone.
    const float before = Logbook().scrollValue();
    m_screen->scrollObjectives(10.0f);
    EXPECT_FLOAT_EQ(Logbook().scrollValue(), before);
    m_dialogs.shown = screenstest::DialogsFramework::kIngame;

    m_screen->toggleObjectives();
    EXPECT_TRUE(m_screen->isObjectivesVisible());
    EXPECT_TRUE(pTactic->m_bInputSuspended) << "the GUI has the camera's input";
    EXPECT_TRUE(m_cursor->visibleFlag());
    EXPECT_TRUE(m_cursor->getVisibilityRequest()) << "the pointer is asked to stay, in any view";
    m_screen->toggleObjectives();
    EXPECT_FALSE(Logbook().visibleFlag());
    EXPECT_FALSE(pTactic->m_bInputSuspended);
    EXPECT_FALSE(m_cursor->visibleFlag());
    EXPECT_FALSE(m_cursor->getVisibilityRequest());

    // Hidden by the screen's reset rather than by the toggle.
    m_screen->toggleObjectives();
    m_screen->reset();
    EXPECT_FALSE(Logbook().visibleFlag());
    EXPECT_FALSE(pTactic->m_bInputSuspended) << "a hide by any path gives the camera back";

    // The camera is a local of this test. The root lets go of it and the frame is bound again
    // before it is destroyed, so neither keeps a pointer to it.
    m_pRoot->SetCamera(nullptr);
    CurrentFrame().Bind(*m_pRoot);
}

// A long briefing wraps within the logbook's list, left of its scroll bar:
// no line runs past the frame's edges or under the bar.
TEST_F(DialogsTest, TheLogbooksTextLiesWithinItsListLeftOfTheScrollBar)
{
    m_client.SetBriefing("torpedo_run", "Torpedo run",
                         {"Sink the transport with a torpedo from your boat before it reaches the harbour, and keep "
                          "your boat afloat while you do it.",
                          "Mind the gulls."});
    m_client.SetTasks({{"Sink the transport", 0.0f}});
    m_screen->refreshObjectives("torpedo_run");
    Logbook().toggle();
    // One frame runs between opening the logbook and reading the rectangles, which are measured as
    // they stand after it.
    Frame(0.02f, 0.02f);
    ASSERT_EQ(Logbook().textItems().size(), 1u);
    const Gui::Rect list = Logbook().getTextList()->globalRect();
    const Gui::Rect bar = Logbook().getTextList()->getVScrollBar()->globalRect();
    const Gui::Rect text = Logbook().textItems()[0].label->globalRect();
    EXPECT_GE(text.left, list.left - 1e-4f);
    // The limit is the bar's left edge and not the list's right edge, because the bar lies inside
    // the list and would cover the ends of the lines.
    EXPECT_LE(text.right, bar.left + 1e-4f);
}

} // namespace
