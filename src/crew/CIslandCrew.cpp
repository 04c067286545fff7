/*
 * Transfers the base crew data first, stopping if that fails, then its own state number.
 */
#include "crew/CIslandCrew.h"

#include "core/State.h"

bool CIslandCrew::TransferState(SaveLoadSystem::State* pState)
{
    if (!CCrewManager::TransferState(pState))
        return false;
    pState->TransferInt("m_stateCIslandCrew", &m_nState);
    return true;
}
