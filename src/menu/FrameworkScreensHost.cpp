#include "menu/FrameworkScreensHost.h"

#include "menu/Framework.h"
#include "screens/IngameScreen.h"

namespace Gui {

IngameScreen* FrameworkScreensHost::ingameScreen() const
{
    return Gui::Framework::exists() ? Gui::Framework::getInstance().getIngameScreen() : nullptr;
}

Cursor* FrameworkScreensHost::cursor() const
{
    return Gui::Framework::exists() ? Gui::Framework::getInstance().getCursor() : nullptr;
}

bool FrameworkScreensHost::isIngameScreenCurrent() const
{
    IngameScreen* pScreen = ingameScreen();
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

sigc::signal<void(const StringA&)>* FrameworkScreensHost::missionLoadedSignal()
{
    return Gui::Framework::exists() ? &Gui::Framework::getInstance().signalMissionLoaded : nullptr;
}

sigc::signal<void()>* FrameworkScreensHost::missionTeardownSignal()
{
    return Gui::Framework::exists() ? &Gui::Framework::getInstance().signalMissionUnloaded : nullptr;
}

} // namespace Gui
