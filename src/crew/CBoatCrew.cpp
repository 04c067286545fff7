/*
 * Gives the slots of a newly added team a station duty and, except on a network client, a free man
 * if there is one; it also hides or brings back the gun crews together.
 */
#include "crew/CBoatCrew.h"

#include "crew/CHumanObject.h"
#include "crew/CrewDuty.h"

#include "naval/NavalServices.h"

#include <algorithm>

void CBoatCrew::AddTeam(CTeam& team)
{
    if (std::find(m_teams.begin(), m_teams.end(), &team) != m_teams.end())
        return;
    m_teams.push_back(&team);
    const bool bClient = NavalServices::Get().IsNetworkClient();
    for (uint32_t i = 0; i < team.GetSlotCount(); ++i) {
        CTeamSlot* pSlot = team.GetTeamSlot(i);
        if (!pSlot)
            continue;
        AddDuty(CrewDuty::MakeStation(*pSlot));
        if (bClient)
            continue;
        // A boat's hands stand at their posts from the start.
        if (CHumanObject* pMan = GetFreeMember(pSlot->GetOfficer() != 0, true))
            pMan->AssignToStation(pSlot);
    }
}

void CBoatCrew::SwitchPeoples()
{
    if (AskServerToSwitch())
        return;
    // Only when both light and flak gunners are hidden do all come back: with light hidden and
    // flak on deck, bHide is true and all three groups hide.
    const bool bHide = !(m_bHiddenLightGunners && m_bHiddenFlakGunners);
    HideLightGunners(bHide);
    HideFlakGunners(bHide);
    HideHeavyGunners(bHide);
}
