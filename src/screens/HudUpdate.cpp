// The scripts' per-frame refresh of the HUD context: the HUD of the mode
// shown, the first-person panels fed from the vessel and the station in view.
#include "screens/Hud.h"

#include "screens/Hud1p.h"
#include "screens/Hud1pUpdate.h"
#include "screens/Hud3p.h"
#include "screens/ScreensHost.h"

namespace Gui {

namespace {

void HideIfShown(Widget* pWidget)
{
    if (pWidget && pWidget->visibleFlag())
        pWidget->hide();
}

} // namespace

void Hud::update()
{
    if (!ScreensHost::framework().isIngameScreenCurrent())
        return;
    HideIfShown(m_pHud3p.Get());
    HideIfShown(m_pHud1p.Get());
    if (m_nMode == kThirdPerson) {
        // The tactical view serves the selection, not one vessel.
        m_naval.Reset();
        if (m_pHud3p)
            m_pHud3p->show();
        return;
    }
    if ((m_nMode != kFirstPerson && m_nMode != kBinocular) || !m_focus.Get())
        return;
    if (m_pHud1p)
        m_pHud1p->show();
    UpdateFirstPersonHud(*this);
}

} // namespace Gui
