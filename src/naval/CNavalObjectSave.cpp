// The vessel in a saved game: its key, its run-time state with the child
// states of its stocks, components, crew and AI, and what follows the load.
#include "naval/CNavalObject.h"

#include "config/MissionNavalStats.h"
#include "core/Logger.h"
#include "core/State.h"
#include "core/StateCollections.h"
#include "naval/CNavalComponent.h"
#include "naval/NavalServices.h"
#include "naval/NavalStateTransfer.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace navalsave {

using SaveLoadSystem::State;

constexpr const char* kSaveLog = "OBJECTS\\NAVAL\\NavalObject";

// Ammunition counts stored as 32-bit words: a limited stock holds at most
// INT32_MAX rounds; the unlimited mark reads back as unlimited.
AmmoStock StockOfCount(uint32_t dwCount)
{
    // The clamp keeps a count above INT32_MAX from turning negative in the cast: 0x80000000
    // becomes INT32_MAX. The unlimited mark is compared with the raw word, because the clamped
    // value may no longer equal it.
    AmmoStock stock;
    stock.Set(static_cast<int32_t>(std::min<uint32_t>(dwCount, INT32_MAX)));
    stock.bUnlimited = dwCount == static_cast<uint32_t>(AmmoStock::kUnlimitedCount);
    return stock;
}

} // namespace navalsave

bool CNavalObject::GetSaveKey(StringA& sKey) const
{
    // A vessel named "ship" with tag 7 gets the key "ship_7". On failure sKey keeps what the
    // caller had in it.
    const StringA sOwn = FormatString("%s_%u", m_sName.c_str(), m_dwTag);
    if (sOwn.IsEmpty())
        return false;
    sKey = sOwn;
    return true;
}

// Saving writes one record per entry of ammo_source; loading rebuilds both that list and the
// m_ammoSources map from the records, so what the vessel held before the load is dropped.
void CNavalObject::TransferAmmoSources(SaveLoadSystem::State* pState)
{
    using navalsave::State;
    if (pState->GetDirection() == State::Save) {
        // The records carry what is left of each stock, not what the vessel
        // set out with: a load must not refill the magazines.
        int i = 0;
        for (const AmmoSource& source : ammo_source) {
            AmmoSource record;
            record.type = source.type;
            record.count = static_cast<uint32_t>(std::max(m_ammoSources.GetCount(source.type), 0));
            pState->StoreChild(SaveLoadSystem::IndexedKey("m_vecAmmoSource", i++), &record);
        }
        return;
    }
    if (pState->GetDirection() != State::Load)
        return;
    ammo_source.Clear();
    // The number of records is not stored. They are keyed from 0 without gaps, and the first index
    // that cannot be restored ends the list; a gap would cut off everything behind it.
    for (int i = 0; i < INT_MAX; ++i) {
        AmmoSource record;
        if (!pState->RestoreChild(SaveLoadSystem::IndexedKey("m_vecAmmoSource", i), &record))
            break;
        ammo_source.AddTail(record);
    }
    m_ammoSources = AmmoSourceMap();
    for (const AmmoSource& source : ammo_source)
        m_ammoSources.Set(source.type, navalsave::StockOfCount(source.count));
}

// Components are matched to their records by position alone, so on loading the list must already
// be built, in the order it had when the game was saved.
void CNavalObject::TransferComponentStates(SaveLoadSystem::State* pState)
{
    using navalsave::State;
    const int32_t nDirection = pState->GetDirection();
    std::vector<CNavalComponent*> gone;
    int nPosition = 0;
    for (CNavalComponent* pComponent : m_vecComponent) {
        // The index advances before the null test, so an empty entry still uses up a number and
        // the components behind it keep their keys.
        const StringA sKey = SaveLoadSystem::IndexedKey("m_vecComponent", nPosition++);
        if (!pComponent)
            continue;
        // On loading, a component without a restorable record counts as gone. It is only noted
        // here, since the list is still being walked.
        if (nDirection == State::Save)
            pState->StoreChild(sKey, pComponent);
        else if (nDirection == State::Load && !pState->RestoreChild(sKey, pComponent))
            gone.push_back(pComponent);
    }
    if (gone.empty())
        return;
    // The shortened list is put in place first, so the loop below reaches the remaining components
    // only. Null entries are carried over, which is why that loop tests for them.
    LIST<CNavalComponent*> kept;
    for (CNavalComponent* pComponent : m_vecComponent)
        if (std::find(gone.begin(), gone.end(), pComponent) == gone.end())
            kept.AddTail(pComponent);
    m_vecComponent = kept;
    // The others forget a released component first: an engine must not
    // draw fuel from a tank that is gone.
    for (CNavalComponent* pGone : gone) {
        for (CNavalComponent* pComponent : m_vecComponent)
            if (pComponent)
                pComponent->ForgetComponent(*pGone);
        pGone->Release();
    }
    // Needed only when a component was released, as the sub-objects were gathered from the longer
    // list.
    CollectSubObjects();
}

// One routine serves both directions: each transfer call reads or writes according to the state's
// direction, so a field added here is both saved and loaded. It fails on a null state, on another
// direction, or when the base class fails; refused single values further down do not make it fail.
bool CNavalObject::TransferState(SaveLoadSystem::State* pState)
{
    using navalsave::State;
    using navalstate::TransferFinite;
    using navalstate::TransferFlag;
    if (!pState)
        return false;
    const int32_t nDirection = pState->GetDirection();
    if (nDirection != State::Save && nDirection != State::Load)
        return false;
    const bool bLoad = nDirection == State::Load;
    PrepareSave();
    if (!CAbstractInteractiveObject::TransferState(pState))
        return false;
    State& s = *pState;
    TransferFlag(s, "m_bGodMode", m_bGodMode);
    TransferFlag(s, "m_bFirstPersonMode", m_bFirstPersonMode);
    // Several keys differ from the member they carry, as here. The key is what finds the value in
    // a saved game, so renaming a member must leave its key alone.
    TransferFinite(s, "m_persuitStabilizationK", persuit_stabilization_k);
    TransferFinite(s, "m_vcCrashWorldPositionAndVolume", m_vcCrashWorldPositionAndVolume);
    TransferFinite(s, "m_criticalHitVelocity", m_criticalHitVelocity);
    TransferAmmoSources(pState);
    TransferComponentStates(pState);
    // Crew and AI states are restored into objects that already exist; a vessel without a crew
    // manager skips its child state altogether.
    if (m_pCrewManager) {
        if (bLoad)
            s.RestoreChild("m_pCrewManager", m_pCrewManager);
        else
            s.StoreChild("m_pCrewManager", m_pCrewManager);
    }
    if (SaveLoadSystem::Saveable* pAI = m_pNavalAI ? m_pNavalAI->GetSavedState() : nullptr) {
        if (bLoad)
            s.RestoreChild("m_pNavalAI", pAI);
        else
            s.StoreChild("m_pNavalAI", pAI);
    }
    // Goes through a local so that a refused index leaves m_dwShouldDivide as it was. With 3
    // welds, 0 to 2 pass, 3 is refused and logged, and 0xFFFFFFFF passes although no weld has that
    // index.
    uint32_t dwShouldDivide = m_dwShouldDivide;
    s.TransferDword("m_dwShouldDivide", &dwShouldDivide);
    // A weld index past the list would break the hull at a weld it lacks.
    if (dwShouldDivide == 0xFFFFFFFFu || dwShouldDivide < weld.GetSize())
        m_dwShouldDivide = dwShouldDivide;
    else
        Logger::Instance().Log(Logger::Error, navalsave::kSaveLog, __LINE__,
                               "Naval '%s': saved division at weld %u of %u refused", m_sName.c_str(),
                               dwShouldDivide, weld.GetSize());
    TransferFlag(s, "m_bNowDivide", m_bNowDivide);
    TransferFlag(s, "m_bNowExplode", m_bNowExplode);
    TransferFinite(s, "m_vcDividePoint", m_vcDividePoint);
    TransferFinite(s, "m_vLastHitPoint", m_vLastHitPoint);
    TransferFinite(s, "m_massOffset", m_massOffset);
    TransferFinite(s, "m_focusOffset", m_focusOffset);
    TransferFinite(s, "m_waterLineOffset", m_waterLineOffset);
    TransferFinite(s, "m_focusOffsetSpeed", m_focusOffsetSpeed);
    TransferFinite(s, "m_massOffsetSpeed", m_massOffsetSpeed);
    TransferFinite(s, "m_kFloodMass", flood_mass_koeff);
    TransferFinite(s, "m_kFloodFocus", flood_focus_koeff);
    TransferFinite(s, "m_RepairSettings.m_fFireRepairProc", m_RepairSettings.m_fFireRepairProc);
    TransferFinite(s, "m_RepairSettings.m_fHullRepairProc", m_RepairSettings.m_fHullRepairProc);
    TransferFinite(s, "m_RepairSettings.m_fMashineRepairProc", m_RepairSettings.m_fMashineRepairProc);
    s.TransferBool("mIsFlagship", &mIsFlagship);
    s.TransferBool("m_bSmoking", &m_bSmoking);
    TransferFinite(s, "m_fDestroyExplosionPower", m_fDestroyExplosionPower);
    TransferFinite(s, "m_fBinocularLookDistanceFactor", m_fBinocularLookDistanceFactor);
    s.TransferBool("m_bWaterEnable", &m_bWaterEnable);
    // The signed value travels as a 32-bit word and is cast back, so negative values survive the
    // round trip.
    auto dwKilledBy = static_cast<uint32_t>(m_eKilledByAttack);
    if (s.TransferDword("( DWORD& ) m_eKilledByAttack", &dwKilledBy))
        m_eKilledByAttack = static_cast<int32_t>(dwKilledBy);
    // Keeps UpdateFloodOffsets from calling MakeFoamSpots again for a wreck that had its spots
    // before the save.
    s.TransferBool("m_bSpotCreated", &m_bSpotCreated);
    s.TransferBool("m_bTorpedoHomingMode", &m_bTorpedoHomingMode);
    s.TransferBool("m_bAttackSignalOn", &m_bAttackSignalOn);
    // Speeds and distances are never negative.
    const auto speed = [&s](const char* pszKey, float& fValue) {
        // The value is read into a copy and taken over only if it passes the test. A saved -5
        // leaves the member unchanged, and so would a NaN, for which the comparison is false.
        float f = fValue;
        TransferFinite(s, pszKey, f);
        if (f >= 0.0f)
            fValue = f;
    };
    speed("m_fNavalMaxPhysicalSpeed", maximum_speed);
    speed("m_fNavalFullSpeedTime", full_speed_time);
    speed("m_fNavalStopDistance", stop_distance);
    speed("m_fCurrentMaxPhysicalSpeed", m_fCurrentMaxPhysicalSpeed);
    s.TransferBool("m_bDividingEnabled", &m_bDividingEnabled);
    if (m_pMissionStats) {
        StringA sStats;
        // The string is filled before the transfer when saving and used after it when loading, and
        // then only if the transfer succeeded; otherwise the statistics stay as they are.
        if (!bLoad)
            sStats = m_pMissionStats->SaveToString();
        if (s.TransferString("navalStats", &sStats) && bLoad)
            m_pMissionStats->LoadFromString(sStats.c_str());
    }
    return true;
}

bool CNavalObject::ResolveAfterLoad()
{
    // The base class resolves its part first; the AI finishes loading after it.
    CAbstractInteractiveObject::ResolveAfterLoad();
    if (m_pNavalAI)
        m_pNavalAI->FinishLoading();
    return true;
}
