// The server's moving objects on a client, through the program's wiring: the
// program hosts a game, a peer on loopback joins it, and the vessel the
// server's player sails is built on the peer from its description, bound to
// the server's id, and follows the server's vessel as it moves.
#include "ClientFixture.h"

#include "app/NavalServicesSeam.h"
#include "app/NetworkWiring.h"
#include "naval/CNavalObject.h"
#include "net/CommonNetMode.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetObjectsCreator.h"
#include "world/CRootObject.h"

#include "../net/LoopbackPort.h"
#include "../net/NetGameFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class NetReplicaProgram : public clienttest::ClientFixture {
protected:
    void SetUp() override
    {
        Start();
        RunFrames(2);
        NavalServices::Register(&naval);
        wiring = std::make_unique<NetworkWiring>();
        wiring->Register(naval);
        wiring->System().setPort(nettest::FreePort());
    }
    void TearDown() override
    {
        m_pClient.reset();
        wiring->Unregister(naval);
        wiring.reset();
        NavalServices::Register(nullptr);
    }

    // The peer's copies of vessels: the replicas of its list whose vessel
    // is driven by the network.
    static Net::NetNavalSyncObject* FindCopy(Net::NetSystem& system)
    {
        for (Net::NetSyncObject* pReplica : system.getObjectList())
            if (auto* pNaval = dynamic_cast<Net::NetNavalSyncObject*>(pReplica);
                pNaval && pNaval->GetVessel().IsNetworkCopy())
                return pNaval;
        return nullptr;
    }

    NavalServicesSeam naval;
    std::unique_ptr<NetworkWiring> wiring;
};

TEST_F(NetReplicaProgram, TheServersVesselIsBuiltOnTheJoiningPeerAndItsCopyFollowsIt)
{
    Net::NetSystem& program = wiring->System();
    program.createGameMode(0);
    auto* pMode = dynamic_cast<Net::CommonNetMode*>(program.getGameMode());
    ASSERT_NE(pMode, nullptr);
    const std::vector<StringA> types{"elco"};
    Net::NetNavalTypeChoice choice;
    choice.pNames = &types;
    Net::NetworkSettings settings;
    settings.navalTypes = &choice;
    settings.numBots = 0;
    settings.environmentName = "mp_strait";
    pMode->setSettings(settings);
    pMode->addMissionToRotation("network/strait", 11);
    program.startServer(8, false);
    RunFrames(4);
    ASSERT_FALSE(m_pClient->IsMissionLoading());
    ASSERT_FALSE(pMode->players().empty());

    nettest::FakeHost peerHost(false);
    Net::NetSystem peer;
    peer.setGameHost(&peerHost);
    peer.setPort(program.getPort());
    peer.createGameMode(0);
    ASSERT_TRUE(peer.connectToServer("127.0.0.1", ""));
    ASSERT_NE(dynamic_cast<Net::NetObjectsCreator*>(peer.getObjectCreator()), nullptr)
        << "the peer builds its copies with the program's creator";
    ASSERT_TRUE(nettest::WaitUntil([&] {
        m_pClient->Frame();
        peer.update();
        return peerHost.nEnded == 1;
    }));

    // The server's own player sails a vessel; made by the program, it has
    // its replica in the program's system.
    CNavalObject* pVessel = nettest::FloatingVessel();
    auto* pReplica = dynamic_cast<Net::NetNavalSyncObject*>(pVessel->GetSyncObject());
    ASSERT_NE(pReplica, nullptr) << "the vessel seam makes the replica in a network game";
    Net::NetPlayer& own = pMode->players()[0];
    own.pNaval = pVessel;
    own.sNavalType = "Elco";
    own.bDead = false;
    pVessel->SetPosition({100.0f, 0.0f, 50.0f});

    Net::NetNavalSyncObject* pCopy = nullptr;
    ASSERT_TRUE(nettest::WaitUntil([&] {
        m_pClient->Frame();
        peer.update();
        pCopy = FindCopy(peer);
        return pCopy != nullptr;
    }, 5000)) << "the peer builds the server's vessel";
    EXPECT_EQ(pCopy->GetNetworkID(), pReplica->GetNetworkID());
    EXPECT_TRUE(m_logCapture.Contains("Naval created as Net object - 'elco'"));
    CNavalObject& copy = pCopy->GetVessel();
    EXPECT_NE(copy.GetHullActor(), nullptr) << "the copy is the described vessel, hull and all";

    // The copy follows as the server's vessel moves.
    const auto near = [&](const float3& target) {
        const float3 p = copy.GetPosition();
        return std::hypot(p.x - target.x, p.z - target.z) < 2.0f;
    };
    for (const float3 target : {float3{100.0f, 0.0f, 50.0f}, float3{160.0f, 0.0f, 20.0f}}) {
        pVessel->SetPosition(target);
        EXPECT_TRUE(nettest::WaitUntil([&] {
            m_pClient->Frame();
            peer.update();
            return near(target);
        }, 5000)) << "copy at " << copy.GetPosition().x << ", " << copy.GetPosition().z << " for " << target.x;
    }

    EXPECT_EQ(copy.GetParent(), CRootObject::Current()) << "the copy sails in the mission's world";

    // The peer's rudder order reaches the server's vessel, and the server's
    // word comes back to the copy.
    copy.SetRudder(0.5f);
    EXPECT_FLOAT_EQ(copy.GetRudderRequest(), 0.0f) << "a copy only asks";
    EXPECT_TRUE(nettest::WaitUntil([&] {
        m_pClient->Frame();
        peer.update();
        return pVessel->GetRudderRequest() == 0.5f && copy.GetRudderRequest() == 0.5f;
    }, 5000)) << "server " << pVessel->GetRudderRequest() << ", copy " << copy.GetRudderRequest();
    EXPECT_TRUE(copy.IsNetworkCopy());

    // The server's vessel goes: its copy on the peer sinks by itself.
    own.pNaval = nullptr;
    pVessel->Release();
    EXPECT_TRUE(nettest::WaitUntil([&] {
        m_pClient->Frame();
        peer.update();
        return FindCopy(peer) == nullptr;
    }, 5000));
}

} // namespace
