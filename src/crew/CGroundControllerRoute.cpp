// Walking a route: each node becomes a walk, a turn, a climb, a passage
// through a door or hatch, a step onto a station or a jump overboard; the
// lockers of narrow passages let one person through at a time. Also the
// way two people on deck keep out of each other's way.
#include "crew/CGroundController.h"

#include "crew/CHumanObject.h"
#include "crew/CLocker.h"
#include "crew/CPathMap.h"
#include "crew/CRoute.h"
#include "crew/CTeamSlot.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/IHumanCrew.h"

#include "config/FrameValues.h"
#include "naval/CNavalDoor.h"
#include "naval/CNavalObject.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr float kRouteSkipDistance = 0.15f;
// The last part of a ladder that is not climbed; LadderHeight takes it off the height.
constexpr float kRouteLadderReach = 1.8f;
// Within this angle of the passage the person does not turn first.
const float kRouteFacingTolerance = std::cos(0.0349066f);
constexpr float kRouteAtStation = 0.02f;
// A jump without an animation of its own.
constexpr float kRouteBareJumpTime = 1.0f;

// The flat vector's y holds the world's z; RouteRaise turns it back with height 0.
float2 RouteFlat(const float3& v) { return {v.x, v.z}; }
float3 RouteRaise(const float2& v) { return {v.x, 0.0f, v.y}; }
// A speed of zero or less gives a time of 0 instead of a division by zero.
float RouteTravelTime(float fDistance, float fSpeed) { return fSpeed > 0.0f ? fDistance / fSpeed : 0.0f; }

CONTROLLER_ACTION RouteStep(int32_t nState, const SCALED_ANI& ani, float fDuration, float fBlend = 0.0f)
{
    CONTROLLER_ACTION step;
    step.state = nState;
    step.animation = ani;
    step.stepDuration = fDuration;
    step.blend = fBlend;
    return step;
}

// The match is exact, including case and the leading dollar sign.
bool RouteIs(const StringA& s, const char* pszText) { return std::string_view(s.c_str()) == pszText; }

} // namespace

void CGroundController::OnQueueEmpty()
{
    // A route has priority; the person falls back to open-ended idling only without one, and only
    // while the controller is active.
    if (m_pRoute) {
        ProcessNextNode();
        return;
    }
    if (IsActive()) {
        m_bIdle = 1;
        Idle(1, kOpenEnded);
    }
}

void CGroundController::ProcessNextNode()
{
    // Loops because a point may need no step at all: when WalkTo finds the person already there,
    // the next point is tried at once.
    for (;;) {
        const std::vector<ROUTE_POINT>& points = m_pRoute->Points();
        // Remembers the last point without an action. DoEnterTeam takes the leaving direction from
        // it, as the action points that follow are not walked.
        if (const ROUTE_POINT* pDone = GetNode(); pDone && pDone->action.IsEmpty())
            m_nLastPlainNode = m_nNode;
        const int32_t nNext = m_nNode < 0 ? 0 : m_nNode + 1;
        if (size_t(nNext) >= points.size()) {
            EndRoute();
            return;
        }
        // Set before the calls below, because WalkTo and DoClimb look up the following point from
        // m_nNode.
        m_nNode = nNext;
        const ROUTE_POINT node = points[size_t(nNext)];
        const CPathMap* pMap = GetPathMap();
        // A node of -1 is a point outside the path map and is let through; any other number must
        // be valid there, or the route ends.
        if (node.node != -1 && (!pMap || !pMap->IsValidNode(node.node))) {
            EndRoute();
            return;
        }
        // The queuing step is pushed ahead of the movement, so the person first waits for the
        // locker and then goes on.
        if (!TakeLocker(node))
            PushAction(RouteStep(GS_QUEUING, stop_ani, kOpenEnded, kWalkBlend));
        if (!node.action.IsEmpty()) {
            DoAction(node);
            return;
        }
        if (node.node != -1)
            MoveOccupancy(node.node);
        // A hidden person is inside the vessel and is not walked. The way costs time only: a
        // distance of 5 at the default indoor speed of 10 is a wait of 0.5.
        if (m_pOwner && m_pOwner->IsHidden()) {
            const HUMAN_MOVER* pMover = m_pOwner->GetMover();
            const float fDistance = pMover ? Length(node.position - pMover->m_vcPos) : 0.0f;
            PushAction(RouteStep(GS_WAIT, SCALED_ANI(), RouteTravelTime(fDistance, m_fIndoorSpeed)));
            return;
        }
        if (WalkTo(node))
            return;
    }
}

void CGroundController::EndRoute()
{
    m_bOnRoute = 0;
    ClearQueue();
    // This may free the route and its points, so ProcessNextNode returns right after calling
    // EndRoute and does not touch its points reference again.
    ReleaseRoute();
    m_nNode = -1;
    m_nLastPlainNode = -1;
    m_bIdle = 1;
    ReleaseLockers();
}

// Returns false only if the person has to queue. A point without a locker means the narrow part is
// behind, so the one held is given back there.
bool CGroundController::TakeLocker(const ROUTE_POINT& node)
{
    const CPathMap* pMap = GetPathMap();
    CLocker* pLocker = (node.kind & ROUTE_POINT::kLockable) && pMap ? pMap->GetNodeLocker(node.node) : nullptr;
    if (!pLocker) {
        ReleaseHeldLocker();
        return true;
    }
    // Held already, or already queued for (the passage's next point within
    // the same step): nothing more to wait for.
    if (pLocker == m_pHeldLocker || pLocker == m_pLocker)
        return true;
    // The old locker goes before the new one is tried. Nobody queues here while holding a passage,
    // so two people cannot block each other by each wanting the other's.
    ReleaseHeldLocker();
    if (!pLocker->IsBusy()) {
        pLocker->Lock();
        m_pHeldLocker = pLocker;
        return true;
    }
    // A person waits for one locker at a time, so an earlier queue is left before another locker
    // is noted.
    if (m_pLocker && m_pLocker != pLocker && m_pOwner)
        m_pLocker->Leave(*m_pOwner);
    m_pLocker = pLocker;
    return false;
}

void CGroundController::MoveOccupancy(int32_t nPathNode)
{
    IHumanCrew* pCrew = m_pOwner ? m_pOwner->GetCrew() : nullptr;
    if (!pCrew)
        return;
    // The person counts in two nodes, the one left and the one headed for. With 3 and 4 recorded
    // and 5 coming, 3 is removed, then 4 becomes the previous area and 5 the current one. Entries
    // of -1 are skipped.
    if (m_nPrevArea >= 0)
        pCrew->RemoveFromNode(m_nPrevArea, *m_pOwner);
    m_nPrevArea = m_nArea;
    m_nArea = nPathNode;
    for (const int32_t n : {m_nPrevArea, m_nArea})
        if (n >= 0)
            pCrew->AddToNode(n, *m_pOwner);
}

bool CGroundController::WalkTo(const ROUTE_POINT& node)
{
    HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr;
    if (!pMover)
        return false;
    const std::vector<ROUTE_POINT>& points = m_pRoute->Points();
    float2 vcArrive = node.tangent;
    if (size_t(m_nNode) + 1 < points.size()) {
        const StringA& sNext = points[size_t(m_nNode) + 1].action;
        // Into a door or hatch the person arrives with its back to the way on.
        if (RouteIs(sNext, "$HATCH") || RouteIs(sNext, "$DOOR"))
            vcArrive = vcArrive * -1.0f;
    }
    // Stored before the distance check, so the target is this point even if no walk is pushed.
    m_vcTarget = node.position;
    // So near a point no walk is begun, and false sends the loop in ProcessNextNode on to the next
    // one.
    if (Length(node.position - pMover->m_vcPos) < kRouteSkipDistance)
        return false;
    const float2 vcTo = Normalize(RouteFlat(node.position - pMover->m_vcPos));
    const float2 vcForward = Normalize(RouteFlat(pMover->m_vcFacing));
    // A negative product means the target lies more than 90 degrees off the facing. Only then does
    // the person stop to turn; otherwise the walk starts along the present facing.
    if (Dot(vcTo, vcForward) < 0.0f) {
        PushTurn(RouteRaise(vcTo));
        m_vcLeave = vcTo;
    } else {
        m_vcLeave = vcForward;
    }
    // A point with practically no tangent gives no arrival direction, so the leaving direction
    // serves for both ends.
    m_vcArrive = LengthSq(vcArrive) < 1e-5f ? m_vcLeave : vcArrive;
    const int32_t nState = m_bRun ? GS_RUN : GS_WALK;
    // No blend if the person is already in the same gait, since the same animation carries on from
    // point to point.
    PushAction(RouteStep(nState, m_bRun ? run_ani : walk_ani, kOpenEnded, m_eState == nState ? 0.0f : kWalkBlend));
    pMover->m_fSpeed = m_bRun ? run_speed : walk_speed;
    return true;
}

void CGroundController::DoAction(const ROUTE_POINT& node)
{
    // A text that matches none of these pushes no step.
    const StringA& s = node.action;
    if (RouteIs(s, "$LADDER_UP") || RouteIs(s, "$LADDER_DOWN") || RouteIs(s, "$STAIRS_UP") || RouteIs(s, "$STAIRS_DOWN"))
        DoClimb(node);
    else if (RouteIs(s, "$HATCH"))
        DoHatch(node);
    else if (RouteIs(s, "$DOOR"))
        DoDoor(node);
    else if (RouteIs(s, "$EXIT_TEAM"))
        PushAction(RouteStep(GS_EXIT_TEAM, SCALED_ANI(), kOpenEnded));
    else if (RouteIs(s, "$ENTER_TEAM"))
        DoEnterTeam();
    else if (RouteIs(s, "$JUMP"))
        DoJump();
}

void CGroundController::DoClimb(const ROUTE_POINT& announce)
{
    const std::vector<ROUTE_POINT>& points = m_pRoute->Points();
    HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr;
    // The announcing point and the far end are taken in one go.
    if (!pMover || size_t(m_nNode) + 1 >= points.size())
        return;
    // Moves on to the far end, so that ProcessNextNode later continues behind the passage and does
    // not walk to that point. This is why an announcing point that is the last of the route does
    // nothing.
    ++m_nNode;
    const float3 p = points[size_t(m_nNode)].position;
    float2 vcFace = Normalize(RouteFlat(p - pMover->m_vcPos));
    const bool bLadderDown = RouteIs(announce.action, "$LADDER_DOWN");
    // Down a ladder the person goes backwards, facing the rungs, so the direction is reversed.
    if (bLadderDown)
        vcFace = vcFace * -1.0f;
    // The limit is the cosine of 0.0349066 radians, about 2 degrees; any larger deviation gets a
    // turn first.
    if (Dot(Normalize(RouteFlat(pMover->m_vcFacing)), vcFace) < kRouteFacingTolerance)
        PushTurn(RouteRaise(vcFace));
    if (RouteIs(announce.action, "$LADDER_UP"))
        PushLadderUp(p);
    else if (bLadderDown)
        PushLadderDown(p);
    else if (RouteIs(announce.action, "$STAIRS_UP"))
        PushStairsUp(p);
    else
        PushStairsDown(p);
}

float CGroundController::LadderHeight(const float3& p) const
{
    const HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr;
    const float fFrom = pMover ? pMover->m_vcPos.y : p.y;
    // With 5 between the ends, 3.2 is climbed. Ends closer than 1.8 give 0, never a negative
    // height, and so a climb of no duration.
    return std::max(0.0f, std::fabs(p.y - fFrom) - kRouteLadderReach);
}

void CGroundController::PushStairsUp(const float3& p)
{
    // The mover is used unchecked in the four passage methods; DoClimb returns early without one.
    const float3 vcFrom = m_pOwner->GetMover()->m_vcPos;
    PushAction(RouteStep(GS_UPST_START, upst_start_ani, upst_start_ani.duration, kWalkBlend));
    // The time comes from the straight distance between the ends: 4 at the default speed of 2
    // takes 2.
    CONTROLLER_ACTION up = RouteStep(GS_UPST, upst_ani, RouteTravelTime(Length(p - vcFrom), up_down_stairs_speed), kWalkBlend);
    up.vector = p;
    PushAction(up);
}

void CGroundController::PushStairsDown(const float3& p)
{
    const float3 vcFrom = m_pOwner->GetMover()->m_vcPos;
    CONTROLLER_ACTION down = RouteStep(GS_DNST, dnst_ani, RouteTravelTime(Length(p - vcFrom), walk_speed));
    down.vector = p;
    PushAction(down);
}

void CGroundController::PushLadderUp(const float3& p)
{
    const float3 vcFrom = m_pOwner->GetMover()->m_vcPos;
    const float h = LadderHeight(p);
    PushAction(RouteStep(GS_VC_END, vc_end_ani, vc_end_ani.duration, kWalkBlend));
    CONTROLLER_ACTION climb = RouteStep(GS_VC_CLIMB_UP, vc_climb_ani, RouteTravelTime(h, vertical_climb_speed), kWalkBlend);
    // The climb goes straight up from where the person stands. The rest of the height and the
    // shift sideways are left to the stepping-off step, whose target is p.
    climb.vector = vcFrom + float3{0.0f, h, 0.0f};
    climb.height = h;
    PushAction(climb);
    CONTROLLER_ACTION off = RouteStep(GS_VC_START, vc_start_ani, vc_start_ani.duration);
    // The same animations serve both directions, and param tells the uses apart: this one has 1
    // when leaving the ladder at the top and keeps its default when PushLadderDown mounts there.
    off.param = 1;
    off.vector = p;
    PushAction(off);
    // GS_STOP is no climb state, so CutQueueForRoute keeps the passage and drops this step.
    PushAction(RouteStep(GS_STOP, stop_ani, 0.0f));
}

void CGroundController::PushLadderDown(const float3& p)
{
    const float3 vcFrom = m_pOwner->GetMover()->m_vcPos;
    const float h = LadderHeight(p);
    CONTROLLER_ACTION on = RouteStep(GS_VC_START, vc_start_ani, vc_start_ani.duration);
    on.vector = vcFrom;
    on.height = h;
    PushAction(on);
    // A running person slides instead of climbing: a height of 3.2 takes about 1.07 at the default
    // slide speed of 3, against about 4.57 at the climbing speed of 0.7.
    if (m_bRun) {
        CONTROLLER_ACTION slide = RouteStep(GS_VC_SLIDE_DOWN, vc_slide_down_ani, RouteTravelTime(h, slide_speed));
        slide.vector = p;
        slide.height = h;
        PushAction(slide);
        PushAction(RouteStep(GS_VC_LAND, vc_land_ani, vc_land_ani.duration));
        return;
    }
    CONTROLLER_ACTION climb = RouteStep(GS_VC_CLIMB_DN, vc_climb_ani, RouteTravelTime(h, vertical_climb_speed));
    climb.param = 1;
    climb.vector = p;
    climb.height = h;
    PushAction(climb);
    CONTROLLER_ACTION off = RouteStep(GS_VC_END, vc_end_ani, vc_end_ani.duration);
    off.param = 1;
    PushAction(off);
    PushAction(RouteStep(GS_STOP, stop_ani, 0.0f));
}

void CGroundController::PushTurn(const float3& vcDirection)
{
    CONTROLLER_ACTION turn = RouteStep(GS_TURN, stop_ani, kOpenEnded, kWalkBlend);
    turn.vector = vcDirection;
    PushAction(turn);
    if (HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr)
        pMover->m_fTurnRate = rotate_speed;
}

CNavalDoor* CGroundController::FindHatchDoor(const StringA& sNodeName) const
{
    if (sNodeName.IsEmpty() || !m_pOwner || !m_pOwner->GetCrew())
        return nullptr;
    const CNavalObject* pVessel = m_pOwner->GetCrew()->GetCrewVessel();
    if (!pVessel)
        return nullptr;
    // Only the text before the first underscore names the door: "Hatch3_in" looks for "Hatch3". A
    // name without an underscore is used whole. Case does not matter and the first matching door
    // wins.
    const int nUnderscore = sNodeName.Find('_');
    const StringA sKey = nUnderscore < 0 ? sNodeName : sNodeName.Left(uint32_t(nUnderscore));
    for (CNavalComponent* pComponent : pVessel->GetComponentList())
        if (auto* pDoor = dynamic_cast<CNavalDoor*>(pComponent);
            pDoor && pDoor->GetComponentName().CompareNoCase(sKey.c_str()) == 0)
            return pDoor;
    return nullptr;
}

void CGroundController::DoHatch(const ROUTE_POINT& node)
{
    HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr;
    if (!pMover)
        return;
    pMover->Stop();
    pMover->m_vcPos = node.position;
    // Being hidden decides the direction: a hidden person comes out through the hatch, a visible
    // one goes in.
    const bool bBelow = m_pOwner->IsHidden();
    if (CNavalDoor* pDoor = FindHatchDoor(node.name)) {
        m_pHatch = pDoor;
        // Pushed only when a door was found, and ahead of the passage, so the hatch is dealt with
        // before the person goes through.
        PushAction(bBelow ? RouteStep(GS_OPEN_HATCH, SCALED_ANI(), kOpenEnded)
                          : RouteStep(GS_OPEN_HATCH, stop_ani, kOpenEnded, kWalkBlend));
    }
    if (bBelow) {
        PushAction(RouteStep(GS_INDOOR_EXIT, hatch_exit, hatch_exit.duration));
        pMover->m_vcFacing = node.direction;
    } else {
        PushAction(RouteStep(GS_INDOOR_ENTER, hatch_enter, hatch_enter.duration, kWalkBlend));
        // Going in, the person faces against the node's direction, with the back to the way on, as
        // WalkTo prepared by reversing the arrival direction.
        pMover->m_vcFacing = node.direction * -1.0f;
    }
}

void CGroundController::DoDoor(const ROUTE_POINT& node)
{
    HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr;
    if (!pMover)
        return;
    pMover->Stop();
    pMover->m_vcPos = node.position;
    // Works like DoHatch but looks up no door component, so no opening step comes before the
    // passage.
    if (m_pOwner->IsHidden()) {
        PushAction(RouteStep(GS_INDOOR_EXIT, m_doorExitAni, m_doorExitAni.duration));
        pMover->m_vcFacing = node.direction;
    } else {
        PushAction(RouteStep(GS_INDOOR_ENTER, m_doorEnterAni, m_doorEnterAni.duration));
        pMover->m_vcFacing = node.direction * -1.0f;
    }
}

void CGroundController::DoEnterTeam()
{
    CTeamSlot* pSlot = TargetSlot();
    HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr;
    // Without a station to ask the route just goes on.
    if (!pSlot || !pMover)
        return;
    // The index is checked because a route may begin with an action; m_vcLeave then keeps its
    // value.
    if (m_nLastPlainNode >= 0)
        m_vcLeave = Normalize(m_pRoute->Points()[size_t(m_nLastPlainNode)].tangent);
    const float3 vcAt = pSlot->GetLocatorTransform().Translation();
    // A person further off than this is first brought to the station. Entering by a hatch does
    // that in a step of no length and without animation; otherwise the person walks there. The
    // request to enter follows in either case.
    if (Length(vcAt - pMover->m_vcPos) > kRouteAtStation) {
        if (pSlot->IsHatchEnter())
            PushAction(RouteStep(GS_RISING_TEAM, SCALED_ANI(), 0.0f));
        else
            PushAction(RouteStep(GS_RISING_TEAM, walk_ani, kOpenEnded, m_eState == GS_RUN ? kWalkBlend : 0.0f));
    }
    PushAction(RouteStep(GS_REQUESTING_ENTER, stop_ani, kOpenEnded, kWalkBlend));
}

void CGroundController::DoJump()
{
    int32_t nIndex = -1;
    const SCALED_ANI ani = PickOrNone(jump_out, &nIndex);
    // An empty list leaves the index at -1 and the jump then lasts 1.
    CONTROLLER_ACTION jump = RouteStep(GS_JUMP_OUT, ani, nIndex < 0 ? kRouteBareJumpTime : ani.duration, kWalkBlend);
    jump.index = nIndex;
    PushAction(jump);
}

// ---- keeping apart ---------------------------------------------------------------------

void CGroundController::AvoidOthers(CHumanObject* pOther)
{
    HUMAN_MOVER* a = m_pOwner ? m_pOwner->GetMover() : nullptr;
    const HUMAN_MOVER* b = pOther ? pOther->GetMover() : nullptr;
    if (!a || !b || a == b)
        return;
    // Points from this person to the other, with the sideways offsets of both included. Only this
    // person's mover is changed; the other is just read.
    const float3 D = (b->m_vcPos + b->m_vcOffset) - (a->m_vcPos + a->m_vcOffset);
    const float d = Length(D);
    // Cleared first, so that every early return below leaves the offset free.
    a->m_bHoldOffset = 0;
    const float3 f = a->m_vcFacing;
    // A clock that went back counts as no time, so the shift below cannot change sign.
    const float dt = std::max(0.0f, CurrentFrame().fGameTime - CurrentFrame().fPrevGameTime);
    if (a->m_fSpeed == 0.0f) {
        if (d <= 0.5f) {
            // Two people on the same spot have no direction apart, and dividing by d would fail;
            // the person then goes at right angles to the facing.
            const float3 vcAway = d < 1e-5f ? float3{f.z, 0.0f, -f.x} : float3{-D.x / d, 0.0f, -D.z / d};
            // Takes half of what is missing to 0.5: at a distance of 0.3 the shift is 0.1.
            a->m_vcOffset = a->m_vcOffset + vcAway * (0.5f * (0.5f - d));
            a->m_vcOffset.y = 0.0f;
        }
        return;
    }
    if (d > 1.5f)
        return;
    const float fSpeedA = a->m_fSpeed * a->m_fSpeedScale;
    const float fSpeedB = b->m_fSpeed * b->m_fSpeedScale;
    // The other one stands or comes the opposite way: once behind, it no longer matters. If both
    // go the same way at equal speed, the one behind slows to three quarters so that the gap can
    // grow.
    if (fSpeedB <= 0.0f || Dot(b->m_vcFacing, f) <= 0.0f) {
        if (Dot(f, D) < 0.0f)
            return;
    } else if (fSpeedA == fSpeedB && Dot(f, D) > 0.0f) {
        a->m_fSpeedScale = 0.75f;
    }
    const float3 Dh{D.x, 0.0f, D.z};
    const float3 fh{f.x, 0.0f, f.z};
    // The part of the distance across the path, pointing away from the other. Facing (0,0,1) with
    // the other at (0.3,0,1), p is (-0.3,0,0), so the person gives way to the far side.
    const float3 p = fh * Dot(Dh, fh) - Dh;
    const float L = Length(p);
    // A third of the way the unscaled speed covers in this frame: a speed of 5 over 0.03 gives
    // 0.05.
    const float s = a->m_fSpeed * dt / 3.0f;
    // With the other exactly on the line of walking p has no direction, so a fixed side is taken.
    // From 0.5 across there is room enough and the offset stays as it is.
    if (L < 1e-5f)
        a->m_vcOffset = a->m_vcOffset + float3{f.z, 0.0f, -f.x} * s;
    else if (L < 0.5f)
        a->m_vcOffset = a->m_vcOffset + p * (s / L);
    a->m_bHoldOffset = 1;
}
