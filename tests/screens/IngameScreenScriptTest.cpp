// Scripts reach the in-game screen through "_hud": hint messages through the
// HUD object, text messages by handles that hold only an id, so that a
// message the screen has deleted leaves its handle inert.
#include "ScreenFixture.h"

#include "gui/Image.h"
#include "gui/Label.h"
#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud.h"
#include "screens/Hud1pScript.h"
#include "screens/Hud3p.h"
#include "screens/StaticPanel.h"
#include "screens/IngameScreenScript.h"
#include "screens/IngameScriptScreens.h"
#include "screens/ReelScreen.h"
#include "screens/TextMessage.h"

#include "PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

using scripttest::RunIn;

class IngameScreenScriptTest : public screenstest::ScreenFixture {
protected:
    static void SetUpTestSuite()
    {
        AddPythonModule("_hud", &RegisterIngameScreenScript);
        // The first-person HUD's methods join the "Hud" class, as in the game.
        AddPythonModule("_hud", &RegisterHud1pScript);
        scripttest::StartPython();
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        ScriptScreens::Set(&m_scriptScreens);
        m_ns = scripttest::ScriptNamespace();
        RunIn(m_ns, "import _hud, _common\n");
    }
    void TearDown() override
    {
        ScriptScreens::Set(nullptr);
        m_ns = boost::python::object();
        ScreenFixture::TearDown();
    }

    Gui::IngameScriptScreens m_scriptScreens;
    boost::python::object m_ns;
};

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
    ASSERT_EQ(m_screen->messages().size(), 2u);
    Run(1.2f, 0.1f);
    ASSERT_EQ(m_screen->messages().size(), 1u) << "the system message ran out and was deleted";
    // Its handle, and every other after clearing all, finds nothing.
    RunIn(m_ns, "sys.setText('back')\nsys.setStyle(style)\nsys.setPosition(_common.float2(1, 2), False)\n"
                "sys.release()\n");
    EXPECT_EQ(m_screen->messages().size(), 1u);
    m_screen->clearAllMessages(true);
    RunIn(m_ns, "kept.setColor(0xFF00FF00)\nkept.setFont('Text')\nkept.release()\n"
                "_hud.clearAllMessages()\n");
    EXPECT_TRUE(m_screen->messages().empty());
    EXPECT_EQ(m_screen->getNumChilds(), 5u) << "no label came back";
}

TEST_F(IngameScreenScriptTest, TheHudShowsAndChangesHintsAndQueuesSubtitles)
{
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
    ASSERT_EQ(m_screen->timedMessages().size(), 1u);
    const Gui::Label& label = *m_screen->timedMessages()[0].label;
    EXPECT_STREQ(label.getText().c_str(), "changed");
    EXPECT_EQ(label.getColor(), 0xFFFFFFFFu) << "changeMessage's own default colour";
    EXPECT_FLOAT_EQ(label.position().x, 7.0f);
    EXPECT_STREQ(label.getStyle().c_str(), "Menu.MainBar.Hints");
    ASSERT_EQ(m_screen->getReelScreen().queue().size(), 1u);
    EXPECT_STREQ(m_screen->getReelScreen().queue().front().text.c_str(), "line");
}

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
    void SetVelocity(const float3& v) { m_velocity = v; }
};

// The in-game screen is the current one.
class CurrentScreenSide : public screenstest::TestFrameworkSide {
public:
    bool isIngameScreenCurrent() const override { return true; }
};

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
    pBoat->SetVelocity({6.0f, 0.0f, 8.0f});
    m_pRoot->AttachChild(pBoat);
    Gui::GroupManager& manager = panel.m_pGroupsPanel->manager();
    manager.setUnits({pBoat});
    Gui::GroupManager::Units selection{pBoat};
    manager.selectRequested(selection);
    ASSERT_EQ(manager.getSelection().size(), 1u);

    context.m_nMode = Gui::Hud::kThirdPerson;
    RunIn(m_ns, "_hud.getHud().update()\n");
    EXPECT_EQ(panel.m_pNavalPanel->getSprite(), panel.m_pNavalPanelFull);
    // 10 world units a second in the map's unit.
    EXPECT_EQ(std::string(panel.m_labels[0]->getText().c_str()), "36");

    // The first-person view leaves the panel alone.
    manager.clear(true);
    context.m_nMode = Gui::Hud::kFirstPerson;
    RunIn(m_ns, "_hud.getHud().update()\n");
    EXPECT_EQ(panel.m_pNavalPanel->getSprite(), panel.m_pNavalPanelFull);
    Gui::ScreensHost::setFramework(&m_framework);
    pBoat->Release();
}

} // namespace
