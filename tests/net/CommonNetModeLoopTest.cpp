// The free-for-all game between peers on loopback: the mission record a
// joining client builds its scene from (through a script runner that keeps
// what it was given), hostile records, the server's answers, and a hosted
// match with bots from its start to the next mission of the rotation.
#include "LoopbackPort.h"
#include "NetGameFakes.h"

#include "GameDataFolder.h"
#include "config/FrameValues.h"
#include "environment/CIslandObject.h"
#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetNames.h"
#include "net/NetSyncObject.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>

namespace {

using nettest::CommonModeOf;
using nettest::FakeHost;
using Net::NetScripts;

// A replica that only names its vessel.
class VesselReplica final : public Net::NetSyncObject {
public:
    net::ReplicaResult SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream&, bool&) override
    {
        return net::ReplicaResult::Cancel;
    }
    net::ReplicaResult Serialize(bool&, net::BitStream&, uint32_t, net::Priority&, net::Reliability&, uint32_t,
                                 const net::Address&, uint32_t&) override
    {
        return net::ReplicaResult::Cancel;
    }
    net::ReplicaResult Deserialize(net::BitStream&, uint32_t, uint32_t, const net::Address&) override
    {
        return net::ReplicaResult::ProcessingDone;
    }
};

// A scene root that takes children at once, as after its next update.
class SceneRoot final : public CRootObject {
public:
    void attachNow(CAbstract3DObject* pChild) { AttachChildNow(pChild); }
};

class NetGameLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = nettest::FreePort();
        data.Write("ENVIRONMENTS/mp_test.xml", "<root><name>mp test</name></root>");
        server.setPort(port);
        server.createGameMode(0);
        server.addNavalType("elco");
        server.addNavalType("Submarine");
        CommonModeOf(server).settings().environmentName = "MP_Test";
        server.startServer(16, false);
        ASSERT_TRUE(server.isAuthority());
        CurrentFrame().fRealTime = 100.0f;
    }
    void TearDown() override
    {
        CurrentFrame().Unbind();
        if (pRoot)
            pRoot->Release();
    }

    std::unique_ptr<Net::NetSystem> Join()
    {
        auto pClient = std::make_unique<Net::NetSystem>();
        pClient->setPort(port);
        pClient->createGameMode(0);
        pClient->signalReturnToMenu.connect([this] { ++nReturns; });
        if (!pClient->connectToServer("127.0.0.1", ""))
            return nullptr;
        return pClient;
    }
    bool Until(const std::function<bool()>& done, Net::NetSystem* pOther = nullptr)
    {
        return nettest::WaitUntil([&] {
            server.update();
            if (pOther)
                pOther->update();
            return done();
        });
    }
    // A scene root, current, with one island.
    void MakeScene()
    {
        auto* pScene = new SceneRoot();
        pRoot = pScene;
        WorldServices::Get().MakeCurrent(*pRoot);
        auto* pIsland = new CIslandObject();
        pIsland->SetName("Rock");
        pIsland->SetPosition(float3{100.0f, 0.0f, -250.0f});
        pScene->attachNow(pIsland);
    }

    testsupport::GameDataFolder data;
    nettest::CommonModeFactory factory;
    FakeHost host;
    uint16_t port = 0;
    Net::NetSystem server;
    CRootObject* pRoot = nullptr;
    int nReturns = 0;
};

TEST_F(NetGameLoop, AClientBuildsTheServersSceneWithNamesOnlyAsValuesAndJoins)
{
    MakeScene();
    auto pClient = Join();
    ASSERT_TRUE(pClient);
    ASSERT_TRUE(Until([&] { return host.nEnded == 1; }, pClient.get()));
    EXPECT_EQ(host.loads, std::vector<std::string>{"empty"});
    const nettest::RecordingScript& script = host.recording;
    EXPECT_TRUE(script.onlyFixedTexts());
    const std::vector<const Net::NetScriptText*> expected{&NetScripts::kSetEnvironment, &NetScripts::kCreateNaval,
                                                          &NetScripts::kCreateNaval, &NetScripts::kCreateIsland,
                                                          &NetScripts::kNetworkHud};
    EXPECT_EQ(script.runs, expected);
    EXPECT_EQ(script.lastValue(NetScripts::kEnvironmentVariable), "mp_test.xml");
    EXPECT_EQ(script.valuesOf(NetScripts::kNavalTypeVariable), (std::vector<std::string>{"elco", "Submarine"}));
    EXPECT_EQ(script.lastValue(NetScripts::kObjectNameVariable), "Rock.xml");
    EXPECT_EQ(script.vectors.at(NetScripts::kPositionVariable).z, -250.0f);
    EXPECT_EQ(script.nRebinds, 1);
    // Every preload pumped input once.
    EXPECT_EQ(host.nPumps, 3);
    Net::CommonNetMode& joined = CommonModeOf(*pClient);
    EXPECT_TRUE(joined.isInGame());
    EXPECT_EQ(pClient->getNavalTypeIndex("submarine"), 1);

    // The client's join (96) names it on the server with a type of the list.
    ASSERT_TRUE(Until([&] { return !CommonModeOf(server).players().empty() &&
                                   CommonModeOf(server).players()[0].sName == joined.players().back().sName; },
                      pClient.get()));
    EXPECT_GE(server.getNavalTypeIndex(CommonModeOf(server).players()[0].sNavalType), 0);
    // The name picked before the first vessel reaches the server.
    joined.setNavalType(0, "Joiner");
    EXPECT_TRUE(Until([&] { return CommonModeOf(server).players()[0].sName == "Joiner"; }, pClient.get()));
    EXPECT_EQ(nReturns, 0);
}

TEST_F(NetGameLoop, AServerWithoutItsEnvironmentFileSendsMinusOneAndTheClientLeaves)
{
    CommonModeOf(server).settings().environmentName = "nowhere";
    auto pClient = Join();
    ASSERT_TRUE(pClient);
    ASSERT_TRUE(Until([&] { return nReturns == 1; }, pClient.get()));
    EXPECT_TRUE(pClient->isIdle());
    EXPECT_TRUE(host.loads.empty());
    EXPECT_TRUE(host.recording.runs.empty());
}

TEST_F(NetGameLoop, TheServerAnswersRespawnsByDeathsAndLife)
{
    auto pClient = Join();
    ASSERT_TRUE(pClient);
    ASSERT_TRUE(Until([&] { return CommonModeOf(server).players().size() == 1 && CommonModeOf(*pClient).isInGame(); },
                      pClient.get()));
    // The client's preloaded vessels are made by the same script runner.
    const size_t nBefore = host.made.size();
    Net::NetPlayer& player = CommonModeOf(server).players()[0];
    auto request = [&] {
        net::BitStream stream;
        Net::Msg::writeRespawnRequest(stream);
        pClient->getPeer()->Send(stream, net::Priority::High, net::Reliability::Reliable, 0,
                                 pClient->getServerAddress(), false);
    };

    // Dead and below the limit: the next step gives one vessel, however
    // often it was asked for.
    request();
    request();
    ASSERT_TRUE(Until([&] { return player.pNaval != nullptr && !player.bDead; }, pClient.get()));
    CNavalObject* pFirst = player.pNaval;
    for (int i = 0; i < 5; ++i) {
        pClient->update();
        server.update();
    }
    EXPECT_EQ(host.made.size(), nBefore + 1);

    // Alive: the vessel's replica id comes back instead of a new vessel.
    VesselReplica* pReplica = Net::NetSyncObject::Create<VesselReplica>(server.getObjectList());
    pReplica->SetParent(pFirst);
    pReplica->SetNetworkIDManager(server.getNetworkIdManager());
    ASSERT_NE(pReplica->GetNetworkID(), net::kUnassignedNetworkId);
    request();
    ASSERT_TRUE(Until([&] { return CommonModeOf(*pClient).nAnswered == pReplica->GetNetworkID(); },
                      pClient.get()));
    EXPECT_EQ(player.pNaval, pFirst);
    EXPECT_EQ(host.made.size(), nBefore + 1);
    EXPECT_TRUE(CommonModeOf(server).joinQueue().empty());
    // The answer came before the vessel's copy (here its construction never
    // comes): the client keeps waiting for it rather than forgetting it.
    for (int i = 0; i < 5; ++i)
        pClient->update();
    EXPECT_EQ(CommonModeOf(*pClient).pendingNetworkId(), pReplica->GetNetworkID());
    Net::NetSyncObject::Destroy(pReplica, server.getObjectList());
}

TEST_F(NetGameLoop, ARespawnAtTheDeathLimitIsRefusedAndForeignTypesAreNotKept)
{
    CommonModeOf(server).settings().maxDeaths = 2;
    auto pClient = Join();
    ASSERT_TRUE(pClient);
    ASSERT_TRUE(Until([&] { return CommonModeOf(server).players().size() == 1; }, pClient.get()));
    // The client's own join names its vessel type first.
    ASSERT_TRUE(Until([&] { return CommonModeOf(*pClient).isInGame(); }, pClient.get()));
    for (int i = 0; i < 20; ++i) {
        pClient->update();
        server.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Net::NetPlayer& player = CommonModeOf(server).players()[0];
    player.nDeaths = 2;
    auto send = [&](const net::BitStream& stream) {
        pClient->getPeer()->Send(stream, net::Priority::High, net::Reliability::Reliable, 0,
                                 pClient->getServerAddress(), false);
    };
    // Only a type of the game's list is kept; the last one sent arrives last.
    for (const char* pszType : {"Submarine", "evil'); import os; ('", "Destroyer"}) {
        net::BitStream next;
        Net::Msg::writeNextVessel(next, pszType);
        send(next);
    }
    net::BitStream respawn;
    Net::Msg::writeRespawnRequest(respawn);
    send(respawn);
    ASSERT_TRUE(Until([&] { return CommonModeOf(*pClient).nLimit == 1; }, pClient.get()));
    EXPECT_EQ(player.sNavalType, "Submarine");
    EXPECT_TRUE(CommonModeOf(server).joinQueue().empty());

    // The player's own choice on the respawn screen: his own record and the
    // server's agree on it.
    const Net::NetPlayer* pOwn = CommonModeOf(*pClient).findPlayerByAddress(net::Address{0, 0});
    ASSERT_NE(pOwn, nullptr);
    const StringA sOther = pOwn->sNavalType == "elco" ? "Submarine" : "elco";
    CommonModeOf(*pClient).setNavalType(1, sOther);
    ASSERT_TRUE(Until([&] { return player.sNavalType == sOther; }, pClient.get()));
    EXPECT_EQ(pOwn->sNavalType, sOther);
}

TEST_F(NetGameLoop, HostileRecordsLeaveOrSkipAndNothingButFixedTextsRuns)
{
    struct Case {
        const char* pszCase;
        std::function<void(Net::NetMissionSetup&)> change;
        int nEscapeAt;
        bool bLeaves;
        size_t nIslands;
        size_t nVessels;
    };
    const std::vector<Case> cases = {
        {"plain", [](Net::NetMissionSetup&) {}, 0, false, 1, 2},
        {"quote in the environment", [](auto& s) { s.sEnvironment = "x');__import__('os').system('id');('"; }, 0,
         true, 0, 0},
        {"newline in the environment", [](auto& s) { s.sEnvironment = "a\nimport os"; }, 0, true, 0, 0},
        {"long environment", [](auto& s) { s.sEnvironment = StringA(std::string(65, 'e').c_str()); }, 0, true, 0,
         0},
        {"hostile vessel type", [](auto& s) { s.navalTypes[1] = "elco',RelationType.Friend);__import__('os"; }, 0,
         true, 0, 0},
        {"hostile island", [](auto& s) { s.islands[0].sName = "Rock'); __import__('os"; }, 0, false, 0, 2},
        {"no check value", [](auto& s) { s.dwEnvironmentCheck = 0xFFFFFFFFu; }, 0, true, 0, 0},
        {"escape while preloading", [](Net::NetMissionSetup&) {}, 1, true, 0, 0},
        {"escape before the island", [](Net::NetMissionSetup&) {}, 3, true, 0, 2},
    };
    for (const Case& c : cases) {
        Net::NetSystem client;
        FakeHost local;
        client.createGameMode(0);
        int nLeft = 0;
        client.signalReturnToMenu.connect([&] { ++nLeft; });
        Net::NetMissionSetup setup;
        setup.dwEnvironmentCheck = 1234;
        setup.sEnvironment = "mp_test.xml";
        setup.navalTypes = {"elco", "Submarine"};
        setup.islands.push_back({"Rock", float3{1, 2, 3}, float3{0, 0, 1}});
        c.change(setup);
        local.nEscapeAt = c.nEscapeAt;
        net::BitStream stream;
        setup.write(stream);
        net::Packet packet;
        packet.data.assign(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        client.handlePacket(packet);
        EXPECT_EQ(nLeft, c.bLeaves ? 1 : 0) << c.pszCase;
        EXPECT_TRUE(local.recording.onlyFixedTexts()) << c.pszCase;
        EXPECT_EQ(local.recording.count(NetScripts::kCreateIsland), c.nIslands) << c.pszCase;
        EXPECT_EQ(local.recording.count(NetScripts::kCreateNaval), c.nVessels) << c.pszCase;
        for (const auto& [sVariable, sValue] : local.recording.values)
            EXPECT_TRUE(Net::isSafeWireName(StringA(sValue.c_str()))) << c.pszCase << ": " << sValue;
        EXPECT_EQ(CommonModeOf(client).isInGame(), !c.bLeaves) << c.pszCase;
    }
}

// A type twice in the game's list preloads two vessels, one input pump
// before each; they are handed out one after the other whatever the case of
// the asked name, and then the script makes new ones.
TEST_F(NetGameLoop, ATypeListedTwicePreloadsTwoVesselsHandedOutInTurn)
{
    server.addNavalType("elco");
    Net::CommonNetMode& mode = CommonModeOf(server);
    mode.preloadNavals();
    EXPECT_EQ(host.nPumps, 3);
    ASSERT_EQ(mode.preloadedCount(), 3u);
    ASSERT_EQ(host.made.size(), 3u);
    CNavalObject* const pFirst = host.made[0];
    CNavalObject* const pSecond = host.made[2];
    EXPECT_EQ(mode.takePreloadedNaval("ELCO"), pFirst);
    EXPECT_EQ(mode.takePreloadedNaval("elco"), pSecond);
    EXPECT_EQ(mode.takePreloadedNaval("elco"), nullptr);
    EXPECT_EQ(mode.preloadedCount(), 1u);
    // A spawn of the type now gets a vessel made for it.
    CNavalObject* pNew = mode.obtainNaval("elco");
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(host.made.size(), 4u);
    EXPECT_EQ(host.recording.lastValue(NetScripts::kNavalTypeVariable), "elco");
    // A second preload finds the list filled and makes nothing.
    mode.preloadNavals();
    EXPECT_EQ(host.made.size(), 4u);
    mode.releasePreloadedNavals();
    EXPECT_EQ(mode.preloadedCount(), 0u);
    EXPECT_EQ(host.made.size(), 3u) << "the submarine went with the list";
}

TEST_F(NetGameLoop, AHostedMatchWithTwoBotsRunsToTheTimeLimitAndMovesTheRotation)
{
    Net::CommonNetMode& mode = CommonModeOf(server);
    mode.settings().numBots = 2;
    mode.settings().missionTime = 1;
    mode.addMissionToRotation("network/test", 7);
    mode.addMissionToRotation("network/second", 8);
    server.resetSession();
    EXPECT_EQ(host.loads, std::vector<std::string>{"network/test"});
    EXPECT_EQ(mode.settings().missionId, 7);
    // One preloaded vessel per type; the own player and two bot events.
    EXPECT_EQ(mode.preloadedCount(), 2u);
    ASSERT_EQ(mode.players().size(), 1u);
    EXPECT_EQ(mode.joinQueue().size(), 2u);
    EXPECT_EQ(host.recording.lastValue(NetScripts::kEnvironmentVariable), "mp_test.xml");

    // One event a step, then the match starts.
    auto midSecond = [] { return net::GetTime() / 1000 * 1000 + 500; };
    for (int i = 0; i < 3; ++i)
        mode.serverStep(midSecond());
    ASSERT_EQ(mode.players().size(), 3u);
    EXPECT_EQ(mode.players()[1].sName, "Bot1");
    EXPECT_EQ(mode.players()[2].sName, "Bot2");
    EXPECT_FALSE(mode.players()[1].bDead);
    EXPECT_NE(mode.players()[1].pNaval, nullptr);
    EXPECT_EQ(mode.players()[1].pNaval->GetName(), "Bot1");
    EXPECT_NE(mode.matchStart(), 0u);
    EXPECT_EQ(host.nEnded, 1);
    EXPECT_EQ(host.nRespawnScreens, 1);
    EXPECT_EQ(host.recording.count(NetScripts::kNetworkHud), 1u);
    // The server's own player has no vessel yet: his respawn prompt shows at
    // the next step, as a joining player's does.
    EXPECT_GT(mode.localDeathTime(), 0.0f);
    mode.serverStep(midSecond());
    EXPECT_EQ(mode.promptState(), Net::CommonNetMode::kPromptClick);
    EXPECT_EQ(mode.localDeathTime(), 0.0f);

    // The time limit ends the match; fifteen seconds later the next mission loads.
    mode.settings().missionTime = 0;
    mode.serverStep(midSecond());
    EXPECT_GT(mode.matchEndTime(), 0.0f);
    CurrentFrame().fRealTime += 10.0f;
    mode.serverStep(midSecond());
    EXPECT_EQ(host.loads.size(), 1u);
    CurrentFrame().fRealTime += 6.0f;
    mode.serverStep(midSecond());
    EXPECT_EQ(host.loads, (std::vector<std::string>{"network/test", "network/second"}));
    EXPECT_EQ(mode.settings().missionId, 8);
    EXPECT_EQ(mode.joinQueue().size(), 2u);
    EXPECT_EQ(mode.players().size(), 1u);
    EXPECT_LT(mode.matchEndTime(), 0.0f);
}

} // namespace
