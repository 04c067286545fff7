/*
 * Builds station, order and reserve duties and steps a person through a duty's command list. Each
 * factory returns a raw pointer that the caller must own. The cursor starts null, so
 * RestartCommands has to run before GetCurrentCommand yields a command. Destruction undoes the
 * links to the person and the slot.
 */
#include "crew/CrewDuty.h"

#include "crew/CHumanObject.h"
#include "crew/CTeam.h"
#include "crew/CrewTemplateRecords.h"

#include "core/StringA.h"

CrewDuty* CrewDuty::MakeStation(CTeamSlot& slot)
{
    auto* pDuty = new CrewDuty();
    pDuty->m_nKind = kStation;
    pDuty->m_pStation = &slot;
    pDuty->m_bOfficer = slot.GetOfficer();
    pDuty->m_dwStateMask = kStationStates;
    const StringA sTeam = slot.GetTeam() ? slot.GetTeam()->GetTeamName() : StringA();
    // Slot 2 of a team named guns gets the single command "mov_team guns,2".
    pDuty->m_commands.AddTail(FormatString("mov_team %s,%d", sTeam.c_str(), int(slot.GetIndexInTeam())));
    pDuty->m_fPriority = slot.GetPriority();
    slot.SetCrewMember(pDuty);
    return pDuty;
}

CrewDuty* CrewDuty::MakeOrder(const CREW_ORDER& order)
{
    auto* pDuty = new CrewDuty();
    pDuty->m_nKind = kOrder;
    pDuty->m_fPriority = order.priority;
    pDuty->m_bLoop = order.loop;
    pDuty->m_bOfficer = order.officer;
    pDuty->m_commands = order.command;
    pDuty->m_dwStateMask = order.state;
    pDuty->m_parts = order.part;
    return pDuty;
}

CrewDuty* CrewDuty::MakeReserve()
{
    auto* pDuty = new CrewDuty();
    pDuty->m_nKind = kReserve;
    pDuty->m_fPriority = kReservePriority;
    pDuty->m_commands.AddTail(StringA("hide"));
    pDuty->m_dwStateMask = kAllStates;
    return pDuty;
}

CrewDuty::~CrewDuty()
{
    CutHuman();
    DetachStation();
}

void CrewDuty::DetachStation()
{
    // MakeStation overwrites a slot's crew member, so the slot may already point at another duty;
    // that link must survive.
    if (m_pStation && m_pStation->GetCrewMember() == this)
        m_pStation->SetCrewMember(nullptr);
    m_pStation = nullptr;
}

void CrewDuty::RestartCommands()
{
    m_pCurrent = m_commands.GetHead();
    m_nCounter = 0;
}

const StringA* CrewDuty::GetCurrentCommand() const { return m_pCurrent ? &m_pCurrent->value : nullptr; }

void CrewDuty::NextCommand()
{
    if (!m_pCurrent)
        return;
    // Looping does not reset the counter: with two commands, the third call leaves it at 3 with
    // the cursor on the second.
    ++m_nCounter;
    m_pCurrent = m_pCurrent->pNext;
    if (!m_pCurrent && m_bLoop)
        m_pCurrent = m_commands.GetHead();
}

void CrewDuty::CutHuman()
{
    CHumanObject* pHuman = m_pHuman;
    // Cleared before ClearOrder, so anything that call leads back to finds no person here.
    m_pHuman = nullptr;
    if (pHuman && pHuman->GetOrder() == this)
        pHuman->ClearOrder(false);
}

float CrewDuty::GetPriority()
{
    if (m_nKind == kStation && m_pStation)
        m_fPriority = m_pStation->GetPriority();
    return m_fPriority;
}
