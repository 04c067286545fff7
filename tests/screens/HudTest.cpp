// The HUD context: the view switch and the binocular view, the weapon
// button search, the screen switch under its pause policies and the message
// log.
#include "ScreenFixture.h"

#include "gui/Box.h"
#include "gui/Image.h"
#include "gui/ToggleButton.h"
#include "naval/CNavalObject.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/StaticPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The framework as the switch sees it: which screen is up (-1 the in-game
// screen, else the kind of dialog screen shown) and its teardown signal.
class SwitchingFramework : public screenstest::TestFrameworkSide {
public:
    // The values are the kinds that SwitchIngameScreen() takes, so shown can be compared with them
    // directly. The in-game screen lies outside them at -1. Kind 5 has no constant, since it
    // returns to the game and opens no screen.
    static constexpr int kIngame = -1;
    static constexpr int kPause = 0;
    static constexpr int kExit = 4;
    static constexpr int kHelp = 6;
    static constexpr int kOptions = 7;

    bool isIngameScreenCurrent() const override { return shown == kIngame; }
    void returnToIngameScreen() override
    {
        ++returns;
        shown = kIngame;
    }
    // Like the other show methods it only records the screen, so a test reads the switch's
    // decision from shown without any dialog being built.
    void showPauseDialog() override { shown = kPause; }
    bool hasDebriefing() const override { return debriefing; }
    // The kind is stored unchanged, so results 1, 2 and 3 can be told apart in shown.
    void showDebriefing(int kind) override { shown = kind; }
    void showHelpScreen() override { shown = kHelp; }
    void showOptionsScreen() override { shown = kOptions; }
    void showExitScreen() override { shown = kExit; }
    bool isHelpOrPauseMenuVisible() const override { return shown == kPause || shown == kHelp; }
    void closeRespawnScreen() override { ++respawnCloses; }
    // The signal is handed out by address, so this object has to stay alive for as long as that
    // pointer is used.
    sigc::signal<void()>* missionTeardownSignal() override { return &teardown; }

    int shown = kIngame;
    // True by default, so results have a screen to go to; a test clears it to see what happens
    // without one.
    bool debriefing = true;
    int respawnCloses = 0;
    sigc::signal<void()> teardown;
};

class PauseClient : public Gui::ScreensHost::Client {
public:
    // Takes effect at once, so isPaused() already gives the new state when the switch returns.
    // Tests also write the flag directly to stand for a pause that did not come through the
    // switch.
    void requestPause(bool pause) override { paused = pause; }
    bool isPaused() const override { return paused; }
    bool isNetworkGame() const override { return network; }

    bool paused = false;
    bool network = false;
};

class HudTest : public screenstest::ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        // A screen of its own, made while this framework is registered, so
        // its context hears this framework's teardown.
        m_switching.screen = nullptr;
        Gui::ScreensHost::setFramework(&m_switching);
        Gui::ScreensHost::setClient(&m_client);
        // Replaces the screen that the base fixture made. Context() and View() read m_screen, so
        // from here on they refer to the new one.
        m_screen = Gui::IngameScreen::create();
        m_switching.screen = m_screen.Get();
        m_pHud3p = Gui::Hud3p::create(nullptr);
        // Only the third-person HUD is attached. The first-person view is therefore checked
        // through the mode and through this HUD leaving the screen.
        Context().setHuds(nullptr, m_pHud3p.Get());
        // The log is static and shared by all contexts, so lines from an earlier test would
        // otherwise still be in it. TearDown() clears it again for the same reason.
        Gui::Hud::clearMessageLog();
    }
    void TearDown() override
    {
        Gui::Hud::clearMessageLog();
        Gui::ScreensHost::setClient(nullptr);
        m_pHud3p.Reset();
        // The vessels were made with new and the fixture holds that reference. It is given back
        // after the HUD is dropped and before the base fixture takes down its own side.
        for (CNavalObject* pVessel : m_vessels)
            pVessel->Release();
        ScreenFixture::TearDown();
    }

    Gui::Hud& Context() const { return *m_screen->getContext(); }
    Gui::StaticPanel& Panel() const { return *m_pHud3p->getStaticPanel(); }
    const Gui::IngameScreen::BinocularView& View() const { return m_screen->getBinocular(); }
    // The frame has a parent only while the view is open, so its parent serves as the open state.
    bool BinocularOpen() const { return View().frame->parentContainer() != nullptr; }

    // The type decides which binocular frame the vessel gets as a target. The returned pointer is
    // borrowed: m_vessels keeps the reference until TearDown().
    CNavalObject* MakeVessel(uint32_t binocularType)
    {
        auto* pVessel = new CNavalObject();
        pVessel->navalcabin_binoculartype = binocularType;
        m_vessels.push_back(pVessel);
        return pVessel;
    }

    // Six weapon buttons (and the "all weapons" slot 0) in the static
    // panel's row; the listed ones cannot be pressed.
    void MakeWeaponRow(const std::vector<int>& disabled = {})
    {
        Gui::StaticPanel& panel = Panel();
        panel.m_pWeaponRow = Gui::HBox::create();
        // Drops the slots of an earlier call, so a test can build a new row for each case and the
        // indices start at 0 again.
        panel.m_weaponSlots.SetSize(0);
        for (int i = 0; i < Gui::StaticPanel::kWeaponSlotCount; ++i) {
            Gui::StaticPanel::WeaponSlot slot;
            // Each button sits in a cell of its own. The cell is what goes into the row and what
            // the active mark is attached to, so MarkedButton() compares cells and not buttons.
            slot.cell = Gui::TooltipGenCont::create();
            slot.button = Gui::ToggleButton::create();
            slot.cell->addChildAnchored(slot.button.Get(), Gui::_PIVOT::MiddleLeft, 3.0f, false);
            // A listed button stays in the row and only stops being pickable. That differs from a
            // cell taken out of the row, which has its own test.
            for (int d : disabled)
                if (d == i)
                    slot.button->switchPickable(false);
            panel.m_pWeaponRow->packStart(slot.cell.Get(), false, Gui::Box::Shrink, 0.0f, 0.0f);
            panel.m_weaponSlots.Add(slot);
        }
    }
    // Finds the slot whose cell is the parent of the mark. The result is -1 when the mark has no
    // parent or hangs elsewhere, so a wrong place cannot pass for a button.
    int MarkedButton() const
    {
        const Gui::StaticPanel& panel = Panel();
        for (uint32_t i = 0; i < panel.m_weaponSlots.GetSize(); ++i)
            if (View().activeWeaponMark->parentContainer() == panel.m_weaponSlots[i].cell.Get())
                return int(i);
        return -1;
    }

    SwitchingFramework m_switching;
    PauseClient m_client;
    RefPtr<Gui::Hud3p> m_pHud3p;
    std::vector<CNavalObject*> m_vessels;
};

TEST_F(HudTest, TheViewSwitchRemembersTheModeAndRefusesUnknownModes)
{
    Gui::Hud& hud = Context();
    // Starts at -1, which is not a valid mode, so the check below proves that the signal was
    // emitted.
    int emitted = -1;
    Panel().signalModeChanged.connect([&emitted](int32_t mode) { emitted = mode; });
    hud.changeHud(Gui::Hud::kThirdPerson);
    EXPECT_EQ(emitted, Gui::Hud::kThirdPerson);
    EXPECT_EQ(m_pHud3p->parentContainer(), m_screen.Get());
    hud.changeHud(Gui::Hud::kFirstPerson);
    EXPECT_EQ(hud.getMode(), Gui::Hud::kFirstPerson);
    EXPECT_EQ(hud.getPrevMode(), Gui::Hud::kThirdPerson);
    EXPECT_EQ(m_pHud3p->parentContainer(), nullptr) << "the third-person HUD leaves for the first-person view";
    // The values lie on both sides of the valid modes. A refused call must leave the previous mode
    // alone too, not only the current one.
    for (int32_t bad : {-1, 4, 1000, INT32_MIN}) {
        hud.changeHud(bad);
        EXPECT_EQ(hud.getMode(), Gui::Hud::kFirstPerson) << bad;
        EXPECT_EQ(hud.getPrevMode(), Gui::Hud::kThirdPerson) << bad;
    }
}

TEST_F(HudTest, TheTargetsBinocularTypePicksTheFrame)
{
    // No target and type 0 both fall back to kind 1. Types 2 and 5 share the periscope bitmap but
    // keep their own kind, so the bitmap alone does not identify the kind.
    const struct {
        bool withTarget;
        uint32_t type;
        int32_t kind;
        const char* frame;
    } rows[] = {
        {false, 0, 1, "Binocular.Bitmap"},
        {true, 0, 1, "Binocular.Bitmap"},
        {true, 1, 1, "Binocular.Bitmap"},
        {true, 3, 3, "Binocular.BitmapDalnomer"},
        {true, 2, 2, "Binocular.BitmapPeriscope"},
        {true, 5, 5, "Binocular.BitmapPeriscope"},
    };
    for (const auto& row : rows) {
        // Leaves the binocular view before each row, because switching to it while it is open
        // would close it.
        Context().changeHud(Gui::Hud::kThirdPerson);
        CNavalObject* pTarget = row.withTarget ? MakeVessel(row.type) : nullptr;
        Context().changeHud(Gui::Hud::kBinocular, pTarget);
        EXPECT_TRUE(BinocularOpen()) << row.frame;
        EXPECT_EQ(View().kind, row.kind) << row.type;
        EXPECT_EQ(View().frame->getBitmap(), row.frame) << row.type;
        EXPECT_EQ(View().target.Get(), pTarget) << row.type;
        EXPECT_FALSE(View().sliderBox->visibleFlag());
    }
    // Leaving the view also drops its link to the target, not just the frame.
    Context().changeHud(Gui::Hud::kThirdPerson);
    EXPECT_FALSE(BinocularOpen());
    EXPECT_EQ(View().target.Get(), nullptr);
}

TEST_F(HudTest, TheBinocularViewSwitchedToAgainIsClosed)
{
    Context().changeHud(Gui::Hud::kBinocular);
    ASSERT_TRUE(BinocularOpen());
    // The second switch acts as a toggle on the view alone: the frame goes, but the mode stays
    // kBinocular.
    Context().changeHud(Gui::Hud::kBinocular);
    EXPECT_FALSE(BinocularOpen());
    EXPECT_EQ(Context().getMode(), Gui::Hud::kBinocular);
}

TEST_F(HudTest, EnablingTwiceKeepsTheFirstSavedModeAndDisablingTwiceActsOnce)
{
    Gui::Hud& hud = Context();
    hud.changeHud(Gui::Hud::kFirstPerson);
    hud.enableBinocular(nullptr);
    // This vessel would give kind 3, so the kind of 1 found below shows that the call was ignored
    // while the view was open. The saved mode likewise stays the first-person one and does not
    // become kBinocular.
    hud.enableBinocular(MakeVessel(3));
    EXPECT_EQ(View().savedMode, Gui::Hud::kFirstPerson);
    EXPECT_EQ(View().kind, 1) << "the second call did not reopen the view";
    // Returns to the saved mode and then forgets it, so a later disabling has no mode to go back
    // to.
    hud.disableBinocular();
    EXPECT_EQ(hud.getMode(), Gui::Hud::kFirstPerson);
    EXPECT_EQ(View().savedMode, Gui::Hud::kNoSavedMode);
    EXPECT_FALSE(BinocularOpen());
    hud.changeHud(Gui::Hud::kThirdPerson);
    // Entering through changeHud() saves no mode, unlike enableBinocular(), so the disabling that
    // follows leaves the mode as it is.
    hud.changeHud(Gui::Hud::kBinocular);
    hud.disableBinocular();
    EXPECT_EQ(hud.getMode(), Gui::Hud::kBinocular) << "nothing saved: nothing to return to";
}

TEST_F(HudTest, TheBinocularViewBorrowsTheWeaponRowAndGivesItBack)
{
    // The row has to exist before the view opens, because opening moves it from the panel to the
    // screen and looks for a button to mark.
    MakeWeaponRow();
    Context().changeHud(Gui::Hud::kThirdPerson);
    Context().changeHud(Gui::Hud::kBinocular);
    EXPECT_EQ(Panel().m_pWeaponRow->parentContainer(), m_screen.Get());
    EXPECT_EQ(MarkedButton(), 1) << "the first search from no selection keeps button 1";
    EXPECT_EQ(View().weaponIndex, 1);
    // The console is set just before the view closes, as the box that the row is to be handed back
    // to.
    Panel().m_pConsole = Gui::GenericContainer::create();
    Context().changeHud(Gui::Hud::kThirdPerson);
    EXPECT_EQ(Panel().m_pWeaponRow->parentContainer(), Panel().m_pConsole.Get());
    EXPECT_EQ(View().activeWeaponMark->parentContainer(), nullptr);
}

TEST_F(HudTest, WeaponButtonSearch)
{
    // Next and previous wrap between 6 and 1 and pass over slot 0. An unpickable button is skipped
    // in the direction of the search, and keeping a button searches forward, so 3 becomes 4. A
    // number as request names the button to start from, and one out of range, such as 9, becomes
    // 1. If nothing is pickable, the first candidate stands: next from 6 gives 1, previous from 2
    // gives 1, request 3 gives 3.
    const struct {
        std::vector<int> disabled;
        int32_t from;
        int32_t request;
        int32_t expected;
    } rows[] = {
        {{}, 6, Gui::Hud::kNextWeapon, 1},
        {{}, 1, Gui::Hud::kPrevWeapon, 6},
        {{}, 3, Gui::Hud::kKeepWeapon, 3},
        {{}, 9, Gui::Hud::kKeepWeapon, 1},
        {{3}, 3, Gui::Hud::kKeepWeapon, 4},
        {{2, 3}, 1, Gui::Hud::kNextWeapon, 4},
        {{5, 4}, 6, Gui::Hud::kPrevWeapon, 3},
        {{}, 0, 2, 2},
        {{2}, 0, 2, 3},
        {{}, 0, 9, 1},
        {{1, 2, 3, 4, 5, 6}, 6, Gui::Hud::kNextWeapon, 1},
        {{1, 2, 3, 4, 5, 6}, 2, Gui::Hud::kPrevWeapon, 1},
        {{1, 2, 3, 4, 5, 6}, 0, 3, 3},
    };
    for (const auto& row : rows) {
        MakeWeaponRow(row.disabled);
        // Sets the starting selection directly, so each row is independent of where the search
        // before it ended.
        m_screen->binocular().weaponIndex = row.from;
        Context().selectWeaponButton(row.request);
        EXPECT_EQ(View().weaponIndex, row.expected) << "from " << row.from << " request " << row.request;
        // The index and the mark have to agree, also when the chosen button cannot be pressed.
        EXPECT_EQ(MarkedButton(), row.expected) << "from " << row.from << " request " << row.request;
        EXPECT_TRUE(View().activeWeaponMark->visibleFlag());
    }
}

TEST_F(HudTest, ABoxOutOfTheRowIsNotSelectable)
{
    MakeWeaponRow();
    // Slot 2 stays in the list and its button is still pickable. Only the missing parent of its
    // cell makes the search from 1 go on to 3.
    Panel().m_weaponSlots[2].cell->unparent();
    m_screen->binocular().weaponIndex = 1;
    Context().selectWeaponButton(Gui::Hud::kNextWeapon);
    EXPECT_EQ(View().weaponIndex, 3);
}

// One call of SwitchIngameScreen() with the state expected after it. The steps of a case build on
// each other, as the switch remembers the pause state from before a dialog.
struct SwitchStep {
    int kind;
    int policy;
    // The player pauses or resumes the game before the step.
    bool toggleBefore;
    bool pausedAfter;
    int shownAfter;
};

// The starting pause and network state hold for the whole case; the steps then run in order
// without a reset between them.
struct SwitchCase {
    const char* name;
    bool startPaused;
    bool network;
    std::vector<SwitchStep> steps;
};

TEST_F(HudTest, ScreenSwitchPausePolicies)
{
    constexpr int ingame = SwitchingFramework::kIngame;
    constexpr int pause = SwitchingFramework::kPause;
    // Under policy 0 a dialog pauses the game, and kind 5 brings back the pause state from before
    // the dialog. Policy 1 opens a screen without pausing. In the help case the game ran when help
    // opened, so the return ends a pause made meanwhile. Policy 2 on the return leaves the pause
    // on, and policy 3 opens the options with it still on. In the network case no dialog comes up
    // at all.
    const SwitchCase cases[] = {
        {"pause menu and back", false, false, {{0, 0, false, true, pause}, {5, 0, false, false, ingame}}},
        {"paused before stays paused", true, false, {{0, 0, false, true, pause}, {5, 0, false, true, ingame}}},
        {"help undoes a pause made meanwhile",
         false,
         false,
         {{6, 1, false, false, SwitchingFramework::kHelp}, {5, 0, true, false, ingame}}},
        {"options keep the pause",
         false,
         false,
         {{0, 0, false, true, pause}, {5, 2, false, true, ingame}, {7, 3, false, true, SwitchingFramework::kOptions}}},
        {"a debriefing is left only by kind 5",
         false,
         false,
         {{1, 0, false, true, 1}, {0, 0, false, true, 1}, {5, 0, false, false, ingame}}},
        {"an unknown kind shows the pause menu", false, false, {{42, 0, false, true, pause}}},
        {"exit and statistics", false, false, {{4, 1, false, false, SwitchingFramework::kExit}}},
        {"a network game never pauses", false, true, {{0, 0, false, false, ingame}, {6, 1, false, false, ingame}}},
    };
    for (const SwitchCase& c : cases) {
        // All cases share one context and one client, so the pause, the network flag, the shown
        // screen and the mode are set anew for each.
        m_client.paused = c.startPaused;
        m_client.network = c.network;
        m_switching.shown = SwitchingFramework::kIngame;
        Context().changeHud(Gui::Hud::kThirdPerson);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const SwitchStep& step = c.steps[i];
            // Flips the client's flag behind the switch's back, so the switch cannot have noted
            // this pause as its own.
            if (step.toggleBefore)
                m_client.paused = !m_client.paused;
            Gui::SwitchIngameScreen(Context(), step.kind, step.policy);
            EXPECT_EQ(m_client.paused, step.pausedAfter) << c.name << ", step " << i;
            EXPECT_EQ(m_switching.shown, step.shownAfter) << c.name << ", step " << i;
            // The HUD mode follows the screen: kNoHud while a dialog is up, and the third-person
            // mode from before once the game is back. A step that is refused leaves the mode
            // unchanged.
            const int32_t mode = m_switching.shown == ingame ? Gui::Hud::kThirdPerson : Gui::Hud::kNoHud;
            EXPECT_EQ(Context().getMode(), mode) << c.name << ", step " << i;
        }
    }
}

TEST_F(HudTest, AFilmReelLetsOnlyTheStatisticsThrough)
{
    // While the reel runs, the pause menu is refused as a whole, so the game is not paused either,
    // but result kind 3 still opens its screen.
    m_screen->beginReel();
    Gui::SwitchIngameScreen(Context(), 0, 0);
    EXPECT_EQ(m_switching.shown, SwitchingFramework::kIngame);
    EXPECT_FALSE(m_client.paused);
    Gui::SwitchIngameScreen(Context(), 3, 0);
    EXPECT_EQ(m_switching.shown, 3);
}

TEST_F(HudTest, WithoutADebriefingScreenAResultLeavesTheGamePlaying)
{
    m_switching.debriefing = false;
    Context().changeHud(Gui::Hud::kThirdPerson);
    // The loop needs no reset between the kinds, since a refused result changes neither the
    // screen, the pause nor the mode.
    for (int kind : {1, 2, 3}) {
        Gui::SwitchIngameScreen(Context(), kind, 0);
        EXPECT_EQ(m_switching.shown, SwitchingFramework::kIngame) << kind;
        EXPECT_FALSE(m_client.paused) << kind;
        EXPECT_EQ(Context().getMode(), Gui::Hud::kThirdPerson) << kind;
    }
    // The pause menu needs none.
    Gui::SwitchIngameScreen(Context(), 0, 0);
    EXPECT_EQ(m_switching.shown, SwitchingFramework::kPause);
    EXPECT_TRUE(m_client.paused);
}

TEST_F(HudTest, MessageLogKeepsTheNewestHalf)
{
    Gui::Hud& hud = Context();
    // An empty message adds nothing, not even its line break.
    hud.addMessage("");
    EXPECT_TRUE(Gui::Hud::messageLog().IsEmpty());
    // Sets the global frame clock, from which the context takes the time of the last message.
    CurrentFrame().fGameTime = 12.5f;
    hud.addMessage("first");
    hud.addMessage("second");
    // The newest message comes first, and each one is followed by a line break and a space, the
    // last one too.
    EXPECT_EQ(Gui::Hud::messageLog(), "second\n first\n ");
    EXPECT_FLOAT_EQ(hud.m_fLastMessageTime, 12.5f);

    Gui::Hud::clearMessageLog();
    std::string old;
    // Builds the expected text beside the log. The loop ends with the first line that brings the
    // text to the limit.
    while (old.size() < Gui::Hud::kMessageLogLimit) {
        const std::string line = "line " + std::to_string(old.size());
        hud.addMessage(line.c_str());
        old = line + "\n " + old;
    }
    // The line that reaches the limit is kept whole. The cut comes only with the next message,
    // which finds the log already full.
    ASSERT_GE(Gui::Hud::messageLog().GetLength(), Gui::Hud::kMessageLogLimit);
    const std::string before(Gui::Hud::messageLog().View());
    hud.addMessage("newest");
    // The cut is by characters and not by lines: the front half, which holds the newest text, is
    // kept and may end in the middle of a line. Of 1001 characters the first 500 would stay.
    EXPECT_EQ(std::string(Gui::Hud::messageLog().View()), "newest\n " + before.substr(0, before.size() / 2));

    // Lines keep coming: once the log has room for its longest state its
    // storage stays where it is.
    for (int i = 0; i < 500; ++i)
        hud.addMessage("a line of the steady state");
    // Both the address and the capacity are compared later, because a reallocation could move the
    // text without changing the capacity.
    const char* pStorage = Gui::Hud::messageLog().c_str();
    const uint32_t capacity = Gui::Hud::messageLog().GetCapacity();
    for (int i = 0; i < 2000; ++i)
        hud.addMessage("a line of the steady state");
    EXPECT_EQ(Gui::Hud::messageLog().GetCapacity(), capacity);
    EXPECT_EQ(Gui::Hud::messageLog().c_str(), pStorage);
    // Each line adds 28 characters, 26 of text and 2 of separator. A log just under the limit can
    // therefore pass it by at most 27, which is within the 64 allowed.
    EXPECT_LE(Gui::Hud::messageLog().GetLength(), Gui::Hud::kMessageLogLimit + 64);
}

TEST_F(HudTest, AMissionTeardownEmptiesTheLog)
{
    Context().addMessage("kept until the mission goes");
    // The context follows the signal because the screen was created while this framework was
    // registered.
    m_switching.teardown.emit();
    EXPECT_TRUE(Gui::Hud::messageLog().IsEmpty());
}

TEST_F(HudTest, RepairButtonsToggleOneSelectedVessel)
{
    // Stands in for the source of the selection, so the test sets the selected vessels and the
    // band flag directly.
    struct Selection : Gui::StaticPanel::Selection {
        const std::vector<CNavalObject*>& selectedVessels() const override { return vessels; }
        bool isBandSelectionShown() const override { return band; }
        std::vector<CNavalObject*> vessels;
        bool band = false;
    } selection;
    Panel().setSelection(&selection);
    CNavalObject* pOne = MakeVessel(0);
    CNavalObject* pTwo = MakeVessel(0);
    // A copy taken before any press, so it stays the reference while the vessel's own settings
    // change.
    const NavalRepairSettings spread = pOne->GetRepairSettings();

    selection.vessels = {pOne, pTwo};
    Panel().pressRepair(Gui::StaticPanel::kRepairEngine);
    EXPECT_EQ(pOne->GetRepairShare(2), spread[2]) << "two vessels: nothing";
    selection.vessels = {pOne};
    selection.band = true;
    Panel().pressRepair(Gui::StaticPanel::kRepairEngine);
    EXPECT_EQ(pOne->GetRepairShare(2), spread[2]) << "a band selection: nothing";
    selection.band = false;

    // Pairs each button with the index of its share, and the two do not run in the same order:
    // engine is 2, fire 1, hull 0.
    const struct {
        int32_t kind;
        int share;
    } kinds[] = {{Gui::StaticPanel::kRepairEngine, 2}, {Gui::StaticPanel::kRepairFire, 1},
                 {Gui::StaticPanel::kRepairHull, 0}};
    for (const auto& k : kinds) {
        // The first press raises the chosen share to 0.6, and the second restores the value it had
        // in the even spread.
        Panel().pressRepair(k.kind);
        EXPECT_FLOAT_EQ(pOne->GetRepairShare(k.share), 0.6f) << k.kind;
        Panel().pressRepair(k.kind);
        EXPECT_FLOAT_EQ(pOne->GetRepairShare(k.share), spread[k.share]) << "pressed again: spread, " << k.kind;
    }
    Panel().pressRepair(7);
    EXPECT_FLOAT_EQ(pOne->GetRepairShare(0), spread[0]);

    // Outside the third-person view the scripts' buttons act on the
    // context's vessel.
    Context().setupContext(pTwo);
    // The selection still holds pOne, so the change on pTwo shows that the context's own vessel
    // was used.
    Context().pressRepair(Gui::StaticPanel::kRepairFire);
    EXPECT_FLOAT_EQ(pTwo->GetRepairShare(1), 0.6f);
    // The selection is a local object, so the panel must let go of it before the test returns.
    Panel().setSelection(nullptr);
}

TEST_F(HudTest, ContextLinksAndTheirTests)
{
    Gui::Hud& hud = Context();
    CNavalObject* pVessel = MakeVessel(0);
    EXPECT_FALSE(hud.isLookAtNavalContext());
    hud.setupTacticContext(pVessel);
    EXPECT_TRUE(hud.isLookAtNavalContext());
    // Without a vessel the call ends the look-at state but keeps the naval link. Only
    // setupFreeContext() drops the link.
    hud.setupContext();
    EXPECT_FALSE(hud.isLookAtNavalContext());
    EXPECT_EQ(hud.m_naval.Get(), pVessel);
    hud.setupFreeContext();
    EXPECT_EQ(hud.m_naval.Get(), nullptr);
    // With a vessel the same method sets the link and the look-at state together, and neither the
    // cabin nor the weapon test becomes true.
    hud.setupContext(pVessel);
    EXPECT_TRUE(hud.isLookAtNavalContext());
    EXPECT_FALSE(hud.isCabinContext());
    EXPECT_FALSE(hud.isWeaponContext());
}

} // namespace
