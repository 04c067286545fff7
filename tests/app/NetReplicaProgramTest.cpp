// The server's moving objects on a client, through the program's wiring: the
// program hosts a game, a peer on loopback joins it, and the vessel the
// server's player sails is built on the peer from its description, bound to
// the server's id, and follows the server's vessel as it moves.
#include "ClientFixture.h"

#include "app/NavalServicesSeam.h"
#include "app/NetworkWiring.h"
#include "app/PhysicsSystemSeam.h"
#include "app/ProjectileReplicasSeam.h"
#include "aircraft/AirPlaneCreation.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"
#include "naval/CNavalObject.h"
#include "net/CommonNetMode.h"
#include "net/NetAirSyncObject.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetObjectsCreator.h"
#include "net/NetChargeSyncObject.h"
#include "net/NetDriftMineSyncObject.h"
#include "net/NetRocketSyncObject.h"
#include "net/NetTorpedoSyncObject.h"
#include "net/NetWeaponSyncObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "weapons/CAmmoTypeManager.h"
#include "core/FileSystem.h"
#include "crew/CrewKinds.h"
#include "core/XmlDocument.h"
#include "weapons/CDepthCharge.h"
#include "weapons/CDriftMine.h"
#include "weapons/CNavalWeaponSocket.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CTorpedoSight.h"
#include "weapons/CRocket.h"
#include "weapons/CTorpedo.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "weapons/WeaponProjectileLaunchers.h"
#include "weapons/ProjectileLaunch.h"
#include "world/CRootObject.h"

#include "../net/LoopbackPort.h"
#include "../net/NetGameFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Hosts a game in the program's network system and joins it with a second NetSystem over loopback,
// so server and client objects share one process, one world and one physics scene. A test first
// calls HostAndJoin, then steps both ends with RunUntil while FindCopy or FindBound looks through
// the peer's replicas for the server's object. It then moves, fires, breaks or releases the
// server's object and waits for the peer's to do likewise. Since both live in one world, tests
// tell them apart by pointer, by network id and by IsNetworkCopy, and switch off collisions
// between some pairs.
class NetReplicaProgram : public clienttest::ClientFixture {
protected:
    void SetUp() override
    {
        // Torpedoes, charges and mines run on real bodies: the mission gets
        // the program's physics scene, stepped with its frames.
        PhysicsAPI::DestroyInstance();
        // The physics seam has to be in place before Start brings the client up. The old instance
        // is destroyed first so that it is not the one the mission runs on.
        ClientSeams::SetPhysics(&physics);
        // What the program registers at start-up for described vessels:
        // their weapon sockets, sights, searchlights and crews, and the
        // projectiles their barrels launch.
        CWeaponObject::RegisterCarrierKinds();
        CNavalWeaponSocket::RegisterKind();
        CTorpedoSight::RegisterKind();
        CSearchlightObject::RegisterKind();
        RegisterCrewKinds();
        ProjectileLaunchers::Set(&launchers);
        Start();
        RunFrames(2);
        NavalServices::Register(&naval);
        wiring = std::make_unique<NetworkWiring>();
        wiring->Register(naval);
        // A free port is picked for each test. HostAndJoin later hands the same one to the peer
        // through getPort.
        wiring->System().setPort(nettest::FreePort());
    }
    // Takes things down from the outside in: the peer, the client, then the wiring, which must
    // still exist when it is unregistered. The naval and launcher pointers are cleared last
    // because they point at members of this fixture and would dangle after it.
    void TearDown() override
    {
        peer.reset();
        m_pClient.reset();
        wiring->Unregister(naval);
        wiring.reset();
        NavalServices::Register(nullptr);
        ProjectileLaunchers::Set(nullptr);
        PhysicsAPI::DestroyInstance();
    }

    // The peer's copies of vessels: the replicas of its list whose vessel
    // is driven by the network.
    static Net::NetNavalSyncObject* FindCopy(Net::NetSystem& system)
    {
        for (Net::NetSyncObject* pReplica : system.getObjectList())
            if (auto* pNaval = dynamic_cast<Net::NetNavalSyncObject*>(pReplica);
                pNaval && pNaval->GetVessel().IsNetworkCopy())
                return pNaval;
        // Null means that no copy is there yet, or no longer. Tests poll for both: the first one
        // waits for a copy at its start and for null at its end.
        return nullptr;
    }

    // The program hosts the strait game, a peer on loopback joins it, and
    // the server's own player sails a vessel with its replica.
    void HostAndJoin()
    {
        // The assertions here end only this function, not the test that calls it, so each caller
        // checks HasFatalFailure before it uses the members set below.
        Net::NetSystem& program = wiring->System();
        program.createGameMode(0);
        pMode = dynamic_cast<Net::CommonNetMode*>(program.getGameMode());
        ASSERT_NE(pMode, nullptr);
        // The settings point at choice, and choice points at types. Both are fixture members and
        // outlive this function, unlike the local settings object.
        choice.pNames = &types;
        Net::NetworkSettings settings;
        settings.navalTypes = &choice;
        settings.numBots = 0;
        settings.environmentName = "mp_strait";
        pMode->setSettings(settings);
        pMode->addMissionToRotation("network/strait", 11);
        program.startServer(8, false);
        // The mission has to be loaded and the server's own player present before the peer joins,
        // since players()[0] is indexed without a check from here on.
        RunFrames(4);
        ASSERT_FALSE(m_pClient->IsMissionLoading());
        ASSERT_FALSE(pMode->players().empty());

        peer = std::make_unique<Net::NetSystem>();
        peer->setGameHost(&peerHost);
        // Taking the port from the program keeps both ends on the one chosen in SetUp.
        peer->setPort(program.getPort());
        peer->createGameMode(0);
        ASSERT_TRUE(peer->connectToServer("127.0.0.1", ""));
        ASSERT_NE(dynamic_cast<Net::NetObjectsCreator*>(peer->getObjectCreator()), nullptr)
            << "the peer builds its copies with the program's creator";
        // A successful connectToServer does not finish the join. Both ends are stepped, for up to
        // 3000 ms, until the peer's host has counted one in nEnded, and only then is the vessel
        // made.
        ASSERT_TRUE(RunUntil([&] { return peerHost.nEnded == 1; }, 3000));

        // Made by the program, the vessel has its replica in the program's
        // system.
        pVessel = nettest::FloatingVessel();
        pReplica = dynamic_cast<Net::NetNavalSyncObject*>(pVessel->GetSyncObject());
        ASSERT_NE(pReplica, nullptr) << "the vessel seam makes the replica in a network game";
        // A reference into the player list, so the vessel, its type and the living state are set
        // on the mode's own entry and not on a copy.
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
        // Each turn runs one program frame, which also drives the server, then one peer update,
        // and only then asks done. All of it happens on the calling thread, so done may safely
        // store what it finds in the test's locals. The peer must exist, so this works only once
        // HostAndJoin has made it.
        return nettest::WaitUntil([&] {
            m_pClient->Frame();
            peer->update();
            return done();
        }, nMilliseconds);
    }

    // The seams are registered elsewhere by address, so they are held by value here and live as
    // long as the fixture.
    PhysicsSystemSeam physics;
    WeaponProjectileLaunchers launchers;
    NavalServicesSeam naval;
    std::unique_ptr<NetworkWiring> wiring;
    const std::vector<StringA> types{"elco"};
    Net::NetNavalTypeChoice choice;
    Net::CommonNetMode* pMode = nullptr;
    nettest::FakeHost peerHost{false};
    std::unique_ptr<Net::NetSystem> peer;
    // TearDown does not release the vessel. A test does so itself at its end, after taking it from
    // the player that holds it.
    CNavalObject* pVessel = nullptr;
    // Comes from pVessel, so it has to be fetched again whenever a test puts another vessel in its
    // place.
    Net::NetNavalSyncObject* pReplica = nullptr;
};

// Follows one vessel through its whole life on the peer: built, moved, refused an order, given
// one, and removed.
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
    // The shared network id is what ties the two objects together; the objects themselves are
    // different ones.
    EXPECT_EQ(pCopy->GetNetworkID(), pReplica->GetNetworkID());
    EXPECT_TRUE(m_logCapture.Contains("Naval created as Net object - 'elco'"));
    CNavalObject& copy = pCopy->GetVessel();
    EXPECT_NE(copy.GetHullActor(), nullptr) << "the copy is the described vessel, hull and all";

    // The copy follows as the server's vessel moves.
    const auto near = [&](const float3& target) {
        const float3 p = copy.GetPosition();
        return std::hypot(p.x - target.x, p.z - target.z) < 2.0f;
    };
    // The first target is where HostAndJoin already put the vessel, so it checks the starting
    // place. The second lies 60 and 30 further along x and z, about 67 away, so it cannot pass
    // until the copy has really moved.
    for (const float3 target : {float3{100.0f, 0.0f, 50.0f}, float3{160.0f, 0.0f, 20.0f}}) {
        pVessel->SetPosition(target);
        EXPECT_TRUE(nettest::WaitUntil([&] {
            m_pClient->Frame();
            peer->update();
            return near(target);
        }, 5000)) << "copy at " << copy.GetPosition().x << ", " << copy.GetPosition().z << " for " << target.x;
    }

    EXPECT_EQ(copy.GetParent(), CRootObject::Current()) << "the copy sails in the mission's world";

    // The peer's rudder order for the server's own player's vessel is
    // refused there: the vessel is not his.
    const net::Address peerAddress = net::Address::Resolve("127.0.0.1", peer->getPeer()->GetBoundPort());
    Net::NetSystem& program = wiring->System();
    copy.SetRudder(0.25f);
    EXPECT_FLOAT_EQ(copy.GetRudderRequest(), 0.0f) << "a copy only asks";
    // Waiting for the refusal gives the next check its meaning. Without it, a rudder still at 0
    // could just mean that the order had not arrived.
    ASSERT_TRUE(RunUntil([&] { return program.getGuard().refusals(peerAddress) == 1; })) << "refused";
    EXPECT_FLOAT_EQ(pVessel->GetRudderRequest(), 0.0f);

    // Once it is his player's vessel, his order reaches it, and the server's
    // word comes back to the copy.
    Net::NetPlayer* pPeerPlayer = pMode->findPlayerByAddress(peerAddress);
    ASSERT_NE(pPeerPlayer, nullptr);
    // The vessel changes hands instead of being shared: the server's player lets go before the
    // peer's player takes it.
    own.pNaval = nullptr;
    pPeerPlayer->pNaval = pVessel;
    // A value other than the refused 0.25, so the wait can only be met by this second order. The
    // copy's own request is checked too, because it changes only when the server answers.
    copy.SetRudder(0.5f);
    EXPECT_TRUE(nettest::WaitUntil([&] {
        m_pClient->Frame();
        peer->update();
        return pVessel->GetRudderRequest() == 0.5f && copy.GetRudderRequest() == 0.5f;
    }, 5000)) << "server " << pVessel->GetRudderRequest() << ", copy " << copy.GetRudderRequest();
    EXPECT_TRUE(copy.IsNetworkCopy());
    pPeerPlayer->pNaval = nullptr;

    // The server's vessel goes: its copy on the peer sinks by itself.
    own.pNaval = nullptr;
    pVessel->Release();
    // Once this wait is over, pCopy and copy refer to a vessel that has left the peer's list, so
    // nothing below uses them.
    EXPECT_TRUE(nettest::WaitUntil([&] {
        m_pClient->Frame();
        peer->update();
        return FindCopy(*peer) == nullptr;
    }, 5000));
}

} // namespace

namespace {

// Fires the torpedo on both ends by hand, the peer's first, and checks that the server's
// construction adopts the waiting shot.
TEST_F(NetReplicaProgram, AServerTorpedoBindsThePeersOwnShotWhichFollowsItsStatesAndGoesOffWhenItEnds)
{
    HostAndJoin();
    ASSERT_FALSE(HasFatalFailure());
    Net::NetNavalSyncObject* pCopyVessel = nullptr;
    // The copy must carry the server vessel's id, since it is the shooter of the peer's shot and
    // that id is part of what the shot waits under.
    ASSERT_TRUE(RunUntil([&] {
        pCopyVessel = FindCopy(*peer);
        return pCopyVessel != nullptr && pCopyVessel->GetNetworkID() == pReplica->GetNetworkID();
    }));

    CAmmoTypeManager* pAmmo = CAmmoTypeManager::GetInstance();
    // The ammo manager is one shared instance, so it is loaded only if nothing has loaded it
    // before.
    if (!pAmmo->IsLoaded())
        pAmmo->Load();
    // One launch record serves both torpedoes. Only pShooter and bNetworkCopy change between the
    // two launches, so both are given the same place, course and speed.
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
    // A launched projectile gets its replica from whichever seam is set at that moment. The peer's
    // is set for this one launch, and the program's is put back before the first assertion that
    // could leave the test, because peerReplicas is a local and the pointer must not outlive it.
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
    // The torpedo's end is noted in a flag because pCopy cannot be asked once it is destroyed.
    pCopy->signalDestroyed.connect([&] { bCopyGone = true; });
    const NetShotRecord& shot = pCopy->GetShotRecord();
    // The shot waits under its three ids together with the network id of the vessel that fired it.
    // This is done before the server launches, so the shot is already there when the construction
    // arrives.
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

    // The server streams its torpedo: the copy takes each state and runs
    // where the server's runs.
    const double fFirst = pCopyReplica->GetStartTime();
    EXPECT_TRUE(RunUntil([&] { return pCopyReplica->GetStartTime() > fFirst; })) << "a state reaches the copy";
    ASSERT_NE(pTorpedo->GetActor(), nullptr);
    ASSERT_NE(pCopy->GetActor(), nullptr);
    // Taken from the body and not from the launch record, because the torpedo has already been
    // running while the binding was awaited.
    const float3 vcLaunch = pTorpedo->GetActor()->GetGlobalPosition();
    float fFarthest = 0.0f;
    // The condition also keeps the widest horizontal gap seen in any turn, so a copy that strays
    // and comes back is still caught. The run must exceed 20, so a copy left standing near the
    // start would break the limit of 8.
    EXPECT_TRUE(RunUntil([&] {
        const float3 a = pTorpedo->GetActor()->GetGlobalPosition();
        const float3 b = pCopy->GetActor()->GetGlobalPosition();
        fFarthest = std::max(fFarthest, std::hypot(a.x - b.x, a.z - b.z));
        return std::hypot(a.x - vcLaunch.x, a.z - vcLaunch.z) > 20.0f;
    }, 8000)) << "the server's torpedo runs from " << vcLaunch.x << ", " << vcLaunch.z;
    EXPECT_LT(fFarthest, 8.0f) << "the copy keeps near the server's torpedo";

    // The server's torpedo ends: the peer's copy is handed over and goes off.
    pTorpedo->Release();
    EXPECT_TRUE(RunUntil([&] { return bCopyGone; }));
    pMode->players()[0].pNaval = nullptr;
    pVessel->Release();
}

} // namespace

namespace {

// The replica of a kind in a system that holds the id.
template <class TReplica>
TReplica* FindBound(Net::NetSystem& system, net::NetworkId id)
{
    // Asking for the base type NetSyncObject matches a replica of any kind, which the charge and
    // rocket test relies on. Null is returned while nothing holds the id, so the call can be
    // polled.
    for (Net::NetSyncObject* pReplica : system.getObjectList())
        if (auto* pKind = dynamic_cast<TReplica*>(pReplica); pKind && pKind->GetNetworkID() == id)
            return pKind;
    return nullptr;
}

// Unlike the torpedo, the mine has no shot waiting on the peer, so the peer has to build the
// object itself.
TEST_F(NetReplicaProgram, TheServersMineIsBuiltOnThePeerAndGoesOffThereWhenTheServersEnds)
{
    HostAndJoin();
    ASSERT_FALSE(HasFatalFailure());
    CDriftMine* pMine = CreateDriftMine("Drift_Mine", float3{130.0f, 0.0f, 70.0f}, 0.8f, 100.0f,
                                        float3{0.0f, 0.0f, 1.0f}, float3{}, float3{}, -1.0f);
    ASSERT_NE(pMine, nullptr);
    auto* pServerReplica = dynamic_cast<Net::NetDriftMineSyncObject*>(pMine->GetSyncObject());
    ASSERT_NE(pServerReplica, nullptr) << "the projectile seam makes the mine's replica in a network game";

    Net::NetDriftMineSyncObject* pCopyReplica = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        pCopyReplica = FindBound<Net::NetDriftMineSyncObject>(*peer, pServerReplica->GetNetworkID());
        return pCopyReplica != nullptr;
    })) << "the peer builds the server's mine";
    EXPECT_TRUE(m_logCapture.Contains("DriftMine created as Net object"));
    CDriftMine& copy = pCopyReplica->GetProjectile();
    // Both mines are in the same process, so this makes sure that the peer's replica drives an
    // object of its own and not the server's mine.
    EXPECT_NE(&copy, pMine);
    EXPECT_TRUE(copy.IsNetworkCopy());
    EXPECT_EQ(copy.GetRelation(), Net::NetObjectsCreator::kEnemyRelation);
    // The two bodies start in the same spot and would otherwise collide with each other.
    PhysicsAPI::Instance().IgnorePair(pMine->GetActor(), copy.GetActor());
    // The body starts where the server's mine is; the object's own place
    // follows it from the scene's next update.
    const float3 body = copy.GetActor()->GetGlobalPosition();
    EXPECT_LT(std::hypot(body.x - 130.0f, body.z - 70.0f), 2.0f) << "body at " << body.x << ", " << body.z;
    // A program frame alone is enough here, because the physics scene is stepped by the program
    // and not by the peer.
    m_pClient->Frame();
    const float3 p = copy.GetPosition();
    EXPECT_LT(std::hypot(p.x - 130.0f, p.z - 70.0f), 2.0f) << "at " << p.x << ", " << p.z;

    bool bCopyGone = false;
    copy.signalRelease.connect([&] { bCopyGone = true; });
    pMine->Release();
    EXPECT_TRUE(RunUntil([&] { return bCopyGone; })) << "the copy goes off when the server's mine ends";
    pMode->players()[0].pNaval = nullptr;
    pVessel->Release();
}

TEST_F(NetReplicaProgram, TheServersChargesAndRocketsBindThePeersOwnShotsAndEndThereToo)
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
    // Hides the fixture's member of the same name. The test calls Launch on it directly, while the
    // registered launchers stay as SetUp left them.
    WeaponProjectileLaunchers launchers;
    // Each kind has its own log text. The captured log still holds the first kind's line in the
    // second turn, so a shared text would be found there before the rocket had bound.
    const struct {
        const char* pszAmmo;
        uint32_t dwClass;
        const char* pszBound;
        float3 vcVelocity;
    } kinds[] = {
        {"Elco_DepthCharge", CAmmoTypeManager::kDepthCharge, "CDepthCharge created as Net object", {0.0f, 2.0f, 4.0f}},
        {"Kate_Rocket", CAmmoTypeManager::kRocket, "CRocket created as Net object", {0.0f, 20.0f, 60.0f}},
    };
    uint32_t nShot = 0;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.pszAmmo);
        ProjectileLaunch launch;
        launch.pAmmo = &pAmmo->GetAmmoType(kind.pszAmmo);
        launch.vcPosition = {100.0f, 3.0f, 60.0f};
        launch.vcFacing = {0.0f, 0.0f, 1.0f};
        launch.vcVelocity = kind.vcVelocity;
        launch.shot.dwIds[0] = 1;
        // The third id tells the shots apart: the charge gets 1 and the rocket 2, with the first
        // id 1 for both and the second left at its default. The peer's shot and the server's carry
        // the same key within a turn.
        launch.shot.dwIds[2] = ++nShot;

        // The peer's own shot, as its weapon fires it for the server's
        // trigger, waits for the server's projectile of the same key.
        launch.pShooter = &pCopyVessel->GetVessel();
        launch.bNetworkCopy = true;
        CAbstractInteractiveObject* pCopy = launchers.Launch(kind.dwClass, launch);
        ASSERT_NE(pCopy, nullptr);
        peer->deferConstruction({launch.shot.dwIds[0], launch.shot.dwIds[1], launch.shot.dwIds[2]},
                                pReplica->GetNetworkID(), pCopy);
        bool bCopyGone = false;
        pCopy->signalRelease.connect([&] { bCopyGone = true; });

        launch.pShooter = pVessel;
        launch.bNetworkCopy = false;
        CAbstractInteractiveObject* pShot = launchers.Launch(kind.dwClass, launch);
        ASSERT_NE(pShot, nullptr);
        ASSERT_NE(pShot->GetPhysModel(), nullptr);
        ASSERT_NE(pCopy->GetPhysModel(), nullptr);
        // The launchers return the common base type, so the bodies are reached through the physics
        // models, which is why both models are checked for null first.
        PhysicsAPI::Instance().IgnorePair(pShot->GetPhysModel()->GetActor(0), pCopy->GetPhysModel()->GetActor(0));
        Net::NetSyncObject* pServerReplica = nullptr;
        // The server's replica is found by the object it belongs to, as the loop handles two kinds
        // with different replica types.
        for (Net::NetSyncObject* pReplicaHere : wiring->System().getObjectList())
            if (pReplicaHere->GetParentObject() == pShot)
                pServerReplica = pReplicaHere;
        ASSERT_NE(pServerReplica, nullptr) << "the projectile seam makes the replica in a network game";

        ASSERT_TRUE(RunUntil([&] { return m_logCapture.Contains(kind.pszBound); })) << "the server's shot binds";
        Net::NetSyncObject* pCopyReplica = FindBound<Net::NetSyncObject>(*peer, pServerReplica->GetNetworkID());
        ASSERT_NE(pCopyReplica, nullptr);
        // The same pointer proves that the peer adopted its waiting shot and did not build a
        // second object.
        EXPECT_EQ(pCopyReplica->GetParentObject(), pCopy) << "bound to the peer's own shot";
        EXPECT_TRUE(pCopyReplica->IsParentNetworkCopy());

        pShot->Release();
        EXPECT_TRUE(RunUntil([&] { return bCopyGone; })) << "the copy goes off when the server's shot ends";
    }
    pMode->players()[0].pNaval = nullptr;
    pVessel->Release();
}

// The server's vessel as its description makes it, tubes and all.
CNavalObject* DescribedVessel(const char* pszType)
{
    // For "elco" this reads gamedata\navals\elco\def.xml under the program folder.
    XmlDocument doc(ProgramFolder + StringA("gamedata\\navals\\") + pszType + "\\def.xml", false);
    auto* pVessel = new CNavalObject();
    pVessel->LoadXml(doc);
    // With no current root the vessel is still returned, only unattached. The caller has to
    // release it in either case.
    if (CRootObject* pRoot = CRootObject::Current())
        pRoot->AttachChild(pVessel);
    return pVessel;
}

// The first torpedo launcher among a vessel replica's guns.
Net::NetWeaponSyncObject* FindTubes(const Net::NetNavalSyncObject& replica)
{
    for (size_t i = 0; i < replica.GetComponentCount(); ++i)
        if (auto* pGun = dynamic_cast<Net::NetWeaponSyncObject*>(replica.GetComponent(i));
            pGun && pGun->GetWeapon() && pGun->GetWeapon()->isTorpedoLauncher())
            return pGun;
    return nullptr;
}

// Leaves the peer's launch to the weapon replicas: the test only pulls the server's trigger and
// never fires or defers a shot on the peer itself.
TEST_F(NetReplicaProgram, TheServersTubesFireOnThePeerTooAndTheServersTorpedoBindsThePeersShot)
{
    HostAndJoin();
    ASSERT_FALSE(HasFatalFailure());
    // The player sails a described boat instead of the bare hull.
    pMode->players()[0].pNaval = nullptr;
    pVessel->Release();
    pVessel = DescribedVessel("elco");
    pReplica = dynamic_cast<Net::NetNavalSyncObject*>(pVessel->GetSyncObject());
    ASSERT_NE(pReplica, nullptr);
    pMode->players()[0].pNaval = pVessel;
    pVessel->SetPosition({300.0f, 0.0f, 300.0f});
    Net::NetWeaponSyncObject* pServerTubes = FindTubes(*pReplica);
    ASSERT_NE(pServerTubes, nullptr) << "the boat's tubes have their replica";

    Net::NetNavalSyncObject* pCopyVessel = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        pCopyVessel = FindCopy(*peer);
        // The id matters here, because the peer may still hold the copy of the vessel just
        // released and FindCopy returns the first one it meets. The wait goes on until the new
        // boat's copy is the one found.
        return pCopyVessel != nullptr && pCopyVessel->GetNetworkID() == pReplica->GetNetworkID();
    }));
    Net::NetWeaponSyncObject* pCopyTubes = FindTubes(*pCopyVessel);
    ASSERT_NE(pCopyTubes, nullptr);
    EXPECT_EQ(pCopyTubes->GetIndex(), pServerTubes->GetIndex()) << "both ends number the guns alike";
    // The copy follows the boat to the same place, so the two hulls must ignore each other.
    if (CPhysActor* pHull = pVessel->GetHullActor())
        PhysicsAPI::Instance().IgnorePair(pHull, pCopyVessel->GetVessel().GetHullActor());

    // The server's tube fires: its announcement fires the peer's tube,
    // whose torpedo the server's binds.
    CWeaponBarrel* pBarrel = pServerTubes->GetWeapon()->GetDevice(0)->GetBarrel(0);
    ASSERT_NE(pBarrel, nullptr);
    pBarrel->TryFire(CurrentFrame().fGameTime);
    CWeaponBarrel* pCopyBarrel = pCopyTubes->GetWeapon()->GetDevice(0)->GetBarrel(0);
    // The peer's barrel has no third shot id until it has fired for the server, so an assigned one
    // shows that the trigger arrived.
    ASSERT_TRUE(RunUntil([&] { return pCopyBarrel->GetShotKey().dwIds[2] != NetShotRecord::kUnassigned; }))
        << "the server's trigger reaches the peer's tube";
    ASSERT_TRUE(RunUntil([&] { return m_logCapture.Contains("CTorpedo created as Net object"); }, 8000))
        << "the server's torpedo binds the peer's own";
    EXPECT_EQ(pCopyBarrel->GetShotKey().dwIds[2], pBarrel->GetShotKey().dwIds[2]) << "one key on both ends";
    pMode->players()[0].pNaval = nullptr;
    pVessel->Release();
}

TEST_F(NetReplicaProgram, TheServersAircraftIsBuiltOnThePeerFlownByItsStatesAndLosesTheServersBrokenPart)
{
    HostAndJoin();
    ASSERT_FALSE(HasFatalFailure());
    // A mission's script makes the aircraft on the server.
    CAirPlane* pAirPlane = CreateScriptAirPlane(StringA("Seaplane/def.xml"), StringA());
    ASSERT_NE(pAirPlane, nullptr);
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation({200.0f, 300.0f, 100.0f});
    pAirPlane->SetFlightTransform(mx);
    CRootObject::Current()->AttachChild(pAirPlane);
    Net::NetAirSyncObject* pServerReplica = nullptr;
    // The list is searched by parent object, and the cast leaves null if the replica found is not
    // an aircraft's, which the assertion below catches.
    for (Net::NetSyncObject* pHere : wiring->System().getObjectList())
        if (pHere->GetParentObject() == pAirPlane)
            pServerReplica = dynamic_cast<Net::NetAirSyncObject*>(pHere);
    ASSERT_NE(pServerReplica, nullptr) << "the aircraft seam makes the replica in a network game";

    Net::NetAirSyncObject* pCopyReplica = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        pCopyReplica = FindBound<Net::NetAirSyncObject>(*peer, pServerReplica->GetNetworkID());
        return pCopyReplica != nullptr;
    })) << "the peer builds the server's aircraft";
    EXPECT_TRUE(m_logCapture.Contains("AirPlane created as Net object - 'seaplane'"));
    CAirPlane* pCopy = pCopyReplica->GetAirPlane();
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy, pAirPlane);
    EXPECT_TRUE(pCopyReplica->IsParentNetworkCopy());
    EXPECT_EQ(pCopy->GetRelation(), Net::NetObjectsCreator::kEnemyRelation);

    // The server's aircraft flies on; its states carry the copy with it.
    const float3 vcStart = pAirPlane->GetPosition();
    const auto gap = [&] { return Length(pCopy->GetPosition() - pAirPlane->GetPosition()); };
    // The gap alone could already be small when the copy is built, so the wait also asks for a
    // position of at least 3 in the replica's speeds.
    ASSERT_TRUE(RunUntil([&] { return pCopyReplica->GetSpeeds().GetPosition() >= 3u && gap() < 40.0f; }, 8000))
        << "the copy is " << gap() << " from the server's aircraft";
    // More than 100 has to be flown before the gap is checked again. A copy left at vcStart would
    // then be over 100 away and fail the limit of 40.
    ASSERT_TRUE(RunUntil([&] { return Length(pAirPlane->GetPosition() - vcStart) > 100.0f; }, 10000))
        << "the server's aircraft flies";
    EXPECT_LT(gap(), 40.0f) << "the copy keeps with it";

    // A part breaks off the server's aircraft: the copy loses it too and
    // flies by itself from then on.
    const auto broken = [](CAirPlane& air, const char* pszPart) {
        ARRAY<CAirPlane::CPart*> parts;
        if (air.GetMainPart())
            air.GetMainPart()->CollectParts(parts);
        for (CAirPlane::CPart* pPart : parts)
            if (pPart->GetName() == pszPart)
                return pPart->IsBroken();
        return true;
    };
    ASSERT_FALSE(broken(*pCopy, "wing"));
    pAirPlane->DetachPart("wing");
    EXPECT_TRUE(RunUntil([&] { return !pCopyReplica->IsParentNetworkCopy(); })) << "the part's event reaches the copy";
    EXPECT_TRUE(broken(*pCopy, "wing"));
    // False here needs the tail to be present and unbroken, so the copy lost the wing alone and
    // did not fall apart.
    EXPECT_FALSE(broken(*pCopy, "tail"));

    pAirPlane->Release();
    pMode->players()[0].pNaval = nullptr;
    pVessel->Release();
}

} // namespace
