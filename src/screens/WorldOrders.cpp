// The order lines of the player's units on the map: to the targets they
// attack, to the point they make for, to the unit they defend, and their
// routes through the waypoints. Rebuilt with every cycle of the dynamic
// objects, as the icons are added.
#include "screens/World.h"

#include "ai/CNavalAI.h"
#include "ai/NavalAITypes.h"
#include "naval/CNavalObject.h"
#include "screens/GroupManager.h"
#include "screens/GroupsPanel2.h"
#include "screens/Icon.h"
#include "screens/Map.h"
#include "screens/MapVisibility.h"
#include "screens/StaticPanel.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>

namespace Gui {

namespace {

// Turns what a vessel's AI is doing into marks on the map. showsOrdersOf tells whether a vessel's
// orders may be shown; the add functions read the AI and append coloured segments to m_lines,
// which drawLines later paints. Waypoints take another way: showWaypoints gathers the route and
// hands it to the map as a path. A vessel without a naval AI yields nothing in these functions.
NAI::CNavalAI* OrdersAI(const CNavalObject& vessel) { return dynamic_cast<NAI::CNavalAI*>(vessel.GetAI()); }

float2 OnPlan(const float3& v) { return {v.x, v.z}; }

} // namespace

GroupManager* World::groupManager()
{
    StaticPanel* pPanel = hostPanel();
    return pPanel && pPanel->m_pGroupsPanel ? pPanel->m_pGroupsPanel->getManager().Get() : nullptr;
}

// Three conditions must hold: a naval object with its radio on, a friendly relation, and
// membership in the group manager's units. Without a group manager no orders are shown.
bool World::showsOrdersOf(CAbstractInteractiveObject& object)
{
    auto* pVessel = dynamic_cast<CNavalObject*>(&object);
    if (!pVessel || !pVessel->IsRadioEnabled() || pVessel->GetRelation() != RELATION_FRIEND)
        return false;
    const GroupManager* pGroups = groupManager();
    if (!pGroups)
        return false;
    const GroupManager::Units& units = pGroups->getUnits();
    return std::find(units.begin(), units.end(), pVessel) != units.end();
}

// The ends are converted to screen coordinates here, with the map's transform at the time of the
// call, so the map must be placed before lines are added.
void World::addLine(float2 fromMap, float2 toMap, uint32_t color)
{
    if (isRadarForm())
        return;
    m_lines.push_back({worldToScreen(fromMap), worldToScreen(toMap), color});
}

// One line per living target, all from the vessel's position. Ships are drawn without a visibility
// test.
void World::addAttackLines(CNavalObject& vessel)
{
    NAI::CNavalAI* pAI = OrdersAI(vessel);
    if (!pAI)
        return;
    const uint32_t color = isSelected(&vessel) ? kSelectedAttackColor : kAttackColor;
    // Aircraft only where the player's side sees them.
    m_observers.clear();
    for (const RefPtr<Icon>& icon : m_icons)
        if (CAbstractInteractiveObject* pUnit = icon->getLiveObject();
            pUnit && pUnit->GetRelation() == RELATION_FRIEND &&
            (pUnit->IsKindOf(WorldTypeIds::kNaval) || pUnit->IsKindOf(WorldTypeIds::kSubmarine) ||
             pUnit->IsKindOf(WorldTypeIds::kAirPlane)))
            m_observers.push_back(pUnit);
    const float2 from = OnPlan(vessel.GetPosition());
    for (const NAI::EnemyEntry& entry : pAI->GetBehaviorParams().m_dAttackedEnemyes) {
        CAbstractInteractiveObject* pTarget = entry.Get();
        // The registry is asked before the first call on the target, because an entry may outlast
        // its unit.
        if (!pTarget || !IsWorldObjectAlive(pTarget) || pTarget->IsDead())
            continue;
        if (pTarget->IsKindOf(WorldTypeIds::kAirPlane) &&
            !isShownOnMap(pTarget, m_observers.data(), uint32_t(m_observers.size())))
            continue;
        addLine(from, OnPlan(pTarget->GetPosition()), color);
    }
}

void World::addMoveLine(CNavalObject& vessel)
{
    const NAI::CNavalAI* pAI = OrdersAI(vessel);
    if (!pAI)
        return;
    int32_t behaviour = pAI->GetBehaviour();
    // Evading a torpedo is an interruption: the behaviour kept in mind is used instead, so the
    // move line does not vanish while the ship dodges.
    if (behaviour == NAI::BehaviorTorpedoEvasion)
        behaviour = pAI->GetInMindBehavior();
    if (behaviour == NAI::BehaviorMoveToPoint)
        addLine(OnPlan(vessel.GetPosition()), pAI->GetTargetPos(), kMoveColor);
}

// A vessel that defends nobody, or whose charge is no longer in the registry, gets no line.
void World::addDefendLine(CNavalObject& vessel)
{
    const NAI::CNavalAI* pAI = OrdersAI(vessel);
    CAbstractInteractiveObject* pDefended = pAI ? pAI->GetDefendedTarget() : nullptr;
    if (pDefended && IsWorldObjectAlive(pDefended))
        addLine(OnPlan(vessel.GetPosition()), OnPlan(pDefended->GetPosition()), kDefendColor);
}

void World::showWaypoints(CNavalObject& vessel)
{
    const NAI::CNavalAI* pAI = OrdersAI(vessel);
    if (!pAI || pAI->GetWayPointsCount() == 0 || !m_pMap)
        return;
    m_route.clear();
    // The vessel's own position must come first. Flags and drags count on it: point 1 is waypoint
    // 0, and a finished drag drops point 0 before it is reported.
    m_route.push_back(OnPlan(vessel.GetPosition()));
    pAI->GetWaypoints(m_route);
    m_pMap->addNavalPath(m_route, vessel.GetRelation(), &vessel);
}

} // namespace Gui
