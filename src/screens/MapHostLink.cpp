/*
 * Answers the map's questions by asking the HUD for its static panel on every call, so no panel
 * pointer is kept and a missing panel simply gives false.
 */
#include "screens/MapHostLink.h"

#include "gui/Image.h"
#include "screens/Hud.h"
#include "screens/StaticPanel.h"

namespace Gui {

bool MapHostLink::isMapMaximised() const
{
    const StaticPanel* pPanel = m_hud.getStaticPanel();
    return pPanel && pPanel->m_bMapMaximised;
}

bool MapHostLink::hidesLabels() const
{
    const StaticPanel* pPanel = m_hud.getStaticPanel();
    return pPanel && pPanel->m_pHud3p && !pPanel->m_bMapMaximised;
}

bool MapHostLink::frameContains(float2 guiPoint) const
{
    const StaticPanel* pPanel = m_hud.getStaticPanel();
    return pPanel && pPanel->m_pMapBorder && pPanel->m_pMapBorder->globalRect().ptIn(guiPoint);
}

void MapHostLink::refreshTimeButtons() {}

} // namespace Gui
