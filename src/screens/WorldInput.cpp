// The map world's pointer: clicks on open water, on icons and on waypoint
// flags, and the drag of a waypoint, reported as the map's orders.
#include "screens/World.h"

#include "ai/CNavalAI.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "naval/CNavalObject.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/IngameScreen.h"
#include "screens/Icon.h"
#include "screens/Map.h"
#include "screens/MapCommandSignals.h"
#include "screens/Path.h"
#include "screens/PathJoint.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"

namespace Gui {

namespace {

// Turns pointer events over the map into signals on the map's command object: clicks become sea
// clicks and move orders, and a moved or removed flag becomes a new waypoint list. A waypoint drag
// spans several events: beginWaypointDrag notes the vessel and the point, onMouseMove hands the
// pointer to dragWaypointTo, which keeps an edited copy of the route, and onLButtonRelease emits
// that copy. forgetDrag ends the drag and unlocks the HUD's selection. The armed attack state
// lives on the static panel rather than here, and both button releases read it.
CNavalObject* VesselOf(CAbstractInteractiveObject* pObject)
{
    return dynamic_cast<CNavalObject*>(pObject);
}

NAI::CNavalAI* AIOf(CNavalObject* pVessel)
{
    return pVessel ? dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()) : nullptr;
}

bool CursorShown()
{
    const Cursor* pCursor = ScreensHost::framework().cursor();
    return pCursor && pCursor->visibleFlag();
}

} // namespace

// Walks from the framework through the ingame screen and the HUD to the panel. The result is null
// as soon as one of them is absent, so callers must test it.
StaticPanel* World::hostPanel()
{
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    Hud* pHud = pScreen ? pScreen->getContext() : nullptr;
    return pHud ? pHud->getStaticPanel() : nullptr;
}

Hud3p* World::hostHud()
{
    StaticPanel* pPanel = hostPanel();
    return pPanel ? pPanel->m_pHud3p : nullptr;
}

bool World::isAttackArmed()
{
    const StaticPanel* pPanel = hostPanel();
    return pPanel && pPanel->m_bAttackArmed;
}

void World::disarmAttack()
{
    if (StaticPanel* pPanel = hostPanel()) {
        pPanel->m_bAttackArmed = false;
        pPanel->resetAttackCursor();
    }
}

// Null until a drag has moved its waypoint: beginWaypointDrag sets m_dragVessel, and
// m_editedVessel follows with the first dragWaypointTo.
CAbstractInteractiveObject* World::editedVessel() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_editedVessel.Get());
}

// Searches the children of m_pObjects, where buildPath puts the routes, and matches on the object
// set there. The vessel is tested first because a path without an object would otherwise match
// null.
Widget* World::pathOf(const CAbstractInteractiveObject* pVessel) const
{
    if (!pVessel)
        return nullptr;
    for (uint32_t i = 0; i < m_pObjects->getNumChilds(); ++i) {
        auto* pPath = dynamic_cast<Path*>(m_pObjects->getChild(i));
        if (pPath && pPath->getLiveObject() == pVessel)
            return pPath;
    }
    return nullptr;
}

bool World::iconAt(float2 guiPoint) const
{
    for (const RefPtr<Icon>& icon : m_icons)
        if (icon->visibleFlag() && icon->isPickable() && icon->CheckPointIn(guiPoint))
            return true;
    return false;
}

// Drops the edited route without reporting it, so a caller that wants it kept must emit it first.
// addNavalPath calls this too, when the route changes under the drag.
void World::forgetDrag()
{
    m_bLeftHeld = false;
    m_bDragActive = false;
    m_editedVessel.Reset(nullptr);
    m_editedPoints.clear();
    if (Hud3p* pHud = hostHud())
        pHud->unlockSelection();
}

void World::onLButtonPress()
{
    StretchingContainer::onLButtonPress();
    m_bLeftHeld = true;
}

// With at least two edited points the release ends a moved waypoint; otherwise it is a click on
// the sea.
void World::onLButtonRelease()
{
    StretchingContainer::onLButtonRelease();
    Hud3p* pHud = hostHud();
    if (pHud && pHud->getSelectionFrame() && pHud->getSelectionFrame()->visibleFlag())
        return;
    const float2 cursor = cursorPosition();
    const bool armed = isAttackArmed();
    // A release on an icon is the icon's own.
    if (!armed && iconAt(cursor))
        return;
    MapCommandSignals* pCommands = m_pMap ? &m_pMap->commands() : nullptr;
    if (m_editedPoints.size() >= 2) {
        // The route without the vessel's own position.
        CNavalObject* pVessel = VesselOf(editedVessel());
        // Point 0 is skipped: a route {ship, A, B} whose B was dragged to C is emitted as {A, C}.
        const std::vector<float2> waypoints(m_editedPoints.begin() + 1, m_editedPoints.end());
        if (pVessel && pCommands)
            pCommands->waypointsEdited.emit(pVessel, waypoints);
    } else if (pCommands) {
        const float2 point = screenToWorld(cursor);
        // The filter is asked before the drag flag is tested, so it also hears of a flag pressed
        // and released without movement. A true result claims the click, and no sea click follows.
        if (!pCommands->seaClickFilter.emit(point) && !m_bDragActive) {
            if (armed) {
                disarmAttack();
                return;
            }
            pCommands->seaLeftClick.emit(point);
        }
    }
    forgetDrag();
}

// Returns whether a flag took the click, not whether a waypoint was removed. The caller relies on
// this to keep a click on a stale flag from becoming a move order.
bool World::removeFlagWaypointAt(float2 guiPoint)
{
    for (uint32_t i = 0; i < m_pObjects->getNumChilds(); ++i) {
        auto* pFlag = dynamic_cast<PathJoint*>(m_pObjects->getChild(i));
        if (!pFlag || !pFlag->visibleFlag() || !pFlag->globalRect().ptIn(guiPoint))
            continue;
        CNavalObject* pVessel = VesselOf(pFlag->vessel());
        if (!pVessel || pFlag->waypointIndex() < 0)
            continue;
        // The first flag under the pointer takes the click, even when its
        // waypoint is gone already.
        NAI::CNavalAI* pAI = AIOf(pVessel);
        const auto index = size_t(pFlag->waypointIndex());
        // The flag's index dates from the last rebuild of the routes, so it is checked against the
        // current count and again against the list actually fetched before the erase.
        if (pAI && index < pAI->GetWayPointsCount() && m_pMap) {
            std::vector<float2> points;
            pAI->GetWaypoints(points);
            if (index < points.size()) {
                points.erase(points.begin() + std::ptrdiff_t(index));
                m_pMap->commands().waypointsEdited.emit(pVessel, points);
            }
        }
        return true;
    }
    return false;
}

// An armed attack is cancelled first and uses up the click. Next come the flags, then the icons,
// and what is left is a move order to the point under the pointer.
void World::onRButtonRelease()
{
    if (isAttackArmed()) {
        disarmAttack();
        return;
    }
    const float2 cursor = cursorPosition();
    if (!removeFlagWaypointAt(cursor)) {
        if (iconAt(cursor)) {
            StretchingContainer::onRButtonRelease();
            return;
        }
        if (m_pMap)
            m_pMap->commands().moveOrder.emit(screenToWorld(cursor));
    }
    StretchingContainer::onRButtonRelease();
}

void World::onMouseMove(float x, float y)
{
    // With the cursor hidden even the base class gets no move, and a drag stands still.
    if (!CursorShown())
        return;
    StretchingContainer::onMouseMove(x, y);
    if (m_bLeftHeld && m_bDragActive)
        dragWaypointTo({x, y});
}

// Works on a copy of the path's points and moves the drawn path to match. The copy is needed
// because the paths are rebuilt while the button is down, and addNavalPath then draws the edited
// points.
void World::dragWaypointTo(float2 guiPoint)
{
    auto* pVessel = dynamic_cast<CAbstractInteractiveObject*>(m_dragVessel.Get());
    auto* pPath = dynamic_cast<Path*>(pathOf(pVessel));
    // The path may have become shorter since the press, so the index is checked on each move
    // before it is used on the copy.
    if (!pPath || m_nDragWaypoint < 0 || uint32_t(m_nDragWaypoint) >= pPath->getPointCount())
        return;
    std::vector<float2> points;
    pPath->appendPoints(&points);
    points[size_t(m_nDragWaypoint)] = screenToWorld(guiPoint);
    m_editedVessel.Reset(pVessel);
    m_editedPoints = points;
    pPath->movePoint(uint32_t(m_nDragWaypoint), points[size_t(m_nDragWaypoint)]);
}

void World::onMouseLeave()
{
    if (tooltip)
        hideTooltip();
    StretchingContainer::onMouseLeave();
    // Leaving the map cancels the drag: waypointsEdited is not emitted.
    forgetDrag();
}

// Runs from the flag's own press signal. It needs a naval vessel with a path on the map; otherwise
// no drag starts and the selection stays unlocked.
void World::beginWaypointDrag(PathJoint* pFlag)
{
    CAbstractInteractiveObject* pVessel = pFlag ? pFlag->vessel() : nullptr;
    if (!VesselOf(pVessel) || !pathOf(pVessel))
        return;
    m_dragVessel.Reset(pVessel);
    m_bDragActive = true;
    // Point 0 of a route is the vessel's own position.
    m_nDragWaypoint = pFlag->waypointIndex() + 1;
    if (Hud3p* pHud = hostHud())
        pHud->lockSelection();
}

} // namespace Gui
