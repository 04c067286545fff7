/*
 * Keeps the player's vessels, the selection among them, and the panel buttons and waypoint buoys
 * that mirror them. setUnits replaces the whole set: it clears the old state, connects the map on
 * the first chance, listens to each vessel's signals and gives each a button. Signals then drive
 * the rest, while work that must wait (buoy counts reported outside the logic step, cleanup after
 * lost vessels, focus requests) is queued and carried out by think(). Vessels are held as raw
 * pointers, so a lost one must leave the lists at once. Button handlers act only while
 * buttonsLive() holds.
 */
#include "screens/NavalLinesRenderer.h"
#include "screens/WaypointLineRegistry.h"
#include "screens/GroupManager.h"

#include "ai/CNavalAI.h"
#include "config/FrameValues.h"
#include "config/StartParameters.h"
#include "gui/Cursor.h"
#include "gui/ToggleButton.h"
#include "gui/UnitButton.h"
#include "naval/CNavalObject.h"
#include "screens/GroupsPanel2.h"
#include "screens/Hud3p.h"
#include "screens/Map.h"
#include "screens/MapCommandSignals.h"
#include "screens/World.h"
#include "screens/ScreensHost.h"
#include "screens/ThinkingObject.h"
#include "world/CRootObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cstdlib>

namespace Gui {

namespace {

// Drops every entry equal to the value, not just the first; a vessel queued several times in
// m_focusRequests goes completely. A missing value changes nothing.
template <class T>
void Erase(std::vector<T>& v, const T& value)
{
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

} // namespace

// The panel may be null, and then neither the mode signal nor the selection is hooked up. The
// destructor undoes both.
GroupManager::GroupManager(GroupsPanel2* pPanel) : m_pPanel(pPanel)
{
    m_messageStyle.time = 5.0f;
    m_messageStyle.color = 0xFFFFFFFFu;
    m_messageStyle.font = "Menu.MainBar.Hints";
    m_messageStyle.position = {50.0f, 70.0f};
    m_messageStyle.centerAlign = true;
    if (StaticPanel* pStatic = pPanel ? pPanel->getOwner() : nullptr) {
        m_modeConnection =
            pStatic->signalModeChanged.connect(sigc::mem_fun(*this, &GroupManager::onHudModeChanged));
        pStatic->setSelection(this);
    }
}

// Many of the kept connections hold lambdas that capture this. Unlike slots made with mem_fun,
// sigc::trackable does not cut those by itself, so they are disconnected by hand before the
// members go.
GroupManager::~GroupManager()
{
    m_modeConnection.disconnect();
    if (StaticPanel* pStatic = m_pPanel ? m_pPanel->getOwner() : nullptr)
        pStatic->setSelection(nullptr);
    for (sigc::connection& c : m_unitConnections)
        c.disconnect();
    for (sigc::connection& c : m_attachConnections)
        c.disconnect();
    // A thinking object left in a scene must not reach this manager again.
    for (ObjectPtr& thinker : m_thinkers)
        if (auto* p = dynamic_cast<ThinkingObject*>(thinker.Get()))
            p->forgetManager();
    WaypointLineRegistry::destroyInstance();
}

NAI::CNavalAI* GroupManager::aiOf(const CNavalObject* pVessel)
{
    return pVessel ? dynamic_cast<NAI::CNavalAI*>(pVessel->GetAI()) : nullptr;
}

// A null vessel and a vessel without a naval AI both read as kCommon, so callers need no check of
// their own.
int32_t GroupManager::statusOf(const CNavalObject* pVessel)
{
    const NAI::CNavalAI* pAI = aiOf(pVessel);
    return pAI ? pAI->GetStatus() : kCommon;
}

// A leader frees the whole group, a child leaves only for itself. A common vessel, or one without
// an AI, is left as it is.
void GroupManager::leaveGroup(CNavalObject* pVessel)
{
    NAI::CNavalAI* pAI = aiOf(pVessel);
    if (!pAI)
        return;
    if (pAI->GetStatus() == kLeader)
        pAI->FreeGroup();
    else if (pAI->GetStatus() == kChild)
        pAI->GoOutGroup();
}

// A vessel with no type, or a type without a name, yields the bare "Map.Friend".
StringA GroupManager::pictureOf(const CNavalObject& vessel)
{
    const int32_t nType = vessel.GetObjectType();
    const char* pszName = nType == OBJECT_TYPE_NONE ? "" : GetObjectTypeName(nType);
    return StringA("Map.Friend") + (pszName ? pszName : "");
}

StringA GroupManager::displayNameOf(const CNavalObject& vessel)
{
    StringA name = vessel.GetDisplayName();
    return name.IsEmpty() ? vessel.GetName() : name;
}

// Only compares addresses and never reads the vessel, so a pointer that has already left the list
// simply gives false.
bool GroupManager::isUnit(const CNavalObject* pVessel) const
{
    return pVessel && std::find(m_units.begin(), m_units.end(), pVessel) != m_units.end();
}

bool GroupManager::isSelected(const CNavalObject* pVessel) const
{
    return pVessel && std::find(m_selection.begin(), m_selection.end(), pVessel) != m_selection.end();
}

UnitButton* GroupManager::buttonOf(CNavalObject* pVessel) const
{
    return m_pPanel ? m_pPanel->findButton(pVessel) : nullptr;
}

// False as well when the panel, its owner, the HUD or the frame is absent, so a missing HUD does
// not block the unit buttons.
bool GroupManager::isBandSelectionShown() const
{
    StaticPanel* pStatic = m_pPanel ? m_pPanel->getOwner() : nullptr;
    GenericContainer* pFrame = pStatic && pStatic->m_pHud3p ? pStatic->m_pHud3p->getSelectionFrame() : nullptr;
    return pFrame && pFrame->visibleFlag();
}

// Looks up with find, so asking about an unknown unit gives 0 without adding an entry to the map.
int32_t GroupManager::buoyCount(CNavalObject* pUnit) const
{
    auto it = m_buoys.find(pUnit);
    return it == m_buoys.end() ? 0 : it->second;
}

// The order matters: clear() cuts the old vessels' connections before the list is replaced,
// attachUnits connects the damage signal, and addUnit makes the button. Only then can the emitted
// damage signal reach onUnitDamaged and give the button its first health value.
void GroupManager::setUnits(Units units)
{
    clear(true);
    units.erase(std::remove_if(units.begin(), units.end(),
                               [](CNavalObject* p) { return !IsWorldObjectAlive(p); }),
                units.end());
    // The cut comes after dead vessels are removed, so they take no places: of 20 vessels with 3
    // dead, 17 remain and the first 16 are kept.
    if (units.size() > kMaxUnits)
        units.resize(kMaxUnits);
    m_units = units;
    m_selection.clear();
    attachUnits();
    for (CNavalObject* pUnit : m_units) {
        addUnit(pUnit);
        // The signal carries whole percent, so a damage of 0.25 is sent as 25. onUnitDamaged
        // ignores that number and reads the vessel again.
        pUnit->signalReceiveDamage.emit(int(pUnit->GetDamage() * 100.0f));
    }
}

// Without a static panel or a map it returns with m_bAttached still false, so the next attachUnits
// tries again. The handlers are connected before attached is emitted, so a listener that answers
// at once already finds them in place.
void GroupManager::attachToMap()
{
    StaticPanel* pStatic = m_pPanel ? m_pPanel->getOwner() : nullptr;
    if (!pStatic || !pStatic->m_pMap)
        return;
    m_pMapCommands = &pStatic->m_pMap->commands();
    connectMapHandlers();
    connectCommandButtons();
    hookViewOnce();
    m_pMapCommands->attached.emit();
    m_bAttached = true;
}

void GroupManager::connectCommandButtons()
{
    StaticPanel* pStatic = m_pPanel ? m_pPanel->getOwner() : nullptr;
    if (!pStatic)
        return;
    // The command block's buttons: crew, forward, zigzag, retreat, then the
    // angle, line abreast, column and quad formations.
    const std::pair<size_t, sigc::slot<void()>> orders[] = {
        {4, sigc::mem_fun(*this, &GroupManager::crewInside)},
        {5, sigc::mem_fun(*this, &GroupManager::moveAhead)},
        {6, sigc::mem_fun(*this, &GroupManager::zigzag)},
        {7, sigc::mem_fun(*this, &GroupManager::retreat)},
        {8, [this] { pressFormation(kAutoFormation); }},
        {9, [this] { pressFormation(2); }},
        {10, [this] { pressFormation(1); }},
        {11, [this] { pressFormation(4); }},
    };
    // Empty button places are skipped. The connections go to m_attachConnections, which clear()
    // leaves alone, so the buttons stay connected when the units are replaced.
    for (const auto& [index, order] : orders)
        if (ToggleButton* pButton = pStatic->m_buttons[index].Get())
            m_attachConnections.push_back(pButton->signalClick.connect(order));
    // The slot's index doubles as the weapon kind given to weaponClicked and holdFire. It is
    // captured by value because the loop variable is gone when the click comes.
    for (size_t k = 0; k < pStatic->m_weaponSlots.GetSize(); ++k)
        if (ToggleButton* pButton = pStatic->m_weaponSlots[uint32_t(k)].button.Get())
            m_attachConnections.push_back(pButton->signalClick.connect([this, k] { weaponClicked(int32_t(k)); }));
    for (size_t k = 0; k < pStatic->m_weaponSlots.GetSize(); ++k)
        if (ToggleButton* pButton = pStatic->m_weaponSlots[uint32_t(k)].button.Get())
            m_attachConnections.push_back(
                pButton->signalRButtonRelease.connect([this, k] { holdFire(int32_t(k)); }));
}

// The request is filtered in place and passed by reference through selectRequested, so the map's
// world receives what that call leaves in it. A request emptied by the filter is still passed on.
void GroupManager::onSelectRequest(Units& request)
{
    // Only units whose radio works can be selected.
    request.erase(std::remove_if(request.begin(), request.end(),
                                 [this](CNavalObject* p) { return !isUnit(p) || !p->IsRadioEnabled(); }),
                  request.end());
    selectRequested(request);
    StaticPanel* pStatic = m_pPanel ? m_pPanel->getOwner() : nullptr;
    if (pStatic && pStatic->m_pMap)
        pStatic->m_pMap->getWorld().selectUnits(request);
}

// Makes sure that one thinking object serves the current root, since a second one would call
// think() again in the same frame. Does nothing without a root; attachUnits calls it for each new
// set of units, so a later call can still make one.
void GroupManager::ensureThinker()
{
    CRootObject* pRoot = CRootObject::Current();
    if (!pRoot)
        return;
    // Entries whose object is gone read as null and are dropped first, so the list does not grow
    // from scene to scene.
    m_thinkers.erase(std::remove_if(m_thinkers.begin(), m_thinkers.end(), [](const ObjectPtr& p) { return !p; }),
                     m_thinkers.end());
    for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i)
        if (CAbstract3DObject* pChild = pRoot->GetChild(i); pChild && pChild->IsKindOf(ThinkingObject::TYPEID))
            return;
    // One queued for the root (outside the scene's change window) counts too.
    for (const ObjectPtr& thinker : m_thinkers)
        if (thinker && thinker->GetParent() == nullptr)
            return;
    auto* pThinker = new ThinkingObject(this);
    m_thinkers.emplace_back(pThinker);
    pRoot->AttachChild(pThinker);
}

// unitsAttached is emitted even for an empty set, so the map also hears that the units are gone.
// The map must be attached before that, as m_pMapCommands is null until then.
void GroupManager::attachUnits()
{
    if (!m_bAttached)
        attachToMap();
    if (m_pMapCommands)
        m_pMapCommands->unitsAttached.emit();
    if (m_units.empty())
        return;
    ensureThinker();
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    for (CNavalObject* pUnit : m_units) {
        NAI::CNavalAI* pAI = aiOf(pUnit);
        pUnit->SetUnitFocusFlag(true);
        // A vessel taken over while following waypoints is switched to staying; other behaviours
        // are kept.
        if (pAI && pAI->GetBehaviour() == NAI::BehaviorWaypoints)
            pAI->SetBehavior(NAI::BehaviorStay);
        // The vessel is searched first because the same one can come back in a later setUnits, and
        // it must not get a second renderer.
        if (!NavalChilds::NavalLinesRenderer::findLinesRenderer(pUnit))
            pUnit->AttachChild(new NavalChilds::NavalLinesRenderer());
        // Death and release share one handler. When a vessel sends both, the second finds it no
        // longer in m_units and does nothing.
        const auto lost = [this, pUnit] { onUnitLost(pUnit); };
        m_unitConnections.push_back(pUnit->signalDeath.connect(lost));
        m_unitConnections.push_back(pUnit->signalRelease.connect(lost));
        m_unitConnections.push_back(pUnit->signalReceiveDamage.connect([this, pUnit](int) { onUnitDamaged(pUnit); }));
        if (pAI)
            m_unitConnections.push_back(
                pAI->m_signalWaypointsChanged.connect([this, pUnit](int32_t n) { onWaypointsChanged(n, pUnit); }));
        m_unitConnections.push_back(
            pUnit->signalRadioDestroyed.connect([this, pUnit] { onSystemDestroyed(pUnit, 0); }));
        m_unitConnections.push_back(
            pUnit->signalRadarDestroyed.connect([this, pUnit] { onSystemDestroyed(pUnit, 1); }));
        if (pParams && pParams->god_mode)
            pUnit->SetDamageLocked(true);
    }
}

// A unit for which the panel gives no button stays in m_units and can still be commanded by other
// means.
void GroupManager::addUnit(CNavalObject* pUnit)
{
    RefPtr<UnitButton> pButton = m_pPanel ? m_pPanel->addUnitButton(pUnit) : RefPtr<UnitButton>();
    if (!pButton)
        return;
    pButton->setPicture(pictureOf(*pUnit));
    pButton->signalClick.connect([this, pUnit] { onButtonClick(pUnit); });
    pButton->signalRButtonRelease.connect([this, pUnit] { onButtonRightRelease(pUnit); });
    pButton->signalDoubleClick.connect([this, pUnit] { onButtonDoubleClick(pUnit); });
}

void GroupManager::onUnitDamaged(CNavalObject* pUnit)
{
    if (UnitButton* pButton = buttonOf(pUnit))
        pButton->setHealth(pUnit->GetDamage());
}

// Removes the vessel from every list whose entries may later be used as live vessels. The isUnit
// check makes a repeated call harmless.
void GroupManager::onUnitLost(CNavalObject* pUnit)
{
    if (!isUnit(pUnit))
        return;
    // The unit always leaves the lists, so that nothing reaches it once it
    // is freed; after a quit request only the panel's work is skipped.
    Erase(m_units, pUnit);
    Erase(m_selection, pUnit);
    Erase(m_tacticSave.units, pUnit);
    m_tacticSave.renderers.erase(pUnit);
    // Pending counts, buoy counts and the registry entry are cleaned up by think(), which needs
    // the pointer only as a key.
    m_lostUnits.push_back(pUnit);
    Erase(m_focusRequests, pUnit);
    if (!ScreensHost::client().isQuitRequested() && m_pPanel)
        m_pPanel->retireButton(pUnit);
}

// Inside the logic step the count is applied at once; otherwise it waits for think(). Only the
// newest count per unit is kept: reports of 3 and then 5 leave a single entry with 5.
void GroupManager::onWaypointsChanged(int32_t nCount, CNavalObject* pUnit)
{
    if (CurrentFrame().bInLogic) {
        applyBuoys(pUnit, nCount);
        return;
    }
    for (auto& entry : m_pendingLines)
        if (entry.first == pUnit) {
            entry.second = nCount;
            return;
        }
    m_pendingLines.emplace_back(pUnit, nCount);
}

// The one place that writes a count, so that buoyCount() and the registry agree.
void GroupManager::applyBuoys(CNavalObject* pUnit, int32_t nCount)
{
    m_buoys[pUnit] = nCount;
    WaypointLineRegistry::instance().setBuoyCount(pUnit, nCount);
}

// Lost vessels are handled first, which removes their pending counts. Applied the other way round,
// those counts would be written for vessels that are already gone.
void GroupManager::think()
{
    if (!m_lostUnits.empty()) {
        for (CNavalObject* pLost : m_lostUnits) {
            m_pendingLines.erase(std::remove_if(m_pendingLines.begin(), m_pendingLines.end(),
                                                [pLost](const auto& e) { return e.first == pLost; }),
                                 m_pendingLines.end());
            m_buoys.erase(pLost);
            if (WaypointLineRegistry::exists())
                WaypointLineRegistry::instance().removeVessel(pLost);
        }
        m_lostUnits.clear();
    }
    for (const auto& [pUnit, nCount] : m_pendingLines)
        applyBuoys(pUnit, nCount);
    m_pendingLines.clear();
    // Only the latest request counts: after A, B and C the focus goes to C. The queue is emptied
    // before the call, so a request made during it survives until the next step.
    if (!m_focusRequests.empty()) {
        CNavalObject* pLast = m_focusRequests.back();
        m_focusRequests.clear();
        applyFocusRequest(pLast);
    }
}

void GroupManager::requestFocus(CNavalObject* pVessel)
{
    m_focusRequests.push_back(pVessel);
}

// Forgets everything tied to the current units but keeps m_attachConnections, m_bAttached and the
// thinkers, so the next setUnits goes on with the same map and panel.
void GroupManager::clear(bool bDetachButtons)
{
    if (m_pPanel)
        m_pPanel->forgetButtons(bDetachButtons);
    for (sigc::connection& c : m_unitConnections)
        c.disconnect();
    m_unitConnections.clear();
    m_units.clear();
    m_selection.clear();
    m_pendingLines.clear();
    m_lostUnits.clear();
    m_focusRequests.clear();
    m_tacticSave.clear();
    m_dragged.Reset();
    m_buoys.clear();
    if (WaypointLineRegistry::exists())
        WaypointLineRegistry::instance().clear();
}

bool GroupManager::buttonsLive() const
{
    Cursor* pCursor = ScreensHost::framework().cursor();
    return pCursor && pCursor->visibleFlag() && ScreensHost::framework().isIngameScreenCurrent() &&
           !isBandSelectionShown();
}

void GroupManager::cancelPendingAttack() const
{
    if (StaticPanel* pStatic = m_pPanel ? m_pPanel->getOwner() : nullptr)
        pStatic->cancelAttack();
}

// With the map attached the request travels through its signal to onSelectRequest, which drops
// units without a working radio and tells the map. Without it the selection is made directly.
void GroupManager::onButtonClick(CNavalObject* pUnit)
{
    if (!buttonsLive())
        return;
    cancelPendingAttack();
    Units request{pUnit};
    if (m_pMapCommands)
        m_pMapCommands->selectRequest.emit(request);
    else
        selectRequested(request);
}

// A vessel outside any group has nothing to leave. For a leader this dissolves the whole group,
// hence the refresh of more than one button.
void GroupManager::onButtonRightRelease(CNavalObject* pUnit)
{
    if (!buttonsLive())
        return;
    cancelPendingAttack();
    if (statusOf(pUnit) == kCommon)
        return;
    leaveGroup(pUnit);
    refresh();
}

void GroupManager::onButtonDoubleClick(CNavalObject* pUnit)
{
    if (!buttonsLive())
        return;
    cancelPendingAttack();
    ScreensHost::Client& client = ScreensHost::client();
    // The variable must be set before the script runs, because the script finds the vessel by that
    // name.
    client.setMissionVariable("__focusedNaval_", pUnit);
    client.runInMissionNamespace("__focusedNaval_.grabTacticFocus()");
}

} // namespace Gui
