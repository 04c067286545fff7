/*
 * Switches between the in-game screen and the screens shown in its place, such as the pause menu,
 * help, options and debriefing. One entry point serves both directions, and whether the in-game
 * screen is current decides which one runs. Leaving records the HUD mode and the pause state in
 * two file-wide variables, pauses the game, shows the screen and takes the HUD away. Returning
 * reads the same variables to put the game and the HUD back, so the two halves have to agree on
 * them.
 */
#include "screens/Hud.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "screens/HelpDlg.h"
#include "screens/IngameScreen.h"
#include "screens/ObjectivesDlg.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"
#include "screens/WeaponBinocular.h"
#include "view/CCamera.h"
#include "weapons/CWeaponObject.h"

namespace Gui {

namespace {

// What the switch remembers between leaving the in-game screen and coming
// back: the HUD mode and whether the game stood paused.
int32_t g_savedHudMode = Hud::kThirdPerson;
bool g_bPausedBefore = false;

// Callers hand these over as plain numbers, as ShowResultScreen does, so reordering them would
// change which screen appears.
enum ScreenKind : int32_t {
    kPauseMenu = 0,
    kReportWithContinue = 1,
    kReportWithoutContinue = 2,
    kStatistics = 3,
    kExitMission = 4,
    kBackToGame = 5,
    kHelp = 6,
    kOptions = 7,
};
constexpr const char* kSwitchLog = "GUI/screens/hud";

// Each policy but the first drops one step: pausing on the way out, restoring on the way back, or
// recording the pause state on the way out.
enum PausePolicy : int32_t { kPauseAndRestore = 0, kNoPause = 1, kNoRestore = 2, kNoPauseState = 3 };

bool IsDebriefing(int32_t nKind)
{
    return nKind == kReportWithContinue || nKind == kReportWithoutContinue || nKind == kStatistics;
}

void ShowScreenOfKind(ScreensHost::Framework& framework, int32_t nKind)
{
    switch (nKind) {
    case kReportWithContinue:
    case kReportWithoutContinue:
    case kStatistics:
        framework.showDebriefing(nKind);
        break;
    case kExitMission:
        framework.showExitScreen();
        break;
    case kHelp:
        framework.showHelpScreen();
        break;
    case kOptions:
        framework.showOptionsScreen();
        break;
    // The pause dialog also answers for kinds without a case of their own.
    default:
        framework.showPauseDialog();
        break;
    }
}

void CloseDialogs(IngameScreen& screen)
{
    if (screen.getHelpDlg().visibleFlag())
        screen.getHelpDlg().close();
    if (screen.getObjectivesDlg().visibleFlag())
        screen.getObjectivesDlg().hide();
}

void TogglePause(ScreensHost::Client& client)
{
    client.requestPause(!client.isPaused());
}

void LeaveIngameScreen(Hud& context, int32_t nKind, int32_t nPolicy)
{
    ScreensHost::Framework& framework = ScreensHost::framework();
    ScreensHost::Client& client = ScreensHost::client();
    // The mode has to be read before changeHud(kNoHud) below, or the return would bring back an
    // empty HUD.
    g_savedHudMode = context.getMode();
    const IngameScreen* pScreen = context.getScreen();
    // While a reel runs, only the statistics may take the screen.
    if (pScreen && pScreen->isReelRunning() && nKind != kStatistics)
        return;
    // Paused behind a screen that cannot come, the game would stand still
    // with nothing to leave it by: without a debriefing screen a result
    // leaves the game playing.
    if (IsDebriefing(nKind) && !framework.hasDebriefing()) {
        Logger::Instance().Log(Logger::Notice, kSwitchLog, __LINE__,
                               "No debriefing screen for the mission's result %d: play goes on", nKind);
        return;
    }
    // Neither the help nor the logbook stays open behind the screen shown.
    if (IngameScreen* pIngame = framework.ingameScreen())
        CloseDialogs(*pIngame);
    if (StaticPanel* pPanel = context.getStaticPanel())
        pPanel->setMapMaximised(true);
    // A network game is neither paused nor covered by a screen. By now the open dialogs are closed
    // and the map setting is made, and that is all the request does.
    if (client.isNetworkGame()) {
        framework.returnToIngameScreen();
        return;
    }
    // The state is recorded before the toggle. A running game stores false and is paused, and the
    // return sees false against true and toggles it back. A game already paused stores true, is
    // not toggled, and stays paused on return.
    if (nPolicy != kNoPauseState)
        g_bPausedBefore = client.isPaused();
    if (!client.isPaused() && nPolicy != kNoPause)
        TogglePause(client);
    ShowScreenOfKind(framework, nKind);
    context.changeHud(Hud::kNoHud, nullptr);
    if (auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera))
        pCamera->SuspendPolicyInput();
}

void ReturnToIngameScreen(Hud& context, int32_t nKind, int32_t nPolicy)
{
    ScreensHost::Framework& framework = ScreensHost::framework();
    ScreensHost::Client& client = ScreensHost::client();
    // From any screen but the help or the pause menu, only an explicit kBackToGame leads back.
    if (!framework.isHelpOrPauseMenuVisible() && nKind != kBackToGame)
        return;
    if (nPolicy != kNoRestore && g_bPausedBefore != client.isPaused())
        TogglePause(client);
    framework.closeRespawnScreen();
    framework.returnToIngameScreen();
    context.changeHud(g_savedHudMode, context.m_naval.Get());
    auto* pWeapon = dynamic_cast<CWeaponObject*>(context.m_weapon.Get());
    // The view is opened after changeHud, because a view switch closes any binocular view. It
    // comes back only if the weapon still has the focus and has a view of its own.
    if (pWeapon && context.m_focus.Get() == context.m_weapon.Get() && WeaponBinocularKind(*pWeapon) != 0)
        context.setupBinocularView(WeaponBinocularKind(*pWeapon));
}

} // namespace

void SwitchIngameScreen(Hud& context, int32_t nKind, int32_t nPausePolicy)
{
    if (ScreensHost::framework().isIngameScreenCurrent())
        LeaveIngameScreen(context, nKind, nPausePolicy);
    else
        ReturnToIngameScreen(context, nKind, nPausePolicy);
}

} // namespace Gui
