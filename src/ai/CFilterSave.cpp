// The saved state of a filter: its settings and tables, the ship list and
// the include records by world id, and the excluded and recognised objects
// as id lists. The other lists are rebuilt by the next update.
#include "ai/CFilter.h"
#include "ai/StateTransfer.h"

#include "core/State.h"
#include "core/StringA.h"
#include "world/CAbstractInteractiveObject.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

using SaveLoadSystem::State;

// More ids than any mission holds objects: a larger count in a state is
// damage, and restoring it would only exhaust memory.
constexpr uint32_t kFilterMaxSavedIds = 4096;


// One routine serves saving and loading, so both directions use the same keys in the same order.
// Keys carry the list name and the index: record 3 of m_dNavals stores its id under
// "m_dNavals[i].m_dwObjectID3". The object pointer is not transferred; PrepareSave fills the id
// beforehand and ResolveAfterLoad turns it back into an object.
void TransferRecord(State& state, const char* pszName, int i, SFilterObject& r)
{
    const bool bLoad = state.GetDirection() == State::Load;
    state.TransferDword(FormatString("%s[i].m_dwObjectID%d", pszName, i), &r.m_dwObjectID);
    // The enum travels through a plain dword. On loading, a value above Visible matches no status
    // and becomes Unseen, so later comparisons meet known states.
    auto dwStatus = static_cast<uint32_t>(r.m_eVisibilityStatus);
    state.TransferDword(FormatString("%s[i].m_eVisibilityStatus%d", pszName, i), &dwStatus);
    if (bLoad)
        r.m_eVisibilityStatus = dwStatus <= Visible ? static_cast<VisibilityStatus>(dwStatus) : Unseen;
    state.TransferBool(FormatString("%s[i].m_bRecognized%d", pszName, i), &r.m_bRecognized);
    TransferFiniteFloat(state, FormatString("%s[i].m_fRecognizeProc%d", pszName, i), r.m_fRecognizeProc);
}

// The count goes first, then one key per element. On loading the vector is resized before the
// loop, which then reads straight into it.
void TransferIds(State& state, const char* pszCountKey, const char* pszElementKey, std::vector<uint32_t>& ids)
{
    auto dwCount = static_cast<uint32_t>(ids.size());
    state.TransferDword(pszCountKey, &dwCount);
    // A stored count of 5000 is cut to 4096, and the loop below follows the vector's size rather
    // than the stored count.
    if (state.GetDirection() == State::Load)
        ids.resize(std::min(dwCount, kFilterMaxSavedIds));
    for (uint32_t i = 0; i < ids.size(); ++i)
        state.TransferDword(FormatString(pszElementKey, int(i)), &ids[i]);
}

} // namespace

// Saving needs PrepareSave first, because the ids written here are otherwise stale; loading needs
// ResolveAfterLoad afterwards. A null state counts as success.
bool CFilter::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return true;
    State& s = *pState;
    TransferFiniteFloat(s, "m_fMaxLookDistance", m_fMaxLookDistance);
    TransferFiniteFloat(s, "m_fRecognizeProc", m_fRecognizeProc);
    for (int i = 0; i < kObjectKinds; ++i)
        TransferFiniteFloat(s, FormatString("m_fNightLookDistance[i]%d", i), m_fNightLookDistance[i]);
    TransferFiniteFloat(s, "m_fSearchLightNeedDetectionTime", m_fSearchLightNeedDetectionTime);

    uint32_t dwNavals = m_dwCounts[kNavals];
    s.TransferDword("( DWORD& )m_iNavalsCount", &dwNavals);
    // Every ship record is cleared before reading, so slots past the loaded count keep nothing
    // from before. The count is cut to kMaxNavals because it bounds the loop below, which indexes
    // m_dNavals.
    if (s.GetDirection() == State::Load) {
        for (SFilterObject& r : m_dNavals)
            r.Clear();
        m_dwCounts[kNavals] = std::min(dwNavals, kMaxNavals);
    }
    for (uint32_t i = 0; i < m_dwCounts[kNavals]; ++i)
        TransferRecord(s, "m_dNavals", int(i), m_dNavals[i]);
    // The include records have no count: all kMaxIncludes slots are transferred, free ones too,
    // and each keeps its position.
    for (uint32_t i = 0; i < kMaxIncludes; ++i)
        TransferRecord(s, "m_dVisibilityIncludes", int(i), m_dVisibilityIncludes[i]);

    for (int i = 0; i < kObjectKinds; ++i) {
        SDetectParams& row = m_dDetectParamsTable[i];
        TransferFiniteFloat(s, FormatString("m_dDetectParamsTable[i].m_fMinDetectDistance%d", i), row.m_fMinDetectDistance);
        TransferFiniteFloat(s, FormatString("m_dDetectParamsTable[i].m_fMaxDetectDistance%d", i), row.m_fMaxDetectDistance);
        TransferFiniteFloat(s, FormatString("m_dDetectParamsTable[i].m_fMinDetectVelocity%d", i), row.m_fMinDetectVelocity);
        TransferFiniteFloat(s, FormatString("m_dDetectParamsTable[i].m_fMaxDetectVelocity%d", i), row.m_fMaxDetectVelocity);
        TransferFiniteFloat(s, FormatString("m_dDetectParamsTable[i].m_fPDetectRminVmin%d", i), row.m_fPDetectRminVmin);
        TransferFiniteFloat(s, FormatString("m_dDetectParamsTable[i].m_fPDetectRminVmax%d", i), row.m_fPDetectRminVmax);
        TransferFiniteFloat(s, FormatString("m_dDetectParamsTable[i].m_fPDetectRmaxVmin%d", i), row.m_fPDetectRmaxVmin);
        TransferFiniteFloat(s, FormatString("m_dDetectParamsTable[i].m_fPDetectRmaxVmax%d", i), row.m_fPDetectRmaxVmax);
    }
    for (int i = 0; i < kObjectKinds; ++i) {
        SRecognizeParams& row = m_dRecognizeParamsTable[i];
        TransferFiniteFloat(s, FormatString("m_dRecognizeParamsTable[i].m_fRecognizingDistance%d", i),
                       row.m_fRecognizingDistance);
        TransferFiniteFloat(s, FormatString("m_dRecognizeParamsTable[i].m_fRecognizingTime%d", i), row.m_fRecognizingTime);
    }
    TransferIds(s, "( DWORD& )iVisExcludesCount", "m_dVisibilityExcludesID[i]%d", m_dVisibilityExcludesID);
    TransferIds(s, "( DWORD& )iRecognizedObjectsCount", "m_dRecognizedObjectsID[i]%d", m_dRecognizedObjectsID);
    return true;
}

// Refreshes the ids from the live objects; TransferState then writes those ids and no pointers.
bool CFilter::PrepareSave()
{
    for (uint32_t i = 0; i < m_dwCounts[kNavals]; ++i)
        m_dNavals[i].m_dwObjectID = GetWorldObjectId(m_dNavals[i].Get());
    for (SFilterObject& r : m_dVisibilityIncludes)
        r.m_dwObjectID = GetWorldObjectId(r.Get());
    // Clearing first keeps a second save from appending to the first. Emptied pointers are
    // skipped, so the id list may be shorter than the object list.
    m_dVisibilityExcludesID.clear();
    for (const ObjectPtr& p : m_dVisibilityExcludes)
        if (p)
            m_dVisibilityExcludesID.push_back(GetWorldObjectId(static_cast<CAbstractInteractiveObject*>(p.Get())));
    m_dRecognizedObjectsID.clear();
    for (const ObjectPtr& p : m_dRecognizedObjects)
        if (p)
            m_dRecognizedObjectsID.push_back(GetWorldObjectId(static_cast<CAbstractInteractiveObject*>(p.Get())));
    return true;
}

// Second half of a load. The objects have to be findable by id by now, or their records end up
// free.
bool CFilter::ResolveAfterLoad()
{
    // An id that names no object, or names the owner, leaves a free record.
    const auto resolve = [this](uint32_t dwId) -> CAbstractInteractiveObject* {
        CAbstractInteractiveObject* pObject = FindWorldObjectById(dwId);
        return pObject == m_pOwner ? nullptr : pObject;
    };
    for (uint32_t i = 0; i < m_dwCounts[kNavals]; ++i) {
        SFilterObject& r = m_dNavals[i];
        // Both values are copied before Set and written back after it, so the loaded recognition
        // does not depend on what Set does to the record.
        const bool bRecognized = r.m_bRecognized;
        const float fProc = r.m_fRecognizeProc;
        r.Set(resolve(r.m_dwObjectID), r.m_eVisibilityStatus);
        r.m_bRecognized = bRecognized;
        // Partial progress is restored for a visible ship alone, as ResetRecognition advances no
        // other.
        if (r.Status() == Visible)
            r.m_fRecognizeProc = fProc;
    }
    for (SFilterObject& r : m_dVisibilityIncludes)
        r.Set(resolve(r.m_dwObjectID), r.m_eVisibilityStatus);
    // Ids that resolve to nothing are dropped, so the rebuilt list holds no empty entries at this
    // point.
    const auto rebuild = [&](const std::vector<uint32_t>& ids, std::vector<ObjectPtr>& objects) {
        objects.clear();
        for (uint32_t dwId : ids)
            if (CAbstractInteractiveObject* pObject = resolve(dwId))
                objects.emplace_back(pObject);
    };
    rebuild(m_dVisibilityExcludesID, m_dVisibilityExcludes);
    rebuild(m_dRecognizedObjectsID, m_dRecognizedObjects);
    return true;
}

} // namespace NAI
