#include "LoopbackPort.h"
#include "RawEnetPeer.h"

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
    // A client leaving on purpose: the server hears 19, the other client 28
    // naming the one that left.
    const uint16_t bPort = b.GetBoundPort();
    b.Shutdown(500);
    ASSERT_TRUE(Next(server, packet, net::kIdDisconnectionNotification));
    ASSERT_TRUE(Next(a, packet, net::kIdRemoteDisconnectionNotification));
    EXPECT_EQ(packet.sender, net::Address::Resolve("127.0.0.1", bPort));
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

// Transport connections that never send the handshake: they take none of
// the allowed places, a real client still gets in while they hold every
// spare one, and they are dropped once their time is up.
TEST_F(HostLoop, SilentConnectionsHoldNoPlaceAndAreDropped)
{
    server.SetMaximumIncomingConnections(3);
    const size_t nPlaces = 4 + net::Host::kHandshakePlaces;
    nettest::RawEnetPeer silent(nPlaces);
    ASSERT_TRUE(silent.ok());
    for (size_t i = 0; i < nPlaces; ++i)
        ASSERT_NE(silent.connect(port), nullptr);
    ASSERT_TRUE(silent.serviceUntil([&] { return silent.nConnects == int(nPlaces); }))
        << silent.nConnects << " transport connections";
    EXPECT_EQ(server.NumberOfConnections(), 0u);

    // Every transport place is taken: the newcomer pushes the oldest
    // silent one out and completes its handshake.
    net::Host client;
    net::Packet packet;
    ASSERT_TRUE(Join(client, "sesame"));
    ASSERT_TRUE(WaitUntil([&] {
        silent.service();
        net::Packet got;
        while (client.Receive(got))
            if (got.data[0] == net::kIdConnectionRequestAccepted)
                return true;
        return false;
    })) << "the real client joins";
    ASSERT_TRUE(Next(server, packet, net::kIdNewIncomingConnection));
    EXPECT_EQ(server.NumberOfConnections(), 1u);
    EXPECT_GE(silent.nDisconnects, 1);

    // The rest are dropped when the handshake's time is up; the client stays.
    EXPECT_TRUE(silent.serviceUntil([&] { return silent.connectedPeers() == 0; },
                                    int(net::Host::kHandshakeTimeoutMs) + 10000))
        << silent.connectedPeers() << " silent connections left";
    EXPECT_EQ(server.NumberOfConnections(), 1u);
    EXPECT_EQ(client.NumberOfConnections(), 1u);
}

// Peers past their handshake: a packet longer than any message never
// reaches the program (nor can the program send one), and a flood the
// program does not read ends with the flooding peer dropped as lost.
class HostBounds : public HostLoop {
protected:
    // A raw peer connected and past the handshake.
    ENetPeer* Admit(nettest::RawEnetPeer& raw)
    {
        ENetPeer* pPeer = raw.connect(port);
        if (!pPeer || !raw.serviceUntil([&] { return raw.nConnects == 1; }) ||
            !nettest::RawEnetPeer::sendHandshake(pPeer, ""))
            return nullptr;
        net::Packet packet;
        const bool bIn = WaitUntil([&] {
            raw.service();
            while (server.Receive(packet))
                if (packet.data[0] == net::kIdNewIncomingConnection)
                    return true;
            return false;
        });
        return bIn ? pPeer : nullptr;
    }
};

TEST_F(HostBounds, APacketLongerThanAnyMessageNeverReachesTheProgram)
{
    server.SetIncomingPassword("");
    nettest::RawEnetPeer raw(1);
    ENetPeer* pPeer = Admit(raw);
    ASSERT_NE(pPeer, nullptr);
    std::vector<uint8_t> longest(net::Host::kMaxPacketBytes, 0);
    longest[0] = 90;
    std::vector<uint8_t> tooLong(net::Host::kMaxPacketBytes + 1, 0);
    tooLong[0] = 91;
    // Unreliable, so that its refused pieces hold nothing else back.
    ASSERT_TRUE(nettest::RawEnetPeer::send(pPeer, tooLong, 1, false));
    ASSERT_TRUE(nettest::RawEnetPeer::send(pPeer, longest));
    ASSERT_TRUE(nettest::RawEnetPeer::send(pPeer, {92}, 2));
    std::vector<size_t> lengths;
    net::Packet packet;
    ASSERT_TRUE(WaitUntil([&] {
        raw.service();
        while (server.Receive(packet))
            lengths.push_back(packet.data.size());
        return std::count(lengths.begin(), lengths.end(), size_t(1)) == 1 &&
               std::count(lengths.begin(), lengths.end(), longest.size()) == 1;
    }, 15000)) << "the packets within the bound arrive: " << lengths.size() << " came";
    // The long one, sent first, had every chance to come meanwhile.
    raw.serviceUntil([] { return false; }, 300);
    while (server.Receive(packet))
        lengths.push_back(packet.data.size());
    EXPECT_EQ(std::count(lengths.begin(), lengths.end(), tooLong.size()), 0);
    EXPECT_FALSE(server.Send(tooLong.data(), tooLong.size(), net::Priority::High, net::Reliability::Reliable, 0,
                             net::Address::Unassigned(), true));
}

TEST_F(HostBounds, APeerThatSendsMoreThanTheProgramReadsIsDropped)
{
    server.SetIncomingPassword("");
    nettest::RawEnetPeer raw(1);
    ENetPeer* pPeer = Admit(raw);
    ASSERT_NE(pPeer, nullptr);
    const net::Address flooder = net::Address::Resolve("127.0.0.1", raw.port());
    std::vector<uint8_t> chunk(net::Host::kMaxPacketBytes / 2, 0);
    chunk[0] = 93;
    const size_t nChunks = net::Host::kMaxQueuedBytes / chunk.size() + 8;
    for (size_t i = 0; i < nChunks; ++i)
        ASSERT_TRUE(nettest::RawEnetPeer::send(pPeer, chunk));
    // The program reads nothing until the peer is gone.
    EXPECT_TRUE(raw.serviceUntil([&] { return raw.nDisconnects > 0; }, 30000)) << "the flooder is let go";
    size_t nQueued = 0;
    bool bLost = false;
    net::Packet packet;
    while (server.Receive(packet)) {
        nQueued += packet.data[0] == chunk[0] ? packet.data.size() : 0;
        bLost = bLost || (packet.data[0] == net::kIdConnectionLost && packet.sender == flooder);
    }
    EXPECT_TRUE(bLost);
    EXPECT_LE(nQueued, net::Host::kMaxQueuedBytes);
    EXPECT_EQ(server.NumberOfConnections(), 0u);
}

} // namespace
