// Who does what: the crew's duties, the distribution that hands them out
// once a second, the crew states and the commands scheduled for later.
#include "crew/CCrewManager.h"

#include "crew/CHumanObject.h"
#include "crew/CTeamSlot.h"
#include "crew/CrewDuty.h"
#include "crew/CrewMessages.h"
#include "crew/HUMAN_MOVER.h"

#include <algorithm>
#include <cmath>

namespace {

float3 PlaceOf(const CHumanObject& human)
{
    return human.GetMover() ? human.GetMover()->m_vcPos : human.GetPosition();
}

} // namespace

// ---- teams -------------------------------------------------------------------------------

void CCrewManager::AddTeam(CTeam& team)
{
    if (std::find(m_teams.begin(), m_teams.end(), &team) != m_teams.end())
        return;
    m_teams.push_back(&team);
    for (uint32_t i = 0; i < team.GetSlotCount(); ++i) {
        CTeamSlot* pSlot = team.GetTeamSlot(i);
        if (!pSlot)
            continue;
        AddDuty(CrewDuty::MakeStation(*pSlot));
        // A client's people come from its server.
        if (IsNetClient())
            continue;
        const bool bOfficer = pSlot->GetOfficer() != 0;
        int32_t& nRemain = bOfficer ? m_nRemainOfficers : m_nRemainPrivates;
        if (nRemain > 0) {
            --nRemain;
            AddFreeHuman(*CreateMemberOfKind(bOfficer));
        }
    }
    SetHidden(true);
}

void CCrewManager::RemoveTeam(CTeam& team)
{
    const auto itTeam = std::find(m_teams.begin(), m_teams.end(), &team);
    if (itTeam == m_teams.end())
        return;
    for (uint32_t i = 0; i < team.GetSlotCount(); ++i) {
        CTeamSlot* pSlot = team.GetTeamSlot(i);
        if (!pSlot)
            continue;
        const auto itDuty = std::find_if(m_duties.begin(), m_duties.end(),
                                         [&](const std::unique_ptr<CrewDuty>& p) { return p->m_pStation == pSlot; });
        if (itDuty != m_duties.end()) {
            std::erase(m_open, itDuty->get());
            std::erase(m_held, itDuty->get());
            m_duties.erase(itDuty);
        }
        CHumanObject* pOccupant = pSlot->GetOwner();
        if (!pOccupant)
            continue;
        if (!pOccupant->IsDead())
            ++(pOccupant->IsPrivate() ? m_nRemainPrivates : m_nRemainOfficers);
        MarkForRemoval(pOccupant);
        pOccupant->SetControlMode(CHumanObject::kNoControl);
        pSlot->SetActive(0);
        pSlot->ClearOwner();
    }
    // Nobody keeps a post of the team that goes.
    for (uint32_t i = 0; i < GetChildCount(); ++i)
        if (auto* pHuman = dynamic_cast<CHumanObject*>(GetChild(i)))
            for (uint32_t n = 0; n < team.GetSlotCount(); ++n)
                pHuman->LeaveStation(team.GetTeamSlot(n));
    m_teams.erase(std::find(m_teams.begin(), m_teams.end(), &team));
}

void CCrewManager::ScheduleOrder(CTeamSlot& slot, const StringA& sOrder, float fTime)
{
    CHumanObject* pHuman = slot.GetCrewMember() ? slot.GetCrewMember()->GetDutyHuman() : nullptr;
    ScheduleCommand(pHuman ? pHuman : slot.GetOwner(), fTime, sOrder);
}

void CCrewManager::AddDuty(CrewDuty* pDuty)
{
    if (!pDuty)
        return;
    // Duty ids travel as 16 bits beside the two markers.
    if (m_nNextDutyId < 0 || m_nNextDutyId >= CrewNet::kIdLimit)
        m_nNextDutyId = 0;
    pDuty->m_nId = m_nNextDutyId++;
    m_duties.emplace_back(pDuty);
}

void CCrewManager::AddReserveDuty()
{
    CrewDuty* pDuty = CrewDuty::MakeReserve();
    m_duties.emplace_back(pDuty);
    m_reserve.push_back(pDuty);
}

// ---- states ------------------------------------------------------------------------------

void CCrewManager::SetState(float fTime, int32_t nState)
{
    // Every delay counts from now, whatever time the caller names.
    (void)fTime;
    if (nState == m_nState)
        return;
    m_nPrevState = m_nState;
    m_nState = nState;
    // A client's crew hears the effects from its server.
    if (IsNetClient())
        return;
    if (nState == kAlarm)
        SetRunMode(true);
    else if (nState == kEvacuation)
        EvacuateAll();
}

void CCrewManager::EvacuateAll()
{
    const float fNow = Now();
    // Too few on deck to leave: more are called up from below.
    if (m_free.size() < 2)
        for (int i = 0; i < 10; ++i) {
            CHumanObject* pHuman = CallUp(false);
            if (!pHuman)
                break;
            AddFreeHuman(*pHuman);
        }
    SetRunMode(true);
    for (CHumanObject* pHuman : m_free)
        ScheduleCommand(pHuman, fNow + m_fMinEvacTime + Draw() * (m_fMaxEvacTime - m_fMinEvacTime), "evac");
    for (CTeam* pTeam : m_teams)
        for (uint32_t i = 0; i < pTeam->GetSlotCount(); ++i) {
            CTeamSlot* pSlot = pTeam->GetTeamSlot(i);
            ITeamSlotDuty* pDuty = pSlot ? pSlot->GetCrewMember() : nullptr;
            if (!pDuty)
                continue;
            pDuty->SetAutoManaged(false);
            if (CHumanObject* pHuman = pDuty->GetDutyHuman())
                ScheduleCommand(pHuman,
                                fNow + m_fMinTeamEvacTime + Draw() * (m_fMaxTeamEvacTime - m_fMinTeamEvacTime),
                                "evac");
        }
    m_nRemainOfficers = 0;
    m_nRemainPrivates = 0;
}

void CCrewManager::SetHidden(bool bHidden)
{
    if (bHidden)
        SetState(Now(), kHidden);
    else if (m_nPrevState != kHidden)
        SetState(Now(), m_nPrevState);
}

void CCrewManager::SetAlarm(bool bOn)
{
    if (bOn)
        Alarm();
    else
        Peace();
}

// ---- the reserve -------------------------------------------------------------------------

void CCrewManager::SetReservePercent(float fPercent)
{
    if (!(fPercent > 0.0f))
        m_fReservePercent = 0.0f;
    else if (fPercent >= 100.0f)
        m_fReservePercent = 100.0f;
    else
        m_fReservePercent = fPercent;
}

void CCrewManager::UpdateReserveDuties()
{
    const int64_t nWanted = std::max<int64_t>(0, ReservedCount() - m_nRemainOfficers - m_nRemainPrivates);
    while (int64_t(m_reserve.size()) < nWanted)
        AddReserveDuty();
    while (int64_t(m_reserve.size()) > nWanted) {
        CrewDuty* pDuty = m_reserve.front();
        m_reserve.erase(m_reserve.begin());
        if (CHumanObject* pHuman = pDuty->m_pHuman) {
            pDuty->CutHuman();
            AddFreeHuman(*pHuman);
        }
        std::erase_if(m_duties, [&](const std::unique_ptr<CrewDuty>& p) { return p.get() == pDuty; });
    }
    int64_t nCount = int64_t(m_nRemainOfficers) + m_nRemainPrivates;
    for (const CrewDuty* pDuty : m_reserve)
        if (pDuty->m_pHuman && !pDuty->m_pCurrent)
            ++nCount;
    m_nReserveCount = int32_t(std::min<int64_t>(nCount, INT32_MAX));
}

// ---- the distribution --------------------------------------------------------------------

void CCrewManager::DistributeDuties()
{
    if (IsNetClient())
        return;
    UpdateReserveDuties();
    const float fNow = Now();
    m_open.clear();
    m_held.clear();
    for (const std::unique_ptr<CrewDuty>& pDuty : m_duties) {
        if (!pDuty->IsAutoManaged())
            continue;
        if (pDuty->AppliesIn(uint32_t(m_nState))) {
            (pDuty->m_pHuman ? m_held : m_open).push_back(pDuty.get());
            continue;
        }
        CHumanObject* pHuman = pDuty->m_pHuman;
        if (!pHuman)
            continue;
        const StringA sGo(m_nState == kEvacuation ? "evac" : "hide");
        // One telling is enough: a man already sent waits for it.
        const bool bTold = std::any_of(m_delayed.begin(), m_delayed.end(), [&](const DelayedCommand& c) {
            return c.pHuman == pHuman && c.sCommand == sGo;
        });
        if (!bTold)
            ScheduleCommand(pHuman, fNow + Draw() * kHideSpread, sGo);
    }
    // A priority that is not a number sorts lowest, so the order stays strict.
    const auto key = [](CrewDuty* p) {
        const float f = p->GetPriority();
        return std::isnan(f) ? -INFINITY : f;
    };
    const auto byPriority = [&](CrewDuty* a, CrewDuty* b) { return key(a) < key(b); };
    // Stable, in place: a library stable sort takes a buffer from the heap
    // every second of every crew. The lists are short.
    const auto sortStable = [&](std::vector<CrewDuty*>& list) {
        for (size_t i = 1; i < list.size(); ++i)
            for (size_t j = i; j > 0 && byPriority(list[j], list[j - 1]); --j)
                std::swap(list[j], list[j - 1]);
    };
    sortStable(m_open);
    sortStable(m_held);
    size_t nSearch = m_held.size();
    for (size_t i = m_open.size(); i-- > 0;) {
        CrewDuty& duty = *m_open[i];
        CHumanObject* pHuman = CandidateFor(duty, nSearch);
        // Nobody of the rank: any man will do, and the duty forgets the rank.
        while (!pHuman && duty.m_bOfficer) {
            duty.m_bOfficer = 0;
            pHuman = CandidateFor(duty, nSearch);
        }
        if (pHuman)
            Assign(duty, *pHuman);
    }
}

CHumanObject* CCrewManager::CandidateFor(CrewDuty& duty, size_t& nSearch)
{
    const bool bOfficer = duty.m_bOfficer != 0;
    CHumanObject* pHuman = nullptr;
    if (duty.m_nKind == CrewDuty::kStation && duty.m_pStation) {
        CTeamSlot& slot = *duty.m_pStation;
        CTeamSlot* pLower = slot.GetTeam() ? slot.GetTeam()->FindReleasableSlot(slot.GetMemberPriority()) : nullptr;
        pHuman = pLower && pLower != &slot ? pLower->GetOccupant() : nullptr;
        if (!pHuman)
            pHuman = FindFreeMemberNear(bOfficer, slot.GetLocatorTransform().Translation());
    } else {
        pHuman = GetFreeMember(bOfficer, true);
    }
    if (pHuman)
        return pHuman;
    // A search that finds nothing leaves the next one its place.
    const float fPriority = duty.GetPriority();
    for (size_t j = nSearch; j-- > 0;) {
        CrewDuty& held = *m_held[j];
        if (!(held.GetPriority() < fPriority) || held.m_bOfficer != duty.m_bOfficer)
            continue;
        // The man the player looks from stays where he is.
        if (held.m_pStation && held.m_pStation->IsFocused())
            continue;
        if (held.m_pHuman && held.m_pHuman->IsDead())
            continue;
        nSearch = j;
        return held.m_pHuman;
    }
    return nullptr;
}

void CCrewManager::Assign(CrewDuty& duty, CHumanObject& human)
{
    // A priority of zero or below (or none at all) still starts, late.
    float fPriority = duty.GetPriority();
    if (!(fPriority >= kLeastPriority))
        fPriority = kLeastPriority;
    duty.m_fStartTime = Now() + Draw() * (kStartSpread / fPriority);
    Erase(m_free, &human);
    // SetOrder takes the man off his old duty and starts the new one from its head.
    human.SetOrder(&duty);
    SendAssignDuty(human.GetHumanId(), duty);
}

CHumanObject* CCrewManager::FindFreeMemberNear(bool bOfficer, const float3& vcPosition)
{
    CHumanObject* pNearest = nullptr;
    CHumanObject* pHidden = nullptr;
    float fBest = 1000000.0f;
    for (CHumanObject* pHuman : m_free) {
        if (pHuman->IsPrivate() == bOfficer)
            continue;
        if (pHuman->IsHidden()) {
            pHidden = pHidden ? pHidden : pHuman;
            continue;
        }
        const float fDistance = Length(PlaceOf(*pHuman) - vcPosition);
        if (fDistance < fBest) {
            fBest = fDistance;
            pNearest = pHuman;
        }
    }
    CHumanObject* pTaken = pNearest ? pNearest : pHidden;
    if (!pTaken && !m_free.empty())
        pTaken = m_free.front();
    if (!pTaken)
        return CallUp(bOfficer);
    Erase(m_free, pTaken);
    return pTaken;
}

// ---- commands for later ------------------------------------------------------------------

void CCrewManager::ScheduleCommand(CHumanObject* pHuman, float fTime, const StringA& sCommand)
{
    if (pHuman)
        m_delayed.push_back(DelayedCommand{sCommand, fTime, pHuman});
}

void CCrewManager::RunDelayedCommands()
{
    const float fNow = Now();
    // The due records leave the list before any runs: a command may schedule
    // others or end a person, which drops his records.
    m_due.clear();
    for (size_t i = 0; i < m_delayed.size();) {
        if (fNow >= m_delayed[i].fTime) {
            m_due.push_back(std::move(m_delayed[i]));
            m_delayed.erase(m_delayed.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    for (DelayedCommand& command : m_due) {
        CHumanObject* pHuman = command.pHuman;
        if (!pHuman)
            continue;
        const int32_t nId = pHuman->GetHumanId();
        if (pHuman->GetOrder())
            pHuman->ClearOrder(true);
        pHuman->ForceCommand(command.sCommand, 1);
        SendCommand(nId, CrewNet::CommandIndex(command.sCommand));
    }
    m_due.clear();
}
