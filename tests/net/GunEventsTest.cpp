// The events of a gun's replica as they arrive: the server's trigger grants
// a client's barrel the shot under the server's key, a client's request
// fires the server's barrel, a shell from the other end is replayed, and
// the clip's state and counts are taken.
#include "ArmedVessel.h"
#include "LoopbackPort.h"
#include "NetGameFakes.h"
#include "NetTestPeers.h"

#include "../support/LogCapture.h"
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetSystem.h"
#include "net/NetWeaponSyncObject.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponBarrel.h"
#include "weapons/CWeaponDevice.h"
#include "weapons/CWeaponObject.h"
#include "world/AmmoSourceMap.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>

namespace {

using nettest::ArmedVessel;

// Builds the fields a kBarrelTriggered event and a kTriggerRequest share, in the order the replica
// reads them: device, barrel, then a 32-bit time. The argument types fix the widths, 1 + 1 + 4
// bytes, so passing a plain int to Write here would shift all that follows.
net::BitStream Trigger(uint8_t nDevice, uint8_t nBarrel, float fValue)
{
    net::BitStream s;
    s.Write(nDevice);
    s.Write(nBarrel);
    s.Write(fValue);
    return s;
}

class GunEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The times in the events are chosen against this clock: a request is stamped 10.0f, right
        // now, and the replayed shell 9.8f, 0.2 s ago.
        CurrentFrame().fGameTime = 10.0f;
        CurrentFrame().fStep = 0.05f;
    }
    void TearDown() override { CurrentFrame().Unbind(); }

    testsupport::LogCapture m_log;
};

TEST_F(GunEvents, TheServersTriggerClampsTheHeatAndGrantsTheBarrelTheShotUnderTheServersKey)
{
    // A torpedo launcher has no aim in the state, yet its triggers work.
    ArmedVessel client(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, nullptr);
    ASSERT_NE(client.pComponent, nullptr);
    EXPECT_EQ(client.pWeapon->GetSyncObject(), client.pComponent) << "the weapon's barrels reach the replica";
    net::BitStream state;
    client.pComponent->Serialize(state, 0, 0, net::Address::Unassigned());
    EXPECT_EQ(state.GetNumberOfBitsUsed(), 0u);

    // Heat and shot are judged apart. 1.3 is cut to 1 and -0.5 to 0; NaN compares false with every
    // number, so it needs its own way to 0. In the last row the device is wrong and nothing fires,
    // yet the heat of 0.4 is still taken.
    const struct {
        uint8_t nDevice;
        float fHeat;
        float fExpected;
        bool bShot;
    } cases[] = {
        {0, 1.3f, 1.0f, true},
        {0, -0.5f, 0.0f, true},
        {0, std::numeric_limits<float>::quiet_NaN(), 0.0f, true},
        {3, 0.4f, 0.4f, false},  // a device past the list fires nothing
    };
    for (const auto& c : cases) {
        // Each row gets a fresh vessel, since a barrel left in kShotAnimation or heat from the row
        // before would decide the next row's result.
        ArmedVessel gun(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, nullptr);
        net::BitStream event = Trigger(c.nDevice, 0, 12.5f);
        // The heat follows the shared trigger fields; a kTriggerRequest ends without it.
        event.Write(c.fHeat);
        gun.Receive(Net::NetWeaponSyncObject::kBarrelTriggered, event);
        EXPECT_FLOAT_EQ(gun.pWeapon->GetHeat(), c.fExpected) << c.fHeat;
        EXPECT_EQ(gun.pBarrel->GetState() == CWeaponBarrel::kShotAnimation, c.bShot) << int(c.nDevice);
        if (!c.bShot)
            continue;
        EXPECT_TRUE(gun.pBarrel->IsNetGranted()) << "what it launches is the server's shot's copy";
        // The third word is the bit pattern of the time in the event. 12.5 differs from the local
        // clock's 10.0, so a key made from the client's own time would fail here.
        const NetShotRecord& key = gun.pBarrel->GetShotKey();
        EXPECT_EQ(key.dwIds[0], 0u);
        EXPECT_EQ(key.dwIds[1], 0u);
        EXPECT_EQ(key.dwIds[2], std::bit_cast<uint32_t>(12.5f)) << "the server's barrel keys its shot alike";
    }
}

TEST_F(GunEvents, AClientsRequestFiresOnlyTheServersBarrel)
{
    // The factory is static and createGameMode(0) relies on it, so it is set first and cleared at
    // the end; otherwise later tests in the same process would get this mode.
    Net::NetGameMode::setFactory([](int, Net::NetSystem& system) { return std::make_unique<nettest::TestMode>(system); });
    Net::NetSystem server;
    server.setPort(nettest::FreePort());
    server.createGameMode(0);
    server.startServer(4, false);
    ASSERT_TRUE(server.isAuthority());
    // Never started, so it has no authority; the same request sent to both vessels must fire only
    // the one bound to the running server.
    Net::NetSystem idle;
    ArmedVessel onServer(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, &server);
    ArmedVessel elsewhere(CWeaponObject::TYPEID_TORPEDO_LAUNCHER, &idle);
    for (ArmedVessel* pVessel : {&onServer, &elsewhere}) {
        net::BitStream request = Trigger(0, 0, 10.0f);
        pVessel->Receive(Net::NetWeaponSyncObject::kTriggerRequest, request);
    }
    EXPECT_EQ(onServer.pBarrel->GetState(), CWeaponBarrel::kShotAnimation);
    EXPECT_EQ(elsewhere.pBarrel->GetState(), CWeaponBarrel::kIdle) << "only the server decides a shot";

    // A client's reload request only sets the server's flag.
    net::BitStream reload;
    // Fields of kClipState: clip index, stock, rounds in the clip, and a float. The zeros would
    // empty the clip if the server took them as counts, but it keeps its 4 rounds.
    reload.Write(uint8_t(0));
    reload.Write(uint32_t(0));
    reload.Write(uint32_t(0));
    reload.Write(0.0f);
    onServer.Receive(Net::NetWeaponSyncObject::kClipState, reload);
    EXPECT_TRUE(onServer.pWeapon->IsManualReloading());
    EXPECT_EQ(onServer.pWeapon->GetClip(0)->ammo_count, 4);
    server.stop();
    Net::NetGameMode::setFactory(nullptr);
}

TEST_F(GunEvents, AClientTakesTheServersClipStateAndCounts)
{
    // With no system behind it the replica is not the authority, so the message that only raised a
    // flag on the server is taken here as the truth.
    ArmedVessel client(CWeaponObject::TYPEID_HEAVY_GUN, nullptr);
    net::BitStream state;
    state.Write(uint8_t(0));
    state.Write(uint32_t(120));
    state.Write(uint32_t(9));  // more than the clip holds
    state.Write(10.0f);
    client.Receive(Net::NetWeaponSyncObject::kClipState, state);
    // The 9 rounds sent are cut to the clip's 4, while the stock of 120 is taken as sent.
    EXPECT_EQ(client.pWeapon->GetClip(0)->ammo_count, 4);
    EXPECT_EQ(client.stocks.GetCount("shell"), 120);
    EXPECT_FALSE(client.pWeapon->IsManualReloading());

    net::BitStream counts;
    // The leading byte says how many 16-bit counts follow, not which clip is meant: with one count
    // of 2, clip 0 drops from 4 to 2.
    counts.Write(uint8_t(1));
    counts.Write(uint16_t(2));
    client.Receive(Net::NetWeaponSyncObject::kClipCounts, counts);
    EXPECT_EQ(client.pWeapon->GetClip(0)->ammo_count, 2);

    // A clip past the list changes nothing.
    net::BitStream stray;
    // The ones sent differ from the 2 rounds and 120 shells held, so a write to the wrong clip or
    // stock would show.
    stray.Write(uint8_t(7));
    stray.Write(uint32_t(1));
    stray.Write(uint32_t(1));
    stray.Write(10.0f);
    client.Receive(Net::NetWeaponSyncObject::kClipState, stray);
    EXPECT_EQ(client.pWeapon->GetClip(0)->ammo_count, 2);
    EXPECT_EQ(client.stocks.GetCount("shell"), 120);
}

TEST_F(GunEvents, AShellFromTheOtherEndIsReplayedThere)
{
    ArmedVessel gun(CWeaponObject::TYPEID_HEAVY_GUN, nullptr);
    net::BitStream shot;
    shot.Write(uint8_t(0));
    shot.Write(uint8_t(0));
    shot.Write(uint16_t(5));
    // The shot's time, followed by where the shell starts and its velocity.
    shot.Write(9.8f);
    Net::Msg::writeFloat3(shot, {1.0f, 2.0f, 3.0f});
    Net::Msg::writeFloat3(shot, {0.0f, 0.0f, 400.0f});
    gun.Receive(Net::NetWeaponSyncObject::kShot, shot);
    EXPECT_EQ(gun.pWeapon->GetClip(0)->ammo_count, 3) << "the shell left here too";
    // A replayed shell has already left, so the barrel goes to kFired, not to kShotAnimation as
    // after a trigger.
    EXPECT_EQ(gun.pBarrel->GetState(), CWeaponBarrel::kFired);
}

} // namespace
