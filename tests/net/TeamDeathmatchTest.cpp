// Two sides: who sails on which, what a team kill costs, a side change, the
// winners, the lists of the mission record and the grouped table.
#include "LoopbackPort.h"
#include "NetGameFakes.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "net/NetMissionSetup.h"
#include "net/TeamDeathmatch.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "platform/os/Random.h"
#include "view/CCubeReflectCamera.h"
#include "view/CMainCamera.h"
#include "view/CReflectCamera.h"
#include "world/CRootObject.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Net::NetPlayer;
using Net::TeamDeathmatch;

// Runs a TeamDeathmatch mode on a started server system and calls its methods directly; no client
// connects. A fixture builds the scene and the mode, the tests put players with a vessel each
// straight into the mode's list, and the results are read back from the players, the table, the
// mission record and the name labels. What the mode shows on screen ends up in a recorded match
// that the tests inspect. The mode factory, the current frame and the physics instance are shared
// by the whole process, so the fixtures put them back after each test.
class TeamScene final : public CRootObject {
public:
    void attachNow(CAbstract3DObject* pChild) { AttachChildNow(pChild); }
};

// Base of the server-side tests. It keeps the type lists and the recorded display as members,
// because the mode is given pointers or references to them that must stay good for a whole test.
class TeamGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory ignores the kind it is asked for and builds the team game for any number.
        // mode() relies on that for its unchecked cast.
        Net::NetGameMode::setFactory([](int, Net::NetSystem& system) -> std::unique_ptr<Net::NetGameMode> {
            return std::make_unique<TeamDeathmatch>(system);
        });
        server.setPort(nettest::FreePort());
        server.createGameMode(1);
        server.startServer(16, false);
        ASSERT_TRUE(server.isAuthority());
        mode().setDisplay(std::make_unique<nettest::RecordingDisplay>(shown));
        pRoot = new TeamScene();
        WorldServices::Get().MakeCurrent(*pRoot);
        CurrentFrame().fRealTime = 100.0f;
    }
    // The mode stops while the scene it plays in still exists; only then is the root released and
    // the frame unbound. The factory is cleared last, so that the next test does not inherit this
    // one.
    void TearDown() override
    {
        mode().stop();
        pRoot->Release();
        CurrentFrame().Unbind();
        Net::NetGameMode::setFactory(nullptr);
    }
    TeamDeathmatch& mode() { return *static_cast<TeamDeathmatch*>(server.getGameMode()); }
    // Players against bots: the bots sail the third type, players the first two.
    void PlayersAgainstBots()
    {
        // The choice holds bare pointers to the fixture's arrays, and the settings hold one to the
        // choice. Only the settings object is local, so nothing it points to dies when this method
        // returns.
        choice.pNames = &names;
        choice.pBotIndices = bots;
        choice.nBotCount = 1;
        choice.pPlayerIndices = players;
        choice.nPlayerCount = 2;
        Net::NetworkSettings settings;
        settings.navalTypes = &choice;
        mode().setSettings(settings);
    }
    CNavalObject* Vessel()
    {
        CNavalObject* pNaval = nettest::FloatingVessel();
        pRoot->attachNow(pNaval);
        return pNaval;
    }
    // Returns a reference into the mode's own list. A later push_back may move the list, so a test
    // that keeps several of these references reserves room first. Side 0 is refused by setSide,
    // which leaves the player without a side.
    NetPlayer& Add(const char* pszName, const net::Address& address, uint32_t nSide)
    {
        NetPlayer player;
        player.sName = pszName;
        player.address = address;
        player.pNaval = Vessel();
        player.bDead = false;
        TeamDeathmatch::setSide(player, nSide);
        mode().players().push_back(player);
        return mode().players().back();
    }
    // Gives an empty text both for a missing cell and for one whose first child is not a label, so
    // a wrong table layout shows up as a text mismatch and not as a crash.
    static std::string CellText(Gui::TableBox& table, uint32_t nRow, uint32_t nColumn)
    {
        Gui::GenericContainer* pCell = table.getEntryCont(nRow, nColumn);
        auto* pLabel = pCell ? dynamic_cast<Gui::Label*>(pCell->getChild(0)) : nullptr;
        return pLabel ? pLabel->getText().c_str() : "";
    }

    const std::vector<StringA> names{"elco", "Submarine", "Destroyer"};
    const int32_t bots[1] = {2};
    const int32_t players[2] = {0, 1};
    Net::NetNavalTypeChoice choice;
    Net::NetSystem server;
    nettest::ShownMatch shown;
    TeamScene* pRoot = nullptr;
};

// Needs no server: the side is read from and written to the flags alone. The bits 16, 32 and 64
// are the sides; any other bit belongs to something else and must survive a side change.
TEST(TeamSides, OneSideAtATimeAndSideBitsAloneAreNoChange)
{
    // With two side bits set the lower one counts: 48 is 16 | 32 and reads as 16, 96 is 32 | 64
    // and reads as 32. Both are reported as changed, as is any flag besides the sides, such as 2
    // or 4.
    const struct {
        uint32_t dwFlags;
        uint32_t nSide;
        bool bChanged;
    } cases[] = {{0, 0, false},   {16, 16, false}, {32, 32, false}, {64, 64, false},
                 {48, 16, true},  {96, 32, true},  {16 | 2, 16, true}, {4, 0, true}};
    Net::NetSystem system;
    TeamDeathmatch mode(system);
    for (const auto& c : cases) {
        NetPlayer player;
        player.dwFlags = c.dwFlags;
        EXPECT_EQ(TeamDeathmatch::getSide(player), c.nSide) << c.dwFlags;
        EXPECT_EQ(mode.isPlayerChanged(player), c.bChanged) << c.dwFlags;
    }
    NetPlayer player;
    player.dwFlags = 2 | 16;
    // setSide takes exactly one side bit. Nothing, a foreign bit (8, 128) and two sides at once
    // (48) all leave the flags at 18.
    for (uint32_t nRefused : {0u, 8u, 48u, 128u})
        TeamDeathmatch::setSide(player, nRefused);
    EXPECT_EQ(player.dwFlags, 2u | 16u);
    // The old side is replaced, not added to: 2 | 16 becomes 2 | 64, and the 2 stays.
    TeamDeathmatch::setSide(player, 64);
    EXPECT_EQ(player.dwFlags, 2u | 64u);
    EXPECT_EQ(mode.getModeKind(), 1);
}

TEST_F(TeamGame, PlayersSailTheFirstSideAndBotsTheSecondWithABotTypeOnly)
{
    PlayersAgainstBots();
    // Setting the two type lists is what turns the mode from kind 1 to kind 2.
    EXPECT_EQ(mode().getModeKind(), 2);
    EXPECT_EQ(mode().getNavalTypeIndices(TeamDeathmatch::kSecondSide), (std::vector<int32_t>{2}));
    EXPECT_EQ(mode().getNavalTypeIndices(TeamDeathmatch::kFirstSide), (std::vector<int32_t>{0, 1}));
    mode().players().reserve(4);
    NetPlayer& own = Add("Host", Net::CommonNetMode::kLocalPlaceholder, 0);
    NetPlayer& bot = Add("Bot1", net::Address::Unassigned(), 0);
    // "elco" is index 0, which is not in the bots' list {2}, so the spawn has to swap it for
    // names[2]. With a single bot type the random pick below has one possible answer too.
    bot.sNavalType = "elco";
    mode().spawnLocalNaval(own.pNaval);
    mode().spawnBotNaval(bot.pNaval);
    EXPECT_EQ(TeamDeathmatch::getSide(own), TeamDeathmatch::kFirstSide);
    EXPECT_EQ(TeamDeathmatch::getSide(bot), TeamDeathmatch::kSecondSide);
    EXPECT_EQ(bot.sNavalType, "Destroyer");
    EXPECT_EQ(mode().getRandomNavalType(true), "Destroyer");
    EXPECT_TRUE(mode().areEnemies(own.pNaval, bot.pNaval));
    EXPECT_FALSE(mode().areEnemies(own.pNaval, own.pNaval));
    // A missing vessel counts as an enemy.
    EXPECT_TRUE(mode().areEnemies(own.pNaval, nullptr));
}

TEST_F(TeamGame, TheFirstSpawnDrawsTheSideFromTheGeneratorsParity)
{
    for (uint32_t nSeed : {1u, 2u, 3u, 4u}) {
        // Each seed needs a player without a side, since a side once drawn is kept. Only one
        // player is in the list at a time, so his reference stays good without a reserve.
        mode().players().clear();
        NetPlayer& own = Add("Host", Net::CommonNetMode::kLocalPlaceholder, 0);
        // The test draws the number first and then seeds again, so the spawn meets the same draw.
        // This holds only as long as the side is the first thing the spawn takes from the
        // generator: odd gives 32, even gives 16.
        os::Random::Seed(nSeed);
        const int nDraw = os::Random::Next();
        os::Random::Seed(nSeed);
        mode().spawnLocalNaval(own.pNaval);
        EXPECT_EQ(TeamDeathmatch::getSide(own), nDraw % 2 ? 32u : 16u) << nSeed;
        // Kept at the next spawn.
        const uint32_t nSide = TeamDeathmatch::getSide(own);
        mode().spawnLocalNaval(own.pNaval);
        EXPECT_EQ(TeamDeathmatch::getSide(own), nSide);
    }
}

TEST_F(TeamGame, ATeamKillCostsAFragAndTellsTheKillerOfHisMate)
{
    mode().players().reserve(4);
    NetPlayer& own = Add("Host", Net::CommonNetMode::kLocalPlaceholder, 16);
    NetPlayer& mate = Add("Mate", net::Address::Unassigned(), 16);
    NetPlayer& foe = Add("Foe", net::Address::Unassigned(), 32);
    // The killer is found through the victim's last attacker, so it is set before each report of a
    // kill.
    mate.pNaval->SetLastAttacker(own.pNaval);
    mode().onPlayerKilled(mate);
    EXPECT_EQ(own.nFrags, -1);
    EXPECT_EQ(mate.nDeaths, 1);
    EXPECT_EQ(shown.lastHint(), "You kill TEAMMATE 'Mate'!");
    EXPECT_NE(std::find(shown.lines.begin(), shown.lines.end(), "Host sank Mate!"), shown.lines.end());

    // An enemy's sinking adds one, which brings the host from -1 back to 0; sinking himself then
    // takes him to -1 again.
    foe.pNaval->SetLastAttacker(own.pNaval);
    mode().onPlayerKilled(foe);
    EXPECT_EQ(own.nFrags, 0);
    EXPECT_EQ(shown.lastHint(), "You sank 'Foe'!");

    // The count is taken before the host sinks himself, to show that this costs a frag but brings
    // up no hint.
    const size_t nHints = shown.hints.size();
    own.pNaval->SetLastAttacker(own.pNaval);
    mode().onPlayerKilled(own);
    EXPECT_EQ(own.nFrags, -1);
    EXPECT_EQ(shown.hints.size(), nHints);
    // Sinking oneself counts as a kill scored; only a mate's sinking is a team kill.
    EXPECT_TRUE(mode().scoreKill(own, own));
    EXPECT_FALSE(mode().scoreKill(mate, own));
}

TEST_F(TeamGame, ChangingSideAliveCostsTheVesselButNoScoreAndTheSameSideNothing)
{
    NetPlayer& own = Add("Host", Net::CommonNetMode::kLocalPlaceholder, 16);
    own.nFrags = 3;
    // Choosing the side he already has must return before the vessel is touched.
    mode().chooseSide(16);
    EXPECT_FALSE(own.bDead);
    mode().chooseSide(32);
    EXPECT_EQ(TeamDeathmatch::getSide(own), 32u);
    EXPECT_TRUE(own.bDead);
    EXPECT_TRUE(own.pNaval->IsDead());
    // The vessel is lost outside the usual scoring: the 3 frags stay and no death is counted.
    EXPECT_EQ(own.nFrags, 3);
    EXPECT_EQ(own.nDeaths, 0);
}

TEST_F(TeamGame, TheBestPlayersSideWinsWhileTheTableHeadsTheLargerSum)
{
    mode().players().reserve(4);
    // The two rules are made to disagree. Ace has the best single score, 9, so his side wins the
    // match, while the other side's sum is 5 + 6 = 11 and heads the table.
    Add("Ace", net::Address{1, 1}, 32).nFrags = 9;
    Add("Host", Net::CommonNetMode::kLocalPlaceholder, 16).nFrags = 5;
    Add("Second", net::Address{2, 2}, 16).nFrags = 6;
    Add("Late", net::Address{3, 3}, 0);
    EXPECT_EQ(mode().getWinners(), (std::vector<size_t>{0}));

    mode().buildStatTable();
    Gui::TableBox& table = *mode().statTable();
    mode().fillStatTable(table);
    // Three headings and four players. Within a side the higher score comes first, so Second with
    // 6 stands above Host with 5, although he was added later.
    ASSERT_EQ(table.getRowCount(), 7u);
    EXPECT_EQ(CellText(table, 0, 0), "Soviet Russia - winners");
    EXPECT_EQ(CellText(table, 1, 0), "Second");
    EXPECT_EQ(CellText(table, 2, 0), "Host");
    EXPECT_EQ(CellText(table, 2, 1), "5");
    EXPECT_EQ(CellText(table, 3, 0), "Germany - loosers");
    EXPECT_EQ(CellText(table, 4, 0), "Ace");
    EXPECT_EQ(CellText(table, 5, 0), "Spectators");
    EXPECT_EQ(CellText(table, 6, 0), "Late");
    EXPECT_EQ(table.getCurentRow(), 0);

    // Equal sums: bare names, the first side first.
    mode().players()[1].nFrags = 3;
    // Host now has 3, so his side's sum is 3 + 6 = 9, level with Ace's 9. Filling the same table
    // again must replace the old rows and not add to them.
    mode().fillStatTable(table);
    EXPECT_EQ(CellText(table, 0, 0), "Soviet Russia");
    EXPECT_EQ(CellText(table, 3, 0), "Germany");
}

TEST_F(TeamGame, TheMissionRecordCarriesTheListsOnlyForPlayersAgainstBots)
{
    Net::NetMissionSetup kindOne;
    kindOne.navalTypes = names;
    mode().writeMissionState(kindOne, net::Address::Unassigned());
    EXPECT_FALSE(kindOne.bTeamLists);

    PlayersAgainstBots();
    Net::NetMissionSetup kindTwo;
    kindTwo.dwEnvironmentCheck = 1;
    kindTwo.sEnvironment = "mp_strait.xml";
    kindTwo.navalTypes = names;
    mode().writeMissionState(kindTwo, net::Address::Unassigned());
    ASSERT_TRUE(kindTwo.bTeamLists);

    // Both records go through a write and a read into a fresh mode, so the lists a client ends up
    // with can come only from the stream.
    for (const Net::NetMissionSetup* pSent : {&kindOne, &kindTwo}) {
        Net::NetMissionSetup sent = *pSent;
        sent.dwEnvironmentCheck = 1;
        sent.sEnvironment = "mp_strait.xml";
        net::BitStream stream;
        sent.write(stream);
        Net::NetMissionSetup read;
        // Set beforehand so that the read has to overwrite it; otherwise a record without lists
        // could pass on a flag that was false anyway.
        read.bTeamLists = true;
        ASSERT_TRUE(read.read(stream));
        Net::NetSystem client;
        TeamDeathmatch other(client);
        other.readMissionState(read);
        EXPECT_EQ(other.botTypes(), pSent == &kindTwo ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        EXPECT_EQ(other.playerTypes(), pSent == &kindTwo ? (std::vector<int32_t>{0, 1}) : std::vector<int32_t>{});
        EXPECT_EQ(other.getModeKind(), pSent == &kindTwo ? 2 : 1);
    }
}

} // namespace

namespace {

// Each frame the team's live mates ahead of the camera carry their names in
// green 10 m above their vessels; nobody else does without a cross-hair pick.
TEST_F(TeamGame, LiveMatesAheadCarryGreenNamesAboveTheirVessels)
{
    nettest::LookingAlongZ camera;
    CurrentFrame().pCamera = &camera;
    CurrentFrame().vcOrigin = {};
    mode().players().reserve(5);
    // Each of the others fails one condition: Host is the player himself, Behind has a negative z,
    // Sunk is dead and Foe is on the other side. That leaves Mate alone.
    const struct {
        const char* pszName;
        uint32_t nSide;
        float3 at;
        bool bDead;
    } crew[] = {{"Host", 16, {0.0f, 0.0f, 50.0f}, false},
                {"Mate", 16, {20.0f, 0.0f, 100.0f}, false},
                {"Behind", 16, {0.0f, 0.0f, -100.0f}, false},
                {"Sunk", 16, {0.0f, 0.0f, 80.0f}, true},
                {"Foe", 32, {-20.0f, 0.0f, 100.0f}, false}};
    for (const auto& c : crew) {
        // The first is the server's own player.
        const bool bOwn = mode().players().empty();
        NetPlayer& player =
            Add(c.pszName, bOwn ? Net::CommonNetMode::kLocalPlaceholder : net::Address::Unassigned(), c.nSide);
        player.pNaval->SetPosition(c.at);
        player.bDead = c.bDead;
    }
    std::vector<Net::CommonNetMode::PlayerLabel> labels;
    mode().collectPlayerLabels(labels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(*labels[0].pName, StringA("Mate"));
    EXPECT_EQ(labels[0].dwColour, 0xFF00FF00u);
    // Mate is at x 20 and depth 100, so 0.2 maps to 0.6 of the width, or 60. The label's 10 m of
    // height give 0.1, and as y grows downwards that is 0.45, or 45.
    EXPECT_NEAR(labels[0].point.x, (20.0f / 100.0f * 0.5f + 0.5f) * 100.0f, 1e-3f);
    EXPECT_NEAR(labels[0].point.y, (-(10.0f / 100.0f) * 0.5f + 0.5f) * 100.0f, 1e-3f) << "10 m above";
    // Without a camera nothing is placed.
    CurrentFrame().pCamera = nullptr;
    // The first call's label is dropped, so that an empty list means the second call placed
    // nothing.
    labels.clear();
    mode().collectPlayerLabels(labels);
    EXPECT_TRUE(labels.empty());
}

} // namespace

namespace {

// The team game with the physics the cross-hair's pick looks into.
class TeamLabels : public TeamGame {
protected:
    // Any earlier physics instance is thrown away, and the new one is ready before the scene is
    // built. TearDown goes the other way round, so the vessels' bodies are gone before the physics
    // they live in.
    void SetUp() override
    {
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        TeamGame::SetUp();
    }
    void TearDown() override
    {
        TeamGame::TearDown();
        PhysicsAPI::DestroyInstance();
    }
};

// The enemy under the cross-hair is named only through the player's own
// view; a reflection, a flare or a cube face looking the same way names only
// the mates, and a camera of no kind shows no enemy's name either.
TEST_F(TeamLabels, TheEnemyUnderTheCrossHairIsNamedOnlyThroughThePlayersView)
{
    CurrentFrame().vcOrigin = {};
    mode().players().reserve(3);
    NetPlayer& own = Add("Host", Net::CommonNetMode::kLocalPlaceholder, 16);
    // The host lies well behind the cameras at the origin, so his own vessel cannot come between
    // them and the foe.
    own.pNaval->SetPosition({0.0f, 0.0f, -500.0f});
    Add("Mate", net::Address{1, 1}, 16).pNaval->SetPosition({20.0f, 0.0f, 100.0f});
    // The foe 100 m ahead, his body under the screen's centre.
    NetPlayer& foe = Add("Foe", net::Address{2, 2}, 32);
    const float3 ahead{0.0f, 0.0f, 100.0f};
    foe.pNaval->SetPosition(ahead);
    CPhysActor* pBody = foe.pNaval->GetPhysModel()->AddActor(true);
    // A sphere of radius 5 centred 100 m ahead: a ray along z meets it at 95 m, while Mate, 20 m
    // to the side, is missed.
    pBody->CreateSphereShape(float3{}, 5.0f);
    pBody->SetGlobalPosition(ahead);
    // The foe has his side before he is attached. The relation is checked here, so that a name
    // missing later points to the camera and not to the relation.
    mode().attachNaval(foe.pNaval);
    ASSERT_EQ(foe.pNaval->GetRelation(), RELATION_ENEMY);

    // Declared first because the reflecting cameras are given its address, which also makes it the
    // last to be destroyed.
    CMainCamera main(1);
    CCamera plain(2);
    CReflectCamera reflection(0x10, RenderTargetSet(), &main);
    CReflectCamera flare(0x100, RenderTargetSet(), &main);
    CCubeReflectCamera cube(0x20, RenderTargetSet(), &main);
    const struct {
        CCamera* pCamera;
        const char* pszKind;
        bool bFoeNamed;
    } cameras[] = {{&main, "main", true},
                   {&reflection, "reflection", false},
                   {&flare, "flare", false},
                   {&cube, "cube reflection", false},
                   {&plain, "plain", false}};
    for (const auto& c : cameras) {
        // Every camera gets the same place and direction, which leaves its kind as the only
        // difference between the cases.
        c.pCamera->SetOrigin({});
        c.pCamera->SetLookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
        CurrentFrame().pCamera = c.pCamera;
        std::vector<Net::CommonNetMode::PlayerLabel> labels;
        mode().collectPlayerLabels(labels);
        std::vector<std::pair<std::string, uint32_t>> named;
        for (const auto& label : labels)
            named.emplace_back(label.pName->c_str(), label.dwColour);
        // The comparison depends on order: the mates' names come before the one picked under the
        // cross-hair.
        std::vector<std::pair<std::string, uint32_t>> expected{{"Mate", 0xFF00FF00u}};
        if (c.bFoeNamed)
            expected.emplace_back("Foe", 0xFFFF0000u);
        EXPECT_EQ(named, expected) << c.pszKind;
    }
    // The cameras are locals, so the frame must let go of the last one before they go out of
    // scope.
    CurrentFrame().pCamera = nullptr;
}

} // namespace
