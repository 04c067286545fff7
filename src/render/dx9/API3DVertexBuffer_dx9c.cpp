/*
 * Creates a vertex buffer from the stored size and access class and passes locks through to it.
 * Initial data is copied in by the constructor alone and its pointer is not kept, so after
 * ReleaseDeviceObject and Restore the contents must be written again.
 */
#include "render/dx9/API3DVertexBuffer_dx9c.h"

#include "platform/gpu/Buffer.h"
#include "platform/gpu/Texture.h"
#include "render/dx9/DeviceUse_dx9c.h"
#include "render/dx9/ResourceConversions_dx9c.h"

#include <cstring>

API3DVertexBuffer_dx9c::API3DVertexBuffer_dx9c(uint32_t dwSize, uint32_t dwAccessClass, const void* pInitialData)
    : API3DResource_dx9c(dwAccessClass), m_dwSize(dwSize)
{
    if (!Restore() || !pInitialData)
        return;
    // pInitialData must hold at least m_dwSize bytes. The lock size of 0 stands for the whole
    // buffer, as in Direct3D 9.
    if (void* p = m_pBuffer->Lock(0, 0, 0)) {
        std::memcpy(p, pInitialData, m_dwSize);
        m_pBuffer->Unlock();
    }
}

API3DVertexBuffer_dx9c::~API3DVertexBuffer_dx9c()
{
    dx9c::DeviceUse use;
    m_pBuffer.reset();
}

bool API3DVertexBuffer_dx9c::Restore()
{
    const uint32_t usage = dx9c::DescribeAccessClass(m_dwAccessClass).bufferUsage;
    if (!Device() || usage == dx9c::kInvalid)
        return false;
    m_pBuffer = gpu::Buffer::Create(gpu::BufferKind::Vertex, m_dwSize, usage);
    return m_pBuffer != nullptr;
}

void API3DVertexBuffer_dx9c::ReleaseDeviceObject() { m_pBuffer.reset(); }

void API3DVertexBuffer_dx9c::Lock(uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags)
{
    dx9c::DeviceUse use;
    if (!ppData)
        return;
    *ppData = nullptr;
    const uint32_t flags = dx9c::BufferLockFlags(dwFlags);
    // Lock returns nothing, so the null already in *ppData is how a caller learns of failure. A
    // missing buffer is not created here.
    if (!m_pBuffer || flags == dx9c::kInvalid)
        return;
    *ppData = m_pBuffer->Lock(dwOffset, dwSize, flags);
}

void API3DVertexBuffer_dx9c::Unlock()
{
    dx9c::DeviceUse use;
    if (m_pBuffer)
        m_pBuffer->Unlock();
}
