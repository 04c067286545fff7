// The orders a vessel's AI takes: the behaviour switch every order ends in,
// the movement orders and the guard of a ship busy evading a torpedo.
#include "ai/CAttackControl.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "core/Logger.h"
#include "naval/CNavalObject.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace navalaicommands {

constexpr char kLog[] = "NavalAICommands";
// A speed at or below this asks for the control's full speed.
constexpr float kNoSpeed = -0.000001f;
// Used for both the maximum and the needed speed.
constexpr float kFullSpeed = 100.0f;
constexpr float kCourseTolerance = 20.0f;

} // namespace navalaicommands

bool CNavalAI::IsPlayerVessel() const
{
    return m_pNavalObject && m_pNavalObject->IsPlayerControllable();
}

// True while the ship steers by its own control rather than the group's.
bool CNavalAI::IsPlainActive() const
{
    return m_pNavalCommonControl && GetActiveControl() == m_pNavalCommonControl.get();
}

// An AI ship evading a torpedo drops the orders that would steer it away
// from the evasion; its own return decides what follows.
bool CNavalAI::IsOrderDeferred() const
{
    return m_eNavalAIBehavior == BehaviorTorpedoEvasion && !IsPlayerVessel();
}

// Lets an order be refused before it changes anything; the caller returns on false.
bool CNavalAI::AcceptType(int32_t eType, const char* pszWhat)
{
    if (eType >= AttackNone && eType <= AttackAll)
        return true;
    Logger::Instance().Log(Logger::Warning, navalaicommands::kLog, __LINE__, "%s with type %d refused: types are 0..7",
                           pszWhat, eType);
    return false;
}

// Stops NaN and infinite coordinates before they are stored in the behaviour's parameters and
// reach the steering.
bool CNavalAI::AcceptPoint(float x, float z, const char* pszWhat)
{
    if (std::isfinite(x) && std::isfinite(z))
        return true;
    Logger::Instance().Log(Logger::Warning, navalaicommands::kLog, __LINE__, "%s refused: the point is not a number",
                           pszWhat);
    return false;
}

void CNavalAI::SetFreeSpeed(CNavalBaseControl* pControl)
{
    if (!pControl)
        return;
    pControl->SetMaximumSpeed(navalaicommands::kFullSpeed);
    pControl->SetNeededSpeed(navalaicommands::kFullSpeed);
}

// A child takes an order of its own only once its leader's formation let
// it go; the leader keeps it as a member all the same.
bool CNavalAI::LeaveLeaderControl()
{
    // Every link is needed for a clean parting: a leader that still leads, its group control, and
    // the child's own control to be detached from it.
    if (m_eAIStatus != StatusChild || !m_pLeader || m_pLeader->m_eAIStatus != StatusLeader || !m_pNavalCommonControl ||
        !m_pLeader->m_pNavalGroupControl)
        return false;
    SetFreeSpeed(m_pNavalCommonControl.get());
    return m_pLeader->m_pNavalGroupControl->DetachMember(m_pNavalCommonControl.get());
}

// Says whether the ship may act on its own. Without a leader it always may; a child may only once
// DetachMember has let it go. The order methods store their parameters first and apply the
// behaviour only on true.
bool CNavalAI::TakeOrderFromLeader()
{
    if (m_eAIStatus == StatusChild && m_pLeader)
        return LeaveLeaderControl();
    return true;
}

void CNavalAI::SetActiveSpeed(float fMaxSpeed)
{
    CNavalBaseControl* pControl = GetActiveControl();
    if (!pControl)
        return;
    // No speed given, or none that makes sense: full speed.
    const bool bFull = !std::isfinite(fMaxSpeed) || fMaxSpeed <= navalaicommands::kNoSpeed;
    // A speed of -1 or NaN gives 100, while 0 lies above the limit and is taken literally as a
    // stop.
    const float fSpeed = bFull ? navalaicommands::kFullSpeed : fMaxSpeed;
    pControl->SetMaximumSpeed(fSpeed);
    // A tiny negative speed can pass the limit above, so the needed speed is kept from falling
    // below 0.
    pControl->SetNeededSpeed(std::max(0.0f, fSpeed));
}

// A leader moves through its group control and nothing else, so without one the call has no
// effect. Any other ship uses its own control, and a null record leaves the parameters set earlier
// in place.
void CNavalAI::SetActiveMove(int32_t eKind, const MoveBehaviorParams* pRecord)
{
    if (m_eAIStatus == StatusLeader) {
        if (m_pNavalGroupControl)
            m_pNavalGroupControl->SetGroupMoveBehavior(eKind, pRecord);
        return;
    }
    if (!m_pNavalCommonControl)
        return;
    // The parameters go in before the behaviour that is to use them is switched on.
    if (pRecord)
        m_pNavalCommonControl->SetMoveBehaviorParams(*pRecord);
    m_pNavalCommonControl->SetMoveBehavior(eKind);
}

// Being led, locked or told to stay does not require leaving the formation. Any other behaviour is
// dropped silently if the leader does not let the child go.
void CNavalAI::SetBehavior(int32_t eBehavior)
{
    const bool bIndividual =
        eBehavior != BehaviorLedByLeader && eBehavior != BehaviorControlLocked && eBehavior != BehaviorStay;
    if (bIndividual && !TakeOrderFromLeader())
        return;
    ApplyBehavior(eBehavior);
}

// What every order taken does: the behaviour, its first frame, and what the
// steering and the group need for it.
void CNavalAI::ApplyBehavior(int32_t eBehavior)
{
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    // Taken before the new behaviour is stored; the retreat case needs to know whether it was
    // already running.
    const bool bChanged = eBehavior != m_eNavalAIBehavior;
    m_eNavalAIBehavior = eBehavior;
    p.m_bStart = true;
    // Copies the target, offset and distances from the behaviour's parameters, so an order must
    // store these before it calls ApplyBehavior.
    MoveBehaviorParams record;
    record.m_pTargetObject.Assign(p.m_pTarget);
    record.m_vOffsetFromTarget = p.m_vPosition;
    record.m_fMinDistance = p.m_fMinDistance;
    record.m_fMaxDistance = p.m_fMaxDistance;
    p.m_fTimer = 0.0f;
    const bool bLeader = m_eAIStatus == StatusLeader;
    // A player's leader hands its ships back to the player; an AI leader
    // only lets them out of the formation.
    const auto freeOrRelease = [this] {
        if (IsPlayerVessel())
            FreeGroup();
        else
            ReleaseChildFormations();
    };
    switch (eBehavior) {
    case BehaviorLedByLeader:
        StopControl();
        // Holds only when the ship's own control is the active one; staying, below, puts it on
        // hold in either case.
        if (IsPlainActive())
            m_pNavalCommonControl->SetMoveBehavior(CNavalControl::kHold);
        break;
    case BehaviorStay:
        StopControl();
        if (m_pNavalCommonControl)
            m_pNavalCommonControl->SetMoveBehavior(CNavalControl::kHold);
        break;
    case BehaviorWaypoints:
        StartWayPointMovement();
        break;
    case BehaviorMoveToPoint:
        StopControl();
        // The point is kept as a float2, so its y is the world's z.
        if (CNavalBaseControl* pControl = GetActiveControl())
            pControl->SetCourse(float3(p.m_vPosition.x, 0.0f, p.m_vPosition.y), navalaicommands::kCourseTolerance,
                                0.0f);
        SetActiveSpeed(p.m_fMaxSpeed);
        break;
    case BehaviorFollow:
        StopControl();
        SetActiveMove(CNavalControl::kFollow, &record);
        break;
    case BehaviorRetreat:
        // A repeated retreat order only brings new distances; the ship is not stopped in between.
        if (bChanged)
            StopControl();
        p.m_fEnemyDistance = 0.0f;
        SetActiveMove(CNavalControl::kRetreat, &record);
        break;
    case BehaviorGroupAttack:
        if (bLeader)
            freeOrRelease();
        StopControl();
        break;
    case BehaviorCover:
        if (bLeader)
            ReleaseChildFormations();
        StopControl();
        freeOrRelease();
        StopControl();
        break;
    case BehaviorDefend:
        freeOrRelease();
        StopControl();
        break;
    case BehaviorTorpedoEvasion:
    case BehaviorDepthChargeRun:
    case BehaviorFreeAttack:
    case BehaviorTurn:
        if (bLeader)
            ReleaseChildFormations();
        StopControl();
        break;
    case BehaviorPlayerAI:
        if (bLeader)
            ReleaseChildFormations();
        // BuildEnemyList lists no ships for a battle behaviour of none or sleep, so the AI would
        // take over without engaging any.
        if (m_eAIBattleBehavior == BattleNone || m_eAIBattleBehavior == BattleSleep)
            m_eAIBattleBehavior = BattleAttackEnemy;
        StopControl();
        break;
    default:
        // Locked control, keep heading, pursuit and docking steer by their
        // handlers; numbers past the table are only stored.
        break;
    }
    p.m_bGroupBehavior = false;
}

// Takes the ship out of its group first and only then asks for the active control, so the lock
// falls on the one it has afterwards. The behaviour is stored directly, without ApplyBehavior, so
// no movement is stopped or started.
void CNavalAI::LockControl()
{
    m_bControlLocked = true;
    if (m_eAIStatus == StatusChild)
        GoOutGroup();
    if (CNavalBaseControl* pControl = GetActiveControl())
        pControl->LockControl();
    m_eNavalAIBehavior = BehaviorControlLocked;
    m_tNavalAIBehaviorParams.m_bStart = true;
    m_tNavalAIBehaviorParams.m_fTimer = 0.0f;
    m_tNavalAIBehaviorParams.m_bGroupBehavior = false;
}

// Keeps the heading the ship has at the moment of the order. The result is false only when evasion
// defers it; true does not mean that a leader let the ship go.
bool CNavalAI::MoveForward(float fMaxSpeed)
{
    if (IsOrderDeferred())
        return false;
    if (m_pNavalObject) {
        const float3 d = m_pNavalObject->GetDirection();
        m_tNavalAIBehaviorParams.m_vDirection = {d.x, d.z};
    }
    m_tNavalAIBehaviorParams.m_fMaxSpeed = fMaxSpeed;
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorKeepHeading);
    return true;
}

// Sends the ship to a point, despite the name. False means evasion, a bad coordinate or, for a
// player's vessel, a point that is not free; a child its leader holds back still gets true.
bool CNavalAI::Retreat(float fMaxSpeed, float x, float z)
{
    if (IsOrderDeferred() || !AcceptPoint(x, z, "moving to a point"))
        return false;
    float2 point(x, z);
    // Only a player's point is checked and moved clear of land; an AI ship's point is taken as
    // given.
    if (IsPlayerVessel()) {
        if (!IsPointFree(x, z))
            return false;
        if (const CNavalBaseControl* pControl = GetActiveControl())
            point = pControl->ClearPointFromLand(x, z);
    }
    m_tNavalAIBehaviorParams.m_vPosition = point;
    m_tNavalAIBehaviorParams.m_fMaxSpeed = fMaxSpeed;
    SetBehavior(BehaviorMoveToPoint);
    return true;
}

void CNavalAI::MoveToObject(CAbstractInteractiveObject* pTarget, float fMaxDistance)
{
    if (IsOrderDeferred())
        return;
    // Following with an offset of 0 heads for the object itself.
    FollowTo(pTarget, fMaxDistance, 0.0f, 0.0f);
}

// Here x and z are no point on the map but the offset from the target; ApplyBehavior copies them
// into the movement record as such.
void CNavalAI::FollowTo(CAbstractInteractiveObject* pTarget, float fMaxDistance, float x, float z)
{
    if (IsOrderDeferred() || !AcceptPoint(x, z, "following"))
        return;
    SetParamTarget(0, pTarget);
    m_tNavalAIBehaviorParams.m_vPosition = {x, z};
    m_tNavalAIBehaviorParams.m_fMaxDistance = fMaxDistance;
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorFollow);
}

// The script signal tells the mission of every retreat order, even one a
// child's leader kept it from taking.
void CNavalAI::RetreatFrom(float fMinDistance)
{
    // Stored first, because ApplyBehavior copies it into the record for the steering.
    m_tNavalAIBehaviorParams.m_fMinDistance = fMinDistance;
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorRetreat);
    Raise(NavalStepEvent::Retreat);
}

void CNavalAI::Defend(CAbstractInteractiveObject* pTarget)
{
    // A ship cannot defend itself, and a null target leaves the current behaviour untouched.
    if (!pTarget || pTarget == m_pNavalObject || IsOrderDeferred())
        return;
    // The battle side reads this target: BuildEnemyList looks up its last attacker and raises that
    // enemy's priority. The parameter target set next serves the movement.
    SetDefendedTarget(pTarget);
    SetParamTarget(0, pTarget);
    m_tNavalAIBehaviorParams.m_bBehaviorFlag = false;
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorDefend);
}

// Sets only the parameter target. Unlike Defend it names no defended ship, so the enemy list does
// not favour the attacker of the covered one.
void CNavalAI::Cover(CAbstractInteractiveObject* pTarget)
{
    if (IsOrderDeferred())
        return;
    SetParamTarget(0, pTarget);
    m_tNavalAIBehaviorParams.m_bBehaviorFlag = false;
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorCover);
}

// ApplyBehavior has no case for pursuit and only stores it, so the running movement goes on until
// the handler steers.
void CNavalAI::Pursuit(CAbstractInteractiveObject* pTarget, float x, float z)
{
    if (!AcceptPoint(x, z, "pursuit"))
        return;
    SetParamTarget(0, pTarget);
    m_tNavalAIBehaviorParams.m_vPosition = {x, z};
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorPursue);
}

// The pair is a direction and goes to m_vDirection, not to the position. Any target from an
// earlier order is cleared.
void CNavalAI::TurnTo(float x, float z)
{
    if (!m_pNavalObject || !AcceptPoint(x, z, "turning"))
        return;
    SetParamTarget(0, nullptr);
    m_tNavalAIBehaviorParams.m_vDirection = {x, z};
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorTurn);
    m_tNavalAIBehaviorParams.m_bStart = true;
}

void CNavalAI::FreeAttack(int32_t ePriorNavalType)
{
    if (IsOrderDeferred() || !AcceptType(ePriorNavalType, "free attack"))
        return;
    // Wakes a ship whose battle behaviour is none or sleep, even if its leader then keeps it in
    // the formation.
    if (m_eAIBattleBehavior == BattleNone || m_eAIBattleBehavior == BattleSleep)
        m_eAIBattleBehavior = BattleAttackEnemy;
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorFreeAttack);
    // UpdateFreeAttack may reset this preference for a cutter out of torpedoes, so each order sets
    // it afresh.
    m_tNavalAIBehaviorParams.m_ePriorAttackTargetsType = ePriorNavalType;
}

// Switching on twice does not restart the behaviour, and switching off does nothing unless the
// player's AI is running, so other orders are not disturbed.
void CNavalAI::SetAIControlMode(bool bOn)
{
    if (bOn) {
        if (m_eNavalAIBehavior != BehaviorPlayerAI && TakeOrderFromLeader())
            ApplyBehavior(BehaviorPlayerAI);
        return;
    }
    if (m_eNavalAIBehavior != BehaviorPlayerAI)
        return;
    // Targets picked while the AI was in charge are dropped before the earlier behaviour returns.
    ClearAttackedEnemies();
    RestoreBehaviorFromMind();
}

// Docking is a single step of its handler; the behaviour stays as it is.
void CNavalAI::DockTo(CAbstractInteractiveObject* pTarget)
{
    if (!m_pNavalObject || !pTarget)
        return;
    SetParamTarget(0, pTarget);
    // Tells the handler that this is a first frame, which ApplyBehavior would otherwise do.
    m_tNavalAIBehaviorParams.m_bStart = true;
    // The table may have no handler for docking; the call passes a time step of 0.
    if (const Step handler = m_behaviorHandlers[BehaviorDocking])
        (this->*handler)(0.0f);
}

} // namespace NAI
