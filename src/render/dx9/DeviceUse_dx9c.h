#pragma once
#include "render/CAPID3D.h"
#include "render/DeviceLockGuard.h"

namespace dx9c {

// A resource's own use of the device (filling, reading back, freeing its GL
// objects) outside the API's device calls: under the device lock while it is
// switched on, so that it too has the GL context while a second thread draws.
class DeviceUse {
public:
    DeviceUse() noexcept
        : m_guard(g_pAPI3D ? g_pAPI3D->GetLock() : Idle(), g_pAPI3D && g_pAPI3D->IsLockEnabled())
    {
    }

private:
    static RecursiveSpinLock& Idle() noexcept
    {
        static RecursiveSpinLock s_idle;
        return s_idle;
    }
    DeviceLockGuard m_guard;
};

} // namespace dx9c
