// The network respawn screen the way a team game reaches it: the program's
// interpreter runs its page script as the GUI starts, the hosted match's
// start shows it, the player picks his name, side and vessel and respawns;
// his vessel sinks, the screen comes back and he respawns in another type.
#include "app/GuiFrameworkSeam.h"
#include "app/NetGameHostSeam.h"
#include "app/NavalServicesSeam.h"
#include "app/NetworkWiring.h"
#include "app/RunGame.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/StartParameters.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/TableBox.h"
#include "menu/Framework.h"
#include "menu/FrameworkScreensHost.h"
#include "menu/LoadingScreen.h"
#include "menu/NetRespawn.h"
#include "menu/NetRespawnLink.h"
#include "menu/NetRespawnWidgets.h"
#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "net/NetGameHost.h"
#include "net/NetSystem.h"
#include "net/TeamDeathmatch.h"
#include "platform/window/Dxut.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "world/CRootObject.h"

#include "GuiSeamFixture.h"

#include "../gui/GuiTestSupport.h"
#include "../net/LoopbackPort.h"
#include "../net/NetGameFakes.h"
#include "../script/PythonTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The team game with vessels ready for the types, as its preloading leaves
// them when the mission's scripts have built them.
class ReadyTeamGame final : public Net::TeamDeathmatch {
public:
    using TeamDeathmatch::TeamDeathmatch;
    void ready(const StringA& sType, CNavalObject* pNaval) { m_preloaded.push_back({sType, pNaval}); }
    // Another player on a side, sailing the vessel.
    Net::NetPlayer& sail(const char* pszName, uint32_t nSide, CNavalObject* pNaval)
    {
        Net::NetPlayer& player = m_players.emplace_back();
        player.sName = pszName;
        setSide(player, nSide);
        player.pNaval = pNaval;
        player.bDead = false;
        return player;
    }
};

// The program's host, with the game client's end of a network load in
// front: the client shows the in-game screen on its GUI as it ends the load
// (the host fixture has no client of its own).
class LoadEndingHost final : public Net::NetGameHost {
public:
    explicit LoadEndingHost(GuiFrameworkSeam& gui) : m_gui(gui) {}
    void loadNetMission(const StringA& sName) override { m_host.loadNetMission(sName); }
    void endNetMissionLoad() override
    {
        CurrentFrame().bMissionLoading = false;
        m_gui.ShowIngameScreen();
    }
    bool isMissionLoading() const override { return m_host.isMissionLoading(); }
    bool pumpInput() override { return false; }
    StringA missionName() const override { return m_host.missionName(); }
    CRootObject* missionRoot() const override { return m_host.missionRoot(); }
    Net::NetScriptRunner& script() override { return m_host.script(); }
    float frameStep() const override { return m_host.frameStep(); }
    void showNetRespawnScreen() override { m_host.showNetRespawnScreen(); }

private:
    GuiFrameworkSeam& m_gui;
    NetGameHostSeam m_host;
};

// The program's respawn link, counting the previews the screen puts up.
class PreviewCountingLink final : public Gui::NetRespawnLink {
public:
    explicit PreviewCountingLink(Gui::NetRespawnLink& link) : m_link(link) {}
    bool isActive() const override { return m_link.isActive(); }
    const void* gameMode() const override { return m_link.gameMode(); }
    int32_t modeKind() const override { return m_link.modeKind(); }
    std::vector<StringA> navalTypeNames() const override { return m_link.navalTypeNames(); }
    std::vector<int32_t> navalTypeIndices(uint32_t nSide) const override { return m_link.navalTypeIndices(nSide); }
    bool localPlayer(Gui::NetRespawnPlayer& player) const override { return m_link.localPlayer(player); }
    void setNavalType(int32_t nKind, const StringA& sValue) override { m_link.setNavalType(nKind, sValue); }
    void fillStatTable(Gui::TableBox& table) override { m_link.fillStatTable(table); }
    sigc::connection connectPlayersChanged(const sigc::slot<void()>& slot) override
    {
        return m_link.connectPlayersChanged(slot);
    }
    void showNavalPreview(const StringA& sType, const float3& vcAt, bool bCut) override
    {
        ++nPreviews;
        m_link.showNavalPreview(sType, vcAt, bCut);
    }
    void releaseNavalPreview() override { m_link.releaseNavalPreview(); }
    void focusOwnNaval() override { m_link.focusOwnNaval(); }
    void focusNoNaval() override { m_link.focusNoNaval(); }
    void leaveGame() override { m_link.leaveGame(); }

    int nPreviews = 0;

private:
    Gui::NetRespawnLink& m_link;
};

// A scene that owns the vessels.
class RespawnVesselScene final : public CRootObject {
public:
    void attachNow(CAbstract3DObject* pChild) { AttachChildNow(pChild); }
};

class NetRespawnProgram : public apptest::GuiSeamFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiSeamFixture::SetUp());
        ASSERT_TRUE(StartPython());
        m_wiring.Register(m_naval);
        Net::NetGameMode::setFactory([](int, Net::NetSystem& system) -> std::unique_ptr<Net::NetGameMode> {
            return std::make_unique<ReadyTeamGame>(system);
        });
        m_wiring.System().setPort(nettest::FreePort());
        CurrentFrame().fRealTime = 50.0f;
        m_pScene = new RespawnVesselScene();
        // The in-game screen reaches the match display through the host app registers.
        Gui::ScreensHost::setFramework(&m_screensHost);
    }
    void TearDown() override
    {
        m_wiring.System().leaveGame(false);
        m_pScene->Release();
        m_seam.Destroy();
        Gui::ScreensHost::setFramework(nullptr);
        Gui::ScreensHost::setClient(nullptr);
        m_wiring.Unregister(m_naval);
        Gui::NetRespawnWidgets::instance().clear();
        CurrentFrame().bMissionLoading = false;
        GuiSeamFixture::TearDown();
    }
    static Gui::NetRespawnWidgets& W() { return Gui::NetRespawnWidgets::instance(); }
    static std::vector<std::string> ShipRows() { return guitest::ColumnTexts(*W().accNavals.get(), 0); }
    bool RespawnScreenShown() const { return Fw().isRoot(W().root.get()); }
    // A vessel of the type waits for the next spawn.
    CNavalObject* Ready(ReadyTeamGame& game, const char* pszType)
    {
        CNavalObject* pNaval = nettest::FloatingVessel();
        m_pScene->attachNow(pNaval);
        game.ready(pszType, pNaval);
        return pNaval;
    }

    // The program hosts a team match of elco boats; the player takes the
    // first side as "Skipper" and sails. Null on a failure.
    ReadyTeamGame* SailInTeamMatch()
    {
        m_seam.Initialize(StringA());
        m_seam.CloseLoadingScreen(false);
        Net::NetSystem& system = m_wiring.System();
        system.createGameMode(1);
        auto* pGame = dynamic_cast<ReadyTeamGame*>(system.getGameMode());
        EXPECT_NE(pGame, nullptr);
        if (!pGame)
            return nullptr;
        Net::NetNavalTypeChoice choice;
        choice.pNames = &m_types;
        Net::NetworkSettings settings;
        settings.navalTypes = &choice;
        pGame->setSettings(settings);
        pGame->addMissionToRotation("network/strait", 11);
        system.startServer(8, false);
        // The mission loads: the game's step readies it and starts the match.
        CurrentFrame().bMissionLoading = true;
        for (int i = 0; i < 5 && !RespawnScreenShown(); ++i)
            system.update();
        CurrentFrame().bMissionLoading = false;
        EXPECT_TRUE(RespawnScreenShown());
        W().sideDrop->selEntry(0);
        W().playerNameEB->setText("Skipper");
        Click(*W().selectBt.get());
        EXPECT_TRUE(Fw().isRoot(Fw().getIngameScreen()));
        system.update();
        CNavalObject* pOwn = Ready(*pGame, "elco");
        EXPECT_TRUE(pGame->requestRespawn());
        system.update();
        const bool bSailing = pGame->getLocalPlayer() && pGame->getLocalPlayer()->pNaval == pOwn;
        EXPECT_TRUE(bSailing);
        return bSailing ? pGame : nullptr;
    }
    // The in-game screen the program draws, on black, read back.
    dxut::BmpImage DrawnScreen()
    {
        const float4 black(0.0f, 0.0f, 0.0f, 1.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET, &black, 1.0f, 0, 0, nullptr);
        Fw().render();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    // The pixels of the drawn screen in one of two pure colours (the name
    // glyphs are a pixel high on this screen, so their colour is blended):
    // those from the centre rightwards, from the row at the given percent of
    // the height down a fifth of it, and those elsewhere.
    enum class NameColour { Green, Red };
    std::pair<int, int> NamePixels(NameColour colour, int nTopPercent)
    {
        const dxut::BmpImage shown = DrawnScreen();
        const int top = shown.height * nTopPercent / 100 - 1;
        int there = 0, elsewhere = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const uint32_t rgb = shown.PixelRgb(x, y);
                const uint32_t red = rgb >> 16, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
                const bool bColour = colour == NameColour::Green ? green >= 0x30 && red < 0x20 && blue < 0x20
                                                                 : red >= 0x20 && green < 0x20 && blue < 0x20;
                const bool bThere = x >= shown.width / 2 - 1 && y >= top && y < top + shown.height / 5;
                (bThere ? there : elsewhere) += bColour;
            }
        return {there, elsewhere};
    }

    const std::vector<StringA> m_types{"elco"};
    Gui::FrameworkScreensHost m_screensHost;
    NavalServicesSeam m_naval;
    NetworkWiring m_wiring;
    RespawnVesselScene* m_pScene = nullptr;
};

TEST_F(NetRespawnProgram, TheTeamMatchShowsTheScreenWhosePickRespawnsThePlayerAgainAfterHisVesselSinks)
{
    m_seam.Initialize(StringA());
    m_seam.CloseLoadingScreen(false);
    ASSERT_NE(Fw().getNetRespawn(), nullptr);
    ASSERT_TRUE(Fw().getNetRespawn()->isCreated()) << "the page script ran as the GUI started";

    // The program hosts a team game; its mission is loaded.
    Net::NetSystem& system = m_wiring.System();
    system.createGameMode(1);
    auto* pGame = dynamic_cast<ReadyTeamGame*>(system.getGameMode());
    ASSERT_NE(pGame, nullptr);
    const std::vector<StringA> types{"elco", "Submarine"};
    Net::NetNavalTypeChoice choice;
    choice.pNames = &types;
    Net::NetworkSettings settings;
    settings.navalTypes = &choice;
    pGame->setSettings(settings);
    pGame->addMissionToRotation("network/strait", 11);
    system.startServer(8, false);
    ASSERT_TRUE(system.isAuthority());
    CurrentFrame().bMissionLoading = true;
    pGame->setupMission();
    // The match starts and shows the respawn screen.
    for (int i = 0; i < 5 && !RespawnScreenShown(); ++i)
        system.update();
    ASSERT_TRUE(RespawnScreenShown()) << "the match's start shows the screen";
    CurrentFrame().bMissionLoading = false;
    EXPECT_TRUE(W().sideContRoot->visibleFlag());
    EXPECT_EQ(ShipRows(), (std::vector<std::string>{"Elco torpedo boat", "Submarine"}));
    EXPECT_FALSE(W().cancelBt->isPickable()) << "no vessel to go back to";

    // The player picks his name, the second side and the submarine.
    W().sideDrop->selEntry(1);
    W().accNavals->selectRow(1);
    W().playerNameEB->setText("Skipper");
    Click(*W().selectBt.get());
    ASSERT_FALSE(RespawnScreenShown());
    EXPECT_TRUE(Fw().isRoot(Fw().getIngameScreen())) << "back in the game";
    system.update();
    Net::NetPlayer* pOwn = pGame->getLocalPlayer();
    ASSERT_NE(pOwn, nullptr);
    EXPECT_STREQ(pOwn->sName.c_str(), "Skipper");
    EXPECT_STREQ(pOwn->sNavalType.c_str(), "Submarine");
    EXPECT_EQ(Net::TeamDeathmatch::getSide(*pOwn), Net::TeamDeathmatch::kSecondSide);

    // The prompt's click asks for the respawn; the next step spawns him.
    CNavalObject* pFirst = Ready(*pGame, "Submarine");
    ASSERT_TRUE(pGame->requestRespawn());
    system.update();
    pOwn = pGame->getLocalPlayer();
    EXPECT_EQ(pOwn->pNaval, pFirst);
    EXPECT_FALSE(pOwn->bDead);

    // His vessel sinks; the screen comes back, now with a way back.
    pFirst->Divide(true, true);
    EXPECT_TRUE(pGame->getLocalPlayer()->bDead);
    Net::NetGameHost::get()->showNetRespawnScreen();
    ASSERT_TRUE(RespawnScreenShown());
    EXPECT_TRUE(W().cancelBt->isPickable()) << "he had a vessel";
    EXPECT_EQ(W().accNavals->getCurentRow(), 1) << "his type is chosen again";
    EXPECT_STREQ(W().playerNameEB->getText().c_str(), "Skipper");
    W().accNavals->selectRow(0);
    Click(*W().selectBt.get());
    system.update();
    CNavalObject* pSecond = Ready(*pGame, "elco");
    ASSERT_TRUE(pGame->requestRespawn());
    system.update();
    pOwn = pGame->getLocalPlayer();
    EXPECT_STREQ(pOwn->sNavalType.c_str(), "elco");
    EXPECT_EQ(pOwn->pNaval, pSecond) << "respawned in the newly chosen type";
    EXPECT_FALSE(pOwn->bDead);
}

// A hosted match's start ends the network load, whose in-game screen is the
// respawn screen, and then asks for the respawn screen: it opens once, as
// often as any later opening puts its preview up.
TEST_F(NetRespawnProgram, AHostedMatchsStartOpensTheScreenOnce)
{
    m_seam.Initialize(StringA());
    m_seam.CloseLoadingScreen(false);
    Net::NetGameHost* pProgramHost = Net::NetGameHost::get();
    Gui::NetRespawnLink* pProgramLink = Gui::NetRespawnLink::get();
    ASSERT_NE(pProgramLink, nullptr);
    LoadEndingHost host(m_seam);
    PreviewCountingLink link(*pProgramLink);
    // The program's own are back before these go, whatever fails.
    struct Restore {
        Net::NetGameHost* pHost;
        Gui::NetRespawnLink* pLink;
        ~Restore()
        {
            Net::NetGameHost::set(pHost);
            Gui::NetRespawnLink::set(pLink);
        }
    } restore{pProgramHost, pProgramLink};
    Net::NetGameHost::set(&host);
    Gui::NetRespawnLink::set(&link);

    Net::NetSystem& system = m_wiring.System();
    system.createGameMode(1);
    auto* pGame = dynamic_cast<ReadyTeamGame*>(system.getGameMode());
    ASSERT_NE(pGame, nullptr);
    Net::NetNavalTypeChoice choice;
    choice.pNames = &m_types;
    Net::NetworkSettings settings;
    settings.navalTypes = &choice;
    pGame->setSettings(settings);
    pGame->addMissionToRotation("network/strait", 11);
    system.startServer(8, false);
    CurrentFrame().bMissionLoading = true;
    for (int i = 0; i < 5 && CurrentFrame().bMissionLoading; ++i)
        system.update();
    EXPECT_FALSE(CurrentFrame().bMissionLoading) << "the match started";
    EXPECT_TRUE(RespawnScreenShown());
    const int nAtStart = link.nPreviews;

    // Closed by the player, and opened again once.
    Fw().closeNetRespawnScreen();
    ASSERT_FALSE(RespawnScreenShown());
    link.nPreviews = 0;
    Net::NetGameHost::get()->showNetRespawnScreen();
    EXPECT_TRUE(RespawnScreenShown());
    EXPECT_GT(link.nPreviews, 0);
    EXPECT_EQ(nAtStart, link.nPreviews) << "the start opened it as often as one opening";
}

// Back in the game, a team-mate's name stands in green over his vessel on
// the in-game screen the program draws; once he is dead it is gone.
TEST_F(NetRespawnProgram, TheInGameScreenShowsAMatesNameInGreenOverHisVessel)
{
    ReadyTeamGame* pGame = SailInTeamMatch();
    ASSERT_NE(pGame, nullptr);
    Net::NetPlayer& own = *pGame->getLocalPlayer();
    const uint32_t nSide = Net::TeamDeathmatch::getSide(own);

    // The mate sails 100 m ahead, his name 10 m above him at the centre
    // (positions are kept relative to the world origin).
    CurrentFrame().vcOrigin = {};
    CNavalObject* pMate = nettest::FloatingVessel();
    m_pScene->attachNow(pMate);
    pMate->SetPosition({0.0f, -10.0f, 100.0f});
    own.pNaval->SetPosition({0.0f, 0.0f, -500.0f});
    Net::NetPlayer& mate = pGame->sail("Wilhelmina Mate", nSide, pMate);
    nettest::LookingAlongZ camera;
    CurrentFrame().pCamera = &camera;
    m_wiring.System().update();
    ASSERT_TRUE(pGame->labelsConnected()) << "the labels draw with the in-game screen";
    // His name right below the centre.
    const auto [shown, shownElsewhere] = NamePixels(NameColour::Green, 50);
    mate.bDead = true;
    const auto [gone, goneElsewhere] = NamePixels(NameColour::Green, 50);
    EXPECT_GE(shown, 4) << "the mate's name right below the centre";
    EXPECT_EQ(gone, 0) << "no name over a dead mate";
    EXPECT_EQ(shownElsewhere, goneElsewhere) << "nothing else changed";
    CurrentFrame().pCamera = nullptr;
}

// The name of the enemy under the cross-hair stands in red over his vessel
// seen through the player's view; through a camera that shows no names, or
// once the vessel is off the cross-hair, it is gone.
TEST_F(NetRespawnProgram, TheInGameScreenShowsTheEnemyUnderTheCrossHairInRed)
{
    ReadyTeamGame* pGame = SailInTeamMatch();
    ASSERT_NE(pGame, nullptr);
    const uint32_t nOtherSide = Net::TeamDeathmatch::getSide(*pGame->getLocalPlayer()) ==
                                        Net::TeamDeathmatch::kFirstSide
                                    ? Net::TeamDeathmatch::kSecondSide
                                    : Net::TeamDeathmatch::kFirstSide;
    pGame->getLocalPlayer()->pNaval->SetPosition({0.0f, 0.0f, -500.0f});
    // The scene the cross-hair looks into, with its bodies.
    if (!PhysicsAPI::Instance().IsInitialized())
        PhysicsAPI::Instance().Init();
    CurrentFrame().Bind(*m_pScene);
    CurrentFrame().vcOrigin = {};
    nettest::LookingAlongZ camera;
    CurrentFrame().pCamera = &camera;
    // The foe's vessel 100 m ahead, under the cross-hair.
    const float3 ahead{0.0f, 0.0f, 100.0f};
    CNavalObject* pFoe = nettest::FloatingVessel();
    m_pScene->attachNow(pFoe);
    pFoe->SetPosition(ahead);
    CPhysActor* pBody = pFoe->GetPhysModel()->AddActor(true);
    pBody->CreateSphereShape(float3{}, 5.0f);
    pBody->SetGlobalPosition(ahead);
    pGame->sail("WOLFGANG MAXIMILIAN", nOtherSide, pFoe);
    pGame->attachNaval(pFoe);
    ASSERT_EQ(pFoe->GetRelation(), RELATION_ENEMY) << "the other side's vessel";
    m_wiring.System().update();
    ASSERT_TRUE(pGame->labelsConnected());
    // His name 10 m above him: from the centre right, a tenth of the half
    // height up.
    const auto [shown, shownElsewhere] = NamePixels(NameColour::Red, 45);
    // A camera that shows no names (a reflection, a flare) does not name him.
    camera.bNames = false;
    const auto [hidden, hiddenElsewhere] = NamePixels(NameColour::Red, 45);
    camera.bNames = true;
    pBody->SetGlobalPosition(ahead + float3{60.0f, 0.0f, 0.0f});
    const auto [gone, goneElsewhere] = NamePixels(NameColour::Red, 45);
    EXPECT_GE(shown, 4) << "the foe's name right of the centre";
    EXPECT_EQ(hidden, 0) << "no name through a camera that shows none";
    EXPECT_EQ(gone, 0) << "no name once he is off the cross-hair";
    EXPECT_EQ(shownElsewhere, goneElsewhere) << "nothing else changed";
    EXPECT_EQ(shownElsewhere, hiddenElsewhere) << "nothing else changed";
    CurrentFrame().pCamera = nullptr;
}

// The match's statistics go up on the in-game screen as the grouped table:
// the winning side first with its players, then the other; it covers its
// place on the screen until it is taken down.
TEST_F(NetRespawnProgram, TheInGameScreenPutsUpTheGroupedTableOfBothSides)
{
    // The game client's answer, as the program's client seam gives it.
    struct StatisticsClient final : Gui::ScreensHost::Client {
        Gui::Widget* netStatisticsPanel() const override
        {
            auto* pMode = dynamic_cast<Net::CommonNetMode*>(Net::NetSystem::instance()->getGameMode());
            return pMode ? pMode->statPanel() : nullptr;
        }
    } client;
    Gui::ScreensHost::setClient(&client);
    ReadyTeamGame* pGame = SailInTeamMatch();
    ASSERT_NE(pGame, nullptr);
    pGame->getLocalPlayer()->nFrags = 1;
    for (const auto& [pszName, nSide, nFrags] : {std::tuple{"Mate", Net::TeamDeathmatch::kFirstSide, 3},
                                                 std::tuple{"Foe", Net::TeamDeathmatch::kSecondSide, 2}}) {
        CNavalObject* pNaval = nettest::FloatingVessel();
        m_pScene->attachNow(pNaval);
        pGame->sail(pszName, nSide, pNaval).nFrags = nFrags;
    }

    const dxut::BmpImage before = DrawnScreen();
    pGame->showStatTable(true);
    ASSERT_NE(pGame->statPanel(), nullptr);
    ASSERT_TRUE(pGame->statPanel()->parentContainer()) << "on the in-game screen";
    // Each group's header, then its members by frags.
    const std::vector<std::string> firstCells = guitest::ColumnTexts(*pGame->statTable(), 0);
    ASSERT_EQ(firstCells.size(), 5u);
    EXPECT_NE(firstCells[0].find(" - winners"), std::string::npos) << firstCells[0];
    EXPECT_EQ(firstCells[1], "Mate");
    EXPECT_EQ(firstCells[2], "Skipper");
    EXPECT_NE(firstCells[3].find(" - loosers"), std::string::npos) << firstCells[3];
    EXPECT_EQ(firstCells[4], "Foe");
    // The title line above the table has a look of its own.
    ASSERT_NE(pGame->statTitle(), nullptr);
    const Gui::Skin& skin = Gui::Skin::getInstance();
    EXPECT_NE(&skin.getParagraphStyle(pGame->statTitle()->getStyle().c_str()), &skin.getParagraphStyle(""));

    // Drawn over its place, and only there.
    const dxut::BmpImage table = DrawnScreen();
    const Gui::Rect r = pGame->statPanel()->globalRect();
    int inside = 0, changedInside = 0, changedOutside = 0;
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x) {
            const float gx = (float(x) + 0.5f) * 100.0f / float(table.width);
            const float gy = (float(y) + 0.5f) * 100.0f / float(table.height);
            const bool bInside = gx >= r.left - 1.0f && gx <= r.right + 1.0f && gy >= r.top - 1.0f &&
                                 gy <= r.bottom + 1.0f;
            const bool bChanged = table.PixelRgb(x, y) != before.PixelRgb(x, y);
            inside += bInside;
            (bInside ? changedInside : changedOutside) += bChanged;
        }
    EXPECT_GT(changedInside, inside / 4) << "the table covers its place";
    EXPECT_EQ(changedOutside, 0);
    pGame->showStatTable(false);
    const dxut::BmpImage after = DrawnScreen();
    int stillChanged = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            stillChanged += after.PixelRgb(x, y) != before.PixelRgb(x, y);
    EXPECT_EQ(stillChanged, 0) << "taken down";
}

} // namespace
