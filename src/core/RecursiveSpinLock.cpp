#include "core/RecursiveSpinLock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A hand-over between threads that take the lock in turn comes within a few
// yields; a longer wait (the loading screen's drawing pass, a texture's load
// on the main thread) sleeps, a little longer each time, so that the waiter
// costs no processor time the holder or the software renderer could use.
constexpr int kYieldsBeforeSleep = 64;
constexpr std::chrono::microseconds kFirstSleep{50};
constexpr std::chrono::microseconds kLongestSleep{1000};

} // namespace

uint32_t RecursiveSpinLock::ReadThreadId() noexcept
{
    const auto id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id != 0 ? id : 1;
}

void RecursiveSpinLock::WaitFor(uint32_t dwSelf) noexcept
{
    int nYields = 0;
    std::chrono::microseconds sleep = kFirstSleep;
    do {
        // Only the holder itself can find its own id here.
        if (m_dwOwner.load(std::memory_order_relaxed) == dwSelf)
            return;
        if (nYields < kYieldsBeforeSleep) {
            std::this_thread::yield();
            ++nYields;
        } else {
            std::this_thread::sleep_for(sleep);
            sleep = std::min(sleep * 2, kLongestSleep);
        }
    } while (m_nLockWord.exchange(1, std::memory_order_acquire) != 0);
}
