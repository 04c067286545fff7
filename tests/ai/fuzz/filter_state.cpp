// Restores a target filter from a saved state built from bytes (its own
// keys, with NaN, infinities, huge counts, statuses out of range and ids
// that name nothing, the owner or a live vessel), resolves it and runs its
// passes: the lists stay within their sizes, no record holds the owner, the
// statuses are known ones, and a second save and restore keeps the ships.
#include "ai/CFilter.h"
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/State.h"
#include "core/StringA.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Loads a CFilter with keyed values drawn from the input and checks its lists after the restore
// and again after every pass. Three vessels stand in the world: the owner, an enemy 300 units away
// and a friend 900 units away. Their ids are mixed into the values so that records may name real
// ships, the owner included. Vessels register themselves in the sea list and leave it when
// destroyed, which happens with the root, after the filters have gone.
class FuzzVessel : public CAbstractInteractiveObject {
public:
    FuzzVessel(int32_t nRelation, const float3& vcAt)
    {
        m_pTypeId = WorldTypeIds::kNaval;
        m_relation = nRelation;
        WorldObjectRegistry::Register(WorldObjectRegistry::kSea, this);
        SetPosition(vcAt);
    }
    ~FuzzVessel() override { WorldObjectRegistry::Unregister(WorldObjectRegistry::kSea, this); }
};

// Hands out the input one byte at a time and zeros once it is used up, so no read passes the end.
// The bytes are not copied, so they must outlive the reader.
class FilterFuzzReader {
public:
    FilterFuzzReader(const uint8_t* data, size_t size) : m_pData(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_pData[m_pos++] : 0; }
    // Three of the six cases are extremes; the rest scale a signed byte by 64, giving -8192 to
    // 8128 at the cost of a second byte.
    float Float()
    {
        switch (Byte() % 6) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -1e30f;
        default: return static_cast<float>(static_cast<int8_t>(Byte())) * 64.0f;
        }
    }
    // Mixes the largest id, a small number from 0 to 255 and, in three cases of five, an entry of
    // the table. The small numbers matter for counts and statuses, which share this source with
    // the ids.
    uint32_t Dword(const uint32_t (&ids)[4])
    {
        switch (Byte() % 5) {
        case 0: return 0xFFFFFFFFu;
        case 1: return Byte();
        default: return ids[Byte() % 4];
        }
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
};

// These names must equal the ones the filter transfers, or the values are left unread. Entries
// without %d ignore the index, so a later value for such a key goes to the same place.
const char* const kFilterFloatKeys[] = {
    "m_fMaxLookDistance", "m_fRecognizeProc", "m_fNightLookDistance[i]%d", "m_fSearchLightNeedDetectionTime",
    "m_dNavals[i].m_fRecognizeProc%d", "m_dVisibilityIncludes[i].m_fRecognizeProc%d",
    "m_dDetectParamsTable[i].m_fMinDetectDistance%d", "m_dDetectParamsTable[i].m_fMaxDetectDistance%d",
    "m_dDetectParamsTable[i].m_fMinDetectVelocity%d", "m_dDetectParamsTable[i].m_fMaxDetectVelocity%d",
    "m_dDetectParamsTable[i].m_fPDetectRminVmin%d", "m_dDetectParamsTable[i].m_fPDetectRmaxVmax%d",
    "m_dRecognizeParamsTable[i].m_fRecognizingDistance%d", "m_dRecognizeParamsTable[i].m_fRecognizingTime%d",
};
const char* const kFilterDwordKeys[] = {
    "( DWORD& )m_iNavalsCount", "m_dNavals[i].m_dwObjectID%d", "m_dNavals[i].m_eVisibilityStatus%d",
    "m_dVisibilityIncludes[i].m_dwObjectID%d", "m_dVisibilityIncludes[i].m_eVisibilityStatus%d",
    "( DWORD& )iVisExcludesCount", "m_dVisibilityExcludesID[i]%d", "( DWORD& )iRecognizedObjectsCount",
    "m_dRecognizedObjectsID[i]%d",
};
const char* const kFilterBoolKeys[] = {"m_dNavals[i].m_bRecognized%d", "m_dVisibilityIncludes[i].m_bRecognized%d"};

// N is deduced from the array, so the modulus follows the table when keys are added. One byte
// chooses the key, which limits a table to 256 reachable entries.
template <size_t N>
const char* PickKey(FilterFuzzReader& in, const char* const (&keys)[N])
{
    return keys[in.Byte() % N];
}

void FilterFuzzCheck(bool bOk)
{
    if (!bOk)
        std::abort();
}

// States the rules that must hold between any two calls on the filter. A record whose object is
// null passes the owner test, so ids that resolve to nothing are allowed.
void CheckLists(const NAI::CFilter& filter, const CAbstractInteractiveObject* pOwner)
{
    // Indexed by the same k as ListKind, so the limits must stand in the order of that enum, with
    // one for each list.
    const uint32_t caps[] = {NAI::CFilter::kMaxNavals, NAI::CFilter::kMaxAirPlanes, NAI::CFilter::kMaxTorpedoes,
                             NAI::CFilter::kMaxBases};
    for (uint32_t k = 0; k < NAI::CFilter::kListCount; ++k) {
        const auto eKind = static_cast<NAI::CFilter::ListKind>(k);
        FilterFuzzCheck(filter.GetCount(eKind) <= caps[k]);
        for (uint32_t i = 0; i < filter.GetCount(eKind); ++i) {
            const NAI::SFilterObject& r = filter.GetRecord(eKind, i);
            FilterFuzzCheck(r.Get() != pOwner);
            FilterFuzzCheck(r.Status() >= NAI::Unseen && r.Status() <= NAI::Visible);
        }
    }
    // Includes are fixed slots without a count, so all of them are examined, empty ones too.
    for (uint32_t i = 0; i < NAI::CFilter::kMaxIncludes; ++i)
        FilterFuzzCheck(filter.GetInclude(i).Get() != pOwner);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    auto* pRoot = new CRootObject();
    CurrentFrame().Unbind();
    CurrentFrame().bInLogic = true;
    CurrentFrame().Bind(*pRoot);
    auto* pOwner = new FuzzVessel(RELATION_FRIEND, {0.0f, 0.0f, 0.0f});
    auto* pEnemy = new FuzzVessel(RELATION_ENEMY, {300.0f, 0.0f, 0.0f});
    auto* pFriend = new FuzzVessel(RELATION_FRIEND, {0.0f, 0.0f, 900.0f});
    for (auto* p : {pOwner, pEnemy, pFriend})
        pRoot->AttachChild(p);
    // The final 0 adds an id that belongs to none of the three vessels.
    const uint32_t ids[4] = {GetWorldObjectId(pOwner), GetWorldObjectId(pEnemy), GetWorldObjectId(pFriend), 0};
    {
        FilterFuzzReader in(data, size);
        SaveLoadSystem::State state(SaveLoadSystem::State::Load);
        while (in.More()) {
            // Indices run to 29, further than the eight used for the steering states, so longer
            // lists and tables are reached.
            const int nIndex = in.Byte() % 30;
            switch (in.Byte() % 3) {
            case 0: state.SetFloat(FormatString(PickKey(in, kFilterFloatKeys), nIndex), in.Float()); break;
            case 1: state.SetDword(FormatString(PickKey(in, kFilterDwordKeys), nIndex), in.Dword(ids)); break;
            default: state.SetBool(FormatString(PickKey(in, kFilterBoolKeys), nIndex), in.Byte() & 1); break;
            }
        }
        NAI::CFilter filter(pOwner);
        FilterFuzzCheck(filter.TransferState(&state));
        FilterFuzzCheck(filter.ResolveAfterLoad());
        // Run before the first Update, so the restore alone must already have dropped the owner
        // and bad statuses.
        CheckLists(filter, pOwner);
        // Twelve steps of 0.2 s make 2.4 s of filter time, with the rules tested after each step.
        for (int i = 0; i < 12; ++i) {
            filter.Update(0.2f);
            CheckLists(filter, pOwner);
        }
        CAbstractInteractiveObject* found[8] = {};
        // The last argument is the room in found, and the returned count must not exceed it
        // however many ships the filter holds.
        FilterFuzzCheck(filter.GetVisibleObjects(nullptr, 3, found, 8) <= 8);

        SaveLoadSystem::State again(SaveLoadSystem::State::Save);
        // PrepareSave has to come before the transfer, and && stops at the first failure.
        FilterFuzzCheck(filter.PrepareSave() && filter.TransferState(&again));
        again.SetDirection(SaveLoadSystem::State::Load);
        NAI::CFilter restored(pOwner);
        restored.TransferState(&again);
        restored.ResolveAfterLoad();
        // Equal counts come first, as the loop below uses one index for both filters. Just the
        // naval list is compared, by resolved object and not by status.
        FilterFuzzCheck(restored.GetCount(NAI::CFilter::kNavals) == filter.GetCount(NAI::CFilter::kNavals));
        for (uint32_t i = 0; i < filter.GetCount(NAI::CFilter::kNavals); ++i)
            FilterFuzzCheck(restored.GetRecord(NAI::CFilter::kNavals, i).Get() ==
                            filter.GetRecord(NAI::CFilter::kNavals, i).Get());
    }
    // Released after the block, because both filters were built on the owner, which goes with the
    // root.
    pRoot->Release();
    CurrentFrame().Unbind();
    return 0;
}
