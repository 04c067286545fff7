// The game speed as the HUD context steps it: down from the "P" button and
// the scripts' pause and time scale, up from the scripts' 2x.
#include "screens/Hud.h"

#include "config/ProfileManager.h"
#include "config/StartParameters.h"
#include "config/InitialParams.h"
#include "screens/IngameScreen.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"
#include "world/CRootObject.h"

#include <cmath>

namespace Gui {

namespace {

// The profile's complexity flag that forbids pausing.
constexpr uint32_t kNoPauseComplexity = 16;

bool InMenuMission()
{
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    const StringA sMenu = pParams ? pParams->menu_mission_holder : StringA("menu");
    return ScreensHost::client().currentMissionName() == sMenu;
}

StaticPanel* IngameStaticPanel()
{
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    Hud* pHud = pScreen ? pScreen->getContext() : nullptr;
    return pHud ? pHud->getStaticPanel() : nullptr;
}

// The scripts' speed buttons act only on the in-game screen while it is the
// current screen, and not while an edit box takes the keys as text.
StaticPanel* SpeedPanel(const Hud& hud)
{
    const ScreensHost::Framework& framework = ScreensHost::framework();
    if (!framework.isIngameScreenCurrent() || framework.isTextEntryFocused())
        return nullptr;
    return hud.getStaticPanel();
}

} // namespace

void Hud::applyTimeScale(StaticPanel& panel)
{
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot)
        return;
    float s = pRoot->GetTimeScale();
    if (s < 1.0f || std::fabs(s - 1.0f) < 0.1f) {
        const bool allowed = (CurrentGameOptions().dwComplexity & kNoPauseComplexity) == 0 && !InMenuMission();
        if (allowed) {
            if (!pRoot->IsPaused())
                ScreensHost::client().requestPause(true);
            s = 0.0f;
        }
    } else {
        s *= 0.5f;
    }
    pRoot->SetTimeScale(s);
    panel.refreshTimeButtons();
}

void Hud::pause(CRootObject& root)
{
    if (StaticPanel* pPanel = IngameStaticPanel()) {
        root.SetTimeScale(1.0f);
        applyTimeScale(*pPanel);
        return;
    }
    root.Pause();
}

void Hud::_setTimeScale(CRootObject& root, float fScale)
{
    if (StaticPanel* pPanel = IngameStaticPanel()) {
        root.SetTimeScale(2.0f * fScale);
        applyTimeScale(*pPanel);
        return;
    }
    root.SetTimeScale(fScale);
}

void Hud::pressGuiTime1x()
{
    if (StaticPanel* pPanel = SpeedPanel(*this))
        applyTimeScale(*pPanel);
}

void Hud::pressGuiTime2x()
{
    if (StaticPanel* pPanel = SpeedPanel(*this))
        pPanel->speedUp();
}

} // namespace Gui
