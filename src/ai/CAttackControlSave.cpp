// The saved state of an attack control: the battle order, every weapon
// state as a child state, the engagement's targets and the excluded
// targets by world id, and the counters of the rows.
#include "ai/CAttackControl.h"
#include "ai/StateTransfer.h"

#include "core/State.h"
#include "core/StringA.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

using SaveLoadSystem::State;

// More entries than any mission holds objects: a larger count is damage.
constexpr uint32_t kAttackMaxSavedIds = 4096;


// Guards the cast from a saved number: a value beyond AttackAll becomes the fallback.
AttackType ToAttackType(uint32_t dw, AttackType eFallback)
{
    return dw <= AttackAll ? static_cast<AttackType>(dw) : eFallback;
}

} // namespace

// Saves and loads with the same calls, so both directions use the same keys. Enums pass through a
// local DWORD and are checked before a loaded value reaches the member. Objects are stored as ids:
// PrepareSave must fill these before a save, and ResolveAfterLoad turns them back into pointers
// after a load. Without a state there is nothing to do, which counts as success.
bool CAttackControl::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return true;
    State& s = *pState;
    const bool bLoad = s.GetDirection() == State::Load;
    auto dwBehavior = static_cast<uint32_t>(m_eCurrBattleBehavior);
    s.TransferDword("( DWORD& )m_eCurrBattleBehavior", &dwBehavior);
    auto dwOrderType = static_cast<uint32_t>(m_tBattleBehaviorParams.m_eAttackType);
    s.TransferDword("( DWORD& )( m_tBattleBehaviorParams.m_eAttackType )", &dwOrderType);
    TransferFiniteFloat(s, "m_tBattleBehaviorParams.m_fAttackDistance", m_tBattleBehaviorParams.m_fAttackDistance);
    s.TransferFloat3("m_tBattleBehaviorParams.m_vAttackPosition", &m_tBattleBehaviorParams.m_vAttackPosition);
    if (bLoad) {
        // A loaded value other than BehaviorAttack falls back to no behavior.
        m_eCurrBattleBehavior = dwBehavior == BehaviorAttack ? BehaviorAttack : BehaviorNone;
        m_tBattleBehaviorParams.m_eAttackType = ToAttackType(dwOrderType, AttackNone);
        // The weapon table has to exist before the rows are read, because the loop below restores
        // into present states and creates none.
        if (m_bWeaponTableUpdated == false && GetWeaponCount(AttackAll) == 0)
            BuildWeaponTable();
    }

    for (int32_t i = 0; i < kRows; ++i) {
        // When loading, the saved count may differ from the row built here. The smaller of the two
        // is read.
        auto dwCount = static_cast<uint32_t>(m_dWeaponList[i].size());
        s.TransferDword(FormatString("iTypedWeaponsCount%d", i), &dwCount);
        // A state is read into the table's own states only.
        const uint32_t dwStates = std::min<uint32_t>(dwCount, static_cast<uint32_t>(m_dWeaponList[i].size()));
        for (uint32_t j = 0; j < dwStates; ++j) {
            // Row and place share one number: weapon 5 of row 2 is stored under 205. The keys stay
            // distinct as long as a row holds no more than 100 states.
            const StringA sKey = FormatString("m_WeaponTable.m_dWeaponList[i][j]%d", int(100 * i + j));
            if (bLoad)
                s.RestoreChild(sKey, m_dWeaponList[i][j].get());
            else
                s.StoreChild(sKey, m_dWeaponList[i][j].get());
        }
    }

    auto dwTargets = static_cast<uint32_t>(m_tBattleBehaviorParams.targets.size());
    s.TransferDword("( DWORD& )iTargetsCount", &dwTargets);
    // Loading replaces the old list with blank entries, at most kAttackMaxSavedIds of them, so a
    // damaged count can't demand a huge allocation. The loop then fills them in.
    if (bLoad)
        m_tBattleBehaviorParams.targets.assign(std::min(dwTargets, kAttackMaxSavedIds), STargetInfo{});
    for (uint32_t i = 0; i < m_tBattleBehaviorParams.targets.size(); ++i) {
        STargetInfo& t = m_tBattleBehaviorParams.targets[i];
        s.TransferDword(FormatString("tTargetInfo.m_dwAttackTargetID%d", int(i)), &t.m_dwAttackTargetID);
        auto dwPriority = static_cast<uint32_t>(t.m_eAttackPriority);
        s.TransferDword(FormatString("tTargetInfo.m_eAttackPriority%d", int(i)), &dwPriority);
        auto dwType = static_cast<uint32_t>(t.m_eAttackType);
        s.TransferDword(FormatString("tTargetInfo.m_eAttackType%d", int(i)), &dwType);
        if (bLoad) {
            // Priorities run from 0 to 3, and a larger saved value is cut to 3. Clamping before
            // the cast keeps a huge number from turning negative.
            t.m_eAttackPriority = static_cast<int32_t>(std::min<uint32_t>(dwPriority, 3));
            t.m_eAttackType = ToAttackType(dwType, AttackNone);
        }
    }

    auto dwExcluded = static_cast<uint32_t>(m_dwExcludedTargetsID.size());
    s.TransferDword("( DWORD& )iExcludedTargetsCount", &dwExcluded);
    if (bLoad)
        m_dwExcludedTargetsID.resize(std::min(dwExcluded, kAttackMaxSavedIds));
    for (uint32_t i = 0; i < m_dwExcludedTargetsID.size(); ++i)
        s.TransferDword(FormatString("m_dwExcludedTargetsID[i]%d", int(i)), &m_dwExcludedTargetsID[i]);

    TransferFiniteFloat(s, "m_fCriticalAmmoProc", m_fCriticalAmmoProc);
    for (int32_t i = 0; i < kRows; ++i)
        s.TransferInt(FormatString("m_iNeedShotsCount[i]%d", i), &m_iNeedShotsCount[i]);
    auto dwLevel = static_cast<uint32_t>(m_eAIAttackAgressionLevel);
    s.TransferDword("( DWORD& )m_eAIAttackAgressionLevel", &dwLevel);
    // There are two levels, so a nonzero value loads as 1. Engage keeps a single target at level
    // 0.
    if (bLoad)
        m_eAIAttackAgressionLevel = dwLevel == 0 ? 0 : 1;
    s.TransferBool("m_bWeaponTableUpdated", &m_bWeaponTableUpdated);
    // A table that holds states is built, whatever a damaged state says.
    if (bLoad && GetWeaponCount(AttackAll) > 0)
        m_bWeaponTableUpdated = true;
    // Restoring the flag keeps Engage from calling Alarm again for a control that was already
    // alarmed when saved.
    s.TransferBool("m_bAlarmed", &m_bAlarmed);
    for (int32_t i = 0; i < kRows; ++i)
        TransferFiniteFloat(s, FormatString("m_fFiringActivityValue[i]%d", i), m_fFiringActivityValue[i]);
    return true;
}

// Has to run before TransferState stores, since that writes the ids and not the pointers. The
// weapon states get the same call for their own part.
bool CAttackControl::PrepareSave()
{
    for (auto& row : m_dWeaponList)
        for (auto& pState : row)
            pState->PrepareSave();
    for (STargetInfo& t : m_tBattleBehaviorParams.targets)
        t.m_dwAttackTargetID = GetWorldObjectId(t.Get());
    // The id list is rebuilt from the live pointers, so repeated saves do not pile up entries.
    // Excluded targets that are gone are left out, and the saved count covers the rest.
    m_dwExcludedTargetsID.clear();
    for (const ObjectPtr& p : m_dExcludedTargets)
        if (p)
            m_dwExcludedTargetsID.push_back(GetWorldObjectId(static_cast<CAbstractInteractiveObject*>(p.Get())));
    return true;
}

// The second half of loading, to be called once the world's objects can be found by id. The weapon
// states resolve their own references first.
bool CAttackControl::ResolveAfterLoad()
{
    for (auto& row : m_dWeaponList)
        for (auto& pState : row)
            pState->ResolveAfterLoad();
    // A target whose id finds no object ends up empty. Engage compares these pointers with visible
    // objects, so such an entry matches nothing.
    for (STargetInfo& t : m_tBattleBehaviorParams.targets)
        t.pTarget.Reset(FindWorldObjectById(t.m_dwAttackTargetID));
    // The ids are spent once resolved: a later resolve (the script's
    // finishLoading outside a load) keeps the targets the mission excluded
    // since, and brings back none it has reset.
    for (uint32_t dwId : m_dwExcludedTargetsID)
        if (CAbstractInteractiveObject* p = FindWorldObjectById(dwId); p && !IsExcludedTarget(p))
            m_dExcludedTargets.emplace_back(p);
    m_dwExcludedTargetsID.clear();
    return true;
}

} // namespace NAI
