/*
 * Passes the scripts' requests for film reels, game-speed steps and the cursor on to the GUI. Each
 * call looks its target up through ScreensHost and keeps no pointer; without one, the requests do
 * nothing and the queries return false.
 */
#include "screens/IngameScriptScreens.h"

#include "gui/Cursor.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"

namespace Gui {

namespace {

StaticPanel* IngamePanel()
{
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    return pScreen && pScreen->getContext() ? pScreen->getContext()->getStaticPanel() : nullptr;
}

} // namespace

// True exactly when ApplyTimeScaleStep would find a panel to act on, as both use IngamePanel().
bool IngameScriptScreens::HasHud() const
{
    return IngamePanel() != nullptr;
}

void IngameScriptScreens::ApplyTimeScaleStep()
{
    if (StaticPanel* pPanel = IngamePanel())
        Hud::applyTimeScale(*pPanel);
}

void IngameScriptScreens::BeginReel()
{
    if (IngameScreen* pScreen = ScreensHost::framework().ingameScreen())
        pScreen->beginReel();
}

void IngameScriptScreens::EndReel()
{
    if (IngameScreen* pScreen = ScreensHost::framework().ingameScreen())
        pScreen->endReel();
}

// On false, vcPercent is left as the caller set it.
bool IngameScriptScreens::GetCursorPoint(float2& vcPercent) const
{
    const Cursor* pCursor = ScreensHost::framework().cursor();
    if (!pCursor)
        return false;
    // The GUI lays the screen out as 100 x 100 units: its units are percent.
    vcPercent = pCursor->position();
    return true;
}

} // namespace Gui
