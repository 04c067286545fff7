// The network system as the program wires it: the client and scheduler's
// seam, the weapons' network mode, the vessels' authority and the menus'
// link all answer from the one network system. One peer hosts with a
// password; the program's system finds it on loopback, joins and gets the
// stamped game time through the seam the scheduler steps.
#include "app/NavalServicesSeam.h"
#include "app/NetworkWiring.h"
#include "app/seams/ClientSeams.h"
#include "config/FrameValues.h"
#include "menu/NetGameLink.h"
#include "naval/NavalServices.h"
#include "net/CommonNetMode.h"
#include "net/NetServerInfo.h"
#include "weapons/WeaponServices.h"

#include "../net/LoopbackPort.h"
#include "../net/NetGameFakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives one NetworkWiring and reads the result back through the static accessors that the rest of
// the program uses: the client seams, the weapon and naval services and the menus' link. A change
// made through one of them, or on the network system itself, has to show in the others. That state
// is shared by the process, so SetUp registers the seams and TearDown takes them back before the
// members are destroyed. No frame loop runs here, and each test steps the network or the game mode
// itself.
class NetworkSeams : public ::testing::Test {
protected:
    void SetUp() override
    {
        wiring = std::make_unique<NetworkWiring>();
        wiring->Register(naval);
        NavalServices::Register(&naval);
        // The search is given an address without a port, so the program's system and the join
        // test's host must both be set to this one to meet.
        port = nettest::FreePort();
        wiring->System().setPort(port);
    }
    void TearDown() override
    {
        // The registry holds a pointer to the fixture's own member, which must be cleared before
        // that member goes.
        NavalServices::Register(nullptr);
        wiring->Unregister(naval);
    }

    // Declared before the wiring it is registered with, so it is destroyed after it: members go in
    // reverse order.
    NavalServicesSeam naval;
    std::unique_ptr<NetworkWiring> wiring;
    uint16_t port = 0;
};

TEST_F(NetworkSeams, WithoutAGameEverySeamSaysSinglePlay)
{
    EXPECT_FALSE(ClientSeams::Network().HasPeer());
    EXPECT_FALSE(ClientSeams::Network().HasGameMode());
    EXPECT_FALSE(ClientSeams::Network().IsNetworkGame());
    EXPECT_EQ(WeaponServices::Get().GetNetworkMode(), WeaponServices::kSinglePlay);
    // With no peer at all the local game still decides about its vessels; authority is lost only
    // as a client, as the join test shows.
    EXPECT_TRUE(NavalServices::Get().IsAuthoritative());
    EXPECT_FALSE(Gui::NetGameLink::get()->isActive());

    // Hosting: a server is in its game and decides.
    wiring->System().createGameMode(0);
    // The second argument separates the roles: false makes this system a server that is in its
    // game at once, while true, in the join test, leaves it outside any network game until it
    // connects.
    wiring->System().startServer(8, false);
    EXPECT_TRUE(ClientSeams::Network().IsNetworkGame());
    EXPECT_TRUE(ClientSeams::Network().IsInGame());
    EXPECT_FALSE(ClientSeams::Network().IsJoiningClient());
    EXPECT_EQ(WeaponServices::Get().GetNetworkMode(), WeaponServices::kServer);
    EXPECT_TRUE(WeaponServices::Get().IsServerStarted());
    EXPECT_TRUE(NavalServices::Get().IsAuthoritative());
    EXPECT_FALSE(NavalServices::Get().IsNetworkClient());
    EXPECT_TRUE(Gui::NetGameLink::get()->isGameRunning());
    Gui::NetGameLink::get()->leaveGame(false);
    EXPECT_FALSE(Gui::NetGameLink::get()->isActive());
}

TEST_F(NetworkSeams, AClickFromTheMissionsInputReachesTheRespawnPrompt)
{
    wiring->System().createGameMode(0);
    wiring->System().startServer(8, false);
    auto& mode = *static_cast<Net::CommonNetMode*>(wiring->System().getGameMode());
    nettest::ShownMatch shown;
    mode.setDisplay(std::make_unique<nettest::RecordingDisplay>(shown));
    // With no wait to sit out, the single step below is enough to bring up the click prompt,
    // although the clock set by hand stands still.
    mode.settings().respawnTime = 0;
    CurrentFrame().fRealTime = 100.0f;
    mode.onLocalNavalDestroyed(nullptr);
    mode.commonStep(1000);
    ASSERT_EQ(mode.promptState(), Net::CommonNetMode::kPromptClick);
    // One click does two things: it takes the prompt from kPromptClick to kPromptNone and puts one
    // entry in the join queue.
    ClientSeams::Network().RespawnOnClick();
    EXPECT_EQ(mode.promptState(), Net::CommonNetMode::kPromptNone);
    EXPECT_EQ(mode.joinQueue().size(), 1u);
    Gui::NetGameLink::get()->leaveGame(false);
}

TEST_F(NetworkSeams, TheProgramFindsAServerJoinsWithThePasswordAndGetsTheGameTime)
{
    Net::NetSystem host;
    host.setPort(port);
    host.createGameMode(0);
    host.getGameMode()->rules().sServerName = "Loopback";
    // A server whose environment file is missing sends every client away.
    static_cast<Net::CommonNetMode*>(host.getGameMode())->settings().environmentName = "mp_strait";
    host.addNavalType("Destroyer");
    host.startServer(8, false);
    // Set before the search, so the server record found below already carries the kPassword flag.
    host.getPeer()->SetIncomingPassword("harbour");

    Net::NetSystem& program = wiring->System();
    program.startServer(8, true);
    EXPECT_FALSE(ClientSeams::Network().IsNetworkGame());
    ASSERT_TRUE(program.searchServer("127.0.0.1"));
    // Host and program share this thread, so the wait has to step both in turn; with either left
    // out, no answer would come through.
    ASSERT_TRUE(nettest::WaitUntil([&] {
        host.update();
        ClientSeams::Network().Update();
        return program.getServerCount() == 1;
    }));
    Net::NetServerInfo info;
    ASSERT_TRUE(info.fromBytes(program.getServerRecord(0)->info.data(), Net::NetServerInfo::kSize));
    EXPECT_EQ(info.sServerName, "Loopback");
    ASSERT_TRUE(info.dwFlags & Net::NetServerInfo::kPassword);

    // The search ran without a game mode on this side; one is made only now, ahead of the
    // connection.
    program.createGameMode(0);
    ASSERT_TRUE(program.connectToServer(program.getServerRecord(0)->address.ToString(false).c_str(), "harbour"));
    EXPECT_TRUE(ClientSeams::Network().IsJoiningClient());
    uint32_t nStamp = 0;
    float fTime = 0;
    // The mission record lets the client in.
    ASSERT_TRUE(nettest::WaitUntil([&] {
        host.update();
        ClientSeams::Network().Update();
        // The game time is asked for first, so when the wait ends nStamp and fTime have been
        // filled in and the client is in the game. Starting nStamp at 0 lets the check below tell
        // a real stamp from an untouched one.
        return program.getServerGameTime(nStamp, fTime) && ClientSeams::Network().IsInGame();
    }));
    EXPECT_NE(nStamp, 0u);
    EXPECT_FALSE(ClientSeams::Network().IsJoiningClient());
    EXPECT_TRUE(ClientSeams::Network().HasPeer());
    EXPECT_EQ(WeaponServices::Get().GetNetworkMode(), WeaponServices::kClient);
    EXPECT_FALSE(WeaponServices::Get().IsServerStarted());
    // The reverse of the hosting test: a joined client leaves decisions about vessels to the
    // server.
    EXPECT_FALSE(NavalServices::Get().IsAuthoritative());
    EXPECT_TRUE(NavalServices::Get().IsNetworkClient());
    EXPECT_TRUE(Gui::NetGameLink::get()->isGameRunning());
    ClientSeams::Network().LeaveGame(0);
    EXPECT_FALSE(ClientSeams::Network().IsNetworkGame());
}

} // namespace
