// What the AI, the HUD, the statistics and the network ask of a vessel
// beyond its components: the detection settings of its AI's filter, sight
// tests, the flood percentage, the crew's casualties and the info bar.
#include "naval/CNavalObject.h"

#include "config/FrameValues.h"
#include "config/MissionNavalStats.h"
#include "core/Logger.h"
#include "naval/NavalServices.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace navalsight {

constexpr const char* kSightLog = "OBJECTS\\NAVAL\\NavalObject";

// Pure green, red and blue by relation (friend, enemy, neutral).
constexpr uint32_t kRelationColours[] = {0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu};

// The AI's detection filter; null without an AI or a filter.
INavalTargetFilter* FilterOf(const INavalAI* pAI) noexcept
{
    return pAI ? pAI->GetFilter() : nullptr;
}

bool IsTableType(int32_t nObjectType) noexcept
{
    // Valid types run from 0 to kObjectTypes - 1; the filter's tables are indexed by them.
    return nObjectType >= 0 && nObjectType < INavalTargetFilter::kObjectTypes;
}

// A distance from a script or the AI: finite, else refused (logged).
bool IsUsableDistance(float fDistance, const char* pszWhat)
{
    // Refuses NaN and both infinities; zero and negative distances pass.
    if (std::isfinite(fDistance))
        return true;
    Logger::Instance().Log(Logger::Warning, kSightLog, __LINE__, "%s %f refused", pszWhat,
                           static_cast<double>(fDistance));
    return false;
}

bool IsUsableType(int32_t nObjectType, const char* pszWhat)
{
    if (IsTableType(nObjectType))
        return true;
    Logger::Instance().Log(Logger::Warning, kSightLog, __LINE__, "%s for object type %d refused: types are 0..%d",
                           pszWhat, nObjectType, INavalTargetFilter::kObjectTypes - 1);
    return false;
}

} // namespace navalsight

// Translates a naval type into the object type that indexes the filter's tables. Types without a
// case, NAVAL_TYPE_ALL among them unless it shares a value with one listed, give 0, which
// SetRecognizingParams takes to mean the whole table. The 9 for a cutter equals kTorpedoBoatType
// in the flooding code, so the two must change together.
int32_t CNavalObject::ObjectTypeOfNavalType(int32_t nNavalType) noexcept
{
    switch (nNavalType) {
    case NAVAL_TYPE_CRUISER:
        return 3;
    case NAVAL_TYPE_DESTROYER:
        return 4;
    case NAVAL_TYPE_TRAWLER:
        return 8;
    case NAVAL_TYPE_CUTTER:
        return 9;
    case NAVAL_TYPE_TRANSPORT:
        return 7;
    case NAVAL_TYPE_SUBMARINE:
        return 14;
    default:
        return 0;
    }
}

// ---- detection settings ------------------------------------------------------

void CNavalObject::SetRecognizingParams(float fFirst, float fSecond, int32_t nNavalType)
{
    INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get());
    if (!pFilter)
        return;
    const int32_t nType = ObjectTypeOfNavalType(nNavalType);
    if (nType != 0) {
        pFilter->SetRecognizingParams(nType, fFirst, fSecond);
        return;
    }
    // Type 0 spreads the pair over the whole table, entry 0 included.
    for (int32_t i = 0; i < INavalTargetFilter::kObjectTypes; ++i)
        pFilter->SetRecognizingParams(i, fFirst, fSecond);
}

// Unlike SetRecognizingParams, this hands type 0 to the filter as it is, without a loop over the
// table.
void CNavalObject::SetDetailLookingParams(const LookingParams& params, int32_t nNavalType)
{
    if (INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get()))
        pFilter->SetLookingParams(ObjectTypeOfNavalType(nNavalType), params);
}

void CNavalObject::SetLookingParams(float p1, float p2, float p3, float p4, int32_t nNavalType)
{
    // The last two values each fill a pair and the third and fourth slots stay zero: 100, 200, 1,
    // 0 becomes {100, 200, 0, 0, 1, 1, 0, 0}.
    SetDetailLookingParams(LookingParams{p1, p2, 0.0f, 0.0f, p3, p3, p4, p4}, nNavalType);
}

void CNavalObject::SetNonVisibleNaval(uint32_t dwObjectId)
{
    if (INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get()))
        pFilter->SetNonVisibleNaval(dwObjectId);
}

void CNavalObject::UnsetNonVisibleNaval(uint32_t dwObjectId)
{
    if (INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get()))
        pFilter->UnsetNonVisibleNaval(dwObjectId);
}

bool CNavalObject::IsTypeEnemyObjectVisible(int32_t nObjectType) const
{
    const INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get());
    // Without an AI or a filter nothing counts as visible.
    return pFilter && pFilter->IsTypeEnemyObjectVisible(nObjectType);
}

float CNavalObject::GetRecognizingProc() const
{
    const INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get());
    return pFilter ? pFilter->GetRecognizingProc() : 0.0f;
}

bool CNavalObject::IsCamicadze() const
{
    // The answer rests on the AI reporting itself unarmed; a vessel without an AI is never one.
    return m_pNavalAI && m_pNavalAI->IsUnarmed();
}

// Returns false only when an argument is refused. The distance is tested first, so if both are bad
// only the distance is logged.
bool CNavalObject::SetLookDistance(float fDistance, int32_t nObjectType)
{
    if (!navalsight::IsUsableDistance(fDistance, "Look distance") ||
        !navalsight::IsUsableType(nObjectType, "Look distance"))
        return false;
    // With a filter the distance applies to one object type and fills both distance slots, so
    // GetAttackDistance reads it back from the second. Without a filter the base class takes it
    // and the type has no effect.
    if (INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get()))
        pFilter->SetLookingParams(nObjectType,
                                  LookingParams{fDistance, fDistance, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f});
    else
        CAbstractInteractiveObject::SetLookDistance(fDistance);
    return true;
}

void CNavalObject::SetNightLookDistance(float fDistance, int32_t nObjectType)
{
    // The filter keeps one entry per object type: a type past the table
    // would write outside it.
    if (!navalsight::IsUsableDistance(fDistance, "Night look distance") ||
        !navalsight::IsUsableType(nObjectType, "Night look distance"))
        return;
    INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get());
    if (!pFilter)
        return;
    // Type 0 stands for the whole table here, so no distance can be set for entry 0 alone.
    if (nObjectType != 0) {
        pFilter->SetNightLookDistance(nObjectType, fDistance);
        return;
    }
    for (int32_t i = 0; i < INavalTargetFilter::kObjectTypes; ++i)
        pFilter->SetNightLookDistance(i, fDistance);
}

// Without a filter this is the plain look distance of the base class, whatever type is asked for.
float CNavalObject::GetAttackDistance(int32_t nNavalType) const
{
    const INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get());
    if (!pFilter)
        return GetLookDistance();
    if (nNavalType == NAVAL_TYPE_ALL) {
        const float fDistance = pFilter->GetDetectionDistance();
        // With the radar off, the distance is cut to kRadarlessDetection at most; a shorter one
        // stays as it is.
        return IsRadarEnabled() ? fDistance : std::min(fDistance, kRadarlessDetection);
    }
    // Index 1 is the second looking parameter, the p2 of SetLookingParams.
    return pFilter->GetLookingParams(ObjectTypeOfNavalType(nNavalType))[1];
}

// ---- sight ---------------------------------------------------------------------

bool CNavalObject::IsVisibleToMySide(const CAbstractInteractiveObject* pOther) const
{
    // Tested before pOther is looked at: in a network game even a null or dead object yields true,
    // so a caller must not take true as proof of a live object.
    if (WorldServices::Get().IsNetworkGame())
        return true;
    if (!pOther || pOther->IsDead())
        return false;
    const INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get());
    return pFilter ? pFilter->IsVisibleToMySide(*pOther) : CAbstractInteractiveObject::IsVisibleToMySide(pOther);
}

bool CNavalObject::IsObjectVisible(const CAbstractInteractiveObject* pOther) const
{
    // Same order of tests as in IsVisibleToMySide, with the same answer for null in a network
    // game. SetLastAttacker relies on this function to accept a null pointer.
    if (WorldServices::Get().IsNetworkGame())
        return true;
    if (!pOther || pOther->IsDead())
        return false;
    const INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get());
    return pFilter ? pFilter->IsObjectVisible(*pOther) : CAbstractInteractiveObject::IsObjectVisible(pOther);
}

bool CNavalObject::HasHostileTarget() const
{
    const INavalTargetFilter* pFilter = navalsight::FilterOf(m_pNavalAI.get());
    return pFilter && pFilter->HasHostileTarget();
}

bool CNavalObject::IsSearchLighted() const
{
    return m_fAccumulatedLightingTime > kSearchLightedTime;
}

// ---- hull, crew and statistics ---------------------------------------------------

float CNavalObject::GetFloodPercent() const
{
    // The guard avoids dividing by a mass near zero. Water of 200 in a hull of 1000 gives 20; the
    // result passes 100 when the water outweighs the hull.
    return initial_mass < 0.001f ? 0.0f : m_massOffset / initial_mass * 100.0f;
}

void CNavalObject::NotifyCrew()
{
    // The cast gives null both for a missing crew manager and for one without crew duties; either
    // way nobody is notified.
    if (auto* pCrew = dynamic_cast<INavalCrewDuties*>(m_pCrewManager))
        pCrew->OnCrewEvent(16, CurrentFrame().fGameTime);
}

// Counts each worsening of a member's state once. A repeated wound, or a wound after death,
// changes nothing, while a wounded member who is then killed appears in both counts. This needs
// kKilled to be greater than kWounded.
void CNavalObject::CountCasualty(NavalCrewMember& member, bool bKilled)
{
    const uint32_t dwState = bKilled ? NavalCrewMember::kKilled : NavalCrewMember::kWounded;
    if (member.dwCasualtyState >= dwState)
        return;
    // Recorded even without mission statistics, so the member's state does not depend on them.
    member.dwCasualtyState = dwState;
    if (!m_pMissionStats)
        return;
    const uint32_t dwPost = member.fPost < 0.05f ? 0 : 1;
    // The condition picks the array by reference, so the increment lands in the statistics
    // themselves, in slot 0 for a post below 0.05 and in slot 1 otherwise.
    ++(bKilled ? m_pMissionStats->killedByPost : m_pMissionStats->woundedByPost)[dwPost];
    UpdateMissionStats();
}

void CNavalObject::UpdateMissionStats()
{
    if (!m_pMissionStats)
        return;
    // The hull is taken with or without a crew: a crewless vessel would
    // otherwise end its mission at 0 % whatever its state.
    if (m_pCrewManager)
        m_pMissionStats->survivedCrew = GetCrewSurvivors();
    // GetDamage() is the share of hit points left, so 0.756 is stored as 76. The finite test is
    // needed because rounding a NaN or an infinity to an integer has no defined result.
    const float fHull = GetDamage() * 100.0f;
    m_pMissionStats->hitPointPrc = std::isfinite(fHull) ? static_cast<int>(std::lround(fHull)) : 0;
}

// ---- the info bar, relations, attackers and saves ---------------------------------

RefPtr<RefClass<0>> CNavalObject::GetInfoBar() const
{
    return NavalServices::Get().GetInfoBar(*this);
}

void CNavalObject::SetRelation(int32_t nRelation)
{
    // A relation outside the colour table, such as 3, leaves the bar's colour alone but still
    // reaches the base class.
    if (nRelation >= 0 && nRelation < static_cast<int32_t>(std::size(navalsight::kRelationColours)))
        NavalServices::Get().SetInfoBarColour(*this, navalsight::kRelationColours[nRelation]);
    CAbstractInteractiveObject::SetRelation(nRelation);
}

void CNavalObject::SetLastAttacker(CAbstract3DObject* pObject)
{
    if (pObject) {
        // The signal marks the first visible attacker only, so the former one must be read before
        // the base class call at the end replaces it. Later attackers only renew the attack time;
        // a null object does neither.
        if (!GetLastAttacker() && IsObjectVisible(dynamic_cast<const CAbstractInteractiveObject*>(pObject)))
            signalEnemyAttack.emit();
        m_fLastAttackTime = CurrentFrame().fGameTime;
    }
    CAbstractInteractiveObject::SetLastAttacker(pObject);
}

// TransferState calls this before it transfers anything. The AI prepares itself even if the base
// class fails, but the result is the base class's alone.
bool CNavalObject::PrepareSave()
{
    const bool bPrepared = CAbstractInteractiveObject::PrepareSave();
    if (m_pNavalAI)
        m_pNavalAI->PrepareSave();
    return bPrepared;
}
