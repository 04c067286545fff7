#include "core/RecursiveSpinLock.h"

#include <chrono>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kYieldsBeforeSleep = 1000;

} // namespace

uint32_t RecursiveSpinLock::ReadThreadId() noexcept
{
    const auto id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id != 0 ? id : 1;
}

void RecursiveSpinLock::WaitFor(uint32_t dwSelf) noexcept
{
    int nSpins = 0;
    do {
        // Only the holder itself can find its own id here.
        if (m_dwOwner.load(std::memory_order_relaxed) == dwSelf)
            return;
        if (nSpins == kYieldsBeforeSleep) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            nSpins = 0;
        } else {
            std::this_thread::yield();
            ++nSpins;
        }
    } while (m_nLockWord.exchange(1, std::memory_order_acquire) != 0);
}
