// The naval AI in a saved game. Before the save every object pointer becomes
// the object's world id; the transfer moves every saved member under a key
// that is the member's own expression (older saves are read by these keys,
// casts and blanks included); after the load the ids become objects again.
#include "ai/CNavalAI.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalControl.h"
#include "ai/CNavalGroupControl.h"
#include "ai/FormationTypes.h"
#include "ai/StateTransfer.h"
#include "core/Logger.h"
#include "core/State.h"
#include "naval/CNavalObject.h"
#include "weapons/CTorpedo.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace NAI {

namespace navalaisave {

using SaveLoadSystem::State;

constexpr char kLog[] = "NavalAISave";
// More entries than any mission has objects or route points: a larger
// count in a save is damage, and is cut to this.
constexpr uint32_t kMaxSavedEnemies = 1024;
constexpr uint32_t kMaxSavedWayPoints = 4096;

// The id is asked of what LiveObject returns for the pointer, not of the raw pointer itself, so
// the pointers handled here all pass the same filter before an id is saved for them.
uint32_t IdOf(const ObjectPtr& p)
{
    return GetWorldObjectId(LiveObject(p.Get()));
}

// A saved enumeration word: stored as it is; on load taken only below the
// bound, since the words index tables and pick handlers.
template <class E>
void TransferEnum(State& s, const StringA& sKey, E& eValue, uint32_t dwBound)
{
    // The word travels in a local copy, so a refused load leaves eValue as it was. A negative
    // value turns into a large unsigned word, -1 into 4294967295, which lets the single upper
    // bound below refuse negatives too.
    auto dw = static_cast<uint32_t>(eValue);
    if (!s.TransferDword(sKey, &dw) || s.GetDirection() != State::Load)
        return;
    // The bound is exclusive: with dwBound 5 a saved 4 is taken and a saved 5 is refused. Callers
    // therefore pass the last valid value plus one, or a count.
    if (dw < dwBound) {
        eValue = static_cast<E>(dw);
        return;
    }
    // The message prints dwBound - 1 as the highest value, so the bound has to be at least 1; a
    // bound of 0 would wrap to 4294967295 in the text.
    Logger::Instance().Log(Logger::Error, kLog, __LINE__, "Saved '%s' of %u refused: the values are 0..%u",
                           sKey.c_str(), dw, dwBound - 1);
}

// A 32-bit integer stored through the DWORD map.
void TransferIntWord(State& s, const StringA& sKey, int32_t& nValue)
{
    // The two casts keep the bits, so negative numbers survive the unsigned map: -1 is stored as
    // 4294967295 and comes back as -1.
    auto dw = static_cast<uint32_t>(nValue);
    if (s.TransferDword(sKey, &dw))
        nValue = static_cast<int32_t>(dw);
}

// A float stored bit for bit through the DWORD map.
void TransferFloatBits(State& s, const StringA& sKey, float& fValue)
{
    uint32_t dw = 0;
    // The copies below move sizeof(dw) bytes between the two types, so the build must stop if
    // their sizes ever differ.
    static_assert(sizeof(dw) == sizeof(fValue));
    // memcpy takes the bit pattern, where a cast would convert the number: 1.5f must be stored as
    // 0x3FC00000, not as 1.
    std::memcpy(&dw, &fValue, sizeof(dw));
    if (!s.TransferDword(sKey, &dw))
        return;
    float f = 0.0f;
    std::memcpy(&f, &dw, sizeof(f));
    // Any 32-bit word can arrive here, and some patterns are NaN or infinity. Those are dropped
    // and fValue keeps its earlier value, because a NaN would spread through later arithmetic.
    if (std::isfinite(f))
        fValue = f;
}

void TransferFinite2(State& s, const StringA& sKey, float2& vValue)
{
    // Both components are checked before either is assigned, so a bad y also rejects a good x. The
    // caller ends up with the whole loaded vector or the whole earlier one, not a mix of the two.
    float2 v = vValue;
    if (s.TransferFloat2(sKey, &v) && std::isfinite(v.x) && std::isfinite(v.y))
        vValue = v;
}

// The count of a list: saved as its length; loaded into a local that starts
// at the present length, cut to the limit.
uint32_t TransferCount(State& s, const char* pszKey, size_t nPresent, uint32_t dwLimit)
{
    auto dwCount = static_cast<uint32_t>(nPresent);
    s.TransferDword(pszKey, &dwCount);
    // The cut happens only on load, before the caller resizes its list by the result; otherwise a
    // damaged count could ask for a huge allocation. With a limit of 4096, a saved 5000 becomes
    // 4096 and the entries beyond are not read. When saving, the callers ignore the result and
    // loop over the list itself.
    if (s.GetDirection() == State::Load && dwCount > dwLimit) {
        Logger::Instance().Log(Logger::Error, kLog, __LINE__, "Saved '%s' of %u cut to %u", pszKey, dwCount, dwLimit);
        dwCount = dwLimit;
    }
    return dwCount;
}

StringA Indexed(const char* pszKey, uint32_t i)
{
    // The number is appended after the whole key, and any "[i]" inside the key stays as literal
    // text: "m_dChildsID[i]" with 3 gives "m_dChildsID[i]3". Putting the index into the brackets
    // would produce keys that existing saves do not hold.
    return FormatString("%s%d", pszKey, static_cast<int>(i));
}

CNavalAI* AIOfVessel(CAbstractInteractiveObject* pObject)
{
    // dynamic_cast turns null into null, so the result of an id lookup can be passed in unchecked.
    // An object that is no CNavalObject, or one whose AI is of another class, also yields null.
    auto* pVessel = dynamic_cast<CNavalObject*>(pObject);
    return pVessel ? dynamic_cast<CNavalAI*>(pVessel->GetAI()) : nullptr;
}

} // namespace navalaisave

// Has to run before a saving TransferState, which writes the id fields and does not look at the
// pointers. Without this step the save would carry whatever ids were left from an earlier save or
// load.
void CNavalAI::PrepareSave()
{
    using navalaisave::IdOf;
    for (NavalAIBehaviorParams* p : {&m_tNavalAIBehaviorParams, &m_tNavalAIBehaviorParamsInMind}) {
        p->m_dwTargetID = IdOf(p->m_pTarget);
        p->m_dwSecondaryTargetID = IdOf(p->m_pSecondaryTarget);
    }
    m_tAIBattleBehaviorParams.m_dwPriorTargetID = IdOf(m_tAIBattleBehaviorParams.m_pPriorTarget);
    m_tAIBattleBehaviorParams.m_dwDefendedTargetID = IdOf(m_tAIBattleBehaviorParams.m_pDefendedTarget);
    for (EnemyEntry& entry : m_tNavalAIBehaviorParams.m_dAttackedEnemyes)
        entry.m_dwEnemyObjectID = IdOf(entry.pObject);
    for (EnemyEntry& entry : m_dAttackedEnemyes)
        entry.m_dwEnemyObjectID = IdOf(entry.pObject);
    // 0 stands for no leader. IsSavedGroupLink refuses an id of 0, so it cannot turn into a link
    // after the load.
    m_dwLeaderID = m_pLeader ? GetWorldObjectId(m_pLeader->m_pNavalObject) : 0;
    // m_dChildsID mirrors m_dChilds slot by slot. A null child keeps its slot with id 0, which
    // ResolveGroupLinks later leaves out.
    m_dChildsID.resize(m_dChilds.size());
    for (size_t i = 0; i < m_dChilds.size(); ++i)
        m_dChildsID[i] = m_dChilds[i] ? GetWorldObjectId(m_dChilds[i]->m_pNavalObject) : 0;
    for (TorpedoEntry& entry : m_dTorpedoes)
        entry.dwId = IdOf(entry.pTorpedo);
    m_dwLastRecognizedObjectID = IdOf(m_pLastRecognizedObject);
    m_dwLastDetectedObjectID = GetWorldObjectId(GetLastDetectedObject());
    // The owned parts convert their own pointers here, ahead of TransferOwnedParts, which stores
    // them as children of this state. Each part is optional.
    if (m_pNavalCommonControl)
        m_pNavalCommonControl->PrepareSave();
    if (m_pNavalGroupControl)
        m_pNavalGroupControl->PrepareSave();
    if (m_pAttackControl)
        m_pAttackControl->PrepareSave();
    if (m_pFilter)
        m_pFilter->PrepareSave();
}

// Serves both parameter sets, told apart only by the prefix: "m_tNavalAIBehaviorParams" and
// "m_dwTargetID" join to "m_tNavalAIBehaviorParams.m_dwTargetID". The prefix is thus part of the
// save format, and renaming the member in code must not change the string. bTable adds the
// attacked enemies table, which TransferState asks for with the active set and not with the one in
// mind.
void CNavalAI::TransferBehaviorParams(SaveLoadSystem::State& s, const char* pszPrefix, NavalAIBehaviorParams& p,
                                      bool bTable)
{
    using namespace navalaisave;
    const auto key = [pszPrefix](const char* pszMember) { return FormatString("%s.%s", pszPrefix, pszMember); };
    // Enumerations are kept under a key with the cast written out, such as "( DWORD& )(
    // m_tNavalAIBehaviorParams.m_eTargetAttackType )". Keys are matched as text, so the blanks
    // inside the brackets count.
    const auto cast = [pszPrefix](const char* pszMember) {
        return FormatString("( DWORD& )( %s.%s )", pszPrefix, pszMember);
    };
    s.TransferDword(key("m_dwTargetID"), &p.m_dwTargetID);
    s.TransferDword(key("m_dwSecondaryTargetID"), &p.m_dwSecondaryTargetID);
    TransferEnum(s, cast("m_eTargetAttackType"), p.m_eTargetAttackType, AttackAll + 1);
    TransferFinite2(s, key("m_vPosition"), p.m_vPosition);
    TransferFinite2(s, key("m_vFinalPosition"), p.m_vFinalPosition);
    TransferFinite2(s, key("m_vDirection"), p.m_vDirection);
    TransferFiniteFloat(s, key("m_fMinDistance"), p.m_fMinDistance);
    TransferFiniteFloat(s, key("m_fMaxDistance"), p.m_fMaxDistance);
    TransferFiniteFloat(s, key("m_fEnemyDistance"), p.m_fEnemyDistance);
    TransferFiniteFloat(s, key("m_fMaxSpeed"), p.m_fMaxSpeed);
    s.TransferBool(key("m_bGroupBehavior"), &p.m_bGroupBehavior);
    s.TransferBool(key("m_bStart"), &p.m_bStart);
    TransferFiniteFloat(s, key("m_fTimer"), p.m_fTimer);
    TransferFiniteFloat(s, key("m_fPhase"), p.m_fPhase);
    TransferEnum(s, cast("m_ePriorAttackTargetsType"), p.m_ePriorAttackTargetsType, AttackAll + 1);
    s.TransferBool(key("m_bBehaviorFlag"), &p.m_bBehaviorFlag);
    s.TransferBool(key("m_bOperationFlag"), &p.m_bOperationFlag);
    TransferFiniteFloat(s, key("m_fTorpedoLaunchWaitingTime"), p.m_fTorpedoLaunchWaitingTime);
    if (!bTable)
        return;
    // The table has a fixed size, so no count is saved with it; a change of kTableSize changes
    // which numbered keys are read and written.
    for (uint32_t i = 0; i < NavalAIBehaviorParams::kTableSize; ++i) {
        EnemyEntry& entry = p.m_dAttackedEnemyes[i];
        // The string made by key() is a temporary that lives to the end of the full expression, so
        // its c_str() is still valid while Indexed formats it. For i = 2 the key ends in
        // "m_dwEnemyObjectID2"; the prefix keeps it apart from the similar keys of
        // TransferEnemyList.
        s.TransferDword(Indexed(key("m_dAttackedEnemyes[i].m_dwEnemyObjectID").c_str(), i), &entry.m_dwEnemyObjectID);
        TransferFiniteFloat(s, Indexed(key("m_dAttackedEnemyes[i].m_fPrioritet").c_str(), i), entry.m_fPrioritet);
        TransferEnum(s, Indexed(key("m_dAttackedEnemyes[i].m_ePriorWeaponToAttack").c_str(), i),
                     entry.m_ePriorWeaponToAttack, kAttackTypes);
    }
}

void CNavalAI::TransferAttackTables(SaveLoadSystem::State& s)
{
    using namespace navalaisave;
    for (uint32_t i = 0; i < kAttackTypes; ++i) {
        TransferFiniteFloat(s, Indexed("m_fOptimumAttackAngleTable[i]ID", i), m_fOptimumAttackAngleTable[i]);
        TransferFiniteFloat(s, Indexed("m_fOptimumAttackDistanceTable[i]ID", i), m_fOptimumAttackDistanceTable[i]);
        TransferFiniteFloat(s, Indexed("m_fMaximumAttackDistanceTable[i]ID", i), m_fMaximumAttackDistanceTable[i]);
        TransferFiniteFloat(s, Indexed("m_fMaximumFireDistanceTable[i]ID", i), m_fMaximumFireDistanceTable[i]);
        TransferFiniteFloat(s, Indexed("m_fOptimumAttackDistanceFactorTable[i]ID", i),
                            m_fOptimumAttackDistanceFactorTable[i]);
        // The two indices are folded into one number, unique because i stays below kAttackTypes.
        // If kAttackTypes were 5, then j = 2 and i = 3 would give 3 + 5 * 2 = 13. Changing
        // kAttackTypes renumbers every row after the first, so values from existing saves would
        // land in other cells.
        for (uint32_t j = 0; j < kObjectTypes; ++j)
            TransferFiniteFloat(s, Indexed("m_fAttackTypeValueTable[j][i]ID", i + kAttackTypes * j),
                                m_fAttackTypeValueTable[j][i]);
        // The entries of the two priority tables are attack types themselves, hence the bound
        // kAttackTypes, the same as the length of the loop.
        TransferEnum(s, Indexed("m_tAIBattleBehaviorParams.m_dPrioritetsTable[i]ID", i),
                     m_tAIBattleBehaviorParams.m_dPrioritetsTable[i], kAttackTypes);
        TransferEnum(s, Indexed("m_tAIBattleBehaviorParams.m_dFarAttackPrioritetsTable[i]ID", i),
                     m_tAIBattleBehaviorParams.m_dFarAttackPrioritetsTable[i], kAttackTypes);
    }
}

void CNavalAI::TransferEnemyList(SaveLoadSystem::State& s)
{
    using namespace navalaisave;
    const uint32_t dwCount =
        TransferCount(s, "( DWORD& )iAttackedEnemyesSize", m_dAttackedEnemyes.size(), kMaxSavedEnemies);
    if (s.GetDirection() == State::Load) {
        // An entry's connection outlives the entry: the dropped ones are
        // cut first, and every kept one is connected anew after the load.
        for (EnemyEntry& entry : m_dAttackedEnemyes)
            entry.connRelease.disconnect();
        // Resizing comes before the loop so that the loop covers exactly the loaded count. Kept
        // entries still hold their earlier pObject at this point; ResolveLists replaces it from
        // the id read below.
        m_dAttackedEnemyes.resize(dwCount);
    }
    // Looping over the list's own size lets one loop serve both directions: when saving it is the
    // present length, when loading the length just set.
    for (uint32_t i = 0; i < m_dAttackedEnemyes.size(); ++i) {
        EnemyEntry& entry = m_dAttackedEnemyes[i];
        s.TransferDword(Indexed("m_dAttackedEnemyes[i].m_dwEnemyObjectID", i), &entry.m_dwEnemyObjectID);
        TransferFiniteFloat(s, Indexed("m_dAttackedEnemyes[i].m_fPrioritet", i), entry.m_fPrioritet);
        TransferEnum(s, Indexed("m_dAttackedEnemyes[i].m_ePriorWeaponToAttack", i), entry.m_ePriorWeaponToAttack,
                     kAttackTypes);
    }
}

// Moves only the ids, not m_dChilds: PrepareSave fills them before a save, and ResolveGroupLinks
// turns them into child pointers after a load. A loaded count above kMaxChildVessels is cut to it.
void CNavalAI::TransferChildIds(SaveLoadSystem::State& s)
{
    using namespace navalaisave;
    const uint32_t dwCount = TransferCount(s, "( DWORD& )iChildsCount", m_dChildsID.size(), kMaxChildVessels);
    if (s.GetDirection() == State::Load)
        m_dChildsID.resize(dwCount);
    for (uint32_t i = 0; i < m_dChildsID.size(); ++i)
        s.TransferDword(Indexed("m_dChildsID[i]", i), &m_dChildsID[i]);
}

void CNavalAI::TransferRoute(SaveLoadSystem::State& s)
{
    using namespace navalaisave;
    const uint32_t dwCount =
        TransferCount(s, "( DWORD& )iWayPointsCount", m_dMainWayPoints.size(), kMaxSavedWayPoints);
    // Points below the new count are overwritten in place, so a value that is refused on load
    // keeps what that slot held before; added points start from their default values.
    if (s.GetDirection() == State::Load)
        m_dMainWayPoints.resize(dwCount);
    for (uint32_t i = 0; i < m_dMainWayPoints.size(); ++i) {
        WayPoint& w = m_dMainWayPoints[i];
        TransferFinite2(s, Indexed("m_dMainWayPoints[i].m_vPosition", i), w.m_vPosition);
        TransferFiniteFloat(s, Indexed("m_dMainWayPoints[i].m_fSpeed", i), w.m_fSpeed);
        s.TransferBool(Indexed("m_dMainWayPoints[i].m_bZigZag", i), &w.m_bZigZag);
        s.TransferBool(Indexed("m_dMainWayPoints[i].m_bHide", i), &w.m_bHide);
        s.TransferBool(Indexed("m_dMainWayPoints[i].m_bSmoking", i), &w.m_bSmoking);
        s.TransferBool(Indexed("m_dMainWayPoints[i].m_bDepthBomb", i), &w.m_bDepthBomb);
        s.TransferBool(Indexed("m_dMainWayPoints[i].m_bTorpeding", i), &w.m_bTorpeding);
        s.TransferBool(Indexed("m_dMainWayPoints[i].m_bLightGunAttacking", i), &w.m_bLightGunAttacking);
        s.TransferBool(Indexed("m_dMainWayPoints[i].m_bHeavyGunAttacking", i), &w.m_bHeavyGunAttacking);
        // Custom is the last formation accepted, since the bound is exclusive.
        TransferEnum(s, Indexed("m_dMainWayPoints[i].m_eFormationType", i), w.m_eFormationType,
                     static_cast<uint32_t>(FormationType::Custom) + 1);
        WayPointFormationParams& f = w.m_FormationParams;
        // The formation floats go through the DWORD map as raw bits, unlike m_fSpeed above.
        // Switching them to the ordinary float transfer would change how they are stored and break
        // the match with existing saves.
        TransferFloatBits(s, Indexed("m_dMainWayPoints[i].m_FormationParams.m_fFormationRelativeSize", i),
                          f.m_fFormationRelativeSize);
        TransferFloatBits(s, Indexed("m_dMainWayPoints[i].m_FormationParams.m_fFormationAngle", i),
                          f.m_fFormationAngle);
        TransferFloatBits(s, Indexed("m_dMainWayPoints[i].m_FormationParams.m_fFormationDistance", i),
                          f.m_fFormationDistance);
        // Despite its m_b prefix this member is a 32-bit integer, so it goes through the integer
        // transfer, which keeps the full value and not just true or false.
        TransferIntWord(s, Indexed("m_dMainWayPoints[i].m_FormationParams.m_bStayAtWayPoint", i),
                        f.m_bStayAtWayPoint);
    }
}

// A load restores into parts that already exist and creates none, so the AI must own its parts
// before TransferState runs. A null part is skipped in both directions. The raw pointers are only
// lent to the state; ownership stays with the members.
void CNavalAI::TransferOwnedParts(SaveLoadSystem::State& s)
{
    const bool bLoad = s.GetDirection() == SaveLoadSystem::State::Load;
    const auto part = [&s, bLoad](const char* pszKey, SaveLoadSystem::Saveable* pPart) {
        if (!pPart)
            return;
        if (bLoad)
            s.RestoreChild(pszKey, pPart);
        else
            s.StoreChild(pszKey, pPart);
    };
    part("m_pNavalCommonControl", m_pNavalCommonControl.get());
    part("m_pNavalGroupControl", m_pNavalGroupControl.get());
    part("m_pAttackControl", m_pAttackControl.get());
    part("m_pFilter", m_pFilter.get());
}

// One routine for both directions, so that a key cannot be spelled differently in saving and
// loading. The order around it is PrepareSave and then this for a save, this and then
// FinishLoading for a load. A null state or an unknown direction returns false before any member
// is touched.
bool CNavalAI::TransferState(SaveLoadSystem::State* pState)
{
    using namespace navalaisave;
    if (!pState)
        return false;
    State& s = *pState;
    if (s.GetDirection() != State::Save && s.GetDirection() != State::Load)
        return false;
    const bool bLoad = s.GetDirection() == State::Load;
    TransferEnum(s, "( DWORD& )m_eNavalAIBehavior", m_eNavalAIBehavior, BehaviorCount);
    TransferBehaviorParams(s, "m_tNavalAIBehaviorParams", m_tNavalAIBehaviorParams, true);
    // This key has a blank after the cast and the one for m_eNavalAIBehavior has none. Evening
    // them out would make one of them miss its saved value.
    TransferEnum(s, "( DWORD& ) m_eNavalAIBehaviorInMind", m_eNavalAIBehaviorInMind, BehaviorCount);
    TransferBehaviorParams(s, "m_tNavalAIBehaviorParamsInMind", m_tNavalAIBehaviorParamsInMind, false);
    TransferEnum(s, "( DWORD& )m_eAIBattleBehavior", m_eAIBattleBehavior, BattleReturnAttack + 1);
    AIBattleBehaviorParams& battle = m_tAIBattleBehaviorParams;
    s.TransferBool("m_tAIBattleBehaviorParams.m_bStartAttack", &battle.m_bStartAttack);
    TransferIntWord(s, "( DWORD& )( m_tAIBattleBehaviorParams.m_iCurrentAmmoCount )", battle.m_iCurrentAmmoCount);
    s.TransferDword("m_tAIBattleBehaviorParams.m_dwDefendedTargetID", &battle.m_dwDefendedTargetID);
    s.TransferDword("m_tAIBattleBehaviorParams.m_dwPriorTargetID", &battle.m_dwPriorTargetID);
    TransferFiniteFloat(s, "m_fEnemyFilterTimer", m_fEnemyFilterTimer);
    TransferFiniteFloat(s, "m_fBehaviorThinkTimer", m_fBehaviorThinkTimer);
    TransferFiniteFloat(s, "m_fSmokingTimer", m_fSmokingTimer);
    s.TransferBool("m_bStartSmoking", &m_bStartSmoking);
    s.TransferDword("m_dwLeaderID", &m_dwLeaderID);
    TransferEnum(s, "( DWORD& )m_eAIStatus", m_eAIStatus, StatusLeader + 1);
    TransferIntWord(s, "( DWORD& )m_eWayPointsMode", m_eWayPointsMode);
    TransferIntWord(s, "( DWORD& )m_iCurrentWayPoint", m_iCurrentWayPoint);
    TransferFiniteFloat(s, "m_fTorpedoLookTimer", m_fTorpedoLookTimer);
    TransferFiniteFloat(s, "m_fTorpedoFarLookTimer", m_fTorpedoFarLookTimer);
    // Goes through the float transfer although the name has the prefix of a flag; the key and the
    // kind of storage belong together and have to stay as they are.
    TransferFiniteFloat(s, "m_bTorpedoAvoiding", m_bTorpedoAvoiding);
    TransferFiniteFloat(s, "m_fNearestTorpedoDist", m_fNearestTorpedoDist);
    // The detection values sit behind getters and setters in m_detection, so they pass through
    // locals. Each local starts at the present value, so one that is refused on load is simply set
    // back unchanged further down.
    int32_t nAwaitedKind = m_detection.GetAwaitedKind();
    TransferEnum(s, "( DWORD& )m_eDetectionObjectType", nAwaitedKind, kObjectTypes);
    s.TransferBool("m_bEnabled", &m_bEnabled);
    s.TransferBool("m_bAutoTorpedoAvoidingMode", &m_bAutoTorpedoAvoidingMode);
    s.TransferBool("m_bWasLeader", &m_bWasLeader);
    s.TransferBool("m_bAIDead", &m_bAIDead);
    float fAlarmTimer = m_detection.GetAlarmTimer();
    TransferFiniteFloat(s, "m_fEnemyDetectTimeLast", fAlarmTimer);
    TransferFiniteFloat(s, "m_fAlarmMessageTime", m_fAlarmMessageTime);
    int32_t nDetections = m_detection.GetDetectionCount();
    TransferIntWord(s, "( DWORD& )m_iDetectedEnemyes", nDetections);
    int32_t nThreshold = m_detection.GetAlarmThreshold();
    TransferIntWord(s, "( DWORD& )m_iAlarmDetectionsCount", nThreshold);
    // Only a load writes the locals back; a save leaves m_detection untouched.
    if (bLoad) {
        m_detection.SetAwaitedKind(nAwaitedKind);
        m_detection.SetAlarmTimer(fAlarmTimer);
        m_detection.SetDetectionCount(nDetections);
        m_detection.SetAlarmThreshold(nThreshold);
    }
    TransferFiniteFloat(s, "m_fCriticalHP", m_fCriticalHP);
    s.TransferBool("m_bWasDamageAlarm", &m_bWasDamageAlarm);
    s.TransferBool("m_bControlLocked", &m_bControlLocked);
    s.TransferDword("m_dwLastDetectedObjectID", &m_dwLastDetectedObjectID);
    s.TransferDword("m_dwLastRecognizedObjectID", &m_dwLastRecognizedObjectID);
    s.TransferBool("m_bAirAttackingMode", &m_bAirAttackingMode);
    TransferEnum(s, "( DWORD& )m_eNavalSearchLightBehavior", m_eNavalSearchLightBehavior, SearchLightStandart + 1);
    TransferAttackTables(s);
    TransferEnemyList(s);
    TransferChildIds(s);
    TransferRoute(s);
    TransferOwnedParts(s);
    // True says that the state was usable and all members were offered to it. A single refused
    // word or a cut count does not turn the result into false.
    return true;
}

void CNavalAI::ResolveBehaviorTargets(NavalAIBehaviorParams& p)
{
    // Each target goes together with its own connection, so pointer and connection are renewed as
    // a pair and the two targets stay independent of each other.
    ConnectTarget(p.m_pTarget, p.m_cTargetConnection, FindWorldObjectById(p.m_dwTargetID));
    ConnectTarget(p.m_pSecondaryTarget, p.m_cSecondaryTargetConnection, FindWorldObjectById(p.m_dwSecondaryTargetID));
}

void CNavalAI::ResolveLists()
{
    // Entries whose object did not come back are dropped: a null enemy or
    // child would be read as a live one by the battle and group steps.
    for (EnemyEntry& entry : m_dAttackedEnemyes) {
        // The old connection belongs to the object held before the load, so it is cut before the
        // pointer is replaced.
        entry.connRelease.disconnect();
        entry.pObject.Reset(FindWorldObjectById(entry.m_dwEnemyObjectID));
    }
    std::erase_if(m_dAttackedEnemyes, [](const EnemyEntry& entry) { return entry.Get() == nullptr; });
    // Connecting waits until the empty entries are gone, because entry.Get() is dereferenced here
    // and must not be null. The lambda captures this and not the entry, so entries may later move
    // within the list, but the connection must not outlive this AI.
    for (EnemyEntry& entry : m_dAttackedEnemyes)
        entry.connRelease = entry.Get()->signalRelease.connect([this] { OnEnemyReleased(); });
    for (TorpedoEntry& entry : m_dTorpedoes) {
        entry.connRelease.disconnect();
        // The cast also yields null when the id now leads to an object that is no torpedo, and the
        // entry is then dropped by the erase below.
        entry.pTorpedo.Reset(dynamic_cast<CTorpedo*>(FindWorldObjectById(entry.dwId)));
    }
    std::erase_if(m_dTorpedoes, [](const TorpedoEntry& entry) { return entry.pTorpedo.Get() == nullptr; });
    for (TorpedoEntry& entry : m_dTorpedoes)
        entry.connRelease = static_cast<CAbstractInteractiveObject*>(entry.pTorpedo.Get())
                                ->signalRelease.connect([this] { OnTorpedoReleased(); });
}

// A link counts only if both ends saved it. Leader 7 with child ids 12 and 15 accepts child 12 if
// that child names 7 as its leader; a child 20 naming 7 is refused, as is 15 if it names another
// leader. Status and ids are read from both AIs, so both must have been through TransferState
// before either one resolves its links.
bool CNavalAI::IsSavedGroupLink(const CNavalAI& leader, const CNavalAI& child)
{
    // An AI cannot lead itself, and both vessels must be present because their ids and IsDead are
    // read below.
    if (&leader == &child || !leader.m_pNavalObject || !child.m_pNavalObject)
        return false;
    const uint32_t dwLeader = GetWorldObjectId(leader.m_pNavalObject);
    const uint32_t dwChild = GetWorldObjectId(child.m_pNavalObject);
    const auto& ids = leader.m_dChildsID;
    return dwLeader != 0 && dwChild != 0 && leader.m_eAIStatus == StatusLeader && child.m_eAIStatus == StatusChild &&
           child.m_dwLeaderID == dwLeader && std::find(ids.begin(), ids.end(), dwChild) != ids.end() &&
           !leader.m_bAIDead && !child.m_bAIDead && !leader.m_pNavalObject->IsDead() &&
           !child.m_pNavalObject->IsDead();
}

void CNavalAI::ResolveGroupLinks()
{
    CNavalAI* pLeader = navalaisave::AIOfVessel(FindWorldObjectById(m_dwLeaderID));
    // Leader and child run the same test from their own ends, so a link refused by one is not kept
    // by the other. A refused leader becomes null and leaves no earlier pointer behind.
    m_pLeader = pLeader && IsSavedGroupLink(*pLeader, *this) ? pLeader : nullptr;
    if (!m_dChildsID.empty()) {
        m_dChilds.clear();
        for (uint32_t dwId : m_dChildsID) {
            CNavalAI* pChild = navalaisave::AIOfVessel(FindWorldObjectById(dwId));
            // The last condition keeps a repeated id from adding a child twice: valid ids 12, 12,
            // 15 give two children.
            if (pChild && IsSavedGroupLink(*this, *pChild) &&
                std::find(m_dChilds.begin(), m_dChilds.end(), pChild) == m_dChilds.end())
                m_dChilds.push_back(pChild);
        }
    }
    // A child whose leader did not come back sails on its own.
    if (m_eAIStatus == StatusChild && !m_pLeader)
        m_eAIStatus = StatusCommon;
}

// Runs once the world objects can be found by id and the other naval AIs have loaded their state,
// since the group links read the leader's and children's saved ids and status.
void CNavalAI::FinishLoading()
{
    // With no vessel, or a dead one, nothing is resolved, and no new release connections are made
    // on its behalf.
    if (!m_pNavalObject || m_pNavalObject->IsDead())
        return;
    ResolveBehaviorTargets(m_tNavalAIBehaviorParams);
    ResolveBehaviorTargets(m_tNavalAIBehaviorParamsInMind);
    AIBattleBehaviorParams& battle = m_tAIBattleBehaviorParams;
    battle.m_pPriorTarget.Reset(FindWorldObjectById(battle.m_dwPriorTargetID));
    ConnectTarget(battle.m_pDefendedTarget, battle.m_cDefendedConnection, FindWorldObjectById(battle.m_dwDefendedTargetID));
    // Entries of this fixed table stay in place even if the lookup gives null, unlike those of the
    // list in ResolveLists, which are erased.
    for (EnemyEntry& entry : m_tNavalAIBehaviorParams.m_dAttackedEnemyes)
        entry.pObject.Reset(FindWorldObjectById(entry.m_dwEnemyObjectID));
    ResolveGroupLinks();
    ResolveLists();
    m_pLastRecognizedObject.Reset(FindWorldObjectById(m_dwLastRecognizedObjectID));
    m_detection.SetLastDetected(FindWorldObjectById(m_dwLastDetectedObjectID));
    // The owned parts resolve last, when this AI's targets, group links and lists are already
    // objects again.
    if (m_pNavalCommonControl)
        m_pNavalCommonControl->ResolveAfterLoad();
    if (m_pNavalGroupControl)
        m_pNavalGroupControl->ResolveAfterLoad();
    if (m_pAttackControl)
        m_pAttackControl->ResolveAfterLoad();
    if (m_pFilter)
        m_pFilter->ResolveAfterLoad();
}

} // namespace NAI
