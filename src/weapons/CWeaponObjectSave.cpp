// The weapon in a saved game: the gunnery and damage values that change
// during a mission. The description, devices, clips, target and aiming mode
// are built again or chosen again, so they are not stored.
#include "weapons/CWeaponObject.h"

#include "core/State.h"
#include "naval/NavalStateTransfer.h"

#include <algorithm>

bool CWeaponObject::TransferState(SaveLoadSystem::State* pState)
{
    using navalstate::TransferFinite;
    if (!pState)
        return false;
    CAbstractInteractiveObject::TransferState(pState);
    SaveLoadSystem::State& s = *pState;
    TransferFinite(s, "m_vFireDirection", m_vFireDirection);
    TransferFinite(s, "m_fRandomScanFreq", m_fRandomScanFreq);
    TransferFinite(s, "m_fNextScanTime", m_fNextScanTime);
    s.TransferBool("m_bFireAdvance", &m_bFireAdvance);
    TransferFinite(s, "m_fMaximumFireDistance", m_fEffectiveDistance);
    TransferFinite(s, "m_zoomFOV", m_zoomFOV);
    // Hit points out of their range would make a weapon that never breaks
    // or is broken before it is struck: such values are refused.
    int32_t nMaxHitPoints = m_iMaxHitPoints;
    if (s.TransferInt("m_iMaxHitPoints", &nMaxHitPoints) && nMaxHitPoints > 0)
        m_iMaxHitPoints = nMaxHitPoints;
    TransferFinite(s, "m_fOneShotHeating", m_fOneShotHeating);
    TransferFinite(s, "m_fCoolingSpeed", m_fCoolingSpeed);
    TransferFinite(s, "m_fHeatSeal", m_fHeatSeal);
    s.TransferBool("m_bMayJam", &m_bMayJam);
    s.TransferBool("m_bManualReloading", &m_bManualReloading);
    int32_t nHitPoints = m_iHitPoints;
    if (s.TransferInt("m_iHitPoints", &nHitPoints) && nHitPoints >= 0 && nHitPoints <= m_iMaxHitPoints)
        m_iHitPoints = nHitPoints;
    m_iHitPoints = std::min(m_iHitPoints, m_iMaxHitPoints);
    TransferFinite(s, "m_fHeat", m_fHeat);
    s.TransferBool("m_bOverheat", &m_bOverheat);
    return true;
}
