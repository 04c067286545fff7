#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "gui/GenericContainer.h"
#include "menu/Framework.h"

#include <cstdint>
#include <vector>

class BriefingData;

namespace Gui {

class Button;
class DropBox;
class Image;
class Label;
class ListContainer;
class TabContainer;

// The page on which the player picks a campaign mission: an episode and a
// side drop box, the side's missions with their locks, the chosen mission's
// picture, briefing and star rating, START and a way back to the main menu.
// Which episodes and missions are open follows from the current profile's
// mission statistics. The campaign itself comes from the mission manager
// through the registered CampaignLink; without one the page stays empty.
class CampainsMenu : public GenericContainer, public InputListener {
public:
    static constexpr uint32_t kStarCount = 5;
    // The side index while a refresh rebuilds the mission list.
    static constexpr int32_t kRefreshPending = 999;
    static constexpr float kPictureWidth = 43.5f;
    static constexpr float kPictureHeight = 43.0f;
    // A locked row: light grey, readable on the list's dark blue, and marked
    // as locked at its right end.
    static constexpr uint32_t kDisabledRowColour = 0xFFA0A8B4u;
    static constexpr uint32_t kRowColour = 0xFFFFFFFFu;
    static constexpr const char* kYellowStar = "Menu.ClientWindow.yellowStar";
    static constexpr const char* kGrayStar = "Menu.ClientWindow.grayStar";
    static constexpr const char* kBlackStar = "Menu.ClientWindow.blackStar";
    static constexpr const char* kEpisodeClick = "Sounds\\Menu\\Button_Click_10.wav";
    static constexpr const char* kMissionClick = "Sounds\\Menu\\Button_Click_11.wav";

    static RefPtr<CampainsMenu> create();
    ~CampainsMenu() override;

    void init() override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;

    // Recomputes the episode locks and rebuilds the mission list keeping
    // the episode, the side and the selected mission.
    void refresh();
    void onKey(int character) override;

    // The slots of the page's own widgets.
    void onEpisodeSelected();
    void fillMissions(bool bPlayClick);
    void onMissionSelected();
    void onStart();

    // The side label chosen last, found again in every episode that has a
    // side of that label; one for the whole run.
    static StringA& rememberedSideLabel();

    // The parts, for the framework's wiring and for tests.
    Button* getMainMenuButton() const noexcept { return mainMenuButton.Get(); }
    Button* getStartButton() const noexcept { return startButton.Get(); }
    DropBox* getEpisodeBox() const noexcept { return episodeBox.Get(); }
    DropBox* getSideBox() const noexcept { return sideBox.Get(); }
    ListContainer* getMissionList() const noexcept { return missionList.Get(); }
    ListContainer* getObjectivesList() const noexcept { return objectivesList.Get(); }
    ListContainer* getInfoList() const noexcept { return infoList.Get(); }
    Image* getPicture() const noexcept { return picture.Get(); }
    Image* getStar(uint32_t i) const noexcept { return i < kStarCount ? stars[i].Get() : nullptr; }
    Label* getObjectivesText() const noexcept { return objectivesText.Get(); }
    Label* getObjectivesHeader() const noexcept { return objectivesHeader.Get(); }
    Label* getSecondaryText() const noexcept { return secondaryText.Get(); }
    Label* getSecondaryHeader() const noexcept { return secondaryHeader.Get(); }
    Label* getTitleLabel() const noexcept { return titleLabel.Get(); }
    Label* getLocationLabel() const noexcept { return locationLabel.Get(); }
    int32_t currentEpisode() const noexcept { return episodeIndex; }
    int32_t currentSide() const noexcept { return sideIndex; }
    int32_t selectedMission() const noexcept { return missionIndex; }

protected:
    CampainsMenu() = default;

private:
    // Build parts.
    void buildFrame();
    void buildButtons();
    void buildTab();
    void buildSelection(GenericContainer& page);
    void buildInformation(GenericContainer& page);
    void buildRating(GenericContainer& page);

    void loadEpisodes();
    void showMissionInfo(const StringA& sPath);
    void loadMissionPicture(const StringA& sPhotograph);
    void showStars(const StringA& sMissionKey);
    void layOutObjectives();
    void layOutInformation();
    // Shows a row made by makeRow as locked or open.
    static void markRow(Widget* pRow, bool bLocked);
    static RefPtr<GenericContainer> makeRow(float width, float height, const char* pszStyle, const StringA& sText,
                                            bool bDisabled);
    void addMissionRow(const BriefingData& briefing, bool bEnabled);
    // Fills a drop box with rows of the given texts.
    static void fillDropBox(DropBox& box, const std::vector<StringA>& texts);
    bool isCurrent() const;
    void playClick(const char* pszSound) const;
    // The path "<folder>/<file>" of a mission row of the current side;
    // empty when there is none.
    StringA missionPath(int32_t row) const;

    RefPtr<TabContainer> tab;
    RefPtr<DropBox> episodeBox;
    RefPtr<DropBox> sideBox;
    RefPtr<ListContainer> missionList;
    RefPtr<Image> picture;
    RefPtr<Label> objectivesText;
    RefPtr<Label> objectivesHeader;
    RefPtr<Label> secondaryText;
    RefPtr<Label> secondaryHeader;
    RefPtr<ListContainer> objectivesList;
    RefPtr<Label> titleLabel;
    RefPtr<Label> locationLabel;
    RefPtr<ListContainer> infoList;
    RefPtr<Image> stars[kStarCount];
    int32_t episodeIndex = -1;
    int32_t sideIndex = -1;
    int32_t missionIndex = -1;
    RefPtr<Button> mainMenuButton;
    RefPtr<Button> startButton;
    // The file name of each mission row of the current side: missions
    // without a briefing have no row, so rows and missions differ.
    std::vector<StringA> rowFiles;
};

} // namespace Gui
