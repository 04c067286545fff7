#pragma once
#include "core/RecursiveSpinLock.h"
#include "platform/window/ContextHandoff.h"

// Holds one level of the device lock for its scope, like SpinLockGuard, and
// while a second thread draws carries the GL context along with the lock:
// the outermost level makes the context current on the holder and lets it go
// on leaving (see platform/window/ContextHandoff.h). A thread taking the lock
// anew first lets the drawing thread's claim go ahead; the drawing thread's
// own guard makes that claim. An inactive guard does nothing.
class DeviceLockGuard {
public:
    enum class Claim { No, Yes };

    explicit DeviceLockGuard(RecursiveSpinLock& lock, bool bActive = true, Claim claim = Claim::No) noexcept
        : m_pLock(&lock), m_bActive(bActive)
    {
        if (m_bActive)
            Enter(*m_pLock, claim);
    }
    ~DeviceLockGuard()
    {
        if (m_bActive)
            Leave(*m_pLock);
    }

    // One level of the lock taken and given back without a scope (a scene's
    // begin and end), carrying the context as the guard does.
    static void Enter(RecursiveSpinLock& lock, Claim claim = Claim::No) noexcept
    {
        const bool bOuter = lock.GetOwner() != RecursiveSpinLock::CurrentThreadId();
        if (bOuter && claim == Claim::Yes)
            dxut::ClaimContext(true);
        else if (bOuter && dxut::IsHandingOffContext())
            dxut::YieldToClaim();
        lock.Lock();
        if (claim == Claim::Yes)
            dxut::ClaimContext(false);
        if (lock.GetDepth() == 1)
            dxut::AcquireContext();
    }
    static void Leave(RecursiveSpinLock& lock) noexcept
    {
        if (lock.GetDepth() == 1)
            dxut::ReleaseContext();
        lock.Unlock();
    }

    DeviceLockGuard(const DeviceLockGuard&) = delete;
    DeviceLockGuard& operator=(const DeviceLockGuard&) = delete;

private:
    RecursiveSpinLock* m_pLock;
    bool m_bActive;
};
