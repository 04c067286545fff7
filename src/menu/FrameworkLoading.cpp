// The loading phases: the loading screen opened around every mission load,
// its stage texts, the wait for a fresh key before a mission starts, the
// page that follows a load and the menus' music.
#include "menu/Framework.h"

#include "config/Dictionary.h"
#include "config/FMIKey.h"
#include "config/Forum.h"
#include "config/ForumReader.h"
#include "config/FrameValues.h"
#include "config/InputSystem.h"
#include "config/StartParameters.h"
#include "core/Logger.h"
#include "core/Saveable.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/Skin.h"
#include "menu/CampainsMenu.h"
#include "menu/ClientLink.h"
#include "menu/LoadingScreen.h"
#include "menu/NetMenu.h"
#include "menu/NetRespawn.h"
#include "menu/MenuMusic.h"
#include "screens/ExitMission.h"
#include "screens/HelpDlg.h"
#include "screens/IngameScreen.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "sound/SoundEngine.h"
#include "water/WaterTrackPresetManager.h"

#include <atomic>
#include <cstdlib>

namespace Gui {

namespace {

constexpr const char* kFrameworkLog = "GUI/menu/framework";
// How long the default wait for a window event sleeps before it looks again
// whether the program is closing.
constexpr int kEventWaitMs = 100;

// Shaders are compiled once a process, at its first loading phase.
std::atomic<bool> s_effectsPreloaded{false};
ClientLink* s_pClientLink = nullptr;

StringA Translated(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

// Reads (and so takes off the bus) the key messages of every input block;
// with bStopAtPress it stops at the first press. Whether a press was seen.
bool ReadBlocks(bool bStopAtPress)
{
    InputSystem* pInput = InputSystem::Instance();
    if (!pInput || !Forum::Instance())
        return false;
    bool bPressed = false;
    for (INPUT_BLOCK* pBlock : pInput->GetBlocks()) {
        ForumReader reader(pBlock->m_dwChannel);
        ForumKind kind = nullptr;
        CForumMessage* pMessage = nullptr;
        while (reader.Next(kind, pMessage)) {
            if (kind != FCOM_INPUT_KEY || static_cast<const CFMIKey*>(pMessage)->m_nState == 0)
                continue;
            bPressed = true;
            if (bStopAtPress)
                return true;
        }
    }
    return bPressed;
}

// One input pump: the devices are read and the bus made current.
void PumpInput()
{
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->Update();
    if (Forum* pForum = Forum::Instance())
        pForum->Update(CurrentFrame().fRealTime);
}

} // namespace

void Framework::setClientLink(ClientLink* pLink) noexcept
{
    s_pClientLink = pLink;
}

ClientLink* Framework::clientLink()
{
    return s_pClientLink;
}

bool Framework::waitForWindowEvent()
{
    return eventWait ? eventWait() : dxut::WaitAndDispatchEvent(kEventWaitMs);
}

void Framework::setEventWait(EventWait wait)
{
    eventWait = std::move(wait);
}

void Framework::initialize(const StringA&)
{
    if (!loadingScreen)
        loadingScreen = LoadingScreen::create();
    setupLoadingScreen();
    if (!s_effectsPreloaded.exchange(true)) {
        setLoadingStage(Translated("Compiling shaders..."));
        if (g_pAPI3D)
            g_pAPI3D->PreloadEffects();
    }
    setLoadingStage(Translated("Initializing GUI..."));
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    if (pParams && pParams->show_fps && !fpsStyle)
        fpsStyle = &Skin::getInstance().getParagraphStyle("NewMenu.AStamper18");
    createPages();
    setLoadingStage(StringA());
    CWaterTrackPresetManager::Instance();
    m_bSceneUnderGui = true;
    Logger::Instance().Log(Logger::Notice, kFrameworkLog, __LINE__, "Gui initialization complete");
}

void Framework::createPages()
{
    if (!cursor)
        cursor = Cursor::create();
    hideCursor();
    if (!debugLayer) {
        debugLayer = DebugLayer::create();
        if (debugLayer->visibleFlag())
            debugLayer->hide();
    }
    createTitlePages();
    // Made once and kept for the program's life; each mission load prepares
    // it again.
    if (!ingameScreen)
        ingameScreen = IngameScreen::create();
    if (!exitMission)
        exitMission = ExitMission::create();
    // The pause menu, the yes/no box and the help window: the in-game
    // dialogs the framework shows over the in-game screen.
    if (!pauseDialog)
        createPauseDialog();
    if (!messageBox)
        buildMessageBox();
    if (!helpDialog) {
        RefPtr<HelpDlg> help = HelpDlg::create();
        help->hide();
        helpDialog = help;
    }
    if (!campainsMenu) {
        campainsMenu = CampainsMenu::create();
        widgetSignalSlots.push_back(
            campainsMenu->getMainMenuButton()->signalClick.connect(sigc::mem_fun(*this, &Framework::setupMainMenu)));
    }
    // The network menu's page script runs once; a failed run is tried again
    // with the next set-up.
    if (!netMenuScreen)
        netMenuScreen = RefPtr<NetMenu>(new NetMenu);
    if (!netMenuScreen->isCreated() && netMenuScreen->create())
        netMenu = netMenuScreen->getRoot();
    if (!netRespawnScreen)
        netRespawnScreen = RefPtr<NetRespawn>(new NetRespawn);
    if (!netRespawnScreen->isCreated() && netRespawnScreen->create())
        netRespawn = netRespawnScreen->getRoot();
}

void Framework::setupLoadingScreen()
{
    if (loadingScreen)
        loadingScreen->chooseSplash();
    setFocus(nullptr);
    modals.clear();
    currentScreen = loadingScreen;
    hideCursor();
    if (loadingScreen)
        LoadingScreen::StartLoadingScreenThread(*loadingScreen);
    m_bSceneUnderGui = false;
}

void Framework::setupLoadingScreenForScript()
{
    setupLoadingScreen();
    scriptLoadingPhase = LoadingScreen::IsLoadingScreenThreadRunning();
}

void Framework::endScriptLoadingPhase()
{
    if (!scriptLoadingPhase)
        return;
    scriptLoadingPhase = false;
    if (loadingScreen)
        LoadingScreen::StopLoadingScreenThread(*loadingScreen);
}

void Framework::setLoadingStage(const StringA& sText)
{
    if (!loadingScreen)
        return;
    if (!sText.IsEmpty())
        Logger::Instance().Log(Logger::Notice, kFrameworkLog, __LINE__, "Loading stage: %s", sText.c_str());
    loadingScreen->setStage(sText);
}

void Framework::setLoadingProgress(float fFraction)
{
    if (loadingScreen)
        loadingScreen->setProgress(fFraction);
}

void Framework::closeLoadingScreen(bool bWaitForKey)
{
    if (loadingScreen) {
        if (bWaitForKey) {
            loadingScreen->showPressAnyKey();
            // Presses made while loading (a key still held from the menu
            // among them) must not start the mission: they are read off,
            // pass after pass, until a pass brings none.
            do
                PumpInput();
            while (ReadBlocks(false));
            waitForKeyPress();
        }
        loadingScreen->hidePressAnyKey();
        LoadingScreen::StopLoadingScreenThread(*loadingScreen);
        scriptLoadingPhase = false;
        if (Forum* pForum = Forum::Instance())
            pForum->Clear();
        if (ClientLink* pLink = clientLink())
            pLink->clearKeyQueues();
    }
    showScreen(nullptr);
    hideCursor();
    dxut::RaiseWindow();
}

void Framework::waitForKeyPress()
{
    for (;;) {
        PumpInput();
        if (ReadBlocks(true))
            return;
        // No frame runs while the player reads the screen: the log's lines
        // still reach its file in their time.
        Logger::Instance().FlushIfDue();
        // A closing program waits for nobody.
        if (!waitForWindowEvent())
            return;
    }
}

void Framework::showMainMenu()
{
    showScreen(mainMenu.Get());
    m_bSceneUnderGui = true;
    MenuMusic::playMainTheme(SoundEngine::Instance());
}

void Framework::setupCampainsMenu(bool bPlayMusic)
{
    showScreen(campainsMenu.Get());
    if (campainsMenu)
        campainsMenu->refresh();
    m_bSceneUnderGui = false;
    if (bPlayMusic)
        MenuMusic::playCampaignTheme(SoundEngine::Instance(), std::rand());
}

void Framework::setupMainMenu()
{
    ClientLink* pLink = clientLink();
    const int32_t nKind = pLink ? pLink->missionKind() : ClientLink::kNoMission;
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    if (nKind == ClientLink::kNoMission || nKind == ClientLink::kMenuHolder || !pParams)
        showMainMenu();
    else
        pLink->loadNextFrame(pParams->menu_mission_holder);
}

void Framework::returnToCampaign()
{
    ClientLink* pLink = clientLink();
    const int32_t nKind = pLink ? pLink->missionKind() : ClientLink::kNoMission;
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    if (nKind == ClientLink::kNoMission || nKind == ClientLink::kCampaignHolder || !pParams)
        setupCampainsMenu(true);
    else
        pLink->loadNextFrame(pParams->empty_mission_holder);
}

void Framework::onMissionLoading(const StringA&)
{
    SaveLoadSystem::ResetSaveSerial();
    // The in-game screen is reset, its messages cleared and its HUD put in
    // the third-person view once the mission has loaded (onMissionLoaded).
}

void Framework::onMissionLoaded(const StringA& sName)
{
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->SetScriptInputDisabled(false);
    if (ingameScreen) {
        ingameScreen->refreshObjectives(sName);
        ingameScreen->prepareForMission();
    }
}

} // namespace Gui
