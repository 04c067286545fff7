/*
 * Holds at most one object for an alarm and releases it once no post is vacant, on peace, on
 * replacement or with the crew itself.
 */
#include "crew/CBattleshipCrew.h"

#include "crew/CTeamSlot.h"

CBattleshipCrew::~CBattleshipCrew() { ReleaseHeld(); }

void CBattleshipCrew::Hold(CAbstract3DObject* pObject)
{
    if (pObject != m_pHeld)
        ReleaseHeld();
    m_pHeld = pObject;
}

void CBattleshipCrew::ReleaseHeld()
{
    // Cleared before the release, so a call back into the crew finds nothing to release twice.
    if (CAbstract3DObject* pHeld = std::exchange(m_pHeld, nullptr))
        pHeld->Release();
}

bool CBattleshipCrew::Update(const float4x3& mParentWorld)
{
    if (m_nState == kAlarm && m_pHeld) {
        bool bVacant = false;
        // Without any slots nothing counts as vacant, and the object goes at once.
        for (const CTeam* pTeam : m_teams)
            for (uint32_t i = 0; pTeam && i < pTeam->GetSlotCount(); ++i)
                if (const CTeamSlot* pSlot = pTeam->GetTeamSlot(i); pSlot && !pSlot->GetOccupant())
                    bVacant = true;
        // Every post is manned: what was held for the alarm goes.
        if (!bVacant)
            ReleaseHeld();
    }
    return CNavalCrew::Update(mParentWorld);
}

void CBattleshipCrew::Peace()
{
    ReleaseHeld();
    SetState(Now(), kPeace);
}
