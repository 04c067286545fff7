// A server on loopback with two players: an honest one who only listens and
// a hostile one whose client is written here on the bare transport. The
// hostile player owns one armed vessel; the honest one owns another, and
// the server flies an aircraft. Every record and event the hostile player
// may not send is refused and counted, changes nothing on the server and
// reaches nobody; what he may ask of his own vessel is done, the server's
// own way. Broken, oversized and random messages change nothing either, a
// player who keeps sending refused messages is cut off with the reason, and
// one who floods is cut off for the flood.
#include "ArmedVessel.h"
#include "LoopbackPort.h"
#include "NetGameFakes.h"
#include "PeerMessages.h"
#include "RawPeer.h"

#include "aircraft/CAirPlane.h"
#include "config/FrameValues.h"
#include "net/NetAirSyncObject.h"
#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSearchlightSyncObject.h"
#include "net/NetWeaponSyncObject.h"
#include "weapons/CSearchlightObject.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Net::NetNavalSyncObject;
using Net::NetWeaponSyncObject;

// A heavy gun (component 0) and a searchlight (component 1) on a vessel
// whose replica is in the server's list.
struct ServerVessel : nettest::ArmedVessel {
    explicit ServerVessel(Net::NetSystem& system) : nettest::ArmedVessel(CWeaponObject::TYPEID_HEAVY_GUN, &system, true)
    {
    }
};

constexpr uint8_t kGun = 0;
constexpr uint8_t kLight = 1;

using nettest::PeerRecord;

net::BitStream Event(net::NetworkId id, uint8_t nKind)
{
    return nettest::PeerEvent(id, nKind);
}

net::BitStream ComponentEvent(net::NetworkId id, uint8_t nKind, uint8_t nIndex)
{
    return nettest::PeerComponentEvent(id, nKind, nIndex);
}

net::BitStream Record(uint8_t nRecord, net::NetworkId id)
{
    return PeerRecord(nRecord, id);
}

net::BitStream VesselState(net::NetworkId id)
{
    return nettest::PeerVesselStateWithOneHitPoint(id);
}

net::BitStream Shot(net::NetworkId id)
{
    net::BitStream s = ComponentEvent(id, NetWeaponSyncObject::kShot, kGun);
    s.Write(uint8_t(0));
    s.Write(uint8_t(0));
    s.Write(uint16_t(1));
    s.Write(CurrentFrame().fGameTime);
    // From far away and fast: the server's gun never fires this way.
    Net::Msg::writeFloat3(s, {5000.0f, 5000.0f, 5000.0f});
    Net::Msg::writeFloat3(s, {0.0f, 0.0f, 900.0f});
    return s;
}

class HostilePeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentFrame().fGameTime = 10.0f;
        CurrentFrame().fStep = 0.05f;
        server.setPort(nettest::FreePort());
        server.createGameMode(0);
        server.setNavalTypes({"elco"});
        server.startServer(4, false);
        ASSERT_TRUE(server.isAuthority());
        // The honest player first, then the hostile one.
        ASSERT_TRUE(Join(observer, 1));
        ASSERT_TRUE(Join(hostile, 2));
        observerAddress = RemotePlayers()[0]->address;
        hostileAddress = RemotePlayers()[1]->address;
        victim = std::make_unique<ServerVessel>(server);
        own = std::make_unique<ServerVessel>(server);
        RemotePlayers()[0]->pNaval = victim->pNaval;
        RemotePlayers()[1]->pNaval = own->pNaval;
        pAir = new CAirPlane();
        pAirReplica = Net::NetAirSyncObject::Create(server.getObjectList(), *pAir, "Kate");
    }
    void TearDown() override
    {
        for (Net::NetPlayer& player : Mode().players())
            player.pNaval = nullptr;
        victim.reset();
        own.reset();
        pAir->Release();
        // The peers here do not answer a goodbye: the server does not wait.
        server.getPeer()->Shutdown(0);
        server.stop();
        CurrentFrame().Unbind();
    }

    nettest::CountingMode& Mode() { return nettest::CommonModeOf(server); }
    // The players of the peers, in the order they joined.
    std::vector<Net::NetPlayer*> RemotePlayers()
    {
        std::vector<Net::NetPlayer*> remote;
        for (Net::NetPlayer& player : Mode().players())
            if (player.address.IsAssigned() && player.address != Net::CommonNetMode::kLocalPlaceholder)
                remote.push_back(&player);
        return remote;
    }
    bool Join(nettest::RawPeer& peer, size_t nPlayers)
    {
        return peer.Connect(server.getPort()) &&
               Pump([&] { return peer.bAccepted && RemotePlayers().size() == nPlayers; });
    }
    // Runs the server's frames and both peers until the condition holds.
    template <class Done>
    bool Pump(Done done, int nMilliseconds = 5000)
    {
        return nettest::WaitUntil(
            [&] {
                server.update();
                hostile.Service();
                observer.Service();
                return done();
            },
            nMilliseconds);
    }
    uint32_t Refusals() { return server.getGuard().refusals(hostileAddress); }
    // Sends and waits until the server refused it.
    bool SendRefused(const net::BitStream& message)
    {
        const uint32_t nBefore = Refusals();
        return hostile.Send(message) && Pump([&] { return Refusals() > nBefore; });
    }

    nettest::CommonModeFactory factory;
    nettest::FakeHost host;
    Net::NetSystem server;
    nettest::RawPeer observer;
    nettest::RawPeer hostile;
    net::Address observerAddress;
    net::Address hostileAddress;
    std::unique_ptr<ServerVessel> victim;
    std::unique_ptr<ServerVessel> own;
    CAirPlane* pAir = nullptr;
    Net::NetAirSyncObject* pAirReplica = nullptr;
};

TEST_F(HostilePeer, EveryMessageForWhatThePlayerDoesNotOwnIsRefusedCountedAndChangesNothing)
{
    ASSERT_NE(victim->Id(), net::kUnassignedNetworkId);
    EXPECT_EQ(victim->pOwner->GetOwnerAddress(), observerAddress);
    EXPECT_EQ(own->pOwner->GetOwnerAddress(), hostileAddress);
    EXPECT_FALSE(pAirReplica->GetOwnerAddress().IsAssigned()) << "the server's aircraft";
    const net::NetworkId v = victim->Id();
    const net::NetworkId o = own->Id();
    const net::NetworkId a = pAirReplica->GetNetworkID();
    const bool bAirLocked = pAir->IsDamageLocked();
    const auto bodyBefore = pAir->GetNetSync().m_vcSnapPos;

    const auto withFloat = [](net::BitStream s, float f) {
        s.Write(f);
        return s;
    };
    const auto withByte = [](net::BitStream s, uint8_t n) {
        s.Write(n);
        return s;
    };
    const auto withAddress = [](net::BitStream s) {
        s.Write(uint32_t(0x0100007F));
        s.Write(uint16_t(9));
        return s;
    };
    const auto withTrigger = [](net::BitStream s) {
        s.Write(uint8_t(0));
        s.Write(uint8_t(0));
        s.Write(10.0f);
        return s;
    };
    const auto withReload = [](net::BitStream s) {
        s.Write(uint8_t(0));
        s.Write(uint32_t(0));
        s.Write(uint32_t(0));
        s.Write(0.0f);
        return s;
    };
    const auto withAim = [](net::BitStream s, bool bRates) {
        Net::Msg::writeFloat3(s, {0.0f, 500.0f, 0.0f});
        if (bRates) {
            s.Write(1.0f);
            s.Write(1.0f);
        }
        return s;
    };
    const auto withPart = [](net::BitStream s) {
        char field[64] = "wing";
        s.WriteBytes(field, sizeof(field));
        return s;
    };
    net::BitStream switchOn = ComponentEvent(v, Net::NetSearchlightSyncObject::kSwitch, kLight);
    switchOn.WriteBit(true);
    net::BitStream airState = Record(net::kIdReplicaSerialize, a);
    for (int i = 0; i < 12; ++i)
        airState.Write(7.0f);
    net::BitStream construction = Record(net::kIdReplicaConstruction, 500);
    construction.Write(uint8_t(0));

    const struct {
        const char* what;
        net::BitStream message;
    } refused[] = {
        {"the victim's state with 1 hit point", VesselState(v)},
        {"the aircraft's state", airState},
        {"a construction", construction},
        {"the victim's destruction", Record(net::kIdReplicaDestruction, v)},
        {"the victim's scope", withByte(Record(net::kIdReplicaScopeChange, v), 0)},
        {"a state for no replica", VesselState(4321)},
        {"the victim's rudder", withFloat(Event(v, NetNavalSyncObject::kRudder), 0.5f)},
        {"the victim's speed", withFloat(Event(v, NetNavalSyncObject::kSpeed), 0.5f)},
        {"a break of the own vessel", withFloat(Event(o, NetNavalSyncObject::kBreak), 1.0f)},
        {"the victim's smoke", Event(v, NetNavalSyncObject::kSmoke)},
        {"the victim's repair", withByte(Event(v, NetNavalSyncObject::kRepair), 2)},
        {"the victim's flare", Event(v, NetNavalSyncObject::kSignalFlare)},
        {"the victim's focus", withAddress(Event(v, NetNavalSyncObject::kFocusOn))},
        {"a crew event of the own vessel", withByte(Event(o, NetNavalSyncObject::kFirstCrewKind), 1)},
        {"an unknown vessel event", Event(o, 8)},
        {"a shot of the victim's gun", Shot(v)},
        {"a reload of the victim's gun", withReload(ComponentEvent(v, NetWeaponSyncObject::kClipState, kGun))},
        {"the victim's gun's aim", withAim(ComponentEvent(v, NetWeaponSyncObject::kAim, kGun), true)},
        {"the victim's gun's clip counts", withByte(ComponentEvent(v, NetWeaponSyncObject::kClipCounts, kGun), 255)},
        {"a trigger of the victim's gun", withTrigger(ComponentEvent(v, NetWeaponSyncObject::kTriggerRequest, kGun))},
        {"a barrel's trigger of the own gun",
         withFloat(withTrigger(ComponentEvent(o, NetWeaponSyncObject::kBarrelTriggered, kGun)), 0.5f)},
        {"the unused gun event", withByte(ComponentEvent(o, NetWeaponSyncObject::kUnused, kGun), 0)},
        {"the victim's searchlight switched on", switchOn},
        {"the victim's searchlight's aim", withAim(ComponentEvent(v, Net::NetSearchlightSyncObject::kAim, kLight), false)},
        {"a part of the server's aircraft destroyed", withPart(Event(a, Net::NetAirSyncObject::kPartDestroyed))},
        {"a gun of the server's aircraft", withTrigger(ComponentEvent(a, NetWeaponSyncObject::kTriggerRequest, 0))},
        {"a component the own vessel has not", withTrigger(ComponentEvent(o, NetWeaponSyncObject::kTriggerRequest, 9))},
        {"the own rudder cut short", Event(o, NetNavalSyncObject::kRudder)},
        {"the own rudder with a tail", withByte(withFloat(Event(o, NetNavalSyncObject::kRudder), 0.5f), 7)},
        {"the own gun's trigger with a tail",
         withFloat(withTrigger(ComponentEvent(o, NetWeaponSyncObject::kTriggerRequest, kGun)), 1.0f)},
        {"an event without its stamp", [] {
             net::BitStream s;
             s.Write(uint8_t(Net::kMsgReplicaEvent));
             s.Write(net::NetworkId(0));
             return s;
         }()},
    };
    uint32_t nCounted = Refusals();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SendRefused(c.message)) << "refused and counted";
        EXPECT_EQ(Refusals(), ++nCounted) << "once";
        EXPECT_FLOAT_EQ(victim->pNaval->GetHP(), 100.0f);
        EXPECT_FALSE(victim->pNaval->IsDead());
        EXPECT_EQ(victim->pNaval->GetRudderRequest(), 0.0f);
        EXPECT_EQ(victim->pNaval->GetRequestedSpeed(), 0.0f);
        EXPECT_EQ(victim->pWeapon->GetClip(0)->ammo_count, 4);
        EXPECT_EQ(victim->pBarrel->GetState(), CWeaponBarrel::kIdle);
        EXPECT_FALSE(victim->pWeapon->IsManualReloading());
        EXPECT_FALSE(victim->pLight->IsEnabled());
        EXPECT_TRUE(victim->pOwner->GetFocusList().empty());
        EXPECT_EQ(own->pBarrel->GetState(), CWeaponBarrel::kIdle);
        EXPECT_EQ(pAir->IsDamageLocked(), bAirLocked);
        EXPECT_EQ(pAir->GetNetSync().m_vcSnapPos, bodyBefore);
    }
    EXPECT_FALSE(server.getGuard().isCutOff(hostileAddress));

    // What he may ask of his own vessel is done: its rudder turns.
    ASSERT_TRUE(hostile.Send(withFloat(Event(o, NetNavalSyncObject::kRudder), 0.25f)));
    ASSERT_TRUE(Pump([&] { return own->pNaval->GetRudderRequest() == 0.25f; })) << "the rudder turned";
    // His focus on it is told to the others, with the address he sends
    // from: the first event the honest player hears is this one, so none of
    // the refused ones went on.
    ASSERT_TRUE(hostile.Send(withAddress(Event(o, NetNavalSyncObject::kFocusOn))));
    ASSERT_TRUE(Pump([&] { return observer.CountOf(Net::kMsgReplicaEvent) > 0; })) << "the focus told";
    ASSERT_EQ(own->pOwner->GetFocusList().size(), 1u);
    EXPECT_EQ(own->pOwner->GetFocusList()[0], hostileAddress) << "not the address he wrote";
    net::BitStream first(observer.received.back().data(), observer.received.back().size());
    for (const auto& packet : observer.received)
        if (Net::NetWire::getPacketId(packet.data(), packet.size()) == Net::kMsgReplicaEvent) {
            first = net::BitStream(packet.data(), packet.size());
            break;
        }
    uint32_t nStamp = 0;
    net::NetworkId id = 0;
    uint8_t nKind = 0;
    ASSERT_TRUE(Net::Msg::readReplicaEvent(first, nStamp, id, nKind));
    EXPECT_EQ(id, o);
    EXPECT_EQ(nKind, NetNavalSyncObject::kFocusOn);

    // His shell is a request: the server's own gun starts its own shot,
    // from its own muzzle along its own aim when its cool-down allows.
    ASSERT_TRUE(hostile.Send(Shot(o)));
    ASSERT_TRUE(Pump([&] { return own->pBarrel->GetState() == CWeaponBarrel::kShotAnimation; }))
        << "the server's gun fires";

    // His own vessel's state is his to send, but the server keeps its own
    // hit points: they are read past. A refused marker after it shows the
    // state was handled.
    ASSERT_TRUE(hostile.Send(VesselState(o)));
    ASSERT_TRUE(SendRefused(Event(v, NetNavalSyncObject::kSmoke)));
    EXPECT_FLOAT_EQ(own->pNaval->GetHP(), 100.0f);
    EXPECT_EQ(Refusals(), nCounted + 1) << "only the marker was refused";
}

TEST_F(HostilePeer, BrokenOversizedAndRandomMessagesChangeNothing)
{
    Net::PeerGuard::Limits limits;
    limits.fRefusalLimit = 1e9f;
    limits.fMessagesPerSecond = 1e6f;
    limits.fMessageBurst = 1e6f;
    server.getGuard().setLimits(limits);
    std::mt19937 random(209);
    std::uniform_int_distribution<int> byte(0, 255);
    const net::NetworkId ids[] = {victim->Id(), own->Id(), pAirReplica->GetNetworkID(), 0, 0xFFFF};
    // The replica records and events, and ids nobody reads.
    const uint8_t firsts[] = {25, 40, 41, 42, 43, 82, 99, 255};
    for (int i = 0; i < 1500; ++i) {
        std::vector<uint8_t> bytes;
        // Mostly a plausible head (stamp, id, a replica's id, a kind) and a
        // random tail of any length up to beyond a packet's use.
        bytes.push_back(firsts[size_t(byte(random)) % std::size(firsts)]);
        if (bytes[0] == 25) {
            for (int k = 0; k < 4; ++k)
                bytes.push_back(uint8_t(byte(random)));
            bytes.push_back(firsts[size_t(byte(random)) % std::size(firsts)]);
        }
        const net::NetworkId id = ids[size_t(byte(random)) % std::size(ids)];
        bytes.push_back(uint8_t(id));
        bytes.push_back(uint8_t(id >> 8));
        const size_t nTail = size_t(byte(random)) * (i % 10 == 0 ? 8 : 1);
        for (size_t k = 0; k < nTail; ++k)
            bytes.push_back(uint8_t(byte(random)));
        ASSERT_TRUE(hostile.Send(bytes));
        if (i % 50 == 0)
            Pump([] { return true; });
    }
    // The last one has been handled once a marker sent after it is.
    const uint32_t nBefore = Refusals();
    ASSERT_TRUE(hostile.Send(Event(victim->Id(), NetNavalSyncObject::kSmoke)));
    ASSERT_TRUE(Pump([&] { return Refusals() > nBefore; }));
    EXPECT_FLOAT_EQ(victim->pNaval->GetHP(), 100.0f);
    EXPECT_FALSE(victim->pNaval->IsDead());
    EXPECT_EQ(victim->pWeapon->GetClip(0)->ammo_count, 4);
    EXPECT_FALSE(victim->pLight->IsEnabled());
    EXPECT_GT(Refusals(), 100u) << "most were refused";
    EXPECT_FALSE(server.getGuard().isCutOff(hostileAddress));
}

TEST_F(HostilePeer, APlayerWhoKeepsSendingRefusedMessagesIsCutOffWithTheReasonAndLeavesTheGame)
{
    // More refusals than the limit, faster than they are forgiven.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(hostile.Send(Event(victim->Id(), NetNavalSyncObject::kSmoke)));
    ASSERT_TRUE(Pump([&] { return hostile.bDisconnected; })) << "cut off";
    EXPECT_EQ(hostile.CloseReason(), uint8_t(net::CloseReason::Refused));
    EXPECT_TRUE(server.getGuard().isCutOff(hostileAddress));
    EXPECT_LE(server.getGuard().refusals(hostileAddress), 150u);
    EXPECT_EQ(Mode().findPlayerByAddress(hostileAddress), nullptr) << "his player left the game";
    EXPECT_NE(Mode().findPlayerByAddress(observerAddress), nullptr);
    EXPECT_FALSE(observer.bDisconnected);
}

TEST_F(HostilePeer, APlayerWhoFloodsIsCutOffForTheFlood)
{
    // His own vessel's rudder, each a valid order: only the rate is wrong.
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(hostile.Send([&] {
            net::BitStream s = Event(own->Id(), NetNavalSyncObject::kRudder);
            s.Write(float(i % 2));
            return s;
        }()));
    hostile.Flush();
    ASSERT_TRUE(Pump([&] { return hostile.bDisconnected; }, 15000)) << "cut off";
    EXPECT_EQ(hostile.CloseReason(), uint8_t(net::CloseReason::Flood));
    EXPECT_GT(server.getGuard().refusals(hostileAddress), 100u);
    EXPECT_EQ(Mode().findPlayerByAddress(hostileAddress), nullptr) << "his player left the game";
    EXPECT_FALSE(observer.bDisconnected);
}

} // namespace
