/*
 * Lets the player edit settings in working copies, so that they count only once applied. m_options
 * copies the profile's options and m_startup stands beside the live startup settings.
 * loadSettings() refreshes the copy from the profile and shows it, applySettings() writes the
 * copies back and saves them, and leave() first undoes brightness and volume changes that were not
 * applied. Both load and apply take a flag that limits them to the open tab, which DEFAULT uses;
 * ACCEPT covers all tabs and then leaves.
 */
#include "menu/COptionsMenu.h"

#include "config/Dictionary.h"
#include "config/GameOptions.h"
#include "config/InputSystem.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "config/StartupSettings.h"
#include "core/Logger.h"
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/SliderBar.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/WidgetFactory.h"
#include "menu/ClientLink.h"
#include "menu/MenuButton.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/Map.h"
#include "screens/World.h"

namespace Gui {

namespace {

constexpr const char* kLog = "GUI/menu/options";
constexpr const char* kBackImage = "NewMenu.BackImage";
constexpr const char* kTopImage = "NewMenu.MainTopImage";
constexpr const char* kBottomImage = "NewMenu.BottomImage";
constexpr const char* kTitleStyle = "NewMenu.AStamper48";
constexpr const char* kTabTitles[] = {"GAME OPTIONS", "VIDEO/AUDIO", "CONTROL"};
constexpr float kTitleCentreX = 81.0f;
constexpr float kTitleY = 2.3f;
constexpr float kButtonsY = 91.75f;
constexpr float kBackRight = 18.0f;
constexpr float kAcceptLeft = 82.0f;
constexpr float kDefaultCentreX = 50.0f;
// The back image lies under everything, the bands over the tabs' edges.
constexpr float kBackDepth = 0.0f;
constexpr float kTabsDepth = 1.0f;
constexpr float kBandDepth = 1000.0f;
constexpr float kTitleDepth = 1001.0f;
constexpr float kButtonDepth = 1002.0f;
// The in-game screen switch's code for "back to the game".
constexpr int32_t kBackToGame = 5;

StringA Translated(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

} // namespace

COptionsMenu::COptionsMenu() = default;

COptionsMenu::~COptionsMenu()
{
    // These slots call methods of this screen, so they are cut before its members go.
    for (sigc::connection& slot : m_msgSlots)
        slot.disconnect();
    if (Framework::exists())
        Framework::getInstance().removeInputListener(this);
}

RefPtr<COptionsMenu> COptionsMenu::create()
{
    return adoptNew(new COptionsMenu);
}

float COptionsMenu::optimalWidth(float)
{
    return 100.0f;
}

float COptionsMenu::optimalHeight(float)
{
    return 100.0f;
}

void COptionsMenu::init()
{
    GenericContainer::init();
    m_editRow = -1;
    m_capturing = false;
    m_inGame = false;
    setSizeRequest(100.0f, 100.0f);
    addImages();
    addButtons();
    buildMessageBox();
    buildTabs();
    buildVideoAudioPage();
    buildControlPage();
    buildGameOptionsPage();
    // Registered last, so that no key reaches the screen before its buttons and pages exist.
    Framework::getInstance().addInputListener(this);
}

void COptionsMenu::addImages()
{
    RefPtr<Image> back = Image::createSized(kBackImage, 100.0f, 100.0f);
    addChild(back.Get(), {0.0f, 0.0f}, kBackDepth, false);
    RefPtr<Image> top = Image::createSized(kTopImage, 100.0f, -1.0f);
    addChild(top.Get(), {0.0f, 0.0f}, kBandDepth, false);
    RefPtr<Image> bottom = Image::createSized(kBottomImage, 100.0f, -1.0f);
    addChild(bottom.Get(), {0.0f, 100.0f - bottom->size().y}, kBandDepth, false);

    m_title = Label::create();
    m_title->setStyle(kTitleStyle);
    m_title->setText(Translated("OPTIONS").c_str());
    // A title 30 wide starts at 81 - 15 = 66, so its middle stays put in every language.
    addChild(m_title.Get(), {kTitleCentreX - 0.5f * m_title->optimalWidth(-1.0f), kTitleY}, kTitleDepth, false);
    // Pictures and title only: the bands lie over the tab row and the
    // buttons' edges, and a click goes through them.
    for (Widget* pPart : {static_cast<Widget*>(back.Get()), static_cast<Widget*>(top.Get()),
                          static_cast<Widget*>(bottom.Get()), static_cast<Widget*>(m_title.Get())})
        pPart->switchPickable(false);
}

void COptionsMenu::addButtons()
{
    const auto sound = SoundEngineDetails::ClickDown;
    m_back = MenuButton::create("BACK", sound);
    // BACK is held by its right edge, ACCEPT by its left and DEFAULT by its middle. With buttons
    // 14 wide they start at 4, 82 and 43, and a longer translation grows away from the fixed
    // point.
    addChild(m_back.Get(), {kBackRight - m_back->size().x, kButtonsY}, kButtonDepth, false);
    m_accept = MenuButton::create("ACCEPT", sound);
    addChild(m_accept.Get(), {kAcceptLeft, kButtonsY}, kButtonDepth, false);
    m_default = MenuButton::create("DEFAULT", sound);
    addChild(m_default.Get(), {kDefaultCentreX - 0.5f * m_default->size().x, kButtonsY}, kButtonDepth, false);
    // Passing false applies all tabs, not just the open one.
    m_accept->signalClick.connect([this] { applySettings(false); });
    m_default->signalClick.connect(sigc::mem_fun(*this, &COptionsMenu::onDefault));
}

void COptionsMenu::buildTabs()
{
    m_tabs = TabContainer::create();
    m_tabs->setStrokeWidth(0.27f);
    // Must match the number of entries in kTabTitles and the bound of the loop below, which uses
    // one index for both.
    m_tabs->setTabCount(3);
    m_tabs->setHeaderShift(5.0f);
    m_tabs->setTabButtonPad(0.1f);
    m_tabs->setTabButtonSize(18.0f, -1.0f);
    m_tabs->setSizeRequest(98.0f, 78.0f);
    // The tabs reach down to 11 + 78 = 89 and so end above the buttons at 91.75.
    addChild(m_tabs.Get(), {1.0f, 11.0f}, kTabsDepth, false);
    for (int32_t i = 0; i < 3; ++i)
        m_tabs->setTabLabel(i, Translated(kTabTitles[i]).c_str());
}

int32_t COptionsMenu::currentTab() const
{
    // Before buildTabs has run there is no current tab, and -1 stands for that.
    return m_tabs ? m_tabs->getCurrentTab() : -1;
}

void COptionsMenu::onKeyPress(uint32_t) {}

void COptionsMenu::onKey(int character)
{
    if (character != kEscapeKey || !Framework::exists() || !Framework::getInstance().isRoot(this))
        return;
    // Takes the button's way out, and only while this is the current screen, so Escape on another
    // screen does nothing here.
    m_back->signalClick.emit();
}

CGameOptions* COptionsMenu::profileOptions()
{
    // Null without a manager or a current profile, and each caller has to test for it. The counted
    // reference ends with this function, so the pointer relies on the manager keeping the profile:
    // ask again for each use and do not store it.
    if (!CProfileManager::HasInstance())
        return nullptr;
    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    return pProfile ? &pProfile->GetData().userOptions : nullptr;
}

CGameOptions& COptionsMenu::workingOptions()
{
    // Made on first use, from the profile or, without one, from the defaults. Later changes to the
    // profile reach the copy only through loadSettings.
    if (!m_options) {
        const CGameOptions* pProfile = profileOptions();
        m_options = pProfile ? std::make_unique<CGameOptions>(*pProfile) : std::make_unique<CGameOptions>();
    }
    return *m_options;
}

void COptionsMenu::setInGame(bool bInGame)
{
    // Set before the reload below, which covers all tabs: with a profile at hand, option edits not
    // yet applied are replaced by its values.
    m_inGame = bInGame;
    for (const RefPtr<Widget>& cover : m_inGameCovers)
        if (cover)
            cover->show(bInGame);
    refreshProfileTable();
    loadSettings(false);
}

void COptionsMenu::loadSettings(bool bCurrentTabOnly)
{
    const int32_t tab = currentTab();
    if (!bCurrentTabOnly || tab == kVideoAudioTab)
        loadVideoAudio();
    if (!bCurrentTabOnly || tab == kGameOptionsTab) {
        // A copy made just now already holds the profile's values, mouse fields included, so only
        // an older one has to be refreshed.
        if (!m_options) {
            workingOptions();
        } else if (const CGameOptions* pProfile = profileOptions()) {
            // The mouse fields belong to the CONTROL tab.
            const float fSensitivity = m_options->fSensitivity;
            const bool bInvert = m_options->bInvertMouse;
            *m_options = *pProfile;
            // Put back after the whole profile was copied over them. With 0.4 in the copy and 0.1
            // in the profile, loading this tab alone keeps 0.4, so an edit on the CONTROL tab
            // survives.
            m_options->fSensitivity = fSensitivity;
            m_options->bInvertMouse = bInvert;
        }
        showGameOptions();
    }
    if (!bCurrentTabOnly || tab == kControlTab) {
        // On a full load this replaces the mouse values kept above with the profile's. Without a
        // profile the working values stand.
        CGameOptions& options = workingOptions();
        if (const CGameOptions* pProfile = profileOptions()) {
            options.fSensitivity = pProfile->fSensitivity;
            options.bInvertMouse = pProfile->bInvertMouse;
        }
        loadControlPage();
    }
}

void COptionsMenu::applySettings(bool bCurrentTabOnly)
{
    const int32_t tab = currentTab();
    // True for each section when all tabs are applied, otherwise just for the open one.
    auto covers = [&](int32_t section) { return !bCurrentTabOnly || tab == section; };
    CGameOptions* pProfile = profileOptions();
    if (covers(kControlTab)) {
        // Checked before anything is written: if a command has no key, the whole call ends here,
        // no setting of any tab changes and the screen stays open.
        if (hasUnboundCommand()) {
            showMessageButton(kOk, sigc::mem_fun(*this, &COptionsMenu::hideMessageBox));
            showMessageBox(Translated(kUnboundText));
            return;
        }
        applyControlPage();
        // Without a profile the mouse values remain in the working copy only.
        if (pProfile) {
            pProfile->fSensitivity = workingOptions().fSensitivity;
            pProfile->bInvertMouse = workingOptions().bInvertMouse;
        }
    }
    bool bRestart = false;
    if (covers(kVideoAudioTab))
        bRestart = applyVideoAudio();
    if (covers(kGameOptionsTab))
        applyGameOptions();
    // Comes after all sections have written their fields, so one save holds them all. A failure is
    // logged and does not stop the rest: the new values stay in the profile object.
    if (CProfileManager::HasInstance())
        if (RefPtr<CProfile> pCurrent = CProfileManager::Instance()->GetCurrentProfile())
            if (!pCurrent->Save())
                Logger::Instance().Log(Logger::Error, kLog, __LINE__, "Could not save the current profile");
    refreshMapUnits();
    if (bRestart) {
        // Leaving has to wait for the notice, so its OK button carries the decision: after ACCEPT
        // bLeave is true and OK closes the screen, after DEFAULT it is false and the player stays
        // on the tab.
        showMessageButton(kOk, [this, bLeave = !bCurrentTabOnly] { closeRestartNotice(bLeave); });
        showMessageBox(Translated(kRestartText));
    } else if (!bCurrentTabOnly) {
        leave();
    }
}

bool COptionsMenu::applyVideoAudio()
{
    bool bRestart = false;
    StartupSettings* pLive = liveStartupSettings();
    if (pLive && m_startup) {
        StartupSettings& live = *pLive;
        const StartupSettings& work = *m_startup;
        // Copies a field only when it differs and notes that a restart is due. Live texture_detail
        // 2 against a working 1 becomes 1 and sets bRestart; if all fields agree, no notice
        // appears.
        auto take = [&bRestart](auto& liveField, const auto& workField) {
            if (liveField != workField) {
                liveField = workField;
                bRestart = true;
            }
        };
        take(live.use_dx10, work.use_dx10);
        take(live.image_quality, work.image_quality);
        take(live.water_quality, work.water_quality);
        take(live.texture_detail, work.texture_detail);
        take(live.antialiasing, work.antialiasing);
        take(live.texture_filtering, work.texture_filtering);
        take(live.shadowsEnabled, work.shadowsEnabled);
        take(live.resolutionModeIndex, work.resolutionModeIndex);
        take(live.m_bWindowed, work.m_bWindowed);
        take(live.vsyncEnabled, work.vsyncEnabled);
        // Taken without the helper, since a change of brightness alone asks for no restart.
        live.gamma = work.gamma;
        // Saved even when nothing differed; a failed save is logged and the live values stay as
        // set.
        if (!live.Save())
            Logger::Instance().Log(Logger::Error, kLog, __LINE__, "Could not save '%s'",
                                   live.GetDefaultFileName().c_str());
    }
    CGameOptions& work = workingOptions();
    // The order must be that of the volume indices, because the values are picked out by index
    // below. They are copied before a slider moves, so the handlers' writes to the working options
    // cannot affect the loop.
    const float values[kVolumeCount] = {work.fMasterVolume, work.fEffectsVolume, work.fMusicVolume,
                                        work.fVoiceVolume};
    for (uint32_t i = 0; i < kVolumeCount; ++i)
        if (m_volumes[i])
            m_volumes[i]->setValue(values[i]);
    if (CGameOptions* pProfile = profileOptions()) {
        // The sliders' handlers wrote the same values back into the copy.
        pProfile->fMasterVolume = values[kMasterVolume];
        pProfile->fMusicVolume = values[kMusicVolume];
        pProfile->fEffectsVolume = values[kEffectsVolume];
        pProfile->fVoiceVolume = values[kVoiceVolume];
    }
    return bRestart;
}

void COptionsMenu::applyGameOptions()
{
    CGameOptions* pProfile = profileOptions();
    if (!pProfile)
        return;
    const CGameOptions& work = workingOptions();
    // Copied field by field: taking the whole copy would carry over volume and mouse edits from
    // other tabs when only this one is applied.
    pProfile->fCameraSpeed = work.fCameraSpeed;
    pProfile->fTooltipDelay = work.fTooltipDelay;
    pProfile->bKilometers = work.bKilometers;
    pProfile->dwComplexity = work.dwComplexity;
    pProfile->dwAiComplexity = work.dwAiComplexity;
}

void COptionsMenu::refreshMapUnits()
{
    // The tactical map's labels follow the chosen speed unit.
    if (!Framework::exists())
        return;
    // Outside a mission there may be no in-game screen or no map, and then there is nothing to
    // refresh.
    if (IngameScreen* pScreen = Framework::getInstance().getIngameScreen())
        if (Map* pMap = pScreen->getMap())
            pMap->getWorld().updateSpeedUnit();
}

void COptionsMenu::closeRestartNotice(bool bLeave)
{
    // Closed first, so that leave() finds no open box.
    hideMessageBox();
    if (bLeave)
        leave();
}

void COptionsMenu::onDefault()
{
    // Both buttons are given their actions before the box appears. YES resets just the open tab;
    // NO only closes the box.
    showMessageButton(kYes, sigc::mem_fun(*this, &COptionsMenu::resetDefaults));
    showMessageButton(kNo, sigc::mem_fun(*this, &COptionsMenu::hideMessageBox));
    showMessageBox(Translated(kResetText));
}

void COptionsMenu::resetDefaults()
{
    // The question is closed before the settings are applied, as applySettings may open the
    // restart notice in the same box and a later hide would remove it.
    hideMessageBox();
    resetCurrentTab();
    // Applied before reloading: loadSettings copies the profile over the working options, so the
    // other order would bring the old values back and lose the reset.
    applySettings(true);
    loadSettings(true);
}

void COptionsMenu::resetCurrentTab()
{
    // Changes the working copies; the profile and the live startup settings get the values from
    // the applySettings call that follows in resetDefaults.
    CGameOptions& work = workingOptions();
    switch (currentTab()) {
    case kGameOptionsTab:
        // A running mission keeps its difficulty.
        if (!m_inGame) {
            const CGameOptions defaults;
            work.dwComplexity = defaults.dwComplexity;
            work.dwAiComplexity = defaults.dwAiComplexity;
        }
        work.fCameraSpeed = 0.0f;
        work.fTooltipDelay = 0.0f;
        work.bKilometers = true;
        break;
    // The braces limit the scope of defaults; without them the labels below would jump past its
    // initialisation, which C++ forbids.
    case kVideoAudioTab: {
        // The launcher's defaults; the window flag from the start parameters.
        if (m_startup)
            m_startup->SetDefaults();
        const CGameOptions defaults;
        work.fMasterVolume = defaults.fMasterVolume;
        work.fEffectsVolume = defaults.fEffectsVolume;
        work.fMusicVolume = defaults.fMusicVolume;
        work.fVoiceVolume = defaults.fVoiceVolume;
        break;
    }
    case kControlTab:
        // The mouse fields are reset in the working copy, while the input settings are reloaded
        // through the client link; without a link those stay as they are.
        work.bInvertMouse = false;
        work.fSensitivity = 0.0f;
        if (ClientLink* pLink = Framework::clientLink())
            pLink->reloadInputSettings(true);
        break;
    default:
        break;
    }
}

void COptionsMenu::revertLiveSettings()
{
    // The slider stands 0.5 above the gamma value, so a live gamma of 0.2 puts it at 0.7. It is
    // moved only if the working gamma differs, which is not so after ACCEPT.
    const StartupSettings* pLive = liveStartupSettings();
    if (pLive && m_startup && m_brightness && pLive->gamma != m_startup->gamma)
        m_brightness->setValue(pLive->gamma + 0.5f);
    const CGameOptions* pStored = profileOptions();
    if (!pStored || !m_options)
        return;
    // Both arrays are filled before the loop, since moving a slider makes its handler write to
    // m_options. They share one order, that of m_volumes.
    const float stored[kVolumeCount] = {pStored->fMasterVolume, pStored->fEffectsVolume, pStored->fMusicVolume,
                                        pStored->fVoiceVolume};
    const float working[kVolumeCount] = {m_options->fMasterVolume, m_options->fEffectsVolume,
                                         m_options->fMusicVolume, m_options->fVoiceVolume};
    // Only changed volumes move: 0.8 stored and 0.3 in the copy sets the slider back to 0.8, while
    // equal values leave it alone.
    for (uint32_t i = 0; i < kVolumeCount; ++i)
        if (m_volumes[i] && stored[i] != working[i])
            m_volumes[i]->setValue(stored[i]);
}

void COptionsMenu::onBack()
{
    leave();
}

void COptionsMenu::leave()
{
    // Escape may leave with the box open: it goes with the screen.
    if (isMessageBoxShown())
        hideMessageBox();
    // Done before the framework is asked for, so that unapplied brightness and volumes are undone
    // even when there is no screen to go to.
    revertLiveSettings();
    // ACCEPT, onBack and the restart notice all leave through here, so dialog input is enabled
    // again on each of these ways.
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->SetDialogInputDisabled(false);
    if (!Framework::exists())
        return;
    Framework& framework = Framework::getInstance();
    if (m_inGame) {
        // Back to the running mission the way the pause menu goes back:
        // the pause it stood in is undone and the HUD it left comes again.
        IngameScreen* pScreen = framework.getIngameScreen();
        // A missing screen counts as a missing HUD; the in-game screen is then set up directly
        // instead of switched to.
        if (Hud* pHud = pScreen ? pScreen->getContext() : nullptr)
            SwitchIngameScreen(*pHud, kBackToGame, 0);
        else
            framework.setupIngameScreen();
        refreshMapUnits();
    } else {
        framework.setupMainMenu();
    }
}

} // namespace Gui
