// The debriefing screen on the real graphics API with the built skin and
// pages: its buttons in their rows, its list with the page, the table the
// scripts fill, what its buttons ask for, and a locale without its pages.
#include "ScreenFixture.h"

#include "GameDataFolder.h"

#include "gui/Button.h"
#include "gui/HtmlPanel.h"
#include "gui/ListContainer.h"
#include "gui/ScrollBar.h"
#include "screens/ExitMission.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gui::ExitMission;

// The client's side: the restarts asked for.
class TestClientSide : public Gui::ScreensHost::Client {
public:
    void restartMission() override { ++restarts; }
    int restarts = 0;
};

class ExitMissionTest : public screenstest::ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        Gui::ScreensHost::setClient(&m_client);
        m_exit = ExitMission::create();
    }
    void TearDown() override
    {
        m_exit.Reset();
        Gui::ScreensHost::setClient(nullptr);
        ScreenFixture::TearDown();
    }
    // A button's top-left corner in the frame's chamber.
    float2 Place(const Gui::Button& button) const
    {
        const float2 corner = m_exit->frame()->topLeftChamberOffset();
        return {button.windowRect().left - corner.x, button.windowRect().top - corner.y};
    }
    // The page in the list's one entry, or null.
    Gui::HtmlPanel* Panel() const
    {
        Gui::GenericContainer* pEntry = m_exit->list()->getEntryCont(0);
        for (uint32_t i = 0; pEntry && i < pEntry->getNumChilds(); ++i)
            if (auto* pPanel = dynamic_cast<Gui::HtmlPanel*>(pEntry->getChild(i)))
                return pPanel;
        return nullptr;
    }
    bool ScrollBarsShown() const { return m_exit->list()->getVScrollBar()->visibleFlag(); }

    TestClientSide m_client;
    RefPtr<ExitMission> m_exit;
};

TEST_F(ExitMissionTest, TheReportsButtonsStandInARowWithOrWithoutContinue)
{
    // Measured by the buttons as they stand, their skin's frame included.
    const float2 button = m_exit->closeButton()->size();
    const float c = (ExitMission::kWidth - button.x) / 2.0f;
    const float y = ExitMission::kHeight - 1.5f * button.y;
    const float d = ExitMission::kButtonOffset;
    m_exit->showReport(true);
    EXPECT_TRUE(m_exit->visibleFlag());
    EXPECT_TRUE(m_exit->isPickable());
    ASSERT_TRUE(m_exit->continueButton()->visibleFlag());
    EXPECT_TRUE(m_exit->replayButton()->visibleFlag());
    EXPECT_NEAR(Place(*m_exit->replayButton()).x, c - d, 1e-3f);
    EXPECT_NEAR(Place(*m_exit->closeButton()).x, c, 1e-3f);
    EXPECT_NEAR(Place(*m_exit->continueButton()).x, c + d, 1e-3f);
    for (const Gui::Button* pButton : {m_exit->replayButton(), m_exit->closeButton(), m_exit->continueButton()}) {
        EXPECT_NEAR(Place(*pButton).y, y, 1e-3f);
        EXPECT_NEAR(pButton->getSizeRequest().x, 21.680f, 1e-3f);
        EXPECT_NEAR(pButton->getSizeRequest().y, 5.583f, 1e-3f);
    }
    m_exit->showReport(false);
    EXPECT_FALSE(m_exit->continueButton()->visibleFlag());
    EXPECT_NEAR(Place(*m_exit->replayButton()).x, c - 0.75f * d, 1e-3f);
    EXPECT_NEAR(Place(*m_exit->closeButton()).x, c + 0.75f * d, 1e-3f);
    // Without a profile's record the report is the template as read.
    StringA read;
    ASSERT_TRUE(ExitMission::readTemplate("VictoryScreen.html", read));
    EXPECT_EQ(m_exit->page(), read);
    EXPECT_NE(Panel(), nullptr);
}

TEST_F(ExitMissionTest, TheListScrollsOnlyAPageTallerThanItsRoom)
{
    m_exit->setPage("<html><body><div style=\"height:40px\">short</div></body></html>");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_FALSE(ScrollBarsShown());
    const float room = ExitMission::kPageShare * m_exit->list()->size().y;
    std::string tall = "<html><body>";
    for (int i = 0; i < 40; ++i)
        tall += "<div renderAs=\"label\" style=\"height:60px\">row</div>";
    tall += "</body></html>";
    m_exit->setPage(tall.c_str());
    ASSERT_NE(Panel(), nullptr);
    EXPECT_GT(Panel()->size().y, ExitMission::kScrollSlack * room);
    EXPECT_TRUE(ScrollBarsShown());
    EXPECT_EQ(m_exit->list()->getVScrollBar()->getValue(), 0.0f);
    EXPECT_EQ(m_exit->list()->getEntriesCount(), 1u);
    // A text too short to be a page leaves the panel empty at the room's height.
    m_exit->setPage("<");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->getNumChilds(), 0u);
    EXPECT_FALSE(ScrollBarsShown());
}

TEST_F(ExitMissionTest, TheTableShowsItsRowsInOrderWithCloseAlone)
{
    m_exit->loadTableTemplate();
    m_exit->addStatRow("FPS", "30.0");
    m_exit->addStatRow("Mission time", "12sec");
    m_exit->showTable();
    const std::string page = m_exit->page().c_str();
    const size_t fps = page.find("FPS"), time = page.find("12sec");
    ASSERT_NE(fps, std::string::npos) << page;
    ASSERT_NE(time, std::string::npos) << page;
    EXPECT_LT(fps, time);
    EXPECT_FALSE(m_exit->replayButton()->visibleFlag());
    EXPECT_FALSE(m_exit->continueButton()->visibleFlag());
    EXPECT_TRUE(m_exit->closeButton()->visibleFlag());
    EXPECT_NEAR(Place(*m_exit->closeButton()).x, (ExitMission::kWidth - m_exit->closeButton()->size().x) / 2.0f,
                1e-3f);
    // Only the snippet's copies are drawn: its definition stays hidden.
    Gui::HtmlPanel* pPanel = Panel();
    ASSERT_NE(pPanel, nullptr);
    // The heading and two labels a row.
    EXPECT_EQ(pPanel->getNumChilds(), 5u);
    // A report starts the table again.
    m_exit->showReport(true);
    EXPECT_EQ(std::string(m_exit->tablePage().c_str()).find("12sec"), std::string::npos);
}

TEST_F(ExitMissionTest, EachButtonHidesTheScreenAndAsksForItsWay)
{
    m_screen->getContext();
    m_exit->showReport(true);
    m_exit->continueButton()->signalClick.emit();
    EXPECT_FALSE(m_exit->visibleFlag());
    EXPECT_EQ(m_framework.returns, 1) << "Continue goes back to the game";
    m_exit->showReport(true);
    m_exit->replayButton()->signalClick.emit();
    EXPECT_FALSE(m_exit->visibleFlag());
    EXPECT_EQ(m_client.restarts, 1);
    m_exit->showReport(true);
    m_exit->closeButton()->signalClick.emit();
    EXPECT_FALSE(m_exit->visibleFlag());
    EXPECT_EQ(m_framework.returns, 2) << "Close goes back to the game on its way out of the mission";
}

TEST_F(ExitMissionTest, ALocaleWithoutItsPagesSkipsTheReportAndKeepsTheTable)
{
    m_exit->loadTableTemplate();
    m_exit->addStatRow("FPS", "30.0");
    const StringA table = m_exit->tablePage();
    m_exit->hide();
    testsupport::GameDataFolder empty;
    m_exit->showReport(true);
    EXPECT_FALSE(m_exit->visibleFlag()) << "no report to show";
    EXPECT_EQ(m_exit->tablePage(), table);
    m_exit->loadTableTemplate();
    EXPECT_EQ(m_exit->tablePage(), table);
}

} // namespace
