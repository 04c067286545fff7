// The free-for-all rules on their own: names, the option word, the clock
// sync, the rotation, the match end and the server's answers.
#include "NetGameFakes.h"

#include "GameDataFolder.h"
#include "config/GameOptions.h"
#include "edax/FieldKey.h"
#include "net/NetMissionSetup.h"
#include "net/NetNames.h"
#include "net/NetworkSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Net::CommonNetMode;
using Net::NetPlayer;

// A free-for-all mode whose outcome operations say what happened instead of
// touching vessels.
class RecordingMode final : public CommonNetMode {
public:
    using CommonNetMode::CommonNetMode;
    std::vector<std::string> killed;
    int nWon = 0;
    int nLost = 0;
    int nLimit = 0;
    void killPlayerNaval(NetPlayer& player) override { killed.emplace_back(player.sName.c_str()); }
    // Replaces the base's handling without calling it, so the end time is set here by hand. A
    // positive value is what a finished match has; the loopback test sees a negative one again
    // once the next mission has loaded.
    void onMatchWon() override
    {
        ++nWon;
        m_fMatchEndTime = 1.0f;
    }
    void onMatchLost() override { ++nLost; }
    void onRespawnLimitExceeded() override { ++nLimit; }
    // Lets a test place the start in the past instead of waiting for the clock. Zero stands for a
    // match that has not started.
    void setMatchStart(uint32_t nStart) { m_nMatchStart = nStart; }
};

// Every player gets port 1000, so the ip alone tells them apart, and a lookup must use the same
// port to find one.
NetPlayer Player(const char* pszName, uint32_t ip, int32_t nFrags = 0)
{
    NetPlayer player;
    player.sName = pszName;
    player.address = net::Address{ip, 1000};
    player.nFrags = nFrags;
    return player;
}

TEST(NetNames, OnlyPlainFileNamesPassFromThePeer)
{
    // The edges matter here: 64 characters pass and 65 do not, and a single dot inside a name
    // passes while two in a row or one at the end do not.
    const struct {
        std::string sName;
        bool bSafe;
    } cases[] = {
        {"Ocean.xml", true},
        {"elco", true},
        {"Big Rock_2-b.xml", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"", false},
        {"a'b", false},
        {"a\"b", false},
        {"a\nb", false},
        {"__import__('os').system('id')", false},
        {"x');__import__('os');('", false},
        {"../secret", false},
        {"a..b", false},
        {"Rock.", false},
        {"a.b", true},
        {"a/b", false},
        {"a\\b", false},
        {"a;b", false},
        {std::string("a\0b", 3), false},
    };
    // The length is handed over explicitly so that the zero byte in the last case reaches the
    // check. Built from the C string alone, that name would end at "a" and pass.
    for (const auto& c : cases)
        EXPECT_EQ(Net::isSafeWireName(StringA(c.sName.c_str(), uint32_t(c.sName.size()))), c.bSafe)
            << "'" << c.sName << "'";
}

TEST(NetNames, EnvironmentNamesAreLoweredTrimmedAndGetTheirExtension)
{
    EXPECT_EQ(Net::environmentFileName(" Ocean \n"), "ocean.xml");
    // The extension is recognised whatever its case, so it is lowered with the rest and not added
    // a second time.
    EXPECT_EQ(Net::environmentFileName("coast.XML"), "coast.xml");
    EXPECT_EQ(Net::environmentFileName("mp_strait.xml"), "mp_strait.xml");
}

TEST(NetProfileOptions, TheMatchWordReplacesThePlayersAndComesBackWithItsLevel)
{
    // In these rows the match word is built from the three switches alone: 3 is always there,
    // unlimited ammunition puts 4 in place of 8, unlimited torpedoes add 256 and realistic ones
    // 512. So 635 with both torpedo switches becomes 3 + 8 + 256 + 512 = 779, whatever the
    // player's own word was.
    const struct {
        uint32_t dwWord;
        uint32_t dwLevel;
        bool bAmmo, bTorpedoes, bRealistic;
        uint32_t dwMatchWord;
        uint32_t dwMatchLevel;
        uint32_t dwRemembered;
        uint32_t dwRestoredWord;
        uint32_t dwRestoredLevel;
    } cases[] = {
        // The normal preset: the match word happens to be that preset too.
        {11, 1, false, false, false, 11, 1, 11, 11, 1},
        {388, 0, true, false, false, 7, 0, 388, 388, 0},
        {635, 2, false, true, true, 779, 2, 635, 635, 2},
        {635, 2, true, true, false, 263, 2, 635, 635, 2},
        // A preset whose level was changed is not written back.
        {388, 2, false, false, false, 11, 1, 0, 11, 1},
        // Any other word comes back; the level stays as the match left it.
        {1234, 5, true, false, true, 519, 5, 1234, 1234, 5},
    };
    for (const auto& c : cases) {
        CGameOptions options;
        options.dwComplexity = c.dwWord;
        options.dwAiComplexity = c.dwLevel;
        Net::NetworkSettings settings;
        settings.infinityAmmo = c.bAmmo;
        settings.infinityTorpedos = c.bTorpedoes;
        settings.realisticTorpedos = c.bRealistic;
        Net::NetProfileOptions saved;
        saved.apply(options, settings);
        EXPECT_EQ(options.dwComplexity, c.dwMatchWord) << c.dwWord;
        EXPECT_EQ(options.dwAiComplexity, c.dwMatchLevel) << c.dwWord;
        EXPECT_EQ(saved.remembered(), c.dwRemembered) << c.dwWord;
        // A remembered word of zero means there is nothing to put back: restore returns false and
        // the match's values stay. That is how the row 388 with level 2 ends at 11 and 1.
        EXPECT_EQ(saved.restore(options), c.dwRemembered != 0) << c.dwWord;
        EXPECT_EQ(options.dwComplexity, c.dwRestoredWord) << c.dwWord;
        EXPECT_EQ(options.dwAiComplexity, c.dwRestoredLevel) << c.dwWord;
    }
}

TEST(NetGameTime, TheServersTimePlusTheDelayNeverLessEvenWhenTheClockWraps)
{
    // The delay is now minus stamp in milliseconds, taken in 32 bits. Across the wrap 0x100 -
    // 0xFFFFFF00 gives 0x200, or 512 ms, hence 10.512. With the stamp ahead, 1000 - 1500 would
    // come out as a huge unsigned number, so it has to be recognised and counted as zero.
    const struct {
        float fServer;
        uint32_t nStamp;
        uint32_t now;
        float fExpected;
    } cases[] = {
        {10.0f, 1000, 1500, 10.5f},
        {10.0f, 1500, 1500, 10.0f},
        // A stamp a little ahead of this clock: no delay.
        {10.0f, 1500, 1000, 10.0f},
        // The millisecond clock wrapped between stamp and now.
        {10.0f, 0xFFFFFF00u, 0x100u, 10.512f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Net::NetSystem::syncedGameTime(c.fServer, c.nStamp, c.now), c.fExpected, 1e-4f) << c.nStamp;
}

TEST(NetEnvironmentChecksum, TheTextsHashInFifteenBitsOrMinusOne)
{
    testsupport::GameDataFolder data;
    const std::string sText = "<root><fog>12</fog></root>";
    data.Write("ENVIRONMENTS/a.xml", sText);
    data.Write("ENVIRONMENTS/empty.xml", "");
    data.Write("ENVIRONMENTS/zero.xml", std::string("ab\0cd", 5));
    // Fifteen bits keep a real checksum within 0 to 32767, so it can never be mistaken for the -1
    // that stands for a missing or empty file.
    const int32_t nExpected = int32_t(APHash(sText.c_str(), uint32_t(sText.size())) & 0x7FFF);
    EXPECT_EQ(Net::NetSystem::environmentChecksum(data.DataPath("ENVIRONMENTS/a.xml")), nExpected);
    EXPECT_EQ(Net::NetSystem::environmentChecksum(data.DataPath("ENVIRONMENTS/empty.xml")), -1);
    EXPECT_EQ(Net::NetSystem::environmentChecksum(data.DataPath("ENVIRONMENTS/missing.xml")), -1);
    // The hash stops at the first zero byte: of the five bytes written only "ab" counts.
    EXPECT_EQ(Net::NetSystem::environmentChecksum(data.DataPath("ENVIRONMENTS/zero.xml")),
              int32_t(APHash("ab", 2) & 0x7FFF));
}

class CommonModeRules : public ::testing::Test {
protected:
    // The system comes before the mode because the mode is constructed with it; members are
    // destroyed in reverse order, so it also outlives the mode. No server is started, so the rules
    // run without a connection.
    Net::NetSystem system;
    RecordingMode mode{system};
};

TEST_F(CommonModeRules, SameNamesGetACounterAndLongNamesAreCutFirst)
{
    // The cases below run in order on this one list and build on each other. Once Bob has become
    // "Ann1", Cy asking for "Ann" finds both that and "Ann" taken and gets "Ann2". The 31 z's of
    // the fourth player are there to collide with the shortened long name.
    mode.players() = {Player("Ann", 1), Player("Bob", 2), Player("Cy", 3), Player(std::string(31, 'z').c_str(), 4)};
    const struct {
        std::string sName;
        uint32_t ip;
        std::string sExpected;
    } cases[] = {
        {"Ann", 2, "Ann1"},
        {"Ann", 3, "Ann2"},
        // Its own name again: nothing changes.
        {"Ann2", 3, "Ann2"},
        {"", 2, "Ann1"},
        // Cut to 31 characters, then made unique: the counter still fits.
        {std::string(255, 'z'), 1, std::string(31, 'z') + "1"},
    };
    for (const auto& c : cases) {
        // An empty name leaves the player's present one in place, which is why the fourth case
        // still expects "Ann1".
        mode.renamePlayer(c.sName.c_str(), net::Address{c.ip, 1000});
        EXPECT_EQ(std::string(mode.findPlayerByAddress(net::Address{c.ip, 1000})->sName.c_str()), c.sExpected);
    }
    // An unknown or unassigned address renames nobody.
    mode.renamePlayer("Eve", net::Address{9, 9});
    mode.renamePlayer("Eve", net::Address::Unassigned());
    EXPECT_EQ(mode.findPlayerByName("Eve"), nullptr);
}

// A client learns the others' names and scores from the mission record, but
// not their addresses: no lookup by an address finds one of them in its own
// place.
TEST_F(CommonModeRules, TheOthersReadFromTheMissionRecordAnswerToNoAddress)
{
    Net::NetMissionSetup setup;
    for (const char* pszName : {"Ann", "Bob"}) {
        Net::NetMissionSetup::Player player;
        player.sName = pszName;
        setup.players.push_back(player);
    }
    mode.readMissionState(setup);
    ASSERT_EQ(mode.players().size(), 2u);
    ASSERT_FALSE(system.isAuthority());
    // The loopback test finds a client's own record under the address {0, 0}, so another player
    // answering to it would be taken for the client himself.
    for (const net::Address& address : {net::Address{0, 0}, net::Address::Unassigned(), CommonNetMode::kLocalPlaceholder})
        EXPECT_EQ(mode.findPlayerByAddress(address), nullptr) << address.ToString(true);
    EXPECT_EQ(mode.getLocalPlayer(), nullptr) << "neither is this client's own";
}

// The mission record lists the players a newcomer will meet: everybody but
// himself, whose record his own copy makes.
TEST_F(CommonModeRules, TheMissionRecordListsEveryPlayerButTheReceiver)
{
    mode.players() = {Player("Ann", 1), Player("Bob", 2), Player("Cy", 3)};
    Net::NetMissionSetup setup;
    // The receiver is recognised by his address; the others keep their order.
    mode.writeMissionState(setup, net::Address{2, 1000});
    ASSERT_EQ(setup.players.size(), 2u);
    EXPECT_EQ(setup.players[0].sName, "Ann");
    EXPECT_EQ(setup.players[1].sName, "Cy");
}

TEST_F(CommonModeRules, AddingAPlayerTwiceFailsAndEverybodysScoresAreResent)
{
    int nChanged = 0;
    mode.signalPlayersChanged.connect([&] { ++nChanged; });
    EXPECT_TRUE(mode.addPlayer(net::Address{0x0100007F, 5000}));
    EXPECT_TRUE(mode.addPlayer(net::Address{0x0200007F, 5000}));
    EXPECT_FALSE(mode.addPlayer(net::Address{0x0100007F, 5000}));
    ASSERT_EQ(mode.players().size(), 2u);
    // A new player is named after his address without the port. The first octet lies in the lowest
    // byte, so 0x0100007F reads 127.0.0.1.
    EXPECT_EQ(mode.players()[0].sName, "127.0.0.1");
    EXPECT_TRUE(mode.players()[0].bDead);
    // Both scores are marked for every player, also the one who was there before the last arrival.
    for (const NetPlayer& player : mode.players())
        EXPECT_EQ(player.dwFlags, uint32_t(NetPlayer::kFragsChanged | NetPlayer::kDeathsChanged));
    EXPECT_EQ(mode.changeBits(), CommonNetMode::kChangeMatchClock | CommonNetMode::kChangeLatencyList);
    // Two signals for three calls: the refused repeat tells nobody.
    EXPECT_EQ(nChanged, 2);
}

TEST_F(CommonModeRules, TheRotationSkipsRepeatsAndWrapsAfterTheLast)
{
    // An entry is refused if its name or its id is already listed, if the name is empty or if the
    // id is negative. So "network/c" fails with id 2, which "network/b" holds, and gets in later
    // with id 5: a refusal leaves nothing behind.
    mode.addMissionToRotation("network/a", 1);
    mode.addMissionToRotation("network/b", 2);
    mode.addMissionToRotation("network/a", 3);
    mode.addMissionToRotation("network/c", 2);
    mode.addMissionToRotation("", 4);
    mode.addMissionToRotation("network/d", -1);
    mode.addMissionToRotation("network/c", 5);
    ASSERT_EQ(mode.rotation().size(), 3u);
    const struct {
        const char* pszCurrent;
        const char* pszNext;
    } cases[] = {{"network/a", "network/b"}, {"network/b", "network/c"}, {"network/c", "network/a"},
                 {"network/x", nullptr}, {"NETWORK/A", nullptr}};
    for (const auto& c : cases) {
        // A current mission that is not in the list has no successor; the search does not fall
        // back to the first entry. Names are compared with their case, so "NETWORK/A" is not
        // found.
        const Net::NetMissionEntry* pNext = mode.nextInRotation(c.pszCurrent);
        if (!c.pszNext)
            EXPECT_EQ(pNext, nullptr) << c.pszCurrent;
        else
            EXPECT_EQ(pNext ? std::string(pNext->sName.c_str()) : "", c.pszNext) << c.pszCurrent;
    }
    mode.clearRotation();
    EXPECT_EQ(mode.nextInRotation("network/a"), nullptr);
}

TEST_F(CommonModeRules, TheMatchEndsByTimeOrFragsAndTheFirstOfTheBestWins)
{
    // The time limit is reached at exactly the full minutes, 60000 ms for one. It needs a started
    // match, while the frag limit ends even one that has not started. The running case stays a
    // second short of its limit so that the test's own run time cannot push it over.
    const struct {
        const char* pszCase;
        int32_t nMinutes;
        int32_t nMaxFrags;
        // How long ago the match started; -1 not started.
        int64_t nAgo;
        std::vector<int32_t> frags;
        bool bOver;
        size_t nWinner;
    } cases[] = {
        {"running", 1, 10, 59000, {1, 2}, false, 0},
        {"time up", 1, 10, 60000, {1, 2}, true, 1},
        {"not started", 1, 3, -1, {1, 2}, false, 0},
        {"frags reached", 120, 3, 1000, {1, 3, 2}, true, 1},
        {"frags before the start", 120, 3, -1, {3}, true, 0},
        {"tie", 120, 5, 1000, {2, 5, 5}, true, 1},
        {"all zero at the time", 1, 999, 60000, {0, 0, 0}, true, 0},
    };
    for (const auto& c : cases) {
        // A fresh mode for each case, so that no players, start or end time carry over from the
        // one before.
        RecordingMode match(system);
        match.settings().missionTime = c.nMinutes;
        match.settings().maxFrags = c.nMaxFrags;
        match.setMatchStart(c.nAgo < 0 ? 0 : net::GetTime() - uint32_t(c.nAgo));
        for (size_t i = 0; i < c.frags.size(); ++i)
            match.players().push_back(Player("P", uint32_t(i + 1), c.frags[i]));
        EXPECT_EQ(match.checkMatchOver(), c.bOver) << c.pszCase;
        // There is a leader even while the match still runs. The value is an index into the
        // players, and the first of equals is taken: frags of 2, 5, 5 give 1.
        ASSERT_EQ(match.getWinners().size(), 1u);
        if (c.bOver)
            EXPECT_EQ(match.getWinners()[0], c.nWinner) << c.pszCase;
    }
    RecordingMode empty(system);
    // Without players the list is empty, so a caller has to check before taking its first entry.
    EXPECT_TRUE(empty.getWinners().empty());
}

TEST_F(CommonModeRules, KillsCountForTheKillerAndAgainstASelfKiller)
{
    mode.players() = {Player("A", 1), Player("B", 2)};
    NetPlayer& a = mode.players()[0];
    NetPlayer& b = mode.players()[1];
    // The dead player comes first, the killer second. This call gives A a frag and B a death; the
    // next, with A as both, takes the frag back and adds a death to A. Hence A ends at 0 frags and
    // 1 death.
    EXPECT_TRUE(mode.scoreKill(b, a));
    EXPECT_TRUE(mode.scoreKill(a, a));
    // A death without a known attacker scores nothing.
    mode.onPlayerKilled(b);
    EXPECT_EQ(a.nFrags, 0);
    EXPECT_EQ(a.nDeaths, 1);
    EXPECT_EQ(b.nFrags, 0);
    EXPECT_EQ(b.nDeaths, 1);
    EXPECT_TRUE(mode.isPlayerChanged(a));
    // Only the score that really changed is marked, so B, who never gained or lost a frag, carries
    // the deaths flag alone.
    EXPECT_EQ(b.dwFlags, uint32_t(NetPlayer::kDeathsChanged));
}

TEST_F(CommonModeRules, SettingsFillTheSessionsTypesOnceAndTheAdvertisedRules)
{
    // Before the server starts: the hosting page applies them first.
    const std::vector<StringA> names{"elco", "Submarine"};
    Net::NetNavalTypeChoice choice;
    choice.pNames = &names;
    Net::NetworkSettings settings;
    settings.navalTypes = &choice;
    settings.serverName = "Strait";
    settings.maxFrags = 20;
    settings.infinityAmmo = true;
    mode.setSettings(settings);
    // The choice and the names it points to belong to the caller. The mode copies the types into
    // the system and drops the pointer, so the kept settings do not refer to something that may be
    // gone.
    EXPECT_EQ(mode.settings().navalTypes, nullptr);
    EXPECT_EQ(system.getNavalTypeCount(), 2);
    // Types are found whatever the case of the asked name.
    EXPECT_EQ(system.getNavalTypeIndex("SUBMARINE"), 1);
    EXPECT_EQ(mode.rules().sServerName, "Strait");
    EXPECT_EQ(mode.rules().nMaxFrags, 20u);
    EXPECT_TRUE(mode.rules().dwFlags & Net::NetServerInfo::kInfiniteAmmo);
    EXPECT_EQ(mode.getNavalTypeIndices(true), (std::vector<int32_t>{0, 1}));

    Net::NetServerInfo found;
    found.nMaxFrags = 7;
    found.nMissionMinutes = 30;
    found.dwFlags = Net::NetServerInfo::kFriendlyFire | Net::NetServerInfo::kRealisticTorpedoes;
    // The other direction, from a found server's advertised rules to the settings. The flag word
    // replaces the switches as a whole: unlimited ammunition was turned on above and goes off
    // again because its flag is absent here.
    mode.setSettingsFromServerInfo(found);
    EXPECT_EQ(mode.settings().maxFrags, 7);
    EXPECT_EQ(mode.settings().missionTime, 30);
    EXPECT_TRUE(mode.settings().friendlyFire);
    EXPECT_TRUE(mode.settings().realisticTorpedos);
    EXPECT_FALSE(mode.settings().infinityAmmo);
}

} // namespace
