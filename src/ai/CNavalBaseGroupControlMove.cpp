// Movement in formation: the four movement states, their entry actions,
// station keeping and the leader's speed and rudder limits.
#include "ai/CNavalBaseGroupControl.h"

#include "naval/CNavalObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NAI {

namespace {

constexpr float kGroupPi = std::numbers::pi_v<float>;
constexpr float kGroupWayNodeTolerance = 20.0f;

// The result lies between minus pi and pi: an input of 3.5 gives 3.5 - 6.283 = -2.783. An infinite
// or NaN input makes std::remainder return NaN, which is turned into 0 here.
float WrapGroupAngle(float a)
{
    a = std::remainder(a, 2.0f * kGroupPi);
    return std::isfinite(a) ? a : 0.0f;
}

// Headings are measured from +Z towards +X, so (1, 0, 0) gives pi / 2. PlanRotation relies on this
// when it rebuilds a direction as (sin, 0, cos).
float GroupHeadingOf(const float3& v) { return std::atan2(v.x, v.z); }

// KeepMember multiplies the gain by the sideways offset and clamps the product to 1, so the gain
// also sets the offset at which steering saturates: 100 units at 0.01, about 286 at 0.0035.
float StationKeepingGain(int32_t eNavalType)
{
    switch (eNavalType) {
    case NAVAL_TYPE_CRUISER:
    case NAVAL_TYPE_DESTROYER:
    case NAVAL_TYPE_TRANSPORT: return 0.0035f;
    case NAVAL_TYPE_TRAWLER: return 0.006f;
    default: return 0.01f;
    }
}

} // namespace

void CNavalBaseGroupControl::Update(float fStep)
{
    // The base update runs even when the group has no leader or is disabled; the group states need
    // both.
    CNavalBaseControl::Update(fStep);
    if (!m_pLeader || !m_bEnabled)
        return;
    // A handler may switch the state while it runs. The switch has already been taken by then, so
    // the handler of the new state first runs in the next update.
    switch (m_eGroupMovementState) {
    case GroupMovementState::Holding: UpdateHolding(fStep); break;
    case GroupMovementState::FormingUp: UpdateFormingUp(fStep); break;
    case GroupMovementState::Moving: UpdateMoving(fStep); break;
    case GroupMovementState::Rotating: UpdateRotating(fStep); break;
    default: break;
    }
    ApplyToVessel();
}

// There is no early exit for an unchanged state: setting the current state again repeats its entry
// action. The rudder limit and the members' speed go back to their defaults first, so a caller
// that wants another member speed must set it after this call, as UpdateMoving does.
void CNavalBaseGroupControl::SetGroupMovementState(GroupMovementState eState)
{
    InitTypeParameters();
    m_eGroupMovementState = eState;
    m_fMaxRuddersDeviation = 1.0f;
    SetMembersNeededSpeed(100.0f);
    switch (eState) {
    case GroupMovementState::Holding:
        // Returning and detached members are passed over and keep the orders they have.
        for (uint32_t i = 0; i < GetMemberCount(); ++i)
            if (CNavalControl* pMember = GetMember(i); pMember && GetMemberState(i) == MemberState::InFormation) {
                pMember->SetMoveBehavior(CNavalControl::kHold);
                if (m_pLeader)
                    pMember->SetWaitingDir(m_pLeader->GetDirection());
            }
        break;
    case GroupMovementState::FormingUp:
        m_bStartFormation = true;
        // A group without a route gets one to the new formation's place. This has to come before
        // the resets below, because ComputeFormationPlacement reads the formation angle.
        if (!HasRoute())
            MoveToPoint(ComputeFormationPlacement().Translation(), false, kGroupWayNodeTolerance, 0.0f);
        SetMemberExclusions(false, -1);
        m_fFormationAngle = 0.0f;
        m_fFormationDistance = 0.0f;
        m_bFormationWayPointMode = false;
        break;
    case GroupMovementState::Moving:
        SetMemberExclusions(true, -1);
        // The way nodes handed out while forming up are dropped here, since KeepMember steers
        // ships in formation by manual speed and direction instead.
        for (uint32_t i = 0; i < GetMemberCount(); ++i)
            if (CNavalControl* pMember = GetMember(i); pMember && GetMemberState(i) == MemberState::InFormation)
                pMember->ClearWayNodes();
        m_bIslandDetour = false;
        SetLeaderSpeed(std::min(m_fMaximumSpeed, 100.0f));
        break;
    // Makes the next UpdateRotating call PlanRotation once.
    case GroupMovementState::Rotating: m_bStartRotation = true; break;
    default: break;
    }
}

// Sets the leader's speed to f * S, where f is the smallest share any member's position allows and
// S the speed of the slowest ship. KeepMember lowers both while it gives each ship its own order.
// With S = 20 and the worst member 0.4 spacings behind, f is 0.6 and the leader makes 12, subject
// to the caps below.
void CNavalBaseGroupControl::KeepFormation(float fStep, float v, bool bHold)
{
    const bool bAllDetached = IsMemberDetached(nullptr);
    if (m_eCurrentFormation == FormationType::None)
        return;
    float S = m_fNavalMaximumSpeed, f = 0.98f;
    bool bCrossing = false;
    for (const FormationNode& node : m_tNodes.m_dNodes)
        if (NodeShip(node) && !IsNodeMemberDetached(node))
            KeepMember(node, fStep, v, bHold, f, S, bCrossing);
    // While more than one step of the delay remains, the leader's share is 0 and it waits.
    if (m_fGroupMoveDelayTimer > fStep)
        f = 0.0f;
    // A crossing ship keeps the leader at half speed or more, even during the delay, so that the
    // ship can drop astern of it. Once the delay has run out, 0.3 is the floor, so a straggler
    // cannot bring the leader to a halt.
    if (bCrossing)
        f = std::max(f, 0.5f);
    else if (fStep >= m_fGroupMoveDelayTimer)
        f = std::max(f, 0.3f);
    float fSpeed = std::min(std::min(f * S, m_fGroupOptimumMoveSpeed), m_fMaximumSpeed);
    // With nobody in formation the share and the group's optimum speed no longer apply, and the
    // leader is held by its own limits alone.
    if (bAllDetached)
        fSpeed = std::min(m_fMaximumSpeed, m_fNavalMaximumSpeed);
    SetLeaderSpeed(fSpeed);
}

void CNavalBaseGroupControl::SetLeaderSpeed(float fSpeed)
{
    // A damaged limit restored from a saved game stops the leader rather
    // than handing a NaN on.
    m_fNeededSpeed = std::isfinite(fSpeed) ? std::max(fSpeed, 0.0f) : 0.0f;
}

// The last three parameters are running results shared by all calls of one KeepFormation pass. The
// caller must have checked that the node has a ship and that there is a leader, since both are
// dereferenced without a test.
void CNavalBaseGroupControl::KeepMember(const FormationNode& node, float fStep, float v, bool bHold, float& f, float& S,
                                        bool& bCrossing)
{
    (void)fStep;
    CNavalControl& member = *NodeMember(node);
    const CNavalObject& ship = *member.GetOwner();
    const uint32_t dwIndex = static_cast<uint32_t>(node.m_iNavalIndex);
    const MemberState eState = GetMemberState(dwIndex);
    const float fSpacing = SafeSpacing();
    S = std::min(S, member.GetNavalMaximumSpeed());
    const float3 L = ToFormation(ship.GetPosition());
    const float3& N = node.m_vLocalPosition;
    // Both differences run from ship to station: a positive dz means the ship is behind its place,
    // a positive dx that the place lies towards +x. OrderFormingUp uses the opposite sign.
    const float dx = N.x - L.x, dz = N.z - L.z;
    float g = dz > S ? 0.75f : 0.95f;
    // Beyond a quarter of the spacing the leader's share falls with the lag: at spacing 100, 40
    // units behind gives 0.6, and 80 units behind gives 0.2, raised to 0.3.
    if (dz / fSpacing > 0.25f)
        g = std::max(1.0f - dz / fSpacing, 0.3f);
    if (eState == MemberState::Returning)
        g = std::min(g, 0.5f);
    f = std::min(f, g);

    // A returning ship sails a route and must not reach the manual orders below. Its effect on the
    // leader's speed has already been counted.
    if (eState == MemberState::Returning) {
        ReturnToStation(node, dwIndex, dx);
        return;
    }
    member.SetMoveBehavior(CNavalControl::kManual);
    float k = StationKeepingGain(member.GetNavalType());
    if (m_eCurrentFormation == FormationType::Column)
        k *= 1.5f;
    // Added to the local direction of a station that faces straight ahead, the full value of 1
    // turns the ship 45 degrees towards its place.
    const float fSteer = std::clamp(k * dx, -1.0f, 1.0f);
    // The ship matches the leader and gains 0.2 for each unit it lags. At v = 10, 20 units ahead
    // of station gives 6; 60 units ahead gives 0, which the floor raises to 3.
    float fSpeed = std::max(dz * 0.2f + v, 0.0f), fFloor = 0.3f * v;
    const float R = m_pLeader->GetBoundingRadius();
    // The ship is on the wrong side of a moving leader and nearly abeam of it. Cutting its speed
    // to the floor lets the leader draw ahead, so the ship crosses astern rather than through it.
    if (N.x * L.x < -0.001f && std::fabs(v) > 3.0f && std::fabs(L.z) < 2.2f * R && std::fabs(dx) > 0.1f * fSpacing) {
        fSpeed = std::min(fSpeed, fFloor);
        bCrossing = true;
        fFloor = 0.1f * member.GetNavalMaximumSpeed();
    }
    fSpeed = std::max(fSpeed, fFloor);
    // Holding stops the ship without a new direction, but its share, speed limit and crossing flag
    // have still reached the caller.
    if (bHold) {
        member.SetManualSpeed(0.0f);
        return;
    }
    member.SetManualSpeed(fSpeed);
    member.SetManualDirection(DirectionFromFormation(Normalize(node.m_vLocalDirection + float3(fSteer, 0.0f, 0.0f))));
}

// Runs on each pass for a returning member. The route is rebuilt every time because the station
// moves with the leader.
void CNavalBaseGroupControl::ReturnToStation(const FormationNode& node, uint32_t dwMember, float dx)
{
    CNavalControl& member = *NodeMember(node);
    const float fSpacing = SafeSpacing();
    member.ClearWayNodes();
    const float3 W = FromFormation(node.m_vLocalPosition);
    const float3 Wd = DirectionFromFormation(node.m_vLocalDirection);
    // A ship more than half a formation radius off to the side first heads for a point 1.5 radii
    // behind its station and then comes up from astern. With a radius of 200, an offset above 100
    // adds a point 300 units back.
    if (std::fabs(dx) > 0.5f * m_fFormationRadius) {
        const float3 vBehind = node.m_vLocalPosition - float3(0.0f, 0.0f, 1.5f * m_fFormationRadius);
        member.AddWayNode(FromFormation(vBehind), Wd, 0.3f * fSpacing, 0.0f);
    }
    member.AddWayNode(W, Wd, 0.4f * fSpacing, 0.0f);
    member.SetMoveBehavior(CNavalControl::kRoute);
    member.SetReversEnable(false);
    // The index comes from the node's address, so the argument must be a reference into
    // m_tNodes.m_dNodes. A copy of the node would give a meaningless index.
    const uint32_t dwNode = static_cast<uint32_t>(&node - m_tNodes.m_dNodes.GetData());
    // One formation spacing is close enough to count as back. The next KeepFormation then steers
    // the ship as an ordinary member, and clearing the delay lets the leader pick up speed again.
    if (IsShipAtNode(dwNode, false, m_fFormationNavalDistance)) {
        member.ClearWayNodes();
        StateRef(dwMember) = MemberState::InFormation;
        SetMemberExclusions(true, static_cast<int32_t>(dwMember));
        m_fGroupMoveDelayTimer = 0.0f;
    }
}

// Turns the largest distance of a ship from its station into a rudder share: 1 with all in place,
// 0 from 70 percent of the limit on. With a limit of 200, a deviation of 70 gives (0.7 - 0.35) *
// 1.4286 = 0.5.
float CNavalBaseGroupControl::GetRudderAllowance() const
{
    // Written as a negated comparison so that a NaN distance also leaves here and never becomes
    // the divisor below.
    if (IsMemberDetached(nullptr) || !(m_fFormationNavalDistance >= 1.0f) || !m_pLeader)
        return 1.0f;
    float fDeviation = 0.0f;
    for (const FormationNode& node : m_tNodes.m_dNodes)
        if (const CNavalObject* pShip = NodeShip(node))
            fDeviation = std::max(fDeviation, Length(ToFormation(pShip->GetPosition()) - node.m_vLocalPosition));
    float fLimit = m_fFormationNavalDistance;
    const float r4 = 4.0f * m_pLeader->GetBoundingRadius();
    // Four leader radii replace the spacing as the limit when they are smaller, so a wide
    // formation does not loosen the rule. Torpedo boats keep the full spacing.
    if (r4 > 1.0f && r4 < fLimit && m_pLeader->GetObjectType() != kObjectTypeTorpedoBoat)
        fLimit = r4;
    const float q = std::min(fDeviation / fLimit, 0.7f);
    float fResult = (0.7f - q) * 1.4285714f;
    // Close to a path point the leader keeps at least half its rudder however scattered the ships
    // are, as it must still be able to make the turn.
    if (HasRoute() && m_dWayNodes[0].m_bPathPoint) {
        const float3 d = m_dWayNodes[0].m_vPosition - m_pLeader->GetPosition();
        if (Length(d) < 3.0f * m_fFormationNavalDistance)
            fResult = std::max(fResult, 0.5f);
    }
    return fResult;
}

// Sends the ships to their stations while the leader slows for the worst laggard, then leaves for
// Moving or Holding once they are roughly in place and no obstacle blocks.
void CNavalBaseGroupControl::UpdateFormingUp(float fStep)
{
    if (!m_pLeader)
        return;
    // The frame has to follow the leader before the quality test and the offsets below are
    // measured in it.
    UpdateFormationTransform();
    m_fGlobalObstaclesPassDistance = 0.0f;
    const int32_t q = GetFormationQuality();
    const bool bBlocked = q != 0 && CheckObstacles(m_bIslandDetour) == 1;
    float fAhead = 0.0f;
    // Stations are aimed this far ahead of the leader, but not beyond its first way node.
    if (HasRoute())
        fAhead = std::min(m_fFormationMakingDistance,
                          Length(m_dWayNodes[0].m_vPosition - m_tmFormationTransform.Translation()));
    const float v = Length(m_pLeader->GetVelocity());
    const float fSpacing = SafeSpacing();
    float fMinDz = 0.0f, fMaxDz = 0.0f;
    const CNavalControl* pLaggard = nullptr;
    for (const FormationNode& node : m_tNodes.m_dNodes) {
        const CNavalObject* pShip = NodeShip(node);
        if (!pShip || IsNodeMemberDetached(node))
            continue;
        // Here a negative value means behind the station, so fMinDz finds the ship furthest back
        // and fMaxDz the one furthest ahead.
        const float dz = ToFormation(pShip->GetPosition()).z - node.m_vLocalPosition.z;
        fMaxDz = std::max(fMaxDz, dz);
        if (dz < fMinDz) {
            fMinDz = dz;
            pLaggard = NodeMember(node);
        }
        OrderFormingUp(node, fAhead, bBlocked, v);
    }
    const bool bLagging = fMinDz < -0.5f * fSpacing;
    // p is the part taken off the laggard's top speed. With spacing 100, the last ship 80 behind
    // and the first 10 ahead, p is 0.7 and the leader gets 30 percent of that speed. It is used
    // when a ship lags by over half a spacing, where it lies between 0.5 and 0.75.
    float p = std::min((std::fabs(fMinDz) - std::fabs(fMaxDz)) / fSpacing, 0.75f);
    if (bLagging)
        p = std::max(p, 0.5f);
    if (q != 0 && !bBlocked) {
        if (HasRoute()) {
            SetGroupMovementState(GroupMovementState::Moving);
        } else if (m_bControlLocked) {
            SetGroupMovementState(GroupMovementState::Holding);
        } else {
            m_vWaitingDir = m_vNewFormationDirection;
            HoldPosition();
        }
        return;
    }
    if (!HasRoute()) {
        m_vWaitingDir = m_vNewFormationDirection;
        HoldPosition();
        return;
    }
    const float fLimit = bLagging && pLaggard ? (1.0f - p) * pLaggard->GetNavalMaximumSpeed() : m_fNavalMaximumSpeed;
    SetLeaderSpeed(std::min(fLimit, m_fMaximumSpeed));
    FollowWayNodes(fStep);
}

// Gives one ship its way node and speed limit. The caller has checked that the ship exists and is
// not detached.
void CNavalBaseGroupControl::OrderFormingUp(const FormationNode& node, float fAhead, bool bBlocked, float v)
{
    CNavalControl& member = *NodeMember(node);
    const CNavalObject& ship = *member.GetOwner();
    const float fSpacing = SafeSpacing();
    const float3& N = node.m_vLocalPosition;
    const float3 vTarget = FromFormation(N + float3(0.0f, 0.0f, fAhead));
    float3 vTargetDir = DirectionFromFormation(float3(0.0f, 0.0f, 1.0f));
    const float3 L = ToFormation(ship.GetPosition());
    const float dx = L.x - N.x, dz = L.z - N.z;
    const float h = DirectionToFormation(ship.GetDirection()).z;
    const bool bColumn = m_eCurrentFormation == FormationType::Column;
    const bool bRoute = HasRoute();
    float fSpeed = (!bRoute && bBlocked) ? 0.0f : 100.0f;
    // The ship is out of its lane: too near the centreline for a formation other than a column, on
    // the wrong side, or more than a spacing off sideways.
    const bool bOff = (std::fabs(L.x) < 0.6f * fSpacing && !bColumn) || N.x * L.x < 0.0f || std::fabs(dx) > fSpacing;
    if (bRoute) {
        // A ship ahead of its place, in its lane and facing the leader's way drops below the
        // leader's speed to be caught up: 6 units ahead gives 0.7 v, and from 14 units on it stays
        // at 0.3 v.
        if (dz > 0.0f && !bOff && h > 0.0f)
            fSpeed = std::max(1.0f - 0.05f * dz, 0.3f) * v;
        const float R = m_pLeader->GetBoundingRadius();
        // A ship on the wrong side just behind the leader's centre is slowed so that it falls
        // clear before crossing over. This replaces the speed chosen above.
        if (N.x * L.x < 0.0f && L.z > -2.0f * R && L.z < 0.0f)
            fSpeed = 0.3f * v;
    }
    float fTolerance = 0.4f * fSpacing;
    bool bOrder = true;
    // A column forming without a route uses a tighter tolerance, and a ship within 0.3 spacings of
    // its place gets no new way node.
    if (!bRoute && bColumn) {
        fTolerance = 0.2f * fSpacing;
        bOrder = Length(L - N) > 0.3f * fSpacing;
        vTargetDir = float3(0.0f, 0.0f, 0.0f);
    }
    // Near land, with the leader almost still and no route, the ship keeps its earlier orders,
    // speed limit included.
    if (IsLandDanger() && v < 3.0f && !bRoute)
        return;
    if (bOrder) {
        member.ClearWayNodes();
        member.AddWayNode(vTarget, vTargetDir, fTolerance, 0.0f);
    }
    member.SetMaximumSpeed(fSpeed);
    member.SetReversEnable(false);
}

// Follows the route with the formation in tow. It falls back to FormingUp when obstacles demand
// it, goes to Rotating for a turn on the spot, and ends in Holding when the route runs out.
void CNavalBaseGroupControl::UpdateMoving(float fStep)
{
    if (!m_pLeader)
        return;
    m_fGlobalObstaclesPassDistance =
        CountMembersInFormation() > 0 ? m_fFormationRadius * (m_eCurrentFormation == FormationType::Column ? 0.5f : 1.5f)
                                      : 0.0f;
    // Set before FollowWayNodes, so the steering of this step already works under the limit.
    m_fMaxRuddersDeviation = std::min(GetRudderAllowance(), 1.0f);
    FollowWayNodes(fStep);
    UpdateFormationTransform();
    // Members match the speed the leader is steering for, not its measured velocity as in
    // UpdateHolding.
    const float v = std::max(std::min(m_fResultTargetSpeed, m_fNavalMaximumSpeed), 0.0f);
    if (HasRoute()) {
        const float3& first = m_dWayNodes[0].m_vPosition;
        if (IsPointReached(float2(first.x, first.z), 0.0f))
            RemoveFirstWayNode();
    }
    if (HasRoute()) {
        const int32_t r = CheckObstacles(false);
        // KeepFormation stops the leader while this delay runs, unless a ship is crossing.
        if (r == 2)
            m_fGroupMoveDelayTimer = 4.0f;
        if (m_fGroupMoveDelayTimer > 0.0f)
            m_fGroupMoveDelayTimer -= fStep;
        if (r == 1 && !IsMemberDetached(nullptr)) {
            SetGroupMovementState(GroupMovementState::FormingUp);
            // Must follow the state change, which resets the members' speed to 100.
            SetMembersNeededSpeed(0.8f * m_fNavalMaximumSpeed);
            return;
        }
        bool bNear = false;
        if (m_dWayNodes.GetSize() == 1) {
            const float3& last = m_dWayNodes[0].m_vPosition;
            // Within 50 units of the last way node the ships are told to hold, and no turn on the
            // spot is started.
            bNear = IsPointReached(float2(last.x, last.z), 50.0f);
        }
        KeepFormation(fStep, v, bNear);
        if (m_eMoveType == kMoveTurnOnSpot && !bNear) {
            SetGroupMovementState(GroupMovementState::Rotating);
            return;
        }
        if (HasRoute())
            return;
    }
    SetGroupMovementState(GroupMovementState::Holding);
}

void CNavalBaseGroupControl::UpdateHolding(float fStep)
{
    HoldPosition();
    UpdateFormationTransform();
    if (!m_pLeader)
        return;
    const float3 vVelocity = m_pLeader->GetVelocity();
    float v = Length(vVelocity);
    // Going astern gives a negative speed, which lowers the members' speeds in KeepMember instead
    // of driving them forward.
    if (Dot(vVelocity, m_pLeader->GetDirection()) < 0.0f)
        v = -v;
    KeepFormation(fStep, v, false);
    // A new route ends the hold. Ships roughly in place move off at once; otherwise they form up
    // first.
    if (HasRoute())
        SetGroupMovementState(GetFormationQuality() == 0 ? GroupMovementState::FormingUp : GroupMovementState::Moving);
}

// The signed turn still to make, by the shorter way round: from a heading of 10 degrees to one of
// 350 it is -20, not 340.
float CNavalBaseGroupControl::GetFormationHeadingError() const
{
    const float t = m_pLeader ? GroupHeadingOf(m_pLeader->GetDirection()) : 0.0f;
    return WrapGroupAngle(GroupHeadingOf(m_vNewFormationDirection) - t);
}

void CNavalBaseGroupControl::PlanRotation()
{
    const float3 P = m_pLeader->GetPosition();
    const float t = GroupHeadingOf(m_pLeader->GetDirection());
    const float d = GetFormationHeadingError();
    // One step per started 30 degrees: 90 degrees gives 3 steps of 30, 100 gives 4 of 25. The cap
    // of 6 covers a half turn and guards against rounding at pi. A zero error gives no steps,
    // hence the test before dividing.
    const uint32_t n = std::min(static_cast<uint32_t>(std::ceil(std::fabs(d) * 6.0f / kGroupPi)), 6u);
    const float fStep = n ? d / float(n) : 0.0f;
    for (uint32_t k = 1; k <= n; ++k) {
        const float a = t + float(k) * fStep;
        FormationRotationStep& step = m_aRotationSteps[k - 1];
        step.m_vPosition = P;
        step.m_vDirection = float3(std::sin(a), 0.0f, std::cos(a));
        // The rows are right, up, forward and position: the leader's frame as it will stand after
        // this step, turned about its present position.
        step.m_tmFrame = float4x3(float3(std::cos(a), 0.0f, -std::sin(a)), float3(0.0f, 1.0f, 0.0f),
                                  float3(std::sin(a), 0.0f, std::cos(a)), P);
        step.m_fReserved = 0.0f;
    }
    for (const FormationNode& node : m_tNodes.m_dNodes) {
        CNavalControl* pMember = NodeMember(node);
        if (!pMember || IsNodeMemberDetached(node))
            continue;
        pMember->ClearWayNodes();
        // One way node per step leads the ship round the leader along an arc rather than straight
        // across the formation.
        for (uint32_t k = 0; k < n; ++k)
            pMember->AddWayNode(TransformPoint(node.m_vLocalPosition, m_aRotationSteps[k].m_tmFrame),
                                m_aRotationSteps[k].m_vDirection, kGroupWayNodeTolerance, 0.0f);
        pMember->SetMoveBehavior(CNavalControl::kRoute);
        pMember->SetReversEnable(true);
    }
}

void CNavalBaseGroupControl::UpdateRotating(float fStep)
{
    if (!m_pLeader)
        return;
    if (m_bStartRotation) {
        PlanRotation();
        m_bStartRotation = false;
        m_bEndRotation = false;
    }
    // The flag stays set until the next plan, so the turn counts as finished even if the move type
    // changes back.
    if (m_eMoveType != kMoveTurnOnSpot)
        m_bEndRotation = true;
    if (!m_bEndRotation) {
        FollowWayNodes(fStep);
        return;
    }
    // The state is left when the ships are roughly in place and the leader is within 5 degrees of
    // the new direction; until then the group waits facing that direction.
    if (GetFormationQuality() != 0 && std::fabs(GetFormationHeadingError()) < 5.0f * kDegree) {
        SetGroupMovementState(HasRoute() ? GroupMovementState::Moving : GroupMovementState::FormingUp);
        return;
    }
    m_vWaitingDir = m_vNewFormationDirection;
    HoldPosition();
}

} // namespace NAI
