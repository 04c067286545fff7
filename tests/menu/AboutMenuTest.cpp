// The credits page as the main menu's "About" opens it, on the game's own
// skin and credits page, with the frame clock set by the test: the text
// stands a second, then moves 4 units a second, pauses after the reader
// pulls it back, and at its end goes back to the main menu with the old
// television switched off; BACK and Escape leave it too.
#include "menu/CAboutMenu.h"
#include "menu/MainMenu2.h"
#include "menu/MenuMusic.h"

#include "TitlePagesFixture.h"

#include "LogCapture.h"

#include "config/FrameValues.h"
#include "config/StartParameters.h"
#include "gui/Button.h"
#include "gui/HtmlPanel.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/ScrollBar.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"
#include "view/CCamera.h"
#include "view/CameraPostEffects.h"
#include "view/PostEffect.h"
#include "view/PostEffectQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Gui::CAboutMenu;
using Gui::MainMenu2;

class AboutMenu : public titlepages::TitlePages {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TitlePages::SetUp());
        CurrentFrame().fGameTime = 100.0f;
        CurrentFrame().fStep = 0.1f;
        Fw().showMainMenu();
        m_pMenu = dynamic_cast<MainMenu2*>(Fw().getRoot());
        ASSERT_NE(m_pMenu, nullptr);
    }
    void TearDown() override
    {
        CurrentFrame().Unbind();
        TitlePages::TearDown();
    }
    // Opens the page the player's way.
    CAboutMenu& Open()
    {
        Click(*m_pMenu->button(3));
        auto* pAbout = dynamic_cast<CAboutMenu*>(Fw().getRoot());
        EXPECT_NE(pAbout, nullptr) << "the About button opens the credits";
        return *pAbout;
    }
    static Gui::ScrollBar& Bar(const CAboutMenu& about) { return *about.creditsList()->getVScrollBar(); }
    // One drawn frame at a game time.
    void FrameAt(float time)
    {
        CurrentFrame().fGameTime = time;
        Fw().render();
    }
    // The credits' panel in the list's one entry, or null.
    static Gui::HtmlPanel* Panel(const CAboutMenu& about)
    {
        Gui::GenericContainer* pEntry = about.creditsList()->getEntryCont(0);
        if (!pEntry)
            return nullptr;
        for (uint32_t i = 0; i < pEntry->getNumChilds(); ++i)
            if (auto* pPanel = dynamic_cast<Gui::HtmlPanel*>(pEntry->getChild(i)))
                return pPanel;
        return nullptr;
    }

    MainMenu2* m_pMenu = nullptr;
};

TEST_F(AboutMenu, TheAboutButtonOpensTheCreditsAsOneTallPanelAtItsTop)
{
    CAboutMenu& about = Open();
    EXPECT_TRUE(Fw().m_bSceneUnderGui) << "the scene shows behind the credits";
    EXPECT_FALSE(m_link.mainMenuShown);
    EXPECT_STREQ(about.titleLabel()->getText().c_str(), "CREDITS");
    ASSERT_EQ(about.creditsList()->getEntriesCount(), 1u);
    Gui::HtmlPanel* pPanel = Panel(about);
    ASSERT_NE(pPanel, nullptr);
    EXPECT_NEAR(pPanel->size().x, 0.97f * about.creditsList()->size().x, 1e-3f);
    EXPECT_GT(pPanel->size().y, about.creditsList()->size().y) << "taller than the list: it scrolls";
    bool credited = false;
    for (uint32_t i = 0; i < pPanel->getNumChilds(); ++i)
        if (auto* pLabel = dynamic_cast<Gui::Label*>(pPanel->getChild(i)))
            credited = credited || std::string(pLabel->getText().c_str()) == "Game design";
    EXPECT_TRUE(credited) << "the locale's credits page";
    EXPECT_FLOAT_EQ(Bar(about).getValue(), Bar(about).getRangeMin());
    EXPECT_GT(Bar(about).getRangeMax(), 10.0f);
    EXPECT_FALSE(Bar(about).visibleFlag()) << "no scroll bars";
    const Gui::Rect list = about.creditsList()->globalRect();
    EXPECT_NEAR(list.width(), 95.0f, 1e-3f);
    EXPECT_NEAR(list.height(), 85.5f, 1e-3f);
    const Gui::Rect back = about.backButton()->globalRect();
    EXPECT_NEAR(back.left + back.right, 100.0f, 1e-3f) << "BACK is centred";
    EXPECT_NEAR(back.top, 91.75f, 1e-3f);
}

TEST_F(AboutMenu, BackAndEscapeReturnToTheMainMenuAndEscapeElsewhereIsNotTheCredits)
{
    buttontest::ClickSounds sounds;
    for (const bool bEscape : {false, true}) {
        CAboutMenu& about = Open();
        sounds.samples.clear();
        if (bEscape)
            Type(27);
        else
            Click(*about.backButton());
        EXPECT_EQ(Fw().getRoot(), m_pMenu) << bEscape;
        EXPECT_TRUE(m_link.mainMenuShown) << bEscape;
        EXPECT_EQ(sounds.samples, std::vector<int>{CAboutMenu::kClickDown}) << "BACK's click, " << bEscape;
        EXPECT_FALSE(m_pMenu->isExitBoxOpen()) << "the same Escape is not the main menu's";
    }
    // On the main menu Escape is the main menu's alone.
    Type(27);
    EXPECT_EQ(Fw().getRoot(), m_pMenu);
    EXPECT_TRUE(m_pMenu->isExitBoxOpen());
}

TEST_F(AboutMenu, TheTextRestsASecondThenMovesFourUnitsASecond)
{
    CAboutMenu& about = Open();
    const struct {
        float time;
        float value;
    } frames[] = {{100.0f, 0.0f}, {100.5f, 0.0f}, {101.0f, 0.0f}, {101.1f, 0.4f}, {101.2f, 0.8f}, {103.0f, 1.2f}};
    for (const auto& f : frames) {
        FrameAt(f.time);
        EXPECT_NEAR(Bar(about).getValue(), f.value, 1e-4f) << f.time;
    }
}

// A pull-back pauses the text until half a second after the last one; a
// push forward does not.
TEST_F(AboutMenu, PullingTheTextBackPausesItHalfASecond)
{
    CAboutMenu& about = Open();
    Gui::ScrollBar& bar = Bar(about);
    FrameAt(102.0f);
    bar.setValue(10.0f);
    FrameAt(102.1f);
    EXPECT_NEAR(bar.getValue(), 10.4f, 1e-4f) << "forward: moves on";
    bar.setValue(5.0f);
    FrameAt(102.2f);
    EXPECT_NEAR(bar.getValue(), 5.0f, 1e-4f) << "pulled back: stands";
    bar.setValue(4.0f);
    FrameAt(102.5f);
    FrameAt(102.9f);
    EXPECT_NEAR(bar.getValue(), 4.0f, 1e-4f) << "the second pull-back starts the rest again";
    FrameAt(103.1f);
    EXPECT_NEAR(bar.getValue(), 4.4f, 1e-4f);
}

// Where the text stood when the reader left is no pull-back on the next
// visit: the opening rest stands in full.
TEST_F(AboutMenu, ASecondVisitStartsAtTheTopAndRestsAFullSecond)
{
    CAboutMenu& about = Open();
    Bar(about).setValue(20.0f);
    FrameAt(101.0f);
    Click(*about.backButton());
    CurrentFrame().fGameTime = 110.0f;
    ASSERT_EQ(&Open(), &about);
    EXPECT_FLOAT_EQ(Bar(about).getValue(), Bar(about).getRangeMin());
    EXPECT_FLOAT_EQ(about.resumeTime(), 111.0f);
    FrameAt(110.6f);
    EXPECT_FLOAT_EQ(Bar(about).getValue(), Bar(about).getRangeMin());
    FrameAt(110.9f);
    EXPECT_FLOAT_EQ(Bar(about).getValue(), Bar(about).getRangeMin());
    FrameAt(111.1f);
    EXPECT_NEAR(Bar(about).getValue(), 0.4f, 1e-4f);
}

// At the end of the text the page goes back once, with the camera's old
// television switched off, and leaves the text at its top.
TEST_F(AboutMenu, AtTheEndItReturnsOnceWithTheOldTelevisionOff)
{
    PostEffectQueue::Register();
    auto pCamera = std::make_unique<CCamera>(1);
    pCamera->EnablePostEffects(true);
    auto* pQueue = dynamic_cast<PostEffectQueue*>(pCamera->GetPostEffects());
    ASSERT_NE(pQueue, nullptr);
    PostProcessing::PostEffect* pOldTv = pQueue->AddEffect(CAboutMenu::kPostEffect, 1.0f);
    ASSERT_NE(pOldTv, nullptr) << "the game ships the effect";
    pOldTv->SetEnabled(true);
    CurrentFrame().pCamera = pCamera.get();

    CAboutMenu& about = Open();
    int shown = 0;
    m_link.onShown = [&shown] { ++shown; };
    Gui::ScrollBar& bar = Bar(about);
    bar.setValue(bar.getRangeMax() - 0.5f);
    FrameAt(101.5f);
    EXPECT_EQ(Fw().getRoot(), &about) << "not yet at the end";
    FrameAt(101.6f);
    EXPECT_EQ(Fw().getRoot(), m_pMenu);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(pOldTv->IsEnabled());
    EXPECT_FLOAT_EQ(bar.getValue(), bar.getRangeMin());
    FrameAt(101.7f);
    FrameAt(105.0f);
    EXPECT_EQ(shown, 1) << "once";

    CurrentFrame().pCamera = nullptr;
    pCamera.reset();
    CameraPostEffects::SetMaker(nullptr);
}

// The credits' music starts unless the victory or defeat theme plays.
TEST_F(AboutMenu, TheCreditsThemeStartsUnlessAnEndThemePlays)
{
    for (const char* pszBefore : {Gui::MenuMusic::kMainTheme, Gui::MenuMusic::kVictoryTheme}) {
        SoundEngine engine;
        engine.SetDeviceReadyForTest(true);
        engine.PlayMusic(pszBefore, true, 0.0f);
        static_cast<C3DSound*>(engine.GetMusic())->UpdateFree();
        Open();
        const bool bVictory = std::string(pszBefore) == Gui::MenuMusic::kVictoryTheme;
        EXPECT_STREQ(engine.GetMusic()->GetSampleName().c_str(),
                     bVictory ? Gui::MenuMusic::kVictoryTheme : Gui::MenuMusic::kCreditsTheme);
        Fw().showMainMenu();
    }
}

// A credits page that cannot be read leaves the list as it was; the rest and
// the scrolling go on as usual.
TEST_F(AboutMenu, AnUnreadablePageKeepsTheListAndTheScrolling)
{
    CAboutMenu& about = Open();
    const Gui::HtmlPanel* pFirst = Panel(about);
    ASSERT_NE(pFirst, nullptr);
    Click(*about.backButton());
    testsupport::LogCapture log;
    m_params.locale = "zz";
    CurrentFrame().fGameTime = 200.0f;
    ASSERT_EQ(&Open(), &about);
    EXPECT_EQ(Panel(about), pFirst);
    EXPECT_FLOAT_EQ(about.resumeTime(), 201.0f);
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged = logged || line.find("Can't read the credits page") != std::string::npos;
    EXPECT_TRUE(logged);
    FrameAt(201.1f);
    EXPECT_NEAR(Bar(about).getValue(), 0.4f, 1e-4f);
}

} // namespace
