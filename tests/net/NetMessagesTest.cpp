/*
 * Checks the byte layouts of the network messages, the server info block and the mission setup
 * record, in both directions. Writers fill a bit stream whose bytes are compared with literal
 * arrays, and readers get hand-made byte arrays, with or without a leading five-byte time stamp.
 * The bad inputs are cut fields, other ids, out-of-range indices, counts past the bounds and
 * values that are not finite, and most of those cases also check what the output holds after the
 * refusal. Each test builds its own streams and records, so the tests share no state and can run
 * in any order.
 */
#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetServerInfo.h"
#include "net/NetWire.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Wire = std::vector<uint8_t>;

// Takes whole bytes, so a message that ends inside a byte is compared with its padding: the single
// bit of a won match comes out as 0x80.
Wire WireOf(const net::BitStream& s)
{
    return {s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()};
}

// Many callers pass a temporary, as in WireStream({82, 2, 1, 7}), and read after it is gone, so
// the tests rely on the stream holding its own copy of the bytes.
net::BitStream WireStream(const Wire& bytes)
{
    return net::BitStream(bytes.data(), bytes.size());
}

// A stamped copy: marker 25 and the time 0x04030201 before the message.
Wire Stamped(const Wire& bytes)
{
    // Four different bytes make a wrong byte order show: low byte first they give 0x04030201,
    // which the player values check below expects.
    Wire out{25, 1, 2, 3, 4};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// Fixes the wire format byte by byte. A changed field order, width or rounding fails here even if
// reader and writer still agree with each other.
TEST(NetMessages, WritersPutTheirFieldsExactly)
{
    // Numbers go low byte first and strings follow a length byte. The time 1000 is 0x3E8, so its
    // stamp is E8 03 00 00, and the port 32123 is 0x7D7B, written 7B 7D. Latencies are rounded and
    // held to 16 bits: 41.6 becomes 42, 70000 becomes FF FF. Message 86 starts with a mask of what
    // follows: 1 the clock, 2 frags, 4 deaths, 8 the latency list. So 6 carries -2 frags as FE FF
    // and then 3 deaths, while with mask 2 the deaths passed in are not written.
    const struct {
        const char* name;
        std::function<void(net::BitStream&)> write;
        Wire expected;
    } cases[] = {
        {"82", [](auto& s) { Net::Msg::writeReplicaEvent(s, 0x11223344, 0x0102, 7); },
         {25, 0x44, 0x33, 0x22, 0x11, 82, 0x02, 0x01, 7}},
        {"83 request", [](auto& s) { Net::Msg::writeTimeRequest(s); }, {83}},
        {"83 answer", [](auto& s) { Net::Msg::writeTimeAnswer(s, 1000, 2.0f); },
         {25, 0xE8, 0x03, 0, 0, 83, 0, 0, 0, 0x40}},
        {"84 request", [](auto& s) { Net::Msg::writeRespawnRequest(s); }, {84}},
        {"84 answer", [](auto& s) { Net::Msg::writeRespawnAnswer(s, 0x0203); }, {84, 3, 2}},
        {"85 request", [](auto& s) { Net::Msg::writeNameRequest(s, "Ann"); }, {85, 3, 'A', 'n', 'n'}},
        {"85 change", [](auto& s) { Net::Msg::writeNameChange(s, "A", "Bo"); }, {85, 1, 'A', 2, 'B', 'o'}},
        {"86 latency", [](auto& s) { Net::Msg::writeLatencyReport(s, 70000.0f); }, {86, 0xFF, 0xFF}},
        {"86 latency rounded", [](auto& s) { Net::Msg::writeLatencyReport(s, 41.6f); }, {86, 42, 0}},
        {"86 clock", [](auto& s) { Net::Msg::writeMatchClock(s, 5, 0x0100); },
         {25, 5, 0, 0, 0, 86, 1, 0, 0, 0, 0, 1, 0, 0}},
        {"86 list", [](auto& s) { Net::Msg::writeLatencyList(s, {{"X", 9}}); }, {86, 8, 0, 0, 0, 1, 1, 'X', 9, 0}},
        {"86 stats", [](auto& s) { Net::Msg::writePlayerStats(s, 6, "Y", -2, 3); },
         {86, 6, 0, 0, 0, 1, 'Y', 0xFE, 0xFF, 3, 0}},
        {"86 frags only", [](auto& s) { Net::Msg::writePlayerStats(s, 2, "Y", 1, 3); }, {86, 2, 0, 0, 0, 1, 'Y', 1, 0}},
        {"87", [](auto& s) { Net::Msg::writeTeam(s, 32); }, {87, 32, 0, 0, 0}},
        {"88 request", [](auto& s) { Net::Msg::writeSelfDestructionRequest(s); }, {88}},
        {"88", [](auto& s) { Net::Msg::writeSelfDestruction(s, net::Address{0x0100007F, 32123}); },
         {88, 127, 0, 0, 1, 0x7B, 0x7D}},
        {"92 winner", [](auto& s) { Net::Msg::writeMatchOver(s, true); }, {92, 0x80}},
        {"92 loser", [](auto& s) { Net::Msg::writeMatchOver(s, false); }, {92, 0}},
        {"93", [](auto& s) { Net::Msg::writeRespawnRefused(s); }, {93}},
        {"94 line", [](auto& s) { Net::Msg::writeHudText(s, {1, "hi"}); }, {94, 1, 2, 'h', 'i'}},
        {"94 centre", [](auto& s) { Net::Msg::writeHudText(s, {0, "", 10.0f, 50.0f, 20.0f}); },
         {94, 0, 0, 0, 0, 0x20, 0x41, 0, 0, 0x48, 0x42, 0, 0, 0xA0, 0x41}},
        {"96", [](auto& s) { Net::Msg::writeJoin(s, "P", "Q"); }, {96, 1, 'P', 1, 'Q'}},
        {"97", [](auto& s) { Net::Msg::writeCamera(s, float3{1.0f, 0.0f, -2.0f}); },
         {97, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {"98", [](auto& s) { Net::Msg::writeNextVessel(s, "T"); }, {98, 1, 'T'}},
    };
    // A new stream for each case keeps the bytes of one message out of the next, and the case name
    // tells which row failed.
    for (const auto& c : cases) {
        net::BitStream s;
        c.write(s);
        EXPECT_EQ(WireOf(s), c.expected) << c.name;
    }
}

// The same payload must read alike with and without the stamp, and a refused read must leave the
// caller's variables alone.
TEST(NetMessages, ReadersTakeTheStampOrNoneAndRefuseOtherIdsAndShortFields)
{
    for (const bool bStamped : {false, true}) {
        // Puts the five stamp bytes in front or returns the payload unchanged, so both rounds
        // share the same expected values.
        auto wrap = [&](const Wire& b) { return bStamped ? Stamped(b) : b; };
        net::BitStream join = WireStream(wrap({96, 1, 'P', 1, 'Q'}));
        StringA sName, sType;
        ASSERT_TRUE(Net::Msg::readJoin(join, sName, sType)) << bStamped;
        EXPECT_EQ(sName, "P");
        EXPECT_EQ(sType, "Q");

        // The mask 14 is 8 + 4 + 2: the latency list comes first (one entry, X with 9), then the
        // name Y with its frags and deaths. FE FF must read back as -2, so the frags are signed.
        net::BitStream values = WireStream(wrap({86, 14, 0, 0, 0, 1, 1, 'X', 9, 0, 1, 'Y', 0xFE, 0xFF, 3, 0}));
        Net::PlayerValues read;
        ASSERT_TRUE(Net::Msg::readPlayerValues(values, read));
        // Without a stamp the time reads as 0, not as a failure.
        EXPECT_EQ(read.nStamp, bStamped ? 0x04030201u : 0u);
        ASSERT_EQ(read.latencies.size(), 1u);
        EXPECT_EQ(read.latencies[0].nLatency, 9);
        EXPECT_EQ(read.sName, "Y");
        EXPECT_EQ(read.nFrags, -2);
        EXPECT_EQ(read.nDeaths, 3);
    }
    // Another id, a cut field, an embedded NUL: nothing changes.
    StringA sName = "kept", sType = "kept";
    // In the second record the first name is whole and only the second runs short, claiming two
    // bytes where one is left. Both strings still have to stay as they were, so a reader may not
    // store the first name before the second has been read.
    for (const Wire& bad : {Wire{98, 1, 'P', 1, 'Q'}, Wire{96, 1, 'P', 2, 'Q'}, Wire{96, 2, 'P', 0, 1, 'Q'},
                             Wire{25, 1, 2, 96}, Wire{}}) {
        net::BitStream s = WireStream(bad);
        EXPECT_FALSE(Net::Msg::readJoin(s, sName, sType));
    }
    EXPECT_EQ(sName, "kept");
    EXPECT_EQ(sType, "kept");

    // 82 needs its stamp; 94 of kind 1 never reads a place; a cut 94 keeps
    // the default time and place.
    uint32_t nTime = 0;
    net::NetworkId id = 0;
    uint8_t nKind = 0;
    // The same four bytes are refused here and accepted below once stamped, so the missing time
    // alone decides.
    net::BitStream unstamped = WireStream({82, 2, 1, 7});
    EXPECT_FALSE(Net::Msg::readReplicaEvent(unstamped, nTime, id, nKind));
    net::BitStream event = WireStream(Stamped({82, 2, 1, 7}));
    ASSERT_TRUE(Net::Msg::readReplicaEvent(event, nTime, id, nKind));
    EXPECT_EQ(id, 0x0102);
    EXPECT_EQ(nKind, 7);
    // The four bytes after the text would make a valid time of 10.0, so a reader that went on
    // would consume them. All 32 bits must stay unread for kind 1.
    net::BitStream line = WireStream({94, 1, 1, 'a', 0, 0, 0x20, 0x41});
    Net::HudText text;
    ASSERT_TRUE(Net::Msg::readHudText(line, text));
    EXPECT_EQ(line.GetNumberOfUnreadBits(), 32u);
    // Kind 0 does look for a time, but three bytes are too few for a float. The message is still
    // accepted, and the time and place come out as 15, 50 and 20.
    net::BitStream cut = WireStream({94, 0, 1, 'a', 0, 0, 0x20});
    ASSERT_TRUE(Net::Msg::readHudText(cut, text));
    EXPECT_EQ(text.fTime, 15.0f);
    EXPECT_EQ(text.fX, 50.0f);
    EXPECT_EQ(text.fY, 20.0f);
}

TEST(NetWire, PacketIdsAndShortStrings)
{
    const struct {
        // 255 stands for no id: for an empty packet, for a lone marker and for a full stamp with
        // nothing behind it. With a stamp the id is the sixth byte, not the first.
        Wire data;
        uint8_t id;
    } ids[] = {{{}, 255}, {{83}, 83}, {{25, 1, 2, 3, 4, 83}, 83}, {{25, 1, 2, 3, 4}, 255}, {{25}, 255}};
    for (const auto& c : ids)
        EXPECT_EQ(Net::NetWire::getPacketId(c.data.data(), c.data.size()), c.id);
    EXPECT_EQ(Net::NetWire::getPacketId(nullptr), 255);

    // Must exist before the write below, as that is when the cut is logged.
    testsupport::LogCapture log;
    net::BitStream s;
    Net::NetWire::writeShortString(s, StringA(std::string(300, 'n').c_str()));
    // A sentinel right behind the string. Had the writer put out the 45 characters beyond 255, the
    // read below would meet an 'n' instead of 7.
    s.Write(uint8_t(7));
    EXPECT_TRUE(log.Contains("cut to 255"));
    StringA sText;
    ASSERT_TRUE(Net::NetWire::readShortString(s, sText));
    EXPECT_EQ(sText.GetLength(), 255u);
    uint8_t nNext = 0;
    ASSERT_TRUE(s.Read(nNext));
    EXPECT_EQ(nNext, 7);
}

// The block has a fixed size, so each field is checked at its own offset.
TEST(NetServerInfo, EightyTwoBytesWithTheDigestOfThePassword)
{
    Net::NetServerInfo info;
    info.nGameMode = 1;
    info.dwFlags = Net::NetServerInfo::kFriendlyFire;
    info.nMaxPlayers = 16;
    info.nPlayers = 2;
    info.sServerName = "A server whose name runs far past the room";
    info.setPassword("abc");
    const auto bytes = info.toBytes();
    EXPECT_EQ(bytes[0], 91);
    EXPECT_EQ(bytes[1], 1);
    // Only friendly fire (1) was put in the flags; setting the password added 0x40.
    EXPECT_EQ(bytes[2], 0x41); // friendly fire and password
    EXPECT_EQ(bytes[22], 16);
    EXPECT_EQ(bytes[26], 2);
    // The name has bytes 34 to 65, which is 31 characters and a closing NUL, so the longer name is
    // cut after "pa". The digest takes the 16 bytes from 66 to the end at 82.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[34])), "A server whose name runs far pa");
    EXPECT_EQ(bytes[65], 0);
    EXPECT_EQ(bytes[66], 0x90); // the digest of "abc" begins 90 01 50 98
    EXPECT_EQ(bytes[69], 0x98);

    Net::NetServerInfo back;
    ASSERT_TRUE(back.fromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(back.sServerName, "A server whose name runs far pa");
    EXPECT_EQ(back.passwordDigest, info.passwordDigest);
    // Each refusal has one cause: here the first byte is 90 instead of 91, and below the size is
    // one byte short of 82.
    auto wrongTag = bytes;
    wrongTag[0] = 90;
    EXPECT_FALSE(back.fromBytes(wrongTag.data(), wrongTag.size()));
    EXPECT_FALSE(back.fromBytes(bytes.data(), 81));
    info.setPassword("");
    EXPECT_EQ(info.toBytes()[66], 0);
    EXPECT_EQ(info.toBytes()[2], 1);
}

TEST(NetMissionSetup, RoundTripsAndKeepsIndicesInsideTheTypeList)
{
    Net::NetMissionSetup setup;
    setup.dwEnvironmentCheck = 0x1234;
    setup.sEnvironment = "mp_storm";
    setup.navalTypes = {"Destroyer", "Boat"};
    setup.islands = {{"Rock", float3{1, 2, 3}, float3{0, 0, 1}}};
    // Bob's index 255 is the value for no type, and Ann's -1 deaths checks that the sign survives
    // the trip.
    setup.players = {{"Ann", 1, 4, -1}, {"Bob", 255, 0, 0}};
    setup.bTeamLists = true;
    setup.bots = {0, 1};
    setup.teamPlayers = {3};
    net::BitStream s;
    setup.write(s);
    // These 15 bytes end with the count of vessel types, just before the first type name. The
    // offset of the altered index and the record without types below both build on that.
    const Wire head{89, 0x34, 0x12, 0, 0, 8, 'm', 'p', '_', 's', 't', 'o', 'r', 'm', 2};
    const Wire written = WireOf(s);
    ASSERT_GE(written.size(), head.size());
    EXPECT_EQ(Wire(written.begin(), written.begin() + head.size()), head);

    Net::NetMissionSetup read;
    // Set before reading, so that the reader expects the bots and team players in the record.
    read.bTeamLists = true;
    net::BitStream in = WireStream(Stamped(WireOf(s)));
    ASSERT_TRUE(read.read(in));
    EXPECT_EQ(read.sEnvironment, "mp_storm");
    ASSERT_EQ(read.players.size(), 2u);
    EXPECT_EQ(read.players[0].nTypeIndex, 1);
    EXPECT_EQ(read.players[0].nDeaths, -1);
    EXPECT_EQ(read.players[1].nTypeIndex, Net::NetMissionSetup::kNoType);
    EXPECT_EQ(read.islands[0].vcPosition.y, 2.0f);
    EXPECT_EQ(read.bots, (Wire{0, 1}));
    EXPECT_EQ(read.teamPlayers, (Wire{3}));

    // An index beyond the list, no vessel type, a cut record.
    Wire wild = written;
    // After the types (10 + 5), one island (1 + 5 + 24), no iceberg (1), the
    // player count (1) and the first name (4).
    wild[head.size() + 15 + 30 + 1 + 1 + 4] = 9;
    // Index 9 with only two types does not spoil the record: the read succeeds and that player
    // ends up with no type, so later lookups never get an index past the list.
    Net::NetMissionSetup other;
    net::BitStream wildIn = WireStream(wild);
    ASSERT_TRUE(other.read(wildIn));
    ASSERT_EQ(other.players.size(), 2u);
    EXPECT_EQ(other.players[0].nTypeIndex, Net::NetMissionSetup::kNoType);
    Wire none = head;
    none.back() = 0;
    net::BitStream noneIn = WireStream(none);
    EXPECT_FALSE(other.read(noneIn));
    // Dropping the last three bytes leaves the start of the record valid, so the read fails only
    // on reaching the end.
    Wire cut = written;
    cut.resize(cut.size() - 3);
    read.bTeamLists = true;
    net::BitStream cutIn = WireStream(cut);
    EXPECT_FALSE(read.read(cutIn));
    EXPECT_EQ(read.sEnvironment, "mp_storm");
}

// Records past a game's bounds are refused whole, saying why, before a
// single island is kept; at the bounds they read.
TEST(NetMissionSetup, RecordsPastTheGamesBoundsAreRefusedSayingWhy)
{
    using Setup = Net::NetMissionSetup;
    // A small valid setup. Each case changes it in one respect, so a refusal can be put down to
    // that change.
    const auto sane = [] {
        Setup setup;
        setup.sEnvironment = "mp_strait.xml";
        setup.navalTypes = {"elco"};
        return setup;
    };
    const Setup::Placed rock{"Rock", float3{1, 2, 3}, float3{0, 0, 1}};
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const std::string sLong(Setup::kMaxNameLength + 1, 'x');
    // A null pszWhy means the record must be read; otherwise it is a piece of text the given
    // reason has to contain.
    struct Case {
        const char* pszCase;
        std::function<void(Setup&)> change;
        const char* pszWhy;
    };
    const Case cases[] = {
        {"at every bound", [&](Setup& s) {
             // Fills all four lists to their limits at once, so the limits themselves are allowed
             // and also fit together in one record.
             s.navalTypes.assign(Setup::kMaxNavalTypes, "elco");
             s.islands.assign(Setup::kMaxIslands, rock);
             s.icebergs.assign(Setup::kMaxIcebergs, rock);
             s.players.assign(Setup::kMaxPlayers, {"Ann", 0, 1, 2});
         }, nullptr},
        {"255 islands", [&](Setup& s) { s.islands.assign(255, rock); }, "more islands or icebergs"},
        {"one iceberg too many", [&](Setup& s) { s.icebergs.assign(Setup::kMaxIcebergs + 1, rock); },
         "more islands or icebergs"},
        {"one type too many", [&](Setup& s) { s.navalTypes.assign(Setup::kMaxNavalTypes + 1, "elco"); },
         "more vessel types"},
        {"one player too many", [&](Setup& s) { s.players.assign(Setup::kMaxPlayers + 1, {"Ann", 0, 1, 2}); },
         "more players"},
        {"a long environment name", [&](Setup& s) { s.sEnvironment = sLong.c_str(); }, "environment name"},
        {"a long type name", [&](Setup& s) { s.navalTypes.push_back(sLong.c_str()); }, "vessel type name"},
        {"a long island name", [&](Setup& s) { s.islands = {{sLong.c_str(), float3{}, float3{0, 0, 1}}}; },
         "island or iceberg name"},
        {"a long player name", [&](Setup& s) { s.players = {{sLong.c_str(), 0, 0, 0}}; }, "player name"},
        {"an island at NaN", [&](Setup& s) { s.islands = {{"Rock", float3{fNaN, 0, 0}, float3{0, 0, 1}}}; },
         "not finite or out of range"},
        {"an iceberg 1e30 m away", [&](Setup& s) { s.icebergs = {{"Ice", float3{0, 0, 1e30f}, float3{0, 0, 1}}}; },
         "not finite or out of range"},
        {"an island facing infinity",
         [&](Setup& s) { s.islands = {{"Rock", float3{}, float3{std::numeric_limits<float>::infinity(), 0, 0}}}; },
         "not finite or out of range"},
        {"no vessel type", [&](Setup& s) { s.navalTypes.clear(); }, "no vessel type"},
    };
    for (const Case& c : cases) {
        Setup setup = sane();
        c.change(setup);
        net::BitStream out;
        setup.write(out);
        Setup read;
        // A marker value. The environment name stands near the start of the record, so finding
        // "before" after a late fault, such as a bad player name, shows that nothing is stored
        // until the whole record has passed.
        read.sEnvironment = "before";
        const char* pszWhy = nullptr;
        net::BitStream in = WireStream(WireOf(out));
        EXPECT_EQ(read.read(in, &pszWhy), c.pszWhy == nullptr) << c.pszCase;
        if (c.pszWhy) {
            // Stops the test on a null reason, as building a std::string from a null pointer is
            // undefined.
            ASSERT_NE(pszWhy, nullptr) << c.pszCase;
            EXPECT_NE(std::string(pszWhy).find(c.pszWhy), std::string::npos) << c.pszCase << ": " << pszWhy;
            EXPECT_EQ(read.sEnvironment, "before") << c.pszCase << ": the record is untouched";
            EXPECT_TRUE(read.islands.empty()) << c.pszCase;
        }
    }
}

// What a server may ask to show: finite times of up to an hour, places
// a little beyond the screen at most.
TEST(NetMessages, OnlyFiniteTimesAndPlacesWithinTheirBoundsAreShown)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // The limits count as inside: times of 0 and 3600, an x of -100 and a y of 200 pass, while
    // 3601 and 201 do not. NaN needs its own rows because every ordered comparison with it is
    // false, so a check that only looks for values too small or too large would let it through.
    const struct {
        float fTime, fX, fY;
        bool bShown;
    } cases[] = {
        {10.0f, 50.0f, 20.0f, true},     {0.0f, -100.0f, 200.0f, true}, {3600.0f, 0.0f, 0.0f, true},
        {fNaN, 50.0f, 20.0f, false},     {fInf, 50.0f, 20.0f, false},   {-1.0f, 50.0f, 20.0f, false},
        {3601.0f, 50.0f, 20.0f, false},  {10.0f, fNaN, 20.0f, false},   {10.0f, 50.0f, -fInf, false},
        {10.0f, 1.0e30f, 20.0f, false},  {10.0f, 50.0f, 201.0f, false},
    };
    for (const auto& c : cases) {
        Net::HudText text;
        text.fTime = c.fTime;
        text.fX = c.fX;
        text.fY = c.fY;
        EXPECT_EQ(Net::Msg::isShowable(text), c.bShown) << c.fTime << " s at " << c.fX << ", " << c.fY;
    }
}

} // namespace
