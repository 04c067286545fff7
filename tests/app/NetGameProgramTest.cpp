// A network game through the game client with the program's network wiring:
// the client hosts the network test mission with two bots, another peer on
// loopback joins it from the mission record, the match runs to its time
// limit and the rotation loads the next mission.
#include "ClientFixture.h"

#include "app/NavalServicesSeam.h"
#include "app/NetworkWiring.h"
#include "app/seams/ClientSeams.h"
#include "net/CommonNetMode.h"
#include "app/ScreensClientSeam.h"
#include "net/NetScript.h"
#include "net/TeamDeathmatch.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include "../net/LoopbackPort.h"
#include "../net/NetGameFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// A scene that takes its vessels at once.
class VesselScene final : public CRootObject {
public:
    void attachNow(CAbstract3DObject* pChild) { AttachChildNow(pChild); }
};

class NetGameProgram : public clienttest::ClientFixture {
protected:
    void SetUp() override
    {
        Start();
        RunFrames(2);
        wiring = std::make_unique<NetworkWiring>();
        wiring->Register(naval);
        port = nettest::FreePort();
        wiring->System().setPort(port);
    }
    void TearDown() override
    {
        m_pClient.reset();
        wiring->Unregister(naval);
        wiring.reset();
    }
    bool Has(const std::vector<std::string>& calls, const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    NavalServicesSeam naval;
    std::unique_ptr<NetworkWiring> wiring;
    uint16_t port = 0;
};

TEST_F(NetGameProgram, TheClientHostsTheTestMissionWithBotsLetsAPeerInAndMovesTheRotation)
{
    Net::NetSystem& program = wiring->System();
    program.createGameMode(0);
    auto* pMode = dynamic_cast<Net::CommonNetMode*>(program.getGameMode());
    ASSERT_NE(pMode, nullptr) << "the program plays the free-for-all game";
    const std::vector<StringA> types{"elco", "Submarine"};
    Net::NetNavalTypeChoice choice;
    choice.pNames = &types;
    Net::NetworkSettings settings;
    settings.navalTypes = &choice;
    settings.numBots = 2;
    settings.missionTime = 1;
    settings.environmentName = "mp_strait";
    pMode->setSettings(settings);
    pMode->addMissionToRotation("network/strait", 11);
    pMode->addMissionToRotation("network/second", 12);

    m_seams.log.Take();
    program.startServer(8, false);
    ASSERT_TRUE(program.isAuthority());
    EXPECT_TRUE(Has(m_seams.log.Take(), "host.mission:network/strait"));
    EXPECT_TRUE(m_pClient->IsMissionLoading());
    EXPECT_TRUE(ClientSeams::Network().IsNetworkGame());
    EXPECT_EQ(pMode->joinQueue().size(), 2u);

    // While loading, the mode's step takes one join event a frame; then the
    // match starts and the load ends.
    RunFrames(4);
    EXPECT_FALSE(m_pClient->IsMissionLoading());
    EXPECT_TRUE(m_logCapture.Contains("NET mission loaded"));
    ASSERT_EQ(pMode->players().size(), 3u);
    EXPECT_EQ(pMode->players()[1].sName, "Bot1");
    EXPECT_EQ(pMode->players()[2].sName, "Bot2");
    EXPECT_NE(pMode->matchStart(), 0u);

    // A peer joins from the mission record the program sends.
    nettest::FakeHost peerHost(false);
    Net::NetSystem peer;
    peer.setGameHost(&peerHost);
    peer.setPort(port);
    peer.createGameMode(0);
    ASSERT_TRUE(peer.connectToServer("127.0.0.1", ""));
    ASSERT_TRUE(nettest::WaitUntil([&] {
        m_pClient->Frame();
        peer.update();
        return peerHost.nEnded == 1 && pMode->players().size() == 4;
    })) << "loads " << peerHost.loads.size() << ", scene built " << peerHost.nEnded << ", players "
        << pMode->players().size() << ", peer " << int(peer.getRole());
    EXPECT_EQ(peerHost.loads, std::vector<std::string>{"empty"});
    EXPECT_EQ(peerHost.recording.lastValue(Net::NetScripts::kEnvironmentVariable), "mp_strait.xml");
    EXPECT_EQ(peerHost.recording.valuesOf(Net::NetScripts::kNavalTypeVariable),
              (std::vector<std::string>{"elco", "Submarine"}));
    EXPECT_TRUE(peerHost.recording.onlyFixedTexts());
    EXPECT_TRUE(peer.getGameMode()->isInGame());

    // The time limit ends the match; fifteen seconds on the next mission loads.
    pMode->settings().missionTime = 0;
    RunFrames(1);
    EXPECT_GT(pMode->matchEndTime(), 0.0f);
    m_seams.log.Take();
    m_time.m_fPerRead = 1.0;
    std::vector<std::string> calls;
    for (int i = 0; i < 40 && !Has(calls, "host.mission:network/second"); ++i) {
        const std::vector<std::string> frame = RunFrames(1);
        calls.insert(calls.end(), frame.begin(), frame.end());
    }
    EXPECT_TRUE(Has(calls, "host.mission:network/second"));
    EXPECT_EQ(pMode->settings().missionId, 12);
    m_time.m_fPerRead = 0.016;
}

TEST_F(NetGameProgram, TheTeamGameScoresAndTellsKillsRespawnsBotsAndAnswersTheWorldWhoIsAnEnemy)
{
    Net::NetSystem& program = wiring->System();
    program.createGameMode(1);
    auto* pMode = dynamic_cast<Net::TeamDeathmatch*>(program.getGameMode());
    ASSERT_NE(pMode, nullptr) << "the program plays the team game for kind 1";
    nettest::ShownMatch shown;
    pMode->setDisplay(std::make_unique<nettest::RecordingDisplay>(shown));
    const std::vector<StringA> types{"elco"};
    Net::NetNavalTypeChoice choice;
    choice.pNames = &types;
    Net::NetworkSettings settings;
    settings.navalTypes = &choice;
    settings.numBots = 2;
    settings.maxDeaths = 1;
    settings.environmentName = "mp_strait";
    pMode->setSettings(settings);
    pMode->addMissionToRotation("network/strait", 11);
    program.startServer(8, false);
    RunFrames(4);
    ASSERT_EQ(pMode->players().size(), 3u);
    EXPECT_FALSE(m_pClient->IsMissionLoading());

    // Every player sails; the server's own and the second bot on one side.
    auto* pScene = new VesselScene();
    const uint32_t sides[] = {16, 32, 16};
    std::vector<CNavalObject*> vessels;
    for (size_t i = 0; i < 3; ++i) {
        CNavalObject* pNaval = nettest::FloatingVessel();
        pScene->attachNow(pNaval);
        vessels.push_back(pNaval);
        Net::NetPlayer& player = pMode->players()[i];
        Net::TeamDeathmatch::setSide(player, sides[i]);
        player.pNaval = pNaval;
        player.bDead = false;
        pMode->attachNaval(pNaval);
    }
    Net::NetPlayer& own = pMode->players()[0];
    ASSERT_EQ(own.address, Net::CommonNetMode::kLocalPlaceholder);

    // The world's enemy question reaches the game mode.
    bool bEnemies = false;
    EXPECT_TRUE(WorldServices::Get().DecideEnemies(vessels[0], vessels[1], bEnemies));
    EXPECT_TRUE(bEnemies);
    EXPECT_TRUE(WorldServices::Get().DecideEnemies(vessels[0], vessels[2], bEnemies));
    EXPECT_FALSE(bEnemies);

    // A kill of an enemy and of a mate, as the vessels' deaths tell them.
    vessels[1]->SetLastAttacker(vessels[0]);
    ASSERT_FALSE(vessels[1]->IsDead());
    vessels[1]->Divide(true, true);
    EXPECT_TRUE(pMode->players()[1].bDead);
    EXPECT_EQ(own.nFrags, 1);
    EXPECT_EQ(shown.lastHint(), "You sank 'Bot1'!");
    vessels[2]->SetLastAttacker(vessels[0]);
    vessels[2]->Divide(true, true);
    EXPECT_EQ(own.nFrags, 0);
    EXPECT_EQ(shown.lastHint(), "You kill TEAMMATE 'Bot2'!");
    const std::string sLine = std::string(own.sName.c_str()) + " sank Bot1!";
    EXPECT_NE(std::find(shown.lines.begin(), shown.lines.end(), sLine), shown.lines.end())
        << (shown.lines.empty() ? "" : shown.lines.front());

    // Bots come back at once, past the death limit that only requests check.
    EXPECT_EQ(pMode->joinQueue().size(), 2u);
    RunFrames(3);
    EXPECT_TRUE(pMode->joinQueue().empty());

    // The grouped table is the one the in-game screen puts up.
    pMode->showStatTable(true);
    EXPECT_EQ(shown.nStatistics, 1);
    ScreensClientSeam screens(*m_pClient);
    ASSERT_NE(screens.netStatisticsPanel(), nullptr);
    EXPECT_EQ(screens.netStatisticsPanel(), pMode->statPanel());
    EXPECT_EQ(pMode->statTable()->getRowCount(), 5u);

    pMode->stop();
    pScene->Release();
}

} // namespace
