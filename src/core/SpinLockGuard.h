#pragma once
#include "core/RecursiveSpinLock.h"

// Holds one level of a RecursiveSpinLock for its scope. An inactive guard
// neither takes nor releases the lock, so an owner can switch its locking
// off at run time. Destroy it on the thread that made it.
class SpinLockGuard {
public:
    explicit SpinLockGuard(RecursiveSpinLock& lock, bool bActive = true) noexcept
        : m_pLock(&lock), m_bActive(bActive)
    {
        if (m_bActive)
            m_pLock->Lock();
    }
    ~SpinLockGuard()
    {
        if (m_bActive)
            m_pLock->Unlock();
    }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    RecursiveSpinLock* m_pLock;
    bool m_bActive;
};
