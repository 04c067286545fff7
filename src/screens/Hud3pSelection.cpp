// Band selection: a rectangle drawn with the left button over the scene,
// whose area the unit groups select from.
#include "screens/Hud3p.h"

#include "gui/Image.h"
#include "gui/StretchingContainer.h"
#include "screens/GroupsPanel2.h"
#include "screens/HudUnits.h"
#include "screens/SidePanelController.h"
#include "screens/StaticPanel.h"

#include <cmath>

namespace Gui {

namespace {

// A band at most this wide (and not taller than the display's aspect ratio)
// is a click, not a selection.
constexpr float kMinBandWidth = 1.0f;

} // namespace

// The strip starts at the bottom of the groups panel while that panel is attached, otherwise at
// the static panel's own top. Only the height decides whether a point lies on it, and a point
// exactly on the edge still counts as scene. The map is cut out of the strip, so a point inside
// its border gives false.
bool Hud3p::onBarOutsideMap(float2 point) const
{
    if (!m_pStaticPanel)
        return false;
    const StaticPanel& panel = *m_pStaticPanel;
    const float barTop = panel.m_pGroupsPanel && panel.m_pGroupsPanel->parentContainer()
                             ? panel.m_pGroupsPanel->globalRect().bottom
                             : panel.globalRect().top;
    if (point.y <= barTop)
        return false;
    return !(panel.m_pMapBorder && panel.m_pMapBorder->globalRect().ptIn(point));
}

void Hud3p::beginSelection(float2 point)
{
    if (m_bSelectionLocked || !m_pStaticPanel || onBarOutsideMap(point))
        return;
    m_pStaticPanel->m_bDragging = true;
    m_bCursorVisible = true;
    m_vDragStart = point;
    // The frame is only placed here. It stays unshown until dragSelection runs, so a press without
    // movement draws nothing.
    moveChild(m_pSelectionFrame.Get(), point);
}

void Hud3p::dragSelection(float2 point)
{
    if (m_bSelectionLocked || !m_pStaticPanel || !m_pStaticPanel->m_bDragging)
        return;
    const float width = point.x - m_vDragStart.x;
    const float height = point.y - m_vDragStart.y;
    // The frame needs its smaller x and y as corner, whichever way the drag goes. From (40, 30) to
    // (25, 50) the width is -15 and the height 20, which gives corner (25, 30) and size 15 by 20.
    const float2 corner{width > 0.0f ? m_vDragStart.x : point.x, height > 0.0f ? m_vDragStart.y : point.y};
    moveChild(m_pSelectionFrame.Get(), corner);
    m_pSelectionFrame->show();
    m_pSelectionFrame->setSizeRequest(std::fabs(width), std::fabs(height));
    m_pSelectionFill->setSizeRequest(std::fabs(width), std::fabs(height));
}

void Hud3p::endSelection(float2 point)
{
    // The drag ends before the tests below, so it is over even when the release selects nothing.
    m_vDragStart = kNoDrag;
    if (m_pStaticPanel)
        m_pStaticPanel->m_bDragging = false;
    const bool onController =
        m_pSidePanelController && m_pSidePanelController->globalRect().ptIn(point);
    if (m_bSelectionLocked || onBarOutsideMap(point) || onController) {
        if (m_pStaticPanel) {
            // The flag uses up one release, so the click that chose the weapon does not also
            // cancel the attack. The next such release finds the flag cleared and cancels.
            if (m_pStaticPanel->m_bWeaponJustChosen)
                m_pStaticPanel->m_bWeaponJustChosen = false;
            else if (m_pStaticPanel->m_bAttackArmed)
                m_pStaticPanel->cancelAttack();
        }
    } else {
        const Rect band = m_pSelectionFrame->globalRect();
        // The display's width over its height.
        const float aspect = HudAspectScale() / 0.75f;
        // Either side is enough. With an aspect scale of 1 the height limit is about 1.33, so a
        // band 0.5 wide and 2 high is a selection, while one 0.5 by 1 is a click.
        if (band.width() > kMinBandWidth || band.height() > aspect)
            signalSelectRect.emit(band);
    }
    m_pSelectionFrame->hide();
    // A later click without a drag measures this frame again. Left at its old size, it would emit
    // the previous band.
    m_pSelectionFrame->setSizeRequest(0.0f, 0.0f);
    m_pSelectionFill->setSizeRequest(0.0f, 0.0f);
}

void Hud3p::lockSelection()
{
    m_bSelectionLocked = true;
    if (m_pStaticPanel)
        m_pStaticPanel->m_bDragging = false;
    m_pSelectionFrame->hide();
}

} // namespace Gui
