#pragma once
// The options screen, reached from the main menu and from the pause dialog of
// a running mission: three tabs (GAME OPTIONS, VIDEO/AUDIO, CONTROL) over
// working copies of the settings, and ACCEPT, DEFAULT and BACK. Widgets write
// into the working copies only; ACCEPT copies them into the live records and
// files. Brightness and the four volumes are previewed at once and BACK puts
// the stored values back. The pages share one modal message box.
//
// The frame and the VIDEO/AUDIO page live in COptionsMenu.cpp,
// COptionsMenuBox.cpp and COptionsMenuVideo.cpp; the CONTROL page in
// COptionsMenuControl.cpp; the GAME OPTIONS page in COptionsMenuGame.cpp.
#include "config/InputCommandGroup.h"
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "gui/GenericContainer.h"
#include "menu/Framework.h"
#include "sound/SoundSample.h"

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CGameOptions;
class InputSettings;
class CProfile;
class StartupSettings;

namespace Gui {

class Button;
class Checkbox;
class DropBox;
class EditBox;
class Label;
class SliderBar;
class TabContainer;
class TableBox;

class COptionsMenu : public GenericContainer, public InputListener {
public:
    enum Tab : int32_t { kGameOptionsTab = 0, kVideoAudioTab = 1, kControlTab = 2 };
    enum MessageButton : uint32_t { kOk = 0, kYes = 1, kNo = 2 };
    enum VideoBox : uint32_t {
        kRendererBox = 0,
        kQualityBox,
        kSmoothingBox,
        kFilteringBox,
        kTexturesBox,
        kShadowsBox,
        kWaterBox,
        kVideoBoxCount
    };
    enum Volume : uint32_t { kMasterVolume = 0, kEffectsVolume, kMusicVolume, kVoiceVolume, kVolumeCount };
    static constexpr uint32_t kGameRuleCount = 10;
    static constexpr uint8_t kEscapeKey = 27;
    static constexpr const char* kUnboundText = "There are unbound commands in list.";
    static constexpr const char* kRestartText = "Please, restart the game to apply changes.";
    static constexpr const char* kResetText = "Reset defaults?";

    ~COptionsMenu() override;
    static RefPtr<COptionsMenu> create();

    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    // Builds the screen once.
    void init() override;
    void onKeyPress(uint32_t code) override;
    // Escape clicks BACK, only while the screen is the framework's current one.
    void onKey(int character) override;

    // Each showing: the in-game covers, the profile table and all tabs
    // loaded from the live records.
    void setInGame(bool bInGame);
    // Live records into the working copies and the widgets.
    void loadSettings(bool bCurrentTabOnly);
    // ACCEPT: working copies into the live records and files.
    void applySettings(bool bCurrentTabOnly);
    void onDefault();
    void resetDefaults();
    void onBack();
    // Previewed brightness and volumes back to their stored values.
    void revertLiveSettings();

    // The shared modal box. A caller shows the buttons it wants with
    // showMessageButton, which connects the handler for this showing only;
    // hiding the box drops every handler of the showing.
    void showMessageBox(const StringA& sText);
    void hideMessageBox();
    void showMessageButton(MessageButton button, sigc::slot<void()> handler);
    // OK of the restart notice; with bLeave the screen is left as by BACK.
    void closeRestartNotice(bool bLeave);

    // Queries (tests, the framework).
    int32_t currentTab() const;
    bool isInGame() const noexcept { return m_inGame; }
    TabContainer* tabs() const noexcept { return m_tabs.Get(); }
    Button* backButton() const noexcept { return m_back.Get(); }
    Button* acceptButton() const noexcept { return m_accept.Get(); }
    Button* defaultButton() const noexcept { return m_default.Get(); }
    GenericContainer* messageBox() const noexcept { return m_msgBox.Get(); }
    Label* messageLabel() const noexcept { return m_msgLabel.Get(); }
    Button* messageButton(MessageButton button) const noexcept { return m_msgButtons[button].Get(); }
    bool isMessageBoxShown() const;
    Label* titleLabel() const noexcept { return m_title.Get(); }
    const StartupSettings* startupCopy() const noexcept { return m_startup.get(); }
    const CGameOptions* optionsCopy() const noexcept { return m_options.get(); }
    DropBox* resolutionBox() const noexcept { return m_resolution.Get(); }
    DropBox* videoBox(uint32_t index) const noexcept { return index < kVideoBoxCount ? m_videoBoxes[index].Get() : nullptr; }
    Checkbox* vsyncBox() const noexcept { return m_vsync.Get(); }
    SliderBar* brightnessSlider() const noexcept { return m_brightness.Get(); }
    Widget* brightnessCover() const noexcept { return m_brightnessCover.Get(); }
    SliderBar* volumeSlider(uint32_t index) const noexcept { return index < kVolumeCount ? m_volumes[index].Get() : nullptr; }

    // --- VIDEO/AUDIO page -----------------------------------------------------
    void onResolutionChanged();
    void onVideoBoxChanged(uint32_t box);
    void onBrightnessChanged();
    void onVSyncToggled();
    void onVolumeChanged(uint32_t slider);

    // --- CONTROL page (COptionsMenuControl.cpp) -------------------------------
    void buildControlPage();
    // The command list from the live input settings, the table refilled, the
    // changed rows forgotten, the mouse widgets from m_options.
    void loadControlPage();
    // True when a command has no first key: ACCEPT then applies nothing.
    bool hasUnboundCommand() const;
    // The changed rows into the live input settings, which are saved.
    void applyControlPage();
    void fillKeyTable();
    void onCellClicked(int32_t row, int32_t column);
    void onKeyRelease(uint32_t code) override;
    void refreshKeyRow(int32_t row);
    void showCapturePrompt(int32_t row);
    void onSensitivityChanged();
    void onInvertMouseToggled();
    // Puts a key name into a key cell (column 0 first, 1 second key).
    void setKeyCell(int32_t row, int32_t column, const StringA& sKeyName);
    TableBox* keyTable() const noexcept { return m_keyTable.Get(); }
    // What a key cell shows; empty for a row without a command.
    StringA keyCellText(int32_t row, int32_t column) const;
    const ARRAY<InputCommandGroup>& commandList() const noexcept { return m_commands; }
    const ARRAY<int32_t>& changedRows() const noexcept { return m_changedRows; }
    int32_t editRow() const noexcept { return m_editRow; }
    bool isCapturing() const noexcept { return m_capturing; }
    SliderBar* sensitivitySlider() const noexcept { return m_sensitivity.Get(); }
    Checkbox* invertMouseBox() const noexcept { return m_invertMouse.Get(); }
    // --- end of CONTROL page --------------------------------------------------

    // --- GAME OPTIONS page (COptionsMenuGame.cpp) -----------------------------
    void buildGameOptionsPage();
    // The page's widgets from m_options.
    void showGameOptions();
    void refreshProfileTable();
    void onNewProfile();
    void onDeleteProfile();
    void deleteProfile(const StringA& sProfileId);
    void onSelectProfile();
    void onGameSliderChanged(uint32_t slider);
    void onUnitsChanged();
    void onDifficultyChanged();
    void onAiDifficultyChanged();
    void onGameOptionToggled(uint32_t bit);
    void syncDifficultyBox();
    void showProfileName();
    TableBox* profileTable() const noexcept { return m_profileTable.Get(); }
    EditBox* nameBox() const noexcept { return m_nameBox.Get(); }
    Button* newProfileButton() const noexcept { return m_newProfile.Get(); }
    Button* deleteProfileButton() const noexcept { return m_deleteProfile.Get(); }
    Button* selectProfileButton() const noexcept { return m_selectProfile.Get(); }
    DropBox* difficultyBox() const noexcept { return m_difficulty.Get(); }
    DropBox* aiDifficultyBox() const noexcept { return m_aiDifficulty.Get(); }
    DropBox* unitsBox() const noexcept { return m_units.Get(); }
    Checkbox* gameRuleBox(uint32_t i) const noexcept { return i < kGameRuleCount ? m_optionBoxes[i].Get() : nullptr; }
    SliderBar* gameSlider(uint32_t i) const noexcept { return i < 2 ? m_gameSliders[i].Get() : nullptr; }
    Widget* inGameCover(uint32_t i) const noexcept { return i < 2 ? m_inGameCovers[i].Get() : nullptr; }

    // The difficulty presets, DIFFICULTY LEVEL's first entries: the game
    // rules and the computer difficulty of Easy, Normal and Hard. Any other
    // pair is Custom, the last entry.
    struct DifficultyPreset {
        uint32_t dwComplexity;
        uint32_t dwAiComplexity;
    };
    static constexpr std::array<DifficultyPreset, 3> kDifficultyPresets{{{388, 0}, {11, 1}, {635, 2}}};
    static constexpr uint32_t kProfileNameLength = 20;
    // --- end of GAME OPTIONS page ---------------------------------------------

protected:
    COptionsMenu();

private:
    // The frame.
    void addImages();
    void addButtons();
    void buildMessageBox();
    // Hides the box's buttons and drops the handlers of its showing.
    void resetMessageButtons();
    void buildTabs();
    void leave();
    void connectButtonSound(Button& button);
    // The game client's launcher settings, or null while there are none.
    static StartupSettings* liveStartupSettings();
    // The current profile's options, or null while there is none.
    static CGameOptions* profileOptions();
    // Working options, created from the profile (or the defaults) when absent.
    CGameOptions& workingOptions();
    void loadVideoAudio();
    // The VIDEO/AUDIO part of ACCEPT; true when a restart is needed.
    bool applyVideoAudio();
    void applyGameOptions();
    void resetCurrentTab();
    void refreshMapUnits();

    // VIDEO/AUDIO page (COptionsMenuVideo.cpp).
    void buildVideoAudioPage();

    RefPtr<TabContainer> m_tabs;
    RefPtr<DropBox> m_resolution;
    std::array<RefPtr<DropBox>, kVideoBoxCount> m_videoBoxes;
    RefPtr<Checkbox> m_vsync;
    RefPtr<SliderBar> m_brightness;
    // Lies over the brightness slider in windowed mode.
    RefPtr<Widget> m_brightnessCover;
    std::array<RefPtr<SliderBar>, kVolumeCount> m_volumes;
    RefPtr<GenericContainer> m_msgBox;
    RefPtr<Label> m_msgLabel;
    std::array<RefPtr<Button>, 3> m_msgButtons;
    // The handlers connected for the box's current showing.
    std::vector<sigc::connection> m_msgSlots;
    std::unique_ptr<StartupSettings> m_startup;
    std::unique_ptr<CGameOptions> m_options;
    bool m_inGame = false;
    RefPtr<Button> m_back;
    RefPtr<Button> m_accept;
    RefPtr<Button> m_default;
    RefPtr<Label> m_title;

    // --- CONTROL page members -------------------------------------------------
    RefPtr<TableBox> m_keyTable;
    int32_t m_editRow = -1;
    bool m_editSecondKey = false;
    ARRAY<InputCommandGroup> m_commands;
    ARRAY<int32_t> m_changedRows;
    bool m_capturing = false;
    RefPtr<Checkbox> m_invertMouse;
    RefPtr<SliderBar> m_sensitivity;
    // The two key labels of each table row (null on a group's header rows).
    std::vector<std::array<RefPtr<Label>, 2>> m_keyCells;
    // The row's keys shown again, without counting it as changed.
    void showKeyRow(int32_t row);
    // The game client's bindings; null while there is no client.
    static InputSettings* liveInputSettings();
    // --- end of CONTROL page members ------------------------------------------

    // --- GAME OPTIONS page members --------------------------------------------
    RefPtr<TableBox> m_profileTable;
    RefPtr<EditBox> m_nameBox;
    std::array<RefPtr<Checkbox>, kGameRuleCount> m_optionBoxes;
    RefPtr<DropBox> m_difficulty;
    RefPtr<DropBox> m_aiDifficulty;
    RefPtr<DropBox> m_units;
    std::array<RefPtr<SliderBar>, 2> m_gameSliders;
    std::array<RefPtr<Widget>, 2> m_inGameCovers;
    RefPtr<Button> m_newProfile;
    RefPtr<Button> m_deleteProfile;
    RefPtr<Button> m_selectProfile;
    // The table's profiles, row by row.
    std::vector<StringA> m_profileIds;
    void buildProfileHalf(GenericContainer& body);
    void connectGameOptions();
    // DIFFICULTY LEVEL, COMPUTER DIFFICULTY and the rules from m_options.
    void showDifficulty();
    // After a change of profile: its bindings and, unless the profile is
    // new, its launcher settings.
    void reloadProfileSettings(bool bLauncherToo);
    // --- end of GAME OPTIONS page members -------------------------------------
};

} // namespace Gui
