// A crew in a network game: the bytes of every crew message and of the
// snapshot, a client's crew following what its server's crew tells it, and
// broken or hostile input that changes nothing.
#include "CrewFixture.h"

#include "crew/CNavalCrew.h"
#include "crew/CrewMessages.h"
#include "crew/HUMAN_HIT.h"
#include "crew/HUMAN_MOVER.h"

#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "platform/net/BitStream.h"
#include "weapons/WeaponServices.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using crewtest::CrewFixture;

std::vector<uint8_t> Bytes(const net::BitStream& s)
{
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

// The fields as the wire carries them: little-endian, floats as IEEE bits.
struct Wire {
    Wire& u8(uint8_t n)
    {
        bytes.push_back(n);
        return *this;
    }
    // The low byte goes first whatever the machine's own order is: 0x0102 becomes 02 01.
    Wire& u16(uint16_t n) { return u8(uint8_t(n & 0xFF)).u8(uint8_t(n >> 8)); }
    Wire& f(float x)
    {
        // Copying the bits into an integer and shifting them out gives the same four bytes on any
        // host. 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F.
        uint32_t n = 0;
        std::memcpy(&n, &x, 4);
        for (int i = 0; i < 4; ++i)
            u8(uint8_t(n >> (8 * i)));
        return *this;
    }
    Wire& v(const float3& x) { return f(x.x).f(x.y).f(x.z); }
    // Many callers build a Wire as a temporary and read the stream after it is gone, so this
    // relies on BitStream holding bytes of its own rather than pointing into the vector.
    net::BitStream Stream() const { return net::BitStream(bytes.data(), bytes.size()); }
    std::vector<uint8_t> bytes;
};

// Writes the record, compares the bytes, reads them back and writes again;
// every shorter stream is refused without moving its read position.
template <class T>
void ExpectLayout(const T& record, const Wire& golden)
{
    // The golden bytes are checked in both directions, so a writer and a reader that share the
    // same mistake still fail. Writing the record again and comparing bytes also checks the fields
    // read back without needing an equality operator on T.
    net::BitStream out;
    CrewNet::Write(out, record);
    EXPECT_EQ(Bytes(out), golden.bytes);
    net::BitStream in = golden.Stream();
    T back{};
    ASSERT_TRUE(CrewNet::Read(in, back));
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
    net::BitStream again;
    CrewNet::Write(again, back);
    EXPECT_EQ(Bytes(again), golden.bytes) << "read back as written";
    // Every length from nothing to one byte short is tried; for a KillHuman of 31 bytes that is 0
    // to 30. A refused read must leave the position at 0 even when its first fields were there, so
    // that the caller still has an untouched stream.
    for (size_t n = 0; n < golden.bytes.size(); ++n) {
        net::BitStream cut(golden.bytes.data(), n);
        T ignored{};
        EXPECT_FALSE(CrewNet::Read(cut, ignored)) << n << " bytes";
        EXPECT_EQ(cut.GetReadOffset(), 0u) << n << " bytes";
    }
}

// The process's role: alone, a running server or a client.
class NetRole : public WeaponServices, public INavalServices {
public:
    enum Role { kAlone, kHost, kGuest };
    // The role registers itself as both services. As a member of the fixture it is in place before
    // SetUp, and it is still there when TearDown releases the crews.
    NetRole()
    {
        WeaponServices::Set(this);
        NavalServices::Register(this);
    }
    ~NetRole() override
    {
        WeaponServices::Set(nullptr);
        NavalServices::Register(nullptr);
    }
    int32_t GetNetworkMode() const override
    {
        return m_eRole == kHost ? WeaponServices::kServer : m_eRole == kGuest ? WeaponServices::kClient : kSinglePlay;
    }
    bool IsServerStarted() const override { return m_eRole == kHost; }
    bool IsNetworkClient() const override { return m_eRole == kGuest; }
    // A game played alone decides for itself just as a server does, but it has no started server.
    // The two questions therefore have different answers for kAlone.
    bool IsAuthoritative() const override { return m_eRole != kGuest; }
    Role m_eRole = kAlone;
};

// The vessel's replica as the crew sees it: what it was asked to send.
class ReplicaProbe : public INavalSyncObject {
public:
    struct Sent {
        uint8_t nKind;
        net::BitStream payload;
        bool bToServer;
    };
    void SendSpeed(float) override {}
    void SendRudder(float) override {}
    void SendRepairChoice(int) override {}
    void SendFocus(bool) override {}
    bool HasNetworkId() const override { return m_bId; }
    void SendCrewMessage(uint8_t nKind, const net::BitStream& payload, bool bToServer) override
    {
        // Nothing is really sent. The messages wait here in order until Deliver hands them on, or
        // until a test looks at them and clears them.
        sent.push_back(Sent{nKind, payload, bToServer});
    }
    std::vector<uint8_t> Kinds() const
    {
        std::vector<uint8_t> kinds;
        for (const Sent& s : sent)
            kinds.push_back(s.nKind);
        return kinds;
    }
    std::vector<Sent> sent;
    bool m_bId = true;
};

// A controller that keeps the hits it is offered and refuses them.
class HitKeeper : public CHumanAIController {
public:
    static CHumanAIController* Make() { return new HitKeeper(); }
    int32_t OnHit(HUMAN_HIT* pHit) override
    {
        // The hit is kept as a copy, so a test can compare its fields after the call that offered
        // it has returned.
        hits.push_back(*pHit);
        return 0;
    }
    std::vector<HUMAN_HIT> hits;
};

// What a client's crew knows of its people, to compare with its server's.
struct CrewPicture {
    struct Man {
        int32_t nId;
        bool bOfficer;
        int32_t nDuty;  // -1 none, -2 reserve
        float fStart;
        // The comparison includes the start time, which an assignment message carries. Tests of
        // state that travels without it have to compare the other fields one by one.
        bool operator==(const Man&) const = default;
    };
    std::vector<Man> people;
    int32_t nOfficers = 0;
    int32_t nPrivates = 0;
    size_t nReserve = 0;
    size_t nFree = 0;
    bool operator==(const CrewPicture&) const = default;

    explicit CrewPicture(const CCrewManager& crew)
        : nOfficers(crew.GetRemainOfficers()), nPrivates(crew.GetRemainPrivates()),
          nReserve(crew.GetReserveDuties().size()), nFree(crew.GetFreeMembers().size())
    {
        // Children that are not people are skipped. The list follows the order of the children, so
        // two crews with the same people in a different order do not compare equal.
        for (uint32_t i = 0; i < crew.GetChildCount(); ++i)
            if (auto* pMan = dynamic_cast<CHumanObject*>(crew.GetChild(i))) {
                auto* pDuty = dynamic_cast<CrewDuty*>(pMan->GetOrder());
                // A reserve duty goes over the wire as a marker and not by its id, so the two ends
                // need not agree on those ids. All reserve duties are therefore folded into -2
                // here.
                const int32_t nDuty = !pDuty ? -1 : pDuty->m_nKind == CrewDuty::kReserve ? -2 : pDuty->m_nId;
                people.push_back(Man{pMan->GetHumanId(), !pMan->IsPrivate(), nDuty, pDuty ? pDuty->m_fStartTime : 0});
            }
    }
};

class CrewNetTest : public CrewFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CrewFixture::SetUp());
        // The maker has to be set before a crew is loaded, since the keeper's ground controller is
        // later cast to HitKeeper without a check.
        CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &HitKeeper::Make);
    }
    void TearDown() override
    {
        // The maker is static and outlives the fixture, so it is taken back here. Otherwise people
        // made by later tests would get a HitKeeper as well.
        CHumanObject::SetControllerMaker(CHumanObject::kGroundController, nullptr);
        CrewFixture::TearDown();
    }
    // The template both ends load: a man who keeps the hits offered to him,
    // one officer and three privates to call up, an order of two commands.
    std::string Template()
    {
        return Members(1, Keeper()) + "<num_officers val=\"1\"/><num_privates val=\"3\"/>"
               "<order><priority val=\"2\"/><command>wait 1</command><command>wait 2</command>"
               "<state val=\"3\"/></order>";
    }
    std::string Keeper() { return WriteType("keeper", "<officer val=\"0\"/><ground_controller>keeper</ground_controller>"); }
    // The server's crew with its gun team, alarmed, its duties handed out.
    CCrewManager& ServerCrew()
    {
        m_role.m_eRole = NetRole::kHost;
        CCrewManager& crew = Crew(Template());
        // The replica must be set before the team joins. Joining already calls up two gunners, and
        // their creation messages would be lost if the crew had nobody to send through yet.
        crew.SetNetReplica(&m_replica);
        Team(crew, {"<officer val=\"1\"/>", "<officer val=\"0\"/>"});
        crew.Alarm();
        crew.DistributeDuties();
        return crew;
    }
    CCrewManager& ClientCrew()
    {
        // The steps are those of ServerCrew in the same order, so the duties get the same ids on
        // both ends and an assignment can name them by number. The role stays at kGuest
        // afterwards, and a test that goes on with the server has to switch it back.
        m_role.m_eRole = NetRole::kGuest;
        CCrewManager& crew = Crew(Template());
        crew.SetNetReplica(&m_replica);
        Team(crew, {"<officer val=\"1\"/>", "<officer val=\"0\"/>"});
        crew.Alarm();
        crew.DistributeDuties();
        return crew;
    }
    // Hands what the server sent to the client's crew, as a client.
    void Deliver(CCrewManager& client)
    {
        // Both crews share one replica. As a guest the client sends nothing in reply to these
        // messages, so the list does not grow while it is being walked. The caller's role is put
        // back at the end.
        const NetRole::Role eWas = m_role.m_eRole;
        m_role.m_eRole = NetRole::kGuest;
        for (ReplicaProbe::Sent& s : m_replica.sent) {
            EXPECT_FALSE(s.bToServer);
            client.HandleNetMessage(s.nKind, s.payload);
        }
        m_replica.sent.clear();
        m_role.m_eRole = eWas;
    }

    NetRole m_role;
    ReplicaProbe m_replica;
};

TEST(CrewMessagesTest, EveryMessageAndTheSnapshotHaveTheirByteLayout)
{
    const float3 p{1.0f, -2.0f, 3.5f};
    const float3 d{0.0f, 0.0f, 1.0f};
    {
        SCOPED_TRACE("KILL_HUMAN");
        ExpectLayout(CrewNet::KillHuman{0x0102, 64, p, d, 7.25f}, Wire().u16(0x0102).u8(64).v(p).v(d).f(7.25f));
    }
    {
        SCOPED_TRACE("CREATE_HUMAN");
        ExpectLayout(CrewNet::CreateHuman{0x0203, 1}, Wire().u16(0x0203).u8(1));
    }
    {
        SCOPED_TRACE("ASSIGN_ORDER");
        // The duty field has two special values at the top of its range: 0xFFFE stands for any
        // reserve duty and 0xFFFF, in the snapshot below, for no duty at all.
        ExpectLayout(CrewNet::AssignOrder{3, CrewNet::kReserveDuty, 12.5f}, Wire().u16(3).u16(0xFFFE).f(12.5f));
    }
    {
        SCOPED_TRACE("HUMAN_COMMAND");
        ExpectLayout(CrewNet::HumanCommand{0xFFFD, 10}, Wire().u16(0xFFFD).u8(10));
    }
    {
        SCOPED_TRACE("snapshot: a dead officer is his flags alone");
        CrewNet::Snapshot snapshot;
        // The other fields of a dead member are not written, so he takes 1 byte where the living
        // one takes 31. With the leading count of 2 bytes and the two remaining counts of 4 bytes
        // in all, this snapshot is 38 bytes long.
        snapshot.members.push_back(CrewNet::SnapshotMember{0x06, 0, {}, {}, 0, 0, 0});
        snapshot.members.push_back(CrewNet::SnapshotMember{0x01, 7, p, d, CrewNet::kNoDuty, 2, 3});
        snapshot.nRemainOfficers = 1;
        snapshot.nRemainPrivates = 0x0304;
        ExpectLayout(snapshot, Wire()
                                   .u16(2)
                                   .u8(0x06)
                                   .u8(0x01).u16(7).v(p).v(d).u16(0xFFFF).u8(2).u8(3)
                                   .u16(1).u16(0x0304));
    }
}

TEST(CrewMessagesTest, NumbersThatSayNothingAndCountsTheStreamCannotHoldAreRefused)
{
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // These three streams have their full length, so it is the NaN or the infinity that gets them
    // refused. It sits in a position, in a start time and in a snapshot member's position, so the
    // test covers a message, an assignment and a nested record.
    net::BitStream kill = Wire().u16(1).u8(4).v({0, kNan, 0}).v({0, 0, 1}).f(1).Stream();
    CrewNet::KillHuman k;
    EXPECT_FALSE(CrewNet::Read(kill, k));
    net::BitStream assign = Wire().u16(1).u16(2).f(kInf).Stream();
    CrewNet::AssignOrder a;
    EXPECT_FALSE(CrewNet::Read(assign, a));
    net::BitStream member = Wire().u16(1).u8(0).u16(1).v({kInf, 0, 0}).v({0, 0, 1}).u16(0xFFFF).u8(0).u8(1)
                                .u16(0).u16(0).Stream();
    CrewNet::Snapshot s;
    EXPECT_FALSE(CrewNet::Read(member, s));
    // 65535 records promised, three bytes follow.
    net::BitStream huge = Wire().u16(0xFFFF).u8(4).u8(4).u8(4).Stream();
    EXPECT_FALSE(CrewNet::Read(huge, s));
    EXPECT_TRUE(s.members.empty());
    // Index 10 is the last one a command message may carry; 11 is the refused "command past the
    // table" further down. A line with an argument has no index, which is why the server does not
    // send it.
    EXPECT_EQ(CrewNet::CommandIndex(StringA("at_ease")), 10);
    EXPECT_EQ(CrewNet::CommandIndex(StringA("wait 1")), -1) << "only a whole word is a command";
}

TEST_F(CrewNetTest, AClientsCrewFollowsWhoIsCreatedAndWhoTakesWhichDuty)
{
    CCrewManager& server = ServerCrew();
    // Two gunners called up by the team, then the duties handed out.
    const std::vector<uint8_t> kinds = m_replica.Kinds();
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], CrewNet::kCreateHuman);
    EXPECT_EQ(kinds[1], CrewNet::kCreateHuman);
    // One assignment is expected for each duty that has a man; duties left empty are not mentioned
    // to the client.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), uint8_t(CrewNet::kAssignOrder)),
              std::count_if(server.GetDuties().begin(), server.GetDuties().end(),
                            [](const std::unique_ptr<CrewDuty>& p) { return p->m_pHuman != nullptr; }));
    CCrewManager& client = ClientCrew();
    EXPECT_EQ(client.GetChildCount(), 1u) << "the template's man only: a client calls nobody up itself";
    EXPECT_TRUE(m_replica.sent.size() == kinds.size()) << "a client sends nothing";
    // The order of the messages matters: an assignment names a person by id, and the creation
    // before it must already have made him on the client.
    Deliver(client);
    // This compares ids, kinds, duties and start times, in the order of the children. The times
    // can be compared exactly because the message carries the bits of the float.
    EXPECT_EQ(CrewPicture(client).people, CrewPicture(server).people);
    EXPECT_EQ(client.GetRemainOfficers(), server.GetRemainOfficers());
    EXPECT_EQ(client.GetRemainPrivates(), server.GetRemainPrivates());
}

TEST_F(CrewNetTest, CommandsAndDeathsOfTheServersCrewReachTheClient)
{
    CCrewManager& server = ServerCrew();
    CCrewManager& client = ClientCrew();
    Deliver(client);
    // The template's first man, the same on both ends.
    CHumanObject* pServerMan = server.FindHumanById(0);
    ASSERT_NE(pServerMan, nullptr);
    CHumanObject* pClientMan = client.FindHumanById(pServerMan->GetHumanId());
    ASSERT_NE(pClientMan, nullptr);
    // He must have a duty at this point, or the later check that "at_ease" takes it away would
    // pass without anything having happened.
    ASSERT_NE(pClientMan->GetOrder(), nullptr);

    m_role.m_eRole = NetRole::kHost;
    // A time of -1 has already passed, so RunDelayedCommands carries the line out at once.
    server.ScheduleCommand(pServerMan, -1.0f, "wait 3");
    server.RunDelayedCommands();
    EXPECT_TRUE(m_replica.sent.empty()) << "a line with arguments is no command word";
    server.ScheduleCommand(pServerMan, -1.0f, "at_ease");
    server.RunDelayedCommands();
    ASSERT_EQ(m_replica.Kinds(), std::vector<uint8_t>{CrewNet::kHumanCommand});
    Deliver(client);
    EXPECT_EQ(pClientMan->GetOrder(), nullptr) << "the duty gives way to the command";
    EXPECT_NE(std::find(client.GetFreeMembers().begin(), client.GetFreeMembers().end(), pClientMan),
              client.GetFreeMembers().end());

    HUMAN_HIT hit;
    hit.type = 8;
    hit.position = float3{4.0f, 5.0f, 6.0f};
    hit.vector = float3{0.0f, 1.0f, 0.0f};
    hit.time = 9.5f;
    hit.force = 3.0f;
    // The same death is reported twice, with its hit and without. Just one message may follow,
    // since the message is made up of the hit's type, position, vector and time.
    server.OnMemberKilled(*pServerMan, &hit);
    server.OnMemberKilled(*pServerMan, nullptr);
    ASSERT_EQ(m_replica.Kinds(), std::vector<uint8_t>{CrewNet::kKillHuman}) << "only a death with its hit is told";
    auto* pKeeper = static_cast<HitKeeper*>(pClientMan->GetGroundController());
    ASSERT_NE(pKeeper, nullptr);
    // The client's man is put on the ground and shown, so that the hit goes to his ground
    // controller, which is the HitKeeper examined below.
    pClientMan->SetControlMode(CHumanObject::kGround);
    pClientMan->SetHidden(false);
    Deliver(client);
    ASSERT_EQ(pKeeper->hits.size(), 1u);
    EXPECT_EQ(pKeeper->hits[0].type, 8);
    EXPECT_EQ(pKeeper->hits[0].position, hit.position);
    EXPECT_EQ(pKeeper->hits[0].vector, hit.vector);
    EXPECT_EQ(pKeeper->hits[0].time, 9.5f);
    EXPECT_EQ(pKeeper->hits[0].force, 0.0f) << "the push is not told";
}

TEST_F(CrewNetTest, NothingGoesWithoutARunningServerAndAReplicaId)
{
    struct Case {
        const char* pszName;
        NetRole::Role eRole;
        bool bId;
        bool bSends;
    };
    const Case cases[] = {
        {"a running server with its id", NetRole::kHost, true, true},
        {"a replica without its id", NetRole::kHost, false, false},
        {"single play", NetRole::kAlone, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_replica.sent.clear();
        m_replica.m_bId = c.bId;
        m_role.m_eRole = c.eRole;
        // The role and the replica's id are set before the crew is made, but the replica is
        // attached after the load. What is recorded can therefore come only from the one call to
        // CreateMemberOfKind.
        CCrewManager& crew = Crew(Template());
        crew.SetNetReplica(&m_replica);
        crew.CreateMemberOfKind(false);
        EXPECT_EQ(!m_replica.sent.empty(), c.bSends);
    }
}

TEST_F(CrewNetTest, AnAssignmentRepeatedLeavesTheDutyRunningAndANewTimeRestartsIt)
{
    CCrewManager& client = ClientCrew();
    // The crew was built as a client's, so the call-ups were left to the server. Playing alone for
    // a moment lets the test make a man itself without sending anything; the assign helper then
    // returns to the client's role.
    m_role.m_eRole = NetRole::kAlone;
    CHumanObject* pMan = client.CreateMemberOfKind(false);
    CrewDuty* pOrder = nullptr;
    for (const std::unique_ptr<CrewDuty>& p : client.GetDuties())
        if (p->m_nKind == CrewDuty::kOrder)
            pOrder = p.get();
    ASSERT_NE(pOrder, nullptr);
    const auto assign = [&](float fTime) {
        net::BitStream s;
        CrewNet::Write(s, CrewNet::AssignOrder{uint16_t(pMan->GetHumanId()), uint16_t(pOrder->m_nId), fTime});
        m_role.m_eRole = NetRole::kGuest;
        client.HandleNetMessage(CrewNet::kAssignOrder, s);
    };
    assign(3.0f);
    ASSERT_EQ(pMan->GetOrder(), pOrder);
    // The counter moves to 1, the second of the order's two commands. It shows what the next
    // messages do: the same start time leaves it at 1, a new one takes it back to 0.
    pOrder->NextCommand();
    assign(3.0f);
    EXPECT_EQ(pOrder->m_nCounter, 1) << "the same word again";
    assign(4.0f);
    EXPECT_EQ(pOrder->m_nCounter, 0) << "a new start time restarts the duty";
    EXPECT_EQ(pOrder->m_fStartTime, 4.0f);
    // The reserve marker gives a free reserve duty, made when there is none.
    net::BitStream s;
    // The man still holds the order when this arrives. Taking the reserve duty must also free the
    // order, or it would go on naming a man who has left it.
    CrewNet::Write(s, CrewNet::AssignOrder{uint16_t(pMan->GetHumanId()), CrewNet::kReserveDuty, 5.0f});
    client.HandleNetMessage(CrewNet::kAssignOrder, s);
    ASSERT_EQ(client.GetReserveDuties().size(), 1u);
    EXPECT_EQ(pMan->GetOrder(), client.GetReserveDuties()[0]);
    EXPECT_EQ(pOrder->m_pHuman, nullptr);
}

// A creation takes one from the matching count, but never below zero. The template holds 3
// privates, so ids 40 to 42 bring the count to 0, and 43 is made all the same. The server's word
// on who exists counts for more than the client's own sum.
TEST_F(CrewNetTest, CreatingAPersonTheClientHasOrHasNoCountForChangesOnlyWhatItShould)
{
    CCrewManager& client = ClientCrew();
    const auto create = [&](uint16_t nId, uint8_t nOfficer) {
        net::BitStream s;
        CrewNet::Write(s, CrewNet::CreateHuman{nId, nOfficer});
        client.HandleNetMessage(CrewNet::kCreateHuman, s);
    };
    create(40, 0);
    create(41, 0);
    create(42, 0);
    create(43, 0);
    ASSERT_NE(client.FindHumanById(43), nullptr);
    EXPECT_TRUE(client.FindHumanById(43)->IsPrivate());
    EXPECT_EQ(client.GetRemainPrivates(), 0) << "the fourth private is made, the count stays at 0";
    const uint32_t nPeople = client.GetChildCount();
    testsupport::LogCapture log;
    // Id 43 exists as a private and is now announced as an officer. The message must be dropped
    // whole: no second person, no change of kind and no officer taken from the count.
    create(43, 1);
    EXPECT_TRUE(log.Contains("Proceed CREATE_HUMAN message with id: 43, that alredy exist"));
    EXPECT_EQ(client.GetChildCount(), nPeople);
    EXPECT_TRUE(client.FindHumanById(43)->IsPrivate());
    EXPECT_EQ(client.GetRemainOfficers(), 1);
}

TEST_F(CrewNetTest, ASnapshotCarriesThePeopleTheirDutiesAndPlaces)
{
    CCrewManager& server = ServerCrew();
    auto* pWalker = server.GetFreeMember(false, true);
    ASSERT_NE(pWalker, nullptr);
    pWalker->GetMover()->SetPosition(float3{1.0f, 2.0f, 3.0f});
    pWalker->SetControlMode(CHumanObject::kGround);
    CrewDuty* pOrder = nullptr;
    for (const std::unique_ptr<CrewDuty>& p : server.GetDuties())
        if (p->m_nKind == CrewDuty::kOrder)
            pOrder = p.get();
    ASSERT_NE(pOrder, nullptr);
    // Alarm and DistributeDuties may already have given the order to somebody else. He has to let
    // go of it before the walker can take it.
    if (pOrder->m_pHuman)
        pOrder->m_pHuman->ClearOrder(true);
    pWalker->SetOrder(pOrder);
    net::BitStream construction;
    server.WriteSnapshot(construction);
    // The messages sent so far are thrown away, so that what the client knows afterwards comes
    // from the snapshot alone.
    m_replica.sent.clear();

    CCrewManager& client = ClientCrew();
    ASSERT_TRUE(client.ReadSnapshot(construction));
    EXPECT_EQ(construction.GetNumberOfUnreadBits(), 0u);
    const CrewPicture there(server);
    const CrewPicture here(client);
    ASSERT_EQ(here.people.size(), there.people.size());
    // The fields are compared singly because the snapshot member has no start time, which the
    // equality of CrewPicture would include.
    for (size_t i = 0; i < there.people.size(); ++i) {
        EXPECT_EQ(here.people[i].nId, there.people[i].nId);
        EXPECT_EQ(here.people[i].bOfficer, there.people[i].bOfficer);
        EXPECT_EQ(here.people[i].nDuty, there.people[i].nDuty);
    }
    EXPECT_EQ(here.nOfficers, there.nOfficers);
    EXPECT_EQ(here.nPrivates, there.nPrivates);
    CHumanObject* pCopy = client.FindHumanById(pWalker->GetHumanId());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetMover()->m_vcPos, (float3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(pCopy->GetControlMode(), CHumanObject::kGround);
    EXPECT_TRUE(m_replica.sent.empty());

    // A hidden private below deck without a duty is made a private.
    CrewNet::Snapshot below;
    below.members.push_back(CrewNet::SnapshotMember{CrewNet::SnapshotMember::kHidden, 90, {}, {0, 0, 1}, CrewNet::kNoDuty, 0, 0});
    // A dead member is written as his flags alone, so the id 91 does not even reach the client.
    // The reader has to step over him without making anybody.
    below.members.push_back(CrewNet::SnapshotMember{CrewNet::SnapshotMember::kDead, 91, {}, {}, 0, 0, 0});
    net::BitStream s;
    CrewNet::Write(s, below);
    ASSERT_TRUE(client.ReadSnapshot(s));
    ASSERT_NE(client.FindHumanById(90), nullptr);
    EXPECT_TRUE(client.FindHumanById(90)->IsPrivate());
    EXPECT_EQ(client.FindHumanById(91), nullptr) << "the dead are not made";
}

TEST_F(CrewNetTest, AManAtHisPostInTheSnapshotStandsAtTheClientsPostAtOnce)
{
    CCrewManager& server = ServerCrew();
    CTeamSlot* pPost = m_teams.front()->GetTeamSlot(1);
    CHumanObject* pGunner = DutyOf(*pPost)->m_pHuman;
    ASSERT_NE(pGunner, nullptr);
    // The gunner already has the duty, but having it does not put him at the gun. He is stationed
    // by hand so that the snapshot records a man standing at his post.
    pGunner->AssignToStation(pPost);
    ASSERT_EQ(pGunner->GetControlMode(), CHumanObject::kStation);
    net::BitStream construction;
    server.WriteSnapshot(construction);

    CCrewManager& client = ClientCrew();
    ASSERT_TRUE(client.ReadSnapshot(construction));
    // ClientCrew has just added its own team, so back() is the client's gun and front() the
    // server's. The copy must end up at the client's post with the client's duty, not with a
    // pointer into the server's crew.
    CTeamSlot* pClientPost = m_teams.back()->GetTeamSlot(1);
    CHumanObject* pCopy = client.FindHumanById(pGunner->GetHumanId());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pClientPost->GetOccupant(), pCopy);
    EXPECT_EQ(pCopy->GetControlMode(), CHumanObject::kStation);
    EXPECT_EQ(pCopy->GetOrder(), DutyOf(*pClientPost));
}

TEST_F(CrewNetTest, BrokenOrHostileMessagesChangeNothing)
{
    CCrewManager& server = ServerCrew();
    CCrewManager& client = ClientCrew();
    Deliver(client);
    const int32_t nKnown = dynamic_cast<CHumanObject*>(client.GetChild(0))->GetHumanId();
    struct Case {
        const char* pszName;
        uint8_t nKind;
        Wire payload;
        NetRole::Role eRole;
        const char* pszLog;  // "" when nothing is logged
    };
    // Each row breaks one thing and leaves the rest valid. The truncated messages name a man the
    // client has, so only their length can be the reason for refusing them. Ids 77 and 500 belong
    // to nobody and to no duty. Kinds that are not the crew's are passed over without a log line.
    const Case cases[] = {
        {"kill of nobody", CrewNet::kKillHuman, Wire().u16(77).u8(4).v({}).v({}).f(0), NetRole::kGuest,
         "Failed to find and kill human with id 77"},
        {"creation of a marker id", CrewNet::kCreateHuman, Wire().u16(0xFFFE).u8(0), NetRole::kGuest,
         "Refused CREATE_HUMAN"},
        {"order for nobody", CrewNet::kAssignOrder, Wire().u16(77).u16(0).f(1), NetRole::kGuest,
         "Failed to find human with id: 77"},
        {"order of no duty", CrewNet::kAssignOrder, Wire().u16(uint16_t(nKnown)).u16(500).f(1), NetRole::kGuest,
         "Failed to find order with id: 500"},
        {"command past the table", CrewNet::kHumanCommand, Wire().u16(uint16_t(nKnown)).u8(11), NetRole::kGuest,
         "Failed to find command with: 11"},
        {"command for nobody", CrewNet::kHumanCommand, Wire().u16(77).u8(0), NetRole::kGuest,
         "Failed to find humand with id: 77"},
        {"truncated kill", CrewNet::kKillHuman, Wire().u16(uint16_t(nKnown)).u8(4), NetRole::kGuest, "Broken"},
        {"truncated order", CrewNet::kAssignOrder, Wire().u16(uint16_t(nKnown)).u16(0), NetRole::kGuest, "Broken"},
        {"empty creation", CrewNet::kCreateHuman, Wire(), NetRole::kGuest, "Broken"},
        {"a server told by a client", CrewNet::kCreateHuman, Wire().u16(60).u8(0), NetRole::kHost, "Refused"},
        {"a vessel's own kind", 8, Wire().u16(60).u8(0), NetRole::kGuest, ""},
        {"an unknown kind", 200, Wire().u16(60).u8(0), NetRole::kGuest, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CrewPicture before(client);
        testsupport::LogCapture log;
        m_role.m_eRole = c.eRole;
        net::BitStream in = c.payload.Stream();
        client.HandleNetMessage(c.nKind, in);
        // The whole picture is compared, with the reserve duties and the free list. A message that
        // is refused only after part of it was carried out would show up here.
        EXPECT_TRUE(CrewPicture(client) == before);
        if (*c.pszLog)
            EXPECT_TRUE(log.Contains(c.pszLog));
        else
            EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_TRUE(m_replica.sent.empty());
    EXPECT_GT(server.GetChildCount(), 0u);
}

TEST_F(CrewNetTest, AServersWordMakesNoMoreThanTheCapOfPeople)
{
    CCrewManager& client = ClientCrew();
    CrewNet::Snapshot crowd;
    // The snapshot holds four more people than the cap, and the template's man counts towards it
    // as well, so five of them find no place. The snapshot is still accepted, with the surplus
    // left out and logged.
    for (uint16_t i = 0; i < CCrewManager::kMaxNetMembers + 4; ++i)
        crowd.members.push_back(CrewNet::SnapshotMember{0, uint16_t(100 + i), {}, {0, 0, 1}, CrewNet::kNoDuty, 0, 0});
    net::BitStream s;
    CrewNet::Write(s, crowd);
    testsupport::LogCapture log;
    ASSERT_TRUE(client.ReadSnapshot(s));
    EXPECT_EQ(client.GetChildCount(), CCrewManager::kMaxNetMembers);
    EXPECT_TRUE(log.Contains("crew is full"));
    net::BitStream one;
    // The cap holds for a single creation too, not just for the people of a snapshot.
    CrewNet::Write(one, CrewNet::CreateHuman{5000, 0});
    client.HandleNetMessage(CrewNet::kCreateHuman, one);
    EXPECT_EQ(client.GetChildCount(), CCrewManager::kMaxNetMembers);
}

TEST_F(CrewNetTest, AnIdTheServerGaveIsNotHandedOutAgain)
{
    m_role.m_eRole = NetRole::kAlone;
    // The two listed men take ids 0 and 1, and the message adds 3. The next id comes after the
    // highest one seen, so 2 stays unused and the new man gets 4.
    CCrewManager& crew = Crew(Members(2, Private()));
    net::BitStream s;
    CrewNet::Write(s, CrewNet::CreateHuman{3, 0});
    crew.HandleNetMessage(CrewNet::kCreateHuman, s);
    ASSERT_NE(crew.FindHumanById(3), nullptr);
    EXPECT_EQ(crew.CreateMemberOfKind(false)->GetHumanId(), 4) << "3 is worn already";
}

TEST_F(CrewNetTest, AClientsSwitchAsksTheServerWhichCarriesItOut)
{
    m_role.m_eRole = NetRole::kGuest;
    auto* pCrew = new CNavalCrew();
    m_crews.push_back(pCrew);
    auto* pVessel = new CNavalObject();
    pVessel->SetNetworkCopy(true);
    pVessel->AttachChild(pCrew);
    pCrew->SetNetReplica(&m_replica);
    pCrew->SwitchPeoples();
    ASSERT_EQ(m_replica.Kinds(), std::vector<uint8_t>{CrewNet::kSwitchPeoples});
    EXPECT_TRUE(m_replica.sent[0].bToServer);
    // The request has no fields: its kind says everything, so the payload must be empty.
    EXPECT_EQ(m_replica.sent[0].payload.GetNumberOfBitsUsed(), 0u);
    EXPECT_NE(pCrew->GetState(), CCrewManager::kHidden) << "the client only asks";
    // One crew plays both ends here. As a guest it only recorded the request; now, as the host, it
    // is handed that request and has to change its state itself.
    m_role.m_eRole = NetRole::kHost;
    pCrew->HandleNetMessage(CrewNet::kSwitchPeoples, m_replica.sent[0].payload);
    EXPECT_EQ(pCrew->GetState(), CCrewManager::kHidden);
    // The crew is taken off the vessel before the vessel is released, because m_crews still holds
    // it and TearDown will release it there.
    pVessel->DetachChild(pCrew);
    pVessel->Release();
}

} // namespace
