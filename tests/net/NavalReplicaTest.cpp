#include "NetGameFakes.h"

#include "../support/GameDataFolder.h"
#include "../support/LogCapture.h"

#include "naval/CNavalBubbleEmitter.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "naval/CSubmarineCisternSystem.h"
#include "physics/PhysicsAPI.h"
#include "scene/SceneObjectRegistry.h"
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

namespace {

// A vessel that is released at the end of the test, with its replica.
struct Vessel {
    explicit Vessel(bool bCopy)
        : pNaval(nettest::FloatingVessel()), replica(std::make_unique<Net::NetNavalSyncObject>(*pNaval))
    {
        pNaval->SetNetworkCopy(bCopy);
    }
    ~Vessel()
    {
        replica.reset();
        pNaval->Release();
    }
    CNavalObject* pNaval;
    std::unique_ptr<Net::NetNavalSyncObject> replica;
};

net::BitStream StateOf(Net::NetNavalSyncObject& server)
{
    net::BitStream out;
    bool bStamp = false;
    net::Priority priority = net::Priority::High;
    net::Reliability reliability = net::Reliability::Reliable;
    uint32_t nFlags = 0;
    server.Serialize(bStamp, out, 0, priority, reliability, 0, net::Address::Unassigned(), nFlags);
    EXPECT_TRUE(bStamp);
    return out;
}

TEST(NavalReplica, AStateRoundTripsWithItsHullBlockAndTheCopyGlidesThenDeadReckons)
{
    Vessel server(false), client(true);
    server.pNaval->SetHP(70.0f, 100.0f);
    server.pNaval->SetMassOffset(0.25f);
    server.pNaval->SetPosition({10.0f, 0.0f, 20.0f});
    server.replica->MarkDirty(Net::NetNavalSyncObject::kDirtyHull);
    net::BitStream state = StateOf(*server.replica);

    const uint32_t now = net::GetTime();
    client.replica->DeserializeAt(state, now, now, now - 100, net::Address::Unassigned());
    EXPECT_FLOAT_EQ(client.pNaval->GetHP(), 70.0f) << "the hull block was carried (dirty bit 2)";
    EXPECT_FLOAT_EQ(client.pNaval->GetMassOffset(), 0.25f);
    EXPECT_TRUE(client.pNaval->IsNetworkCopy()) << "the copy flag is raised again";
    EXPECT_NEAR(client.replica->GetDuration(), 0.1f, 0.02f);
    EXPECT_NEAR(client.replica->GetTargetPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(client.replica->GetTargetPosition().z, 20.0f, 1e-3f);
    EXPECT_EQ(client.replica->GetTargetOrientation(), Quaternion::Identity())
        << "no angular velocity: the received orientation stands";
    for (int i = 0; i < 10; ++i)
        client.replica->Follow(0.02f);
    EXPECT_NEAR(client.pNaval->GetPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(client.pNaval->GetPosition().z, 20.0f, 1e-3f);

    // A second state sent without a change carries the hull block only one
    // time in four; its dirty bits were cleared by the first.
    int nWithHull = 0;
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
    for (float q : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        state.Write(q);
    state.WriteBit(false);
    state.WriteBit(false);
    state.WriteBit(false);
    const uint32_t now = net::GetTime();
    client.replica->Deserialize(state, now, now, net::Address::Unassigned());
    EXPECT_FLOAT_EQ(client.replica->GetDuration(), 0.0f);
    client.replica->Follow(0.5f);
    EXPECT_NEAR(client.pNaval->GetPosition().x, 1.0f, 1e-3f) << "moved by the received velocity";

    // A state with a NaN or a position beyond the world changes nothing.
    for (const float bad : {std::nanf(""), 1e30f}) {
        net::BitStream broken;
        Net::Msg::writeFloat3(broken, {bad, 0.0f, 0.0f});
        Net::Msg::writeFloat3(broken, {});
        for (float q : {0.0f, 0.0f, 0.0f, 1.0f, bad, 0.0f})
            broken.Write(q);
        client.replica->Deserialize(broken, now, now - 50, net::Address::Unassigned());
        client.replica->Follow(0.1f);
        EXPECT_TRUE(std::isfinite(client.pNaval->GetPosition().x));
        EXPECT_FLOAT_EQ(client.replica->GetDuration(), 0.0f) << bad;
    }
}

TEST(NavalReplica, LatencyReportsAreMeanMillisecondsClampedTo16Bits)
{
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
    const auto event = [](uint8_t nKind, float fValue) {
        net::BitStream out;
        out.Write(uint8_t(25));
        out.Write(net::GetTime());
        out.Write(uint8_t(82));
        out.Write(net::NetworkId(0));
        out.Write(nKind);
        out.Write(fValue);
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

TEST(NavalReplica, ABreakEventLeavesTheCopyWholeTillTheServersDestructionTakesItDownWhereTheServerSaysAndLogsTheGap)
{
    Vessel client(true);
    client.pNaval->SetName("Bot2");
    client.pNaval->SetPosition({40.0f, 0.0f, 60.0f});
    bool bReleased = false;
    client.pNaval->signalRelease.connect([&] { bReleased = true; });

    // The server's break word: the copy breaks only with the destruction's
    // divide bit, so the word alone leaves it whole, afloat and a copy.
    net::BitStream word;
    word.Write(uint8_t(25));
    word.Write(net::GetTime());
    word.Write(uint8_t(82));
    word.Write(net::NetworkId(0));
    word.Write(uint8_t(Net::NetNavalSyncObject::kBreak));
    word.Write(uint32_t(1));
    word.SetReadOffset(64);
    client.replica->ReceiveMessage(word, net::Address::Unassigned());
    EXPECT_FALSE(client.pNaval->IsDead());
    EXPECT_TRUE(client.pNaval->IsNetworkCopy());
    EXPECT_FALSE(bReleased);

    // The destruction puts it where the server's vessel went down; the log
    // says how far its prediction was.
    Vessel server(false);
    server.pNaval->SetPosition({43.0f, 0.0f, 64.0f});
    net::BitStream end;
    bool bStamp = false;
    ASSERT_EQ(server.replica->SendDestruction(end, net::Address::Unassigned(), bStamp),
              net::ReplicaResult::ProcessingDone);
    testsupport::LogCapture log;
    client.replica->ReceiveDestruction(end, net::Address::Unassigned(), net::GetTime());
    EXPECT_FALSE(client.pNaval->IsNetworkCopy()) << "it goes down by itself from here";
    EXPECT_TRUE(client.pNaval->IsDead());
    EXPECT_TRUE(log.Contains("Naval copy 'Bot2' goes down here 5.0 m from the server's vessel"));
}

TEST(NetObjectsCreator, OnlyPlainTypeNamesNameAFolderAndServersBuildNothing)
{
    const struct {
        const char* pszName;
        bool bSafe;
    } names[] = {{"elco", true},       {"Type_7-C", true}, {"../x", false}, {"a'b", false}, {"", false},
                 {"a\"+__import__", false}, {"x y", false}, {"navals\\x", false}};
    for (const auto& n : names)
        EXPECT_EQ(Net::NetObjectsCreator::IsSafeTypeName(n.pszName), n.bSafe) << n.pszName;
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
            for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
                in.Write(f);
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
        EXPECT_TRUE(log.Contains("Naval 'nosuchboat' has no description that can be read"));
    }

    // The server's own creator ignores constructions.
    net::BitStream in;
    in.Write(uint8_t(Net::NetObjectsCreator::kNaval));
    net::StringCompressor::EncodeString("elco", 255, in);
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
    NavalServices::Register(nullptr);
    Net::NetNavalSyncObject* replicas[2] = {};
    for (int i = 0; i < 2; ++i) {
        replicas[i] = dynamic_cast<Net::NetNavalSyncObject*>(halves[i]->GetSyncObject());
        ASSERT_NE(replicas[i], nullptr);
        system.deferConstruction(kHalfKey, net::kUnassignedNetworkId, halves[i]);
    }
    // "-R" or "-L" in either case marks a half; the first pending half takes
    // the first construction whatever its side.
    const struct {
        const char* pszType;
        net::NetworkId id;
    } halfConstructions[] = {{"elco-R", 21}, {"elco-l", 22}, {"elco-L", 23}};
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
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "NAVALS",
                              data.GameData() / "NAVALS", std::filesystem::copy_options::recursive);
        testsupport::LogCapture log;
        // Registered by the program, as the weapon sockets are.
        CNavalBubbleEmitter::RegisterKind();
        struct Case {
            const char* pszType;
            bool bSubmarine;
        };
        for (const Case& c : {Case{"Submarine", true}, Case{"u995", true}, Case{"Elco", false}}) {
            const size_t nLogged = log.Lines().size();
            CNavalObject* pVessel = Net::NetObjectsCreator::LoadNaval(c.pszType);
            ASSERT_NE(pVessel, nullptr) << c.pszType;
            EXPECT_EQ(dynamic_cast<CSubmarine*>(pVessel) != nullptr, c.bSubmarine) << c.pszType;
            if (c.bSubmarine) {
                EXPECT_NE(pVessel->GetComponent(CSubmarineCisternSystem::TYPEID, 0), nullptr) << c.pszType;
                EXPECT_NE(pVessel->GetComponent(CNavalBubbleEmitter::TYPEID, 0), nullptr) << c.pszType;
                for (size_t i = nLogged; i < log.Lines().size(); ++i)
                    EXPECT_EQ(log.Lines()[i].find("component '"), std::string::npos) << log.Lines()[i];
            }
            pVessel->Release();
        }
        CNavalObject::RegisterItem("bubble_emitter", nullptr);
    }
    PhysicsAPI::DestroyInstance();
    ClearSceneObjectRegistry();
}
