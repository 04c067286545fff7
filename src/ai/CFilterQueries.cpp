// The questions others ask of a filter: what the owner sees, what its side
// knows, and the owner's place among the aggressors of what it sees.
#include "ai/CFilter.h"

#include "world/CAbstractInteractiveObject.h"

#include <algorithm>

namespace NAI {

namespace {

bool IsShipTypeId(const char* pTypeId)
{
    return pTypeId == WorldTypeIds::kNaval || pTypeId == WorldTypeIds::kSubmarine;
}

// Kinds without a case, 0 among them, map to the naval type, so GetNearestObject with kind 0
// searches ships and not all objects.
const char* TypeIdOfKind(int32_t nKind)
{
    switch (nKind) {
    case kKindAirPlane: return WorldTypeIds::kAirPlane;
    case kKindTorpedo: return WorldTypeIds::kTorpedo;
    case kKindIslandBase: return WorldTypeIds::kBase;
    default: return WorldTypeIds::kNaval;
    }
}

} // namespace

// Answers from the owner's own senses alone. An object in the includes counts as visible before
// any list is looked at; otherwise the first record holding it decides, and any status other than
// Visible means no.
bool CFilter::IsVisible(const CAbstractInteractiveObject* pObject) const
{
    if (!pObject)
        return false;
    if (IsInVisibilityIncludes(pObject))
        return true;
    const char* pTypeId = pObject->GetTypeId();
    ListKind eKind = kNavals;
    if (pTypeId == WorldTypeIds::kAirPlane)
        eKind = kAirPlanes;
    else if (pTypeId == WorldTypeIds::kTorpedo)
        eKind = kTorpedoes;
    else if (pTypeId == WorldTypeIds::kBase)
        eKind = kBases;
    else if (!IsShipTypeId(pTypeId))
        return false;
    const SFilterObject* pList = ListOf(eKind);
    for (uint32_t i = 0; i < m_dwCounts[eKind]; ++i)
        if (pList[i].Get() == pObject)
            return pList[i].Status() == Visible;
    return false;
}

// An owner that can communicate answers with its side's knowledge, one that cannot falls back to
// its own lists. In that fallback bStrict has no effect.
bool CFilter::IsObjectVisible(const CAbstractInteractiveObject* pObject, bool bStrict) const
{
    if (!pObject)
        return false;
    if (!m_pOwner || !m_pOwner->CanCommunicate())
        return IsVisible(pObject);
    const int32_t nLevel = pObject->GetSideVisibility(m_pOwner->GetRelation());
    // A level of 1 passes the loose test and fails the strict one; a level of 2 passes both.
    return bStrict ? nLevel == 2 : nLevel > 0;
}

bool CFilter::IsInVisibilityIncludes(const CAbstractInteractiveObject* pObject) const
{
    // Unused slots hold null, so without the first test a null pointer would be found among them.
    return pObject && std::any_of(m_dVisibilityIncludes.begin(), m_dVisibilityIncludes.end(),
                                  [pObject](const SFilterObject& r) { return r.Get() == pObject; });
}

bool CFilter::IsAnyNavalVisibleOfSide(int32_t nSide) const
{
    for (uint32_t i = 0; i < m_dwCounts[kNavals]; ++i) {
        // The pointer is tested although the slot lies below the count, since a listed object can
        // go away between two rebuilds.
        const CAbstractInteractiveObject* pObject = m_dNavals[i].Get();
        if (pObject && m_dNavals[i].Status() == Visible && pObject->GetRelation() == nSide)
            return true;
    }
    return false;
}

// Asks the owner's own records only, never the side's common knowledge. Kind 0 searches the naval
// list and accepts each ship kind there; a specific ship kind searches the same list but must also
// match KindOf.
bool CFilter::IsTypeEnemyObjectVisible(int32_t nKind) const
{
    if (!m_pOwner)
        return false;
    ListKind eKind = kNavals;
    if (nKind == kKindAirPlane)
        eKind = kAirPlanes;
    else if (nKind == kKindTorpedo)
        eKind = kTorpedoes;
    else if (nKind == kKindIslandBase)
        eKind = kBases;
    const SFilterObject* pList = ListOf(eKind);
    for (uint32_t i = 0; i < m_dwCounts[eKind]; ++i) {
        const CAbstractInteractiveObject* pObject = pList[i].Get();
        if (pObject && pList[i].Status() == Visible && (nKind == 0 || KindOf(*pObject) == nKind) &&
            AreEnemies(m_pOwner, pObject))
            return true;
    }
    // Includes are not tested for a status: being in that array already counts as being seen, as
    // in IsVisible.
    for (const SFilterObject& r : m_dVisibilityIncludes) {
        const CAbstractInteractiveObject* pObject = r.Get();
        if (pObject && KindOf(*pObject) == nKind && AreEnemies(m_pOwner, pObject))
            return true;
    }
    return false;
}

bool CFilter::MatchesRelation(const CAbstractInteractiveObject* pObject, int32_t nRelation) const
{
    if (!pObject)
        return false;
    // Relation 3 accepts any object and needs no owner, while 0 fails without one. A number
    // outside 0 to 3 matches nothing.
    switch (nRelation) {
    case 3: return true;
    case 2: return pObject->GetRelation() == RELATION_NEUTRAL;
    case 0: return m_pOwner && pObject->GetRelation() == m_pOwner->GetRelation();
    case 1: return AreEnemies(m_pOwner, pObject);
    default: return false;
    }
}

// Fills ppOut with at most dwCapacity pointers and returns how many were written; entries beyond
// that are left untouched. Ships, torpedoes and bases come from the side's knowledge if the owner
// can communicate. In the remaining cases the includes are taken first and the visible records of
// the owner's lists after them, so with a small capacity the includes win.
uint32_t CFilter::GetVisibleObjects(const char* pTypeId, int32_t nRelation, CAbstractInteractiveObject** ppOut,
                                    uint32_t dwCapacity)
{
    if (!ppOut || dwCapacity == 0 || !m_pOwner)
        return 0;
    uint32_t n = 0;
    // Aircraft and a null type id are not common knowledge here, so they are answered from the
    // owner's own senses even when it can communicate.
    const bool bCommon = pTypeId == WorldTypeIds::kNaval || pTypeId == WorldTypeIds::kTorpedo ||
                         pTypeId == WorldTypeIds::kBase;
    if (bCommon && m_pOwner->CanCommunicate()) {
        // What the whole side knows.
        m_found.clear();
        // The limit of 200 applies before the filter below, so the owner, dead objects and wrong
        // relations use up places in it and the result can be shorter than the matches that exist.
        CollectObjectsByRelation(m_pOwner->GetRelation(), m_found, kKnownObjectsLimit, pTypeId);
        for (CAbstractInteractiveObject* pObject : m_found) {
            if (n >= dwCapacity)
                break;
            if (pObject != m_pOwner && !pObject->IsDead() && MatchesRelation(pObject, nRelation))
                ppOut[n++] = pObject;
        }
        m_found.clear();
        return n;
    }
    for (const SFilterObject& r : m_dVisibilityIncludes) {
        CAbstractInteractiveObject* pObject = r.Get();
        if (n >= dwCapacity)
            return n;
        if (!pObject || !IsWorldObjectAlive(pObject))
            continue;
        // Submarines are compared as ships, so a question for the naval type also returns included
        // submarines.
        const char* pOwn = pObject->GetTypeId() == WorldTypeIds::kSubmarine ? WorldTypeIds::kNaval
                                                                             : pObject->GetTypeId();
        if (pOwn == pTypeId && MatchesRelation(pObject, nRelation))
            ppOut[n++] = pObject;
    }
    // n is captured by reference, so each call appends after the previous one and all four share
    // the one capacity: with room for 10 and 8 ships taken, two places are left for aircraft.
    const auto take = [&](ListKind eKind) {
        const SFilterObject* pList = ListOf(eKind);
        for (uint32_t i = 0; i < m_dwCounts[eKind] && n < dwCapacity; ++i) {
            CAbstractInteractiveObject* pObject = pList[i].Get();
            if (pObject && pList[i].Status() == Visible && MatchesRelation(pObject, nRelation))
                ppOut[n++] = pObject;
        }
    };
    // A null type id passes each of these four tests and so gathers from all lists. Either ship id
    // takes the whole naval list, since surface ships and submarines are kept together.
    if (!pTypeId || IsShipTypeId(pTypeId))
        take(kNavals);
    if (!pTypeId || pTypeId == WorldTypeIds::kAirPlane)
        take(kAirPlanes);
    if (!pTypeId || pTypeId == WorldTypeIds::kTorpedo)
        take(kTorpedoes);
    if (!pTypeId || pTypeId == WorldTypeIds::kBase)
        take(kBases);
    return n;
}

// Searches what the side knows and not the owner's lists, whether or not the owner can
// communicate. Returns null if nothing matches.
CAbstractInteractiveObject* CFilter::GetNearestObject(int32_t nRelation, int32_t nKind)
{
    if (!m_pOwner)
        return nullptr;
    m_found.clear();
    CollectObjectsByRelation(m_pOwner->GetRelation(), m_found, kKnownObjectsLimit, TypeIdOfKind(nKind));
    const float3 p = m_pOwner->GetPosition();
    // Distances stay squared to save the root, so this start value of 1e10 means a reach of 100000
    // units; an object at that distance or beyond is not returned. Of two equally near objects the
    // first one found stays.
    float fBest = 1e10f;
    CAbstractInteractiveObject* pBest = nullptr;
    for (CAbstractInteractiveObject* pObject : m_found) {
        // The type id search cannot tell ship kinds apart, so a specific kind is checked again
        // here.
        if (pObject == m_pOwner || pObject->IsDead() || (nKind != 0 && KindOf(*pObject) != nKind) ||
            !MatchesRelation(pObject, nRelation))
            continue;
        const float fDistance = LengthSq(pObject->GetPosition() - p);
        if (fDistance < fBest) {
            fBest = fDistance;
            pBest = pObject;
        }
    }
    m_found.clear();
    return pBest;
}

// Counts ships only, out of at most 200 that the side knows, leaving out the owner and the dead.
uint32_t CFilter::GetAIObjectCount(int32_t nRelation)
{
    if (!m_pOwner)
        return 0;
    m_found.clear();
    CollectObjectsByRelation(m_pOwner->GetRelation(), m_found, kKnownObjectsLimit, WorldTypeIds::kNaval);
    const auto n = std::count_if(m_found.begin(), m_found.end(), [&](const CAbstractInteractiveObject* pObject) {
        return pObject != m_pOwner && !pObject->IsDead() && MatchesRelation(pObject, nRelation);
    });
    m_found.clear();
    return static_cast<uint32_t>(n);
}

// Enters the owner again as aggressor with each ship and torpedo it has noticed. The flag is true
// for a visible object and false for one with a lesser status; unseen records are passed over.
void CFilter::RestoreAggressors()
{
    if (!m_pOwner)
        return;
    for (ListKind eKind : {kNavals, kTorpedoes}) {
        const SFilterObject* pList = ListOf(eKind);
        for (uint32_t i = 0; i < m_dwCounts[eKind]; ++i)
            if (CAbstractInteractiveObject* pObject = pList[i].Get(); pObject && pList[i].Status() != Unseen)
                pObject->SetAggressor(m_pOwner, pList[i].Status() == Visible);
    }
}

// Takes the owner back from everything noticed, whatever the status beyond Unseen. Bases are
// walked here too, aircraft and includes are not. The lists themselves stay as they are, so
// RestoreAggressors can enter the ships and torpedoes again from the same records.
void CFilter::RemoveOwnerFromAggressors()
{
    if (!m_pOwner)
        return;
    for (ListKind eKind : {kNavals, kTorpedoes, kBases}) {
        const SFilterObject* pList = ListOf(eKind);
        for (uint32_t i = 0; i < m_dwCounts[eKind]; ++i)
            if (CAbstractInteractiveObject* pObject = pList[i].Get(); pObject && pList[i].Status() != Unseen)
                pObject->RemoveAggressor(m_pOwner);
    }
}

} // namespace NAI
