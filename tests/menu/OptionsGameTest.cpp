// The GAME OPTIONS page on the framework's options screen: the difficulty
// presets against the rule switches, the profile table's progress, the name
// box, new, delete and select, and the covers during a mission.
#include "OptionsPagesFixture.h"

#include "gui/Checkbox.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/SliderBar.h"
#include "gui/ToggleButton.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace optionspages;
using Gui::COptionsMenu;

// Entry indexes of the difficulty drop box. Easy, Normal and Hard each stand for a pair of values,
// the rule switch bits and the computer difficulty; Custom is what the box shows when the pair
// matches none of them.
constexpr int32_t kEasy = 0, kNormal = 1, kHard = 2, kCustom = 3;
// Switch positions.
constexpr uint32_t kCollision = 0, kFriendlyFire = 1, kInfinityAmmo = 2, kGunsReloading = 3, kImmortalCrew = 7,
                   kInfinityTorpedos = 8;

// The tests tell apart what the widgets show, what the current profile holds in memory, read
// through Stored(), and what lies on disk, read through Exists(). An option changed in a widget
// reaches Stored() with ACCEPT, so comparing these before and after a click shows how far a value
// has got.
class OptionsGameTest : public OptionsPages {
protected:
    // A profile on disk with completed and unfinished mission records.
    void MakeProfile(const char* pszId, const char* pszName, int completed = 0, int unfinished = 0, int frags = 0)
    {
        RefPtr<CProfile> pProfile(new CProfile());
        pProfile->Open(pszId, false);
        sProfileData& data = pProfile->GetData();
        data.profileUIName = pszName;
        for (int i = 0; i < completed + unfinished; ++i) {
            CMissionAggregatedStats record;
            record.missionName = FormatString("m%d", i);
            // A rating of 0 marks a mission as unfinished, 3 as completed. With completed 1 and
            // unfinished 1, m0 gets 3 and m1 gets 0.
            record.missionRating = i < completed ? 3 : 0;
            data.missionStats.AddTail(record);
        }
        data.multiplayerStats.sum_frags = frags;
        // The id names the folder and the UI name is what the table lists, so the two may differ.
        // A failed save ends this helper alone; the calling test goes on.
        ASSERT_TRUE(pProfile->Save());
    }
    void SetCampaignMissions(int count)
    {
        // Clearing first keeps the count exact however often a test calls this. A count of 0 still
        // leaves one episode with one side, whose mission list is empty.
        m_campaign.desc.m_lstEpisode.Clear();
        CampainsDesc::Episod episode;
        CampainsDesc::Episod::Side side;
        for (int i = 0; i < count; ++i)
            side.m_lstMission.AddTail(CampainsDesc::Episod::Side::Mission());
        episode.m_lstSide.AddTail(side);
        m_campaign.desc.m_lstEpisode.AddTail(episode);
    }
    std::string Cell(int32_t row, uint32_t column)
    {
        Gui::GenericContainer* pCell = Menu().profileTable()->getEntryCont(uint32_t(row), column);
        // A missing cell, an empty one, or one whose first child is no label gives "(none)", so a
        // comparison fails with readable text instead of a null access.
        auto* pLabel = pCell && pCell->getNumChilds() ? dynamic_cast<Gui::Label*>(pCell->getChild(0)) : nullptr;
        return pLabel ? pLabel->getText().c_str() : "(none)";
    }
    int32_t RowOf(const std::string& sName)
    {
        // Compares the name in column 0 exactly, case included. Tests also use the -1 as proof
        // that a profile has left the table.
        for (uint32_t row = 0; row < Menu().profileTable()->getRowCount(); ++row)
            if (Cell(int32_t(row), 0) == sName)
                return int32_t(row);
        return -1;
    }
    void Toggle(uint32_t rule) { Click(*Menu().gameRuleBox(rule)->getToggleButton()); }
    // This is the suffix of the profile's folder, not the name shown in the table, so it can be
    // passed to Exists().
    static std::string CurrentId() { return CProfileManager::Instance()->GetCurrentProfile()->GetName().c_str(); }
    // Looks up the current profile on each call, so the result follows a selection made in
    // between.
    static const CGameOptions& Stored() { return CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions; }
    void TypeName(const std::string& sName)
    {
        // The click puts the keyboard on the box and setText() empties it, so each call starts a
        // new name. The characters then arrive one at a time as key presses, which puts the box's
        // filter and length limit to the test.
        Click(*Menu().nameBox());
        Menu().nameBox()->setText(StringA());
        for (char c : sName)
            Type(c);
    }
    bool Exists(const char* pszId) const
    {
        // Looks for the file itself, so a profile merely dropped from the manager's list would
        // still count as existing.
        return std::filesystem::exists(m_dir.path() / "user/Korvane" / (std::string("PROFILE_") + pszId) /
                                       "userinfo.xml");
    }
};

// Each step starts from the state the one before it left, so their order matters. Normal is 11,
// bits 0, 1 and 3, with computer difficulty 1. Turning those three off and bits 2, 7 and 8 on
// gives 4 + 128 + 256 = 388, which with computer difficulty 0 is Easy; until the last of these
// switches the pair matches no preset. Choosing Custom keeps the values, so the box falls back to
// Hard while the pair is still Hard's.
TEST_F(OptionsGameTest, DifficultyFollowsTheSwitchesAndTheComputerDifficulty)
{
    COptionsMenu& menu = Open(COptionsMenu::kGameOptionsTab);
    Gui::DropBox& level = *menu.difficultyBox();
    ASSERT_EQ(level.getCurentEntryIdx(), kNormal) << "a new profile plays Normal";
    const struct {
        const char* step;
        std::function<void()> act;
        int32_t level;
    } steps[] = {
        {"computer Easy", [&] { menu.aiDifficultyBox()->selEntry(0); }, kCustom},
        {"collision off", [&] { Toggle(kCollision); }, kCustom},
        {"friendly fire off", [&] { Toggle(kFriendlyFire); }, kCustom},
        {"reloading off", [&] { Toggle(kGunsReloading); }, kCustom},
        {"infinite ammo", [&] { Toggle(kInfinityAmmo); }, kCustom},
        {"immortal crew", [&] { Toggle(kImmortalCrew); }, kCustom},
        {"infinite torpedoes: Easy", [&] { Toggle(kInfinityTorpedos); }, kEasy},
        {"one untoggled: Custom", [&] { Toggle(kImmortalCrew); }, kCustom},
        {"Hard chosen", [&] { level.selEntry(kHard); }, kHard},
        {"Custom over Hard's values", [&] { level.selEntry(kCustom); }, kHard},
        {"computer Normal", [&] { menu.aiDifficultyBox()->selEntry(1); }, kCustom},
        {"Normal chosen", [&] { level.selEntry(kNormal); }, kNormal},
    };
    for (const auto& step : steps) {
        step.act();
        // A mismatch does not stop the loop. As the steps are cumulative, the first one reported
        // is the one to look at.
        EXPECT_EQ(level.getCurentEntryIdx(), step.level) << step.step;
    }
    // Choosing a preset shows its pair in the other widgets.
    level.selEntry(kHard);
    EXPECT_EQ(menu.aiDifficultyBox()->getCurentEntryIdx(), 2);
    // Bit i belongs to switch i. 635 is 512 + 64 + 32 + 16 + 8 + 2 + 1, so bits 2, 7 and 8 are
    // clear: infinite ammunition, the immortal crew and infinite torpedoes are off under Hard.
    for (uint32_t i = 0; i < COptionsMenu::kGameRuleCount; ++i)
        EXPECT_EQ(menu.gameRuleBox(i)->isDown(), ((635u >> i) & 1u) != 0) << "switch " << i;
    // The choices above went to the screen's working copy, so the profile still holds Normal's 1 +
    // 2 + 8.
    EXPECT_EQ(Stored().dwComplexity, 11u) << "only ACCEPT stores";
    Click(*menu.acceptButton());
    EXPECT_EQ(Stored().dwComplexity, 635u);
    EXPECT_EQ(Stored().dwAiComplexity, 2u);
}

TEST_F(OptionsGameTest, GameSlidersAndUnitsWriteTheWorkingCopy)
{
    COptionsMenu& menu = Open(COptionsMenu::kGameOptionsTab);
    // The slider's middle stands for a stored 0. The stored value is the position less 0.5, so 0.8
    // becomes 0.3 and 0.2 becomes -0.3 below.
    EXPECT_FLOAT_EQ(menu.gameSlider(0)->getValue(), 0.5f);
    EXPECT_EQ(menu.unitsBox()->getCurentEntryIdx(), 1) << "metric by default";
    menu.gameSlider(0)->setValue(0.8f);
    menu.gameSlider(1)->setValue(0.2f);
    menu.unitsBox()->selEntry(0);
    Click(*menu.acceptButton());
    EXPECT_NEAR(Stored().fCameraSpeed, 0.3f, 1e-5f);
    EXPECT_NEAR(Stored().fTooltipDelay, -0.3f, 1e-5f);
    EXPECT_FALSE(Stored().bKilometers);
}

TEST_F(OptionsGameTest, ProfileTableShowsProgressCappedAndFrags)
{
    const struct {
        const char* id;
        int completed, unfinished, frags;
        int missions;
        const char* progress;
    } rows[] = {
        {"p1", 1, 1, 7, 4, "25%"},
        {"p2", 5, 0, 0, 4, "100%"},  // more records than missions
        {"p3", 1, 0, 2, 0, "100%"},  // no campaign counts one mission
        {"p4", 0, 2, 0, 0, "0%"},
    };
    // The profiles pile up from one pass to the next, so each is found by its name and not by a
    // fixed row. The mission count has to be set before the screen opens and works out the
    // progress.
    for (const auto& r : rows) {
        MakeProfile(r.id, r.id, r.completed, r.unfinished, r.frags);
        SetCampaignMissions(r.missions);
        Open(COptionsMenu::kGameOptionsTab);
        const int32_t row = RowOf(r.id);
        ASSERT_GE(row, 0) << r.id;
        // Progress is completed records over campaign missions. p1 has 1 of 4, its unfinished
        // record not counting; p2 would reach 125% and is held at 100%; for p3 the count of 0 is
        // taken as 1, which avoids a division by zero.
        EXPECT_EQ(Cell(row, 1), r.progress) << r.id;
        EXPECT_EQ(Cell(row, 2), std::to_string(r.frags)) << r.id;
        Click(*Menu().backButton());
    }
}

TEST_F(OptionsGameTest, NameBoxTakesTwentyCharactersAndRefusesTheListedOnes)
{
    Open(COptionsMenu::kGameOptionsTab);
    TypeName("abcdefghijklmnopqrstuvwxyz");
    // The first twenty letters end at t; the six typed after it are dropped and do not displace
    // earlier ones.
    EXPECT_EQ(std::string(Menu().nameBox()->getText().c_str()), "abcdefghijklmnopqrst");
    for (char refused : std::string("\\/:*?\"<>|'&\t\r\n\x1A")) {
        // The a in front shows that a refused character leaves the text before it alone. Nothing
        // is asked of the b behind it.
        TypeName(std::string("a") + refused + "b");
        const std::string typed = Menu().nameBox()->getText().c_str();
        EXPECT_EQ(typed.find(refused), std::string::npos) << int(refused);
        EXPECT_EQ(typed.substr(0, 1), "a") << int(refused);
    }
}

TEST_F(OptionsGameTest, NewProfileRefusesANameTakenInAnyCaseAndSelectsTheNewOne)
{
    MakeProfile("alpha", "Alpha");
    COptionsMenu& menu = Open(COptionsMenu::kGameOptionsTab);
    const uint32_t rowsBefore = menu.profileTable()->getRowCount();
    TypeName("ALPHA");
    Click(*menu.newProfileButton());
    EXPECT_TRUE(MessageShown());
    // The refusal quotes the name as typed, not as the existing profile spells it.
    EXPECT_EQ(MessageText(), "Profile ALPHA already exist.");
    EXPECT_EQ(menu.profileTable()->getRowCount(), rowsBefore);
    EXPECT_EQ(CurrentId(), "DEFAULT");
    ClickMessage(COptionsMenu::kOk);
    EXPECT_FALSE(MessageShown());

    const int reloads = m_options.reloads;
    // The percent sign checks that a name is handled as plain text: used as a format string, %s
    // would read an argument that is not there.
    TypeName("Beta%s");
    Click(*menu.newProfileButton());
    EXPECT_FALSE(MessageShown());
    // The new id is not fixed by the test; it has to differ from DEFAULT and have its file on
    // disk.
    EXPECT_NE(CurrentId(), "DEFAULT");
    EXPECT_TRUE(Exists(CurrentId().c_str()));
    EXPECT_EQ(std::string(CProfileManager::Instance()->GetCurrentProfile()->GetData().profileUIName.c_str()), "Beta%s");
    EXPECT_EQ(menu.profileTable()->getRowCount(), rowsBefore + 1);
    EXPECT_GE(RowOf("Beta%s"), 0);
    EXPECT_GT(m_options.reloads, reloads) << "the new profile's bindings are read";
    // The launcher settings now belong to the new profile's folder.
    EXPECT_EQ(std::string(m_options.startup->GetDefaultFileName().c_str()),
              std::string(m_options.Folder().c_str()) + StartupSettings::kFileName);
}

TEST_F(OptionsGameTest, SelectingAProfileReadsItsBindingsAndLauncherSettings)
{
    MakeProfile("gamma", "Gamma");
    m_dir.write("user/Korvane/PROFILE_gamma/startup_settings.xml",
                "<?xml version=\"1.0\"?>\n<root><vsyncEnabled val=\"1\"/></root>\n");
    COptionsMenu& menu = Open(COptionsMenu::kGameOptionsTab);
    // Were vertical sync already on, reading the profile's file would show no change and the later
    // check would prove nothing.
    ASSERT_FALSE(m_options.startup->vsyncEnabled);
    const int32_t row = RowOf("Gamma");
    ASSERT_GE(row, 0);
    // A click in column 1 picks the row as well as one in column 0. The profile becomes current
    // with the button, not with this click.
    ClickCell(*menu.profileTable(), row, 1);
    Click(*menu.selectProfileButton());
    EXPECT_EQ(CurrentId(), "gamma");
    EXPECT_TRUE(m_options.startup->vsyncEnabled);
    EXPECT_EQ(std::string(menu.nameBox()->getText().c_str()), "Gamma");
    EXPECT_EQ(std::string(m_options.input->GetDefaultFileName().c_str()),
              std::string(m_options.Folder().c_str()) + InputSettings::kFileName);
}

TEST_F(OptionsGameTest, DeletingTheCurrentProfileSelectsTheFirstLeft)
{
    MakeProfile("delta", "Delta");
    MakeProfile("omega", "Omega");
    // Making omega current first means that its deletion has to leave the manager with another
    // current profile.
    CProfileManager::Instance()->SelectProfile("omega");
    COptionsMenu& menu = Open(COptionsMenu::kGameOptionsTab);
    const uint32_t rowsBefore = menu.profileTable()->getRowCount();
    ClickCell(*menu.profileTable(), RowOf("Omega"), 0);
    Click(*menu.deleteProfileButton());
    EXPECT_EQ(MessageText(), "Delete profile Omega?");
    ClickMessage(COptionsMenu::kYes);
    EXPECT_FALSE(MessageShown());
    EXPECT_FALSE(Exists("omega"));
    std::vector<RefPtr<CProfile>> left;
    CProfileManager::Instance()->EnumerateProfiles(left);
    ASSERT_FALSE(left.empty());
    // The expected profile is read from the enumeration after the deletion, so the test does not
    // depend on the order in which profiles are listed.
    EXPECT_EQ(CurrentId(), left.front()->GetName().c_str());
    EXPECT_EQ(menu.profileTable()->getRowCount(), rowsBefore - 1);
    EXPECT_EQ(RowOf("Omega"), -1);
    EXPECT_EQ(std::string(menu.nameBox()->getText().c_str()),
              CProfileManager::Instance()->GetCurrentProfile()->GetData().profileUIName.c_str());
}

TEST_F(OptionsGameTest, TheLastProfileCannotBeDeleted)
{
    COptionsMenu& menu = Open(COptionsMenu::kGameOptionsTab);
    ASSERT_EQ(menu.profileTable()->getRowCount(), 1u);
    ClickCell(*menu.profileTable(), 0, 0);
    Click(*menu.deleteProfileButton());
    // The click is refused without a question, so there is no YES that could still delete the
    // profile.
    EXPECT_FALSE(MessageShown());
    EXPECT_TRUE(Exists("DEFAULT"));
}

TEST_F(OptionsGameTest, ADeclinedDeletionIsNotRunByALaterYes)
{
    MakeProfile("kept", "Kept");
    COptionsMenu& menu = Open(COptionsMenu::kGameOptionsTab);
    ClickCell(*menu.profileTable(), RowOf("Kept"), 0);
    Click(*menu.deleteProfileButton());
    // NO must drop the deletion's handler along with the box. DEFAULT then uses the same box and
    // the same YES button, and a handler left behind would delete Kept at that click.
    ClickMessage(COptionsMenu::kNo);
    EXPECT_FALSE(MessageShown());
    Click(*menu.defaultButton());
    EXPECT_EQ(MessageText(), "Reset defaults?");
    ClickMessage(COptionsMenu::kYes);
    EXPECT_TRUE(Exists("kept"));
    EXPECT_GE(RowOf("Kept"), 0);
}

TEST_F(OptionsGameTest, DuringAMissionOnlyTheGameOptionsFrameCanBeReached)
{
    MakeProfile("other", "Other");
    COptionsMenu& menu = Open(COptionsMenu::kGameOptionsTab, true);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(menu.inGameCover(i)->visibleFlag()) << i;
    // RowOf() reads the cells directly and still finds the row; the click is stopped by the cover,
    // so no row becomes current.
    ClickCell(*menu.profileTable(), RowOf("Other"), 0);
    EXPECT_EQ(menu.profileTable()->getCurentRow(), -1) << "the table lies under its cover";
    Click(*menu.deleteProfileButton());
    Click(*menu.gameRuleBox(kCollision)->getToggleButton());
    EXPECT_FALSE(MessageShown());
    // Still down, as Normal's 11 has bit 0 set.
    EXPECT_TRUE(menu.gameRuleBox(kCollision)->isDown());
    Click(*menu.difficultyBox()->getHeader());
    EXPECT_FALSE(menu.difficultyBox()->isOpen());
    // The unit system lies outside the covers.
    Click(*menu.unitsBox()->getHeader());
    EXPECT_TRUE(menu.unitsBox()->isOpen());
    // A second click on the header shuts the list again before BACK is pressed.
    Click(*menu.unitsBox()->getHeader());
    Click(*menu.backButton());

    // The reference from the first opening is used again, so one screen object serves both. The
    // covers therefore have to be hidden on this opening, not merely left out when a screen is
    // built.
    Open(COptionsMenu::kGameOptionsTab, false);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(menu.inGameCover(i)->visibleFlag()) << i;
}

} // namespace
