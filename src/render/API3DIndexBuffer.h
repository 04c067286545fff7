#pragma once
// An index buffer. Callers lock through CAPID3D::LockIndexBuffer.

#include "render/API3DResource.h"

class API3DIndexBuffer_dx9c;

class API3DIndexBuffer : public virtual API3DResource {
public:
    static constexpr uint32_t kFormatIndex16 = 57;

    virtual void Lock(uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags) = 0;
    virtual void Unlock() = 0;
    // Uploads pending data where the back end defers it.
    virtual void Commit() {}
    virtual API3DIndexBuffer_dx9c* AsIndexBufferDx9c() { return nullptr; }
    virtual const API3DIndexBuffer_dx9c* AsIndexBufferDx9c() const { return nullptr; }
    virtual void* AsIndexBufferDx10() { return nullptr; }
    virtual const void* AsIndexBufferDx10() const { return nullptr; }
};
