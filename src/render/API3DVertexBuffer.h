#pragma once
// A vertex buffer. Callers lock through CAPID3D::LockVertexBuffer.

#include "render/API3DResource.h"

class API3DVertexBuffer_dx9c;

class API3DVertexBuffer : public virtual API3DResource {
public:
    // Sets *ppData to the locked bytes, or leaves it null when the lock fails.
    virtual void Lock(uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags) = 0;
    virtual void Unlock() = 0;
    virtual API3DVertexBuffer_dx9c* AsVertexBufferDx9c() { return nullptr; }
    virtual const API3DVertexBuffer_dx9c* AsVertexBufferDx9c() const { return nullptr; }
    virtual void* AsVertexBufferDx10() { return nullptr; }
    virtual const void* AsVertexBufferDx10() const { return nullptr; }
};
