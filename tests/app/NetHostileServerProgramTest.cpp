// The real program joins a server of the test's own on loopback, again and
// again from its network page, and that server lies: numbers no game sends
// (not finite, huge, negative), a mission record of 255 islands and 255
// icebergs, too many vessel types, a record cut short, a packet longer than
// any message, and a server that vanishes while the client loads its
// mission. The client refuses each, logs each kind once, tells the player
// (the game's notice, logged as it is given) and is back on the network
// page; it never crashes under the sanitizers, and its memory stays near
// what a normal join takes. Three launches, each well within a test's time.
#include "NetCopyFixture.h"

#include "../net/HostileServer.h"
#include "net/NetMessages.h"
#include "net/NetMissionSetup.h"
#include "net/NetObjectsCreator.h"
#include "platform/net/MessageIds.h"
#include "platform/net/StringCompressor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using programtest::NetCopy;

// At each move of the pointer over the network page: the favourites shown
// (the server is asked at the loopback address), a notice shown to the
// player logged and put away, and, when the file named by the environment
// is there and the server's row has come, the row joined (the file taken).
const char* const kHostileJoinScript = R"(

import os

JOIN_FLAG = os.environ.get('NETRUN_JOIN_FLAG', '')
hostile = {'favorite': False}


def hostileOnServers():
    page.ftLAN.setDown(False)
    page.ftFavorites.setDown(True)


def hostileAtMove(*point):
    if page.errBCont.visible():
        print('netpage: notice %s' % page.errBLbl.getText(), flush=True)
        page.errBCont.hide()
    if not hostile['favorite']:
        hostile['favorite'] = True
        hostileOnServers()
        page.favEdit.setText('127.0.0.1')
        page.favAddBt.signalClick.emit()
        print('netpage: favourite added', flush=True)
        return
    if not os.path.exists(JOIN_FLAG):
        return
    if page.slTableCont.getRowCount() != 1 or page.slSiLeftCont.getNumChilds() == 0:
        return
    os.remove(JOIN_FLAG)
    page.slTableCont.selectRow(0)
    page.slConnectBt.signalClick.emit()
    print('netjoin: connecting', flush=True)


page.mainTab.getTabButton(1).signalClick.connect(hostileOnServers)
page.root.signalMouseMove.connect(hostileAtMove)
)";

constexpr const char* kLeftBroken = "The server's game is left: ";
// The notices as the game gives them to the player (its log line; the page
// shows them when it opens again).
std::string GameNotice(const char* pszText)
{
    return std::string("\"") + pszText + "\" (GAMERELEASE\\NetworkWiring:";
}
const std::string kBrokenNotice = GameNotice("The server sends broken messages");
const std::string kLostNotice = GameNotice("Connection lost");
const std::string kClosedNotice = GameNotice("Server disconnected");
constexpr const char* kLoaded = "NET mission loaded";
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<uint8_t> Bytes(const net::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

Net::NetMissionSetup SaneRecord()
{
    Net::NetMissionSetup setup;
    setup.dwEnvironmentCheck = 1234;
    setup.sEnvironment = "mp_strait.xml";
    setup.navalTypes = {"elco"};
    setup.islands = {{"Rock", float3{0.0f, 0.0f, 400.0f}, float3{0.0f, 0.0f, 1.0f}}};
    return setup;
}

std::vector<uint8_t> Record(const Net::NetMissionSetup& setup)
{
    net::BitStream stream;
    setup.write(stream);
    return Bytes(stream);
}

std::vector<uint8_t> GameTime(float fSeconds)
{
    net::BitStream stream;
    Net::Msg::writeTimeAnswer(stream, net::GetTime(), fSeconds);
    return Bytes(stream);
}

std::vector<uint8_t> HudText(float fTime, float fX)
{
    Net::HudText text;
    text.sText = "Ahoy";
    text.fTime = fTime;
    text.fX = fX;
    net::BitStream stream;
    Net::Msg::writeHudText(stream, text);
    return Bytes(stream);
}

std::vector<uint8_t> MatchClock(uint32_t nElapsed)
{
    net::BitStream stream;
    Net::Msg::writeMatchClock(stream, net::GetTime(), nElapsed);
    return Bytes(stream);
}

// A vessel's construction as the replica manager carries it, placed at a
// point no vessel can be.
std::vector<uint8_t> VesselAt(float fCoordinate)
{
    net::BitStream stream;
    stream.Write(uint8_t(net::kIdTimestamp));
    stream.Write(net::GetTime());
    stream.Write(uint8_t(net::kIdReplicaConstruction));
    stream.Write(net::NetworkId(77));
    stream.Write(uint8_t(Net::NetObjectsCreator::kNaval));
    net::StringCompressor::EncodeString("elco", 255, stream);
    for (int i = 0; i < 12; ++i)
        stream.Write(fCoordinate);
    return Bytes(stream);
}

// The program's peak and present memory (kB), from its status.
struct Memory {
    long nPeakKb = 0;
    long nNowKb = 0;
};

Memory MemoryOf(pid_t pid)
{
    Memory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string sLine; std::getline(status, sLine);) {
        if (sLine.rfind("VmHWM:", 0) == 0)
            memory.nPeakKb = std::stol(sLine.substr(6));
        else if (sLine.rfind("VmRSS:", 0) == 0)
            memory.nNowKb = std::stol(sLine.substr(6));
    }
    return memory;
}

class NetHostileServerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_port = nettest::FreePort();
        ASSERT_NE(m_port, 0);
        m_pServer = std::make_unique<nettest::HostileServer>(m_port);
        ASSERT_TRUE(m_pServer->ok());
        m_pCopy = std::make_unique<NetCopy>(kHostileJoinScript, "", "",
                                            "\t<net_port val=\"" + std::to_string(m_port) + "\"/>\n");
        m_pCopy->player.AddEnv("NETRUN_JOIN_FLAG='" + (m_flags.path() / "join").string() + "'");
        // Freed memory the address checker holds back would count as the
        // program's: it is kept small, so that the figures are the game's.
        const char* pszAsan = std::getenv("ASAN_OPTIONS");
        m_pCopy->player.AddEnv(std::string("ASAN_OPTIONS='") + (pszAsan ? pszAsan : "") +
                               ":quarantine_size_mb=16:thread_local_quarantine_size_kb=256'");
        ASSERT_NO_FATAL_FAILURE(m_pCopy->Start());
        // Well within the time a test may take, start-up included.
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
        m_pCopy->ClickNetworkButton();
        ASSERT_TRUE(Move([&] { return programtest::HasLogged(m_pCopy->player, "netpage: favourite added"); }))
            << "the network page";
    }

    // Moves the pointer, serving the hostile side, until the condition holds.
    template <class Condition>
    bool Move(Condition condition)
    {
        return m_pCopy->MoveUntil([&] {
            m_pServer->service();
            return condition();
        }, m_deadline);
    }
    // Asks the page to join and waits for the client past its handshake; the
    // page is asked again while the server's row has not come.
    bool Join()
    {
        for (int nTry = 0; nTry < 10; ++nTry) {
            m_flags.write("join", "go");
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            if (Move([&] { return m_pServer->hasClient() || std::chrono::steady_clock::now() > until; }) &&
                m_pServer->hasClient())
                return true;
        }
        return false;
    }
    size_t Count(const std::string& text) const { return programtest::CountInLog(m_pCopy->player.Log(), text); }
    // Waits for the count of a text to pass what it was.
    bool MoveUntilMore(const std::string& text, size_t nBefore)
    {
        return Move([&] { return Count(text) > nBefore; });
    }

    uint16_t m_port = 0;
    testsupport::TempDir m_flags;
    std::unique_ptr<nettest::HostileServer> m_pServer;
    std::unique_ptr<NetCopy> m_pCopy;
    std::chrono::steady_clock::time_point m_deadline;
};

// Ends the copy and checks it ended cleanly, with nothing undefined done.
void ExpectCleanEnd(programtest::NetCopy& copy)
{
    EXPECT_EQ(copy.copy->End(), 0);
    const std::string log = copy.player.Log();
    EXPECT_NE(log.find(programtest::kDestroyedBanner), std::string::npos) << "a clean end";
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << "nothing undefined happened";
}

TEST_F(NetHostileServerProgram, MissionRecordsPastTheGamesBoundsAreRefusedBeforeAnythingIsBuilt)
{
    // A normal join first: the mission is built, the memory it takes noted;
    // the server then closes and the player is told.
    ASSERT_TRUE(Join()) << "the first join";
    ASSERT_TRUE(m_pServer->send(Record(SaneRecord())));
    ASSERT_TRUE(MoveUntilMore(kLoaded, 0)) << "the normal join's mission";
    const Memory normal = MemoryOf(m_pCopy->copy->Pid());
    m_pServer->close();
    ASSERT_TRUE(MoveUntilMore(kClosedNotice, 0)) << "the player told the server closed";
    // The closed game goes back to the main menu: the player opens the
    // network page again, as after each refused record below.
    m_pCopy->ClickNetworkButton();

    Net::NetMissionSetup islands = SaneRecord();
    islands.islands.assign(255, islands.islands[0]);
    islands.icebergs.assign(255, Net::NetMissionSetup::Placed{"Iceberg", float3{}, float3{0.0f, 0.0f, 1.0f}});
    Net::NetMissionSetup types = SaneRecord();
    types.navalTypes.assign(200, "elco");
    Net::NetMissionSetup nowhere = SaneRecord();
    nowhere.islands[0].vcPosition = float3{kNaN, 0.0f, 1.0e30f};
    Net::NetMissionSetup longNames = SaneRecord();
    longNames.players.push_back({StringA(std::string(200, 'x').c_str()), 0, 1, 2});
    std::vector<uint8_t> cut = Record(SaneRecord());
    cut.resize(cut.size() - 7);
    const struct {
        const char* pszCase;
        std::vector<uint8_t> record;
        const char* pszWhy;
    } records[] = {
        {"255 islands and 255 icebergs", Record(islands), "more islands or icebergs than a game has"},
        {"200 vessel types", Record(types), "more vessel types than a game has"},
        {"an island at no place", Record(nowhere), "an island or iceberg place that is not finite"},
        {"a player's name of 200 characters", Record(longNames), "a player name past its bound"},
        {"a record cut short", cut, "it is cut short"},
    };
    for (const auto& c : records) {
        const size_t nNotices = Count(kBrokenNotice);
        ASSERT_TRUE(Join()) << c.pszCase;
        ASSERT_TRUE(m_pServer->send(c.record)) << c.pszCase;
        EXPECT_TRUE(MoveUntilMore(kBrokenNotice, nNotices)) << c.pszCase << ": the player is told";
        EXPECT_EQ(Count(std::string("The server's mission record is refused: ") + c.pszWhy), 1u) << c.pszCase;
        EXPECT_EQ(Count(kLoaded), 1u) << c.pszCase << ": nothing was built";
        EXPECT_TRUE(Move([&] { return !m_pServer->hasClient(); })) << c.pszCase << ": the client left";
        const Memory now = MemoryOf(m_pCopy->copy->Pid());
        EXPECT_LE(now.nPeakKb, normal.nPeakKb + 50 * 1024)
            << c.pszCase << ": peak " << now.nPeakKb << " kB, a normal join's " << normal.nPeakKb << " kB";
        // The game left goes back to the main menu, as the closed one did.
        m_pCopy->ClickNetworkButton();
    }
    ExpectCleanEnd(*m_pCopy);
}

TEST_F(NetHostileServerProgram, NumbersNoGameSendsAreRefusedEachKindLoggedOnceAndTheServerIsLeft)
{
    ASSERT_TRUE(Join()) << "the join";
    ASSERT_TRUE(m_pServer->send(Record(SaneRecord())));
    ASSERT_TRUE(MoveUntilMore(kLoaded, 0)) << "the mission";
    const struct {
        const char* pszCase;
        std::vector<uint8_t> message;
        const char* pszKind;
    } values[] = {
        {"a game time of NaN", GameTime(kNaN), "a game time that is not finite or out of range"},
        {"an infinite game time", GameTime(kInf), "a game time that is not finite or out of range"},
        {"a game time of 1e30 s", GameTime(1.0e30f), "a game time that is not finite or out of range"},
        {"a game time before the start", GameTime(-5.0f), "a game time that is not finite or out of range"},
        {"a text shown for NaN seconds", HudText(kNaN, 50.0f), "a text shown for a time or at a place"},
        {"a text shown 1e30 % across", HudText(10.0f, 1.0e30f), "a text shown for a time or at a place"},
        {"a match clock of 49 days", MatchClock(0xFFFFFFFFu), "a match clock past any match's length"},
        {"a vessel at NaN", VesselAt(kNaN), "a vessel placed where no vessel can be"},
        {"a vessel 1e30 m away", VesselAt(1.0e30f), "a vessel placed where no vessel can be"},
    };
    for (const auto& c : values)
        for (int i = 0; i < 2; ++i)
            m_pServer->send(c.message);
    EXPECT_TRUE(MoveUntilMore(kBrokenNotice, 0)) << "the player is told";
    EXPECT_EQ(Count(kLeftBroken + std::string("it keeps sending messages no game sends")), 1u);
    for (const auto& c : values)
        EXPECT_EQ(Count(c.pszKind), 1u) << c.pszCase << ": its kind is logged once";
    EXPECT_TRUE(Move([&] { return !m_pServer->hasClient(); })) << "the client left the broken server";
    ExpectCleanEnd(*m_pCopy);
}

TEST_F(NetHostileServerProgram, APacketPastAnyMessageIsDroppedAndAServerVanishingMidLoadIsLeft)
{
    // A packet longer than any message never reaches the game; then the
    // server vanishes while the client builds its mission.
    ASSERT_TRUE(Join()) << "the join";
    std::vector<uint8_t> huge(net::Host::kMaxPacketBytes + 1024, 0);
    huge[0] = Net::kMsgMission;
    // Each goes out in datagrams of its own: a refused piece takes the rest
    // of its datagram with it.
    ASSERT_TRUE(m_pServer->send(huge, false));
    m_pServer->service();
    ASSERT_TRUE(m_pServer->send(Record(SaneRecord())));
    for (int i = 0; i < 20; ++i) {
        m_pServer->service();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pServer->vanish();
    EXPECT_TRUE(MoveUntilMore(kLostNotice, 0)) << "the player is told the server is gone";
    EXPECT_EQ(Count(kLoaded), 1u) << "the mission sent before the server vanished was built";
    EXPECT_EQ(Count(kBrokenNotice), 0u) << "the long packet never reached the game";
    ExpectCleanEnd(*m_pCopy);
}

} // namespace
