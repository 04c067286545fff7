// The links of a ship group: a leader steering its children in formation
// through its group control, how ships join, leave and rejoin, and how a
// group passes to a successor when its leader goes.
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "core/Logger.h"
#include "naval/CNavalObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>

namespace NAI {

namespace navalaigroup {

constexpr char kLog[] = "NavalAIGroup";

} // namespace navalaigroup

// The control that becomes active takes over the other's course; the other
// drops it.
void CNavalAI::TakeOverControl(bool bToGroup)
{
    // bToGroup names the direction. True moves the course from the common control to the group
    // control, false moves it back.
    CNavalBaseControl* pTo = bToGroup ? static_cast<CNavalBaseControl*>(m_pNavalGroupControl.get())
                                      : static_cast<CNavalBaseControl*>(m_pNavalCommonControl.get());
    CNavalBaseControl* pFrom = bToGroup ? static_cast<CNavalBaseControl*>(m_pNavalCommonControl.get())
                                        : static_cast<CNavalBaseControl*>(m_pNavalGroupControl.get());
    // With either control missing nothing moves, so a course is not cleared without having been
    // handed on.
    if (!pTo || !pFrom)
        return;
    // The copy reads the other control's own list through a pointer, so it has to come before the
    // clearing. The other way round would hand over an empty course.
    pTo->CopyWayNodes(&pFrom->GetWayNodes());
    pFrom->ClearWayNodes();
}

// The status changes in this file set m_eAIStatus before they call this, so the control asked for
// here belongs to the new status.
void CNavalAI::ActivateIfEnabled()
{
    if (!m_bEnabled)
        return;
    if (CNavalBaseControl* pControl = GetActiveControl())
        pControl->Enable();
    m_bEnabled = true;
}

// A ship that no longer leads: its children (should any be left) are let
// go too, so none keeps pointing at a leader that is none.
void CNavalAI::BecomeCommon()
{
    // The test needs the old status, so it comes before the assignment. A child or a common ship
    // has no group course to bring back.
    if (m_eAIStatus == StatusLeader)
        TakeOverControl(false);
    // The ship's own links are settled before the children are let go, so each child is unlinked
    // from a ship that no longer counts as a leader.
    m_eAIStatus = StatusCommon;
    m_pLeader = nullptr;
    ActivateIfEnabled();
    while (!m_dChilds.empty())
        UnlinkChild(m_dChilds.back());
}

void CNavalAI::UnlinkChild(CNavalAI* pChild)
{
    // Erasing comes before the null test, so even a null entry leaves the list. The loop in
    // BecomeCommon relies on this to come to an end.
    std::erase(m_dChilds, pChild);
    if (!pChild)
        return;
    if (m_pNavalGroupControl && pChild->m_pNavalCommonControl)
        m_pNavalGroupControl->RemoveMember(pChild->m_pNavalCommonControl.get());
    // A ship that meanwhile follows another leader is just dropped from this list, and its new
    // link stays as it is.
    if (pChild->m_pLeader != this)
        return;
    pChild->m_pLeader = nullptr;
    pChild->BecomeCommon();
}

// A child leaves its leader's group; answers the former leader.
CNavalAI* CNavalAI::LeaveLeader()
{
    // A ship that is not a child has no leader to leave, and the answer is then null.
    CNavalAI* pLeader = m_eAIStatus == StatusChild ? m_pLeader : nullptr;
    if (pLeader) {
        pLeader->RemoveChild(this);
        // RemoveChild does nothing when the former leader has lost its leader status. The link is
        // then still in place and is cut directly.
        if (m_pLeader == pLeader)
            pLeader->UnlinkChild(this);
    }
    return pLeader;
}

void CNavalAI::SetStatus(NavalAIStatus eStatus)
{
    if (eStatus < StatusCommon || eStatus > StatusLeader) {
        Logger::Instance().Log(Logger::Warning, navalaigroup::kLog, __LINE__, "status %d refused: statuses are 0..2",
                               static_cast<int32_t>(eStatus));
        return;
    }
    // Setting the status the ship already has skips the unlinking and the change of course, and
    // just activates the control again.
    if (eStatus != m_eAIStatus) {
        // The old links go first, so no ship points at a group it left.
        LeaveLeader();
        // LeaveLeader has already made a linked child common. A leader still has its group to
        // dissolve here, and its course goes back to the common control.
        if (m_eAIStatus == StatusLeader)
            BecomeCommon();
        if (eStatus == StatusLeader)
            TakeOverControl(true);
    }
    // Worked out before m_eAIStatus is overwritten, since afterwards old and new status could not
    // be told apart.
    const bool bNewChild = eStatus == StatusChild && m_eAIStatus != StatusChild;
    m_eAIStatus = eStatus;
    if (bNewChild)
        SetBehavior(BehaviorLedByLeader);
    ActivateIfEnabled();
}

// This sets the child's side of the link. The leader's list and its group control are filled by
// AddChild, which calls this last.
void CNavalAI::SetLeader(CNavalAI* pLeader)
{
    // A ship has to be common before it can take a leader, so a leader or another ship's child is
    // refused. Null passes the test and means leaving.
    if (pLeader == this || (pLeader && m_eAIStatus != StatusCommon))
        return;
    if (!pLeader) {
        LeaveLeader();
        // Needed after LeaveLeader too, because a ship that leads a group itself has no leader to
        // leave but must still give up its children.
        BecomeCommon();
        return;
    }
    m_pLeader = pLeader;
    m_eAIStatus = StatusChild;
    SetBehavior(BehaviorLedByLeader);
    ActivateIfEnabled();
}

void CNavalAI::AddChild(CNavalAI* pChild)
{
    // Both sides must fit: this ship leads and has a group control, the other is common, has its
    // own control and is not yet listed.
    if (!pChild || pChild == this || m_eAIStatus != StatusLeader || !m_pNavalGroupControl ||
        pChild->m_eAIStatus != StatusCommon || !pChild->m_pNavalCommonControl ||
        std::find(m_dChilds.begin(), m_dChilds.end(), pChild) != m_dChilds.end())
        return;
    if (m_pNavalGroupControl->GetMemberCount() >= kMaxGroupMembers) {
        Logger::Instance().Log(Logger::Warning, navalaigroup::kLog, __LINE__,
                               "a group holds at most %u ships: one more refused", kMaxGroupMembers);
        return;
    }
    m_dChilds.push_back(pChild);
    m_pNavalGroupControl->AddMember(pChild->m_pNavalCommonControl.get());
    pChild->SetLeader(this);
}

void CNavalAI::RemoveChild(CNavalAI* pChild)
{
    if (m_eAIStatus != StatusLeader || !pChild)
        return;
    // A ship counts as a child if either side of the link says so, which lets a half-cut link be
    // finished.
    const bool bListed = std::find(m_dChilds.begin(), m_dChilds.end(), pChild) != m_dChilds.end();
    if (!bListed && pChild->m_pLeader != this)
        return;
    UnlinkChild(pChild);
    // A group without members ends here and its leader turns common. Code that removes several
    // children has to expect this status change on the way.
    if (m_pNavalGroupControl && m_pNavalGroupControl->GetMemberCount() == 0)
        BecomeCommon();
}

void CNavalAI::BecomeLeader()
{
    if (m_eNavalAIBehavior == BehaviorControlLocked)
        m_eNavalAIBehavior = BehaviorStay;
    LeaveLeader();
    // A ship that already leads keeps the course in its group control. Another takeover would
    // bring in the common control's nodes instead.
    if (m_eAIStatus != StatusLeader)
        TakeOverControl(true);
    m_eAIStatus = StatusLeader;
    ActivateIfEnabled();
}

// The children stay listed and keep their child status. They are just detached from the formation
// and given free speed, and ReturnChildToLeader can bring them back.
void CNavalAI::ReleaseChildFormations()
{
    if (m_eAIStatus != StatusLeader || !m_pNavalGroupControl)
        return;
    for (CNavalAI* pChild : m_dChilds) {
        if (pChild->m_eAIStatus != StatusChild || !pChild->m_pNavalCommonControl)
            continue;
        SetFreeSpeed(pChild->m_pNavalCommonControl.get());
        m_pNavalGroupControl->DetachMember(pChild->m_pNavalCommonControl.get());
    }
}

// Children are not pulled back while the leader fights for something.
bool CNavalAI::ReturnChildToLeader(CNavalAI* pChild)
{
    const int32_t e = m_eNavalAIBehavior;
    if (e == BehaviorGroupAttack || e == BehaviorCover || e == BehaviorDefend)
        return false;
    if (!pChild || pChild->m_eAIStatus != StatusChild || m_eAIStatus != StatusLeader || !m_pNavalGroupControl ||
        !pChild->IsPlainActive())
        return false;
    if (!m_pNavalGroupControl->ReturnMember(pChild->m_pNavalCommonControl.get()))
        return false;
    // The child's behaviour changes after the group control has accepted it back, so a refused
    // child goes on with what it was doing.
    pChild->RejoinLeader();
    return true;
}

void CNavalAI::RejoinLeader()
{
    if (m_eAIStatus == StatusChild && m_pLeader)
        SetBehavior(BehaviorLedByLeader);
}

void CNavalAI::ReturnToLeader()
{
    if (m_eAIStatus == StatusChild && m_pLeader)
        m_pLeader->ReturnChildToLeader(this);
}

void CNavalAI::RestoreFormation()
{
    const std::vector<CNavalAI*> children = m_dChilds;
    for (CNavalAI* pChild : children)
        ReturnChildToLeader(pChild);
}

void CNavalAI::ReleaseChildrenToStay()
{
    // Unlinking erases from m_dChilds, so the loop runs over a copy.
    const std::vector<CNavalAI*> children = m_dChilds;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CNavalAI* pChild = *it;
        pChild->SetBehavior(BehaviorStay);
        // The status is asked for each child, because RemoveChild can turn this ship common once
        // the group control has no members left.
        if (m_eAIStatus == StatusLeader)
            RemoveChild(pChild);
        else
            UnlinkChild(pChild);
    }
}

void CNavalAI::FreeGroup()
{
    if (m_eAIStatus != StatusLeader)
        return;
    ReleaseChildrenToStay();
    // This covers a leader that had no children. If the last removal has already made the ship
    // common, no course is moved a second time.
    BecomeCommon();
}

// The answer depends on the old status: a child answers its former leader, a leader its successor,
// and a common ship null.
CNavalAI* CNavalAI::GoOutGroup()
{
    if (m_eAIStatus == StatusChild) {
        CNavalAI* pFormer = LeaveLeader();
        SetFreeSpeed(GetActiveControl());
        return pFormer;
    }
    if (m_eAIStatus != StatusLeader)
        return nullptr;
    if (m_dChilds.empty()) {
        BecomeCommon();
        return nullptr;
    }
    // The formation and the vessels are noted first, since breaking up the group empties the list
    // they are read from.
    const int32_t nFormation = m_pNavalGroupControl ? static_cast<int32_t>(m_pNavalGroupControl->GetCurrentFormation()) : 0;
    std::vector<CNavalObject*> vessels;
    for (const CNavalAI* pChild : m_dChilds)
        if (pChild->m_pNavalObject)
            vessels.push_back(pChild->m_pNavalObject);
    ReleaseChildrenToStay();
    BecomeCommon();
    CNavalAI* pSuccessor = nullptr;
    // Regrouping calls GoOutGroup on these vessels again, but they are common by now and return at
    // once. With three children the three form a new group; a single child just inherits the
    // order.
    if (vessels.size() >= 2)
        pSuccessor = AIOf(MakeGroupWithFormation(vessels, AIOf(vessels.front()), nFormation));
    else if (vessels.size() == 1)
        pSuccessor = AIOf(vessels.front());
    if (pSuccessor && pSuccessor != this)
        HandOverBehavior(pSuccessor);
    return pSuccessor;
}

// The successor carries on where the former leader was: its route, its
// order and how it fights.
void CNavalAI::HandOverBehavior(CNavalAI* pSuccessor)
{
    if (!pSuccessor)
        return;
    // The points go over before the order does, because a waypoint order with an empty route falls
    // back to BehaviorStay in UpdateWaypoints.
    for (const WayPoint& point : m_dMainWayPoints)
        pSuccessor->PushWaypoint(point.m_vPosition.x, point.m_vPosition.y);
    const NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    switch (m_eNavalAIBehavior) {
    case BehaviorWaypoints:
        pSuccessor->SetBehavior(BehaviorWaypoints);
        break;
    case BehaviorMoveToPoint:
        pSuccessor->Retreat(p.m_fMaxSpeed, p.m_vPosition.x, p.m_vPosition.y);
        break;
    case BehaviorFollow: {
        auto* pTarget = static_cast<CAbstractInteractiveObject*>(p.m_pTarget.Get());
        if (IsWorldObjectAlive(pTarget))
            pSuccessor->FollowTo(pTarget, p.m_fMaxDistance, p.m_vPosition.x, p.m_vPosition.y);
        break;
    }
    case BehaviorRetreat:
        pSuccessor->RetreatFrom(p.m_fMinDistance);
        break;
    case BehaviorGroupAttack:
    case BehaviorCover:
    case BehaviorDefend:
        // The pointer to the continuing order may be null, and the successor then gets no order
        // for the group fight.
        if (const Order order = pSuccessor->m_orderContinueGroup; order != nullptr)
            (pSuccessor->*order)();
        break;
    default:
        break;
    }
    pSuccessor->m_eAIBattleBehavior = m_eAIBattleBehavior;
    // The targets are handed on when set. A null one leaves the successor's own target alone.
    if (auto* pPrior = static_cast<CAbstractInteractiveObject*>(m_tAIBattleBehaviorParams.m_pPriorTarget.Get()))
        pSuccessor->SetPriorAttackTarget(pPrior);
    if (auto* pDefended = static_cast<CAbstractInteractiveObject*>(m_tAIBattleBehaviorParams.m_pDefendedTarget.Get()))
        pSuccessor->SetDefendedTarget(pDefended);
}

} // namespace NAI
