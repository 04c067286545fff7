/*
 * Runs net::ReplicaManager between real hosts on loopback, one server and one client, both pumped
 * from the test's thread. The server registers a Counter before anyone joins; when a client
 * connects, the manager sends it the construction, and the client's Builder makes a copy under the
 * same id. After that the tests change values, scope, ownership or registration on one side, pump
 * both until the effect shows, and read the counts the copy kept. Because messages arrive in
 * order, a later one that has arrived proves that an unwanted earlier one was not sent.
 */
#include "LoopbackPort.h"

#include "platform/net/Host.h"
#include "platform/net/ReplicaManager.h"
#include "platform/net/StringCompressor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using nettest::WaitUntil;

// A replica carrying one number and a name; it counts what reached it.
class Counter final : public net::Replica {
public:
    uint32_t value = 0;
    std::string name = "counter";
    // Counts the states accepted, so that a state sent once too often shows even when it carries
    // the same value.
    int nDeserialized = 0;
    int nScopeChanges = 0;
    bool bDestroyed = false;
    bool bCancelConstruction = false;
    // The authority takes states for this replica only from this address; left at its default, it
    // matches no client.
    net::Address owner;

    net::Address GetOwnerAddress() const override { return owner; }

    net::ReplicaResult SendConstruction(uint32_t, const net::Address&, uint32_t&, net::BitStream& out,
                                        bool& bTimestamp) override
    {
        // Nothing is written, and the manager does not count the replica as constructed at that
        // peer.
        if (bCancelConstruction)
            return net::ReplicaResult::Cancel;
        bTimestamp = true;
        // Name first, then value: Builder reads them in this order and with the same limit of 32.
        net::StringCompressor::EncodeString(name, 32, out);
        out.Write(value);
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult SendDestruction(net::BitStream&, const net::Address&, bool&) override
    {
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult ReceiveDestruction(net::BitStream&, const net::Address&, uint32_t) override
    {
        bDestroyed = true;
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult SendScopeChange(bool bInScope, net::BitStream& out, uint32_t, const net::Address&,
                                       bool&) override
    {
        // The receiver does not read this bit; it only counts the change.
        out.WriteBit(bInScope);
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult ReceiveScopeChange(net::BitStream&, const net::Address&, uint32_t) override
    {
        ++nScopeChanges;
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult Serialize(bool& bTimestamp, net::BitStream& out, uint32_t, net::Priority&,
                                 net::Reliability&, uint32_t, const net::Address&, uint32_t&) override
    {
        bTimestamp = true;
        out.Write(value);
        return net::ReplicaResult::ProcessingDone;
    }
    net::ReplicaResult Deserialize(net::BitStream& in, uint32_t nTimestamp, uint32_t, const net::Address&) override
    {
        // Serialize asks for a stamp, so a state without one is refused, and before the value is
        // read.
        if (nTimestamp == 0 || !in.Read(value))
            return net::ReplicaResult::Cancel;
        ++nDeserialized;
        return net::ReplicaResult::ProcessingDone;
    }
};

// Builds the copy of a construction and binds it to the id.
class Builder final : public net::ReceiveConstructionInterface {
public:
    net::NetworkIdManager* pIds = nullptr;
    // Owns the copies. Each sits behind its own pointer, so the references the tests keep stay
    // valid when the vector grows.
    std::vector<std::unique_ptr<Counter>> built;
    uint32_t nLastStamp = 0;

    net::ReplicaResult ReceiveConstruction(net::BitStream& in, uint32_t nTimestamp, net::NetworkId id,
                                           net::NetworkIdObject* pExisting, const net::Address& sender,
                                           net::ReplicaManager& manager) override
    {
        auto pCopy = std::make_unique<Counter>();
        // An id that already has an object here is refused, as a second copy could not be bound to
        // it.
        if (pExisting || !net::StringCompressor::DecodeString(pCopy->name, 32, in) || !in.Read(pCopy->value))
            return net::ReplicaResult::Cancel;
        nLastStamp = nTimestamp;
        pCopy->SetNetworkIDManager(pIds);
        // The id comes from the sender, and has to be set before the manager is given the copy.
        pCopy->SetNetworkID(id);
        // Registers the copy as one the sender already has, so that no construction goes back to
        // it.
        manager.Construct(pCopy.get(), true, sender, false);
        built.push_back(std::move(pCopy));
        return net::ReplicaResult::ProcessingDone;
    }
};

// One peer: host, ids, replica manager and builder wired together.
struct Peer {
    // Members are destroyed from the last to the first: the built copies go while the manager and
    // the id table they were registered with still exist.
    net::Host host;
    net::NetworkIdManager ids;
    net::ReplicaManager replicas;
    Builder builder;

    explicit Peer(bool bAuthority)
    {
        // Only the server's side hands out ids; a client's copies take theirs from the
        // construction.
        ids.SetIsNetworkIDAuthority(bAuthority);
        builder.pIds = &ids;
        replicas.SetNetworkIdManager(&ids);
        replicas.SetReceiveConstructionCB(&builder);
        replicas.SetAutoParticipateNewConnections(true);
        replicas.SetAutoConstructToNewParticipants(true);
        replicas.SetDefaultScope(true);
        host.AttachPlugin(&replicas);
    }
    // The host outlives the replica manager, so it must let go of the plugin before that is
    // destroyed.
    ~Peer() { host.DetachPlugin(&replicas); }
    void Pump()
    {
        net::Packet packet;
        // The packets themselves are of no interest: receiving is what lets the attached manager
        // see its messages, and the queue is emptied before the plugins update.
        while (host.Receive(packet)) {
        }
        host.UpdatePlugins();
    }
};

class ReplicaLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = nettest::FreePort();
        ASSERT_TRUE(server.host.Startup(4, port));
        original.SetNetworkIDManager(&server.ids);
        // Constructed for everyone while no one is connected, so each client that joins is a late
        // joiner and gets it through the automatic settings in Peer.
        server.replicas.Construct(&original, false, net::Address::Unassigned(), true);
    }
    bool Join(Peer& client)
    {
        if (!client.host.Startup(1, 0) || !client.host.Connect("127.0.0.1", port, ""))
            return false;
        // Waits for the first copy and not just for the connection; a test that asserts Join may
        // therefore use built.front().
        return WaitUntil([&] {
            server.Pump();
            client.Pump();
            return !client.builder.built.empty();
        });
    }
    // The client starts on port 0, so its real port is known only once the host is bound.
    net::Address AddressOf(Peer& client) { return net::Address::Resolve("127.0.0.1", client.host.GetBoundPort()); }
    bool Settle(Peer& client, const std::function<bool()>& done)
    {
        return WaitUntil([&] {
            server.Pump();
            client.Pump();
            return done();
        });
    }

    uint16_t port = 0;
    Peer server{true};
    Counter original;
};

TEST_F(ReplicaLoop, ConstructionStateAndDestructionReachALateJoiner)
{
    original.value = 41;
    Peer client(false);
    ASSERT_TRUE(Join(client));
    Counter& copy = *client.builder.built.front();
    EXPECT_EQ(copy.name, "counter");
    EXPECT_EQ(copy.value, 41u);
    EXPECT_EQ(copy.GetNetworkID(), original.GetNetworkID());
    EXPECT_NE(client.builder.nLastStamp, 0u);

    original.value = 42;
    server.replicas.SignalSerializeNeeded(&original, AddressOf(client), false);
    ASSERT_TRUE(Settle(client, [&] { return copy.value == 42; }));
    EXPECT_EQ(copy.nDeserialized, 1);

    server.replicas.Destruct(&original, net::Address::Unassigned(), true);
    ASSERT_TRUE(Settle(client, [&] { return copy.bDestroyed; }));
    EXPECT_FALSE(server.replicas.IsConstructed(&original, AddressOf(client)));
}

TEST_F(ReplicaLoop, OutOfScopeNoStateIsSentAndACancelledConstructionSendsNothing)
{
    Peer client(false);
    ASSERT_TRUE(Join(client));
    Counter& copy = *client.builder.built.front();
    server.replicas.SetScope(&original, false, AddressOf(client), false);
    ASSERT_TRUE(Settle(client, [&] { return copy.nScopeChanges == 1; }));
    original.value = 7;
    // Asked for while the client is out of scope, and updated at once, so that a state with 7
    // would leave before the scope comes back.
    server.replicas.SignalSerializeNeeded(&original, net::Address::Unassigned(), true);
    server.replicas.Update();
    // Back in scope: the next request goes out, and it is the only one (the
    // channel keeps order, so an earlier state would have come first).
    server.replicas.SetScope(&original, true, AddressOf(client), false);
    original.value = 8;
    server.replicas.SignalSerializeNeeded(&original, AddressOf(client), false);
    ASSERT_TRUE(Settle(client, [&] { return copy.value == 8; }));
    // A state sent while out of scope would have made this 2.
    EXPECT_EQ(copy.nDeserialized, 1);
    EXPECT_EQ(copy.nScopeChanges, 2);

    Counter hidden;
    hidden.bCancelConstruction = true;
    hidden.SetNetworkIDManager(&server.ids);
    server.replicas.Construct(&hidden, false, net::Address::Unassigned(), true);
    server.replicas.Update();
    EXPECT_FALSE(server.replicas.IsConstructed(&hidden, AddressOf(client)));
    // The manager holds a plain pointer to this local, so it has to be taken out before it goes.
    server.replicas.Dereplicate(&hidden);
}

TEST_F(ReplicaLoop, TheAuthorityTakesAStateOnlyFromItsOwnerAndNoRecordThatIsNotAState)
{
    std::vector<std::string> refused;
    server.replicas.SetAuthority(true);
    server.replicas.SetRefusalListener([&](const net::Address&, const char* pszWhy) { refused.emplace_back(pszWhy); });
    original.value = 3;
    Peer client(false);
    ASSERT_TRUE(Join(client));
    Counter& copy = *client.builder.built.front();
    const net::Address serverAddress = net::Address::Resolve("127.0.0.1", port);

    // The client's state for the server's counter: refused, the value stays.
    copy.value = 77;
    // The client's own manager sends this; it is the server that turns it down.
    client.replicas.SignalSerializeNeeded(&copy, serverAddress, false);
    ASSERT_TRUE(Settle(client, [&] { return refused.size() == 1; }));
    EXPECT_EQ(original.value, 3u);
    EXPECT_EQ(original.nDeserialized, 0);
    // Nor may it destroy it, or build anything on the server.
    client.replicas.Destruct(&copy, serverAddress, false);
    Counter made;
    made.SetNetworkIDManager(&client.ids);
    // A client is no authority for ids, so this one is given by hand.
    made.SetNetworkID(900);
    client.replicas.Construct(&made, false, serverAddress, false);
    // One refusal for the state, one for the destruction and one for the construction make 3.
    ASSERT_TRUE(Settle(client, [&] { return refused.size() == 3; }));
    EXPECT_FALSE(original.bDestroyed);
    EXPECT_TRUE(server.builder.built.empty());

    // Once the counter is the client's, his state is taken.
    original.owner = AddressOf(client);
    // The Destruct above ended the client's record of the server having this object; registering
    // it as a copy restores that without sending a construction, which would be a fourth refusal.
    client.replicas.Construct(&copy, true, serverAddress, false);
    copy.value = 78;
    client.replicas.SignalSerializeNeeded(&copy, serverAddress, false);
    ASSERT_TRUE(Settle(client, [&] { return original.value == 78; }));
    EXPECT_EQ(refused.size(), 3u);
    client.replicas.Dereplicate(&made);
}

TEST_F(ReplicaLoop, AnUpdateSendsOnlyWhatIsDueAndPassesOverReplicasDroppedMeanwhile)
{
    Peer client(false);
    ASSERT_TRUE(Join(client));
    Counter& copy = *client.builder.built.front();
    // Many replicas registered, one due: only its state goes out.
    std::vector<std::unique_ptr<Counter>> quiet;
    for (int i = 0; i < 200; ++i) {
        quiet.push_back(std::make_unique<Counter>());
        quiet.back()->SetNetworkIDManager(&server.ids);
        quiet.back()->bCancelConstruction = true;
        server.replicas.Construct(quiet.back().get(), false, net::Address::Unassigned(), true);
    }
    server.replicas.Update();
    // The 200 quiet ones and the original: a replica counts as registered even when its
    // construction was cancelled.
    EXPECT_EQ(server.replicas.GetReplicaCount(), 201u);
    // One due and then dropped before the update, the other due and kept.
    server.replicas.SignalSerializeNeeded(quiet[0].get(), AddressOf(client), false);
    original.value = 9;
    server.replicas.SignalSerializeNeeded(&original, AddressOf(client), false);
    // The order matters: the replica is taken out of the manager while it still exists, and
    // erasing it then frees it. The update that follows must not reach for it through the request
    // made above.
    server.replicas.Dereplicate(quiet[0].get());
    quiet.erase(quiet.begin());
    ASSERT_TRUE(Settle(client, [&] { return copy.value == 9; }));
    EXPECT_EQ(copy.nDeserialized, 1);
    // The rest are freed at the end of the test, before the server, so they are taken out first;
    // only the original stays.
    for (const auto& pQuiet : quiet)
        server.replicas.Dereplicate(pQuiet.get());
    EXPECT_EQ(server.replicas.GetReplicaCount(), 1u);
}

} // namespace
