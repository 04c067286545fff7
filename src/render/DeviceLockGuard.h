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
        if (!m_bActive)
            return;
        const bool bOuter = m_pLock->GetOwner() != RecursiveSpinLock::CurrentThreadId();
        if (bOuter && claim == Claim::Yes)
            dxut::ClaimContext(true);
        else if (bOuter && dxut::IsHandingOffContext())
            dxut::YieldToClaim();
        m_pLock->Lock();
        if (claim == Claim::Yes)
            dxut::ClaimContext(false);
        if (m_pLock->GetDepth() == 1)
            dxut::AcquireContext();
    }
    ~DeviceLockGuard()
    {
        if (!m_bActive)
            return;
        if (m_pLock->GetDepth() == 1)
            dxut::ReleaseContext();
        m_pLock->Unlock();
    }
    DeviceLockGuard(const DeviceLockGuard&) = delete;
    DeviceLockGuard& operator=(const DeviceLockGuard&) = delete;

private:
    RecursiveSpinLock* m_pLock;
    bool m_bActive;
};
