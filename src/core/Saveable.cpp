/*
 * Gives saveable objects their defaults, which store nothing and keep the given key, and counts
 * save serials in one atomic shared by all threads.
 */
#include "core/Saveable.h"

#include <atomic>

namespace SaveLoadSystem {

namespace {
std::atomic<uint32_t> s_dwSaveSerial{0};
}

bool Saveable::TransferState(State*) {
    return false;
}

void Saveable::Release() {
    delete this;
}

bool Saveable::GetSaveKey(StringA&) const {
    return false;
}

void ReleaseObject(Saveable* pObject) {
    if (pObject)
        pObject->Release();
}

// After a reset the next serial is 1.
uint32_t NextSaveSerial() noexcept {
    return s_dwSaveSerial.fetch_add(1) + 1;
}

void ResetSaveSerial() noexcept {
    s_dwSaveSerial = 0;
}

} // namespace SaveLoadSystem
