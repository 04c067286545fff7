/*
 * Passes locks on to the byte-range locking of API3D10Buffer and turns its failure marker into a
 * null pointer for the caller.
 */
#include "render/dx10/API3DVertexBuffer_dx10.h"

#include "render/dx9/DeviceUse_dx9c.h"

API3DVertexBuffer_dx10::API3DVertexBuffer_dx10(uint32_t dwSize, uint32_t dwAccessClass, const void* pInitialData)
    : API3D10Buffer(gpu::BufferKind::Vertex, dwSize, dwAccessClass, pInitialData)
{
}

void API3DVertexBuffer_dx10::Lock(uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags)
{
    dx9c::DeviceUse use;
    // Returning before LockBytes means a call without a result pointer maps nothing.
    if (!ppData)
        return;
    // Vertex buffers never defer: bit 0 is cleared.
    void* p = LockBytes(dwOffset, dwSize, dwFlags & ~1u);
    *ppData = p == FailedLock() ? nullptr : p;
}

void API3DVertexBuffer_dx10::Unlock()
{
    dx9c::DeviceUse use;
    UnlockBytes();
}
