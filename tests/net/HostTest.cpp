#include "LoopbackPort.h"

#include "platform/net/Host.h"
#include "platform/net/NetworkIdManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using nettest::WaitUntil;

TEST(NetworkIdManager, TheAuthorityHandsOutIdsAndOthersTakeThemFromTheWire)
{
    net::NetworkIdManager server;
    server.SetIsNetworkIDAuthority(true);
    net::NetworkIdObject a, b;
    a.SetNetworkIDManager(&server);
    b.SetNetworkIDManager(&server);
    EXPECT_NE(a.GetNetworkID(), b.GetNetworkID());
    EXPECT_EQ(server.GetObjectFromId(b.GetNetworkID()), &b);

    net::NetworkIdManager client;
    auto copy = std::make_unique<net::NetworkIdObject>();
    copy->SetNetworkIDManager(&client);
    EXPECT_EQ(copy->GetNetworkID(), net::kUnassignedNetworkId);
    copy->SetNetworkID(7);
    EXPECT_EQ(client.GetObjectFromId(7), copy.get());
    // A second object bound to the same id takes it over.
    net::NetworkIdObject other;
    other.SetNetworkIDManager(&client);
    other.SetNetworkID(7);
    EXPECT_EQ(client.GetObjectFromId(7), &other);
    EXPECT_EQ(copy->GetNetworkID(), net::kUnassignedNetworkId);
    copy.reset();
    EXPECT_EQ(client.GetObjectFromId(7), &other);
    other.SetNetworkIDManager(nullptr);
    EXPECT_EQ(client.GetObjectFromId(7), nullptr);
}

// A server and clients on loopback, each with its own free port.
class HostLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = nettest::FreePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server.Startup(4, port));
        server.SetIncomingPassword("sesame");
    }

    bool Next(net::Host& host, net::Packet& out, uint8_t id)
    {
        return WaitUntil([&] {
            net::Packet packet;
            while (host.Receive(packet))
                if (!packet.data.empty() && packet.data[0] == id) {
                    out = packet;
                    return true;
                }
            return false;
        });
    }

    bool Join(net::Host& client, const std::string& sPassword)
    {
        return client.Startup(1, 0) && client.Connect("127.0.0.1", port, sPassword);
    }

    uint16_t port = 0;
    net::Host server;
};

TEST_F(HostLoop, TheRightPasswordConnectsAndAWrongOneIsRefused)
{
    net::Host good, bad;
    ASSERT_TRUE(Join(good, "sesame"));
    ASSERT_TRUE(Join(bad, "guess"));
    net::Packet packet;
    ASSERT_TRUE(Next(good, packet, net::kIdConnectionRequestAccepted));
    ASSERT_TRUE(Next(server, packet, net::kIdNewIncomingConnection));
    EXPECT_EQ(packet.sender.port, good.GetBoundPort());
    ASSERT_TRUE(Next(bad, packet, net::kIdInvalidPassword));
    EXPECT_EQ(bad.NumberOfConnections(), 0u);
    EXPECT_EQ(server.NumberOfConnections(), 1u);
    ASSERT_EQ(good.GetConnectionList().size(), 1u);
    EXPECT_EQ(good.GetSystemAddressFromIndex(0).port, port);
    EXPECT_FALSE(bad.Connect("", port, ""));
    net::Host idle;
    EXPECT_FALSE(idle.Connect("127.0.0.1", port, "sesame"));
}

TEST_F(HostLoop, SendsReachOnePeerOrAllButOneAndStampsArrive)
{
    net::Host a, b;
    net::Packet packet;
    ASSERT_TRUE(Join(a, "sesame"));
    ASSERT_TRUE(Next(a, packet, net::kIdConnectionRequestAccepted));
    ASSERT_TRUE(Join(b, "sesame"));
    ASSERT_TRUE(Next(b, packet, net::kIdConnectionRequestAccepted));
    // The first client hears that another joined.
    ASSERT_TRUE(Next(a, packet, net::kIdRemoteNewIncomingConnection));
    EXPECT_EQ(packet.sender.port, b.GetBoundPort());
    ASSERT_TRUE(WaitUntil([&] { return server.NumberOfConnections() == 2; }));

    const net::Address aAddress = net::Address::Resolve("127.0.0.1", a.GetBoundPort());
    const uint8_t toAllButA[] = {90, 1};
    ASSERT_TRUE(server.Send(toAllButA, 2, net::Priority::High, net::Reliability::Reliable, 0, aAddress, true));
    ASSERT_TRUE(Next(b, packet, 90));
    EXPECT_EQ(packet.data, (std::vector<uint8_t>{90, 1}));

    net::BitStream stamped;
    const uint32_t sent = net::GetTime();
    stamped.Write(uint8_t(net::kIdTimestamp));
    stamped.Write(sent);
    stamped.Write(uint8_t(91));
    ASSERT_TRUE(server.Send(stamped, net::Priority::High, net::Reliability::Reliable, 0, aAddress, false));
    ASSERT_TRUE(Next(a, packet, net::kIdTimestamp));
    ASSERT_EQ(packet.Length(), 6u);
    EXPECT_EQ(packet.data[5], 91);
    uint32_t arrived = 0;
    std::memcpy(&arrived, &packet.data[1], 4);
    // One clock on both ends: the offset from the round trip is small.
    EXPECT_LE(int32_t(arrived - sent) < 0 ? int32_t(sent - arrived) : int32_t(arrived - sent), 50);
    // Nothing reached b: the send named a alone.
    bool bOnlyA = true;
    while (b.Receive(packet))
        bOnlyA = bOnlyA && packet.data[0] != net::kIdTimestamp;
    EXPECT_TRUE(bOnlyA);
    EXPECT_FALSE(server.Send(toAllButA, 2, net::Priority::High, net::Reliability::Reliable, 0,
                             net::Address::Unassigned(), false));
}

TEST_F(HostLoop, ClosingTellsThePeerAndTheOthers)
{
    net::Host a, b;
    net::Packet packet;
    ASSERT_TRUE(Join(a, "sesame"));
    ASSERT_TRUE(Next(a, packet, net::kIdConnectionRequestAccepted));
    ASSERT_TRUE(Join(b, "sesame"));
    ASSERT_TRUE(Next(b, packet, net::kIdConnectionRequestAccepted));
    ASSERT_TRUE(WaitUntil([&] { return server.NumberOfConnections() == 2; }));
    // A client leaving on purpose: the server hears 19, the other client 28.
    b.Shutdown(500);
    ASSERT_TRUE(Next(server, packet, net::kIdDisconnectionNotification));
    ASSERT_TRUE(Next(a, packet, net::kIdRemoteDisconnectionNotification));
    // The server closing on a client: that client hears 19.
    server.CloseConnection(net::Address::Resolve("127.0.0.1", a.GetBoundPort()), true);
    ASSERT_TRUE(Next(a, packet, net::kIdDisconnectionNotification));
    EXPECT_EQ(server.NumberOfConnections(), 0u);
}

TEST_F(HostLoop, AFullServerRefusesAndPingsAndAdvertisementsNeedNoConnection)
{
    server.SetMaximumIncomingConnections(0);
    net::Host client;
    net::Packet packet;
    ASSERT_TRUE(Join(client, "sesame"));
    ASSERT_TRUE(Next(client, packet, net::kIdConnectionAttemptFailed));

    ASSERT_TRUE(client.AdvertiseSystem("127.0.0.1", port, "Z", 1));
    ASSERT_TRUE(Next(server, packet, net::kIdAdvertiseSystem));
    EXPECT_EQ(packet.data, (std::vector<uint8_t>{27, 'Z'}));
    EXPECT_EQ(packet.sender.port, client.GetBoundPort());

    const uint32_t before = net::GetTime();
    ASSERT_TRUE(client.Ping("127.0.0.1", port));
    ASSERT_TRUE(Next(client, packet, net::kIdPong));
    ASSERT_EQ(packet.Length(), 5u);
    uint32_t echoed = 0;
    std::memcpy(&echoed, &packet.data[1], 4);
    EXPECT_LE(echoed - before, 1000u);
}

} // namespace
