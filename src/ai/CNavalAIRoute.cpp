// A vessel's route of waypoints, the order it keeps in mind while evading a
// torpedo, its staying handler and the end of its AI with the vessel.
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "naval/CNavalObject.h"
#include "world/WorldObjectRegistry.h"

#include <cmath>

namespace NAI {

namespace navalairoute {

constexpr float kReachedDistance = 20.0f;
constexpr float kNodeTolerance = 20.0f;
constexpr float kEvasionStartDistance = 10000.0f;

} // namespace navalairoute

// Where neither islands nor icebergs exist, every finite point is free and the control is not
// asked. A ship without an active control also gets true.
bool CNavalAI::IsPointFree(float x, float z) const
{
    if (!std::isfinite(x) || !std::isfinite(z))
        return false;
    if (!CNavalBaseControl::IslandsOrIcebergsRegistered() && !CNavalBaseControl::EnvironmentHasIslands())
        return true;
    const CNavalBaseControl* pControl = GetActiveControl();
    return !pControl || !pControl->IsPointOnLand(x, z);
}

// Keeps the point as moved clear of land by the control, so the stored waypoint may differ from
// the one asked for. AddWayPoint stores its point unchanged, together with its speed.
bool CNavalAI::PushWaypoint(float x, float z)
{
    if (!AcceptPoint(x, z, "a waypoint") || !IsPointFree(x, z))
        return false;
    WayPoint point;
    point.m_vPosition = {x, z};
    if (const CNavalBaseControl* pControl = GetActiveControl())
        point.m_vPosition = pControl->ClearPointFromLand(x, z);
    m_dMainWayPoints.push_back(point);
    // The control holds its own nodes, so a route under way must be handed over again before the
    // new point counts.
    if (m_eNavalAIBehavior == BehaviorWaypoints)
        RestartRoute();
    m_signalWaypointsChanged.emit(static_cast<int32_t>(m_dMainWayPoints.size()));
    return true;
}

bool CNavalAI::AddWayPoint(const WayPoint* pWayPoint)
{
    if (!pWayPoint || !AcceptPoint(pWayPoint->m_vPosition.x, pWayPoint->m_vPosition.y, "a waypoint") ||
        !IsPointFree(pWayPoint->m_vPosition.x, pWayPoint->m_vPosition.y))
        return false;
    m_dMainWayPoints.push_back(*pWayPoint);
    if (m_eNavalAIBehavior == BehaviorWaypoints)
        RestartRoute();
    m_signalWaypointsChanged.emit(static_cast<int32_t>(m_dMainWayPoints.size()));
    return true;
}

void CNavalAI::ClearWaypoints()
{
    m_dMainWayPoints.clear();
    m_signalWaypointsChanged.emit(0);
}

// Appends to the list it is given; the caller clears it first if only the route is wanted.
void CNavalAI::GetWaypoints(std::vector<float2>& out) const
{
    for (const WayPoint& point : m_dMainWayPoints)
        out.push_back(point.m_vPosition);
}

float2 CNavalAI::GetTargetPos() const
{
    // A dead AI or one without a control answers (0, 0), which is also a valid point on the map.
    const CNavalBaseControl* pControl = GetActiveControl();
    if (m_bAIDead || !pControl)
        return {0.0f, 0.0f};
    return pControl->GetTargetPoint();
}

// A route whose only point the ship already reached is done with.
void CNavalAI::StartWayPointMovement()
{
    if (!m_pNavalObject || m_dMainWayPoints.empty())
        return;
    // The whole route starts at the speed of its first waypoint; RestartRoute hands over no
    // speeds.
    SetActiveSpeed(m_dMainWayPoints.front().m_fSpeed);
    const float3 p = m_pNavalObject->GetPosition();
    const float2 last = m_dMainWayPoints.back().m_vPosition;
    const float fDistance = std::hypot(last.x - p.x, last.y - p.z);
    // The distance is measured to the last point, but the route is dropped only if that is also
    // its only one. A longer route that ends beneath the ship, such as a circuit, still runs.
    if (fDistance < navalairoute::kReachedDistance && m_dMainWayPoints.size() < 2) {
        ClearWaypoints();
        return;
    }
    RestartRoute();
}

// Hands the complete list to the control after a stop and leaves m_dMainWayPoints untouched, so it
// can be called again whenever the list changes.
void CNavalAI::RestartRoute()
{
    StopControl();
    CNavalBaseControl* pControl = GetActiveControl();
    if (!pControl)
        return;
    for (const WayPoint& point : m_dMainWayPoints)
        pControl->AddWayNode(float3(point.m_vPosition.x, 0.0f, point.m_vPosition.y), float3(0.0f, 0.0f, 0.0f),
                             navalairoute::kNodeTolerance, 0.0f);
}

void CNavalAI::BeginTorpedoAvoidance()
{
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    // A target that is no longer alive is dropped before the copy is taken, so it is not carried
    // into the order kept in mind.
    if (p.m_pTarget.Get() && !LiveObject(p.m_pTarget.Get()))
        SetParamTarget(0, nullptr);
    // Behaviour and parameters must be saved before the evasion is applied, since that replaces
    // the behaviour that is to come back later.
    m_eNavalAIBehaviorInMind = m_eNavalAIBehavior;
    m_tNavalAIBehaviorParamsInMind = p;
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorTorpedoEvasion);
    SetActiveMove(CNavalControl::kManual, nullptr);
    m_fNearestTorpedoDist = navalairoute::kEvasionStartDistance;
}

// The order kept in mind comes back once; after it the ship stays.
void CNavalAI::RestoreBehaviorFromMind()
{
    NavalAIBehaviorParams& mind = m_tNavalAIBehaviorParamsInMind;
    // Time has passed since the copy was made, so both of its targets are tested again before they
    // are used.
    if (!LiveObject(mind.m_pSecondaryTarget.Get()))
        mind.m_pSecondaryTarget.Reset();
    if (!LiveObject(mind.m_pTarget.Get()))
        mind.m_pTarget.Reset();
    // A ship on waypoints or moving to a point keeps its present parameters; in any other
    // behaviour the kept ones replace them.
    if (m_eNavalAIBehavior != BehaviorWaypoints && m_eNavalAIBehavior != BehaviorMoveToPoint) {
        m_tNavalAIBehaviorParams = mind;
        // The copy tracks the targets; the release links are our own.
        SetParamTarget(0, static_cast<CAbstractInteractiveObject*>(mind.m_pTarget.Get()));
        SetParamTarget(1, static_cast<CAbstractInteractiveObject*>(mind.m_pSecondaryTarget.Get()));
    }
    const int32_t eMind = m_eNavalAIBehaviorInMind;
    // A led ship goes back to its leader only while it is still a child and has one; otherwise it
    // stays where it is.
    if (eMind == BehaviorLedByLeader) {
        if (m_eAIStatus == StatusChild && m_pLeader)
            m_pLeader->ReturnChildToLeader(this);
        else
            SetBehavior(BehaviorStay);
    } else if (m_pNavalObject && !m_pNavalObject->IsRadioEnabled() && IsPlayerVessel()) {
        // A player's vessel without its radio does not take up the old order but retreats, with
        // the look distance as its measure, or 0 without a filter.
        RetreatFrom(m_pFilter ? m_pFilter->GetLookDistance() : 0.0f);
    } else {
        SetBehavior(eMind);
    }
    m_eNavalAIBehaviorInMind = BehaviorStay;
}

// Once only: the AI of a dead vessel leaves every group relation and keeps
// nothing that could point at other objects.
void CNavalAI::SetDead()
{
    if (m_bAIDead)
        return;
    ReleaseTorpedoWatch();
    ReleaseEnemyList();
    LeaveLeader();
    if (m_eAIStatus == StatusLeader)
        GoOutGroup();
    // The loop ends only because UnlinkChild takes the child out of m_dChilds; it must go on doing
    // so.
    while (!m_dChilds.empty())
        UnlinkChild(m_dChilds.back());
    m_dChildsID.clear();
    ClearWaypoints();
    m_dSearchlights.clear();
    // The flag is raised last, when the group links are cut. From then on GetAmmoCount and
    // GetTargetPos answer zero, and a second call returns at once.
    m_bAIDead = true;
}

void CNavalAI::UpdateStay(float fStep)
{
    (void)fStep;
    // A computer's ship that has waypoints does not stay but takes up its route. A player's ship
    // waits for an order.
    if (!IsPlayerVessel() && !m_dMainWayPoints.empty())
        SetBehavior(BehaviorWaypoints);
}

} // namespace NAI
