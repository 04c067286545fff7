/*
 * Checks the parts that decide what is sent to whom and what is accepted: the table of client
 * cameras, the list of replicas, the age arithmetic and the routing of events. The table test
 * reports a camera and then asks which positions are relevant to that client. The replica tests
 * build hulls on a NetSystem, which enter its object list by themselves, and hand it raw packets
 * as if they had arrived.
 */
#include "NetTestPeers.h"

#include "net/ClientViewTable.h"
#include "platform/os/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using nettest::TestHull;

TEST(ClientViewTable, NearObjectsAlwaysFarOnesOnTwoOfNPasses)
{
    Net::ClientViewTable table;
    const net::Address client{0x0100007F, 5000};
    const float3 camera{100.0f, 0.0f, 100.0f};
    table.report(client, camera, 1000);
    const float3 far{100.0f, 0.0f, 3000.0f};
    EXPECT_TRUE(table.isRelevant(client, &camera));
    // Without a position, or for a client that has reported no camera, nothing can be judged too
    // far, so the answer is yes.
    EXPECT_TRUE(table.isRelevant(client, nullptr));
    EXPECT_TRUE(table.isRelevant(net::Address::Unassigned(), &far));
    EXPECT_TRUE(table.isRelevant(net::Address{0x0100007F, 5001}, &far));
    // Far objects are let through at random; the fixed seed makes the count repeatable. About 0.2
    // * 5000 = 1000 passes are expected, give or take 150.
    os::Random::Seed(7);
    int nSent = 0;
    for (int i = 0; i < 5000; ++i)
        nSent += table.isRelevant(client, &far) ? 1 : 0;
    EXPECT_NEAR(nSent / 5000.0, 0.2, 0.03);

    // Reports older than 300 ms are forgotten; the 17th client finds no room.
    table.age(1300);
    EXPECT_NE(table.find(client), nullptr);
    table.age(1301);
    EXPECT_EQ(table.find(client), nullptr);
    // Sixteen fit only because the client above was forgotten; had it kept its place, port 16
    // would find no room.
    for (uint16_t port = 1; port <= 17; ++port)
        table.report(net::Address{0x0100007F, port}, camera, 2000);
    EXPECT_NE(table.find(net::Address{0x0100007F, 16}), nullptr);
    EXPECT_EQ(table.find(net::Address{0x0100007F, 17}), nullptr);

    // The figures fit a range capped at 1500 and a thinning of range / 200, but at least 1: 4000
    // gives 1500 and 7.5, 400 gives 2, and 100 gives 1 instead of 0.5.
    const struct {
        float fVisibility;
        float fInverse;
        float fThinning;
    } ranges[] = {{4000.0f, 1.0f / 2250000.0f, 7.5f}, {400.0f, 1.0f / 160000.0f, 2.0f}, {100.0f, 1.0f / 10000.0f, 1.0f}};
    for (const auto& r : ranges) {
        table.setRange(r.fVisibility);
        EXPECT_FLOAT_EQ(table.getInverseRangeSquared(), r.fInverse) << r.fVisibility;
        EXPECT_FLOAT_EQ(table.getThinning(), r.fThinning) << r.fVisibility;
    }
}

TEST(NetSyncObject, ListsStayDistinctAndSortedAndUnboundReplicasSendNothing)
{
    Net::NetSystem system;
    Net::NetObjectList& list = system.getObjectList();
    {
        TestHull a(system, false), b(system, true);
        // Both hulls are listed already, so this is a duplicate and the size stays 2.
        list.add(a.pReplica);
        EXPECT_EQ(list.size(), 2u);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        EXPECT_TRUE(b.pReplica->RequiresSetParent());
        EXPECT_EQ(b.pReplica->GetParentObject(), &b);
        EXPECT_FALSE(a.pReplica->IsAuthoritative());
        net::BitStream event;
        a.pReplica->BeginEvent(event, nettest::TestReplica::kEventKind);
        EXPECT_FALSE(a.pReplica->SendEvent(event));
        // A stream that does not start with the marker gives no stamp.
        const uint8_t raw[] = {82, 0, 0, 3, 1};
        net::BitStream unstamped(raw, sizeof(raw));
        uint32_t nStamp = 0;
        EXPECT_FALSE(Net::NetSyncObject::ReadEventStamp(unstamped, nStamp));
    }
    EXPECT_EQ(list.size(), 0u);
    EXPECT_FLOAT_EQ(Net::NetSyncObject::AgeSeconds(1000, 500), 0.5f);
    // The clock has wrapped between the two times: 5 - 4294967295 is 6 in uint32_t, hence 6 ms.
    EXPECT_NEAR(Net::NetSyncObject::AgeSeconds(5, 4294967295u), 0.006f, 1e-6f);
    // 9 s of age are cut to 0.5 s for prediction.
    EXPECT_FLOAT_EQ(Net::NetSyncObject::PredictionAge(10000, 1000), 0.5f);
    // A stamp ahead of this clock is no age; one just behind it is its age.
    EXPECT_FLOAT_EQ(Net::NetSyncObject::PredictionAge(1000, 2000), 0.0f);
    EXPECT_NEAR(Net::NetSyncObject::PredictionAge(5, 4294967295u), 0.006f, 1e-6f);
}

TEST(NetSyncObject, EventsReachOnlyBoundReplicasAndOnlyWithAStamp)
{
    Net::NetSystem system;
    system.init();
    // On the heap, because the destruction below releases the object; after that pHull must not be
    // used, and only the system is asked.
    auto* pHull = new TestHull(system, true);
    pHull->pReplica->SetNetworkIDManager(system.getNetworkIdManager());
    pHull->pReplica->SetNetworkID(5);
    net::Packet packet;
    packet.data = {25, 0, 0, 0, 0, 82, 5, 0, nettest::TestReplica::kEventKind, 44};
    system.handleReplicaMessage(packet);
    ASSERT_EQ(pHull->pReplica->events.size(), 1u);
    EXPECT_EQ(pHull->pReplica->events[0], 44);
    net::Packet unstamped;
    // The same message without its first five bytes; the payload 45 would tell it apart if it got
    // through.
    unstamped.data = {82, 5, 0, nettest::TestReplica::kEventKind, 45};
    system.handleReplicaMessage(unstamped);
    net::Packet unknown = packet;
    // Changes the id from 5 to 6, to which no replica is bound.
    unknown.data[6] = 6;
    system.handleReplicaMessage(unknown);
    EXPECT_EQ(pHull->pReplica->events.size(), 1u);

    // The destruction of a copy releases its object; a later event is dropped.
    net::BitStream none;
    pHull->pReplica->ReceiveDestruction(none, net::Address::Unassigned(), 0);
    EXPECT_EQ(system.getObjectList().size(), 0u);
    // There is nothing left to compare; the call only has to return without reaching for the
    // released hull.
    system.handleReplicaMessage(packet);
}

} // namespace
