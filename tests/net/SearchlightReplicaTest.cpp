// A searchlight of a replicated vessel between a server and two clients on
// loopback: the client whose player owns it switches it and tells the
// server, which follows and tells every other client but not the one that
// switched; another client's switch is refused; the server's aim rides in
// the vessel's state and a peer's aim event turns the light.
#include "NetGameFakes.h"
#include "NetTestPeers.h"

#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSearchlightSyncObject.h"
#include "net/NetSystem.h"
#include "weapons/CSearchlightObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A vessel with one searchlight and its replica bound to the same id on
// every system, as the creator binds a copy.
struct LitVessel {
    static constexpr net::NetworkId kId = 5;

    explicit LitVessel(Net::NetSystem& system) : pNaval(nettest::FloatingVessel()), pLight(new CSearchlightObject())
    {
        pNaval->AttachChild(pLight);
        pLight->SetOwner(pNaval);
        pReplica = Net::NetSyncObject::Create<Net::NetNavalSyncObject>(system.getObjectList(), *pNaval);
        pReplica->SetParent(pNaval);
        pReplica->AddSearchlightReplica(*pLight);
        pReplica->SetNetworkIDManager(system.getNetworkIdManager());
        pReplica->SetNetworkID(kId);
        pComponent = dynamic_cast<Net::NetSearchlightSyncObject*>(pReplica->GetComponent(0));
    }
    ~LitVessel()
    {
        delete pReplica;
        pNaval->Release();
    }

    CNavalObject* pNaval;
    CSearchlightObject* pLight;
    Net::NetNavalSyncObject* pReplica = nullptr;
    Net::NetSearchlightSyncObject* pComponent = nullptr;
};

class SearchlightReplica : public ::testing::Test {
protected:
    void SetUp() override
    {
        Net::NetGameMode::setFactory(
            [](int, Net::NetSystem& system) { return std::make_unique<nettest::TestMode>(system); });
        server.setPort(nettest::FreePort());
        server.createGameMode(0);
        server.startServer(4, false);
        ASSERT_TRUE(server.isAuthority());
        for (auto* pClient : {&first, &second}) {
            pClient->setPort(server.getPort());
            pClient->createGameMode(0);
            pClient->setObjectCreator(std::make_unique<nettest::TestCreator>(*pClient));
            ASSERT_TRUE(pClient->connectToServer("127.0.0.1", ""));
        }
        uint32_t nStamp = 0;
        float fTime = 0.0f;
        ASSERT_TRUE(Pump([&] {
            return first.getServerGameTime(nStamp, fTime) && second.getServerGameTime(nStamp, fTime);
        }));
    }
    void TearDown() override
    {
        first.stop();
        second.stop();
        server.stop();
        Net::NetGameMode::setFactory(nullptr);
    }
    template <class Done>
    bool Pump(Done done)
    {
        return nettest::WaitUntil([&] {
            server.update();
            first.update();
            second.update();
            return done();
        });
    }
    void PumpFor(int nRounds)
    {
        for (int i = 0; i < nRounds; ++i) {
            server.update();
            first.update();
            second.update();
        }
    }

    Net::NetSystem server;
    Net::NetSystem first;
    Net::NetSystem second;
};

TEST_F(SearchlightReplica, AClientsSwitchReachesTheServerAndEveryOtherClientButNotItself)
{
    LitVessel onServer(server), onFirst(first), onSecond(second);
    ASSERT_NE(onFirst.pComponent, nullptr);
    // The vessel is the first client's player's.
    static_cast<nettest::TestMode*>(server.getGameMode())->owners[onServer.pNaval] =
        net::Address::Resolve("127.0.0.1", first.getPeer()->GetBoundPort());

    // The first client's player switches the light on: his light is on at
    // once and the word goes to the server. His light is put out here
    // (without a word) so that an echo would show.
    onFirst.pLight->Enable();
    EXPECT_TRUE(onFirst.pLight->IsEnabled());
    onFirst.pLight->TurnOff();
    ASSERT_TRUE(Pump([&] { return onServer.pLight->IsEnabled() && onSecond.pLight->IsEnabled(); }))
        << "server " << onServer.pLight->IsEnabled() << ", other client " << onSecond.pLight->IsEnabled();
    PumpFor(20);
    EXPECT_FALSE(onFirst.pLight->IsEnabled()) << "the server does not tell the client that switched";

    // Off from the other client, whose light it is not: the server keeps it
    // on and nobody follows.
    const net::Address secondAddress = net::Address::Resolve("127.0.0.1", second.getPeer()->GetBoundPort());
    onSecond.pLight->Disable();
    ASSERT_TRUE(Pump([&] { return server.getGuard().refusals(secondAddress) == 1; })) << "refused";
    EXPECT_TRUE(onServer.pLight->IsEnabled());

    // Off from its owner: the server and the other client follow.
    onFirst.pLight->TurnOn();
    onSecond.pLight->TurnOn();
    onFirst.pLight->Disable();
    EXPECT_TRUE(Pump([&] { return !onServer.pLight->IsEnabled() && !onSecond.pLight->IsEnabled(); }));
}

TEST_F(SearchlightReplica, TheServersAimRidesInTheStateAndAPeersAimTurnsTheLight)
{
    LitVessel onServer(server), onFirst(first);
    // The state the server sends carries the aim; the copy takes it.
    onServer.pLight->SetTargetPosition({300.0f, 10.0f, -200.0f});
    const float3 vcServerAim = onServer.pLight->GetTurret()->GetAimPoint();
    net::BitStream state;
    onServer.pComponent->Serialize(state, 0, 0, net::Address::Unassigned());
    onFirst.pComponent->Deserialize(state, net::GetTime(), net::GetTime(), net::Address::Unassigned());
    EXPECT_EQ(onFirst.pComponent->GetAimPoint(), vcServerAim);

    // A peer's aim event turns the light there; a broken one is ignored.
    for (const float fBad : {std::nanf(""), 1e30f}) {
        net::BitStream bad;
        Net::Msg::writeFloat3(bad, {fBad, 0.0f, 0.0f});
        onServer.pComponent->HandleEvent(Net::NetSearchlightSyncObject::kAim, bad, net::Address::Unassigned(),
                                         net::GetTime());
        EXPECT_EQ(onServer.pComponent->GetAimPoint(), float3{}) << fBad;
    }
    net::BitStream aim;
    Net::Msg::writeFloat3(aim, {-50.0f, 0.0f, 400.0f});
    onServer.pComponent->HandleEvent(Net::NetSearchlightSyncObject::kAim, aim, net::Address::Unassigned(),
                                     net::GetTime());
    EXPECT_EQ(onServer.pComponent->GetAimPoint(), (float3{-50.0f, 0.0f, 400.0f}));
}

} // namespace
