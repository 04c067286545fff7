/*
 * Stands between the client and the menu framework, turning the client's calls into framework
 * calls and relaying signals in both directions. Initialize comes first: it brings the framework
 * into being, connects the signals and marks the seam as initialized. A load then emits
 * signalBeforeLoad, which stores the mission name that ShowScreenForKind later uses for the
 * in-game screen. Destroy undoes all this, and a later Initialize can build it again.
 */
#include "app/GuiFrameworkSeam.h"

#include "app/seams/IMission.h"
#include "menu/Framework.h"
#include "menu/MessageBox.h"
#include "menu/NetMenu.h"
#include "screens/WaypointLineRegistry.h"
#include "screens/IngameScreen.h"
#include "screens/HudSeams.h"
#include "screens/Map.h"
#include "world/CRootObject.h"

// The quit, load and before-load handlers capture this seam, so they must be cut before it goes.
GuiFrameworkSeam::~GuiFrameworkSeam() {
    Disconnect();
}

// Quit and load requests travel up from the framework, while the load and clear events travel down
// to it. The downward handlers fetch the instance when they fire instead of keeping a reference
// that could outlive it.
void GuiFrameworkSeam::Connect() {
    Gui::Framework& framework = Gui::Framework::getInstance();
    m_connections.push_back(framework.signalQuit.connect([this] { signalQuit.emit(); }));
    m_connections.push_back(
        framework.signalLoadMission.connect([this](const StringA& sName) { signalLoadMission.emit(sName); }));
    m_connections.push_back(signalBeforeLoad.connect([this](const StringA& sName) {
        // Kept because ShowScreenForKind receives only a kind, and the in-game screen needs the
        // mission's name.
        m_sLoading = sName;
        Gui::Framework::getInstance().signalMissionLoading.emit(sName);
    }));
    m_connections.push_back(signalAfterLoad.connect(
        [](const StringA& sName) { Gui::Framework::getInstance().signalMissionLoaded.emit(sName); }));
    m_connections.push_back(
        signalCleared.connect([] { Gui::Framework::getInstance().signalMissionUnloaded.emit(); }));
}

void GuiFrameworkSeam::Disconnect() {
    for (sigc::connection& connection : m_connections)
        connection.disconnect();
    m_connections.clear();
}

// Existing is not enough: the framework must also have been through Initialize since the last
// Destroy.
bool GuiFrameworkSeam::IsReady() const {
    return m_bInitialized && Gui::Framework::exists();
}

void GuiFrameworkSeam::Initialize(const StringA& sMissionName) {
    if (!Gui::Framework::exists()) {
        // A framework that vanished without Destroy leaves old connections behind. Kept beside the
        // new ones, they would make the seam's own signals reach the framework twice for each
        // load.
        Disconnect();
        Connect();
    }
    Gui::Framework::getInstance().initialize(sMissionName);
    m_bInitialized = true;
}

void GuiFrameworkSeam::ShowNoScreen() {
    // LoadMission calls this before Initialize, so on the first load there is no framework yet.
    // Asking getInstance for it here would create one, and Initialize, finding it present, would
    // then skip Connect.
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().showScreen(nullptr);
}

void GuiFrameworkSeam::HideCursor() {
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().hideCursor();
}

void GuiFrameworkSeam::CloseLoadingScreen(bool bFlag) {
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().closeLoadingScreen(bFlag);
}

void GuiFrameworkSeam::ShowScreenForKind(int32_t nKind) {
    if (!Gui::Framework::exists())
        return;
    Gui::Framework& framework = Gui::Framework::getInstance();
    switch (nKind) {
    case IMission::Menu:
        framework.showMainMenu();
        break;
    case IMission::Empty:
        framework.setupCampainsMenu(true);
        break;
    // Ordinary missions and any unknown kind land here, with the name stored by the last
    // signalBeforeLoad.
    default:
        framework.setupIngameScreen(m_sLoading);
        break;
    }
}

void GuiFrameworkSeam::TellPlayer(const StringA& sKey) {
    Gui::MessageBox::tell(sKey.c_str());
}

void GuiFrameworkSeam::ShowIngameScreen() {
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().showNetRespawnScreen();
}

void GuiFrameworkSeam::ShowLoadingStage(const StringA& sText) {
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().setLoadingStage(sText);
}

bool GuiFrameworkSeam::IsSceneVisible() const {
    // With no framework nothing can cover the scene, so it counts as visible.
    return !Gui::Framework::exists() || Gui::Framework::getInstance().m_bSceneUnderGui;
}

void GuiFrameworkSeam::RunFrame() {
    if (!Gui::Framework::exists())
        return;
    // The main thread draws the frame: a loading phase a script opened
    // has no loading left under it.
    Gui::Framework::getInstance().endScriptLoadingPhase();
    Gui::Framework::getInstance().render();
}

void GuiFrameworkSeam::MoveCursor(float fDx, float fDy) {
    Gui::Framework::getInstance().onMouseMove(fDx, fDy);
}

void GuiFrameworkSeam::Wheel(float fDelta) {
    Gui::Framework::getInstance().onWheelScroll(fDelta);
}

void GuiFrameworkSeam::MouseButton(int32_t nButton, bool bPressed) {
    Gui::Framework& framework = Gui::Framework::getInstance();
    // 0 is the left button, 1 the right and 2 the middle one; other numbers are ignored.
    switch (nButton) {
    case 0:
        bPressed ? framework.onLButtonPress() : framework.onLButtonRelease();
        break;
    case 1:
        bPressed ? framework.onRButtonPress() : framework.onRButtonRelease();
        break;
    case 2:
        bPressed ? framework.onMButtonPress() : framework.onMButtonRelease();
        break;
    default:
        break;
    }
}

void GuiFrameworkSeam::KeyPress(uint32_t dwKey) {
    Gui::Framework::getInstance().onKeyPress(dwKey);
}

bool GuiFrameworkSeam::KeyRelease(uint32_t dwKey) {
    Gui::Framework& framework = Gui::Framework::getInstance();
    // Read before the key is passed on, because the handler may move or drop the focus. The caller
    // learns whether a widget held the focus when the key arrived.
    const bool bFocused = framework.getFocused() != nullptr;
    framework.onKeyRelease(dwKey);
    return bFocused;
}

bool GuiFrameworkSeam::KeyCode(uint32_t dwCode) {
    Gui::Framework& framework = Gui::Framework::getInstance();
    // Taken before the press for the same reason as in KeyRelease.
    const bool bFocused = framework.getFocused() != nullptr;
    framework.onVirtualKeyPress(dwCode);
    return bFocused;
}

bool GuiFrameworkSeam::TakesClickAfterMove(float fDx, float fDy) const {
    return IsReady() && Gui::Framework::getInstance().takesClickAfterMove(fDx, fDy);
}

bool GuiFrameworkSeam::FocusCapturesKeyboard() const {
    return Gui::Framework::exists() && Gui::Framework::getInstance().isKeyboardCaptured();
}

// A finished host look-up: the handle in wParam, the status word in lParam.
void GuiFrameworkSeam::OnBrowserMessage(uintptr_t wParam, intptr_t lParam) {
    // A look-up may finish after the GUI is gone, or while there is no network menu; its result is
    // then dropped.
    if (!Gui::Framework::exists())
        return;
    if (Gui::NetMenu* pMenu = Gui::Framework::getInstance().getNetMenu())
        pMenu->onHostResolved(wParam, uint32_t(lParam));
}

void GuiFrameworkSeam::Destroy() {
    // Cut before the framework is destroyed, so nothing it emits on its way out reaches the client
    // through this seam.
    Disconnect();
    m_bInitialized = false;
    if (Gui::Framework::exists())
        Gui::Framework::destroy();
}

bool GuiFrameworkSeam::PauseFromHud(ISceneRoot& root) {
    auto* pRoot = dynamic_cast<CRootObject*>(&root);
    // False for a root of another type or without a framework; the HUD is asked only when both are
    // there.
    return pRoot && Gui::Framework::exists() && Gui::HudSeams::PauseFromHud(*pRoot);
}

void GuiFrameworkSeam::DeleteWaypointCache() {
    WaypointLineRegistry::destroyInstance();
}

void GuiFrameworkSeam::ResetMinimap() {
    if (!Gui::Framework::exists())
        return;
    // TearDownMission calls this on every switch, also before an in-game screen or its map has
    // been made, so each step may find nothing to reset.
    if (Gui::IngameScreen* pScreen = Gui::Framework::getInstance().getIngameScreen())
        if (Gui::Map* pMap = pScreen->getMap())
            pMap->reset();
}
