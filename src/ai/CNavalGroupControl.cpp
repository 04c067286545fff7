/*
 * Lets a formation follow or retreat from a tracked target on top of the base group control. Each
 * update runs the base group first, then replaces the leader's way nodes with a point worked out
 * from the target, provided the group is in its moving state or has no nodes left. That point is
 * set through the base control, because an order through this class's own methods switches the
 * behaviour to route. A lost target ends the behaviour. In a saved game the target is a world id,
 * written by PrepareSave and looked up again by ResolveAfterLoad.
 */
#include "ai/CNavalGroupControl.h"
#include "ai/StateTransfer.h"

#include "core/State.h"
#include "naval/CNavalObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

constexpr float kGroupBehaviourTolerance = 20.0f;

} // namespace

CNavalGroupControl::CNavalGroupControl(CNavalObject* pLeader) : CNavalBaseGroupControl(pLeader) {}

// The target is tracked, not owned: its tracking ends with the control.
CNavalGroupControl::~CNavalGroupControl() = default;

void CNavalGroupControl::AddWayNode(const float3& vPosition, const float3& vDirection, float fTolerance, float fTime)
{
    CNavalBaseControl::AddWayNode(vPosition, vDirection, fTolerance, fTime);
    m_eCurrGroupMoveBehavior = kRoute;
}

void CNavalGroupControl::MoveToPoint(const float3& vPosition, bool bExact, float fTolerance, float fTime)
{
    CNavalBaseControl::MoveToPoint(vPosition, bExact, fTolerance, fTime);
    m_eCurrGroupMoveBehavior = kRoute;
}

// While the group is in its moving state steering by engines is refused outright; in other states
// the base control decides.
bool CNavalGroupControl::CanSteerByEngines() const
{
    if (m_eGroupMovementState == GroupMovementState::Moving)
        return false;
    return CNavalBaseControl::CanSteerByEngines();
}

bool CNavalGroupControl::IsObstacleIgnored(const CAbstractInteractiveObject* pOther) const
{
    return IgnoresPassDistanceFor(pOther);
}

// The behaviour changes in either case. Null parameters keep the earlier distances, offset and
// target, so an order can switch from follow to retreat against the same target.
void CNavalGroupControl::SetGroupMoveBehavior(int32_t eBehavior, const MoveBehaviorParams* pParams)
{
    m_eCurrGroupMoveBehavior = eBehavior;
    if (!pParams)
        return;
    m_tGroupMoveBehaviorParams.m_fMaxDistance = pParams->m_fMaxDistance;
    m_tGroupMoveBehaviorParams.m_fMinDistance = pParams->m_fMinDistance;
    m_tGroupMoveBehaviorParams.m_pTargetObject.Reset(pParams->m_pTargetObject.Get());
    m_tGroupMoveBehaviorParams.m_vOffsetFromTarget = pParams->m_vOffsetFromTarget;
}

CAbstractInteractiveObject* CNavalGroupControl::GetTarget() const
{
    return dynamic_cast<CAbstractInteractiveObject*>(m_tGroupMoveBehaviorParams.m_pTargetObject.Get());
}

// Leaves the behaviour as it is; the next Update that finds follow or retreat without a target
// sets it to kNone.
void CNavalGroupControl::OnTargetReleased() { m_tGroupMoveBehaviorParams.m_pTargetObject.Reset(); }

void CNavalGroupControl::Update(float fStep)
{
    CNavalBaseGroupControl::Update(fStep);
    if (!m_pLeader || !m_bEnabled)
        return;
    // Taken before any nodes are cleared. Outside the moving state, nodes still in the list are
    // left to be finished, and no new point is set over them.
    const bool bFree = m_eGroupMovementState == GroupMovementState::Moving || m_dWayNodes.IsEmpty();
    if (m_eCurrGroupMoveBehavior != kFollow && m_eCurrGroupMoveBehavior != kRetreat)
        return;
    const CAbstractInteractiveObject* pTarget = GetTarget();
    if (!pTarget) {
        m_eCurrGroupMoveBehavior = kNone;
        return;
    }
    // Happens even when the distance below needs no correction, so a group already close enough is
    // left without nodes.
    if (bFree)
        ClearWayNodes();
    const float3 P = m_pLeader->GetPosition(), T = pTarget->GetPosition();
    const MoveBehaviorParams& params = m_tGroupMoveBehaviorParams;
    if (m_eCurrGroupMoveBehavior == kFollow) {
        // The formation's radius is a lower bound. A distance of 40 plus a target radius of 60
        // gives 100, but a formation radius of 400 raises the limit to 400, so the leader does not
        // chase a target that is within her own formation's reach.
        const float fLimit = std::max(params.m_fMaxDistance + pTarget->GetBoundingRadius(), m_fFormationRadius);
        if (Length(T - P) > fLimit && bFree)
            CNavalBaseControl::MoveToPoint(
                float3(T.x + params.m_vOffsetFromTarget.x, T.y, T.z + params.m_vOffsetFromTarget.y), false,
                kGroupBehaviourTolerance, 0.0f);
        return;
    }
    const float d = Length(T - P);
    const float3 u = d > 0.001f ? (T - P) * (1.0f / d) : float3(1.0f, 0.0f, 0.0f);
    // With a minimum of 2500 and the target 1000 away, the leader is sent 3750 directly away from
    // it. If both are almost on one spot, the fallback direction above sends her towards -x.
    if (params.m_fMinDistance > d && bFree)
        CNavalBaseControl::MoveToPoint(P - u * (1.5f * params.m_fMinDistance), false, kGroupBehaviourTolerance, 0.0f);
}

bool CNavalGroupControl::TransferState(SaveLoadSystem::State* pState)
{
    CNavalBaseGroupControl::TransferState(pState);
    if (!pState)
        return true;
    SaveLoadSystem::State& s = *pState;
    auto eBehavior = static_cast<uint32_t>(m_eCurrGroupMoveBehavior);
    s.TransferDword("( DWORD& )m_eCurrGroupMoveBehavior", &eBehavior);
    m_eCurrGroupMoveBehavior = static_cast<int32_t>(eBehavior);
    TransferFiniteFloat(s, "m_tGroupMoveBehaviorParams.m_fMaxDistance", m_tGroupMoveBehaviorParams.m_fMaxDistance);
    TransferFiniteFloat(s, "m_tGroupMoveBehaviorParams.m_fMinDistance", m_tGroupMoveBehaviorParams.m_fMinDistance);
    // Read into a copy and taken only if both parts are finite, so x and z offsets from different
    // sources are not mixed.
    float2 vOffset = m_tGroupMoveBehaviorParams.m_vOffsetFromTarget;
    s.TransferFloat2("m_tGroupMoveBehaviorParams.m_vOffsetFromTarget", &vOffset);
    if (std::isfinite(vOffset.x) && std::isfinite(vOffset.y))
        m_tGroupMoveBehaviorParams.m_vOffsetFromTarget = vOffset;
    s.TransferDword("m_tGroupMoveBehaviorParams.m_dwTargetObjectID", &m_tGroupMoveBehaviorParams.m_dwTargetObjectID);
    return true;
}

// Has to run before the state is saved, since TransferState writes the stored id and does not look
// at the target itself.
bool CNavalGroupControl::PrepareSave()
{
    CNavalBaseGroupControl::PrepareSave();
    m_tGroupMoveBehaviorParams.m_dwTargetObjectID = GetWorldObjectId(GetTarget());
    return true;
}

bool CNavalGroupControl::ResolveAfterLoad()
{
    CNavalBaseGroupControl::ResolveAfterLoad();
    // The restored target is tracked like an ordered one, so its release
    // clears it.
    auto* pShip = dynamic_cast<CNavalObject*>(FindWorldObjectById(m_tGroupMoveBehaviorParams.m_dwTargetObjectID));
    // An id that leads to no naval object leaves the target null, and a restored follow or retreat
    // then ends at the next Update of an enabled group.
    m_tGroupMoveBehaviorParams.m_pTargetObject.Reset(pShip);
    return true;
}

} // namespace NAI
