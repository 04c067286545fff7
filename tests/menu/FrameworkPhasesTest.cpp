// The framework's loading phases and in-game dialogs on the real graphics
// API: the first load compiles the shaders and later ones do not, a key held
// when a load ends does not start the mission, the yes/no box goes back to
// the pause dialog on NO and its YES answers the question, and the way back
// to the menus loads their holder mission only when another one runs.
#include "menu/ClientLink.h"
#include "menu/Framework.h"
#include "menu/LoadingScreen.h"
#include "menu/MenuMusic.h"

#include "GuiDeviceFixture.h"
#include "LogCapture.h"

#include "config/Forum.h"
#include "config/InputSystem.h"
#include "config/StartParameters.h"
#include "core/ObjectIdCounter.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/LogDump.h"
#include "gui/LogIface.h"
#include "gui/Skin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Keyboard codes of the input system.
constexpr int32_t kSpace = 0x39, kA = 0x1E, kD = 0x20;

// The game client's side as a test sees it.
class RecordingLink : public Gui::ClientLink {
public:
    int32_t missionKind() const override { return kind; }
    void loadNextFrame(const StringA& sName) override { asked.push_back(std::string("load ") + sName.c_str()); }
    void restartMission() override { asked.push_back("restart"); }
    void clearKeyQueues() override { asked.push_back("clear keys"); }
    void setGuiStep(int32_t nState) override { guiSteps.push_back(nState); }
    void setMainMenuShown(bool bShown) override { mainMenuShown = bShown; }
    void resumeCameraControl() override { ++cameraResumes; }

    int32_t kind = kNoMission;
    std::vector<std::string> asked;
    std::vector<int32_t> guiSteps;
    bool mainMenuShown = true;
    int cameraResumes = 0;
};

class FrameworkPhases : public guitest::GuiDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        Gui::Skin::release();
        // The built start.ini names the holder missions "menu" and "empty".
        LoadStartParameters(m_params);
        m_block.m_dwChannel = ObjectIdCounter::Next();
        m_block.m_dwDeviceMask = INPUT_DEVICE_KEYBOARD | INPUT_DEVICE_MOUSE_BUTTONS;
        m_input.AddBlock(&m_block);
        // The loader thread draws nothing here: the phases are under test.
        Gui::LoadingScreen::setPass([] {});
        Gui::Framework::setClientLink(&m_link);
    }
    void TearDown() override
    {
        Gui::Framework::destroy();
        Gui::Framework::setClientLink(nullptr);
        Gui::LoadingScreen::setPass(nullptr);
        m_input.RemoveBlock(&m_block);
        m_forum.Clear();
        ResetStartParameters();
        GuiDeviceFixture::TearDown();
    }
    static Gui::Framework& Fw() { return Gui::Framework::getInstance(); }

    // A key as the input system posts it to the blocks.
    void Key(int32_t code, bool down) { m_input.PostKey(0, code, down ? 1 : 0, INPUT_DEVICE_KEYBOARD); }

    // A left click at the middle of a widget, as the client's input step
    // delivers it.
    void Click(const Gui::Widget& widget)
    {
        const Gui::Rect rect = widget.globalRect();
        Fw().getCursor()->setPosition({(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f});
        Fw().onLButtonPress();
        Fw().onLButtonRelease();
    }
    // The dialog each modal layer holds: over the darkened background of
    // the container that the layer centres.
    static std::vector<Gui::Widget*> Dialogs()
    {
        std::vector<Gui::Widget*> shown;
        for (const RefPtr<Gui::GenericContainer>& layer : Fw().modalLayers()) {
            auto* pFade = layer->getNumChilds() ? dynamic_cast<Gui::Container*>(layer->getChild(0)) : nullptr;
            shown.push_back(pFade && pFade->getNumChilds() > 1 ? pFade->getChild(1) : nullptr);
        }
        return shown;
    }

    INITIAL_PARAMS m_params;
    Forum m_forum;
    InputSystem m_input;
    INPUT_BLOCK m_block;
    RecordingLink m_link;
};

TEST_F(FrameworkPhases, OnlyTheFirstLoadOfTheProcessCompilesTheShaders)
{
    // One case of its suite: the first load of this process is the one here.
    testsupport::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        Fw().initialize(StringA());
        EXPECT_TRUE(Gui::LoadingScreen::IsLoadingScreenThreadRunning());
        EXPECT_EQ(Fw().getRoot(), Fw().getLoadingScreen());
        Fw().closeLoadingScreen(false);
        EXPECT_FALSE(Gui::LoadingScreen::IsLoadingScreenThreadRunning());
        EXPECT_EQ(Fw().getRoot(), nullptr);
    }
    int compiling = 0, preloaded = 0, initializing = 0, complete = 0;
    for (const std::string& line : log.Lines()) {
        compiling += line.find("Compiling shaders...") != std::string::npos;
        preloaded += line.find("Preloaded ") != std::string::npos;
        initializing += line.find("Initializing GUI...") != std::string::npos;
        complete += line.find("Gui initialization complete") != std::string::npos;
    }
    EXPECT_EQ(compiling, 1);
    EXPECT_EQ(preloaded, 1) << "the effects are preloaded once";
    EXPECT_EQ(initializing, 3);
    EXPECT_EQ(complete, 3);
}

// What the client is told around a load: its GUI step stops while the
// loader thread draws and starts again after; no page is the main menu (an
// empty page is not the missing main menu); only the full in-game set-up
// gives the camera back to the player.
TEST_F(FrameworkPhases, TheClientIsToldOfTheGuiStepTheMainMenuAndTheCamera)
{
    Fw().initialize(StringA());
    EXPECT_EQ(m_link.guiSteps, std::vector<int32_t>{0});
    Fw().closeLoadingScreen(false);
    EXPECT_EQ(m_link.guiSteps, (std::vector<int32_t>{0, 2}));
    EXPECT_FALSE(m_link.mainMenuShown);
    Fw().setupIngameScreen(StringA("named"));
    EXPECT_EQ(m_link.cameraResumes, 0);
    Fw().setupIngameScreen();
    EXPECT_EQ(m_link.cameraResumes, 1);
}

// The other cases, in a process of their own (the shaders' first
// compilation is left to the case above).
class LoadingPhases : public FrameworkPhases {};

TEST_F(LoadingPhases, AKeyHeldWhenTheLoadEndsDoesNotStartTheMission)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, bool>> duringLoad; // keys pressed or let go while loading
        // The keys that come while the prompt waits, one list per window event.
        std::vector<std::vector<std::pair<int32_t, bool>>> events;
        bool closing; // the program closes at the last event
        size_t waits;
    };
    const Case cases[] = {
        {"held, let go, pressed again", {{kSpace, true}}, {{{kSpace, false}}, {{kSpace, true}}}, false, 2},
        {"two held, another key pressed", {{kSpace, true}, {kA, true}}, {{{kD, true}}}, false, 1},
        {"nothing held", {}, {{{kA, true}}}, false, 1},
        {"a press let go while loading", {{kA, true}, {kA, false}}, {{}, {{kA, true}}}, false, 2},
        {"the window closes", {{kSpace, true}}, {{}}, true, 1},
    };
    for (const Case& c : cases) {
        m_link.asked.clear();
        Fw().initialize(StringA());
        for (const auto& [code, down] : c.duringLoad)
            Key(code, down);
        size_t waits = 0;
        bool promptShown = true;
        Fw().setEventWait([&] {
            promptShown = promptShown && Fw().getLoadingScreen()->isPromptShown();
            if (waits >= c.events.size()) {
                ADD_FAILURE() << c.name << ": waits past its last event";
                return false;
            }
            for (const auto& [code, down] : c.events[waits])
                Key(code, down);
            ++waits;
            return !(c.closing && waits == c.events.size());
        });
        Fw().closeLoadingScreen(true);
        EXPECT_EQ(waits, c.waits) << c.name;
        EXPECT_TRUE(promptShown) << c.name << ": the prompt shows while it waits";
        EXPECT_FALSE(Fw().getLoadingScreen()->isPromptShown()) << c.name;
        EXPECT_FALSE(Gui::LoadingScreen::IsLoadingScreenThreadRunning()) << c.name;
        EXPECT_EQ(m_link.asked, std::vector<std::string>{"clear keys"}) << c.name;
        EXPECT_EQ(Fw().getRoot(), nullptr) << c.name;
        EXPECT_FALSE(Fw().getCursor()->visibleFlag()) << c.name;
        Fw().setEventWait(nullptr);
    }
}

// The GUI's start gives the console its pages: a producer's handle made
// before has nowhere to write, one made after writes to its page, and the
// debug layer holding the console starts hidden.
TEST_F(LoadingPhases, TheGuiStartGivesTheConsoleItsPages)
{
    EXPECT_EQ(Gui::LogIface::create(StringA("python stdout"))->page(), nullptr);
    Fw().initialize(StringA());
    Fw().closeLoadingScreen(false);
    ASSERT_NE(Fw().getDebugLayer(), nullptr);
    EXPECT_FALSE(Fw().getDebugLayer()->visibleFlag());
    RefPtr<Gui::LogIface> handle = Gui::LogIface::create(StringA("python stdout"));
    ASSERT_NE(handle->page(), nullptr);
    handle->write(StringA("a"));
    handle->write(StringA("b"));
    EXPECT_STREQ(handle->page()->text().c_str(), "ab");
}

TEST_F(LoadingPhases, NoGoesBackToThePauseDialogAndYesAnswersTheQuestion)
{
    Fw().initialize(StringA());
    Fw().closeLoadingScreen(false);
    int quits = 0;
    Fw().signalQuit.connect([&quits] { ++quits; });
    // The in-game screens' pause dialog, as they will give it.
    RefPtr<Gui::GenericContainer> pause = Gui::GenericContainer::create();
    pause->setSizeRequest(40.0f, 40.0f);
    Fw().setPauseDialog(pause.Get());
    m_link.kind = 0;
    m_link.asked.clear();

    Fw().showPauseDialog();
    EXPECT_EQ(Dialogs(), std::vector<Gui::Widget*>{pause.Get()});
    EXPECT_EQ(Fw().getRoot(), nullptr) << "the dialog is the only page drawn";
    EXPECT_FALSE(Fw().m_bSceneUnderGui);

    const struct {
        void (Gui::Framework::*ask)();
        const char* question;
        std::vector<std::string> asked; // of the client by YES
        int quits;
    } questions[] = {
        {&Gui::Framework::askRestartMission, "Restart mission?", {"restart"}, 0},
        {&Gui::Framework::askLeaveMission, "Leave mission?", {"load empty"}, 0},
        {&Gui::Framework::askExit, "Exit?", {}, 1},
    };
    for (const auto& q : questions) {
        (Fw().*q.ask)();
        Gui::Widget* pBox = Dialogs().empty() ? nullptr : Dialogs().back();
        ASSERT_NE(pBox, nullptr) << q.question;
        EXPECT_EQ(Dialogs().size(), 1u) << q.question << ": the box takes the pause dialog's place";
        EXPECT_FALSE(pause->visibleFlag()) << q.question;
        auto* pBoxContainer = static_cast<Gui::GenericContainer*>(pBox);
        // Its buttons are the third and fourth children of the box.
        Gui::Widget* pYes = pBoxContainer->getChild(3);
        Gui::Widget* pNo = pBoxContainer->getChild(4);
        ASSERT_NE(pNo, nullptr);

        Click(*pNo);
        EXPECT_EQ(Dialogs(), std::vector<Gui::Widget*>{pause.Get()}) << q.question << ": NO";
        EXPECT_TRUE(pause->visibleFlag()) << q.question;
        EXPECT_FALSE(pBox->visibleFlag()) << q.question;
        EXPECT_TRUE(m_link.asked.empty()) << q.question;

        (Fw().*q.ask)();
        m_link.asked.clear();
        Click(*pYes);
        EXPECT_FALSE(pBox->visibleFlag()) << q.question << ": YES";
        EXPECT_EQ(m_link.asked, q.asked) << q.question;
        EXPECT_EQ(quits, q.quits) << q.question;
        m_link.asked.clear();
        if (!pause->visibleFlag())
            Fw().showPauseDialog();
    }
}

TEST_F(LoadingPhases, TheWayBackToTheMenusLoadsTheirHolderUnlessItRuns)
{
    const struct {
        int32_t kind;
        std::vector<std::string> toMenu, toCampaign;
    } cases[] = {
        {Gui::ClientLink::kNoMission, {}, {}},
        {Gui::ClientLink::kMenuHolder, {}, {"load empty"}},
        {Gui::ClientLink::kCampaignHolder, {"load menu"}, {}},
        {0, {"load menu"}, {"load empty"}},
        {7, {"load menu"}, {"load empty"}},
    };
    for (const auto& c : cases) {
        m_link.kind = c.kind;
        m_link.asked.clear();
        Fw().setupMainMenu();
        EXPECT_EQ(m_link.asked, c.toMenu) << c.kind;
        m_link.asked.clear();
        Fw().returnToCampaign();
        EXPECT_EQ(m_link.asked, c.toCampaign) << c.kind;
    }
}

// A loading phase a script opens ends at the next frame the main thread
// draws, the loading screen staying the page; one the program opens for a
// load goes on until the program closes it.
TEST_F(FrameworkPhases, AScriptsLoadingPhaseEndsAtTheNextFrame)
{
    Fw().initialize(StringA());
    Fw().closeLoadingScreen(false);
    Fw().setupLoadingScreenForScript();
    ASSERT_TRUE(Gui::LoadingScreen::IsLoadingScreenThreadRunning());
    EXPECT_TRUE(Fw().isScriptLoadingPhase());
    Fw().endScriptLoadingPhase();
    EXPECT_FALSE(Gui::LoadingScreen::IsLoadingScreenThreadRunning());
    EXPECT_FALSE(Fw().isScriptLoadingPhase());
    EXPECT_EQ(Fw().getRoot(), Fw().getLoadingScreen()) << "the page stays";
    Fw().render();

    Fw().initialize(StringA());
    Fw().endScriptLoadingPhase();
    EXPECT_TRUE(Gui::LoadingScreen::IsLoadingScreenThreadRunning()) << "the program's own phase";
    Fw().closeLoadingScreen(false);
    EXPECT_FALSE(Gui::LoadingScreen::IsLoadingScreenThreadRunning());
}

} // namespace
