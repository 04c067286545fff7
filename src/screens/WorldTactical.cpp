// The map world in the player's command: the map's selection, centring on
// units, rectangle selection, and the maximised map's hold on the play
// area's mouse and the camera keys.
#include "screens/World.h"

#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud3p.h"
#include "screens/Icon.h"
#include "screens/Map.h"
#include "screens/MapCommandSignals.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/CameraPolicyInput.h"

#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

// Map pan per frame of scrolling, and its fast and slow factors.
constexpr float kScrollStep = 0.02f;
// Both factors multiply the step, giving 0.06 for fast and about 0.0067 for slow; with both keys
// held they nearly cancel to 0.02.
constexpr float kScrollFast = 3.0f;
constexpr float kScrollSlow = 0.333333f;
constexpr float kLeastScroll = 0.000001f;

CNavalObject* VesselOf(const RefPtr<Icon>& icon)
{
    return dynamic_cast<CNavalObject*>(icon->getLiveObject());
}

bool Contains(const std::vector<CNavalObject*>& units, const CNavalObject* pVessel)
{
    return std::find(units.begin(), units.end(), pVessel) != units.end();
}

} // namespace

// Replaces the whole selection. Only vessels that have an icon on the map can be selected; others
// in the list are passed over.
void World::selectUnits(const std::vector<CNavalObject*>& units)
{
    m_fireSectors.clear();
    m_selection.clear();
    for (const RefPtr<Icon>& icon : m_icons)
        if (CNavalObject* pVessel = VesselOf(icon); pVessel && Contains(units, pVessel))
            setSelected(pVessel, true);
    // The map that fills the screen keeps its view.
    const Rect clip = clipRect();
    // An empty list changes nothing here: centerOnUnits receives a list, not null, so it does not
    // fall back to other units.
    if (clip.right != 100.0f || clip.bottom != 100.0f)
        centerOnUnits(&units);
}

// Centres on the mean position of the given units. Without a list it takes the living selected
// vessels, and if there are none, the friendly ones. Returns false, leaving the view alone, when
// no vessel is found or the map is not in its map form.
bool World::centerOnUnits(const std::vector<CNavalObject*>* pUnits)
{
    if (!m_pMap || m_icons.empty() || m_pMap->getRepresentationKind() != Representation::kMap)
        return false;
    float2 sum{0.0f, 0.0f};
    int32_t n = 0;
    const auto add = [&](const CNavalObject* pVessel) {
        const float3 at = pVessel->GetPosition();
        sum = sum + float2{at.x, at.z};
        ++n;
    };
    if (pUnits) {
        for (const CNavalObject* pVessel : *pUnits)
            if (pVessel)
                add(pVessel);
    } else {
        for (const RefPtr<Icon>& icon : m_icons)
            if (CNavalObject* pVessel = VesselOf(icon); pVessel && isSelected(pVessel) && !pVessel->IsDead())
                add(pVessel);
        if (n == 0)
            for (const RefPtr<Icon>& icon : m_icons)
                if (CNavalObject* pVessel = VesselOf(icon); pVessel && pVessel->GetRelation() == RELATION_FRIEND)
                    add(pVessel);
    }
    if (n == 0)
        return false;
    const float2 centre = sum * (1.0f / float(n));
    // The centre is an offset of the map, hence the minus sign. Ships at (0, 0) and (200, 100)
    // have their mean at (100, 50), which at scale 0.5 gives (-50, -25).
    m_pMap->setCenter(centre * -m_pMap->getScale());
    return true;
}

// Reports the vessels in the rectangle through selectRequest; the selection itself is not touched
// here. An empty result is emitted as well.
void World::selectInRect(Rect rect)
{
    const Rect mine = globalRect();
    for (const float2 corner : {float2{rect.left, rect.top}, float2{rect.right, rect.top},
                                float2{rect.left, rect.bottom}, float2{rect.right, rect.bottom}})
        if (!mine.ptIn(corner))
            return;
    std::vector<CNavalObject*> units;
    for (const RefPtr<Icon>& icon : m_icons) {
        CNavalObject* pVessel = VesselOf(icon);
        if (!pVessel)
            continue;
        const float3 at = pVessel->GetPosition();
        const float2 p = worldToScreen({at.x, at.z});
        // Tested by the vessel's position, edges included, not by the extent of its icon.
        if (p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom)
            units.push_back(pVessel);
    }
    if (m_pMap)
        m_pMap->commands().selectRequest.emit(units);
}

// Passes buttons, wheel and moves of the source widget on to the map. The connections are kept in
// m_forwarded so that setTacticalMode can clear them.
void World::forwardMouseEvents(Widget& source)
{
    if (!m_pMap)
        return;
    Map& map = *m_pMap;
    m_forwarded = {
        source.signalLButtonPress.connect(sigc::mem_fun(map, &Map::onLButtonPress)),
        source.signalLButtonRelease.connect(sigc::mem_fun(map, &Map::onLButtonRelease)),
        source.signalMButtonPress.connect(sigc::mem_fun(map, &Map::onMButtonPress)),
        source.signalMButtonRelease.connect(sigc::mem_fun(map, &Map::onMButtonRelease)),
        source.signalRButtonPress.connect(sigc::mem_fun(map, &Map::onRButtonPress)),
        source.signalRButtonRelease.connect(sigc::mem_fun(map, &Map::onRButtonRelease)),
        source.signalWheelScroll.connect(sigc::mem_fun(map, &Map::onMouseWheel)),
        source.signalMouseMove.connect(sigc::mem_fun(map, &Map::onMouseMove)),
    };
}

// False takes the mouse and keyboard for the map, true gives them back. Both ways begin by
// clearing the HUD's frame signal and the play area's signals, so repeated calls do not stack
// handlers.
void World::setTacticalMode(bool bLeave)
{
    Hud3p* pHud = hostHud();
    if (pHud) {
        // Without the clear, entering twice would connect scrollByKeys twice and pan at double
        // speed. The edge scroll is connected again at once, as it runs in both modes.
        pHud->signalFrame.clear();
        pHud->signalFrame.connect(sigc::mem_fun(*pHud, &Hud3p::updateEdgeScroll));
        if (GenericContainer* pArea = pHud->getPlayArea())
            pArea->clearSignals();
    }
    m_forwarded.clear();
    TacticalMapCapture::SetMouseHeld(!bLeave);
    TacticalMapCapture::SetKeyboardHeld(!bLeave);
    if (!bLeave) {
        if (pHud) {
            pHud->signalFrame.connect(sigc::mem_fun(*this, &World::scrollByKeys));
            // Must follow clearSignals above, which would otherwise wipe the forwarding just set
            // up.
            if (GenericContainer* pArea = pHud->getPlayArea())
                forwardMouseEvents(*pArea);
        }
    } else if (StaticPanel* pPanel = hostPanel(); pPanel && pPanel->m_pGroupsPanel && pHud) {
        pPanel->m_pGroupsPanel->manager().hookView(*pHud);
    }
    // Called without a list, so the view goes to the selection or else to the friendly vessels.
    centerOnUnits();
}

// Runs once per frame signal and adds up pointer and key scrolling. The right edge and the right
// key together give 0.04 at normal speed, while left and right keys cancel out.
void World::scrollByKeys()
{
    float step = kScrollStep;
    if (Hud3p::commandHeld(CCameraPolicy_Tactic::kCmdFast))
        step *= kScrollFast;
    if (Hud3p::commandHeld(CCameraPolicy_Tactic::kCmdSlow))
        step *= kScrollSlow;
    float2 sum{0.0f, 0.0f};
    const Cursor* pCursor = ScreensHost::framework().cursor();
    if (pCursor && pCursor->visibleFlag()) {
        const float2 at = cursorPosition();
        const StaticPanel* pPanel = hostPanel();
        // The map's border suppresses scrolling at the left and bottom screen edges while the
        // pointer is on it; the top and right edges scroll regardless.
        const bool inFrame = pPanel && pPanel->m_pMapBorder && pPanel->m_pMapBorder->globalRect().ptIn(at);
        if (at.x >= 100.0f)
            sum.x += step;
        if (at.x <= 0.0f && !inFrame)
            sum.x -= step;
        if (at.y >= 100.0f && !inFrame)
            sum.y += step;
        if (at.y <= 0.0f)
            sum.y -= step;
    }
    if (Hud3p::commandHeld(CCameraPolicy_Tactic::kCmdRight))
        sum.x += step;
    if (Hud3p::commandHeld(CCameraPolicy_Tactic::kCmdLeft))
        sum.x -= step;
    if (Hud3p::commandHeld(CCameraPolicy_Tactic::kCmdBack))
        sum.y += step;
    if (Hud3p::commandHeld(CCameraPolicy_Tactic::kCmdForward))
        sum.y -= step;
    // Opposite inputs leave a sum near zero, and no pan is emitted for it.
    if (m_pMap && (std::fabs(sum.x) >= kLeastScroll || std::fabs(sum.y) >= kLeastScroll))
        m_pMap->signalPan.emit(sum);
}

void World::connectHudSignals()
{
    Hud3p* pHud = hostHud();
    if (!pHud)
        return;
    // The old connection is dropped first, so calling this again does not make one rectangle
    // report twice. Other listeners of signalSelectRect stay, whereas signalTacticalView is
    // cleared of all of them.
    m_selectRectConnection.disconnect();
    m_selectRectConnection = pHud->signalSelectRect.connect(sigc::mem_fun(*this, &World::selectInRect));
    pHud->signalTacticalView.clear();
    pHud->signalTacticalView.connect(sigc::mem_fun(*this, &World::setTacticalMode));
}

} // namespace Gui
