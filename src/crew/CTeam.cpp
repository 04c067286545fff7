/*
 * Carries what the posts of one device share: crew membership, mesh, focus and the searches over
 * the slots. The slots come from the derived class through GetSlotCount and GetTeamSlot, and the
 * loops here pass over null ones. A concrete team's destructor announces the release and then
 * leaves the crew, while its slots still stand; the base destructor can no longer reach them.
 */
#include "crew/CTeam.h"

#include "crew/CTeamSlot.h"

#include "config/FrameValues.h"
#include "world/CAbstract3DObject.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"
#include "platform/os/Random.h"

CTeam::~CTeam()
{
    AnnounceRelease();
}

void CTeam::AnnounceRelease()
{
    signalRelease.emit();
    // Clearing makes the repeated call from ~CTeam reach no one when a concrete destructor has
    // already announced.
    signalRelease.clear();
}

sigc::signal<void()>& CTeam::FocusMemberLost() { return CTeamSlot::FocusMemberLost(); }

void CTeam::JoinOwnerCrew()
{
    // Null when there is no owner or it is not a crew; the orders are then cleared as well.
    m_pCrew = dynamic_cast<ITeamCrew*>(m_pOwner);
    SetOrders(m_pCrew);
    if (m_pCrew)
        m_pCrew->AddTeam(*this);
}

void CTeam::LeaveCrew()
{
    if (m_pCrew)
        m_pCrew->RemoveTeam(*this);
    ForgetCrew();
}

void CTeam::TransferTeam(EdaxArchive& ar)
{
    RecordField(ar, m_fPriority, "priority");
    RecordField(ar, m_sName, "name");
}

void CTeam::NumberSlots()
{
    for (uint32_t i = 0; i < GetSlotCount(); ++i)
        if (CTeamSlot* pSlot = GetTeamSlot(i))
            pSlot->SetTeam(this, i);
}

void CTeam::BindTeamMesh(CGameObject* pMesh)
{
    // Stored before the slots are bound: a manned slot places its man at once and reads the mesh
    // back through the team.
    m_pMesh = pMesh;
    for (uint32_t i = 0; i < GetSlotCount(); ++i)
        if (CTeamSlot* pSlot = GetTeamSlot(i))
            pSlot->BindMesh(pMesh);
}

void CTeam::SetFocusedSlot(int32_t bFocused, uint32_t nIndex)
{
    m_bFocused = bFocused;
    if (CTeamSlot* pSlot = GetTeamSlot(nIndex))
        pSlot->SetFocused(bFocused);
}

uint32_t CTeam::GetEmployedSlotCount() const
{
    uint32_t nEmployed = 0;
    for (uint32_t i = 0; i < GetSlotCount(); ++i) {
        CTeamSlot* pSlot = GetTeamSlot(i);
        if (pSlot && pSlot->GetCrewMember() && pSlot->GetCrewMember()->GetDutyHuman())
            ++nEmployed;
    }
    return nEmployed;
}

CTeamSlot* CTeam::FindVacantSlot(float fBound) const
{
    CTeamSlot* pBest = nullptr;
    for (uint32_t i = 0; i < GetSlotCount(); ++i) {
        CTeamSlot* pSlot = GetTeamSlot(i);
        if (!pSlot || pSlot->GetState() != CTeamSlot::TS_VACANT || pSlot->GetMemberPriority() <= fBound)
            continue;
        // The strict comparison keeps the first of equals: with bound 1 and vacant priorities 1,
        // 3, 3 the slot at index 1 wins.
        if (!pBest || pSlot->GetMemberPriority() > pBest->GetMemberPriority())
            pBest = pSlot;
    }
    return pBest;
}

CTeamSlot* CTeam::FindReleasableSlot(float fBound) const
{
    CTeamSlot* pBest = nullptr;
    for (uint32_t i = 0; i < GetSlotCount(); ++i) {
        CTeamSlot* pSlot = GetTeamSlot(i);
        if (!pSlot || !pSlot->GetOccupant() || pSlot->GetMemberPriority() >= fBound)
            continue;
        if (!pBest || pSlot->GetMemberPriority() < pBest->GetMemberPriority())
            pBest = pSlot;
    }
    return pBest;
}

void CTeam::OnSlotVacated(uint32_t) {}

void CTeam::Hide(float fMinimum, float fMaximum)
{
    const float fNow = CurrentFrame().fGameTime;
    for (uint32_t i = 0; i < GetSlotCount(); ++i) {
        CTeamSlot* pSlot = GetTeamSlot(i);
        ITeamSlotDuty* pMember = pSlot ? pSlot->GetCrewMember() : nullptr;
        if (!pMember)
            continue;
        pMember->SetAutoManaged(false);
        if (!pMember->GetDutyHuman() || !m_pOrders)
            continue;
        const float r = float(uint32_t(os::Random::Next()) % 32768u);
        // The draw runs from 0 to 32767, so both ends can come up: at time 100 with limits 2 and
        // 6, a draw of 0 gives 102 and 32767 gives 106.
        m_pOrders->ScheduleOrder(*pSlot, "hide", fNow + fMinimum + (fMaximum - fMinimum) * r / 32767.0f);
    }
}

void CTeam::Unhide()
{
    for (uint32_t i = 0; i < GetSlotCount(); ++i) {
        CTeamSlot* pSlot = GetTeamSlot(i);
        if (pSlot && pSlot->GetCrewMember())
            pSlot->GetCrewMember()->SetAutoManaged(true);
    }
}
