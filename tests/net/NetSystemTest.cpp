/*
 * Runs real NetSystem servers and clients in one process and checks how they join, search,
 * replicate objects and refuse malformed or excessive traffic. The game side of a peer moves on
 * when its update() is called, so the tests turn each peer by hand and poll until a condition
 * holds or the wait runs out. The fixture hosts a server with a password and makes clients aimed
 * at its port. Other tests put a raw transport peer, a scripted server or a bare socket on one end
 * to send what a NetSystem would not. The mode factory and the current frame are shared by the
 * whole process, so whatever a test puts there is taken out again at its end.
 */
#include "NetTestPeers.h"
#include "HostileServer.h"
#include "RawEnetPeer.h"

#include "LogCapture.h"

#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/SearchAnswers.h"
#include "platform/net/HostPeers.h"
#include "world/CRootObject.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <thread>
#include <memory>

namespace {

using nettest::TestCreator;
using nettest::TestHull;
using nettest::TestMode;

// The cast is unchecked. It holds only while the TestMode factory was set before the system's
// createGameMode ran.
TestMode* ModeOf(Net::NetSystem& system)
{
    return static_cast<TestMode*>(system.getGameMode());
}

// A server hosting on its own port, and clients made on demand.
class NetLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be in place before createGameMode, which gets its mode from it. It is
        // static, so clients made later in the test receive a TestMode too.
        Net::NetGameMode::setFactory(
            [](int, Net::NetSystem& system) { return std::make_unique<TestMode>(system); });
        port = nettest::FreePort();
        server.setPort(port);
        server.createGameMode(0);
        server.getGameMode()->rules().sServerName = "Harbour";
        server.addNavalType("Destroyer");
        // The second argument chooses between hosting (false) and a peer that only searches
        // (true). Only the hosting form makes the system the authority.
        server.startServer(16, false);
        ASSERT_TRUE(server.isAuthority());
        // The password is set on the transport after startServer. A test that starts the server
        // again has to set it again.
        server.getPeer()->SetIncomingPassword("pw");
        CurrentFrame().pCamera = &camera;
    }
    void TearDown() override
    {
        // The camera is a member of the fixture, so the frame has to let go of it before the
        // fixture is destroyed.
        CurrentFrame().pCamera = nullptr;
        Net::NetGameMode::setFactory(nullptr);
    }

    // A null password gives a configured client that has not connected, so a test can change it
    // first. A refused connection gives nullptr. Port, mode and object creator are set before
    // connecting, so they are there when the first messages of the game arrive.
    std::unique_ptr<Net::NetSystem> MakeClient(const char* pszPassword = "pw")
    {
        auto pClient = std::make_unique<Net::NetSystem>();
        pClient->setPort(port);
        pClient->createGameMode(0);
        pClient->setObjectCreator(std::make_unique<TestCreator>(*pClient));
        // The call blocks, and nobody calls the server's update() meanwhile. The join therefore
        // relies on the server's transport answering without it.
        if (pszPassword && !pClient->connectToServer("127.0.0.1", pszPassword))
            return nullptr;
        return pClient;
    }
    static TestCreator& CreatorOf(Net::NetSystem& client)
    {
        // Valid for clients from MakeClient, or others given a TestCreator by hand, since the cast
        // is not checked.
        return *static_cast<TestCreator*>(client.getObjectCreator());
    }
    bool Until(const std::function<bool()>& done, std::initializer_list<Net::NetSystem*> others = {})
    {
        // Each pass turns the server first, then the listed peers, then asks the condition. A
        // client left out of the list does not move on, so a condition that depends on it would
        // run into the time limit.
        return nettest::WaitUntil([&] {
            server.update();
            for (Net::NetSystem* pOther : others)
                pOther->update();
            return done();
        });
    }

    uint16_t port = 0;
    nettest::FixedCamera camera;
    Net::NetSystem server;
};

TEST_F(NetLoop, AClientConnectsGetsTheMissionAndTheStampedGameTimeAndReportsItsCamera)
{
    camera.vcEye = float3{10.0f, 0.0f, 20.0f};
    // 42.5 has an exact float form, so the time can be compared below without a tolerance after
    // its way over the network.
    CurrentFrame().fGameTime = 42.5f;
    auto pClient = MakeClient();
    ASSERT_TRUE(pClient);
    EXPECT_TRUE(pClient->isClient());
    EXPECT_FALSE(pClient->isAuthority());
    bool bSetup = false;
    // Connecting the handler after the join is early enough, because the mission setup is
    // delivered by a later update() and not inside connectToServer.
    pClient->signalMissionSetup.connect([&](const Net::NetMissionSetup& setup) {
        bSetup = setup.navalTypes.size() == 1 && setup.navalTypes[0] == "Destroyer";
    });
    uint32_t nStamp = 0;
    float fGameTime = 0;
    const uint32_t before = net::GetTime();
    ASSERT_TRUE(Until([&] { return bSetup && pClient->getServerGameTime(nStamp, fGameTime); }, {pClient.get()}));
    EXPECT_EQ(fGameTime, 42.5f);
    // The unsigned difference read as signed survives a wrap of the clock and allows a stamp later
    // than the reading. With before at 1000, a stamp of 1030 gives -30 and passes, while 940 gives
    // 60 and fails.
    EXPECT_LE(int32_t(before - nStamp), 50);
    // The server registered "Destroyer", so finding index 0 under capitals shows that the lookup
    // ignores case.
    EXPECT_EQ(pClient->getNavalTypeIndex("DESTROYER"), 0);
    EXPECT_EQ(pClient->getServerAddress().port, port);
    // The server may know the client by the address the client names as its own or by the loopback
    // address with its bound port. Either entry proves that the camera's view arrived.
    ASSERT_TRUE(Until([&] { return server.getViewTable()->find(pClient->getPeer()->GetInternalID()) ||
                                   server.getViewTable()->find(net::Address::Resolve(
                                       "127.0.0.1", pClient->getPeer()->GetBoundPort())); },
                      {pClient.get()}));
    EXPECT_GT(ModeOf(server)->nServerPackets, 0);
    EXPECT_GT(ModeOf(*pClient)->nClientPackets, 0);
}

TEST_F(NetLoop, ADeadPlayerSendsNoCameraAndAWrongPasswordNeverConnects)
{
    testsupport::LogCapture log;
    auto pDead = MakeClient(nullptr);
    // The mode has to be dead before the connection exists, or an early tick could already report
    // the camera. That is why the client was made without connecting.
    ModeOf(*pDead)->bDead = true;
    ASSERT_TRUE(pDead->connectToServer("127.0.0.1", "pw"));
    const net::Address dead = net::Address::Resolve("127.0.0.1", pDead->getPeer()->GetBoundPort());
    uint32_t nStamp = 0;
    float fTime = 0;
    // The time answer proves the client's ticks ran.
    ASSERT_TRUE(Until([&] { return pDead->getServerGameTime(nStamp, fTime); }, {pDead.get()}));
    // That something is not sent cannot be waited for, so a few more rounds give a stray camera
    // report the chance to arrive before the table is read.
    for (int i = 0; i < 5; ++i) {
        pDead->update();
        server.update();
    }
    EXPECT_EQ(server.getViewTable()->find(dead), nullptr);

    auto pWrong = MakeClient(nullptr);
    EXPECT_FALSE(pWrong->connectToServer("127.0.0.1", "guess"));
    EXPECT_TRUE(pWrong->isIdle());
    EXPECT_TRUE(log.Contains("could't connect to 127.0.0.1"));
}

TEST(NetSystemLimit, AServerLimitedToNoConnectionAdmitsNobody)
{
    Net::NetGameMode::setFactory([](int, Net::NetSystem& system) { return std::make_unique<TestMode>(system); });
    Net::NetSystem server;
    server.setPort(nettest::FreePort());
    server.createGameMode(0);
    // Zero is a real limit here and does not mean unlimited: the server still starts and is the
    // authority, but has no place to give.
    server.startServer(0, false);
    ASSERT_TRUE(server.isAuthority());
    EXPECT_EQ(server.getPeer()->GetMaximumIncomingConnections(), 0u);
    // A second host knocks: the server says it is full.
    net::Host client;
    ASSERT_TRUE(client.Startup(1, 0));
    // Success only means that the attempt has begun. The refusal comes later as a packet whose
    // first byte is its kind.
    ASSERT_TRUE(client.Connect("127.0.0.1", server.getPort(), ""));
    bool bRefused = false;
    ASSERT_TRUE(nettest::WaitUntil([&] {
        server.update();
        net::Packet packet;
        // The queue is emptied in each pass, and the flag is or-ed so that a later packet of
        // another kind cannot undo a refusal already seen.
        while (client.Receive(packet))
            bRefused = bRefused || packet.data[0] == net::kIdConnectionAttemptFailed;
        return bRefused;
    })) << "the refusal";
    EXPECT_EQ(server.getPeer()->NumberOfConnections(), 0u);
    EXPECT_TRUE(client.GetConnectionList().empty());
    EXPECT_EQ(static_cast<TestMode*>(server.getGameMode())->nServerPackets, 0) << "no player came in";
    server.stop();
    Net::NetGameMode::setFactory(nullptr);
}

TEST_F(NetLoop, TheSearchFindsTheServerWhileSearchOnlyPeersAnswerNoneAndRefuseConnections)
{
    server.getGameMode()->rules().nMaxPlayers = 16;
    Net::NetSystem searcher;
    // This is the port the search is sent to. The hosting server already holds it, so the searcher
    // listens on another one, which the second half of the test reads with GetBoundPort().
    searcher.setPort(port);
    searcher.startServer(8, true);
    ASSERT_TRUE(searcher.isSearchOnly());
    ASSERT_FALSE(searcher.isAuthority());
    ASSERT_TRUE(searcher.searchServer("127.0.0.1"));
    // Waiting for nPingSent to return to zero as well means that the ping has been answered, so
    // nPing below is a finished measurement.
    ASSERT_TRUE(Until([&] { return searcher.getServerCount() == 1 && searcher.getServerRecord(0)->nPingSent == 0; },
                      {&searcher}));
    Net::NetServerInfo info;
    const Net::NetServerRecord& found = *searcher.getServerRecord(0);
    // The record keeps the server's description as the bytes received, so it has to be parsed
    // before its fields can be checked.
    ASSERT_TRUE(info.fromBytes(found.info.data(), found.info.size()));
    EXPECT_EQ(info.sServerName, "Harbour");
    // Nobody has joined this server, so the three players are what its mode reports and not a
    // count of connections.
    EXPECT_EQ(info.nPlayers, 3u);
    EXPECT_TRUE(info.dwFlags & Net::NetServerInfo::kPassword);
    EXPECT_LT(found.nPing, 1000u);
    EXPECT_EQ(searcher.findServerByHost("127.0.0.1"), searcher.getServerRecord(0));
    EXPECT_EQ(searcher.findServerInfo(net::Address::Unassigned()), nullptr);
    // A second answer from the same server adds nothing.
    ASSERT_TRUE(searcher.searchServer("127.0.0.1"));
    for (int i = 0; i < 20; ++i) {
        server.update();
        searcher.update();
    }
    EXPECT_EQ(searcher.getServerCount(), 1);

    // A search-only peer neither answers a search nor keeps a connection.
    Net::NetSystem other;
    // Now the first searcher is the target. Both the search and the connection attempt go to the
    // port it is really bound to.
    other.setPort(searcher.getPeer()->GetBoundPort());
    other.startServer(8, true);
    ASSERT_TRUE(other.searchServer("127.0.0.1"));
    auto pClient = MakeClient(nullptr);
    pClient->setPort(searcher.getPeer()->GetBoundPort());
    // The result is left aside on purpose: what counts is the searcher's own connection count,
    // checked after both peers have had time to react.
    pClient->connectToServer("127.0.0.1", "");
    for (int i = 0; i < 20; ++i) {
        searcher.update();
        other.update();
    }
    EXPECT_EQ(other.getServerCount(), 0);
    EXPECT_EQ(searcher.getPeer()->NumberOfConnections(), 0u);
}

TEST_F(NetLoop, TheLocalNetworkSearchFindsAServerOnThisMachine)
{
    Net::NetSystem searcher;
    searcher.setPort(port);
    searcher.startServer(8, true);
    ASSERT_TRUE(searcher.searchServers());
    ASSERT_TRUE(Until([&] { return searcher.getServerCount() == 1; }, {&searcher})) << "the server beside the search";
    // The search named no host, yet the record has to be found under the loopback name, so a
    // server on the same machine can be looked up like any other.
    EXPECT_EQ(searcher.findServerByHost("127.0.0.1"), searcher.getServerRecord(0));
}

// Transport connections that never send the game's handshake hold every
// place of a three-player server: two real clients still join one after the
// other and get their mission records, and the silent ones are dropped
// once their time is up while the clients stay.
TEST_F(NetLoop, ClientsJoinAServerWhosePlacesAreHeldBySilentConnections)
{
    // Starting again replaces the fixture's sixteen places with three, which the silent peers can
    // fill.
    server.startServer(3, false);
    server.getPeer()->SetIncomingPassword("pw");
    // The three player places and the extra places kept for handshakes are both counted, so no
    // transport place is left free when the real clients arrive.
    const size_t nSilent = 3 + net::Host::kHandshakePlaces;
    nettest::RawEnetPeer silent(nSilent);
    for (size_t i = 0; i < nSilent; ++i)
        ASSERT_NE(silent.connect(port), nullptr);
    ASSERT_TRUE(silent.serviceUntil([&] {
        server.update();
        return silent.nConnects == int(nSilent);
    })) << silent.nConnects << " silent connections";

    std::vector<std::unique_ptr<Net::NetSystem>> clients;
    for (int i = 0; i < 2; ++i) {
        bool bSetup = false;
        auto pClient = std::make_unique<Net::NetSystem>();
        pClient->setPort(port);
        pClient->createGameMode(0);
        pClient->setObjectCreator(std::make_unique<TestCreator>(*pClient));
        pClient->signalMissionSetup.connect([&](const Net::NetMissionSetup&) { bSetup = true; });
        // The join blocks while it polls: the silent peer keeps quiet meanwhile.
        ASSERT_TRUE(pClient->connectToServer("127.0.0.1", "pw")) << "client " << i;
        // The silent peer is serviced along with the others so that its transport connections stay
        // alive. Otherwise the clients might get in merely because the silent ones had fallen
        // away.
        ASSERT_TRUE(Until([&] {
            silent.service();
            return bSetup;
        }, {pClient.get()})) << "client " << i << " gets its mission";
        clients.push_back(std::move(pClient));
    }
    // Only connections that finished the game's handshake are counted: the two clients, not the
    // silent ones still open at this point.
    EXPECT_EQ(server.getPeer()->NumberOfConnections(), 2u);

    // The clients are updated during the long wait too, so that they stay in the game. The limit
    // is the handshake timeout plus ten seconds, which leaves room for a slow machine.
    ASSERT_TRUE(nettest::WaitUntil([&] {
        silent.service();
        server.update();
        for (auto& pClient : clients)
            pClient->update();
        return silent.connectedPeers() == 0;
    }, int(net::Host::kHandshakeTimeoutMs) + 10000)) << silent.connectedPeers() << " silent connections left";
    EXPECT_EQ(server.getPeer()->NumberOfConnections(), 2u);
    for (auto& pClient : clients)
        EXPECT_TRUE(pClient->isClient());
}

// A client joined to a server of the test's own that answers the game time
// with numbers no game has: each answer is refused and the scene's clock
// keeps its time, the kind is logged once, and a server that keeps at it
// is left with a word to the player; a sane answer sets the clock.
TEST(HostileServerLoop, AClientRefusesGameTimesNoGameHasAndLeavesAServerThatKeepsSendingThem)
{
    testsupport::LogCapture log;
    // Counts the captured lines that contain the text, so a test can demand exactly one line and
    // not just its presence.
    const auto logged = [&](const std::string& text) {
        return std::count_if(log.Lines().begin(), log.Lines().end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const uint16_t port = nettest::FreePort();
    nettest::HostileServer hostile(port);
    ASSERT_TRUE(hostile.ok());
    Net::NetGameMode::setFactory([](int, Net::NetSystem& system) { return std::make_unique<TestMode>(system); });
    Net::NetSystem client;
    client.setPort(port);
    client.createGameMode(0);
    std::vector<std::string> notices;
    int nReturns = 0;
    client.signalNotice.connect([&](const StringA& sText) { notices.emplace_back(sText.c_str()); });
    client.signalReturnToMenu.connect([&] { ++nReturns; });
    std::atomic<bool> bJoining{true};
    // connectToServer blocks until it is answered, and this server answers only while it is
    // serviced, so a second thread has to do that during the join.
    std::thread serving([&] {
        while (bJoining)
            hostile.service();
    });
    const bool bJoined = client.connectToServer("127.0.0.1", "");
    bJoining = false;
    // The thread is joined before the result is asserted. Leaving the test with a running thread
    // would end the process, and from here on the main thread services the same server itself.
    serving.join();
    ASSERT_TRUE(bJoined);
    ASSERT_TRUE(nettest::WaitUntil([&] {
        hostile.service();
        return hostile.hasClient();
    }));
    struct Scene final : CRootObject {};
    Scene scene;
    // Time answers are applied to the clock of the frame's root, so a scene has to be in place
    // before the first one is sent. It is a local object and is taken out again at the end.
    CurrentFrame().pRoot = &scene;
    // The stamp is the present moment, so hardly any travel time can be added to the seconds sent.
    // That is why the clock is expected between 120 and 121.
    const auto answer = [&](float fSeconds) {
        net::BitStream stream;
        Net::Msg::writeTimeAnswer(stream, net::GetTime(), fSeconds);
        hostile.send(std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed()));
    };
    // Fifty rounds with pauses of 2 ms last at least 100 ms, enough for the answers to arrive
    // where no single condition tells that all were handled.
    const auto settle = [&] {
        for (int i = 0; i < 50; ++i) {
            hostile.service();
            client.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    answer(120.0f);
    ASSERT_TRUE(nettest::WaitUntil([&] {
        hostile.service();
        client.update();
        return scene.Clock().fTime >= 120.0f;
    })) << "a sane answer sets the clock";
    EXPECT_LT(scene.Clock().fTime, 121.0f);

    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // The values fail in different ways. NaN makes every ordering comparison false, so a plain
    // test for too small or too large lets it through; 1.0e30 is finite but far too large; -5 lies
    // below the range and twice kMaxGameTime above it.
    const float broken[] = {fNaN, std::numeric_limits<float>::infinity(), 1.0e30f, -5.0f,
                           Net::NetSystem::kMaxGameTime * 2};
    for (float f : broken)
        answer(f);
    settle();
    // Refusals are counted per server address. All five broken answers have to be there, which
    // also shows that none was lost on the way.
    EXPECT_EQ(client.refusals().count(client.getServerAddress()), std::size(broken));
    EXPECT_TRUE(client.isClient()) << "a few refusals are borne";
    // A NaN in the clock would fail this comparison as well, so the pair of bounds covers every
    // broken value sent.
    EXPECT_GE(scene.Clock().fTime, 120.0f);
    EXPECT_LT(scene.Clock().fTime, 121.0f) << "no broken time reached the clock";
    EXPECT_EQ(logged("a game time that is not finite or out of range"), 1) << "the kind is logged once";

    // Five refusals are already counted, so kLimit more take the count past the limit.
    for (uint32_t i = 0; i < Net::PeerRefusals::kLimit; ++i)
        answer(fNaN);
    ASSERT_TRUE(nettest::WaitUntil([&] {
        hostile.service();
        client.update();
        return client.isIdle();
    })) << "the client leaves a server that keeps sending them";
    // Answers still under way when the client leaves must not repeat the notice or the return to
    // the menu, hence exactly one of each.
    EXPECT_EQ(notices, std::vector<std::string>{Net::NetSystem::kBrokenServerNotice});
    EXPECT_EQ(nReturns, 1) << "back to the network menu";
    EXPECT_EQ(logged("The server's game is left"), 1);
    CurrentFrame().pRoot = nullptr;
    Net::NetGameMode::setFactory(nullptr);
}

// Search requests straight from a socket, as anyone on the network could
// send them: only the game's own form is answered, never with more bytes
// than it took, and one address gets a few answers, not one per request.
TEST_F(NetLoop, SearchAnswersAreNoLongerThanTheRequestAndRationedPerAddress)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    // Builds the whole datagram by hand: the magic bytes, the kind, then the data. The returned
    // size includes that head, so it can be compared with the full length of an answer.
    const auto send = [&](const std::vector<uint8_t>& data) {
        std::vector<uint8_t> datagram(std::begin(net::kUnconnectedMagic), std::end(net::kUnconnectedMagic));
        datagram.push_back(uint8_t(net::UnconnectedKind::Advertise));
        datagram.insert(datagram.end(), data.begin(), data.end());
        sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        return datagram.size();
    };
    // The answers' lengths, while the server runs for a while.
    const auto answers = [&] {
        std::vector<size_t> lengths;
        for (int i = 0; i < 200; ++i) {
            server.update();
            uint8_t buffer[2048];
            for (ssize_t n; (n = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0;)
                lengths.push_back(size_t(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return lengths;
    };
    const auto request = Net::SearchAnswers::request();
    const std::vector<uint8_t> form(request.begin(), request.end());
    std::vector<uint8_t> padded = form;
    // Length and beginning stay those of a proper request and only the last byte differs, so a
    // check of the size and the leading bytes alone would not notice it.
    padded.back() = 1;
    struct Case {
        const char* pszWhat;
        std::vector<uint8_t> data;
    };
    const Case refused[] = {
        {"the bare byte", {Net::kMsgSearchRequest}},
        {"a short request", std::vector<uint8_t>(form.begin(), form.end() - 1)},
        {"a longer request", [&] { auto v = form; v.push_back(0); return v; }()},
        {"something in the padding", padded},
    };
    for (const Case& c : refused) {
        // Each form gets its own window, so an answer can be laid to the case that caused it.
        send(c.data);
        EXPECT_TRUE(answers().empty()) << c.pszWhat;
    }
    const size_t nRequestBytes = send(form);
    const std::vector<size_t> one = answers();
    ASSERT_EQ(one.size(), 1u) << "the game's own request is answered";
    EXPECT_LE(one[0], nRequestBytes) << "an answer never outweighs its request";

    // A burst from one address: a few answers at once, the rest refused;
    // the address earns answers again as time passes.
    for (int i = 0; i < 40; ++i)
        send(form);
    const std::vector<size_t> burst = answers();
    // The single request before has already used part of this address's allowance, so the burst
    // need not bring the full kBurst answers. One is the least, kBurst the most.
    EXPECT_GE(burst.size(), 1u);
    EXPECT_LE(burst.size(), size_t(Net::SearchAnswers::kBurst));
    // Two refill periods pass, so at least one answer has been earned again even if the burst used
    // up all of them.
    std::this_thread::sleep_for(std::chrono::milliseconds(Net::SearchAnswers::kRefillMs * 2));
    send(form);
    EXPECT_EQ(answers().size(), 1u) << "answers again later";
    close(fd);
}

TEST(SearchAnswers, AllAddressesTogetherGetABoundedNumberASecond)
{
    Net::SearchAnswers answers;
    uint32_t nAllowed = 0;
    // Every request comes from a different address at the same time of 5000, so no address reaches
    // its own ration and only the common limit can refuse. The time is passed in, so nothing has
    // to wait.
    for (uint32_t i = 0; i < 1000; ++i)
        nAllowed += answers.allow(net::Address{0x0A000000u + i, 32123}, 5000) ? 1 : 0;
    EXPECT_EQ(nAllowed, Net::SearchAnswers::kPerSecond);
    // The time is 1000 ms later and the address is new, so the answer depends only on the common
    // limit starting afresh.
    EXPECT_TRUE(answers.allow(net::Address{0x0B000000u, 32123}, 6000)) << "the next second";
}

TEST_F(NetLoop, AReplicaIsBuiltFollowedAddressedBothWaysAndDestroyedAlsoForALateClient)
{
    auto pClient = MakeClient();
    ASSERT_TRUE(pClient);
    auto pHull = std::make_unique<TestHull>(server, false);
    // The value is set before the construction goes out, so the copy has to start with 5 without
    // waiting for a state update.
    pHull->pReplica->value = 5;
    pHull->pReplica->ConstructEverywhere();
    ASSERT_NE(pHull->pReplica->GetNetworkID(), net::kUnassignedNetworkId);
    TestCreator& creator = CreatorOf(*pClient);
    ASSERT_TRUE(Until([&] { return creator.hulls.size() == 1; }, {pClient.get()}));
    // The reference lives as long as the client's hull. It must not be used after the server's
    // hull is destroyed at the end.
    nettest::TestReplica& copy = *creator.hulls[0]->pReplica;
    EXPECT_EQ(copy.value, 5u);
    EXPECT_FALSE(copy.IsAuthoritative());
    EXPECT_TRUE(pHull->pReplica->IsAuthoritative());

    // The server's tick sends the state every 70 ms.
    pHull->pReplica->value = 6;
    ASSERT_TRUE(Until([&] { return copy.value == 6; }, {pClient.get()}));

    // The client's player owns the object: the server takes his event.
    ModeOf(server)->owners[pHull.get()] = net::Address::Resolve("127.0.0.1", pClient->getPeer()->GetBoundPort());
    // Both events carry one byte after the head that BeginEvent writes. The different numbers, 11
    // upwards and 12 downwards, show that neither side merely received its own event.
    net::BitStream toServer;
    copy.BeginEvent(toServer, nettest::TestReplica::kEventKind);
    toServer.Write(uint8_t(11));
    ASSERT_TRUE(copy.SendEvent(toServer));
    net::BitStream toClients;
    pHull->pReplica->BeginEvent(toClients, nettest::TestReplica::kEventKind);
    toClients.Write(uint8_t(12));
    ASSERT_TRUE(pHull->pReplica->SendEvent(toClients));
    ASSERT_TRUE(Until([&] { return !pHull->pReplica->events.empty() && !copy.events.empty(); }, {pClient.get()}));
    EXPECT_EQ(pHull->pReplica->events[0], 11);
    EXPECT_EQ(copy.events[0], 12);

    // Out of scope, the state stops.
    const net::Address clientAddress = net::Address::Resolve("127.0.0.1", pClient->getPeer()->GetBoundPort());
    // The scope is withdrawn for this one address only, so a client that joins later still gets
    // the object.
    server.getReplicaManager()->SetScope(pHull->pReplica, false, clientAddress, false);
    pHull->pReplica->value = 99;
    for (int i = 0; i < 30; ++i) {
        server.update();
        pClient->update();
    }
    EXPECT_EQ(copy.value, 6u);

    auto pLate = MakeClient();
    ASSERT_TRUE(pLate);
    ASSERT_TRUE(Until([&] { return CreatorOf(*pLate).hulls.size() == 1; }, {pClient.get(), pLate.get()}));
    // The late client is given the value at the time it joins, 99, and not the 5 the object was
    // first constructed with.
    EXPECT_EQ(CreatorOf(*pLate).hulls[0]->pReplica->value, 99u);

    // Destroying the server's hull has to remove the copies everywhere, also on the first client,
    // which no longer receives the object's state.
    pHull.reset();
    ASSERT_TRUE(Until([&] { return creator.hulls.empty() && CreatorOf(*pLate).hulls.empty(); },
                      {pClient.get(), pLate.get()}));
}

TEST_F(NetLoop, EarlyConstructionsWaitForTheirObjectAndReplayOnePerFrame)
{
    auto pClient = MakeClient();
    ASSERT_TRUE(pClient);
    TestCreator& creator = CreatorOf(*pClient);
    // The key and the two zeros form the triple that deferConstruction is given below, and the 4
    // is its second argument: nKey 1 matches {1, 0, 0} with 4. The read offset is in bits, so 8
    // skips the one leading byte.
    auto construction = [&](uint32_t nKey) {
        net::BitStream stream;
        stream.Write(uint8_t(0xAB)); // what precedes the kind
        stream.Write(TestCreator::kKeyedKind);
        stream.Write(nKey);
        stream.Write(uint32_t(0));
        stream.Write(uint32_t(0));
        stream.Write(net::NetworkId(4));
        stream.SetReadOffset(8);
        return stream;
    };
    // Two constructions come before their shots.
    for (uint32_t nKey : {1u, 2u}) {
        net::BitStream stream = construction(nKey);
        creator.ReceiveConstruction(stream, 0, net::NetworkId(100 + nKey), nullptr, net::Address::Unassigned(),
                                    *pClient->getReplicaManager());
    }
    EXPECT_EQ(pClient->getSession()->stored().size(), 2u);
    // One object goes before its construction is replayed: no record is left.
    {
        // The object is counted by reference and this is its only holder, so Release() destroys
        // it. The pending record has to go with it, or a later replay would reach a dead object.
        CAbstract3DObject* pGone = new CAbstract3DObject;
        pClient->deferConstruction({7, 0, 0}, 4, pGone);
        EXPECT_EQ(pClient->getPendingCount(), 1u);
        pGone->Release();
        EXPECT_EQ(pClient->getPendingCount(), 0u);
    }
    CAbstract3DObject first, second;
    pClient->deferConstruction({1, 0, 0}, 4, &first);
    pClient->deferConstruction({2, 0, 0}, 4, &second);
    // Both objects are registered and both constructions are stored, yet one update binds only one
    // of them. The second has to wait for the next update.
    pClient->update();
    EXPECT_EQ(creator.nBound, 1);
    pClient->update();
    EXPECT_EQ(creator.nBound, 2);
    EXPECT_TRUE(pClient->getSession()->stored().empty());
    EXPECT_EQ(pClient->getPendingCount(), 0u);

    // Left behind by a game, they never reach the next one.
    net::BitStream late = construction(3);
    // No object is registered for key 3, so this construction stays stored until the game is left.
    creator.ReceiveConstruction(late, 0, 103, nullptr, net::Address::Unassigned(), *pClient->getReplicaManager());
    bool bBackToMenu = false;
    pClient->signalReturnToMenu.connect([&] { bBackToMenu = true; });
    // No update follows, so the signal, the idle state and the emptied store all have to be done
    // when leaveGame returns.
    pClient->leaveGame(true);
    EXPECT_TRUE(bBackToMenu);
    EXPECT_TRUE(pClient->isIdle());
    EXPECT_TRUE(pClient->getSession()->stored().empty());
}

} // namespace
