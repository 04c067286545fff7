#pragma once
#include <atomic>
#include <cstdint>

// The engine's light lock for data shared between the main thread and its
// workers. The holder may take it again (it counts the depth); a waiter
// yields on every pass and sleeps 1 ms after every 1000 yields, so a long
// wait does not starve the holder. Taking a free lock costs one atomic
// exchange and no kernel object.
class RecursiveSpinLock {
public:
    RecursiveSpinLock() noexcept = default;
    RecursiveSpinLock(const RecursiveSpinLock&) = delete;
    RecursiveSpinLock& operator=(const RecursiveSpinLock&) = delete;

    // Takes the lock, or one more level of it for the holder.
    void Lock() noexcept
    {
        const uint32_t dwSelf = CurrentThreadId();
        // Only the holder can find its own id in the owner field; it needs
        // no atomic exchange to go one level deeper.
        if (m_dwOwner.load(std::memory_order_relaxed) != dwSelf
            && m_nLockWord.exchange(1, std::memory_order_acquire) != 0)
            WaitFor(dwSelf);
        ++m_nDepth;
        m_dwOwner.store(dwSelf, std::memory_order_relaxed);
    }
    // Gives up one level; the last one frees the lock. A thread that does not
    // hold the lock changes nothing and gets false.
    bool Unlock() noexcept
    {
        // The owner test comes first: the depth belongs to the holder alone.
        if (m_dwOwner.load(std::memory_order_relaxed) != CurrentThreadId() || m_nDepth <= 0)
            return false;
        if (--m_nDepth == 0) {
            m_dwOwner.store(0, std::memory_order_relaxed);
            m_nLockWord.store(0, std::memory_order_release);
        }
        return true;
    }

    bool IsLocked() const noexcept { return m_nLockWord.load(std::memory_order_relaxed) != 0; }
    // Meaningful to the holder only.
    int32_t GetDepth() const noexcept { return m_nDepth; }
    uint32_t GetOwner() const noexcept { return m_dwOwner.load(std::memory_order_relaxed); }

    // This thread's identifier as the lock records it (never 0).
    static uint32_t CurrentThreadId() noexcept
    {
        // Read once per thread: the system call is far dearer than the lock.
        uint32_t dwId = t_dwThreadId;
        if (dwId == 0)
            t_dwThreadId = dwId = ReadThreadId();
        return dwId;
    }

private:
    // Spins until the lock is free or found to be the caller's own.
    void WaitFor(uint32_t dwSelf) noexcept;
    static uint32_t ReadThreadId() noexcept;

    static inline thread_local uint32_t t_dwThreadId = 0;

    std::atomic<int32_t> m_nLockWord{0};
    int32_t m_nDepth = 0;
    std::atomic<uint32_t> m_dwOwner{0};
};
