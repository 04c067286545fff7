// The server's moving objects on a client, through the program's wiring: the
// program hosts a game, a peer on loopback joins it, and the vessel the
// server's player sails is built on the peer from its description, bound to
// the server's id, and follows the server's vessel as it moves.
#include "ClientFixture.h"

#include "app/NavalServicesSeam.h"
#include "app/NetworkWiring.h"
#include "app/ProjectileReplicasSeam.h"
#include "naval/CNavalObject.h"
#include "net/CommonNetMode.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetObjectsCreator.h"
#include "net/NetTorpedoSyncObject.h"
#include "physics/PhysicsAPI.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CTorpedo.h"
#include "weapons/ProjectileLaunch.h"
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
        peer.reset();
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

    // The program hosts the strait game, a peer on loopback joins it, and
    // the server's own player sails a vessel with its replica.
    void HostAndJoin()
    {
        Net::NetSystem& program = wiring->System();
        program.createGameMode(0);
        pMode = dynamic_cast<Net::CommonNetMode*>(program.getGameMode());
        ASSERT_NE(pMode, nullptr);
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

        peer = std::make_unique<Net::NetSystem>();
        peer->setGameHost(&peerHost);
        peer->setPort(program.getPort());
        peer->createGameMode(0);
        ASSERT_TRUE(peer->connectToServer("127.0.0.1", ""));
        ASSERT_NE(dynamic_cast<Net::NetObjectsCreator*>(peer->getObjectCreator()), nullptr)
            << "the peer builds its copies with the program's creator";
        ASSERT_TRUE(RunUntil([&] { return peerHost.nEnded == 1; }, 3000));

        // Made by the program, the vessel has its replica in the program's
        // system.
        pVessel = nettest::FloatingVessel();
        pReplica = dynamic_cast<Net::NetNavalSyncObject*>(pVessel->GetSyncObject());
        ASSERT_NE(pReplica, nullptr) << "the vessel seam makes the replica in a network game";
        Net::NetPlayer& own = pMode->players()[0];
        own.pNaval = pVessel;
        own.sNavalType = "Elco";
        own.bDead = false;
        pVessel->SetPosition({100.0f, 0.0f, 50.0f});
    }

    // Runs the program and the peer until done holds.
    template <class Done>
    bool RunUntil(Done done, int nMilliseconds = 5000)
    {
        return nettest::WaitUntil([&] {
            m_pClient->Frame();
            peer->update();
            return done();
        }, nMilliseconds);
    }

    NavalServicesSeam naval;
    std::unique_ptr<NetworkWiring> wiring;
    const std::vector<StringA> types{"elco"};
    Net::NetNavalTypeChoice choice;
    Net::CommonNetMode* pMode = nullptr;
    nettest::FakeHost peerHost{false};
    std::unique_ptr<Net::NetSystem> peer;
    CNavalObject* pVessel = nullptr;
    Net::NetNavalSyncObject* pReplica = nullptr;
};

TEST_F(NetReplicaProgram, TheServersVesselIsBuiltOnTheJoiningPeerAndItsCopyFollowsIt)
{
    HostAndJoin();
    ASSERT_FALSE(HasFatalFailure());
    Net::NetPlayer& own = pMode->players()[0];

    Net::NetNavalSyncObject* pCopy = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        pCopy = FindCopy(*peer);
        return pCopy != nullptr;
    })) << "the peer builds the server's vessel";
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
            peer->update();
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
        peer->update();
        return pVessel->GetRudderRequest() == 0.5f && copy.GetRudderRequest() == 0.5f;
    }, 5000)) << "server " << pVessel->GetRudderRequest() << ", copy " << copy.GetRudderRequest();
    EXPECT_TRUE(copy.IsNetworkCopy());

    // The server's vessel goes: its copy on the peer sinks by itself.
    own.pNaval = nullptr;
    pVessel->Release();
    EXPECT_TRUE(nettest::WaitUntil([&] {
        m_pClient->Frame();
        peer->update();
        return FindCopy(*peer) == nullptr;
    }, 5000));
}

} // namespace

namespace {

TEST_F(NetReplicaProgram, AServerTorpedoBindsThePeersOwnShotWhichFollowsItsStatesAndGoesOffWhenItEnds)
{
    HostAndJoin();
    ASSERT_FALSE(HasFatalFailure());
    Net::NetNavalSyncObject* pCopyVessel = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        pCopyVessel = FindCopy(*peer);
        return pCopyVessel != nullptr && pCopyVessel->GetNetworkID() == pReplica->GetNetworkID();
    }));

    CAmmoTypeManager* pAmmo = CAmmoTypeManager::GetInstance();
    if (!pAmmo->IsLoaded())
        pAmmo->Load();
    ProjectileLaunch launch;
    launch.pAmmo = &pAmmo->GetAmmoType("Elco_Torpedo");
    launch.vcPosition = {100.0f, -2.0f, 90.0f};
    launch.vcFacing = {0.0f, 0.0f, 1.0f};
    launch.vcVelocity = {0.0f, 0.0f, 15.0f};
    launch.vcCourse = {0.0f, 0.0f, 1.0f};
    launch.fRunTime = 60.0f;

    // The peer's weapon fires the same shot for the server's trigger and
    // waits for the server's torpedo to bind it.
    ProjectileReplicasSeam peerReplicas(*peer);
    ProjectileReplicas::Set(&peerReplicas);
    launch.pShooter = &pCopyVessel->GetVessel();
    launch.bNetworkCopy = true;
    CTorpedo* pCopy = CTorpedo::Launch(launch);
    ProjectileReplicas::Set(&wiring->Projectiles());
    ASSERT_NE(pCopy, nullptr);
    auto* pCopyReplica = dynamic_cast<Net::NetTorpedoSyncObject*>(pCopy->GetSyncObject());
    ASSERT_NE(pCopyReplica, nullptr);
    EXPECT_EQ(pCopyReplica->GetNetworkID(), net::kUnassignedNetworkId) << "unbound until the server's word";
    bool bCopyGone = false;
    pCopy->signalDestroyed.connect([&] { bCopyGone = true; });
    const NetShotRecord& shot = pCopy->GetShotRecord();
    peer->deferConstruction({shot.dwIds[0], shot.dwIds[1], shot.dwIds[2]}, pReplica->GetNetworkID(), pCopy);

    launch.pShooter = pVessel;
    launch.bNetworkCopy = false;
    CTorpedo* pTorpedo = CTorpedo::Launch(launch);
    ASSERT_NE(pTorpedo, nullptr);
    auto* pServerReplica = dynamic_cast<Net::NetTorpedoSyncObject*>(pTorpedo->GetSyncObject());
    ASSERT_NE(pServerReplica, nullptr) << "the projectile seam makes the replica in a network game";
    // The two run side by side in this one world: they must not strike
    // each other.
    PhysicsAPI::Instance().IgnorePair(pTorpedo->GetActor(), pCopy->GetActor());

    ASSERT_TRUE(RunUntil([&] { return pCopyReplica->GetNetworkID() == pServerReplica->GetNetworkID(); }))
        << "the server's construction binds the peer's own shot";
    EXPECT_TRUE(m_logCapture.Contains("Torpedo created as Net object"));
    EXPECT_TRUE(pCopy->IsNetworkCopy());

    // The server streams its torpedo: the copy takes each state.
    const double fFirst = pCopyReplica->GetStartTime();
    EXPECT_TRUE(RunUntil([&] { return pCopyReplica->GetStartTime() > fFirst; })) << "a state reaches the copy";

    // The server's torpedo ends: the peer's copy is handed over and goes off.
    pTorpedo->Release();
    EXPECT_TRUE(RunUntil([&] { return bCopyGone; }));
    pMode->players()[0].pNaval = nullptr;
    pVessel->Release();
}

} // namespace
