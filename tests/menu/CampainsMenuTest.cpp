// The campaign page over a campaign written by each test and a profile's
// statistics: which episodes and missions open, the remembered side, the
// briefing panes and stars, the refresh, START, Escape, a missing briefing
// or episodes file, and the mission's picture on screen.
#include "menu/CampainsMenu.h"
#include "menu/CampaignUnlocks.h"
#include "menu/Framework.h"
#include "menu/LoadingScreen.h"
#include "menu/NetGameLink.h"

#include "CampaignLinkStub.h"
#include "GuiDeviceFixture.h"
#include "TempDir.h"

#include "config/ProfileManager.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/DropBox.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/Skin.h"
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Gui::CampainsMenu;

// One mission of a test campaign. With briefing false, WriteCampaign still lists the mission in
// episodes.xml but writes no briefing file for it, which is how a test gets a mission that the
// page has to skip.
struct MissionSpec {
    std::string file;
    bool briefing = true;
};
// The label serves as both the name and the label_text of the side. The index is the number in
// statistics keys such as "war(0),a" and is independent of the position in the list: a side with
// index 1 may stand first or alone.
struct SideSpec {
    std::string label;
    int index;
    std::vector<MissionSpec> missions;
};
// The folder does several jobs: it names the episode, gives the label "Ep <folder>", is the
// directory of the briefings, and starts the statistics key and the path sent to load a mission.
struct EpisodeSpec {
    std::string folder;
    std::vector<SideSpec> sides;
};

// The body goes in unescaped, so calls can be nested to build a tree. Text containing '<' or '&'
// would have to be escaped by the caller.
std::string Element(const std::string& name, const std::string& body)
{
    return "<" + name + ">" + body + "</" + name + ">";
}

// The shown state of one mission row.
struct Row {
    // The label as drawn, with the leading space the page puts before the name: mission "a" reads
    // " A".
    std::string text;
    bool disabled;
    uint32_t colour;
    // Comparing all three fields lets a test check a whole list of rows with one EXPECT_EQ.
    bool operator==(const Row&) const = default;
};

// Gives each test its own program folder and user folder in a temporary directory. The usual order
// is WriteCampaign, then Played, then Build, then choices and clicks on the page. Some tests call
// TearDown and SetUp themselves to start again inside one test, so the pair has to be repeatable
// on the same object.
class CampainsMenuTest : public guitest::GuiDeviceFixture {
protected:
    // The temporary program folder is put in place before the fixed folders are reset and the file
    // system, profile manager and skin are dropped, so that what is created next starts from the
    // new folder. Calling this twice without TearDown in between would record the temporary folder
    // as the built one.
    void SetUp() override
    {
        // A fatal failure in the base set-up would otherwise end just that function, and this one
        // would carry on without a device.
        ASSERT_NO_FATAL_FAILURE(GuiDeviceFixture::SetUp());
        // Cases that start again start from nothing.
        fs::remove_all(m_dir.path() / "prog");
        // XDG_DATA_HOME points here, so removing it forgets the statistics of an earlier case.
        fs::remove_all(m_dir.path() / "user");
        // A program folder whose game data is the built one but for the
        // locale, which each test writes.
        m_sBuiltFolder = ProgramFolder;
        const fs::path built = fs::path(m_sBuiltFolder.c_str()) / "gamedata";
        fs::create_directories(GameData() / "LOCALE" / "en");
        // GUI is a real directory rather than a link, because a test writes pictures into its
        // MISSIONINFO. Through a link they would land in the built game data.
        fs::create_directories(GameData() / "GUI" / "MISSIONINFO");
        // create_symlink throws if the name exists already; a repeated SetUp gets past this
        // because the old "prog" tree was removed above.
        for (const fs::directory_entry& entry : fs::directory_iterator(built))
            if (entry.path().filename() != "LOCALE" && entry.path().filename() != "GUI")
                fs::create_symlink(entry.path(), GameData() / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(built / "GUI"))
            if (entry.path().filename() != "MISSIONINFO")
                fs::create_symlink(entry.path(), GameData() / "GUI" / entry.path().filename());
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        CProfileManager::DestroyInstance();
        Gui::Skin::release();
        LoadStartParameters(m_params);
        // The label is static and outlives the page, so a side chosen in an earlier test would
        // otherwise decide which side this one opens with.
        CampainsMenu::rememberedSideLabel() = StringA();
        cursor = Gui::Cursor::create();
        Fw().setCursor(cursor.Get());
    }
    // Undoes SetUp: the page and cursor references go before the framework, and the static loading
    // pass and network link are cleared so that neither keeps pointing at something a test owned.
    // ProgramFolder is restored before the fixed folders are reset, and the base fixture goes
    // last, the reverse of SetUp.
    void TearDown() override
    {
        page.Reset();
        cursor.Reset();
        Gui::Framework::destroy();
        Gui::LoadingScreen::setPass(nullptr);
        Gui::NetGameLink::set(nullptr);
        CProfileManager::DestroyInstance();
        ResetStartParameters();
        ProgramFolder = m_sBuiltFolder;
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        GuiDeviceFixture::TearDown();
    }
    static Gui::Framework& Fw() { return Gui::Framework::getInstance(); }
    fs::path GameData() const { return m_dir.path() / "prog" / "gamedata"; }

    // The path is relative to the English missions folder, as in "episodes.xml" or "war/a.xml".
    // The body is wrapped in the XML header and one root element, so callers pass just the inner
    // elements.
    void WriteLocale(const std::string& relative, const std::string& body) const
    {
        m_dir.write("prog/gamedata/LOCALE/en/missions/" + relative,
                    "<?xml version=\"1.0\"?>\n<root>" + body + "</root>\n");
    }
    // The campaign's description and a briefing for each mission that has
    // one: its name is the file name in capitals, its objective "sink
    // <file>", its secondary objective only for files beginning with 's'.
    void WriteCampaign(const std::vector<EpisodeSpec>& episodes) const
    {
        std::string xml;
        // The text grows from the inside out: missions are gathered into their side, sides into
        // their episode, and episodes into the file, while the briefings are written on the way.
        for (const EpisodeSpec& episode : episodes) {
            std::string sides;
            for (const SideSpec& side : episode.sides) {
                std::string missions;
                for (const MissionSpec& mission : side.missions) {
                    // Both elements hold the file name in small letters. Since the rows are
                    // expected as " A" and not " a", the tests also show that a row takes its text
                    // from the briefing.
                    missions += Element("mission", Element("name", mission.file) + Element("file_name", mission.file));
                    if (mission.briefing)
                        WriteLocale(episode.folder + "/" + mission.file + ".xml", Briefing(mission.file));
                }
                // The side's index is an attribute, unlike the other values, which are element
                // bodies.
                sides += Element("side", Element("name", side.label) + "<side_idx val=\"" +
                                             std::to_string(side.index) + "\"/>" + Element("label_text", side.label) +
                                             missions);
            }
            xml += Element("episode", Element("name", episode.folder) + Element("label_text", "Ep " + episode.folder) +
                                          Element("folder", episode.folder) + sides);
        }
        WriteLocale("episodes.xml", xml);
    }
    // Two objectives are written for each mission so that the pane has to put them on separate
    // lines: "plain" is expected as "\nsink plain\nreturn". The photograph keeps a capital P,
    // which the picture test needs.
    static std::string Briefing(const std::string& file)
    {
        std::string name = file;
        // toupper is undefined for negative values, which a plain char can hold, hence the cast.
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        std::string body = Element("photograph", "Pic_" + file) + Element("name", name) +
                           Element("information", "about " + file) + Element("location", "off " + file) +
                           Element("objective", "sink " + file) + Element("objective", "return");
        if (file[0] == 's')
            body += Element("secondary_objective", "spare " + file);
        return body;
    }

    // A statistics record of the current profile.
    static void Played(const std::string& key, int rating, std::vector<int> history = {})
    {
        // The record goes into the current profile in memory. A test therefore calls this before
        // Build, or follows it with a refresh of the page.
        RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
        // On failure this returns from the helper alone; the calling test runs on without the
        // record.
        ASSERT_TRUE(pProfile);
        CMissionAggregatedStats stats;
        // The key is the folder, the side's index in brackets, a comma and the file name:
        // "war(0),a" is mission a of the side with index 0 in episode war.
        stats.missionName = key.c_str();
        stats.missionRating = rating;
        for (int h : history)
            stats.missionCompletionHistory.Add(h);
        // A record is appended, not merged, so playing the same key twice leaves two records in
        // the list.
        pProfile->GetData().missionStats.AddTail(stats);
    }

    // The page reads the campaign files while it is created, so they must be written first. It has
    // to be the shown screen for clicks and keys sent through the framework to reach it. Episode
    // locks are left to refresh(), which tests call themselves.
    void Build()
    {
        page = CampainsMenu::create();
        Fw().showScreen(page.Get());
    }
    // Reads the list back from its widgets: child 1 of an entry is the row, whose child 0 is the
    // label and child 1 the lock mark. A row without a label is reported and left out, so the
    // result is then shorter than the list.
    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        Gui::ListContainer& list = *page->getMissionList();
        for (uint32_t i = 0; i < list.getEntriesCount(); ++i) {
            auto* pRow = dynamic_cast<Gui::Container*>(list.getEntryCont(i)->getChild(1));
            auto* pLabel = pRow ? dynamic_cast<Gui::Label*>(pRow->getChild(0)) : nullptr;
            if (!pLabel) {
                ADD_FAILURE() << "row " << i << " has no label";
                continue;
            }
            rows.push_back({pLabel->getText().c_str(), list.entryAt(i)->disabled, pLabel->getColor()});
            // A locked mission reads in light grey and is marked as locked.
            EXPECT_EQ(pRow->getChild(1)->visibleFlag(), list.entryAt(i)->disabled) << "lock mark of row " << i;
        }
        return rows;
    }
    // The stars are told apart by the name of their bitmap, listed in order from star 0.
    std::vector<std::string> Stars() const
    {
        std::vector<std::string> stars;
        for (uint32_t i = 0; i < CampainsMenu::kStarCount; ++i)
            stars.push_back(page->getStar(i)->getBitmap().c_str());
        return stars;
    }
    // Selects by index without the mouse. A locked episode refuses this too, so the current
    // episode stays as it was.
    void ChooseEpisode(uint32_t e) { page->getEpisodeBox()->selEntry(e); }
    void ChooseSide(uint32_t s) { page->getSideBox()->selEntry(s); }
    // A left click at the middle of a widget through the framework.
    void Click(const Gui::Widget& widget)
    {
        const Gui::Rect rect = widget.globalRect();
        // The middle keeps clear of the edges, where a neighbouring widget might be hit. The
        // cursor must be moved before the press, as the button calls carry no position.
        cursor->setPosition({(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f});
        Fw().onLButtonPress();
        Fw().onLButtonRelease();
    }
    std::vector<std::string> Loads()
    {
        std::vector<std::string> loads;
        Fw().signalLoadMission.connect([&loads](const StringA& s) { loads.push_back(s.c_str()); });
        return loads;
    }

    // Must stay above m_user, whose initialiser reads this path; members are initialised in the
    // order they are declared.
    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_user{"XDG_DATA_HOME", m_dir.str() + "/user"};
    StringA m_sBuiltFolder;
    // Tests change this object after SetUp has handed it over, and the page sees the change at its
    // next refresh, so it has to live until ResetStartParameters in TearDown.
    INITIAL_PARAMS m_params;
    CampaignLinkStub link;
    RefPtr<Gui::Cursor> cursor;
    RefPtr<CampainsMenu> page;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Taken from the page, so that a new shade there needs no change here.
constexpr uint32_t kGrey = CampainsMenu::kDisabledRowColour;

// Episode 0 "intro" and episode 1 "war" with missions a, b, c on its first
// side and d on its second.
const std::vector<EpisodeSpec> kTwoEpisodes = {
    {"intro", {{"Navy", 0, {{"x"}, {"y"}, {"z"}}}}},
    {"war", {{"Navy", 0, {{"a"}, {"b"}, {"c"}}}, {"Raiders", 1, {{"d"}}}}},
};

// Outside episode 0, a mission is open if all those before it on its side are completed. With just
// B done, A is still the first one not completed, so B and C are locked although B itself has a
// record.
TEST_F(CampainsMenuTest, MissionsOpenUpToTheFirstOneNotCompleted)
{
    struct Case {
        const char* name;
        std::vector<std::string> completed;
        bool allUnlocked;
        uint32_t episode;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"episode 0 is open whatever the profile holds", {}, false, 0,
         {{" X", false, kWhite}, {" Y", false, kWhite}, {" Z", false, kWhite}}},
        {"nothing done: only the first", {}, false, 1,
         {{" A", false, kWhite}, {" B", true, kGrey}, {" C", true, kGrey}}},
        {"A done: A and B, C grey", {"war(0),a"}, false, 1,
         {{" A", false, kWhite}, {" B", false, kWhite}, {" C", true, kGrey}}},
        {"B done alone still stops at A", {"war(0),b"}, false, 1,
         {{" A", false, kWhite}, {" B", true, kGrey}, {" C", true, kGrey}}},
        {"another side's key does not count", {"war(1),a"}, false, 1,
         {{" A", false, kWhite}, {" B", true, kGrey}, {" C", true, kGrey}}},
        {"all missions unlocked", {}, true, 1, {{" A", false, kWhite}, {" B", false, kWhite}, {" C", false, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp once, so each case first tears that down and then begins
        // with an empty profile. The last case is torn down by gtest.
        TearDown();
        SetUp();
        WriteCampaign(kTwoEpisodes);
        for (const std::string& key : c.completed)
            Played(key, 3);
        m_params.all_missions_unlocked = c.allUnlocked;
        Build();
        ChooseEpisode(c.episode);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(page->selectedMission(), 0);
        // A click on a grey row selects nothing.
        Gui::ListContainer& list = *page->getMissionList();
        for (uint32_t i = 0; i < c.rows.size(); ++i) {
            Click(*list.getEntryCont(i));
            // Each round ends with a click on row 0, so a refused click on a grey row leaves 0
            // selected. In the case "A done", clicking B gives 1 and clicking C gives 0.
            EXPECT_EQ(list.getCurrentEntryIdx(), c.rows[i].disabled ? 0 : int32_t(i)) << i;
            Click(*list.getEntryCont(0));
        }
    }
}

// Checks the rule alone, on a description built in memory: no files, page or profile take part.
TEST_F(CampainsMenuTest, EpisodesOpenByTheMissionsCompletedBefore)
{
    // Seven episodes e0..e6; each has a first side of 5 missions and a last
    // side of 3, except e5 whose last side has 6 (so its rule asks for 4).
    CampainsDesc desc;
    for (int e = 0; e < 7; ++e) {
        // AddTail returns the list's new node, so the reference is to the stored episode and what
        // is set below lands in the description.
        CampainsDesc::Episod& episode = desc.m_lstEpisode.AddTail(CampainsDesc::Episod())->value;
        episode.m_sFolder = ("e" + std::to_string(e)).c_str();
        for (int s = 0; s < 2; ++s) {
            CampainsDesc::Episod::Side& side = episode.m_lstSide.AddTail(CampainsDesc::Episod::Side())->value;
            side.m_dwSideIdx = uint32_t(s);
            // Episodes 0 to 4 and 6 thus have 5 + 3 = 8 missions, and episode 5 has 5 + 6 = 11.
            const int count = s == 0 ? 5 : (e == 5 ? 6 : 3);
            for (int m = 0; m < count; ++m)
                side.m_lstMission.AddTail(CampainsDesc::Episod::Side::Mission())->value.m_sFileName = ("m" + std::to_string(m)).c_str();
        }
    }
    // n missions of an episode completed, taken from its first side and
    // then its last.
    auto done = [](int e, int n) {
        // done(1, 8) gives "e1(0),m0" to "e1(0),m4" and then "e1(1),m0" to "e1(1),m2", a whole
        // episode of 8. From the eleventh on, keys would repeat and vanish in the set, so n must
        // not exceed 10.
        std::set<std::string> keys;
        for (int i = 0; i < n; ++i)
            keys.insert("e" + std::to_string(e) + "(" + (i < 5 ? "0" : "1") + "),m" + std::to_string(i % 5));
        return keys;
    };
    auto merge = [](std::initializer_list<std::set<std::string>> parts) {
        std::set<std::string> all;
        for (const auto& part : parts)
            all.insert(part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* name;
        std::set<std::string> completed;
        std::vector<bool> unlocked;
    };
    // Episodes 1 to 4 hold 4 * 8 = 32 missions. Completing exactly those leaves episode 6 shut,
    // and one more in episode 5 makes 33 and opens it. In the case with three done in episode 4,
    // episode 5 opens while 2 to 4 stay locked: an episode does not need the ones before it to be
    // open.
    const Case cases[] = {
        {"nothing done: episodes 0 and 1", {}, {true, true, false, false, false, false, false}},
        {"episode 0 done counts for nothing", done(0, 8), {true, true, false, false, false, false, false}},
        {"two of episode 1: not yet", done(1, 2), {true, true, false, false, false, false, false}},
        {"three of episode 1 (its last side has 3)", done(1, 3), {true, true, true, false, false, false, false}},
        {"counted over all sides", {"e1(1),m0", "e1(1),m1", "e1(0),m4"}, {true, true, true, false, false, false, false}},
        {"episode 5's last side of 6 asks for 4 of episode 5",
         merge({done(4, 3), done(5, 3)}), {true, true, false, false, false, true, false}},
        {"episode 6: completed in 1..5 must outnumber the missions of 1..4",
         merge({done(1, 8), done(2, 8), done(3, 8), done(4, 8)}), {true, true, true, true, true, true, false}},
        {"episode 6 opens one past them",
         merge({done(1, 8), done(2, 8), done(3, 8), done(4, 8), done(5, 1)}), {true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule asks about one key at a time through this callback, so a plain set can stand in
        // for the profile's statistics.
        const auto unlocked =
            Gui::EpisodeUnlocks(desc, [&c](const StringA& key) { return c.completed.count(key.c_str()) > 0; });
        EXPECT_EQ(unlocked, c.unlocked);
    }
}

TEST_F(CampainsMenuTest, RefreshGreysLockedEpisodesAndKeepsTheChoice)
{
    // Episode 2 needs both missions of episode 1's only side.
    WriteCampaign({{"intro", {{"Navy", 0, {{"x"}}}}},
                   {"war", {{"Navy", 0, {{"a"}, {"b"}, {"c"}}}, {"Raiders", 1, {{"d"}, {"e"}}}}},
                   {"late", {{"Raiders", 1, {{"f"}}}}}});
    Played("war(0),a", 2);
    Build();
    page->refresh();
    // Returns the disabled flag and label colour of each entry in the drop-down's list; its rows
    // are built like the mission rows, with the label first and the lock mark second.
    auto episodeState = [this] {
        std::vector<std::pair<bool, uint32_t>> state;
        Gui::ListContainer& list = *page->getEpisodeBox()->getList();
        for (uint32_t e = 0; e < list.getEntriesCount(); ++e) {
            auto* pRow = dynamic_cast<Gui::Container*>(list.getEntryCont(e)->getChild(1));
            state.emplace_back(list.entryAt(e)->disabled, dynamic_cast<Gui::Label*>(pRow->getChild(0))->getColor());
            // A locked episode is marked as locked at its right end.
            EXPECT_EQ(pRow->getChild(1)->visibleFlag(), list.entryAt(e)->disabled) << "lock mark of episode " << e;
        }
        return state;
    };
    using State = std::vector<std::pair<bool, uint32_t>>;
    EXPECT_EQ(episodeState(), (State{{false, kWhite}, {false, kWhite}, {true, kGrey}}));

    // The player picks war, Raiders, its first mission; then B.
    ChooseEpisode(1);
    ChooseSide(1);
    ChooseSide(0);
    // B can be selected because A was played before the page was built.
    page->getMissionList()->selEntry(1);
    ASSERT_EQ(page->selectedMission(), 1);
    // Back from a mission that completed B: the choice stays, C opens, and
    // with two of episode 1 done episode 2 opens.
    Played("war(0),b", 4);
    // The last side of war has two missions, and A and B now make two completed in war, which is
    // enough for the third episode although neither was on that last side.
    page->refresh();
    EXPECT_EQ(page->currentEpisode(), 1);
    EXPECT_EQ(page->currentSide(), 0);
    EXPECT_EQ(page->selectedMission(), 1);
    EXPECT_EQ(Rows(), (std::vector<Row>{{" A", false, kWhite}, {" B", false, kWhite}, {" C", false, kWhite}}));
    EXPECT_EQ(episodeState(), (State{{false, kWhite}, {false, kWhite}, {false, kWhite}}));

    // Locked episodes cannot be chosen; with everything unlocked they can.
    WriteCampaign({{"intro", {{"Navy", 0, {{"x"}}}}}, {"war", {{"Navy", 0, {{"a"}}}}}, {"late", {{"Navy", 0, {{"f"}}}}}});
    // The page goes before its framework, and Build then works on a new one. That one is given no
    // cursor, so the rest of this test chooses by index and does not use Click.
    page.Reset();
    Gui::Framework::destroy();
    // The stub belongs to the fixture and outlives the page, so its description is emptied by hand
    // before the rewritten campaign is read.
    link.desc.m_lstEpisode.Clear();
    // A new player: nothing done.
    CProfileManager::DestroyInstance();
    fs::remove_all(m_dir.path() / "user");
    Build();
    page->refresh();
    ChooseEpisode(2);
    EXPECT_EQ(page->currentEpisode(), 0);
    // Set with the page already built: the refresh below has to pick it up without a new page.
    m_params.all_missions_unlocked = true;
    page->refresh();
    EXPECT_EQ(episodeState(), (State{{false, kWhite}, {false, kWhite}, {false, kWhite}}));
    ChooseEpisode(2);
    EXPECT_EQ(page->currentEpisode(), 2);
}

TEST_F(CampainsMenuTest, TheFrameworkBuildsThePageShowsItRefreshedAndItsButtonLeadsBack)
{
    WriteCampaign({{"intro", {{"Navy", 0, {{"x"}}}}}, {"war", {{"Navy", 0, {{"a"}, {"b"}}}}}, {"late", {{"Navy", 0, {{"f"}}}}}});
    // The loader thread draws nothing here.
    Gui::LoadingScreen::setPass([] {});
    // The framework creates its own campaign page here, in place of Build, so the campaign has to
    // be on disk by now.
    Fw().initialize("");
    Fw().closeLoadingScreen(false);
    CampainsMenu* pPage = Fw().getCampainsMenu();
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->getEpisodeBox()->getEntriesCount(), 3u);
    Gui::ListContainer& episodes = *pPage->getEpisodeBox()->getList();
    EXPECT_FALSE(episodes.entryAt(2)->disabled) << "nothing is locked before the page is shown";
    Fw().setupCampainsMenu(false);
    EXPECT_TRUE(Fw().isRoot(pPage));
    EXPECT_TRUE(episodes.entryAt(2)->disabled) << "showing the page refreshes its locks";
    // War's single side has two missions; with both done the third episode opens, but the page
    // shows it after the next set-up, not at once.
    Played("war(0),a", 1);
    Played("war(0),b", 1);
    Fw().setupCampainsMenu(false);
    EXPECT_FALSE(episodes.entryAt(2)->disabled);
    Click(*pPage->getMainMenuButton());
    EXPECT_FALSE(Fw().isRoot(pPage)) << "the main menu's set-up follows its button";
}

// The side is remembered by its label, not its position. Raiders is second in the first episode
// and first in the second, so keeping position 1 would show D where C is expected.
TEST_F(CampainsMenuTest, TheLastChosenSideIsFoundAgainInOtherEpisodes)
{
    WriteCampaign({{"one", {{"Navy", 0, {{"a"}}}, {"Raiders", 1, {{"b"}}}}},
                   {"two", {{"Raiders", 1, {{"c"}}}, {"Navy", 0, {{"d"}}}}},
                   {"three", {{"Allies", 2, {{"e"}}}}}});
    m_params.all_missions_unlocked = true;
    Build();
    EXPECT_STREQ(CampainsMenu::rememberedSideLabel().c_str(), "Navy") << "the first side of the first episode";
    ChooseSide(1);
    EXPECT_STREQ(CampainsMenu::rememberedSideLabel().c_str(), "Raiders");
    ChooseEpisode(1);
    EXPECT_EQ(page->getSideBox()->getCurentEntryIdx(), 0);
    EXPECT_EQ(Rows(), (std::vector<Row>{{" C", false, kWhite}}));
    ChooseEpisode(2);
    EXPECT_EQ(Rows(), (std::vector<Row>{{" E", false, kWhite}}));
    // An episode without the remembered side falls back to its first one, and that replaces the
    // memory. Back in the first episode, Raiders is therefore forgotten and Navy is taken.
    EXPECT_STREQ(CampainsMenu::rememberedSideLabel().c_str(), "Allies");
    ChooseEpisode(0);
    EXPECT_EQ(page->getSideBox()->getCurentEntryIdx(), 0) << "no Allies here: the first side";
    EXPECT_STREQ(CampainsMenu::rememberedSideLabel().c_str(), "Navy");
}

TEST_F(CampainsMenuTest, TheBriefingFillsThePanesAndTheStarsShowTheRating)
{
    WriteCampaign({{"intro", {{"Navy", 0, {{"plain"}, {"spare"}, {"third"}}}}}});
    // The three ratings cover the edges: 7 is more than the five stars and fills them all, while 0
    // and -2 both give five black ones. Grey is kept for a mission with no record, checked at the
    // end.
    Played("intro(0),plain", 7);
    Played("intro(0),spare", 0);
    Played("intro(0),third", -2, {0});
    Build();
    const std::string yellow = CampainsMenu::kYellowStar, black = CampainsMenu::kBlackStar,
                      grey = CampainsMenu::kGrayStar;
    struct Case {
        uint32_t row;
        std::vector<std::string> stars;
        const char* objectives;
        const char* secondaryHeader;
        const char* secondary;
    };
    const Case cases[] = {
        {0, std::vector<std::string>(5, yellow), "\nsink plain\nreturn", "", ""},
        {1, std::vector<std::string>(5, black), "\nsink spare\nreturn", "\nSecondary objectives", "\nspare spare"},
        {2, std::vector<std::string>(5, black), "\nsink third\nreturn", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        page->getMissionList()->selEntry(c.row);
        EXPECT_EQ(Stars(), c.stars);
        EXPECT_STREQ(page->getObjectivesText()->getText().c_str(), c.objectives);
        EXPECT_STREQ(page->getObjectivesHeader()->getText().c_str(), "Objectives");
        EXPECT_STREQ(page->getSecondaryHeader()->getText().c_str(), c.secondaryHeader);
        EXPECT_STREQ(page->getSecondaryText()->getText().c_str(), c.secondary);
    }
    // The loop ended on row 2, so the panes still show the third mission.
    EXPECT_STREQ(page->getTitleLabel()->getText().c_str(), "THIRD");
    EXPECT_STREQ(page->getLocationLabel()->getText().c_str(), "Location: off third\n\nabout third");
    // The panes stack their labels: header, text, secondary header and text.
    const Gui::Rect header = page->getObjectivesHeader()->globalRect();
    const Gui::Rect text = page->getObjectivesText()->globalRect();
    EXPECT_NEAR(text.top, header.bottom, 1e-3f);
    EXPECT_GT(text.height(), header.height()) << "two objectives, two lines";
    EXPECT_LT(page->getTitleLabel()->globalRect().bottom, page->getLocationLabel()->globalRect().top);

    // A mission never played shows grey stars.
    TearDown();
    SetUp();
    WriteCampaign({{"intro", {{"Navy", 0, {{"fresh"}}}}}});
    Build();
    EXPECT_EQ(Stars(), std::vector<std::string>(5, grey));
}

// The chain runs over the rows, not the file's list: with A done the next to open is B, though
// "lost" stands between them. Row 1 must also start b, which fails if the row number is used as an
// index into the unfiltered missions.
TEST_F(CampainsMenuTest, AMissionWithoutBriefingHasNoRowAndNoPlaceInTheChain)
{
    WriteCampaign({{"intro", {{"Navy", 0, {{"x"}}}}},
                   {"war", {{"Navy", 0, {{"a"}, {"lost", false}, {"b"}, {"c"}}}}}});
    Played("war(0),a", 1);
    Build();
    ChooseEpisode(1);
    EXPECT_EQ(Rows(), (std::vector<Row>{{" A", false, kWhite}, {" B", false, kWhite}, {" C", true, kGrey}}));
    // The row after the skipped mission is B's: its briefing and its start.
    std::vector<std::string> loads;
    Fw().signalLoadMission.connect([&loads](const StringA& s) { loads.push_back(s.c_str()); });
    page->getMissionList()->selEntry(1);
    EXPECT_STREQ(page->getTitleLabel()->getText().c_str(), "B");
    Click(*page->getStartButton());
    EXPECT_EQ(loads, std::vector<std::string>{"war/b"});
}

// With no campaign written, the current episode and side are -1. Both refresh() and START have to
// cope with that, before and after each other.
TEST_F(CampainsMenuTest, WithoutEpisodesFileThePageIsInert)
{
    Build();
    page->refresh();
    EXPECT_EQ(page->getEpisodeBox()->getEntriesCount(), 0u);
    EXPECT_EQ(page->getSideBox()->getEntriesCount(), 0u);
    EXPECT_EQ(page->getMissionList()->getEntriesCount(), 0u);
    std::vector<std::string> loads;
    Fw().signalLoadMission.connect([&loads](const StringA& s) { loads.push_back(s.c_str()); });
    Click(*page->getStartButton());
    page->refresh();
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(page->currentEpisode(), -1);
    EXPECT_EQ(page->currentSide(), -1);
}

// The network system as onStart sees it.
class RecordingNet : public Gui::NetGameLink {
public:
    bool isActive() const override { return active; }
    bool isGameRunning() const override { return running; }
    // Whether the other side was to be notified is part of the recorded text, so a wrong flag
    // fails the comparison as a wrong call would.
    void leaveGame(bool bNotify) override { calls.push_back(bNotify ? "leave notify" : "leave"); }
    void disconnect(bool bNotify) override { calls.push_back(bNotify ? "disconnect notify" : "disconnect"); }
    bool active = false, running = false;
    std::vector<std::string> calls;
};

TEST_F(CampainsMenuTest, StartLeavesANetworkGameFirstAndEscapeGoesBack)
{
    WriteCampaign(kTwoEpisodes);
    Build();
    // Mission z is open without any record because episode 0 has no locks.
    page->getMissionList()->selEntry(2);
    struct Case {
        bool active, running;
        std::vector<std::string> calls;
    };
    // With the network active but no game running, START disconnects and notifies; with a game
    // running it leaves the game without notifying and does not disconnect.
    for (const Case& c : {Case{false, false, {}}, Case{true, false, {"disconnect notify"}}, Case{true, true, {"leave"}}}) {
        RecordingNet net;
        net.active = c.active, net.running = c.running;
        Gui::NetGameLink::set(&net);
        std::vector<std::string> order;
        // Copying the calls at the moment of loading proves the order: a network call made after
        // the load signal would be missing from the list. The connection is cut after the click,
        // since the handler refers to a local of this round.
        sigc::connection loading = Fw().signalLoadMission.connect([&](const StringA& s) {
            order = net.calls;
            order.push_back(std::string("load ") + s.c_str());
        });
        Click(*page->getStartButton());
        loading.disconnect();
        std::vector<std::string> expected = c.calls;
        expected.push_back("load intro/z");
        EXPECT_EQ(order, expected);
        // The recorder dies at the end of this round, so the link must not keep its address.
        Gui::NetGameLink::set(nullptr);
    }

    int backs = 0;
    // The handler counts the button's own signal, so the test sees that Escape takes the same way
    // back as a click would. Key 27 is Escape.
    page->getMainMenuButton()->signalClick.connect([&backs] { ++backs; });
    Fw().onKeyPress(27);
    EXPECT_EQ(backs, 1);
    Fw().onKeyPress('a');
    EXPECT_EQ(backs, 1);
    RefPtr<Gui::Widget> other = Gui::Widget::create();
    Fw().showScreen(other.Get());
    Fw().onKeyPress(27);
    EXPECT_EQ(backs, 1) << "another page is current";
}

TEST_F(CampainsMenuTest, TheMissionsPictureIsShownFromItsLowerCaseFile)
{
    WriteCampaign({{"intro", {{"Navy", 0, {{"x"}, {"y"}, {"nopic"}}}}}});
    // Pictures of one colour each, named in lower case as the tool writes
    // them; the briefings name them "Pic_x" and "Pic_y".
    auto writePicture = [this](const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        // A 16 by 16 picture with one mip level. The bytes of a pixel are stored blue, green, red,
        // alpha, the little-endian order of A8R8G8B8.
        gpu::Image image;
        image.info.width = image.info.height = 16;
        image.info.mipLevels = 1;
        image.info.format = gpu::FMT_A8R8G8B8;
        image.Allocate();
        for (size_t i = 0; i < image.data.size(); i += 4)
            image.data[i] = b, image.data[i + 1] = g, image.data[i + 2] = r, image.data[i + 3] = 255;
        ASSERT_TRUE(gpu::WriteDds((GameData() / "GUI" / "MISSIONINFO" / (name + ".dds")).string(), image));
    };
    writePicture("pic_x", 255, 0, 0);
    writePicture("pic_y", 0, 255, 0);
    Build();
    // Draws the page and reads the pixel in the middle of the picture. Widget positions run from 0
    // to 100 across the device, so a middle at 50 becomes pixel kDeviceSize / 2.
    auto shown = [this] {
        Begin();
        page->render(*m_pRenderer);
        const dxut::BmpImage image = FlushAndShow();
        const Gui::Rect rect = page->getPicture()->globalRect();
        const float scale = float(kDeviceSize) / 100.0f;
        return image.PixelRgb(int((rect.left + rect.right) * 0.5f * scale), int((rect.top + rect.bottom) * 0.5f * scale));
    };
    EXPECT_EQ(shown(), 0xFF0000u) << "mission x's picture";
    page->getMissionList()->selEntry(1);
    EXPECT_EQ(shown(), 0x00FF00u) << "mission y's picture";
    // The briefing names "Pic_nopic", for which no file was written, so the green of mission y has
    // to remain.
    page->getMissionList()->selEntry(2);
    EXPECT_EQ(shown(), 0x00FF00u) << "no picture file: the previous one stays";
    const Gui::Rect rect = page->getPicture()->globalRect();
    EXPECT_NEAR(rect.width(), 43.5f, 1e-3f);
    EXPECT_NEAR(rect.height(), 43.0f, 1e-3f);
}

} // namespace
