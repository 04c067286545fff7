#pragma once
#include "core/RecursiveSpinLock.h"
#include "platform/window/ContextHandoff.h"

// Holds one level of the device lock for its scope, like SpinLockGuard, and
// while a second thread draws carries the GL context along with the lock:
// the outermost level makes the context current on the holder and lets it go
// on leaving (see platform/window/ContextHandoff.h). An inactive guard does
// nothing.
class DeviceLockGuard {
public:
    explicit DeviceLockGuard(RecursiveSpinLock& lock, bool bActive = true) noexcept
        : m_pLock(&lock), m_bActive(bActive)
    {
        if (!m_bActive)
            return;
        m_pLock->Lock();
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
