// What each walking state does when its step begins, runs and ends, and the
// hand-overs to the air and drift controllers.
#include "crew/CGroundController.h"

#include "crew/CHumanObject.h"
#include "crew/CLocker.h"
#include "crew/CPathMap.h"
#include "crew/CRoute.h"
#include "crew/CTeamSlot.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/IHumanCrew.h"

#include "config/FrameValues.h"
#include "core/Logger.h"
#include "naval/CNavalDoor.h"

#include <algorithm>

namespace {

// The two bodies a step's animation plays on: main and low-poly.
constexpr uint32_t kStepsBodyMeshes = 6;
constexpr uint32_t kStepsPlayFlags = 8;
constexpr uint32_t kStepsPlayReversed = 64;
constexpr float kStepsJumpRunUp = 0.4f;
constexpr float kStepsRunSlowFar = 1.0f;
constexpr float kStepsRunSlowNear = 0.5f;
constexpr float kStepsJumpDrop = 3.0f;

float StepsNow() { return CurrentFrame().fGameTime; }
float2 StepsFlat(const float3& v) { return {v.x, v.z}; }

} // namespace

// The order matters. BeginMoves and the kept-clip test read the state pair, so it is set first.
// The clock comes before BeginMoves, which counts from m_fStepStart and may replace m_fStepEnd.
// The animation comes last because BeginMoves may change the action's startShift.
void CGroundController::BeginStep(CONTROLLER_ACTION* pAction)
{
    m_ePrevState = m_eState;
    m_eState = pAction->state;
    StartStepClock(*pAction);
    BeginMoves(*pAction);
    // A clip that already fits plays on instead of restarting. A walk after a run is not kept, so
    // there the clip changes.
    const bool bKept = (m_eState == m_ePrevState && (m_eState == GS_WALK || m_eState == GS_RUN)) ||
                       ((m_eState == GS_DNST || m_eState == GS_RISING_TEAM) && m_ePrevState == GS_WALK);
    if (m_eState == GS_TURN && m_ePrevState == GS_TURN)
        pAction->blend = 0.0f;
    PlayStepAnimation(*pAction, bKept);
}

// Turns the new state into orders for the mover. Without an owner or mover it returns before the
// switch, so the queue and visibility cases are skipped too.
void CGroundController::BeginMoves(CONTROLLER_ACTION& action)
{
    HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr;
    if (!pMover)
        return;
    switch (m_eState) {
    case GS_STOP:
    case GS_DYING: pMover->Stop(); break;
    case GS_WALK:
    case GS_RUN: pMover->MoveCurved(m_vcTarget, m_vcLeave, m_vcArrive); break;
    case GS_TURN:
        pMover->m_fTurnRate = rotate_speed;
        pMover->TurnToDirection(action.vector);
        break;
    case GS_VC_CLIMB_UP:
        pMover->MoveStraight(action.vector);
        pMover->m_fSpeed = vertical_climb_speed;
        break;
    case GS_VC_START: pMover->m_vcPos = action.vector; break;
    case GS_VC_SLIDE_DOWN:
    case GS_VC_CLIMB_DN:
        // He is placed action.height above the goal and then moves straight down to it: a goal at
        // y = 2 with a height of 3 starts him at y = 5.
        pMover->m_vcPos = action.vector + float3{0.0f, action.height, 0.0f};
        pMover->MoveStraight(action.vector);
        pMover->m_fSpeed = m_eState == GS_VC_SLIDE_DOWN ? slide_speed : vertical_climb_speed;
        break;
    case GS_UPST:
        pMover->MoveStraight(action.vector);
        pMover->m_fSpeed = up_down_stairs_speed;
        break;
    case GS_DNST:
        pMover->MoveStraight(action.vector);
        pMover->m_fSpeed = walk_speed;
        break;
    case GS_INDOOR_EXIT: m_pOwner->SetHidden(false); break;
    case GS_RISING_TEAM:
        if (CTeamSlot* pSlot = TargetSlot(); pSlot && !pSlot->IsHatchEnter()) {
            const float4x3 mxLocator = pSlot->GetLocatorTransform();
            const float3 vcAt = mxLocator.Translation();
            // Both tangents grow with the distance left, so the curve keeps its shape on short and
            // long approaches: a distance of 5 gives a reach of 4.
            const float fReach = 0.8f * Length(vcAt - pMover->m_vcPos);
            pMover->MoveCurved(vcAt, Normalize(StepsFlat(pMover->m_vcFacing)) * fReach, StepsFlat(mxLocator.Row(2)) * fReach);
            pMover->m_fSpeed = walk_speed;
        }
        break;
    case GS_JUMP_OUT:
        if ((m_ePrevState == GS_RUN || m_ePrevState == GS_WALK) && action.stepDuration != kOpenEnded) {
            // Running or walking into the jump skips its run-up.
            action.startShift = kStepsJumpRunUp;
            action.stepDuration = std::max(0.0f, action.stepDuration - kStepsJumpRunUp);
            // The clock ran before this cut, so the end is worked out again: a step of 1.5 becomes
            // 1.1, and its clip starts as if 0.4 had already passed. An open-ended step is left
            // out because its duration is a marker, not a length.
            m_fStepEnd = m_fStepStart + action.stepDuration;
        }
        m_pOwner->SetForceVisible(true);
        break;
    case GS_QUEUING:
        // With no locker or a free one there is nobody to wait for, so the step gets a fixed
        // length. Otherwise he joins the queue and the step end stays as the clock set it.
        if (!m_pLocker || !m_pLocker->IsBusy())
            m_fStepEnd = m_fStepStart + kFreedLockerDelay;
        else
            m_pLocker->Enqueue(*m_pOwner);
        break;
    default: break;
    }
}

// A script made here is polled by UpdateStep and dropped by EndStep. The action's param is an
// argument for a script, but for a plain clip any non-zero value means reversed play.
void CGroundController::PlayStepAnimation(const CONTROLLER_ACTION& action, bool bKept)
{
    if (action.animation.ani.IsEmpty() || bKept || !m_pOwner)
        return;
    if (action.useScript) {
        IHumanCrew* pCrew = m_pOwner->GetCrew();
        m_pScript = pCrew ? pCrew->MakeScript(action.animation.ani, *m_pOwner, action.param) : nullptr;
        // A script the crew does not know has nothing to play: the step ends.
        if (!m_pScript)
            FinishStep();
        return;
    }
    const uint32_t dwFlags = kStepsPlayFlags | (action.param ? kStepsPlayReversed : 0);
    m_pOwner->PlayMeshScaledAni(action.animation, kStepsBodyMeshes, dwFlags, StepsNow() - action.startShift, action.blend);
}

// Tells whether a runner should reach his node at a walk: the route or node is missing, the node
// has an action, the route ends there, or somebody else keeps the next node's locker busy. A
// locker he holds himself does not slow him.
bool CGroundController::MustSlowDown() const
{
    const ROUTE_POINT* pNode = GetNode();
    if (!m_pRoute || !pNode || !pNode->action.IsEmpty())
        return true;
    const size_t nNext = size_t(m_nNode) + 1;
    if (nNext >= m_pRoute->Points().size())
        return true;
    const CPathMap* pMap = GetPathMap();
    const CLocker* pLocker = pMap ? pMap->GetNodeLocker(m_pRoute->Points()[nNext].node) : nullptr;
    return pLocker && pLocker->IsBusy() && pLocker != m_pHeldLocker;
}

void CGroundController::UpdateStep(CONTROLLER_ACTION* pAction)
{
    HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr;
    switch (m_eState) {
    case GS_RUN:
        if (pMover) {
            const float fLeft = pMover->DistanceToTarget();
            // The drop to a walk happens only between 1.0 and 0.5 from the target. Both the action
            // and m_eState change, so a walk step that follows sees GS_WALK as the previous state
            // and keeps the clip.
            if (fLeft >= kStepsRunSlowNear && fLeft <= kStepsRunSlowFar && MustSlowDown()) {
                m_pOwner->PlayMeshScaledAni(walk_ani, kStepsBodyMeshes, kStepsPlayFlags, StepsNow(), kWalkBlend);
                pAction->state = GS_WALK;
                m_eState = GS_WALK;
                pMover->m_fSpeed = walk_speed;
            }
        }
        [[fallthrough]];
    case GS_WALK:
    case GS_TURN:
        if (pMover && pMover->m_bArrived)
            FinishStep();
        break;
    case GS_EXIT_TEAM: {
        // Without a station there is nothing to leave.
        auto* pSlot = m_pOwner ? dynamic_cast<CTeamSlot*>(m_pOwner->GetTeamSlot()) : nullptr;
        if (!pSlot || pSlot->ReleaseSlot())
            FinishStep();
        break;
    }
    case GS_REQUESTING_ENTER:
        // A dead man never attaches. For a living one the attempt repeats on each update until the
        // slot accepts him, and then this controller goes inactive.
        if (CTeamSlot* pSlot = TargetSlot(); pSlot && !m_pOwner->IsDead() && pSlot->TryAttach(*m_pOwner)) {
            FinishStep();
            SetActive(0);
        }
        break;
    case GS_RISING_TEAM:
        if (CTeamSlot* pSlot = TargetSlot(); pSlot && !pSlot->IsHatchEnter() && pMover && pMover->m_bArrived)
            FinishStep();
        break;
    case GS_QUEUING:
        if (!m_pLocker) {
            if (Logger::Instance().GetThreshold() <= Logger::Warning)
                Logger::Instance().Write(Logger::Warning, kLogSource, __LINE__, "HUMAN: queuing state with NULL locker");
            FinishStep();
        }
        break;
    case GS_OPEN_HATCH:
        if (!m_pHatch || m_pHatch->GetState() == CNavalDoor::kOpen)
            FinishStep();
        else
            m_pHatch->Open();
        break;
    default: break;
    }
    if (m_pScript && m_pScript->IsDone())
        FinishStep();
}

void CGroundController::EndStep(CONTROLLER_ACTION* pAction)
{
    HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr;
    switch (pAction->state) {
    case GS_TURN:
        // The next curved move leaves along the direction he faces after the turn.
        if (pMover)
            m_vcLeave = Normalize(StepsFlat(pMover->m_vcFacing));
        break;
    case GS_INDOOR_ENTER:
    case GS_INDOOR_EXIT:
        if (pAction->state == GS_INDOOR_ENTER && m_pOwner)
            m_pOwner->SetHidden(true);
        // The hatch pointer is given up in either case, but the hatch is shut only when nobody
        // queues at the locker, so the next man finds it open.
        if (CNavalDoor* pHatch = std::exchange(m_pHatch, nullptr)) {
            const CLocker* pLocker = m_pHeldLocker ? m_pHeldLocker : m_pLocker;
            if (!pLocker || pLocker->GetQueueLength() == 0)
                pHatch->Close();
        }
        break;
    case GS_EXIT_TEAM:
        if (m_pOwner)
            m_pOwner->SetControlMode(CHumanObject::kGround);
        break;
    case GS_RISING_TEAM: ReleaseHeldLocker(); break;
    case GS_QUEUING:
        // The awaited locker becomes the held one. It is locked before the old one is released,
        // and when both are the same the release is skipped, or he would let go of what he just
        // locked.
        if (CLocker* pLocker = std::exchange(m_pLocker, nullptr)) {
            pLocker->Lock();
            if (pLocker != m_pHeldLocker)
                ReleaseHeldLocker();
            m_pHeldLocker = pLocker;
        }
        break;
    default: EndHandOvers(*pAction); break;
    }
    DropScript();
}

void CGroundController::EndHandOvers(CONTROLLER_ACTION& action)
{
    if (!m_pOwner)
        return;
    switch (action.state) {
    case GS_JUMP_OUT: StartJump(action); break;
    case GS_DYING:
        // Unlike a man who jumps, is blown up or drifts, a dying man is not taken out of his crew
        // here; he loses his order and gets a removal time.
        DropDuty();
        m_pOwner->SetRemoveTime(StepsNow() + m_pOwner->GetCorpseLifetime());
        SetActive(0);
        Reset();
        break;
    case GS_BLOWUP:
        DropDuty();
        StartBlowUpFlight(action);
        LeaveCrew();
        SetActive(0);
        Reset();
        break;
    case GS_EMERSION:
        StartDrift();
        // The duty is reached through the owner's order, so this must happen before DropDuty
        // clears it.
        if (auto* pDuty = dynamic_cast<ITeamSlotDuty*>(m_pOwner->GetOrder()))
            pDuty->SetAutoManaged(false);
        DropDuty();
        LeaveCrew();
        SetActive(0);
        ReleaseLockers();
        break;
    default: break;
    }
}

void CGroundController::DropDuty()
{
    if (m_pOwner)
        m_pOwner->SetOrder(nullptr);
}

void CGroundController::LeaveCrew()
{
    if (m_pOwner)
        m_pOwner->SetCrew(nullptr);
}

// Hands him to the air controller at the hips' position, moving along their row 2 at run_speed
// with a drop of 3. A row of (0, 0, 1) and a run_speed of 4 give a velocity of (0, -3, 4).
void CGroundController::StartJump(const CONTROLLER_ACTION& action)
{
    float4x3 mxHips;
    m_pOwner->GetHipsWorldMatrix(mxHips);
    const float3 vcAt = mxHips.Translation() + CurrentFrame().vcOrigin;
    const float3 f = mxHips.Row(2);
    if (HUMAN_MOVER* pMover = m_pOwner->GetMover())
        pMover->Stop();
    const float3 vcVelocity{f.x * run_speed, f.y * run_speed - kStepsJumpDrop, f.z * run_speed};
    if (CHumanAIController* pAir = m_pOwner->GetAirController())
        pAir->JumpOut(vcAt, f, vcVelocity, action.index);
    LeaveCrew();
    SetActive(0);
    m_pOwner->SetForceVisible(false);
}

void CGroundController::StartBlowUpFlight(const CONTROLLER_ACTION& action)
{
    if (HUMAN_MOVER* pMover = m_pOwner->GetMover())
        pMover->Stop();
    const float4x3& mxWorld = m_pOwner->GetWorldMatrix();
    const float3 vcAt = mxWorld.Translation() + CurrentFrame().vcOrigin;
    // The spin axis is perpendicular to the body's row 1 and the throw: (0, 1, 0) with a throw
    // along +x gives (0, 0, -1). Normalizing keeps the throw's strength out of the spin, while the
    // launch gets the full vector.
    const float3 vcSpin = Cross(mxWorld.Row(1), Normalize(action.vector));
    if (CHumanAIController* pAir = m_pOwner->GetAirController())
        pAir->BlowUpLaunch(vcAt, mxWorld.Row(2), action.vector, vcSpin);
}

void CGroundController::StartDrift()
{
    float4x3 mxHips;
    m_pOwner->GetHipsWorldMatrix(mxHips);
    mxHips.SetTranslation(mxHips.Translation() + CurrentFrame().vcOrigin);
    if (HUMAN_MOVER* pMover = m_pOwner->GetMover())
        pMover->Stop();
    if (CHumanAIController* pDrift = m_pOwner->GetDriftController())
        pDrift->TakeOver(mxHips, float3{});
}
