// The network menu the way the game reaches it: the program's interpreter
// runs the page script when the GUI starts, the main menu's network button
// opens the page, the search finds a game another peer hosts on loopback,
// its row shows, and Connect joins it through the program's network system.
#include "app/GuiFrameworkSeam.h"
#include "app/NavalServicesSeam.h"
#include "app/NetworkWiring.h"
#include "app/RunGame.h"
#include "app/seams/IMission.h"
#include "config/FrameValues.h"
#include "config/StartParameters.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "menu/Framework.h"
#include "menu/LoadingScreen.h"
#include "menu/MainMenu2.h"
#include "menu/NetMenu.h"
#include "menu/NetMenuImpl.h"
#include "menu/NetMenuWidgets.h"
#include "net/CommonNetMode.h"

#include "GuiSeamFixture.h"

#include "../net/LoopbackPort.h"
#include "../net/NetGameFakes.h"
#include "../script/PythonTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class NetMenuProgram : public apptest::GuiSeamFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiSeamFixture::SetUp());
        ASSERT_TRUE(StartPython());
        // The program's port is start.ini's.
        m_port = nettest::FreePort();
        m_params.net_port = m_port;
        m_wiring.Register(m_naval);
        m_wiring.Browser().setSearchAddress("127.0.0.1");
        CurrentFrame().fRealTime = 50.0f;
    }
    void TearDown() override
    {
        m_seam.Destroy();
        m_wiring.Unregister(m_naval);
        Gui::NetMenuWidgets::instance().clear();
        GuiSeamFixture::TearDown();
    }
    static std::string FirstCell()
    {
        Gui::GenericContainer* pCell = Gui::NetMenuWidgets::instance().slTableCont->getEntryCont(0, 0);
        if (!pCell)
            return std::string();
        for (uint32_t i = 0; i < pCell->getNumChilds(); ++i)
            if (auto* pLabel = dynamic_cast<Gui::Label*>(pCell->getChild(i)))
                return pLabel->shownText().c_str();
        return std::string();
    }

    NavalServicesSeam m_naval;
    NetworkWiring m_wiring;
    uint16_t m_port = 0;
};

TEST_F(NetMenuProgram, TheNetworkButtonOpensThePageThatFindsALoopbackGameAndJoinsIt)
{
    // Another peer hosts a team game on this machine.
    nettest::FakeHost serverHost(false);
    Net::NetSystem server;
    server.setGameHost(&serverHost);
    server.setPort(m_port);
    server.createGameMode(1);
    auto* pMode = dynamic_cast<Net::CommonNetMode*>(server.getGameMode());
    ASSERT_NE(pMode, nullptr);
    Net::NetworkSettings settings;
    settings.serverName = "Loopback harbour";
    settings.maxPlayers = 8;
    pMode->setSettings(settings);
    server.startServer(8, false);
    ASSERT_TRUE(server.isAuthority());

    m_seam.Initialize(StringA());
    m_seam.CloseLoadingScreen(false);
    m_seam.ShowScreenForKind(IMission::Menu);
    auto* pMain = dynamic_cast<Gui::MainMenu2*>(Fw().getRoot());
    ASSERT_NE(pMain, nullptr);
    ASSERT_NE(Fw().getNetMenu(), nullptr);
    ASSERT_TRUE(Fw().getNetMenu()->isCreated()) << "the page script ran as the GUI started";
    Click(*pMain->button(1));
    Gui::NetMenuWidgets& page = Gui::NetMenuWidgets::instance();
    ASSERT_TRUE(Fw().isRoot(page.root.get())) << "the network page is shown";

    // Frames pass while the answer comes and the search times out.
    ASSERT_TRUE(nettest::WaitUntil([&] {
        server.update();
        m_wiring.System().update();
        CurrentFrame().fRealTime += 0.1f;
        m_seam.RunFrame();
        return FirstCell() == "Loopback harbour" && !m_wiring.Browser().isSearching();
    }, 15000)) << "first cell: " << FirstCell();

    page.slTableCont->selectRow(0);
    page.slConnectBt->signalClick.emit();
    EXPECT_FALSE(page.errBCont->visibleFlag()) << page.errBLbl->getText().c_str();
    EXPECT_TRUE(m_wiring.System().isClient()) << "joined";
    EXPECT_NE(dynamic_cast<Net::CommonNetMode*>(m_wiring.System().getGameMode()), nullptr);
    m_wiring.System().disconnect(true);
    server.disconnect(true);
}

TEST_F(NetMenuProgram, TheHostingPageStartsTheProgramsServerWithItsRulesAndShips)
{
    m_seam.Initialize(StringA());
    m_seam.CloseLoadingScreen(false);
    m_seam.ShowScreenForKind(IMission::Menu);
    auto* pMain = dynamic_cast<Gui::MainMenu2*>(Fw().getRoot());
    ASSERT_NE(pMain, nullptr);
    Click(*pMain->button(1));
    Gui::NetMenuWidgets& page = Gui::NetMenuWidgets::instance();
    ASSERT_TRUE(Fw().isRoot(page.root.get()));
    page.mainTab->getTabButton(0)->signalClick.emit();
    page.scSoName->setText("Program harbour");
    page.scGrMaxPing->setText("2");
    page.scSoGameModeType->selEntry(1);
    // The port box offers start.ini's port; another typed there is the
    // hosted game's.
    EXPECT_EQ(std::string(page.scGrPort->getText().c_str()), std::to_string(m_port));
    const uint16_t hostedPort = nettest::FreePort();
    page.scGrPort->setText(std::to_string(hostedPort).c_str());
    page.scCreateBt->signalClick.emit();
    EXPECT_FALSE(page.errBCont->visibleFlag()) << page.errBLbl->getText().c_str();
    Net::NetSystem& system = m_wiring.System();
    ASSERT_TRUE(system.isAuthority()) << "the server runs";
    EXPECT_EQ(system.getPeer()->GetBoundPort(), hostedPort) << "on the page's port";
    auto* pMode = dynamic_cast<Net::CommonNetMode*>(system.getGameMode());
    ASSERT_NE(pMode, nullptr);
    EXPECT_EQ(pMode->getModeKind(), 1);
    EXPECT_STREQ(pMode->settings().serverName.c_str(), "Program harbour");
    EXPECT_EQ(pMode->settings().numBots, 2);
    // The page lists the sunset before the strait and selects the first.
    EXPECT_STREQ(pMode->settings().environmentName.c_str(), "mp_sunset");
    // The match table's title names the mission by the menu's title for it.
    const auto& missions = Fw().getNetMenu()->impl().missions();
    ASSERT_FALSE(missions.empty());
    pMode->settings().missionId = missions.front().nId;
    pMode->buildStatTable();
    ASSERT_NE(pMode->statTitle(), nullptr);
    EXPECT_NE(std::string(pMode->statTitle()->getText().c_str()).find("The strait"), std::string::npos)
        << pMode->statTitle()->getText().c_str();
    system.leaveGame(false);
}

} // namespace
