// The campaign played as a new player plays it, with the real mouse and
// keys: each playable mission of the table is chosen on the campaign page,
// started, won by its own pilot and closed from its debriefing, and the page
// then shows the stars it earned and opens the next mission. A restart keeps
// all of it; a second player starts with none of it, and a later episode's
// second mission stays shut until its first is won.
#include "ProgramFixture.h"
#include "ScreenPlayer.h"
#include "menu/MainMenu2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace campaignplayed {
namespace {

namespace fs = std::filesystem;
using programtest::Player;
using programtest::RunningCopy;
using programtest::ScreenPlayer;
using Shot = programtest::ScreenPlayer::Shot;

// The campaign's missions in their playing order on one side, with the
// colour the skin tool paints each one's picture. A mission with the line
// it logs when won is played through; the others are only chosen.
struct CampaignMission {
    const char* episodeFolder;
    const char* file;
    int episode;
    int row;
    uint32_t picture;
    const char* wonLine;
};
constexpr CampaignMission kCampaign[] = {
    {"training", "torpedo_run", 0, 0, 0x2060A0u, "torpedo_run: target sunk at "},
    {"training", "patrol", 0, 1, 0x20A060u, nullptr},
};
// A later episode's first two missions: the second is shut while the first
// is not won.
constexpr CampaignMission kChannelFirst = {"channel", "coastal_raid", 1, 0, 0xA04030u, nullptr};
constexpr CampaignMission kChannelSecond = {"channel", "convoy_escort", 1, 1, 0x907030u, nullptr};

constexpr uint32_t kMainMenuBand = 0x2A4A6Au;
constexpr uint32_t kYellowStar = 0xFFD800u, kGreyStar = 0x808080u, kBlackStar = 0x080808u;
// The campaign page's START, and the won debriefing's Close, the middle one
// of its three buttons.
constexpr float kStartX = 85.0f, kStartY = 93.5f;
constexpr float kCloseX = 50.0f, kCloseY = 79.3f;

// The mission played from the menu runs its automatic pilot: a mission the
// player chooses there otherwise never plays itself.
std::string WithItsPilot(const CampaignMission& mission) {
    std::string script = testsupport::readFile(fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" /
                                               mission.episodeFolder / (std::string(mission.file) + ".py"));
    for (size_t at = script.find("_common.isAutomaticMode()"); at != std::string::npos;
         at = script.find("_common.isAutomaticMode()", at))
        script.replace(at, std::strlen("_common.isAutomaticMode()"), "True");
    return script;
}

std::vector<std::pair<std::string, std::string>> PilotedMissions() {
    std::vector<std::pair<std::string, std::string>> missions;
    for (const CampaignMission& mission : kCampaign)
        if (mission.wonLine)
            missions.emplace_back(std::string(mission.episodeFolder) + "/" + mission.file + ".py",
                                  WithItsPilot(mission));
    return missions;
}

// The key the profile keeps a mission's record under: every row above is
// on the navy's side, number 0.
std::string MissionKey(const CampaignMission& mission) {
    return std::string(mission.episodeFolder) + "(0)," + mission.file;
}

// The page's places, found from its mission picture: the picture's holder
// and the mission list stand on the same page, at (51, 4) and (3, 12); the
// episode box at (3, 4) and the rating's stars at y = 33.
struct CampaignPage {
    float left = 0.0f;
    float top = 0.0f;
    float RowY(int row) const { return top + 8.0f + 3.0f * float(row) + 1.5f; }
    float RowX() const { return left - 48.0f + 12.0f; }
    float EpisodeBoxX() const { return left - 48.0f + 20.0f; }
    float EpisodeBoxY() const { return top + 1.15f; }
    // The dropped list of episodes hangs from the box, its rows 2.9 units
    // apart with their margins.
    float EpisodeEntryY(int episode) const { return top + 3.95f + 2.9f * float(episode); }
};

// Where the picture of that colour stands, when it fills its place.
std::optional<CampaignPage> FindPage(const Shot& shot, uint32_t picture) {
    int n = 0, x0 = shot.width, y0 = shot.height;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) == picture) {
                ++n;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
            }
    // The loading screen's splash has the first mission's colour, but it
    // fills the screen.
    if (n < shot.width * shot.height / 10 || n > shot.width * shot.height / 3 || x0 < shot.width * 2 / 5)
        return std::nullopt;
    return CampaignPage{shot.UnitsX(float(x0)), shot.UnitsY(float(y0))};
}

// The page with any of the campaign's missions chosen.
std::optional<CampaignPage> FindAnyPage(const Shot& shot) {
    for (const CampaignMission& mission : kCampaign)
        if (std::optional<CampaignPage> page = FindPage(shot, mission.picture))
            return page;
    return std::nullopt;
}

struct Stars {
    int yellow = 0, grey = 0, black = 0;
    // The rating the stars show: -1 for the grey stars of a mission never
    // played.
    int Rating() const {
        if (grey > 0 || yellow + black == 0)
            return -1;
        return int(std::lround(5.0 * double(yellow) / double(yellow + black)));
    }
};

Stars StarsOf(const Shot& shot, const CampaignPage& page) {
    Stars stars;
    for (int y = shot.PixelY(page.top + 27.0f); y < shot.PixelY(page.top + 33.0f); ++y)
        for (int x = shot.PixelX(page.left - 48.0f); x < shot.PixelX(page.left - 2.0f); ++x) {
            const uint32_t c = shot.At(x, y);
            stars.yellow += c == kYellowStar;
            stars.grey += c == kGreyStar;
            stars.black += c == kBlackStar;
        }
    return stars;
}

// The loading screen: the splash fills it, and the clock's second hand (the
// skin's red bar) turns in its bottom right corner.
constexpr uint32_t kSplash = 0x2060A0u;

bool ShowsTheSplash(const Shot& shot) {
    int n = 0;
    for (const uint32_t pixel : shot.pixels)
        n += pixel == kSplash;
    return n > shot.width * shot.height / 3;
}

std::vector<int> SecondHand(const Shot& shot) {
    std::vector<int> at;
    for (int y = shot.PixelY(70.0f); y < shot.height; ++y)
        for (int x = shot.PixelX(80.0f); x < shot.width; ++x) {
            const uint32_t c = shot.At(x, y);
            if (((c >> 16) & 0xFFu) >= 150u && ((c >> 8) & 0xFFu) < 80u && (c & 0xFFu) < 80u)
                at.push_back(y * shot.width + x);
        }
    return at;
}

bool Logged(const Player& player, const std::string& text) { return player.Log().find(text) != std::string::npos; }

// One start of the game on the player's user folder, played at its screen.
class Session {
public:
    Session(Player& player)
        : m_player(player), m_copy(player, "-windowed -width:320 -height:240 -constantframetime:0.1"),
          m_screen(player) {}

    bool Start() { return m_copy.WaitUntilRunning() && m_screen.ok() && m_screen.FindWindow(m_copy); }

    // From the main menu, or straight from a mission left, to the campaign
    // page.
    bool OpenCampaign() {
        const auto onPage = [&] { return FindAnyPage(m_screen.Grab()).has_value(); };
        if (!m_screen.WaitForScreen(m_copy, [&] { return onPage() || m_screen.Count(kMainMenuBand) >= 320 * 10; },
                                    "the main menu or the campaign page"))
            return false;
        if (!onPage())
            m_screen.ClickAt(Gui::MainMenu2::kButtonsCentreX, Gui::MainMenu2::kFirstButtonY + 1.5f);
        if (!m_screen.WaitForScreen(m_copy, onPage, "the campaign page"))
            return false;
        m_page = *FindAnyPage(m_screen.Grab());
        m_episode = 0;
        return true;
    }

    // Clicks the mission's row (choosing its episode first) and says whether
    // its picture came up.
    bool Choose(const CampaignMission& mission, int nTries = 3) {
        if (mission.episode != m_episode) {
            m_screen.ClickAt(m_page.EpisodeBoxX(), m_page.EpisodeBoxY());
            m_copy.Poll(std::chrono::seconds(2), [] { return false; });
            m_screen.ClickAt(m_page.EpisodeBoxX(), m_page.EpisodeEntryY(mission.episode));
            m_episode = mission.episode;
        }
        for (int nTry = 0; nTry < nTries; ++nTry) {
            m_screen.ClickAt(m_page.RowX(), m_page.RowY(mission.row));
            const auto shown = [&] { return FindPage(m_screen.Grab(), mission.picture).has_value(); };
            if (m_copy.Poll(std::chrono::seconds(nTries > 1 ? 20 : 10), shown))
                return true;
        }
        return false;
    }
    // The chosen mission's stars, once they stand.
    Stars StarsNow() {
        Stars stars;
        m_copy.Poll(std::chrono::seconds(10), [&] {
            stars = StarsOf(m_screen.Grab(), m_page);
            return stars.yellow + stars.grey + stars.black > 20;
        });
        return stars;
    }

    // START, the key that starts the loaded mission, its pilot's win and the
    // debriefing's Close. The stars the report gave, -1 when it did not come.
    int PlayChosen(const CampaignMission& mission) {
        const size_t nReports = programtest::CountInLog(m_player.Log(), "Debriefing shows the report of ");
        const size_t nLoaded = programtest::CountInLog(m_player.Log(), "Mission loaded");
        m_screen.ClickAt(kStartX, kStartY);
        ExpectTheLoadingScreen();
        auto nextKey = std::chrono::steady_clock::now();
        if (!m_copy.WaitFor(
                [&] {
                    if (programtest::CountInLog(m_player.Log(), "Mission loaded") > nLoaded)
                        return true;
                    if (std::chrono::steady_clock::now() >= nextKey) {
                        m_screen.x().Tap("space");
                        nextKey = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                    }
                    return false;
                },
                "the mission started"))
            return -1;
        if (!m_copy.WaitFor([&] { return Logged(m_player, mission.wonLine); }, mission.wonLine))
            return -1;
        if (!m_copy.WaitFor(
                [&] { return programtest::CountInLog(m_player.Log(), "Debriefing shows the report of ") > nReports; },
                "the debriefing"))
            return -1;
        const std::string log = m_player.Log();
        const int nStars = programtest::StarsOfTheReport(log.substr(log.rfind("Debriefing shows the report of ")));
        // The report's buttons take clicks once it stands.
        m_screen.WaitForColour(m_copy, 0x204070u, 200);
        m_screen.ClickAt(kCloseX, kCloseY);
        return nStars;
    }

    // Two moments of the loading screen, seconds apart while the mission
    // loads or waits for its key: the splash stands, the hand has moved.
    void ExpectTheLoadingScreen() {
        Shot first;
        ASSERT_TRUE(m_screen.WaitForScreen(m_copy, [&] { return ShowsTheSplash(first = m_screen.Grab()); },
                                           "the loading screen"));
        m_copy.Poll(std::chrono::seconds(3), [] { return false; });
        const Shot later = m_screen.Grab();
        EXPECT_TRUE(ShowsTheSplash(later)) << "the loading screen waits for the key";
        EXPECT_FALSE(SecondHand(first).empty()) << "the clock's hand";
        EXPECT_NE(SecondHand(first), SecondHand(later)) << "the hand moved on";
    }

    int End() { return m_copy.End(); }
    RunningCopy& copy() { return m_copy; }

private:
    Player& m_player;
    RunningCopy m_copy;
    ScreenPlayer m_screen;
    CampaignPage m_page;
    int m_episode = 0;
};

TEST(CampaignPlayedProgram, WonMissionsShowTheirStarsOpenTheNextAndOutliveARestart) {
    programtest::ProgramCopy folder(programtest::ShippedStartIni(), {}, PilotedMissions());
    Player player;
    player.UseDefaults();
    player.UseOwnDisplay();
    player.WriteUserFile("PROFILE_DEFAULT/userinfo.xml", programtest::kQuickPointerProfile);
    player.SetProgram(folder.Program().string());
    ASSERT_FALSE(player.DisplayName().empty()) << "no X server of its own";

    std::vector<int> earned(std::size(kCampaign), -1);
    {
        Session game(player);
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.OpenCampaign());
        for (size_t i = 0; i < std::size(kCampaign); ++i) {
            const CampaignMission& mission = kCampaign[i];
            SCOPED_TRACE(mission.file);
            ASSERT_TRUE(game.Choose(mission)) << "the mission can be chosen";
            if (!mission.wonLine)
                continue;
            EXPECT_EQ(game.StarsNow().Rating(), -1) << "grey stars before it was played";
            earned[i] = game.PlayChosen(mission);
            ASSERT_GT(earned[i], 0) << "a won mission earns stars";
            ASSERT_TRUE(game.OpenCampaign()) << "the debriefing's Close leads back to the campaign";
            ASSERT_TRUE(game.Choose(mission));
            EXPECT_EQ(game.StarsNow().Rating(), earned[i]) << "the page shows the stars the report gave";
            EXPECT_NE(programtest::SavedProfileHolding(player, MissionKey(mission)), "")
                << "the profile keeps the mission's record";
        }
        ASSERT_TRUE(game.Choose(kChannelFirst)) << "the next episode's first mission";
        EXPECT_FALSE(game.Choose(kChannelSecond, 1)) << "its second is shut";
        game.End();
    }
    {
        SCOPED_TRACE("after a restart");
        Session game(player);
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.OpenCampaign());
        for (size_t i = 0; i < std::size(kCampaign); ++i) {
            SCOPED_TRACE(kCampaign[i].file);
            ASSERT_TRUE(game.Choose(kCampaign[i]));
            EXPECT_EQ(game.StarsNow().Rating(), earned[i]);
        }
        game.End();
    }
    {
        SCOPED_TRACE("a second player");
        std::string second = programtest::kQuickPointerProfile;
        programtest::ReplaceOnce(second, ">DEFAULT<", ">SECOND<");
        player.WriteUserFile("PROFILE_SECOND/userinfo.xml", second);
        player.WriteUserFile("PROFILE_SECOND/startup_settings.xml",
                             testsupport::readFile(player.UserFolder() / "PROFILE_DEFAULT" / "startup_settings.xml"));
        player.WriteUserFile("profiles.xml",
                             "<?xml version=\"1.0\"?>\n<root>\n\t<ActiveProfile>SECOND</ActiveProfile>\n</root>\n");
        Session game(player);
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.OpenCampaign());
        for (const CampaignMission& mission : kCampaign) {
            SCOPED_TRACE(mission.file);
            ASSERT_TRUE(game.Choose(mission));
            EXPECT_EQ(game.StarsNow().Rating(), -1) << "never played by this player";
        }
        ASSERT_TRUE(game.Choose(kChannelFirst));
        EXPECT_FALSE(game.Choose(kChannelSecond, 1)) << "shut for a new player";
        game.End();
    }
    EXPECT_TRUE(fs::exists(player.UserFolder() / "PROFILE_SECOND" / "userinfo.xml"));
    EXPECT_EQ(player.Log().find("Traceback"), std::string::npos) << player.Log();
}

} // namespace
} // namespace campaignplayed
