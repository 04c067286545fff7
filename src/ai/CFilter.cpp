/*
 * Gathers the objects around an owner into fixed-size lists by kind and keeps the settings they
 * are judged by. Update drives it with two timers: the slow one refills the lists through
 * RebuildList and AddObject, the fast one runs the sight passes over them. Status survives a
 * refill by being set aside and matched by address, while recognised and excluded objects are
 * remembered outside the lists. The searches share the m_found scratch, so nothing called while it
 * is walked may start another search on the same filter.
 */
#include "ai/CFilter.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

const SDetectParams kDefaultRow{};

// The kinds whose table rows differ from the default.
SDetectParams AirPlaneRow()
{
    SDetectParams row;
    row.m_fMinDetectDistance = 8000.0f;
    row.m_fMaxDetectDistance = 8000.0f;
    return row;
}

SDetectParams TorpedoRow()
{
    SDetectParams row;
    row.m_fMinDetectDistance = 400.0f;
    row.m_fMaxDetectDistance = 450.0f;
    row.m_fPDetectRminVmin = 0.1f;
    row.m_fPDetectRminVmax = 0.1f;
    row.m_fPDetectRmaxVmin = 0.01f;
    row.m_fPDetectRmaxVmax = 0.01f;
    return row;
}

bool IsKind(int32_t nKind) { return nKind >= 0 && nKind < kObjectKinds; }

} // namespace

CFilter::CFilter(CAbstractInteractiveObject* pOwner) : m_pOwner(pOwner)
{
    // The fill writes every row, so it has to come before the two special rows.
    m_dDetectParamsTable.fill(kDefaultRow);
    m_dDetectParamsTable[kKindAirPlane] = AirPlaneRow();
    m_dDetectParamsTable[kKindTorpedo] = TorpedoRow();
    m_fNightLookDistance.fill(10000.0f);
    m_found.reserve(kKnownObjectsLimit);
}

CFilter::~CFilter()
{
    for (uint32_t k = 0; k < kListCount; ++k) {
        SFilterObject* pList = ListOf(static_cast<ListKind>(k));
        for (uint32_t i = 0; i < CapacityOf(static_cast<ListKind>(k)); ++i)
            pList[i].Clear();
    }
}

SFilterObject* CFilter::ListOf(ListKind eKind) noexcept
{
    // Dropping const is sound here because this overload only runs on a non-const filter; the
    // choice of array stays in one place.
    return const_cast<SFilterObject*>(static_cast<const CFilter*>(this)->ListOf(eKind));
}

const SFilterObject* CFilter::ListOf(ListKind eKind) const noexcept
{
    switch (eKind) {
    case kNavals: return m_dNavals.data();
    case kAirPlanes: return m_dAirPlanes.data();
    case kTorpedoes: return m_dTorpedoes.data();
    default: return m_dBases.data();
    }
}

uint32_t CFilter::CapacityOf(ListKind eKind) noexcept
{
    switch (eKind) {
    case kNavals: return kMaxNavals;
    case kAirPlanes: return kMaxAirPlanes;
    case kTorpedoes: return kMaxTorpedoes;
    default: return kMaxBases;
    }
}

void CFilter::Update(float fStep)
{
    // Written as a negated comparison so that NaN becomes 0 as well as negative steps; a NaN added
    // to the timers would stay there and no pass would run again.
    if (!(fStep > 0.0f))
        fStep = 0.0f;
    // A frame of 0.5 counts as 0.2, so after long frames the passes come later than real time
    // would have them.
    fStep = std::min(fStep, kMaxStep);
    m_fFastTimer += fStep;
    m_fSlowTimer += fStep;
    // The lists are rebuilt before the fast passes, so when both fall due in one step the passes
    // judge the fresh lists. Both timers start at their full period and the test is strict, so the
    // first step above zero triggers both.
    if (m_fSlowTimer > m_fSlowPeriod) {
        for (uint32_t k = 0; k < kListCount; ++k)
            RebuildList(static_cast<ListKind>(k));
        m_fSlowTimer = 0.0f;
    }
    if (m_fFastTimer > m_fFastPeriod) {
        UpdateVisibility();
        ResetRecognition();
        UpdateSightLoss();
        m_fFastTimer = 0.0f;
    }
}

void CFilter::RebuildList(ListKind eKind)
{
    if (!m_pOwner)
        return;
    // What the list knew, by address: a refound object keeps its status.
    SFilterObject* pList = ListOf(eKind);
    // Taken before the count is reset and the slots are overwritten below. Unseen records are left
    // out, since an object without a kept entry gets Unseen anyway. m_kept has room for 50, as
    // many as the longest list.
    const uint32_t dwOld = m_dwCounts[eKind];
    uint32_t dwKept = 0;
    for (uint32_t i = 0; i < dwOld; ++i)
        if (pList[i].Status() != Unseen)
            m_kept[dwKept++] = {pList[i].Get(), pList[i].Status(), pList[i].m_fRecognizeProc};
    if (eKind == kTorpedoes)
        std::erase_if(m_dTorpedoNotices, [](const TorpedoNotice& n) { return !n.pTorpedo; });

    // The records are refilled in place, so an object that keeps its slot
    // keeps its release connection too.
    m_dwCounts[eKind] = 0;
    const char* pTypeId = eKind == kNavals      ? WorldTypeIds::kNaval
                          : eKind == kAirPlanes ? WorldTypeIds::kAirPlane
                          : eKind == kTorpedoes ? WorldTypeIds::kTorpedo
                                                : WorldTypeIds::kBase;
    // Ships are searched in a wider box: a look distance of 5000 and a base radius of 100 give
    // 10100 to each side of the owner, against 5000 for the other lists.
    float fHalf = m_fMaxLookDistance;
    if (eKind == kNavals)
        fHalf = 2.0f * m_fMaxLookDistance + m_pOwner->GetBaseRadius();
    const float3 p = m_pOwner->GetPosition();
    const float3 h{fHalf, fHalf, fHalf};
    m_found.clear();
    // One more than a list holds: the owner may be among those found.
    CollectObjectsInBox(pTypeId, p - h, p + h, m_found, kMaxNavals + 1);
    for (CAbstractInteractiveObject* pObject : m_found) {
        if (pObject == m_pOwner || pObject->IsDead())
            continue;
        const KeptStatus* pKept = nullptr;
        for (uint32_t i = 0; i < dwKept; ++i)
            if (m_kept[i].pObject == pObject)
                pKept = &m_kept[i];
        // A success means AddObject has already raised the count, which is why the new record is
        // found at count - 1 below.
        if (!AddObject(pObject, pKept ? pKept->eStatus : Unseen))
            continue;
        // A ship kept in sight keeps its way towards recognition, wherever
        // the search put it in the list this time.
        if (pKept && pKept->eStatus == Visible)
            pList[m_dwCounts[eKind] - 1].m_fRecognizeProc = pKept->fRecognizeProc;
    }
    // Clears only the slots the refill did not reach: with 12 records before and 9 now, slots 9 to
    // 11. When the list grew or kept its length the loop does not run.
    for (uint32_t i = m_dwCounts[eKind]; i < std::max(dwOld, m_dwCounts[eKind]); ++i)
        pList[i].Clear();
    m_found.clear();
}

// Sorts by comparing type id pointers, not their text, so an object matches only if it returns the
// shared WorldTypeIds constant. Submarines share the naval list. Objects of other types and those
// beyond the list's capacity are refused and leave the counts unchanged.
bool CFilter::AddObject(CAbstractInteractiveObject* pObject, VisibilityStatus eStatus)
{
    if (!pObject || pObject == m_pOwner)
        return false;
    const char* pTypeId = pObject->GetTypeId();
    ListKind eKind;
    if (pTypeId == WorldTypeIds::kNaval || pTypeId == WorldTypeIds::kSubmarine)
        eKind = kNavals;
    else if (pTypeId == WorldTypeIds::kAirPlane)
        eKind = kAirPlanes;
    else if (pTypeId == WorldTypeIds::kTorpedo)
        eKind = kTorpedoes;
    else if (pTypeId == WorldTypeIds::kBase)
        eKind = kBases;
    else
        return false;
    uint32_t& dwCount = m_dwCounts[eKind];
    if (dwCount >= CapacityOf(eKind))
        return false;
    SFilterObject& record = ListOf(eKind)[dwCount++];
    record.Set(pObject, eStatus);
    // Slots are reused for different objects, so the flag is worked out anew from the remembered
    // recognised objects, for ships only.
    record.m_bRecognized = eKind == kNavals && IsRecognizedObject(pObject);
    if (eKind == kTorpedoes)
        NoteTorpedo(pObject);
    return true;
}

bool CFilter::IsRecognizedObject(const CAbstractInteractiveObject* pObject) const
{
    return std::any_of(m_dRecognizedObjects.begin(), m_dRecognizedObjects.end(),
                       [pObject](const ObjectPtr& p) { return p.Get() == pObject; });
}

// Keeps one notice per torpedo. Each rebuild that finds the torpedo again comes through here, so a
// mark set on the word lasts only until the next listing.
void CFilter::NoteTorpedo(CAbstractInteractiveObject* pTorpedo)
{
    for (TorpedoNotice& notice : m_dTorpedoNotices) {
        if (notice.pTorpedo.Get() == pTorpedo) {
            notice.dwWord = 0;
            return;
        }
    }
    TorpedoNotice& notice = m_dTorpedoNotices.emplace_back();
    notice.pTorpedo.Reset(pTorpedo);
}

// ---- settings ----

void CFilter::SetLookingParams(int32_t nKind, const SDetectParams& params)
{
    // Kind 0 overwrites the aircraft row too, but leaves the torpedo row as it was. A kind outside
    // the table changes no row.
    if (nKind == 0) {
        for (int32_t i = 0; i < kObjectKinds; ++i)
            if (i != kKindTorpedo)
                m_dDetectParamsTable[i] = params;
    } else if (IsKind(nKind)) {
        m_dDetectParamsTable[nKind] = params;
    }
    RecomputeLookDistance();
}

// The largest maximum over the rows wins: 8000 for aircraft and 3000 elsewhere gives 8000. This
// distance sizes the box of RebuildList, so one long-ranged kind widens the search for all lists.
void CFilter::RecomputeLookDistance()
{
    m_fMaxLookDistance = 0.0f;
    for (int32_t i = 0; i < kObjectKinds; ++i)
        if (i != kKindTorpedo)
            m_fMaxLookDistance = std::max(m_fMaxLookDistance, m_dDetectParamsTable[i].m_fMaxDetectDistance);
}

const SDetectParams& CFilter::GetDetectParams(int32_t nKind) const
{
    // An unknown kind reads the fixed default row, not row 0, which settings may have changed.
    return IsKind(nKind) ? m_dDetectParamsTable[nKind] : kDefaultRow;
}

void CFilter::SetNightLookDistance(float fDistance)
{
    m_fNightLookDistance.fill(fDistance);
}

float CFilter::GetNightLookDistance(int32_t nKind) const
{
    // Here an unknown kind falls back to entry 0, so a change to that entry shows for unknown
    // kinds too.
    return IsKind(nKind) ? m_fNightLookDistance[nKind] : m_fNightLookDistance[0];
}

void CFilter::SetRecognizeParams(const SRecognizeParams& params)
{
    m_dRecognizeParamsTable.fill(params);
}

const SRecognizeParams& CFilter::GetRecognizeParams(int32_t nKind) const
{
    return m_dRecognizeParamsTable[IsKind(nKind) ? nKind : 0];
}

void CFilter::SetSearchLightNeedDetectionTime(float fSeconds)
{
    m_fSearchLightNeedDetectionTime = fSeconds;
}

float CFilter::GetLookDistance() const
{
    if (m_pOwner && !m_pOwner->IsRadarEnabled())
        return std::min(m_fMaxLookDistance, kRadarlessRange);
    return m_fMaxLookDistance;
}

// Kind 0 ignores its table row and takes the current frame's fog size, or 0 without an
// environment. The radar cut comes last and applies to both sources: a fog size of 3000 without
// radar gives 1200.
float CFilter::GetMinDetectDistance(int32_t nKind) const
{
    float fDistance = GetDetectParams(nKind).m_fMinDetectDistance;
    if (nKind == 0) {
        const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
        fDistance = pEnvironment ? pEnvironment->GetFogSize() : 0.0f;
    }
    if (m_pOwner && !m_pOwner->IsRadarEnabled())
        fDistance = std::min(fDistance, kRadarlessRange);
    return fDistance;
}

void CFilter::SetNonVisibleNaval(CAbstractInteractiveObject* pObject)
{
    // Each object is entered once, so a single unset is enough to lift the exclusion.
    if (!pObject || IsExcluded(pObject))
        return;
    m_dVisibilityExcludes.emplace_back(pObject);
}

void CFilter::UnsetNonVisibleNaval(CAbstractInteractiveObject* pObject)
{
    for (auto it = m_dVisibilityExcludes.rbegin(); it != m_dVisibilityExcludes.rend(); ++it) {
        if (it->Get() == pObject) {
            // erase needs a forward iterator, and the base of a reverse iterator points one
            // element past it; stepping on first makes base() name the element just matched.
            m_dVisibilityExcludes.erase(std::next(it).base());
            return;
        }
    }
}

bool CFilter::IsExcluded(const CAbstractInteractiveObject* pObject) const
{
    // The null test keeps a null question from matching an entry whose own pointer is null.
    return pObject && std::any_of(m_dVisibilityExcludes.begin(), m_dVisibilityExcludes.end(),
                                  [pObject](const ObjectPtr& p) { return p.Get() == pObject; });
}

// ---- the vessel's detection settings ----

void CFilter::SetRecognizingParams(int32_t nKind, float fDistance, float fTime)
{
    if (IsKind(nKind))
        m_dRecognizeParamsTable[nKind] = {fDistance, fTime};
}

void CFilter::SetLookingParams(int32_t nKind, const LookingParams& v)
{
    // Values are handed over by position, so GetLookingParams must return them in this same order
    // for a read and write back to change nothing.
    SetLookingParams(nKind, SDetectParams{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
}

INavalTargetFilter::LookingParams CFilter::GetLookingParams(int32_t nKind) const
{
    const SDetectParams& r = GetDetectParams(nKind);
    return {r.m_fMinDetectDistance, r.m_fMaxDetectDistance, r.m_fMinDetectVelocity, r.m_fMaxDetectVelocity,
            r.m_fPDetectRminVmin,   r.m_fPDetectRminVmax,   r.m_fPDetectRmaxVmin,   r.m_fPDetectRmaxVmax};
}

void CFilter::SetNightLookDistance(int32_t nKind, float fDistance)
{
    if (IsKind(nKind))
        m_fNightLookDistance[nKind] = fDistance;
}

void CFilter::SetNonVisibleNaval(uint32_t dwObjectId)
{
    SetNonVisibleNaval(FindWorldObjectById(dwObjectId));
}

void CFilter::UnsetNonVisibleNaval(uint32_t dwObjectId)
{
    // An id that finds no object stops here, because the pointer overload would compare null with
    // the entries and could erase one that is empty.
    if (CAbstractInteractiveObject* pObject = FindWorldObjectById(dwObjectId))
        UnsetNonVisibleNaval(pObject);
}

bool CFilter::IsObjectVisible(const CAbstractInteractiveObject& other) const
{
    return IsObjectVisible(&other, true);
}

bool CFilter::IsVisibleToMySide(const CAbstractInteractiveObject& other) const
{
    return IsObjectVisible(&other, false);
}

} // namespace NAI
