// The per-frame handlers of a vessel's behaviours: the route, a point, a
// heading, following, retreating, the depth-charge run, pursuit, the free
// attack, docking and turning. A handler ends its order by returning to the
// order in mind.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "core/Matrix.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace NAI {

namespace navalaihandlers {

// The size of the buffer for visible objects; enemies beyond this number are not compared.
constexpr uint32_t kSeen = 50;
// 20 degrees in radians.
constexpr float kTurnTolerance = 0.34906587f;
// Used for points that stand for a direction, far enough out that the ship does not arrive while
// it is steering by them.
constexpr float kFarAway = 10000.0f;

float FlatDistance(const float3& a, const float3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

} // namespace navalaihandlers

// Fills the table that maps a behaviour to its handler. Behaviours not named here, such as
// BehaviorLedByLeader, keep whatever entry the table already had, so a new handler needs its own
// line.
void CNavalAI::InstallHandlers()
{
    m_behaviorHandlers[BehaviorStay] = &CNavalAI::UpdateStay;
    m_behaviorHandlers[BehaviorWaypoints] = &CNavalAI::UpdateWaypoints;
    m_behaviorHandlers[BehaviorMoveToPoint] = &CNavalAI::UpdateMoveToPoint;
    m_behaviorHandlers[BehaviorKeepHeading] = &CNavalAI::UpdateKeepHeading;
    m_behaviorHandlers[BehaviorFollow] = &CNavalAI::UpdateFollow;
    m_behaviorHandlers[BehaviorRetreat] = &CNavalAI::UpdateRetreat;
    m_behaviorHandlers[BehaviorDepthChargeRun] = &CNavalAI::UpdateDepthChargeRun;
    m_behaviorHandlers[BehaviorPursue] = &CNavalAI::UpdatePursuit;
    m_behaviorHandlers[BehaviorFreeAttack] = &CNavalAI::UpdateFreeAttack;
    m_behaviorHandlers[BehaviorDocking] = &CNavalAI::UpdateDocking;
    m_behaviorHandlers[BehaviorTurn] = &CNavalAI::UpdateTurn;
}

// Null without a vessel, without a crew manager, or when the manager does not offer these duties.
// Callers have to test the answer.
INavalCrewDuties* CNavalAI::CrewDuties() const
{
    return m_pNavalObject ? dynamic_cast<INavalCrewDuties*>(m_pNavalObject->GetCrewManager()) : nullptr;
}

CAbstractInteractiveObject* CNavalAI::NearestVisibleEnemyShip(float* pDistance)
{
    // The distance is left unwritten on this way out, so a caller that uses it must give it a
    // starting value, as UpdateRetreat does.
    if (!m_pFilter || !m_pNavalObject)
        return nullptr;
    std::array<CAbstractInteractiveObject*, navalaihandlers::kSeen> seen{};
    const uint32_t n = m_pFilter->GetVisibleObjects(WorldTypeIds::kNaval, RELATION_ENEMY, seen.data(), seen.size());
    const float3 P = m_pNavalObject->GetPosition();
    CAbstractInteractiveObject* pNearest = nullptr;
    float fNearest = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const float d = Length(seen[i]->GetPosition() - P);
        if (!pNearest || d < fNearest) {
            pNearest = seen[i];
            fNearest = d;
        }
    }
    // With no enemy in sight the distance is 0. The returned pointer, not the distance, tells
    // whether one was found.
    if (pDistance)
        *pDistance = fNearest;
    return pNearest;
}

// Behaviour 3: the route, one waypoint after the other.
void CNavalAI::UpdateWaypoints(float fStep)
{
    (void)fStep;
    if (m_dMainWayPoints.empty()) {
        SetBehavior(BehaviorStay);
        return;
    }
    CNavalBaseControl* pControl = GetActiveControl();
    if (!pControl || !m_pNavalObject)
        return;
    // A copy, because the waypoint is erased from the route below while its values are still in
    // use up to there.
    const WayPoint first = m_dMainWayPoints.front();
    // A formation of 0 at a waypoint leaves the present one alone. The comparison with the current
    // formation keeps the change from being ordered again each frame.
    if (IsPlayerVessel() && first.m_eFormationType != 0 && m_pNavalGroupControl &&
        first.m_eFormationType != static_cast<int32_t>(m_pNavalGroupControl->GetCurrentFormation()) &&
        m_eAIStatus == StatusLeader) {
        // Size, angle and distance are set first, so they are in place when SetFormation applies
        // the shape.
        m_pNavalGroupControl->SetFormationRelativeSize(first.m_FormationParams.m_fFormationRelativeSize);
        m_pNavalGroupControl->SetFormationAngle(first.m_FormationParams.m_fFormationAngle);
        m_pNavalGroupControl->SetFormationDistance(first.m_FormationParams.m_fFormationDistance);
        SetFormation(first.m_eFormationType);
    }
    // The route still has points but the control has no course, so the course is laid again from
    // the route.
    if (pControl->GetWayNodes().IsEmpty())
        RestartRoute();
    // A ship with a bounding radius of 50 has reached the point within 150. A leader with children
    // passes a radius of 0 instead, unless the group is locked.
    float fRadius = 3.0f * m_pNavalObject->GetBoundingRadius();
    if (m_eAIStatus == StatusLeader && !m_dChilds.empty() && !IsLockedGroupChild())
        fRadius = 0.0f;
    if (!pControl->IsPointReached(first.m_vPosition, fRadius))
        return;
    SetActiveSpeed(first.m_fSpeed);
    if (IsPlayerVessel()) {
        // Zigzag is set for a ship sailing alone; leaders and children pass the point without a
        // change to it.
        if (m_eAIStatus == StatusCommon)
            SetZigZag(first.m_bZigZag);
        // The crew is the main thread's: the vessel hands the order on.
        if (first.m_bHide && CrewDuties())
            Raise(NavalStepEvent::HideCrew);
        if (first.m_bDepthBomb)
            RequestBombDrop();
    }
    // The point goes before the signal, so listeners get the number of points still ahead, and
    // before the restart, so the new course does not begin with the point just reached.
    m_dMainWayPoints.erase(m_dMainWayPoints.begin());
    m_signalWaypointsChanged.emit(static_cast<int32_t>(m_dMainWayPoints.size()));
    RestartRoute();
}

// Behaviour 4: done once the control has reached the point.
void CNavalAI::UpdateMoveToPoint(float fStep)
{
    (void)fStep;
    const CNavalBaseControl* pControl = GetActiveControl();
    // The control's empty list of nodes is the sign of arrival, so as long as nodes remain the
    // order goes on.
    if (!pControl || !pControl->GetWayNodes().IsEmpty())
        return;
    m_signalOrderComplete.emit();
    RestoreBehaviorFromMind();
}

void CNavalAI::UpdateKeepHeading(float fStep)
{
    (void)fStep;
    if (!m_pNavalObject)
        return;
    const float3 P = m_pNavalObject->GetPosition();
    const float2 d = m_tNavalAIBehaviorParams.m_vDirection;
    // The goal is set anew from the present position each frame and so moves ahead with the ship.
    // At (200, 300) with direction (0, 1) it is (200, 10300).
    MoveToPoint(P.x + navalaihandlers::kFarAway * d.x, P.z + navalaihandlers::kFarAway * d.y,
                m_tNavalAIBehaviorParams.m_fMaxSpeed);
}

// Behaviour 6: every frame within the distance completes the order again.
void CNavalAI::UpdateFollow(float fStep)
{
    (void)fStep;
    const NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    // A leader follows with its group control, other ships with their own. If that control is no
    // longer in follow mode, the order ends below.
    const bool bFollowing = m_eAIStatus == StatusLeader
                                ? m_pNavalGroupControl && m_pNavalGroupControl->GetGroupMoveBehavior() == CNavalGroupControl::kFollow
                                : m_pNavalCommonControl && m_pNavalCommonControl->GetMoveBehavior() == CNavalControl::kFollow;
    CAbstractInteractiveObject* pTarget = LiveObject(p.m_pTarget.Get());
    if (!bFollowing || !pTarget || !m_pNavalObject) {
        RestoreBehaviorFromMind();
        return;
    }
    // The offset is added along the world's axes and does not turn with the target, unlike the one
    // in UpdatePursuit.
    const float3 T = pTarget->GetPosition() + float3(p.m_vPosition.x, 0.0f, p.m_vPosition.y);
    // Distances under 40 are raised to 40, so an order given with 10 counts as fulfilled at 35.
    if (Length(T - m_pNavalObject->GetPosition()) < std::max(p.m_fMaxDistance, 40.0f))
        m_signalOrderComplete.emit();
}

// The end of a retreat: only a ship that needs no repair ends it; one that
// does keeps away, its gunners under cover.
bool CNavalAI::EndRetreat()
{
    // The crew changes on the main thread (the vessel hands the orders on);
    // here, maybe on the physics task, it is only read.
    const INavalCrewDuties* pCrew = IsPlayerVessel() ? nullptr : CrewDuties();
    if (!NeedsRepair()) {
        // The crew's state is asked first, so the alarm is raised when there are hidden gunners to
        // call back and not otherwise.
        if (pCrew && pCrew->AreGunnersHidden())
            Raise(NavalStepEvent::CrewAlarm);
        RestoreBehaviorFromMind();
        // True tells UpdateRetreat that the behaviour has already changed and the retreat's
        // parameters must not be used further.
        return true;
    }
    if (m_pNavalGroupControl)
        m_pNavalGroupControl->ClearWayNodes();
    if (pCrew && !pCrew->AreGunnersHidden())
        Raise(NavalStepEvent::HideCrew);
    return false;
}

// While an enemy is visible its place is remembered and the ship manoeuvres against it. Once it is
// out of sight, the ship sails away from the remembered place until the distance to keep is
// reached.
void CNavalAI::UpdateRetreat(float fStep)
{
    (void)fStep;
    if (!m_pNavalObject)
        return;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    float fDistance = 0.0f;
    if (CAbstractInteractiveObject* pEnemy = NearestVisibleEnemyShip(&fDistance)) {
        const float3 E = pEnemy->GetPosition();
        // Distance and place are stored in the order's parameters, because the later frames
        // without a visible enemy work from them.
        p.m_fEnemyDistance = fDistance;
        p.m_vPosition = {E.x, E.z};
        StartTargetManoeuvre(pEnemy, p.m_fMinDistance);
        return;
    }
    // A distance of about zero is taken as no enemy recorded. A ship that needs repair gets false
    // from EndRetreat and goes on below.
    if (std::fabs(p.m_fEnemyDistance) < 0.001f && EndRetreat())
        return;
    const float3 P = m_pNavalObject->GetPosition();
    const float3 E(p.m_vPosition.x, 0.0f, p.m_vPosition.y);
    if (navalaihandlers::FlatDistance(P, E) >= p.m_fMinDistance) {
        EndRetreat();
        return;
    }
    float3 away = float3(P.x - E.x, 0.0f, P.z - E.z);
    const float l = Length(away);
    // Standing right on the remembered place gives no direction to flee in, so the ship's heading
    // is used and a division by zero avoided.
    away = l > 1e-6f ? away * (1.0f / l) : m_pNavalObject->GetDirection();
    // The goal lies 30000 beyond the distance to keep, so the distance test above ends the retreat
    // well before the ship arrives. For a distance of 5000 it is 35000 away from the ship, before
    // the search for free water.
    const float3 S = FindFreePoint(P + away * (p.m_fMinDistance + 30000.0f), P, false);
    MoveToPoint(S.x, S.z, 0.0f);
}

void CNavalAI::RetreatWhenCrippled(float fStep)
{
    (void)fStep;
    // Once fleeing, the retreat's own handler keeps to the nearest enemy.
    if (m_eNavalAIBehavior == BehaviorRetreat)
        return;
    CAbstractInteractiveObject* pEnemy = NearestVisibleEnemyShip(nullptr);
    if (!pEnemy)
        return;
    SetParamTarget(0, pEnemy);
    // The look distance is handed over as the distance to keep, so the ship tries to get as far
    // off as it can see.
    RetreatFrom(m_pFilter ? m_pFilter->GetLookDistance() : 0.0f);
}

void CNavalAI::UpdateDepthChargeRun(float fStep)
{
    (void)fStep;
    DepthChargeStep(m_tNavalAIBehaviorParams.m_vPosition, false);
}

// Behaviour 13: a point held in the target's own frame.
void CNavalAI::UpdatePursuit(float fStep)
{
    (void)fStep;
    CAbstractInteractiveObject* pTarget = LiveObject(m_tNavalAIBehaviorParams.m_pTarget.Get());
    // The substitute is not stored in the order, so the search runs again each frame while the
    // order's own target is gone.
    if (!pTarget)
        pTarget = NearestVisibleEnemyShip(nullptr);
    if (!pTarget || !m_pNavalObject) {
        RestoreBehaviorFromMind();
        return;
    }
    const float2 o = m_tNavalAIBehaviorParams.m_vPosition;
    // The target's matrix turns and moves the offset, so the point swings with the target. An
    // offset of (0, -500) stays 500 behind it.
    float3 S = TransformPoint(float3(o.x, 0.0f, o.y), pTarget->GetWorldMatrix());
    S.y = 0.0f;
    S = FindFreePoint(S, m_pNavalObject->GetPosition(), false);
    MoveToPoint(S.x, S.z, 0.0f);
}

// Behaviour 15: docked once the test held for a second in all.
void CNavalAI::UpdateDocking(float fStep)
{
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    CAbstractInteractiveObject* pTarget = LiveObject(p.m_pTarget.Get());
    // Runs on the first frame of the order. The target is excluded as an obstacle, since the ship
    // has to come right up to it.
    if (p.m_bStart) {
        p.m_bStart = false;
        if (m_pNavalCommonControl && pTarget)
            m_pNavalCommonControl->AddExcludedObstacle(pTarget);
        if (pTarget)
            AddExcludedTarget(pTarget);
        p.m_fTimer = 0.0f;
    }
    if (!IsDockingTo(dynamic_cast<const CNavalObject*>(pTarget), 0.0f))
        return;
    // The timer is not set back when the test fails in between: half a second held, a break and
    // another half second complete the docking.
    p.m_fTimer += fStep;
    if (p.m_fTimer < 1.0f)
        return;
    p.m_fTimer = 0.0f;
    m_signalOrderComplete.emit();
    RestoreBehaviorFromMind();
}

// Behaviour 17: the angles are compared unwrapped, as the order gave them.
void CNavalAI::UpdateTurn(float fStep)
{
    (void)fStep;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    if (!m_pNavalObject || !m_pNavalCommonControl)
        return;
    const float3 P = m_pNavalObject->GetPosition();
    // The course is laid once at the start of the order; later frames just compare headings.
    if (p.m_bStart) {
        p.m_bStart = false;
        m_pNavalCommonControl->ClearWayNodes();
        const float l = std::hypot(p.m_vDirection.x, p.m_vDirection.y);
        // Scales the direction to a length of 10000 whatever length it came with. A direction of
        // zero length gives a factor of 0, and the goal is then the ship's own position.
        const float k = l > 1e-6f ? navalaihandlers::kFarAway / l : 0.0f;
        m_pNavalCommonControl->MoveToPoint(float3(P.x + p.m_vDirection.x * k, 0.0f, P.z + p.m_vDirection.y * k), false,
                                           20.0f, 0.0f);
    }
    const float3 F = m_pNavalObject->GetDirection();
    // Both angles use the same convention, z over x, with the y of the direction holding the
    // world's z. With 90 degrees wanted, a heading of 75 is within the 20 degrees and ends the
    // turn.
    const float fWanted = std::atan2(p.m_vDirection.y, p.m_vDirection.x);
    const float fHeading = std::atan2(F.z, F.x);
    if (std::fabs(fWanted - fHeading) >= navalaihandlers::kTurnTolerance)
        return;
    m_pNavalCommonControl->SetWaitingDir(float3(0.0f, 0.0f, 0.0f));
    RestoreBehaviorFromMind();
}

} // namespace NAI
