/*
 * Passes the in-game screens' requests on to the framework singleton, asking exists() before
 * getInstance() is reached. With no framework, commands do nothing, pointer queries give null and
 * yes/no queries answer false, except sceneInput(), which answers true.
 */
#include "menu/FrameworkScreensHost.h"

#include "gui/EditBox.h"
#include "menu/Framework.h"
#include "screens/ExitMission.h"
#include "screens/IngameScreen.h"

namespace Gui {

IngameScreen* FrameworkScreensHost::ingameScreen() const
{
    // The Gui:: prefix is needed: inside this class a bare Framework names the base class,
    // ScreensHost::Framework.
    return Gui::Framework::exists() ? Gui::Framework::getInstance().getIngameScreen() : nullptr;
}

Cursor* FrameworkScreensHost::cursor() const
{
    return Gui::Framework::exists() ? Gui::Framework::getInstance().getCursor() : nullptr;
}

// The framework writes the same flag when it changes pages (showInGameDialog() clears it,
// showMainMenu() sets it), so a value set here lasts only until the next such change.
void FrameworkScreensHost::setSceneInput(bool flag)
{
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().m_bSceneUnderGui = flag;
}

bool FrameworkScreensHost::sceneInput() const
{
    return !Gui::Framework::exists() || Gui::Framework::getInstance().m_bSceneUnderGui;
}

bool FrameworkScreensHost::isIngameScreenCurrent() const
{
    IngameScreen* pScreen = ingameScreen();
    // A non-null screen already proves that the framework exists, so getInstance() needs no test
    // of its own.
    return pScreen && Gui::Framework::getInstance().isRoot(pScreen);
}

void FrameworkScreensHost::returnToIngameScreen()
{
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().setupIngameScreen();
}

void FrameworkScreensHost::showPauseDialog()
{
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().showPauseDialog();
}

bool FrameworkScreensHost::hasDebriefing() const
{
    return Gui::Framework::exists() && Gui::Framework::getInstance().getExitMission();
}

void FrameworkScreensHost::showDebriefing(int kind)
{
    // A kind outside 1 to 3 still shows the dialog but chooses no content for it.
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().showExitMission(kind);
}

ExitMission* FrameworkScreensHost::debriefing() const
{
    return Gui::Framework::exists() ? dynamic_cast<ExitMission*>(Gui::Framework::getInstance().getExitMission())
                                    : nullptr;
}

void FrameworkScreensHost::showHelpScreen()
{
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().showHelpDialog();
}

void FrameworkScreensHost::showOptionsScreen()
{
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().setupOptionsMenu(true);
}

void FrameworkScreensHost::showExitScreen()
{
    // Leaves at once, without the yes/no question that the pause dialog's leave button asks first.
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().leaveMission();
}

bool FrameworkScreensHost::isHelpOrPauseMenuVisible() const
{
    return Gui::Framework::exists() && Gui::Framework::getInstance().isHelpOrPauseVisible();
}

bool FrameworkScreensHost::isTextEntryFocused() const
{
    // With nothing focused the cast yields null, which counts as no text entry.
    return Gui::Framework::exists() && dynamic_cast<const EditBox*>(Gui::Framework::getInstance().getFocused());
}

void FrameworkScreensHost::closeRespawnScreen()
{
    if (Gui::Framework::exists())
        Gui::Framework::getInstance().closeNetRespawnScreen();
}

sigc::signal<void(const StringA&)>* FrameworkScreensHost::missionLoadedSignal()
{
    // The address is that of the framework's own signal, so callers must test for null and not
    // keep it beyond the framework's life.
    return Gui::Framework::exists() ? &Gui::Framework::getInstance().signalMissionLoaded : nullptr;
}

sigc::signal<void()>* FrameworkScreensHost::missionTeardownSignal()
{
    // Teardown here is the signal the framework calls signalMissionUnloaded.
    return Gui::Framework::exists() ? &Gui::Framework::getInstance().signalMissionUnloaded : nullptr;
}

sigc::signal<void(const StringA&)>* FrameworkScreensHost::missionLoadingSignal()
{
    return Gui::Framework::exists() ? &Gui::Framework::getInstance().signalMissionLoading : nullptr;
}

} // namespace Gui
