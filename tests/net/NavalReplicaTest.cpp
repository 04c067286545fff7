/*
 * Passes vessel states, events, constructions and destructions as bit streams straight from sender
 * to receiver, with no connection between them. The server's side fills a stream through
 * Serialize, SendDestruction or SendConstruction, or a test writes it by hand; the client's side
 * reads it through DeserializeAt, ReceiveMessage, ReceiveDestruction or BuildCopy, and the test
 * then looks at the copy, its replica and the log. The registered naval services, the physics
 * instance, the scene registry and the list of divided vessels are shared by the whole process, so
 * tests that use them put them back. Vessels are released before the system that lists their
 * replicas.
 */
#include "NetGameFakes.h"

#include "../support/GameDataFolder.h"
#include "../support/LogCapture.h"

#include "ai/CNavalAI.h"
#include "naval/CNavalBubbleEmitter.h"
#include "naval/CNavalFormalComponent.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "naval/CSubmarineCisternSystem.h"
#include "physics/PhysActor.h"
#include "weapons/CNavalWeaponSocket.h"
#include "physics/PhysicsAPI.h"
#include "scene/SceneObjectRegistry.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"
#include "config/FrameValues.h"
#include "net/NetMessages.h"
#include "net/NetNavalSyncObject.h"
#include "net/NetObjectsCreator.h"
#include "net/NetSystem.h"
#include "platform/net/ReplicaManager.h"
#include "platform/net/StringCompressor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every vessel made meanwhile gets its replica in the system, as in a
// network game.
class ReplicatingServices final : public INavalServices {
public:
    // Declare it after the system and before the vessels: vessels made earlier get no replica from
    // it, and it keeps a reference to the system. The destructor registers null instead of an
    // earlier service, so two of these must not be nested.
    explicit ReplicatingServices(Net::NetSystem& system) : m_system(system) { NavalServices::Register(this); }
    ~ReplicatingServices() override { NavalServices::Register(nullptr); }
    INavalSyncObject* CreateSyncObject(CNavalObject& vessel) override
    {
        // Create is given the system's object list, which is why the tests can count replicas
        // through getObjectList().
        return Net::NetNavalSyncObject::Create(m_system.getObjectList(), vessel);
    }

private:
    Net::NetSystem& m_system;
};

// Gives null for a null object, for one that is not a vessel, and for a vessel whose sync object
// is of another class. Callers that go on to use the result rely on ReplicatingServices having
// been registered when the vessel was made.
Net::NetNavalSyncObject* ReplicaOf(const CAbstract3DObject* pObject)
{
    const auto* pVessel = dynamic_cast<const CNavalObject*>(pObject);
    return pVessel ? dynamic_cast<Net::NetNavalSyncObject*>(pVessel->GetSyncObject()) : nullptr;
}

// A vessel that is released at the end of the test, with its replica.
struct Vessel {
    // The replica is made here by hand, outside any system, so a test can hold a server's vessel
    // and a client's copy side by side; bCopy alone decides which of the two this is.
    explicit Vessel(bool bCopy)
        : pNaval(nettest::FloatingVessel()), replica(std::make_unique<Net::NetNavalSyncObject>(*pNaval))
    {
        pNaval->SetNetworkCopy(bCopy);
    }
    ~Vessel()
    {
        // The replica was built on a reference to the vessel, so it goes first, while the vessel
        // is still there.
        replica.reset();
        pNaval->Release();
    }
    // Must stay declared before the replica: members are initialised in the order of declaration,
    // and the replica's initialiser dereferences this pointer.
    CNavalObject* pNaval;
    std::unique_ptr<Net::NetNavalSyncObject> replica;
};

// A state as the replica manager asks for it in an update of its own; two
// connections served in one update share its time.
net::BitStream StateOf(Net::NetNavalSyncObject& server, uint32_t nUpdateTime = 0)
{
    // Counts on across all tests of the process, so each call without a time of its own is a new
    // update. A test that passes a time must pick one the counter does not reach, such as 0x7000.
    static uint32_t s_nUpdate = 0;
    net::BitStream out;
    bool bStamp = false;
    net::Priority priority = net::Priority::High;
    net::Reliability reliability = net::Reliability::Reliable;
    uint32_t nFlags = 0;
    // An nUpdateTime of 0 means a fresh update. Two calls with the same non-zero time stand for
    // two connections served in one update and must get the same fire lists; a call with a new
    // time gets only what changed since.
    server.Serialize(bStamp, out, 0, priority, reliability, nUpdateTime ? nUpdateTime : ++s_nUpdate,
                     net::Address::Unassigned(), nFlags);
    EXPECT_TRUE(bStamp);
    return out;
}

// A vessel with four compartments: 0, 1 and 3 can burn, 2 cannot.
class BurningVessel final : public CNavalObject {
public:
    // Starts alive with full hit points. The parts are appended in loop order, so the loop index
    // is also the index that the fire lists carry.
    BurningVessel()
    {
        SetHP(100.0f, 100.0f);
        SetDead(false);
        for (int i = 0; i < 4; ++i) {
            auto* pPart = new CNavalFormalComponent(this);
            // Compartment 2 is left unable to burn, so that tests can light it and see that the
            // server does not list it and that a copy ignores a fire reported for it.
            if (i != 2)
                pPart->SetFireAble();
            m_vecComponent.AddTail(pPart);
        }
    }
    // Dereferences the cast without a check, so n must be 0 to 3.
    CNavalFormalComponent& Part(int n) const { return *dynamic_cast<CNavalFormalComponent*>(GetComponentAt(n)); }
};

// A server's vessel with compartments and its client's copy.
struct Burning {
    // Both vessels are built alike, so an index in the server's lists names the same compartment
    // on the copy. Only the client's vessel is flagged as a network copy.
    Burning()
        : pServer(new BurningVessel()), pClient(new BurningVessel()),
          server(std::make_unique<Net::NetNavalSyncObject>(*pServer)),
          client(std::make_unique<Net::NetNavalSyncObject>(*pClient))
    {
        pClient->SetNetworkCopy(true);
    }
    ~Burning()
    {
        // Both replicas go before either vessel is released, since each was built on a reference
        // to its vessel.
        server.reset();
        client.reset();
        pServer->Release();
        pClient->Release();
    }
    BurningVessel* pServer;
    BurningVessel* pClient;
    std::unique_ptr<Net::NetNavalSyncObject> server;
    std::unique_ptr<Net::NetNavalSyncObject> client;
};

// A state at rest at (x, z) with no hull block and the fire lists given.
net::BitStream FireState(const std::vector<std::pair<uint16_t, float>>& fires, const std::vector<uint16_t>& outs,
                         float x = 0.0f, float z = 0.0f)
{
    // Writes the layout a copy reads: two vectors of three floats, then four floats of
    // orientation, x and z, which makes 12 floats or 384 bits. Three optional blocks follow, each
    // behind one bit: hull, fires, compartments out. The order must match FiresIn and the
    // replica's own reader.
    net::BitStream state;
    Net::Msg::writeFloat3(state, {});
    Net::Msg::writeFloat3(state, {});
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, x, z})
        state.Write(f);
    state.WriteBit(false);
    // An empty list is a single 0 bit with no count after it. One fire costs 1 bit, 16 bits of
    // count, 16 of index and 32 of intensity.
    state.WriteBit(!fires.empty());
    if (!fires.empty()) {
        state.Write(uint16_t(fires.size()));
        for (const auto& [nIndex, fIntensity] : fires) {
            state.Write(nIndex);
            state.Write(fIntensity);
        }
    }
    state.WriteBit(!outs.empty());
    if (!outs.empty()) {
        state.Write(uint16_t(outs.size()));
        for (uint16_t nIndex : outs)
            state.Write(nIndex);
    }
    return state;
}

// The fire lists a state carries: (index, intensity) and the indexes out.
struct FireLists {
    std::vector<std::pair<uint16_t, float>> fires;
    std::vector<uint16_t> outs;
};

// Reads back only the fire part of a state. It has to step over everything before it by exact
// size, so a change to the state's layout must be followed here as well as in FireState.
FireLists FiresIn(net::BitStream state)
{
    FireLists lists;
    // Skips the two vectors, the orientation and x and z: 3 + 3 + 4 + 2 = 12 floats.
    state.IgnoreBits(12 * 32);
    bool bHull = false, bFires = false, bOut = false;
    EXPECT_TRUE(state.ReadBit(bHull));
    // The hull block is present by chance in states that were not marked dirty, so it must be
    // skipped when its bit is set; otherwise its 160 bits would be read as fire lists.
    if (bHull)
        state.IgnoreBits(5 * 32);
    EXPECT_TRUE(state.ReadBit(bFires));
    uint16_t nCount = 0;
    if (bFires && state.Read(nCount))
        for (uint16_t i = 0; i < nCount; ++i) {
            std::pair<uint16_t, float> entry;
            state.Read(entry.first);
            state.Read(entry.second);
            lists.fires.push_back(entry);
        }
    // This bit directly follows the last fire entry, or the fires bit when there are none, so it
    // can be read only after the whole fire list has been consumed.
    EXPECT_TRUE(state.ReadBit(bOut));
    if (bOut && state.Read(nCount))
        for (uint16_t i = 0; i < nCount; ++i) {
            uint16_t nIndex = 0;
            state.Read(nIndex);
            lists.outs.push_back(nIndex);
        }
    return lists;
}

TEST(NavalReplica, AStateRoundTripsWithItsHullBlockAndTheCopyGlidesThenDeadReckons)
{
    Vessel server(false), client(true);
    server.pNaval->SetHP(70.0f, 100.0f);
    server.pNaval->SetMassOffset(0.25f);
    server.pNaval->SetPosition({10.0f, 0.0f, 20.0f});
    // Marking the hull dirty makes sure this state carries the block. An unmarked state carries it
    // only now and then, and the checks for 70 hit points and an offset of 0.25 need it on every
    // run.
    server.replica->MarkDirty(Net::NetNavalSyncObject::kDirtyHull);
    net::BitStream state = StateOf(*server.replica);

    const uint32_t now = net::GetTime();
    // The last state is said to have come 100 ms before this one, and that interval becomes the
    // glide time: 100 ms gives the 0.1 s expected of GetDuration below.
    client.replica->DeserializeAt(state, now, now, now - 100, net::Address::Unassigned());
    EXPECT_FLOAT_EQ(client.pNaval->GetHP(), 70.0f) << "the hull block was carried (dirty bit 2)";
    EXPECT_FLOAT_EQ(client.pNaval->GetMassOffset(), 0.25f);
    EXPECT_TRUE(client.pNaval->IsNetworkCopy()) << "the copy flag is raised again";
    EXPECT_NEAR(client.replica->GetDuration(), 0.1f, 0.02f);
    EXPECT_NEAR(client.replica->GetTargetPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(client.replica->GetTargetPosition().z, 20.0f, 1e-3f);
    EXPECT_EQ(client.replica->GetTargetOrientation(), Quaternion::Identity())
        << "no angular velocity: the received orientation stands";
    // Ten steps of 0.02 s make 0.2 s, twice the 0.1 s glide, so the copy has reached its target
    // and then dead reckoned. The server's vessel was given no velocity, so the second half must
    // not carry it away from (10, 20).
    for (int i = 0; i < 10; ++i)
        client.replica->Follow(0.02f);
    EXPECT_NEAR(client.pNaval->GetPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(client.pNaval->GetPosition().z, 20.0f, 1e-3f);

    // A second state sent without a change carries the hull block only one
    // time in four; its dirty bits were cleared by the first.
    int nWithHull = 0;
    // With a chance of 0.25, 400 draws have a standard deviation of about 0.022, so the tolerance
    // of 0.08 accepts 68 to 132 hull blocks. Fewer draws would need a wider tolerance to keep the
    // test from failing by chance.
    for (int i = 0; i < 400; ++i) {
        net::BitStream again = StateOf(*server.replica);
        again.IgnoreBits(12 * 32);
        bool bHull = false;
        ASSERT_TRUE(again.ReadBit(bHull));
        nWithHull += bHull ? 1 : 0;
    }
    EXPECT_NEAR(nWithHull / 400.0, 0.25, 0.08);

    // A torpedoed freighter's flood water runs to millions of kilograms: a
    // believable hull still, taken whole.
    server.pNaval->SetMassOffset(4.0e6f);
    server.replica->MarkDirty(Net::NetNavalSyncObject::kDirtyHull);
    net::BitStream flooded = StateOf(*server.replica);
    client.replica->DeserializeAt(flooded, now, now, now - 100, net::Address::Unassigned());
    EXPECT_FLOAT_EQ(client.pNaval->GetMassOffset(), 4.0e6f);
}

TEST(NavalReplica, AFirstStateWithoutIntervalDeadReckonsAtOnceAndBadStatesAreDropped)
{
    Vessel client(true);
    client.pNaval->SetPosition({0.0f, 0.0f, 0.0f});
    net::BitStream state;
    Net::Msg::writeFloat3(state, {2.0f, 0.0f, 0.0f});
    Net::Msg::writeFloat3(state, {});
    // The identity orientation, then x and z of 0: the received position is where the copy already
    // lies, so any movement seen later comes from the velocity alone.
    for (float q : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        state.Write(q);
    state.WriteBit(false);
    state.WriteBit(false);
    state.WriteBit(false);
    const uint32_t now = net::GetTime();
    // Both times are equal, so there is no interval to glide over and the duration is 0; the copy
    // must dead reckon from the very first step.
    client.replica->Deserialize(state, now, now, net::Address::Unassigned());
    EXPECT_FLOAT_EQ(client.replica->GetDuration(), 0.0f);
    // 2 m/s along x for 0.5 s gives the 1.0 m expected.
    client.replica->Follow(0.5f);
    EXPECT_NEAR(client.pNaval->GetPosition().x, 1.0f, 1e-3f) << "moved by the received velocity";

    // A state with a NaN or a position beyond the world changes nothing.
    for (const float bad : {std::nanf(""), 1e30f}) {
        net::BitStream broken;
        Net::Msg::writeFloat3(broken, {bad, 0.0f, 0.0f});
        Net::Msg::writeFloat3(broken, {});
        for (float q : {0.0f, 0.0f, 0.0f, 1.0f, bad, 0.0f})
            broken.Write(q);
        // The times lie 50 ms apart, so a state that was taken would set a duration of 0.05 s. The
        // duration still being 0 afterwards shows that it was dropped whole, besides the position
        // staying finite.
        client.replica->Deserialize(broken, now, now - 50, net::Address::Unassigned());
        client.replica->Follow(0.1f);
        EXPECT_TRUE(std::isfinite(client.pNaval->GetPosition().x));
        EXPECT_FLOAT_EQ(client.replica->GetDuration(), 0.0f) << bad;
    }
}

TEST(NavalReplica, LatencyReportsAreMeanMillisecondsClampedTo16Bits)
{
    // The sum is in seconds and the report is its mean in milliseconds: 0.3 s over 3 samples is
    // 100. 70 s would be 70000 and is held at 65535, the most 16 bits can carry. No samples, a
    // negative sum and NaN all report 0, so nothing is divided by zero or wrapped round.
    const struct {
        float fSum;
        int32_t nCount;
        uint16_t nExpected;
    } cases[] = {{0.3f, 3, 100}, {70.0f, 1, 65535}, {0.0f, 0, 0}, {-1.0f, 1, 0}, {std::nanf(""), 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Net::NetNavalSyncObject::LatencyReportValue(c.fSum, c.nCount), c.nExpected) << c.fSum;
}

TEST(NavalReplica, RemoteHelmOrdersApplyToTheCopyAndMalformedOnesAreIgnored)
{
    Vessel client(true);
    // Builds a helm order as a replica receives it: four header fields, then the kind of order and
    // its value.
    const auto event = [](uint8_t nKind, float fValue) {
        net::BitStream out;
        out.Write(uint8_t(25));
        out.Write(net::GetTime());
        out.Write(uint8_t(82));
        out.Write(net::NetworkId(0));
        out.Write(nKind);
        out.Write(fValue);
        // The read position is set past the 64 bits of header, because ReceiveMessage expects to
        // start at the kind byte.
        out.SetReadOffset(64);
        return out;
    };
    for (const float bad : {std::nanf(""), 1e30f}) {
        net::BitStream in = event(Net::NetNavalSyncObject::kSpeed, bad);
        client.replica->ReceiveMessage(in, net::Address::Unassigned());
    }
    net::BitStream order = event(Net::NetNavalSyncObject::kSpeed, 0.5f);
    client.replica->ReceiveMessage(order, net::Address::Unassigned());
    EXPECT_TRUE(client.pNaval->IsNetworkCopy()) << "the flag is lowered only for the call";

    // A focus word has the same header, but a 32-bit value and a 16-bit port stand where a helm
    // order has its float. The port read back as 4000 shows that both were read at their right
    // widths.
    net::BitStream focus;
    focus.Write(uint8_t(25));
    focus.Write(net::GetTime());
    focus.Write(uint8_t(82));
    focus.Write(net::NetworkId(0));
    focus.Write(uint8_t(Net::NetNavalSyncObject::kFocusOn));
    focus.Write(uint32_t(0x0100007F));
    focus.Write(uint16_t(4000));
    focus.SetReadOffset(64);
    client.replica->ReceiveMessage(focus, net::Address::Unassigned());
    ASSERT_EQ(client.replica->GetFocusList().size(), 1u);
    EXPECT_EQ(client.replica->GetFocusList()[0].port, 4000);
}

// A vessel event from the server as the router hands it on.
net::BitStream VesselEvent(uint8_t nKind, uint32_t dwValue)
{
    // Same header as the helm orders above, with a 32-bit word as the value; for kBreak that word
    // is the number of the weld.
    net::BitStream word;
    word.Write(uint8_t(25));
    word.Write(net::GetTime());
    word.Write(uint8_t(82));
    word.Write(net::NetworkId(0));
    word.Write(nKind);
    word.Write(dwValue);
    word.SetReadOffset(64);
    return word;
}

TEST(NavalReplica, TheServersDestructionTakesTheCopyDownWhereTheServerSaysAndLogsTheGap)
{
    Vessel client(true);
    client.pNaval->SetName("Bot2");
    client.pNaval->SetPosition({40.0f, 0.0f, 60.0f});
    Vessel server(false);
    // 3 m off in x and 4 m in z from the copy at (40, 60), so the gap is the 5.0 m the log line
    // must give.
    server.pNaval->SetPosition({43.0f, 0.0f, 64.0f});
    net::BitStream end;
    bool bStamp = false;
    // The server's own writer fills the stream, so this checks that SendDestruction and
    // ReceiveDestruction agree on the layout, besides what the copy does with it.
    ASSERT_EQ(server.replica->SendDestruction(end, net::Address::Unassigned(), bStamp),
              net::ReplicaResult::ProcessingDone);
    testsupport::LogCapture log;
    client.replica->ReceiveDestruction(end, net::Address::Unassigned(), net::GetTime());
    EXPECT_FALSE(client.pNaval->IsNetworkCopy()) << "it goes down by itself from here";
    EXPECT_TRUE(client.pNaval->IsDead());
    EXPECT_TRUE(log.Contains("Naval copy 'Bot2' goes down here 5.0 m from the server's vessel"));
}

// The server's break word at a weld the copy cannot break at: the copy
// still goes down (whole), and nothing waits for halves.
TEST(NavalReplica, ABreakWordAtAWeldTheCopyHasNotSinksItWhole)
{
    // The system is declared first so that it is destroyed last, after the services that refer to
    // it; the copy is released by hand at the end of the test, while both still stand.
    Net::NetSystem system;
    system.init();
    ReplicatingServices services(system);
    CNavalObject* pCopy = nettest::FloatingVessel();
    Net::NetNavalSyncObject* pReplica = ReplicaOf(pCopy);
    ASSERT_NE(pReplica, nullptr);
    pCopy->SetNetworkCopy(true);
    bool bReleased = false;
    // A copy that really breaks is released in favour of its halves, so this flag tells a break
    // from a plain sinking: here it must stay false.
    pCopy->signalRelease.connect([&] { bReleased = true; });
    net::BitStream word = VesselEvent(Net::NetNavalSyncObject::kBreak, 7);
    pReplica->ReceiveMessage(word, net::Address::Unassigned());
    EXPECT_TRUE(pCopy->IsDead());
    EXPECT_FALSE(pCopy->IsNetworkCopy()) << "it sinks by itself";
    EXPECT_FALSE(bReleased);
    // Halves that wait for the server's are kept under this key with no network id yet. Null here
    // means that none was left behind to be bound by some later construction.
    EXPECT_EQ(system.takeDeferredConstruction(Net::NetNavalSyncObject::kHalfKey, net::kUnassignedNetworkId), nullptr);
    // A second word finds it dead: nothing more happens.
    net::BitStream again = VesselEvent(Net::NetNavalSyncObject::kBreak, 0);
    pReplica->ReceiveMessage(again, net::Address::Unassigned());
    EXPECT_FALSE(bReleased);
    pCopy->Release();
}

// Fires: the server lists its burning compartments (never one that cannot
// burn) when a fire changed, and those that went out; every connection of
// one update hears the same, the next update nothing more.
TEST(NavalReplica, TheServerTellsItsBurningCompartmentsAndThoseThatWentOut)
{
    // All three are lit on the server, but compartment 2 cannot burn, so the first state must list
    // 0 and 3 only.
    Burning b;
    b.pServer->Part(0).StartBurn(30.0f);
    b.pServer->Part(3).StartBurn(5.0f);
    b.pServer->Part(2).StartBurn(40.0f);
    const FireLists first = FiresIn(StateOf(*b.server));
    EXPECT_EQ(first.fires, (std::vector<std::pair<uint16_t, float>>{{0, 30.0f}, {3, 5.0f}}));
    EXPECT_TRUE(first.outs.empty());
    EXPECT_TRUE(FiresIn(StateOf(*b.server)).fires.empty()) << "nothing changed since";

    // Compartment 3's fire dies, as its own step reports it; compartment 1's
    // goes out and catches again before the next state.
    b.pServer->Part(3).StartBurn(0.0f);
    // Both are reported as gone out. By the time the state is written 1 is alight again, so it
    // must appear among the fires and not among the outs, which leaves 3 as the one entry there.
    for (const int32_t nIndex : {3, 1}) {
        b.pServer->QueueChangedComponent(nIndex);
        b.pServer->MarkNetworkDirty(CNavalObject::kDirtyFireOut);
    }
    b.pServer->Part(1).StartBurn(8.0f);
    // One fixed time for all connections of this update. If the server cleared its changes after
    // the first connection, the second would never hear of them; the loop demands the same lists
    // for both.
    const uint32_t nUpdate = 0x7000;
    for (int nConnection = 0; nConnection < 2; ++nConnection) {
        const FireLists lists = FiresIn(StateOf(*b.server, nUpdate));
        // Compartment 0 is listed again though its fire did not change: once any fire changes, the
        // list holds all that burn.
        EXPECT_EQ(lists.fires, (std::vector<std::pair<uint16_t, float>>{{0, 30.0f}, {1, 8.0f}})) << nConnection;
        EXPECT_EQ(lists.outs, std::vector<uint16_t>{3}) << nConnection;
    }
    // Taken while the update time is still the same, so it carries the full lists for the copy
    // below. The next line starts a new update, which has nothing left to tell.
    net::BitStream toClient = StateOf(*b.server, nUpdate);
    const FireLists later = FiresIn(StateOf(*b.server));
    EXPECT_TRUE(later.fires.empty());
    EXPECT_TRUE(later.outs.empty());

    // The copy burns where the server's vessel burns.
    b.pClient->Part(3).StartBurn(5.0f);
    const uint32_t now = net::GetTime();
    b.client->DeserializeAt(toClient, now, now, now - 100, net::Address::Unassigned());
    const float expected[] = {30.0f, 8.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(b.pClient->Part(i).GetFireIntensity(), expected[i]) << "compartment " << i;
}

TEST(NavalReplica, ACopysCompartmentFollowsTheFireLists)
{
    using Fires = std::vector<std::pair<uint16_t, float>>;
    using Outs = std::vector<uint16_t>;
    // Each row lights one compartment of the copy at fBefore, applies one state with the given
    // lists and expects fAfter. The refused rows start at 12 so that a refusal, which keeps 12,
    // differs from being put out, which gives 0.
    const struct {
        const char* pszCase;
        int nPart;
        float fBefore;
        Fires fires;
        Outs outs;
        float fAfter;
    } cases[] = {
        {"a fire the server reports is lit", 0, 0.0f, {{0, 25.0f}}, {}, 25.0f},
        {"a burning compartment takes the server's intensity", 0, 12.0f, {{0, 25.0f}}, {}, 25.0f},
        {"a report under the flame's threshold puts it out", 0, 12.0f, {{0, 0.0005f}}, {}, 0.0f},
        {"listed as out, it goes out", 1, 12.0f, {}, {1}, 0.0f},
        {"out stays out", 1, 0.0f, {}, {1}, 0.0f},
        {"a compartment that cannot burn takes nothing", 2, 0.0f, {{2, 25.0f}}, {}, 0.0f},
        {"an index past the list changes nothing", 3, 12.0f, {{9, 25.0f}}, {9}, 12.0f},
        {"a fire that is not a number is refused", 0, 12.0f, {{0, std::nanf("")}}, {}, 12.0f},
        {"a negative fire is refused", 0, 12.0f, {{0, -4.0f}}, {}, 12.0f},
        {"a fire past any a compartment has is refused", 0, 12.0f, {{0, 1.0e9f}}, {}, 12.0f},
    };
    for (const auto& c : cases) {
        // A new pair for every row, so no fire is carried over from the row before.
        Burning b;
        b.pClient->Part(c.nPart).StartBurn(c.fBefore);
        net::BitStream state = FireState(c.fires, c.outs);
        const uint32_t now = net::GetTime();
        b.client->DeserializeAt(state, now, now, now - 100, net::Address::Unassigned());
        EXPECT_FLOAT_EQ(b.pClient->Part(c.nPart).GetFireIntensity(), c.fAfter) << c.pszCase;
    }
}

TEST(NetObjectsCreator, OnlyPlainTypeNamesNameAFolderAndServersBuildNothing)
{
    // Letters, digits, underscore and hyphen pass; path separators, dots, quotes, spaces and the
    // empty name do not. The name becomes part of a folder path, so a wider rule would let a peer
    // choose where the client reads.
    const struct {
        const char* pszName;
        bool bSafe;
    } names[] = {{"elco", true},       {"Type_7-C", true}, {"../x", false}, {"a'b", false}, {"", false},
                 {"a\"+__import__", false}, {"x y", false}, {"navals\\x", false}};
    for (const auto& n : names)
        EXPECT_EQ(Net::NetObjectsCreator::IsSafeTypeName(n.pszName), n.bSafe) << n.pszName;
    // 64 characters is the longest name accepted, 65 the first refused.
    EXPECT_TRUE(Net::NetObjectsCreator::IsSafeTypeName(std::string(64, 'a')));
    EXPECT_FALSE(Net::NetObjectsCreator::IsSafeTypeName(std::string(65, 'a')));

    // A hostile type builds nothing and runs nothing.
    nettest::FakeHost host;
    Net::NetSystem system;
    system.init();
    system.createGameMode(0);
    Net::NetObjectsCreator creator(system);
    for (const uint8_t nKind : {Net::NetObjectsCreator::kNaval, Net::NetObjectsCreator::kAirPlane})
        for (const char* pszType : {"../x", "elco'); import os; ('"}) {
            net::BitStream in;
            in.Write(nKind);
            net::StringCompressor::EncodeString(pszType, 255, in);
            // Nine floats of an identity rotation, then a position of zero. The placement is
            // valid, so the type name is the one thing that can get the construction refused.
            for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
                in.Write(f);
            // Called directly because ReceiveConstruction does nothing without the client role, as
            // the end of this test shows, and this system was not made a client.
            creator.BuildCopy(in, net::GetTime(), 3, nullptr, net::Address::Unassigned(), *system.getReplicaManager());
            EXPECT_EQ(system.getObjectList().size(), 0u) << pszType << " of kind " << int(nKind);
        }
    EXPECT_TRUE(host.recording.runs.empty());
    EXPECT_TRUE(host.made.empty());

    // A plain name without a readable description builds nothing either.
    {
        testsupport::LogCapture log;
        net::BitStream in;
        in.Write(uint8_t(Net::NetObjectsCreator::kNaval));
        net::StringCompressor::EncodeString("nosuchboat", 255, in);
        for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
            in.Write(f);
        creator.BuildCopy(in, net::GetTime(), 3, nullptr, net::Address::Unassigned(), *system.getReplicaManager());
        EXPECT_EQ(system.getObjectList().size(), 0u);
        // The log line shows that the name got past the name check and failed only when its
        // description was looked for; an empty object list alone would not tell the two apart.
        EXPECT_TRUE(log.Contains("Naval 'nosuchboat' has no description that can be read"));
    }

    // The server's own creator ignores constructions.
    net::BitStream in;
    in.Write(uint8_t(Net::NetObjectsCreator::kNaval));
    net::StringCompressor::EncodeString("elco", 255, in);
    // The result is ProcessingDone although nothing was built, so the return value cannot show the
    // refusal; the untouched read offset does.
    EXPECT_EQ(creator.ReceiveConstruction(in, 0, 3, nullptr, net::Address::Unassigned(), *system.getReplicaManager()),
              net::ReplicaResult::ProcessingDone);
    EXPECT_EQ(in.GetReadOffset(), 0u) << "not read without the client role";
}

TEST(NetObjectsCreator, TheHalvesOfABrokenVesselBindThePendingHalvesInTheOrderTheyWereRegistered)
{
    Net::NetSystem system;
    system.init();
    Net::NetObjectsCreator creator(system);
    const std::array<uint32_t, 3> kHalfKey{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // The halves get their replicas as every vessel of a network game does.
    struct HalfServices final : INavalServices {
        Net::NetSystem* pSystem = nullptr;
        INavalSyncObject* CreateSyncObject(CNavalObject& vessel) override
        {
            return Net::NetNavalSyncObject::Create(pSystem->getObjectList(), vessel);
        }
    } services;
    services.pSystem = &system;
    NavalServices::Register(&services);
    CNavalObject* halves[2] = {nettest::FloatingVessel(), nettest::FloatingVessel()};
    // Only the two halves need replicas made this way. Unregistering at once keeps the pointer to
    // this local object from outliving the test, even if an assertion below ends it early.
    NavalServices::Register(nullptr);
    Net::NetNavalSyncObject* replicas[2] = {};
    for (int i = 0; i < 2; ++i) {
        replicas[i] = dynamic_cast<Net::NetNavalSyncObject*>(halves[i]->GetSyncObject());
        ASSERT_NE(replicas[i], nullptr);
        // Registers the halves as a break on the client does, under the shared key and without a
        // network id. The order of these calls is the order in which they are bound.
        system.deferConstruction(kHalfKey, net::kUnassignedNetworkId, halves[i]);
    }
    // "-R" or "-L" in either case marks a half; the first pending half takes
    // the first construction whatever its side.
    const struct {
        const char* pszType;
        net::NetworkId id;
    } halfConstructions[] = {{"elco-R", 21}, {"elco-l", 22}, {"elco-L", 23}};
    // Each stream ends after the type name, with no placement: a pending half is already in the
    // world and takes just its id from the construction. 21 goes to the first half, 22 to the
    // second, and 23 finds none waiting.
    for (const auto& h : halfConstructions) {
        net::BitStream in;
        in.Write(uint8_t(Net::NetObjectsCreator::kNaval));
        net::StringCompressor::EncodeString(h.pszType, 255, in);
        creator.BuildCopy(in, net::GetTime(), h.id, nullptr, net::Address::Unassigned(), *system.getReplicaManager());
    }
    EXPECT_EQ(replicas[0]->GetNetworkID(), 21);
    EXPECT_EQ(replicas[1]->GetNetworkID(), 22);
    EXPECT_EQ(system.getObjectList().size(), 2u) << "a half with no pending twin builds nothing";
    for (CNavalObject* pHalf : halves)
        pHalf->Release();
}

} // namespace

// A vessel of a peer's type is made from its folder's description, of the
// class the description asks for: the submarines with every part of theirs.
TEST(NetObjectsCreator, APeersVesselTypeMakesTheClassItsDescriptionAsksFor)
{
    {
        testsupport::GameDataFolder data;
        // KORVANE_BIN must be set to the program's folder. The data is copied into a folder of the
        // test's own, which LoadNaval then reads from.
        for (const char* pszFolder : {"NAVALS", "WEAPONS"})
            std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / pszFolder,
                                  data.GameData() / pszFolder, std::filesystem::copy_options::recursive);
        testsupport::LogCapture log;
        // Registered by the program.
        CNavalBubbleEmitter::RegisterKind();
        CNavalWeaponSocket::RegisterKind();
        struct Case {
            const char* pszType;
            bool bSubmarine;
        };
        for (const Case& c : {Case{"Submarine", true}, Case{"u995", true}, Case{"Elco", false}}) {
            // Remembers where this vessel's log lines begin, so that the search below covers its
            // own loading and not that of the vessels before it.
            const size_t nLogged = log.Lines().size();
            CNavalObject* pVessel = Net::NetObjectsCreator::LoadNaval(c.pszType);
            ASSERT_NE(pVessel, nullptr) << c.pszType;
            EXPECT_EQ(dynamic_cast<CSubmarine*>(pVessel) != nullptr, c.bSubmarine) << c.pszType;
            if (c.bSubmarine) {
                EXPECT_NE(pVessel->GetComponent(CSubmarineCisternSystem::TYPEID, 0), nullptr) << c.pszType;
                EXPECT_NE(pVessel->GetComponent(CNavalBubbleEmitter::TYPEID, 0), nullptr) << c.pszType;
                // A part that is reported in the log could still leave a vessel of the right
                // class, so each line logged while loading is searched as well as the class and
                // the two parts.
                for (size_t i = nLogged; i < log.Lines().size(); ++i)
                    EXPECT_EQ(log.Lines()[i].find("component '"), std::string::npos) << log.Lines()[i];
            }
            pVessel->Release();
        }
        // Puts null under both names again, so that tests run later in this process do not find
        // the kinds registered here.
        CNavalObject::RegisterItem("bubble_emitter", nullptr);
        CNavalObject::RegisterItem("weapon_socket", nullptr);
    }
    // Stands outside the inner scope, once the vessels are released, because the physics instance
    // and the scene registry outlast a test and would otherwise carry over into the next.
    PhysicsAPI::DestroyInstance();
    ClearSceneObjectRegistry();
}


namespace {

// The game data's vessels in a program folder of the test's own.
struct VesselData {
    VesselData()
    {
        // Runs once the data member exists, since members are built before the constructor's body.
        // Needs KORVANE_BIN to be set.
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "NAVALS",
                              data.GameData() / "NAVALS", std::filesystem::copy_options::recursive);
    }
    testsupport::GameDataFolder data;
};

} // namespace

// The server's word breaks the client's copy of a transport at the same
// weld: the copy goes, its two halves sink in its place and wait for the
// server's halves, whose constructions bind them, the first the first.
TEST(NavalReplica, ABrokenCopysHalvesWaitForTheServersHalvesAndBindThem)
{
    {
        VesselData vessels;
        // The wreckage a break throws flies in the scene.
        CRootObject* pRoot = new CRootObject();
        WorldServices::Get().MakeCurrent(*pRoot);
        Net::NetSystem system;
        system.init();
        Net::NetObjectsCreator creator(system);
        // Registered before both transports are loaded and kept through both breaks, so the halves
        // made by a break get replicas as well as the whole vessels.
        ReplicatingServices services(system);
        CNavalObject* pServer = Net::NetObjectsCreator::LoadNaval("Transport");
        CNavalObject* pCopy = Net::NetObjectsCreator::LoadNaval("Transport");
        ASSERT_NE(pServer, nullptr);
        ASSERT_NE(pCopy, nullptr);
        pCopy->SetNetworkCopy(true);
        bool bReleased = false;
        pCopy->signalRelease.connect([&] { bReleased = true; });

        // The server's vessel is really divided, so the constructions sent further down come from
        // true halves and not from hand-written streams.
        ASSERT_TRUE(pServer->DivideAtWeld(0));
        const CNavalObject::DividedPair serverHalves = CNavalObject::DividedVessels()[pServer];
        // Opened after the server's vessel has broken, so the line about weld 0 that is looked for
        // below can only come from the copy.
        testsupport::LogCapture log;
        net::BitStream word = VesselEvent(Net::NetNavalSyncObject::kBreak, 0);
        ReplicaOf(pCopy)->ReceiveMessage(word, net::Address::Unassigned());
        EXPECT_TRUE(bReleased) << "the whole copy is gone";
        EXPECT_TRUE(log.Contains("breaks in two at weld 0"));
        // The copy is gone by now: its address serves only as the key to its halves and must not
        // be dereferenced. For the same reason the clean-up below releases pServer but not pCopy.
        const auto it = CNavalObject::DividedVessels().find(pCopy);
        ASSERT_NE(it, CNavalObject::DividedVessels().end());
        CAbstract3DObject* copyHalves[2] = {it->second.first.Get(), it->second.second.Get()};
        for (CAbstract3DObject* pHalf : copyHalves) {
            ASSERT_NE(ReplicaOf(pHalf), nullptr);
            EXPECT_TRUE(dynamic_cast<CNavalObject*>(pHalf)->IsDead()) << "sinking";
        }

        // Each server half is built everywhere although it is born dead;
        // its construction binds the client's half of its side.
        net::NetworkId id = 31;
        for (CAbstract3DObject* pHalf : {serverHalves.first.Get(), serverHalves.second.Get()}) {
            net::BitStream construction;
            uint32_t nFlags = 0;
            bool bStamp = false;
            ASSERT_EQ(ReplicaOf(pHalf)->SendConstruction(0, net::Address::Unassigned(), nFlags, construction, bStamp),
                      net::ReplicaResult::ProcessingDone);
            // The ids go out in order, 31 for the server's first half and 32 for its second. The
            // client's halves were registered in that order too, so each must end up with the id
            // of its own side.
            creator.BuildCopy(construction, net::GetTime(), id++, nullptr, net::Address::Unassigned(),
                              *system.getReplicaManager());
        }
        EXPECT_EQ(ReplicaOf(copyHalves[0])->GetNetworkID(), 31);
        EXPECT_EQ(ReplicaOf(copyHalves[1])->GetNetworkID(), 32);

        // The client's half then tells how far from the server's it sinks.
        const float3 vcHalf = dynamic_cast<CNavalObject*>(copyHalves[0])->GetHullActor()->GetGlobalPosition();
        // An offset of 3 m in x and 4 m in z from where the client's half lies gives the 5.0 m in
        // the log. Both lists are empty, so the position is all this state has to say.
        net::BitStream state = FireState({}, {}, vcHalf.x + 3.0f, vcHalf.z + 4.0f);
        const uint32_t now = net::GetTime();
        ReplicaOf(copyHalves[0])->DeserializeAt(state, now, now, now - 100, net::Address::Unassigned());
        EXPECT_TRUE(log.Contains("Naval half 'Transport-L' sinks 5.0 m from the server's half"));

        // The four halves are released one by one, then the server's vessel. The shared list of
        // pairs is emptied after that, and the frame is unbound before the root object goes.
        for (CAbstract3DObject* pHalf : {serverHalves.first.Get(), serverHalves.second.Get(), copyHalves[0],
                                         copyHalves[1]})
            pHalf->Release();
        pServer->Release();
        CNavalObject::DividedVessels().clear();
        CurrentFrame().Unbind();
        pRoot->Release();
    }
    PhysicsAPI::DestroyInstance();
    ClearSceneObjectRegistry();
}

// A joining client builds each vessel the server announces from the vessels
// its game mode loaded ahead, then a new one; each copy gets the scripts'
// set-up and takes the focus by its parts, and its own AI stays still.
TEST(NetObjectsCreator, AnnouncedVesselsComeFromThePreloadedOnesAndGetTheScriptsSetUp)
{
    {
        VesselData vessels;
        nettest::FakeHost host;
        nettest::CommonModeFactory factory;
        Net::NetSystem system;
        system.init();
        system.createGameMode(0);
        Net::NetObjectsCreator creator(system);
        ReplicatingServices services(system);
        // The type has to be known before preloadNavals runs, since that is what it loads ahead;
        // one type gives the one preloaded vessel counted below.
        system.addNavalType("elco");
        auto* pMode = dynamic_cast<Net::CommonNetMode*>(system.getGameMode());
        ASSERT_NE(pMode, nullptr);
        // The mission's script makes the vessels loaded ahead, hull and all.
        std::vector<CNavalObject*> preloaded;
        // Stands in for the script that creates vessels: it loads a real one and notes it, so that
        // the test can later tell the preloaded vessel from a newly built one.
        host.recording.makeNaval = [&](const std::string& sType) {
            preloaded.push_back(Net::NetObjectsCreator::LoadNaval(sType));
            return preloaded.back();
        };
        pMode->preloadNavals();
        ASSERT_EQ(pMode->preloadedCount(), 1u);
        CNavalObject* pPreloaded = preloaded.front();
        ASSERT_NE(pPreloaded, nullptr);

        // Writes a full construction as a server sends it: kind, type, rotation and position, then
        // the owner's data with port and name. Returns whether the creator logged that it made the
        // vessel.
        const auto announce = [&](net::NetworkId id, const char* pszOwner) {
            net::BitStream in;
            in.Write(uint8_t(Net::NetObjectsCreator::kNaval));
            net::StringCompressor::EncodeString("elco", 255, in);
            for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.0f, 20.0f})
                in.Write(f);
            in.Write(uint8_t(1));
            in.Write(uint32_t(0x0100007F));
            // Adds the id to the port, so the owners differ in it as well as in name: 5041 for the
            // first and 5042 for the second.
            in.Write(uint16_t(5000 + id));
            Net::NetWire::writeShortString(in, StringA(pszOwner));
            in.Write(uint32_t(0));
            // A new capture for each announcement, so the line logged for the first vessel cannot
            // pass for the second.
            testsupport::LogCapture log;
            creator.BuildCopy(in, net::GetTime(), id, nullptr, net::Address::Unassigned(), *system.getReplicaManager());
            return log.Contains("Naval created as Net object - 'elco'");
        };
        ASSERT_TRUE(announce(41, "First"));
        EXPECT_EQ(pMode->preloadedCount(), 0u);
        ASSERT_TRUE(announce(42, "Second"));
        const Net::NetPlayer* pFirst = pMode->findPlayerByName("First");
        const Net::NetPlayer* pSecond = pMode->findPlayerByName("Second");
        ASSERT_TRUE(pFirst && pSecond);
        EXPECT_EQ(pFirst->pNaval, pPreloaded) << "the preloaded vessel serves first";
        EXPECT_NE(pSecond->pNaval, pPreloaded);
        for (const Net::NetPlayer* pPlayer : {pFirst, pSecond}) {
            ASSERT_NE(pPlayer->pNaval, nullptr);
            EXPECT_TRUE(pPlayer->pNaval->IsNetworkCopy());
            EXPECT_NE(pPlayer->pNaval->GetHullActor(), nullptr);
        }
        EXPECT_EQ(ReplicaOf(pFirst->pNaval)->GetNetworkID(), 41);
        EXPECT_EQ(ReplicaOf(pSecond->pNaval)->GetNetworkID(), 42);
        // The set-up text must run once for each copy, whether preloaded or new. The variable
        // holds only the vessel set last, so it is compared with the second one.
        EXPECT_EQ(host.recording.count(Net::NetScripts::kInitCopyNaval), 2u);
        EXPECT_EQ(host.recording.navals[Net::NetScripts::kCopyNavalVariable], pSecond->pNaval);
        EXPECT_TRUE(host.recording.onlyFixedTexts());
        // Checked only when the vessel has an AI of this class; the server steers it, so an AI
        // running on the copy would work against the states received.
        if (auto* pAI = dynamic_cast<NAI::CNavalAI*>(pSecond->pNaval->GetAI()))
            EXPECT_FALSE(pAI->IsEnabled());
        // The vessels go before the system their replicas are in.
        pSecond->pNaval->Release();
        pFirst->pNaval->Release();
    }
    PhysicsAPI::DestroyInstance();
    ClearSceneObjectRegistry();
}
