// Commanding with the mouse on the 3D scene of the third-person view: the
// cursor tells what a click would do, a left click selects or attacks, a
// right click moves, attacks or defends, a double click hands the camera to
// a vessel, the wheel zooms and a band selects.
#include "screens/GroupManager.h"

#include "ai/CNavalAI.h"
#include "aircraft/CAirPlane.h"
#include "aircraft/CAirPlanePart.h"
#include "ambient/CBase.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/UnitButton.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud.h"
#include "screens/Hud3p.h"
#include "screens/MapCommandSignals.h"
#include "screens/ObjectInfoBar.h"
#include "screens/ScreensHost.h"
#include "screens/StaticPanel.h"
#include "screens/WaypointLineRegistry.h"
#include "view/CCamera.h"
#include "view/CCameraPolicy_Tactic.h"
#include "view/CameraPolicyInput.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <typeinfo>

namespace Gui {

namespace {

// An aircraft's part stands for its aircraft; a part without one is nothing.
CAbstract3DObject* Picked(uint32_t dwMask, float2 at)
{
    // Gives null when there is no world or nothing matching the mask lies under the point, so
    // callers need one test only.
    CRootObject* pRoot = CRootObject::Current();
    CAbstract3DObject* pObject = pRoot ? pRoot->PickUnderCursorObject(at.x, at.y, dwMask) : nullptr;
    if (auto* pPart = dynamic_cast<CAirPlane::CPart*>(pObject))
        return pPart->GetAirPlane();
    return pObject;
}

ObjectInfoBar* InfoBarOf(const CNavalObject* pVessel)
{
    return pVessel ? dynamic_cast<ObjectInfoBar*>(pVessel->GetInfoBar().Get()) : nullptr;
}

// Does nothing for null, for objects that are not vessels and for vessels without an
// ObjectInfoBar. That is why the pointer handler can pass m_hovered without testing it.
void EnableInfoBar(const CAbstract3DObject* pObject, bool bEnabled)
{
    if (ObjectInfoBar* pBar = InfoBarOf(dynamic_cast<const CNavalObject*>(pObject)))
        pBar->setEnabled(bEnabled);
}

bool ShiftHeld()
{
    return PolicyKeys::IsDown(PolicyKeys::kLeftShift, PolicyKeys::kRightShift);
}

} // namespace

// Null while no groups panel is set; callers have to test the result.
StaticPanel* GroupManager::staticPanel() const
{
    return m_pPanel ? m_pPanel->getOwner() : nullptr;
}

// The common condition for the mouse on the scene. A maximised map shuts it, so that clicks meant
// for the map do not also command on the scene behind it.
bool GroupManager::pointerGate() const
{
    const Cursor* pCursor = ScreensHost::framework().cursor();
    const StaticPanel* pStatic = staticPanel();
    return pCursor && pCursor->visibleFlag() && ScreensHost::framework().isIngameScreenCurrent() &&
           !(pStatic && pStatic->m_bMapMaximised);
}

// Null is accepted and ignored, so the result of focusCandidate can be passed straight in when
// there are no units.
void GroupManager::grabFocusWithoutCamera(CNavalObject* pVessel)
{
    if (!pVessel)
        return;
    ScreensHost::Client& client = ScreensHost::client();
    client.setMissionVariable("__focusedNaval_", pVessel);
    client.runInMissionNamespace("__focusedNaval_.grabTacticFocusWithoutCamera()");
}

// Each call adds another connection, so calling it twice for one HUD would run every handler twice
// per event. hookViewOnce guards against that.
void GroupManager::hookView(Hud3p& hud)
{
    GenericContainer* pArea = hud.getPlayArea();
    if (!pArea)
        return;
    pArea->signalWheelScroll.connect(sigc::mem_fun(*this, &GroupManager::onViewWheel));
    pArea->signalLButtonRelease.connect(sigc::mem_fun(*this, &GroupManager::onViewLeftRelease));
    pArea->signalDoubleClick.connect(sigc::mem_fun(*this, &GroupManager::onViewDoubleClick));
    pArea->signalRButtonRelease.connect(sigc::mem_fun(*this, &GroupManager::onViewRightRelease));
    pArea->signalMouseMove.connect(sigc::mem_fun(*this, &GroupManager::onViewPointerMove));
}

void GroupManager::hookViewOnce()
{
    StaticPanel* pStatic = staticPanel();
    // Without a panel or a third-person HUD the flag stays unset, so a later call can still make
    // the connections.
    if (m_bViewHooked || !pStatic || !pStatic->m_pHud3p)
        return;
    m_bViewHooked = true;
    hookView(*pStatic->m_pHud3p);
    pStatic->m_pHud3p->signalSelectRect.connect(sigc::mem_fun(*this, &GroupManager::onBandSelect));
}

// Shows what a click on the target would do with the present selection. Neutral targets and the
// player's own vessels leave the cursor as it is.
void GroupManager::targetCursorKind(CAbstractInteractiveObject* pTarget)
{
    if (!pTarget || m_selection.empty() || pTarget->IsPlayerControllable())
        return;
    const int32_t relation = pTarget->GetRelation();
    if (relation == RELATION_FRIEND && dynamic_cast<CNavalObject*>(pTarget)) {
        // A vessel cannot defend itself, so the shield is left out when the target is the only
        // unit selected. With two or more selected it shows even if the target is one of them.
        if (m_selection.size() != 1 || m_selection.front() != pTarget)
            pushCursorKind(Cursor::Shield);
        return;
    }
    if (relation != RELATION_ENEMY)
        return;
    const StaticPanel* pStatic = staticPanel();
    const int32_t weapon = pStatic ? pStatic->m_nWeaponKind : StaticPanel::kAllWeapons;
    // One unit that cannot attack with the chosen weapon is enough for the plain arrow: of three
    // selected, two able and one not gives Arrow. Units without an AI have no say.
    for (CNavalObject* pUnit : m_selection) {
        const NAI::CNavalAI* pAI = aiOf(pUnit);
        if (pAI && !pAI->CanAttack(pTarget, weapon)) {
            pushCursorKind(Cursor::Arrow);
            return;
        }
    }
    pushCursorKind(weaponCursor(weapon));
}

// Kinds 4 and 5 share the torpedo cursor and 6 has the mine cursor; every other value, unknown
// ones included, falls back to the gun.
int32_t GroupManager::weaponCursor(int32_t nWeapon)
{
    switch (nWeapon) {
    case 4:
    case 5:
        return Cursor::AttackTorpedo;
    case 6:
        return Cursor::AttackMine;
    default:
        return Cursor::AttackGun;
    }
}

void GroupManager::vesselCursorKind(CNavalObject* pVessel)
{
    if (!pVessel || m_selection.empty() || !pVessel->IsShown() || pVessel->IsPlayerControllable())
        return;
    targetCursorKind(pVessel);
}

void GroupManager::handCursor(CAbstract3DObject* pObject)
{
    const StaticPanel* pStatic = staticPanel();
    // While an attack waits for its target, no buoy is grabbed, so the pointer keeps its attack
    // meaning.
    if (pStatic && pStatic->m_bAttackArmed)
        return;
    const Cursor* pCursor = ScreensHost::framework().cursor();
    const bool held = pCursor && (pCursor->isLMousePressed() || pCursor->isRMousePressed());
    pushCursorKind(held ? Cursor::KeepHand : Cursor::Hand);
    // The object is noted on mere hovering, before any button is down. The next move then takes
    // the drag branch of onViewPointerMove, which moves the buoy only while a button is held.
    m_dragged.Reset(pObject);
}

namespace {

// The unit whose route the buoy marks, the buoy's waypoint index and the
// route; false unless the index lies on the route.
bool BuoyWaypoint(CAbstract3DObject* pObject, CNavalObject*& pUnit, int32_t& index, std::vector<float2>& points)
{
    // Asked first, so that the registry is not reached for when there is none.
    if (!WaypointLineRegistry::exists())
        return false;
    const WaypointLineRegistry& registry = WaypointLineRegistry::instance();
    const auto* pBuoy = dynamic_cast<const CAbstractInteractiveObject*>(pObject);
    pUnit = registry.vesselOfBuoy(pBuoy);
    const NAI::CNavalAI* pAI = GroupManager::aiOf(pUnit);
    if (!pAI || pAI->GetWayPointsCount() == 0)
        return false;
    index = registry.indexOfBuoy(pUnit, pBuoy);
    pAI->GetWaypoints(points);
    // The sign is tested before the cast to size_t, which would turn -1 into a huge number. After
    // true, callers may use the index on points without a further check.
    return index >= 0 && size_t(index) < points.size();
}

} // namespace

// The whole edited route is passed on, not just the changed point. With map commands present it
// goes out as their signal; otherwise the manager handles it directly.
void GroupManager::reportWaypoints(CNavalObject* pUnit, const std::vector<float2>& points)
{
    if (m_pMapCommands)
        m_pMapCommands->waypointsEdited.emit(pUnit, points);
    else
        onWaypointsEdited(pUnit, points);
}

void GroupManager::dragBuoy(float2 at)
{
    if (const Cursor* pCursor = ScreensHost::framework().cursor(); pCursor && pCursor->getAppearance() != Cursor::KeepHand)
        pushCursorKind(Cursor::KeepHand);
    CNavalObject* pUnit = nullptr;
    int32_t index = -1;
    std::vector<float2> points;
    if (!BuoyWaypoint(m_dragged.Get(), pUnit, index, points))
        return;
    const float3 sea = onPointQuery(at);
    const float none = MapCommandSignals::kNoPoint;
    // The pointer may not be over any sea point, for example above the horizon; the waypoint then
    // stays where it was.
    if (sea.x == none && sea.y == none && sea.z == none)
        return;
    // A route is flat: x stays x and the scene's z becomes the second coordinate, so a sea point
    // (120, 0, 340) is stored as (120, 340).
    points[size_t(index)] = {sea.x, sea.z};
    reportWaypoints(pUnit, points);
    // Locked for as long as the buoy is held; onViewPointerMove unlocks it when the buoy is let
    // go.
    if (StaticPanel* pStatic = staticPanel(); pStatic && pStatic->m_pHud3p)
        pStatic->m_pHud3p->lockSelection();
}

void GroupManager::removeBuoyWaypoint(CAbstract3DObject* pObject)
{
    CNavalObject* pUnit = nullptr;
    int32_t index = -1;
    std::vector<float2> points;
    if (!BuoyWaypoint(pObject, pUnit, index, points))
        return;
    // BuoyWaypoint has checked the index. Removing index 1 from {A, B, C} leaves {A, C}.
    points.erase(points.begin() + index);
    reportWaypoints(pUnit, points);
}

void GroupManager::onViewPointerMove(float x, float y)
{
    if (!pointerGate())
        return;
    // A grabbed buoy or a band takes the pointer over, and the branch returns before any hovering
    // is worked out.
    if (m_dragged.Get() || isBandSelectionShown()) {
        const Cursor* pCursor = ScreensHost::framework().cursor();
        const bool held = pCursor && (pCursor->isLMousePressed() || pCursor->isRMousePressed());
        if (m_dragged.Get() && held)
            dragBuoy({x, y});
        // Letting go takes more than one move: the first after the button is up only takes back
        // the closed hand, and a later one that finds no buoy under the pointer ends the grab and
        // unlocks the selection.
        if (m_dragged.Get() && !held) {
            // The grabbed buoy is let go once the pointer leaves it.
            if (pCursor && pCursor->getAppearance() == Cursor::KeepHand) {
                popCursorKind();
            } else if (!Picked(kBuoyMask, {x, y})) {
                resetCursorKind();
                m_dragged.Reset();
                if (StaticPanel* pStatic = staticPanel(); pStatic && pStatic->m_pHud3p)
                    pStatic->m_pHud3p->unlockSelection();
            }
        }
        return;
    }
    CAbstract3DObject* pObject = Picked(kHoverMask, {x, y});
    // Over empty sea the last pushed cursor is taken back and the info bar of the vessel left
    // behind is switched off.
    if (!pObject) {
        popCursorKind();
        EnableInfoBar(m_hovered.Get(), false);
        m_hovered.Reset();
        return;
    }
    if (auto* pVessel = dynamic_cast<CNavalObject*>(pObject)) {
        vesselCursorKind(pVessel);
        EnableInfoBar(pVessel, true);
        // Only an unselected vessel is remembered, so a selected one keeps its info bar when the
        // pointer moves off it.
        if (!isSelected(pVessel))
            m_hovered.Reset(pVessel);
    } else if (dynamic_cast<CBase*>(pObject) || dynamic_cast<CAirPlane*>(pObject)) {
        targetCursorKind(static_cast<CAbstractInteractiveObject*>(pObject));
    } else {
        handCursor(pObject);
    }
}

void GroupManager::onVesselLeftClick(CNavalObject* pVessel)
{
    resetCursorKind();
    StaticPanel* pStatic = staticPanel();
    // An armed attack uses up this click whatever vessel was hit: an enemy is attacked, and the
    // armed state ends in either case.
    if (pStatic && pStatic->m_bAttackArmed) {
        if (pVessel->GetRelation() == RELATION_ENEMY)
            attackTarget(pVessel, pStatic->m_nWeaponKind);
        pStatic->cancelAttack();
        return;
    }
    if (pVessel->GetRelation() != RELATION_FRIEND || !isUnit(pVessel))
        return;
    // With Shift the vessel's whole group joins the selection. Without it the click is passed to
    // the unit's button, so scene and panel follow the same path.
    if (ShiftHeld())
        selectGroupOf(pVessel);
    else if (UnitButton* pButton = buttonOf(pVessel))
        pButton->signalClick.emit();
}

void GroupManager::onBaseLeftClick(CAbstractInteractiveObject* pBase)
{
    // A base can be attacked without arming the attack first. The weapon kind comes from the
    // panel, or is all weapons when there is no panel.
    StaticPanel* pStatic = staticPanel();
    attackTarget(pBase, pStatic ? pStatic->m_nWeaponKind : StaticPanel::kAllWeapons);
    resetCursorKind();
    if (pStatic && pStatic->m_bAttackArmed)
        pStatic->cancelAttack();
}

void GroupManager::onViewLeftRelease()
{
    const StaticPanel* pStatic = staticPanel();
    // A release that ends a band or a buoy drag is not a click, and neither is one while
    // m_nReleaseMode is 0.
    if (!pointerGate() || isBandSelectionShown() || m_dragged.Get() || !pStatic || pStatic->m_nReleaseMode == 0)
        return;
    CAbstract3DObject* pObject = Picked(kLeftClickMask, cursorPosition());
    if (auto* pVessel = dynamic_cast<CNavalObject*>(pObject)) {
        onVesselLeftClick(pVessel);
        return;
    }
    if (auto* pBase = dynamic_cast<CBase*>(pObject)) {
        onBaseLeftClick(pBase);
        return;
    }
    // Open water: the script's tactic focus stays on a unit of the group.
    grabFocusWithoutCamera(focusCandidate());
    // With an attack armed, a click that hits no vessel or base only calls it off and the
    // selection survives.
    if (pStatic->m_bAttackArmed) {
        cancelPendingAttack();
        return;
    }
    // An empty request clears the selection, see selectRequested.
    Units none;
    if (m_pMapCommands)
        m_pMapCommands->selectRequest.emit(none);
    else
        selectRequested(none);
}

// Prefers the vessel the HUD already shows, if it is still one of the units, then the first
// leader, then the first unit. Null only when there are no units.
CNavalObject* GroupManager::focusCandidate() const
{
    const Hud* pHud = hudContext();
    auto* pNaval = pHud ? dynamic_cast<CNavalObject*>(pHud->m_naval.Get()) : nullptr;
    if (pNaval && isUnit(pNaval))
        return pNaval;
    for (CNavalObject* pUnit : m_units)
        if (statusOf(pUnit) == kLeader)
            return pUnit;
    return m_units.empty() ? nullptr : m_units.front();
}

void GroupManager::onViewRightRelease()
{
    if (!pointerGate())
        return;
    resetCursorKind();
    const StaticPanel* pStatic = staticPanel();
    // The right button first serves to call off an armed attack; no order is given by the same
    // click.
    if (pStatic && pStatic->m_bAttackArmed) {
        cancelPendingAttack();
        return;
    }
    const float2 at = cursorPosition();
    CAbstract3DObject* pObject = Picked(kHoverMask, at);
    if (dynamic_cast<CNavalObject*>(pObject) || dynamic_cast<CAirPlane*>(pObject) || dynamic_cast<CBase*>(pObject)) {
        onTargetRightClick(static_cast<CAbstractInteractiveObject*>(pObject));
        return;
    }
    // Whatever else was picked is tried as a buoy. If it marks no waypoint, BuoyWaypoint says so
    // and nothing changes.
    if (pObject) {
        removeBuoyWaypoint(pObject);
        return;
    }
    if (m_selection.empty())
        return;
    const float3 sea = onPointQuery(at);
    // The move order has no direct path as selecting has: it goes out only through the map
    // commands.
    if (sea.x != MapCommandSignals::kNoPoint && m_pMapCommands)
        m_pMapCommands->moveOrder.emit({sea.x, sea.z});
}

void GroupManager::onTargetRightClick(CAbstractInteractiveObject* pObject)
{
    resetCursorKind();
    StaticPanel* pStatic = staticPanel();
    if (pStatic && pStatic->m_bAttackArmed) {
        pStatic->cancelAttack();
        return;
    }
    if (!pObject || pObject->IsPlayerControllable() || m_selection.empty())
        return;
    // The right click attacks with all weapons, whatever kind the panel has chosen. Defending asks
    // for the exact type CNavalObject, so objects of derived classes get no such order.
    if (pObject->GetRelation() == RELATION_ENEMY)
        attackTarget(pObject, StaticPanel::kAllWeapons);
    else if (pObject->GetRelation() == RELATION_FRIEND && typeid(*pObject) == typeid(CNavalObject))
        defendTarget(pObject);
}

void GroupManager::onViewDoubleClick()
{
    if (!pointerGate())
        return;
    auto* pVessel = dynamic_cast<CNavalObject*>(Picked(kNavalMask, cursorPosition()));
    if (!pVessel)
        return;
    resetCursorKind();
    // Passed on to the unit's button, so a double click on the scene does the same as one on the
    // panel. A vessel without a button is ignored.
    if (UnitButton* pButton = buttonOf(pVessel))
        pButton->signalDoubleClick.emit();
}

void GroupManager::onViewWheel(int32_t nDelta)
{
    CRootObject* pRoot = CRootObject::Current();
    auto* pCamera = pRoot ? dynamic_cast<CCamera*>(pRoot->GetCamera()) : nullptr;
    CCameraPolicy* pTop = pCamera ? pCamera->GetTopPolicy() : nullptr;
    // The kind is tested before the static_cast; under any other top policy the wheel does nothing
    // here.
    if (pTop && pTop->IsKindOf(CCameraPolicy_Tactic::TYPEID))
        static_cast<CCameraPolicy_Tactic*>(pTop)->Zoom(float(nDelta));
}

void GroupManager::onBandSelect(Rect rect)
{
    CRootObject* pRoot = CRootObject::Current();
    if (!pointerGate() || !pRoot)
        return;
    // Only the player's units are offered, so a band cannot pick up enemies or other vessels. The
    // copy is needed because the query takes a vector of the base class pointer.
    const std::vector<CAbstract3DObject*> units(m_units.begin(), m_units.end());
    std::vector<CAbstract3DObject*> inside;
    pRoot->SelectObjectsInScreenRect(units, {rect.left, rect.top, rect.right, rect.bottom}, inside);
    Units request;
    for (CAbstract3DObject* pObject : inside)
        if (auto* pVessel = dynamic_cast<CNavalObject*>(pObject))
            request.push_back(pVessel);
    // A band around no unit sends an empty list, which clears the selection.
    if (m_pMapCommands)
        m_pMapCommands->selectRequest.emit(request);
    else
        selectRequested(request);
}

} // namespace Gui
