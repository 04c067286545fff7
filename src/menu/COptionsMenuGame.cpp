// The GAME OPTIONS page: the profiles (list, new, delete, select) and the
// game options of the current profile (camera speed, tip delay, unit system,
// difficulty preset, computer difficulty and the ten game rules).
#include "menu/COptionsMenu.h"

#include "config/CampainsDesc.h"
#include "config/Dictionary.h"
#include "config/GameOptions.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "config/RecordFile.h"
#include "config/StartupSettings.h"
#include "core/Logger.h"
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/SliderBar.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "menu/CampaignLink.h"
#include "menu/CampainsMenu.h"
#include "menu/ClientLink.h"
#include "menu/MenuButton.h"
#include "menu/OptionsPageParts.h"
#include "menu/TitledFrame.h"

#include <algorithm>

namespace Gui {

namespace {
namespace gamepage {

constexpr const char* kLog = "GUI/menu/options";
constexpr const char* kTableFamily = "NewMenu.TransparentTableControl";
constexpr const char* kButtonFamily = "NewMenu.MidButton";
constexpr const char* kNameStyle = "NewMenu.LabelMidWhite";
constexpr const char* kRowLabelStyle = "TileGui.ListBox1.LabelMidWhite";
constexpr const char* kSliderFamily = "NewMenu.SliderBar1";
constexpr const char* kCheckboxFamily = "NewMenu.Checkbox1";
constexpr const char* kCoverImage = "GrayImage";
constexpr float kSliderStep = 0.1f;
constexpr float kRowHeight = 3.0f;
constexpr float2 kFrameHeader{18.0f, 2.2f};
// Space between a drop box's edge and its list, handed to ChoiceBox for the three drop boxes of
// this page.
constexpr float kBoxListMargin = 0.18f;
// The place of "Custom Complexity" in the difficulty box, right after Easy, Normal and Hard at 0
// to 2. PresetOf returns it when no preset fits, so it must move with the order of the entries
// given to that box in buildGameOptionsPage.
constexpr uint32_t kCustomEntry = 3;
// Characters a profile name cannot hold: they would break its files.
constexpr char kRefusedNameCharacters[] = "\\/:*?\"<>|'&\t\r\n\x1A";

struct RuleSwitch {
    const char* label;
};
// The order is the storage format: rule i is bit 1 << i of dwComplexity. "GUNS RELOADING" at index
// 3 is therefore bit 8 and "RADAR DAMAGE" at index 5 is bit 32. Moving a row would make its
// checkbox switch another rule in stored options.
constexpr RuleSwitch kRules[COptionsMenu::kGameRuleCount] = {
    {"ENABLE COLLISION"}, {"FRIENDLY FIRE"}, {"INFINITY AMMO"}, {"GUNS RELOADING"},  {"DISABLE PAUSE"},
    {"RADAR DAMAGE"},     {"RADIO DAMAGE"},  {"IMMORTAL CREW"}, {"INFINITY TORPEDOS"}, {"REALISTIC TORPEDOS"},
};

StringA PageText(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

// The dictionary's pattern with its "%s" replaced by the value; the pattern
// is never used as a format, so a translation cannot ask for more.
StringA FillPattern(const char* pszKey, const StringA& sValue)
{
    StringA sText = PageText(pszKey);
    const int at = sText.Find(StringA("%s"));
    // A pattern without the marker is shown as it is and the value is left out.
    if (at < 0)
        return sText;
    // The 2 skips the marker itself. With the pattern "Profile %s already exist." and the value
    // "Max", the marker is found at 8, so the result is "Profile " + "Max" + " already exist.".
    // Only the first marker is replaced.
    return sText.Left(uint32_t(at)) + sValue + sText.Substr(uint32_t(at) + 2);
}

RefPtr<Label> RowLabel(const char* pszStyle, const StringA& sText)
{
    return OptionsPageParts::RowLabel(sText, pszStyle);
}

RefPtr<DropBox> ChoiceBox(std::initializer_list<StringA> entries)
{
    return OptionsPageParts::ChoiceBox(entries, kBoxListMargin);
}

RefPtr<Button> PageButton(const char* pszKey)
{
    RefPtr<Button> button = MenuButton::create(pszKey, SoundEngineDetails::ClickDown);
    button->setFamily(kButtonFamily);
    return button;
}

// Campaign missions over every episode and side; none counts as one, so the
// progress never divides by zero.
int32_t CampaignMissionCount()
{
    // Stays 0 when there is no campaign link or its episodes hold no missions; the std::max at the
    // end then raises it to 1.
    int32_t count = 0;
    if (CampaignLink* pLink = CampaignLink::get())
        for (const CampainsDesc::Episod& episode : pLink->campaign().m_lstEpisode)
            for (const CampainsDesc::Episod::Side& side : episode.m_lstSide)
                count += int32_t(side.m_lstMission.GetSize());
    return std::max(count, 1);
}

// A mission counts as completed through its present rating or through any past rating of 1 or
// more, so a later rating of 0 does not take the progress back.
bool IsCompleted(const CMissionAggregatedStats& record)
{
    return record.missionRating > 0 || std::any_of(record.missionCompletionHistory.begin(),
                                                   record.missionCompletionHistory.end(),
                                                   [](int rating) { return rating >= 1; });
}

// Whole percent, rounded down: 7 completed of 24 gives 700 / 24 = 29. The caller must pass at
// least 1 mission, which CampaignMissionCount ensures. The cap at 100 covers a profile that has
// more completed records than the campaign has missions, and the 64-bit product keeps the
// multiplication from overflowing.
int32_t CampaignProgress(const CProfile& profile, int32_t missions)
{
    const auto& records = profile.GetData().missionStats;
    const auto completed = std::count_if(records.begin(), records.end(), IsCompleted);
    return int32_t(std::min<int64_t>(100, int64_t(completed) * 100 / missions));
}

// The preset entry of a (rules, computer difficulty) pair, or Custom.
uint32_t PresetOf(uint32_t dwComplexity, uint32_t dwAiComplexity)
{
    // Both values must match the same preset. Easy rules with a hard computer, for example, are
    // Custom unless a preset holds exactly that pair.
    for (uint32_t i = 0; i < COptionsMenu::kDifficultyPresets.size(); ++i)
        if (COptionsMenu::kDifficultyPresets[i].dwComplexity == dwComplexity &&
            COptionsMenu::kDifficultyPresets[i].dwAiComplexity == dwAiComplexity)
            return i;
    return kCustomEntry;
}

// Selects an entry only when it exists and is not already shown. The second test matters because
// the handlers of these boxes come back here: onDifficultyChanged leads through showDifficulty and
// syncDifficultyBox to the same box, and the chain ends once the box shows the right entry.
void SelectIfOther(DropBox& box, uint32_t entry)
{
    if (entry < box.getEntriesCount() && box.getCurentEntryIdx() != int32_t(entry))
        box.selEntry(entry);
}

} // namespace gamepage
} // namespace

// Builds both halves of the page, then fills the widgets, then connects their signals. Positions
// and sizes are in the tab body's own units, and the number after each position is the depth, with
// larger values lying in front.
void COptionsMenu::buildGameOptionsPage()
{
    GenericContainer& body = *m_tabs->getTabBody(kGameOptionsTab);
    buildProfileHalf(body);

    CreateTitledFrame(body, {49.0f, 2.0f}, {47.5f, 21.0f}, gamepage::kFrameHeader, gamepage::PageText("GAME OPTIONS"));
    const char* sliderLabels[] = {"CAMERA MOOVEMENT SPEED", "TIP DELAY"};
    // Index 0 is the camera speed and 1 the tip delay. showGameOptions, connectGameOptions and
    // onGameSliderChanged rely on the same order.
    for (uint32_t i = 0; i < m_gameSliders.size(); ++i) {
        body.addChild(gamepage::RowLabel(gamepage::kRowLabelStyle, gamepage::PageText(sliderLabels[i])).Get(), {51.5f, 7.0f + 5.0f * float(i)},
                      1.0f, false);
        RefPtr<HSliderBar> slider = HSliderBar::create();
        slider->setFamily(gamepage::kSliderFamily);
        slider->setStep(gamepage::kSliderStep);
        m_gameSliders[i] = slider;
        body.addChild(slider.Get(), {78.0f, 5.5f + 5.0f * float(i)}, 1.0f, false);
    }
    body.addChild(gamepage::RowLabel(gamepage::kRowLabelStyle, gamepage::PageText("UNIT SYSTEM")).Get(), {51.5f, 17.0f}, 1.0f, false);
    // The entry index stands for the stored flag: 0 is bKilometers off, 1 is on.
    m_units = gamepage::ChoiceBox({gamepage::PageText("Traditional"), gamepage::PageText("Metric")});
    body.addChild(m_units.Get(), {78.0f, 16.9f}, 3.0f, false);

    CreateTitledFrame(body, {49.0f, 25.0f}, {47.5f, 48.0f}, gamepage::kFrameHeader, gamepage::PageText("DIFFICULTY"));
    body.addChild(gamepage::RowLabel(gamepage::kRowLabelStyle, gamepage::PageText("DIFFICULTY LEVEL")).Get(), {51.0f, 30.0f}, 1.0f, false);
    // The first three entries index kDifficultyPresets and the fourth is kCustomEntry, so neither
    // the order nor the count can change here alone.
    m_difficulty = gamepage::ChoiceBox({gamepage::PageText("Easy Complexity"), gamepage::PageText("Normal Complexity"),
                              gamepage::PageText("Hard Complexity"), gamepage::PageText("Custom Complexity")});
    body.addChild(m_difficulty.Get(), {78.0f, 29.9f}, 3.0f, false);
    body.addChild(gamepage::RowLabel(gamepage::kRowLabelStyle, gamepage::PageText("COMPUTER DIFFICULTY")).Get(), {51.0f, 35.5f}, 1.0f, false);
    // There is no Custom entry here: the index 0 to 2 is stored directly as dwAiComplexity.
    m_aiDifficulty =
        gamepage::ChoiceBox({gamepage::PageText("Easy Complexity"), gamepage::PageText("Normal Complexity"), gamepage::PageText("Hard Complexity")});
    body.addChild(m_aiDifficulty.Get(), {78.0f, 35.4f}, 2.0f, false);
    for (uint32_t i = 0; i < kGameRuleCount; ++i) {
        // Two columns of five rules, the second 24 units to the right. Rule 7 has column 24 and y
        // = 5.5 * 2 = 11, which puts its label at (75, 53.5).
        const float column = i < 5 ? 0.0f : 24.0f;
        const float y = 5.5f * float(i % 5);
        body.addChild(gamepage::RowLabel(gamepage::kRowLabelStyle, gamepage::PageText(gamepage::kRules[i].label)).Get(), {51.0f + column, 42.5f + y}, 1.0f,
                      false);
        m_optionBoxes[i] = Checkbox::create();
        m_optionBoxes[i]->setFamily(gamepage::kCheckboxFamily);
        body.addChild(m_optionBoxes[i].Get(), {69.5f + column, 42.9f + y}, 1.0f, false);
    }

    // Over the profile half and the difficulty frame during a mission.
    const struct {
        float2 point, size;
    } covers[] = {{{0.0f, 0.0f}, {48.5f, 100.0f}}, {{48.5f, 23.5f}, {50.5f, 75.0f}}};
    // Depth 10 puts the covers in front of the page's other widgets, which lie at 1 to 3. The
    // second cover starts at y 23.5, just below the GAME OPTIONS frame that ends at 23, so the
    // sliders and the unit system stay usable. Both start hidden.
    for (uint32_t i = 0; i < m_inGameCovers.size(); ++i) {
        m_inGameCovers[i] = Image::createSized(gamepage::kCoverImage, covers[i].size.x, covers[i].size.y);
        m_inGameCovers[i]->hide();
        body.addChild(m_inGameCovers[i].Get(), covers[i].point, 10.0f, false);
    }

    // The widgets get their values before any handler is connected, so this first fill cannot
    // write back into the working options.
    showGameOptions();
    connectGameOptions();
}

// Creates the table with its headings but without rows, which refreshProfileTable adds, and the
// name box and buttons that work on it. The three column shares add up to 1.
void COptionsMenu::buildProfileHalf(GenericContainer& body)
{
    CreateTitledFrame(body, {1.0f, 2.0f}, {47.0f, 71.0f}, gamepage::kFrameHeader, gamepage::PageText("CHOOSE PROFILE"));
    m_profileTable = TableBox::create();
    m_profileTable->setFamily(gamepage::kTableFamily);
    m_profileTable->setHeaderHeight(3.7f);
    m_profileTable->setStrokeWidth(0.18f);
    m_profileTable->initColumns({0.5f, 0.225f, 0.275f});
    m_profileTable->setColLabel(0, gamepage::PageText("Profile name"));
    m_profileTable->setColLabel(1, gamepage::PageText("Campaign"));
    m_profileTable->setColLabel(2, gamepage::PageText("Multiplayer"));
    m_profileTable->setSizeRequest(44.5f, 51.0f);
    body.addChild(m_profileTable.Get(), {2.2f, 4.0f}, 1.0f, false);

    CreateTitledFrame(body, {2.2f, 58.0f}, {44.5f, 13.0f}, gamepage::kFrameHeader, gamepage::PageText("PROFILE NAME"));
    m_newProfile = gamepage::PageButton("New");
    m_deleteProfile = gamepage::PageButton("Delete");
    m_selectProfile = gamepage::PageButton("Select");
    // The buttons share this lower edge, so each y is the edge less the button's height. Their x
    // comes from their width: the first starts at 3.2, the second is centred on 24.5 and the third
    // ends at 45.7.
    const float bottom = 69.2f;
    body.addChild(m_newProfile.Get(), {3.2f, bottom - m_newProfile->size().y}, 2.0f, false);
    body.addChild(m_deleteProfile.Get(),
                  {24.5f - 0.5f * m_deleteProfile->size().x, bottom - m_deleteProfile->size().y}, 2.0f, false);
    body.addChild(m_selectProfile.Get(),
                  {45.7f - m_selectProfile->size().x, bottom - m_selectProfile->size().y}, 2.0f, false);
    body.addChild(gamepage::RowLabel(gamepage::kRowLabelStyle, gamepage::PageText("NAME:")).Get(), {4.0f, 61.0f}, 1.0f, false);
    m_nameBox = EditBox::create();
    m_nameBox->setSizeRequest(31.0f, 3.0f);
    m_nameBox->setMaxCharCount(kProfileNameLength);
    m_nameBox->setAcceptableSymbols(StringA(gamepage::kRefusedNameCharacters), false);
    body.addChild(m_nameBox.Get(), {14.7f, 60.8f}, 1.0f, false);
    showProfileName();

    m_newProfile->signalClick.connect(sigc::mem_fun(*this, &COptionsMenu::onNewProfile));
    m_deleteProfile->signalClick.connect(sigc::mem_fun(*this, &COptionsMenu::onDeleteProfile));
    m_selectProfile->signalClick.connect(sigc::mem_fun(*this, &COptionsMenu::onSelectProfile));
}

void COptionsMenu::connectGameOptions()
{
    // One handler serves both sliders; the bound index tells it which one moved.
    for (uint32_t i = 0; i < m_gameSliders.size(); ++i)
        m_gameSliders[i]->signalValueChange.connect(
            sigc::bind(sigc::mem_fun(*this, &COptionsMenu::onGameSliderChanged), i));
    m_units->signalSelectEntry.connect(sigc::mem_fun(*this, &COptionsMenu::onUnitsChanged));
    m_difficulty->signalSelectEntry.connect(sigc::mem_fun(*this, &COptionsMenu::onDifficultyChanged));
    m_aiDifficulty->signalSelectEntry.connect(sigc::mem_fun(*this, &COptionsMenu::onAiDifficultyChanged));
    // The click comes from the toggle button inside the checkbox. What is bound is the rule's
    // mask, not its index, so onGameOptionToggled can apply it directly: rule 4 passes 16.
    for (uint32_t i = 0; i < kGameRuleCount; ++i)
        m_optionBoxes[i]->getToggleButton()->signalClick.connect(
            sigc::bind(sigc::mem_fun(*this, &COptionsMenu::onGameOptionToggled), 1u << i));
}

// Puts the working options into the widgets. m_units is empty until the page is built, and the
// call then does nothing. Both sliders are centred on 0.5, so a stored 0 stands in the middle and
// onGameSliderChanged takes the 0.5 off again.
void COptionsMenu::showGameOptions()
{
    if (!m_units)
        return;
    // Sliders snap to their step: the working values keep what was stored.
    const CGameOptions stored = workingOptions();
    // Setting a slider can run onGameSliderChanged, which writes the snapped value into the
    // working options. A stored 0.23 goes in as 0.73, snaps to 0.7 and would come back as 0.2.
    // That is why stored is a copy and both fields are put back afterwards.
    m_gameSliders[0]->setValue(stored.fCameraSpeed + 0.5f);
    m_gameSliders[1]->setValue(stored.fTooltipDelay + 0.5f);
    CGameOptions& working = workingOptions();
    working.fCameraSpeed = stored.fCameraSpeed;
    working.fTooltipDelay = stored.fTooltipDelay;
    gamepage::SelectIfOther(*m_units, stored.bKilometers ? 1 : 0);
    showDifficulty();
}

// Shows the computer difficulty and the ten rules, then derives the preset from the two. It reads
// the working options and expects the page's widgets to exist.
void COptionsMenu::showDifficulty()
{
    const CGameOptions& working = workingOptions();
    gamepage::SelectIfOther(*m_aiDifficulty, working.dwAiComplexity);
    for (uint32_t i = 0; i < kGameRuleCount; ++i)
        m_optionBoxes[i]->getToggleButton()->setDown((working.dwComplexity & (1u << i)) != 0);
    syncDifficultyBox();
}

// Rebuilds the table and m_profileIds together. Row n of the table must belong to m_profileIds[n],
// because selecting and deleting know just the row number and look the profile up there.
void COptionsMenu::refreshProfileTable()
{
    std::vector<RefPtr<CProfile>> profiles;
    CProfileManager::Instance()->EnumerateProfiles(profiles);
    m_profileTable->clearRows();
    m_profileIds.clear();
    const int32_t missions = gamepage::CampaignMissionCount();
    for (const RefPtr<CProfile>& pProfile : profiles) {
        const int32_t row = m_profileTable->pushRows(1, gamepage::kRowHeight);
        // A refused row ends the fill before its id is stored, so rows and ids stay equal in
        // number.
        if (row < 0)
            return;
        // This is the profile's internal name, by which SelectProfile and DeleteProfileFiles find
        // it. The player sees profileUIName in the first column instead.
        m_profileIds.push_back(pProfile->GetName());
        const StringA texts[] = {pProfile->GetData().profileUIName,
                                 FormatString("%d%%", gamepage::CampaignProgress(*pProfile, missions)),
                                 FormatString("%d", pProfile->GetData().multiplayerStats.sum_frags)};
        for (uint32_t column = 0; column < 3; ++column) {
            GenericContainer* pCell = m_profileTable->getEntryCont(uint32_t(row), column);
            if (!pCell)
                continue;
            pCell->addChildAnchored(gamepage::RowLabel(gamepage::kNameStyle, texts[column]).Get(), _PIVOT::MiddleLeft, 0.0f, false);
            // The signal carries no row: onSelectProfile reads the table's current one.
            pCell->signalDoubleClick.connect(sigc::mem_fun(*this, &COptionsMenu::onSelectProfile));
        }
    }
}

void COptionsMenu::onSelectProfile()
{
    const int32_t row = m_profileTable->getCurentRow();
    // Covers both no selection, a negative row, and a row without a stored id.
    if (row < 0 || size_t(row) >= m_profileIds.size())
        return;
    CProfileManager& manager = *CProfileManager::Instance();
    // Must come before SelectProfile, after which GetCurrentProfile returns the newly chosen
    // profile and the old one's changes could no longer be saved from here.
    manager.GetCurrentProfile()->Save();
    manager.SelectProfile(m_profileIds[size_t(row)]);
    reloadProfileSettings(true);
    loadSettings(false);
    showProfileName();
    // The episode box goes back to its first entry, since the selection was made under the
    // previous profile. The campaign screen, its box and the box's list may each be absent.
    if (CampainsMenu* pCampaign = Framework::exists() ? Framework::getInstance().getCampainsMenu() : nullptr)
        if (DropBox* pEpisodes = pCampaign->getEpisodeBox(); pEpisodes && pEpisodes->getList())
            pEpisodes->getList()->selEntry(0);
}

void COptionsMenu::onNewProfile()
{
    const StringA sName = m_nameBox->getText();
    if (sName.IsEmpty())
        return;
    // Names are compared in lower case, so "Max" is refused when "MAX" exists. The lowering works
    // on copies: sName keeps the typed spelling for the message and the new profile.
    StringA sLower = sName;
    sLower.MakeLower();
    std::vector<RefPtr<CProfile>> profiles;
    CProfileManager& manager = *CProfileManager::Instance();
    manager.EnumerateProfiles(profiles);
    for (const RefPtr<CProfile>& pProfile : profiles) {
        StringA sExisting = pProfile->GetData().profileUIName;
        if (sExisting.MakeLower() == sLower) {
            showMessageButton(kOk, sigc::mem_fun(*this, &COptionsMenu::hideMessageBox));
            showMessageBox(gamepage::FillPattern("Profile %s already exist.", sName));
            return;
        }
    }
    // The new profile is selected under a generated id, not the typed name, which goes into
    // profileUIName below. The false passed next keeps the launcher settings now in force.
    manager.SelectProfile(CProfile::NewProfileId());
    reloadProfileSettings(false);
    loadSettings(false);
    RefPtr<CProfile> pCurrent = manager.GetCurrentProfile();
    pCurrent->GetData().profileUIName = sName;
    // Saved before the table is refilled, so that the new profile is among those enumerated, under
    // its name.
    pCurrent->Save();
    refreshProfileTable();
    showProfileName();
}

// Asks before deleting. Nothing happens without a valid row or when a single profile is left, so
// the player cannot remove the last one here.
void COptionsMenu::onDeleteProfile()
{
    const int32_t row = m_profileTable->getCurentRow();
    if (row < 0 || size_t(row) >= m_profileIds.size() || m_profileTable->getRowCount() <= 1)
        return;
    std::vector<RefPtr<CProfile>> profiles;
    CProfileManager::Instance()->EnumerateProfiles(profiles);
    const StringA& sId = m_profileIds[size_t(row)];
    // The id stands in for the shown name if the profile is no longer found among those
    // enumerated.
    StringA sShown = sId;
    for (const RefPtr<CProfile>& pProfile : profiles)
        if (pProfile->GetName() == sId)
            sShown = pProfile->GetData().profileUIName;
    // sigc::bind stores its own copy of the id, so the answer applies to the profile asked about
    // even if the selected row changes meanwhile.
    showMessageButton(kYes, sigc::bind(sigc::mem_fun(*this, &COptionsMenu::deleteProfile), sId));
    showMessageButton(kNo, sigc::mem_fun(*this, &COptionsMenu::hideMessageBox));
    showMessageBox(gamepage::FillPattern("Delete profile %s?", sShown));
}

void COptionsMenu::deleteProfile(const StringA& sProfileId)
{
    hideMessageBox();
    // On failure the current profile and the table are left as they were, and a second box
    // replaces the question, which was closed first.
    if (!CProfileManager::DeleteProfileFiles(sProfileId)) {
        showMessageButton(kOk, sigc::mem_fun(*this, &COptionsMenu::hideMessageBox));
        showMessageBox(gamepage::FillPattern("Couldn't delete profile %s.", sProfileId));
        return;
    }
    CProfileManager& manager = *CProfileManager::Instance();
    std::vector<RefPtr<CProfile>> profiles;
    manager.EnumerateProfiles(profiles);
    // The profile released is not saved: its files are gone.
    manager.SelectProfile(profiles.empty() ? StringA(CProfile::kDefaultName) : profiles.front()->GetName());
    // Whichever profile was deleted, the first remaining one is now current, and its own launcher
    // settings are read from its folder.
    reloadProfileSettings(true);
    loadSettings(false);
    refreshProfileTable();
    showProfileName();
}

// Brings the input and launcher settings in line with the current profile, so SelectProfile must
// be called first: the folder is taken from GetCurrentProfile. With bLauncherToo the launcher
// settings come from that folder; without it they are first written there, and the reading that
// follows finds them.
void COptionsMenu::reloadProfileSettings(bool bLauncherToo)
{
    ClientLink* pLink = Framework::clientLink();
    if (!pLink)
        return;
    pLink->reloadInputSettings(false);
    StartupSettings* pLive = pLink->startupSettings();
    if (!pLive)
        return;
    // The live record follows the profile now current, so that the next
    // ACCEPT writes into that profile's folder. A new profile keeps the
    // launcher settings in force: they are written into its folder first.
    const StringA sFolder = CProfileManager::Instance()->GetCurrentProfile()->GetFolder();
    if (!bLauncherToo && !SaveRecordFile(*pLive, sFolder, StartupSettings::kFileName))
        Logger::Instance().Log(Logger::Error, gamepage::kLog, __LINE__, "Launcher settings not written to '%s'",
                               sFolder.c_str());
    *pLive = StartupSettings(sFolder);
}

void COptionsMenu::onGameSliderChanged(uint32_t slider)
{
    // Undoes the offset of showGameOptions: a slider at 0.7 stores 0.2.
    const float value = m_gameSliders[slider]->getValue() - 0.5f;
    (slider == 0 ? workingOptions().fCameraSpeed : workingOptions().fTooltipDelay) = value;
}

void COptionsMenu::onUnitsChanged()
{
    const int32_t entry = m_units->getCurentEntryIdx();
    // Any other index, such as a negative one for no selection, leaves the unit system unchanged.
    if (entry == 0 || entry == 1)
        workingOptions().bKilometers = entry == 1;
}

void COptionsMenu::onGameOptionToggled(uint32_t bit)
{
    // Flips the rule instead of reading the button, which works because showDifficulty sets the
    // buttons from the same bits. With dwComplexity 5, a click on rule 2 (mask 4) leaves 1.
    workingOptions().dwComplexity ^= bit;
    syncDifficultyBox();
}

void COptionsMenu::onAiDifficultyChanged()
{
    const int32_t entry = m_aiDifficulty->getCurentEntryIdx();
    if (entry >= 0 && entry <= 2)
        workingOptions().dwAiComplexity = uint32_t(entry);
    syncDifficultyBox();
}

// Shows the preset that the present rules and computer difficulty amount to. Changing one rule of
// a preset moves the box to Custom, and changing it back returns the box to the preset.
void COptionsMenu::syncDifficultyBox()
{
    const CGameOptions& working = workingOptions();
    gamepage::SelectIfOther(*m_difficulty, gamepage::PresetOf(working.dwComplexity, working.dwAiComplexity));
}

void COptionsMenu::onDifficultyChanged()
{
    const int32_t entry = m_difficulty->getCurentEntryIdx();
    if (entry < 0)
        return;
    CGameOptions& working = workingOptions();
    if (uint32_t(entry) < kDifficultyPresets.size()) {
        // Both values are written before any widget is touched. showDifficulty may run
        // onAiDifficultyChanged, which looks the pair up again and would find a half-changed one
        // otherwise.
        working.dwComplexity = kDifficultyPresets[size_t(entry)].dwComplexity;
        working.dwAiComplexity = kDifficultyPresets[size_t(entry)].dwAiComplexity;
    } else {
        // Custom over a preset's values shows that preset.
        const uint32_t preset = gamepage::PresetOf(working.dwComplexity, working.dwAiComplexity);
        if (preset != gamepage::kCustomEntry) {
            // The values have not changed, so there is nothing else to redraw. With values that
            // match no preset, Custom stays selected and they are kept.
            m_difficulty->selEntry(preset);
            return;
        }
    }
    showDifficulty();
}

void COptionsMenu::showProfileName()
{
    // The name box is missing until the page is built, and HasInstance is asked first so that
    // Instance is not called without a manager.
    if (m_nameBox && CProfileManager::HasInstance())
        m_nameBox->setText(CProfileManager::Instance()->GetCurrentProfile()->GetData().profileUIName);
}

} // namespace Gui
