// Scripts reach the in-game screen through "_hud": hint messages through the
// HUD object, text messages by handles that hold only an id, so that a
// message the screen has deleted leaves its handle inert.
// The HUD object's context forms and the view they pick, the refresh of the
// first-person panels from the vessel, timed messages, the statistics and
// the getters that find nothing.
#include "ScreenFixture.h"

#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "naval/CNavalCabin.h"
#include "naval/CNavalObject.h"
#include "screens/ExitMission.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud.h"
#include "screens/Hud1p.h"
#include "screens/Hud1pScript.h"
#include "screens/Hud1pUpdate.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreenScript.h"
#include "screens/IngameScriptScreens.h"
#include "screens/MessagesPanel.h"
#include "screens/ReelScreen.h"
#include "screens/StaticPanel.h"
#include "screens/TextMessage.h"
#include "screens/WeaponPanel.h"
#include "script/PythonWrapperMap.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CWeaponObject.h"
#include "world/CRootObject.h"

#include "AllocationCounter.h"
#include "PythonTestSupport.h"

#include <boost/python.hpp>

#include <gtest/gtest.h>
#include <string>

namespace {

using scripttest::RunIn;

// Runs short Python scripts against a live in-game screen and then reads the outcome from the C++
// objects. The script modules are registered before the interpreter starts, each test gets a fresh
// namespace, and a script finds the screen through the framework set in Gui::ScreensHost, so a
// test changes what scripts see by swapping that framework. The second fixture further down works
// the same way but installs its own framework and client, whose fields stand in for the state of
// the game. Pointers handed to global holders aim at fixture members or locals, so they have to be
// taken back before those go.
class IngameScreenScriptTest : public screenstest::ScreenFixture {
protected:
    static void SetUpTestSuite()
    {
        // Registration comes before StartPython, so that the import in SetUp finds the module in
        // the running interpreter.
        AddPythonModule("_hud", &RegisterIngameScreenScript);
        // The first-person HUD's methods join the "Hud" class, as in the game.
        AddPythonModule("_hud", &RegisterHud1pScript);
        scripttest::StartPython();
    }
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function. The macro makes this
        // one return as well, so nothing below runs on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        ScriptScreens::Set(&m_scriptScreens);
        m_ns = scripttest::ScriptNamespace();
        RunIn(m_ns, "import _hud, _common\n");
    }
    void TearDown() override
    {
        // The holder has the address of a fixture member, so it is emptied while that member still
        // exists.
        ScriptScreens::Set(nullptr);
        // Dropping the namespace lets go of the handles and wrappers the script left in it before
        // the base fixture takes the screen down.
        m_ns = boost::python::object();
        ScreenFixture::TearDown();
    }

    Gui::IngameScriptScreens m_scriptScreens;
    boost::python::object m_ns;
};

// Walks a handle through three ways of losing its message: released by the script, run out of
// time, and cleared from C++. After each one the script keeps calling the handle, and the message
// count shows that nothing was revived.
TEST_F(IngameScreenScriptTest, HandlesOfDeletedMessagesDoNothing)
{
    RunIn(m_ns, "style = _hud.TextMessageStyle()\n"
                "style.time = 1.0\n"
                "style.font = 'Menu.MainBar.Hints'\n"
                "style.position.x = 20\n"
                "assert style.position.x == 20, 'the position refers into the style'\n"
                "sys = _hud.createSysMessage('system', style)\n"
                "kept = _hud.createMessage('kept')\n"
                "gone = _hud.createMessage('gone')\n"
                "gone.release()\n"
                "for call in (lambda: gone.setText('back'), lambda: gone.setTime(3), gone.clear, gone.release):\n"
                "    call()\n");
    // Three messages were created and "gone" was released, which leaves the system message and
    // "kept".
    ASSERT_EQ(m_screen->messages().size(), 2u);
    // The steps add up to 1.2 seconds, past the style's time of 1.0. "kept" was created without
    // that style and stays.
    Run(1.2f, 0.1f);
    ASSERT_EQ(m_screen->messages().size(), 1u) << "the system message ran out and was deleted";
    // Its handle, and every other after clearing all, finds nothing.
    RunIn(m_ns, "sys.setText('back')\nsys.setStyle(style)\nsys.setPosition(_common.float2(1, 2), False)\n"
                "sys.release()\n");
    EXPECT_EQ(m_screen->messages().size(), 1u);
    // This removes "kept", the last message, so the script below works with a handle that has just
    // gone stale.
    m_screen->clearAllMessages(true);
    RunIn(m_ns, "kept.setColor(0xFF00FF00)\nkept.setFont('Text')\nkept.release()\n"
                "_hud.clearAllMessages()\n");
    EXPECT_TRUE(m_screen->messages().empty());
    // A stale handle that added its label to the screen again would raise this count even if the
    // message list stayed empty.
    EXPECT_EQ(m_screen->getNumChilds(), 5u) << "no label came back";
}

TEST_F(IngameScreenScriptTest, TheHudShowsAndChangesHintsAndQueuesSubtitles)
{
    // The sixth argument of the second showMessage is the request to clear the others, so "hint"
    // is gone by the time its id is changed and that call has no effect. The two calls with NaN
    // have to raise ValueError instead of passing the value on.
    RunIn(m_ns, "hud = _hud.getHud()\n"
                "first = hud.showMessage('hint')\n"
                "second = hud.showMessage('corner', False, _common.float2(5, 6), 0.0, False, True, 0xFF00FF00)\n"
                "assert second > first\n"
                "hud.changeMessage(second, 'changed', position=_common.float2(7, 8), centred=False)\n"
                "hud.changeMessage(first, 'gone')\n"
                "hud.queueSubtitle('line', 1.0, 2.0)\n"
                "assert raises(ValueError, lambda: hud.queueSubtitle('nan', float('nan'), 1.0))\n"
                "assert raises(ValueError, lambda: hud.showMessage('nan', True, _common.float2(float('nan'), 0)))\n"
                "assert hud.getHudType() == 0 and not hud.isBinocular()\n");
    // One message is left: the second cleared the first, and the refused NaN message was not
    // added.
    ASSERT_EQ(m_screen->timedMessages().size(), 1u);
    const Gui::Label& label = *m_screen->timedMessages()[0].label;
    EXPECT_STREQ(label.getText().c_str(), "changed");
    // The message was shown in green, 0xFF00FF00, and the change named no colour. A change
    // therefore does not keep the old colour but falls back to its default.
    EXPECT_EQ(label.getColor(), 0xFFFFFFFFu) << "changeMessage's own default colour";
    EXPECT_FLOAT_EQ(label.position().x, 7.0f);
    // The message was shown with False as its second argument, which gives the LogoTitle style.
    // The change left that argument out, so the style moved to its default as well.
    EXPECT_STREQ(label.getStyle().c_str(), "Menu.MainBar.Hints");
    // The refused subtitle must not be in the queue, so the count is checked before the front is
    // read.
    ASSERT_EQ(m_screen->getReelScreen().queue().size(), 1u);
    EXPECT_STREQ(m_screen->getReelScreen().queue().front().text.c_str(), "line");
}

// These calls live in "_common", not in "_hud", yet they have to reach the same screen. Both the
// running flag and the reel's expanding state are checked, since they are kept by two different
// objects.
TEST_F(IngameScreenScriptTest, TheCommonReelCallsRunTheScreensReel)
{
    RunIn(m_ns, "_common._beginReel()\n");
    EXPECT_TRUE(m_screen->isReelRunning());
    EXPECT_TRUE(m_screen->getReelScreen().expanding());
    RunIn(m_ns, "_common._endReel()\n");
    EXPECT_FALSE(m_screen->isReelRunning());
    EXPECT_FALSE(m_screen->getReelScreen().expanding());
}

TEST_F(IngameScreenScriptTest, WithoutAnIngameScreenTheCallsFindNothing)
{
    // Without a framework the host has no screen to give to scripts. m_screen itself is still
    // alive, so the checks below can prove that no call reached it by another way.
    Gui::ScreensHost::setFramework(nullptr);
    RunIn(m_ns, "assert _hud.getHud() is None\n"
                "assert _hud.createMessage('x') is None\n"
                "_hud.clearAllMessages()\n"
                "_common._beginReel()\n_common._endReel()\n");
    EXPECT_TRUE(m_screen->messages().empty());
    EXPECT_FALSE(m_screen->isReelRunning());
}

// A vessel moving at a speed the test sets.
class MovingVessel : public CNavalObject {
public:
    // Writes the inherited field directly, so the vessel has a speed without any step of its
    // movement being run.
    void SetVelocity(const float3& v) { m_velocity = v; }
};

// The in-game screen is the current one.
class CurrentScreenSide : public screenstest::TestFrameworkSide {
public:
    // hud.update() does its work only while the host reports the in-game screen as current.
    bool isIngameScreenCurrent() const override { return true; }
};

// Follows a vessel from the scene through the group manager's selection to the static panel.
// hud.update() is what carries the selection to the panel, and it does so in the third-person mode
// but not in the first-person one.
TEST_F(IngameScreenScriptTest, TheHudUpdateInTheTacticalViewShowsTheSelectionOnThePanel)
{
    CurrentScreenSide side;
    side.screen = m_screen.Get();
    Gui::ScreensHost::setFramework(&side);
    Gui::Hud& context = *m_screen->getContext();
    Gui::StaticPanel& panel = *context.m_pHud3p->getStaticPanel();
    auto* pBoat = new MovingVessel();
    pBoat->SetName("boat");
    pBoat->SetRelation(RELATION_FRIEND);
    pBoat->SetHP(100.0f, 100.0f);
    // The length of (6, 0, 8) is exactly 10, since 36 + 64 = 100. The speed label below shows that
    // times 3.6, which is 36.
    pBoat->SetVelocity({6.0f, 0.0f, 8.0f});
    // Inside the frame's logic the root takes the vessel at once: only a
    // vessel in the scene is a unit the player may select.
    CurrentFrame().bInLogic = true;
    m_pRoot->AttachChild(pBoat);
    CurrentFrame().bInLogic = false;
    Gui::GroupManager& manager = panel.m_pGroupsPanel->manager();
    // The manager is given its units first, then asked to select one of them.
    manager.setUnits({pBoat});
    Gui::GroupManager::Units selection{pBoat};
    manager.selectRequested(selection);
    // Stops here if the selection was refused, because the panel checks below would then fail for
    // a reason that has nothing to do with the update.
    ASSERT_EQ(manager.getSelection().size(), 1u);

    // Sets the field alone, without changeHud, so that update() is the one call between this line
    // and the checks.
    context.m_nMode = Gui::Hud::kThirdPerson;
    RunIn(m_ns, "_hud.getHud().update()\n");
    EXPECT_EQ(panel.m_pNavalPanel->getSprite(), panel.m_pNavalPanelFull);
    // 10 world units a second in the map's unit.
    EXPECT_EQ(std::string(panel.m_labels[0]->getText().c_str()), "36");

    // The first-person view leaves the panel alone.
    manager.clear(true);
    // The selection has just been emptied. If the panel still shows the full sprite after
    // update(), the first-person mode did not refresh it.
    context.m_nMode = Gui::Hud::kFirstPerson;
    RunIn(m_ns, "_hud.getHud().update()\n");
    EXPECT_EQ(panel.m_pNavalPanel->getSprite(), panel.m_pNavalPanelFull);
    // "side" is a local object, so the host has to be pointed back at the fixture's framework
    // before this function returns.
    Gui::ScreensHost::setFramework(&m_framework);
    // Gives up the reference held since the vessel was created with new.
    pBoat->Release();
}

namespace bp = boost::python;
using Gui::Hud;
using Gui::WeaponPanel;

// The framework with the in-game screen current unless told otherwise and
// its statistics table.
class CurrentFramework : public screenstest::TestFrameworkSide {
public:
    bool isIngameScreenCurrent() const override { return current; }
    bool hasDebriefing() const override { return true; }
    Gui::ExitMission* debriefing() const override { return exit.Get(); }
    // Records the kind instead of opening a screen, so a test can read which one a script call
    // asked for.
    void showDebriefing(int kind) override { shown = kind; }
    void showExitScreen() override { shown = 4; }

    bool current = true;
    // -1 means that no screen was asked for yet. A debriefing is stored under the kind passed in,
    // and the exit screen as 4.
    int shown = -1;
    RefPtr<Gui::ExitMission> exit;
};

// Hands the fields back on each query, so a test can change the mission time or the network flag
// between two script calls and the next call sees the new value.
class FiguresClient : public Gui::ScreensHost::Client {
public:
    Gui::ScreensHost::MissionFigures missionFigures() const override { return figures; }
    bool isNetworkGame() const override { return network; }

    Gui::ScreensHost::MissionFigures figures;
    bool network = false;
};

// Keeps one framework and one client per test and publishes the test's vessels and weapons to the
// script by name. Whatever goes through Keep is referenced from two sides, the script namespace
// and m_objects, and TearDown undoes them in that order.
class HudScriptTest : public screenstest::ScreenFixture {
protected:
    static void SetUpTestSuite()
    {
        AddPythonModule("_hud", &RegisterIngameScreenScript);
        scripttest::StartPython();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        m_current.screen = m_screen.Get();
        m_current.exit = Gui::ExitMission::create();
        Gui::ScreensHost::setFramework(&m_current);
        Gui::ScreensHost::setClient(&m_client);
        m_ns = scripttest::ScriptNamespace();
        // Has to come last: getHud() returns None unless the framework holding the screen is
        // already set.
        RunIn(m_ns, "import _hud, _common\nhud = _hud.getHud()\n");
    }
    void TearDown() override
    {
        // The namespace's own helpers refer back to it: emptied, it lets the
        // objects' script wrappers go.
        m_ns.attr("clear")();
        m_ns = bp::object();
        Gui::ScreensHost::setClient(nullptr);
        m_current.exit.Reset();
        // The stations go before the vessel that owns them.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->Release();
        ScreenFixture::TearDown();
    }

    Hud& Context() const { return *m_screen->getContext(); }
    Gui::Hud1p& First() const { return *Context().m_pHud1p; }
    // Publishes the object under the given script name and takes over the reference from its
    // creation, which TearDown releases. Releases run in reverse order of the calls, so a vessel
    // must be kept before the stations built on it.
    template <class T>
    T* Keep(T* pObject, const char* pszName)
    {
        m_objects.push_back(pObject);
        m_ns[pszName] = GetPythonWrapper(pObject);
        return pObject;
    }
    // The vessel starts undamaged, with 1 of 1 hit points. A binocular type other than 0 makes a
    // cabin context open in the binocular view.
    CNavalObject* Vessel(const char* pszName, uint32_t binocularType = 0)
    {
        auto* pVessel = Keep(new CNavalObject(), pszName);
        pVessel->navalcabin_binoculartype = binocularType;
        pVessel->SetHP(1.0f, 1.0f);
        return pVessel;
    }
    // Index 0 is the engine, 1 the fire and 2 the hull, as the indicator test uses them.
    uint32_t Indicator(int32_t i) const { return First().getMessagesPanel()->getStatusIcon(i)->getColor(); }
    // A negative start time marks an icon that is not blinking.
    bool Blinking(int32_t i) const { return First().getMessagesPanel()->getBlinkStart(i) >= 0.0f; }

    CurrentFramework m_current;
    FiguresClient m_client;
    bp::object m_ns;
    std::vector<CAbstract3DObject*> m_objects;
};

// Each row runs a setup script and compares both weapon panels, the mode and the focus. The two
// cabin rows share one cabin, built on "boat", whose binocular type is 0. Only the vessel set up
// before it differs, so the view follows that vessel and not the cabin's owner.
TEST_F(HudScriptTest, EachContextFormPicksItsPanelsAndView)
{
    CNavalObject* pBoat = Vessel("boat");
    Vessel("spyglassBoat", 1);
    auto* pLight = Keep(new CWeaponObject(CWeaponObject::TYPEID_LIGHT_GUN), "light");
    Keep(new CWeaponObject(CWeaponObject::TYPEID_HEAVY_GUN), "heavy");
    auto* pSight = Keep(new CTorpedoSight(pBoat), "sight");
    auto* pCabin = Keep(new CNavalCabin(pBoat), "cabin");
    auto* pSearchlight = Keep(new CSearchlightObject(), "searchlight");
    const struct {
        const char* setup;
        int32_t main, second, mode;
        CAbstract3DObject* view;
    } rows[] = {
        {"hud.setupContext(boat)", WeaponPanel::kNothing, WeaponPanel::kNothing, Hud::kFirstPerson, pBoat},
        {"hud.setupContext(light)", WeaponPanel::kLightGun, WeaponPanel::kNothing, Hud::kFirstPerson, pLight},
        {"hud.setupContext(heavy)", WeaponPanel::kHeavyGun, WeaponPanel::kNothing, Hud::kFirstPerson, nullptr},
        {"hud.setupContext(sight)", WeaponPanel::kTorpedoes, WeaponPanel::kNothing, Hud::kFirstPerson, pSight},
        {"hud.setupContext(boat)\nhud.setupContext(cabin)", WeaponPanel::kSmoke, WeaponPanel::kBombs,
         Hud::kFirstPerson, pCabin},
        {"hud.setupContext(spyglassBoat)\nhud.setupContext(cabin)", WeaponPanel::kSmoke, WeaponPanel::kBombs,
         Hud::kBinocular, pCabin},
        {"hud.setupContext(searchlight)", WeaponPanel::kSearchlight, WeaponPanel::kNothing, Hud::kFirstPerson,
         pSearchlight},
        // None is taken by the searchlight's form: it empties that slot.
        {"hud.setupContext(None)", WeaponPanel::kSearchlight, WeaponPanel::kNothing, Hud::kFirstPerson, nullptr},
    };
    for (const auto& row : rows) {
        // Starting from the third-person mode proves that the mode read afterwards was set by this
        // row and not left by the one before.
        Context().changeHud(Hud::kThirdPerson);
        RunIn(m_ns, std::string(row.setup) + "\nmode = hud.getHudType()\nbinocular = hud.isBinocular()\n");
        EXPECT_EQ(First().getWeaponPanel()->getWeaponKind(), row.main) << row.setup;
        EXPECT_EQ(First().getSecondWeaponPanel()->getWeaponKind(), row.second) << row.setup;
        EXPECT_EQ(bp::extract<int>(m_ns["mode"])(), row.mode) << row.setup;
        EXPECT_EQ(bp::extract<bool>(m_ns["binocular"])(), row.mode == Hud::kBinocular) << row.setup;
        // A null view means the row makes no claim about the focus. That holds for the heavy gun
        // and for None, whose result is checked after the loop.
        if (row.view) {
            EXPECT_EQ(Context().m_focus.Get(), row.view) << row.setup;
        }
    }
    // The last row passed None after a real searchlight had been set, so both the slot and the
    // focus must have been emptied again.
    EXPECT_EQ(Context().m_searchlight.Get(), nullptr);
    EXPECT_EQ(Context().m_focus.Get(), nullptr);

    // The tactical form keeps the mode; the free one lets the vessel go.
    RunIn(m_ns, "hud.changeHud(3)\nhud.setupTacticContext(boat)\nassert hud.getGameModeVal() == 3\n"
                "hud.setupFreeContext()\n");
    EXPECT_EQ(Context().m_naval.Get(), nullptr);
}

TEST_F(HudScriptTest, TheRefreshShowsOnlyTheHudOfTheModeAndOnlyWhileTheScreenIsCurrent)
{
    Vessel("boat");
    Gui::Hud1p& first = First();
    Gui::Hud3p& third = *Context().m_pHud3p;
    // Mode 1 without a view object: both HUDs hidden, nothing else touched.
    RunIn(m_ns, "hud.setupContext(boat)\nhud.changeHud(1)\nhud.setupContext()\n");
    // 42 is a marker. A refresh of the panel from the vessel would write another crew count over
    // it, so finding it later shows that the panel was not touched.
    first.getMessagesPanel()->setCrewCount(42);
    // Both HUDs are shown by hand, so that the update has something to hide.
    first.show();
    third.show();
    RunIn(m_ns, "hud.update()\nassert not hud.isHudVisible()\n");
    EXPECT_FALSE(first.visibleFlag());
    EXPECT_FALSE(third.visibleFlag());
    EXPECT_EQ(std::string(first.getMessagesPanel()->getCrewLabel()->getText().c_str()), "42");

    // The tactical view shows its own HUD and serves no single vessel.
    RunIn(m_ns, "hud.setupTacticContext(boat)\nhud.changeHud(3)\nhud.update()\nassert hud.isHudVisible()\n");
    EXPECT_TRUE(third.visibleFlag());
    EXPECT_EQ(Context().m_naval.Get(), nullptr);

    // Behind another screen the refresh leaves everything as it stands.
    m_current.current = false;
    RunIn(m_ns, "hud.setupContext(boat)\nhud.update()\n");
    // setupContext has already moved the mode to 1, as the next script confirms, but the update
    // did nothing, so the third-person HUD is still visible.
    EXPECT_TRUE(third.visibleFlag());
    // "hideHud" still works there, "changeHud" does not.
    RunIn(m_ns, "hud.changeHud(3)\nassert hud.getHudType() == 1\nhud.hideHud()\nassert hud.getHudType() == 0\n");
}

TEST_F(HudScriptTest, TheIndicatorsFollowTheVesselsCondition)
{
    CNavalObject* pBoat = Vessel("boat");
    // The rows sit on both sides of each border: green from 0.8 upwards, yellow below that, and
    // red from 0.4 downwards. So 0.8 is still green and 0.79 yellow, while 0.41 is yellow and 0.4
    // already red.
    const struct {
        float hull;
        uint32_t colour;
    } rows[] = {{1.0f, 0xFF00FF00u}, {0.8f, 0xFF00FF00u}, {0.79f, 0xFFFFFF00u}, {0.41f, 0xFFFFFF00u},
                {0.4f, 0xFFFF0000u}, {0.0f, 0xFFFF0000u}};
    RunIn(m_ns, "hud.setupContext(boat)\n");
    for (const auto& row : rows) {
        // With a maximum of 1.0 the hit points are the hull ratio itself.
        pBoat->SetHP(row.hull, 1.0f);
        RunIn(m_ns, "hud.update()\n");
        EXPECT_EQ(Indicator(2), row.colour) << row.hull;
        // No machine sections: the engine counts as intact.
        EXPECT_EQ(Indicator(0), 0xFF00FF00u) << row.hull;
        EXPECT_EQ(Indicator(1), 0xFF00FF00u) << "nothing burns";
    }
    // The hull repaired first blinks while it is damaged, until the vessel dies.
    pBoat->SetRepairPriority(Gui::StaticPanel::kRepairHull);
    pBoat->SetHP(0.5f, 1.0f);
    RunIn(m_ns, "hud.update()\n");
    EXPECT_TRUE(Blinking(2));
    // The blinking belongs to the part that is repaired first, so the engine's icon stays steady.
    EXPECT_FALSE(Blinking(0));
    // Only the flag: the sinking's effects are the scene's.
    pBoat->CAbstractInteractiveObject::SetDead(true);
    RunIn(m_ns, "hud.update()\n");
    // The hull still stands at 0.5, which alone would be yellow and blinking. Death overrides the
    // ratio and the repair priority for all three icons.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Indicator(i), 0xFFFF0000u) << i;
        EXPECT_FALSE(Blinking(i)) << i;
    }
    EXPECT_EQ(std::string(First().getMessagesPanel()->getCrewLabel()->getText().c_str()), "0");
}

// Calls RefreshHud from C++ instead of through a script, so that the interpreter's own allocations
// do not enter the count.
TEST_F(HudScriptTest, TheSteadyRefreshAllocatesNothing)
{
    CNavalObject* pBoat = Vessel("boat");
    pBoat->SetHP(0.5f, 1.0f);
    // Half the hull and a repair priority keep the hull icon blinking, so the measured refreshes
    // include that state.
    pBoat->SetRepairPriority(Gui::StaticPanel::kRepairHull);
    RunIn(m_ns, "hud.setupContext(boat)\n");
    // The first refresh runs before the window opens, since it may allocate while the panels take
    // on their first values.
    Gui::RefreshHud(Context());
    testsupport::AllocationWindow window;
    for (int i = 0; i < 8; ++i)
        Gui::RefreshHud(Context());
    EXPECT_EQ(window.Stop(), 0);
    // The tactical view's HUD stays shown from one refresh to the next, and
    // the static panel lays its weapon row out again, asking the focus
    // holder about every cell it takes out.
    sigc::connection focus = Gui::focusQuery().connect([](Gui::Widget*) { return false; });
    RunIn(m_ns, "hud.setupTacticContext(boat)\nhud.changeHud(3)\n");
    // The change of mode needs an uncounted refresh of its own before the second window opens.
    Gui::RefreshHud(Context());
    testsupport::AllocationWindow tactical;
    for (int i = 0; i < 8; ++i)
        Gui::RefreshHud(Context());
    EXPECT_EQ(tactical.Stop(), 0);
    // The handler is connected to a query that outlives this test, so it is taken off again.
    focus.disconnect();
    // Confirms that the second window measured a HUD that was really shown.
    EXPECT_TRUE(Context().m_pHud3p->visibleFlag());
}

TEST_F(HudScriptTest, TheTorpedoSightCountsReloadsOnlyOnceATorpedoIsLoaded)
{
    struct Launcher {
        int32_t loaded, reserve;
        float reload;
    };
    // The reserve is not a sum: 4 and 3 give 3. Progress counts from the first loaded launcher on.
    // With {1, 4, 0.2} and then {0, 3, 0.7} the tally is loaded from the start and ends at 0.7,
    // while {0, 4, 0.0} and then {0, 3, 0.9} never has a torpedo and stays at 0.
    const struct {
        std::vector<Launcher> launchers;
        int32_t count, reserve;
        float progress;
    } rows[] = {
        {{}, 0, 0, 0.0f},
        {{{0, 4, 0.5f}, {0, 3, 0.0f}}, 0, 3, 0.0f},
        {{{0, 4, 0.0f}, {0, 3, 0.9f}}, 0, 3, 0.0f},
        {{{1, 4, 0.2f}, {0, 3, 0.7f}}, 1, 3, 0.7f},
        // A reload seen before the first loaded torpedo is forgotten.
        {{{0, 2, 0.9f}, {1, 2, 0.1f}}, 1, 2, 0.1f},
    };
    for (const auto& row : rows) {
        // The result depends on the launchers already added, so each row needs a fresh tally.
        Gui::TorpedoTally tally;
        for (const Launcher& l : row.launchers)
            tally.add(l.loaded, l.reserve, l.reload);
        EXPECT_EQ(tally.count, row.count);
        EXPECT_EQ(tally.reserve, row.reserve);
        EXPECT_FLOAT_EQ(tally.progress, row.progress);
    }
}

TEST_F(HudScriptTest, TimedMessagesCountTheirIdsAndClearOthersOnRequest)
{
    RunIn(m_ns, "first = hud.showMessage('one')\n"
                "second = hud.showMessage('two', False)\n"
                "assert second == first + 1, (first, second)\n"
                "hud.changeMessage(second + 100, 'nobody')\n");
    // The change to an id nobody holds neither fails nor adds a message.
    ASSERT_EQ(m_screen->timedMessages().size(), 2u);
    EXPECT_STREQ(m_screen->timedMessages()[1].label->getText().c_str(), "two");
    EXPECT_STREQ(m_screen->timedMessages()[1].label->getStyle().c_str(), "Menu.MainBar.LogoTitle");
    // Clearing the others does not restart the ids: the list is emptied, yet the new id is still
    // one more than the last.
    RunIn(m_ns, "third = hud.showMessage('alone', clearOthers=True)\nassert third == second + 1\n");
    ASSERT_EQ(m_screen->timedMessages().size(), 1u);
    EXPECT_STREQ(m_screen->timedMessages()[0].label->getText().c_str(), "alone");

    // A new style: no time, white, not centred.
    RunIn(m_ns, "s = _hud.TextMessageStyle()\n"
                "assert s.time == 0 and s.color == 0xFFFFFFFF and not s.centerAlign and s.font == ''\n"
                "sys = _hud.createSysMessage('stays', s)\n"
                "gone = _hud.createMessage('goes', s)\n"
                "_hud.clearAllMessages()\n"
                "gone.setText('back')\ngone.release()\n");
    // The script's clearAllMessages took the ordinary message and spared the system one, although
    // both had the same style with no time.
    ASSERT_EQ(m_screen->messages().size(), 1u);
    EXPECT_TRUE(m_screen->messages()[0]->releasesOnExpiry()) << "the system message stays";
}

TEST_F(HudScriptTest, TheStatisticsRoundTheMissionTimeHalfToEven)
{
    // The first two rows tell the rounding rules apart. Rounding halves up would turn 12.5 into
    // 13, and cutting the fraction off would turn 13.5 into 13. Half to even gives 12 and 14.
    const struct {
        float seconds;
        const char* shown;
    } rows[] = {{12.5f, "12sec"}, {13.5f, "14sec"}, {12.6f, "13sec"}, {12.4f, "12sec"}};
    for (const auto& row : rows) {
        m_client.figures.missionSeconds = row.seconds;
        RunIn(m_ns, "hud.showStat2()\n");
        // The page is built here from the figures that showStat2 passed on, so it must be called
        // before the text is searched.
        m_current.exit->showTable();
        EXPECT_NE(std::string(m_current.exit->page().c_str()).find(row.shown), std::string::npos) << row.seconds;
        EXPECT_EQ(m_current.shown, 3);
    }
    RunIn(m_ns, "hud.exitScreen()\n");
    EXPECT_EQ(m_current.shown, 4);
    RunIn(m_ns, "hud.victoryScreen(False)\n");
    EXPECT_EQ(m_current.shown, 2);
}

TEST_F(HudScriptTest, ObjectivesStayClosedInANetworkGame)
{
    m_client.network = true;
    RunIn(m_ns, "hud.toggleObjectives()\nassert not hud.objectivesWindowVisible()\n");
    m_client.network = false;
    RunIn(m_ns, "hud.toggleObjectives()\nassert hud.objectivesWindowVisible()\n");
    // The window was opened by the script above. It is reported as not visible now merely because
    // another screen is current.
    m_current.current = false;
    RunIn(m_ns, "assert not hud.objectivesWindowVisible()\n");
}

TEST_F(HudScriptTest, GettersOutOfRangeFindNothingAndTheEnumerationsHaveTheirValues)
{
    // The unit boxes are walked until None, so the test does not depend on how many there are.
    // NextGun and PrevGun are negative, which keeps them apart from gun kinds such as HeavyGun, 3.
    // The scroll calls and the last toggle, made without a vessel in the context, only have to
    // return without an error.
    RunIn(m_ns, "assert hud.getRepairButton(3) is None and hud.getRepairButton(2) is not None\n"
                "assert hud.getButtonsBox(3) is None and hud.getButtonsBox(0) is not None\n"
                "n = 0\n"
                "while hud.getUnitBox(n) is not None:\n    n += 1\n"
                "assert hud.getUnitBox(n) is None\n"
                "assert isinstance(hud.getUserFormationButton(), _hud.ToggleButton) if hasattr(_hud, 'ToggleButton') "
                "else True\n"
                "hud.exitMissionWindowScroll(3.0)\nhud.helpWindowScroll(3.0)\n"
                "assert int(_hud.WeaponType.NextGun) == -1 and int(_hud.WeaponType.PrevGun) == -2\n"
                "assert int(_hud.WeaponType.HeavyGun) == 3\n"
                "assert int(_hud.DifficultyLevel.Hard) == 2\n"
                "assert hud.getDifficultyLevel() in (_hud.DifficultyLevel.Easy, _hud.DifficultyLevel.Normal,"
                " _hud.DifficultyLevel.Hard)\n"
                "hud.toggleWeaponPanelButton(_hud.WeaponType.NextGun)\n");
}

} // namespace
