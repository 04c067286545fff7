#pragma once
// The Direct3D 9 part of every resource: it owns the device object, can
// re-create it from the stored creation parameters, and registers with the
// back end when it lives in the default pool, so that a device reset can
// release and restore it.

#include "render/API3DResource.h"

namespace gpu {
class Device;
}

class API3DResource_dx9c : public virtual API3DResource {
public:
    explicit API3DResource_dx9c(uint32_t dwAccessClass);
    ~API3DResource_dx9c() override;
    API3DResource_dx9c(const API3DResource_dx9c&) = delete;
    API3DResource_dx9c& operator=(const API3DResource_dx9c&) = delete;

    // Creates the device object from the stored parameters.
    virtual bool Restore() = 0;
    // Drops the device object (a lost device); Restore makes it again.
    virtual void ReleaseDeviceObject() = 0;

    uint32_t GetPriority() override { return m_dwPriority; }
    void SetPriority(uint32_t dwPriority) override;
    void PreLoad() override { EnsureCreated(); }
    API3DResource_dx9c* AsResourceDx9c() override { return this; }
    const API3DResource_dx9c* AsResourceDx9c() const override { return this; }

    uint32_t GetAccessClass() const { return m_dwAccessClass; }
    bool IsRegistered() const { return m_bRegistered; }

protected:
    bool EnsureCreated() { return IsCreated() || Restore(); }
    // The device of the graphics API; null before the hand-over.
    static gpu::Device* Device();

    uint32_t m_dwAccessClass;
    uint32_t m_dwPriority = 0;
    bool m_bRegistered = false;
};
