/*
 * Keeps the membership of a group led by one ship, adapts some of the leader's steering answers to
 * the whole group, and converts between world and formation coordinates. Members sit in the
 * inherited m_dRefControls, and m_dChildsState runs parallel to it by index, so a removal has to
 * drop the same index from both. Stations are a separate list whose nodes name members by index,
 * which is why RemoveMember ends by rebuilding the formation. Detaching keeps a ship in the list
 * and changes only its state and orders; removing also breaks the links between it and the group.
 */
#include "ai/CNavalBaseGroupControl.h"

#include "naval/CNavalObject.h"

#include <algorithm>
#include <cmath>

namespace NAI {

// The radius must be reset along with the nodes, because Add can only raise it.
void CNavalBaseGroupControl::NodeList::Clear()
{
    m_dNodes.SetSize(0);
    m_fRadius = 0.0f;
}

// Keeps the radius at the farthest station so far: a node at (30, 0, 40) makes it 50, and a later
// one at (0, 0, 20) leaves it there.
void CNavalBaseGroupControl::NodeList::Add(const FormationNode& node)
{
    m_dNodes.Add(node);
    m_fRadius = std::max(m_fRadius, Length(node.m_vLocalPosition));
}

CNavalBaseGroupControl::CNavalBaseGroupControl(CNavalObject* pLeader) : CNavalBaseControl(pLeader), m_pLeader(pLeader) {}

CNavalBaseGroupControl::~CNavalBaseGroupControl() = default;

void CNavalBaseGroupControl::AddWayNode(const float3& vPosition, const float3& vDirection, float fTolerance, float fTime)
{
    CNavalBaseControl::AddWayNode(vPosition, vDirection, fTolerance, fTime);
}

void CNavalBaseGroupControl::MoveToPoint(const float3& vPosition, bool bExact, float fTolerance, float fTime)
{
    CNavalBaseControl::MoveToPoint(vPosition, bExact, fTolerance, fTime);
}

// A radius below 0.01 means that the caller set none, and 70% of the formation radius is used, so
// 200 gives 140. If all members are detached, or there are none, the leader is judged alone with
// the radius as given.
bool CNavalBaseGroupControl::IsPointReached(const float2& vPoint, float fRadius) const
{
    if (fRadius < 0.01f && !IsMemberDetached(nullptr))
        fRadius = 0.7f * m_fFormationRadius;
    return CNavalBaseControl::IsPointReached(vPoint, fRadius);
}

bool CNavalBaseGroupControl::IsLandDanger() const
{
    if (CNavalBaseControl::IsLandDanger())
        return true;
    // Detached members count here too, since their state is not looked at.
    for (uint32_t i = 0; i < GetMemberCount(); ++i) {
        const CNavalControl* pMember = GetMember(i);
        // The member's own flag, not any group it might lead.
        if (pMember && pMember->CNavalBaseControl::IsLandDanger())
            return true;
    }
    return false;
}

// A forced request is always refused for a group; otherwise the base control decides.
bool CNavalBaseGroupControl::CanReverse(bool bForce)
{
    if (bForce)
        return false;
    return CNavalBaseControl::CanReverse(false);
}

bool CNavalBaseGroupControl::CanSteerByEngines() const
{
    if (m_eGroupMovementState == GroupMovementState::Moving)
        return false;
    return CNavalBaseControl::CanSteerByEngines();
}

// ---- membership ----

CNavalControl* CNavalBaseGroupControl::GetMember(uint32_t dwIndex) const
{
    // Null for an index past the end, for an empty slot and for a control of another type, so
    // callers test the result.
    return dwIndex < m_dRefControls.GetSize() ? dynamic_cast<CNavalControl*>(m_dRefControls[dwIndex]) : nullptr;
}

// Null is turned away first because the list can hold empty slots after a load, and one of them
// would otherwise match.
int32_t CNavalBaseGroupControl::FindMemberIndex(const CNavalBaseControl* pMember) const
{
    if (!pMember)
        return -1;
    for (uint32_t i = 0; i < m_dRefControls.GetSize(); ++i)
        if (m_dRefControls[i] == pMember)
            return static_cast<int32_t>(i);
    return -1;
}

MemberState CNavalBaseGroupControl::GetMemberState(uint32_t dwIndex) const
{
    // A state list shorter than the members (a damaged saved game) reads as
    // members under formation control.
    return dwIndex < m_dChildsState.GetSize() ? m_dChildsState[dwIndex] : MemberState::InFormation;
}

// Fills a short list with the same default that GetMemberState reports: writing index 4 of a
// two-entry list adds entries 2, 3 and 4. The index should belong to an existing member, as the
// list grows to whatever is asked.
MemberState& CNavalBaseGroupControl::StateRef(uint32_t dwIndex)
{
    while (m_dChildsState.GetSize() <= dwIndex)
        m_dChildsState.Add(MemberState::InFormation);
    return m_dChildsState[dwIndex];
}

uint32_t CNavalBaseGroupControl::CountMembersInFormation() const
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < GetMemberCount(); ++i)
        if (GetMemberState(i) == MemberState::InFormation)
            ++n;
    return n;
}

// Ignores null, a ship already in the group and any ship beyond the member limit. The stations are
// not rebuilt here.
void CNavalBaseGroupControl::AddMember(CNavalControl* pMember)
{
    if (!pMember || GetMemberCount() >= kMaxGroupMembers || FindMemberIndex(pMember) >= 0)
        return;
    m_dRefControls.Add(pMember);
    pMember->SetParentControl(this);
    // The count already includes the new member. With a fourth ship joining, the state list is
    // first set to three entries, so the new state lands at index 3 beside its member.
    m_dChildsState.SetSize(GetMemberCount() - 1);
    m_dChildsState.Add(MemberState::InFormation);
}

namespace {

// Replaces the speed last ordered by the group with the ship's own maximum, held within 0 to 100:
// a maximum of 130 gives 100.
void FreeMemberSpeed(CNavalControl& member)
{
    member.SetNeededSpeed(std::clamp(member.GetMaximumSpeed(), 0.0f, 100.0f));
}

} // namespace

// The index is taken before UnlinkMember, after which the ship can no longer be found. Removing
// index 1 of four moves members 2 and 3 down by one, so the rebuild has to come after both lists
// have changed.
void CNavalBaseGroupControl::RemoveMember(CNavalControl* pMember)
{
    const int32_t i = FindMemberIndex(pMember);
    if (i < 0)
        return;
    FreeMemberSpeed(*pMember);
    UnlinkMember(pMember);
    if (static_cast<uint32_t>(i) < m_dChildsState.GetSize())
        m_dChildsState.RemoveAt(static_cast<uint32_t>(i));
    RebuildFormation(HasRoute());
}

// Leaves the state list to the caller; RemoveMember drops the matching entry itself.
void CNavalBaseGroupControl::UnlinkMember(CNavalControl* pMember)
{
    const int32_t i = FindMemberIndex(pMember);
    if (i < 0)
        return;
    // Custom points pair with members by index, so the point goes with its ship or the later ships
    // would take the wrong ones.
    if (m_eCurrentFormation == FormationType::Custom && static_cast<uint32_t>(i) < m_dCustomFormationPoints.GetSize())
        m_dCustomFormationPoints.RemoveAt(static_cast<uint32_t>(i));
    m_dRefControls.RemoveAt(static_cast<uint32_t>(i));
    // A ship that another control has since adopted keeps its new parent.
    if (pMember->GetParentControl() == this)
        pMember->SetParentControl(nullptr);
    pMember->RemoveRefControl(this);
    pMember->RemoveExcludedObstacle(m_pLeader);
    // The ship is already out of the list, so this covers the remaining members only. It must
    // treat them as obstacles again once it sails on its own.
    for (uint32_t k = 0; k < GetMemberCount(); ++k)
        if (CNavalControl* pOther = GetMember(k))
            pMember->RemoveExcludedObstacle(pOther->GetOwner());
}

// The ship keeps its place in the list. Its exclusions are cleared so that it avoids the group's
// ships again, and it holds until given other orders.
bool CNavalBaseGroupControl::DetachMember(CNavalControl* pMember)
{
    const int32_t i = FindMemberIndex(pMember);
    if (i < 0)
        return false;
    StateRef(static_cast<uint32_t>(i)) = MemberState::Detached;
    FreeMemberSpeed(*pMember);
    pMember->ClearExcludedObstacles();
    pMember->SetMoveBehavior(CNavalControl::kHold);
    return true;
}

// Only a Detached ship changes, to Returning. The result is true for any member, whatever its
// state, and false for a stranger.
bool CNavalBaseGroupControl::ReturnMember(CNavalControl* pMember)
{
    const int32_t i = FindMemberIndex(pMember);
    if (i < 0)
        return false;
    MemberState& state = StateRef(static_cast<uint32_t>(i));
    if (state == MemberState::Detached)
        state = MemberState::Returning;
    return true;
}

// With null, an empty group also answers true. A ship outside the group is not detached.
bool CNavalBaseGroupControl::IsMemberDetached(const CNavalControl* pMember) const
{
    if (pMember) {
        const int32_t i = FindMemberIndex(pMember);
        return i >= 0 && GetMemberState(static_cast<uint32_t>(i)) == MemberState::Detached;
    }
    for (uint32_t i = 0; i < GetMemberCount(); ++i)
        if (GetMemberState(i) != MemberState::Detached)
            return false;
    return true;
}

void CNavalBaseGroupControl::SetMembersNeededSpeed(float fSpeed)
{
    // Each ship gets the order cut to its own maximum and never below zero: 12 becomes 9 for a
    // ship that can do 9, and -3 becomes 0.
    for (uint32_t i = 0; i < GetMemberCount(); ++i)
        if (CNavalControl* pMember = GetMember(i))
            pMember->SetNeededSpeed(std::max(std::min(fSpeed, pMember->GetMaximumSpeed()), 0.0f));
}

// Excluded ships are not avoided as obstacles, which lets the group sail close together. Without
// bRebuild the lists are only cleared. A negative iMember covers this control and the members;
// otherwise just that member is handled, even if it is detached.
void CNavalBaseGroupControl::SetMemberExclusions(bool bRebuild, int32_t iMember)
{
    const auto exclude = [this, bRebuild](CNavalBaseControl& control) {
        control.ClearExcludedObstacles();
        if (!bRebuild)
            return;
        if (m_pLeader)
            control.AddExcludedObstacle(m_pLeader);
        for (uint32_t k = 0; k < GetMemberCount(); ++k) {
            const CNavalControl* pOther = GetMember(k);
            if (pOther && pOther->GetOwner() && GetMemberState(k) != MemberState::Detached)
                control.AddExcludedObstacle(pOther->GetOwner());
        }
    };
    if (iMember >= 0) {
        if (CNavalControl* pMember = GetMember(static_cast<uint32_t>(iMember)))
            exclude(*pMember);
        return;
    }
    exclude(*this);
    for (uint32_t k = 0; k < GetMemberCount(); ++k) {
        CNavalControl* pMember = GetMember(k);
        // A rebuild skips detached ships, so they go on avoiding the group. A plain clear reaches
        // them as well.
        if (pMember && !(bRebuild && GetMemberState(k) == MemberState::Detached))
            exclude(*pMember);
    }
}

// ---- nodes ----

CNavalControl* CNavalBaseGroupControl::NodeMember(const FormationNode& node) const
{
    return node.m_iNavalIndex >= 0 ? GetMember(static_cast<uint32_t>(node.m_iNavalIndex)) : nullptr;
}

CNavalObject* CNavalBaseGroupControl::NodeShip(const FormationNode& node) const
{
    const CNavalControl* pMember = NodeMember(node);
    return pMember ? pMember->GetOwner() : nullptr;
}

bool CNavalBaseGroupControl::IsNodeMemberDetached(const FormationNode& node) const
{
    // A node without a member does not count as detached.
    return node.m_iNavalIndex >= 0 && GetMemberState(static_cast<uint32_t>(node.m_iNavalIndex)) == MemberState::Detached;
}

float3 CNavalBaseGroupControl::GetNodePosition(uint32_t dwIndex) const
{
    // An index past the end gives the formation's origin; GetNodeDirection likewise falls back to
    // the +Z axis.
    return dwIndex < GetNodeCount() ? m_tNodes.m_dNodes[dwIndex].m_vLocalPosition : float3(0.0f, 0.0f, 0.0f);
}

float3 CNavalBaseGroupControl::GetNodeDirection(uint32_t dwIndex) const
{
    return dwIndex < GetNodeCount() ? m_tNodes.m_dNodes[dwIndex].m_vLocalDirection : float3(0.0f, 0.0f, 1.0f);
}

void CNavalBaseGroupControl::SetNodeNavalIndex(uint32_t dwIndex, int32_t iMember)
{
    if (dwIndex < GetNodeCount())
        m_tNodes.m_dNodes[dwIndex].m_iNavalIndex = iMember;
}

// Points go through the full transform, directions through the rotation alone, so that they are
// not shifted. The inverses are stored separately and must be updated together with the forward
// ones, or a round trip would not return to its start.
float3 CNavalBaseGroupControl::ToFormation(const float3& v) const { return TransformPoint(v, m_tmFormationInvTransform); }
float3 CNavalBaseGroupControl::DirectionToFormation(const float3& v) const { return Transform(v, m_tmFormationInvRotation); }
float3 CNavalBaseGroupControl::FromFormation(const float3& v) const { return TransformPoint(v, m_tmFormationTransform); }
float3 CNavalBaseGroupControl::DirectionFromFormation(const float3& v) const { return Transform(v, m_tmFormationRotation); }

// NaN, infinity, negative values and anything up to 0.001 become 80; a spacing of 120 is returned
// unchanged.
float CNavalBaseGroupControl::SafeSpacing() const
{
    return std::isfinite(m_fFormationNavalDistance) && m_fFormationNavalDistance > 0.001f ? m_fFormationNavalDistance
                                                                                          : kDefaultNavalDistance;
}

} // namespace NAI
