// Reads arbitrary text as an interactive object's description and as its
// saved state (keys and values taken from the bytes), then updates, saves,
// damages and resolves it; ASan and UBSan catch what goes wrong.
#include "config/FrameValues.h"
#include "core/Logger.h"
#include "core/State.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CRootObject.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Feeds one object the same bytes twice, first as description text and then as a saved state
// stored under these keys. The state is filled in the Save direction, switched to Load and
// transferred into the object, which then resolves, updates for one frame, takes damage, is
// repaired and is saved again. Spaces and brackets are part of the key text.
const char* const kInteractiveFuzzKeys[] = {
    "( DWORD& )iLookersCount", "m_dwLookersID[i]0", "m_dwLookersID[i]1", "m_dLookers[i].m_bLooking0",
    "m_lodTreshold0", "m_lodTreshold1", "m_fHP", "m_fInitialHP", "m_eSideVisibility[i]0",
    "m_eSideVisibility[i]2", "m_dwEnemyAttackerID", "m_curLodLevel"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    CurrentFrame().bInLogic = true;
    auto* pRoot = new CRootObject();
    pRoot->Resume();
    auto* pObject = new CAbstractInteractiveObject();
    pRoot->AttachChild(pObject);
    const std::string text(reinterpret_cast<const char*>(data), size);
    pObject->LoadFromString(text.c_str());

    SaveLoadSystem::State state(SaveLoadSystem::State::Save);
    // Records take five bytes, one for the key and four for the value. Twelve bytes make two
    // records and the last two are ignored; fewer than five make none.
    for (size_t i = 0; i + 4 < size; i += 5) {
        const char* pszKey = kInteractiveFuzzKeys[data[i] % std::size(kInteractiveFuzzKeys)];
        uint32_t dwValue = 0;
        std::memcpy(&dwValue, data + i + 1, 4);
        float fValue = 0.0f;
        std::memcpy(&fValue, &dwValue, 4);
        int32_t nValue = static_cast<int32_t>(dwValue);
        bool bValue = (dwValue & 1) != 0;
        // The same four bytes go in under one key as four types: 00 00 80 3F is 1065353216 as an
        // integer, 1.0 as a float and false as a bool.
        state.TransferDword(pszKey, &dwValue);
        state.TransferFloat(pszKey, &fValue);
        state.TransferInt(pszKey, &nValue);
        state.TransferBool(pszKey, &bValue);
    }
    state.SetDirection(SaveLoadSystem::State::Load);
    pObject->TransferState(&state);
    pObject->ResolveAfterLoad();
    pObject->UpdateRelations();
    CurrentFrame().fRealTime += 0.1f;
    pRoot->AdvanceClock();
    pRoot->UpdateScene();
    // The damage equals the input's length, so empty input deals zero.
    pObject->TakeDamage(static_cast<float>(size), {});
    pObject->Repair(1.0f);
    (void)pObject->GetSideVisibility(static_cast<int32_t>(size) - 2);
    pObject->PrepareSave();
    SaveLoadSystem::State saved(SaveLoadSystem::State::Save);
    pObject->TransferState(&saved);
    pRoot->Release();
    CurrentFrame().Unbind();
    return 0;
}
