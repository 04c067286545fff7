/*
 * Keeps the creation parameters (format, byte size and access class) apart from the device buffer,
 * so that the buffer can be dropped and made again. IsCreated tells the two states apart, and
 * GetDeviceBuffer returns null while there is no buffer.
 */
#pragma once
// A Direct3D 9 index buffer over a device buffer: 16-bit indices for index
// format 57, 32-bit ones otherwise.

#include "render/API3DIndexBuffer.h"
#include "render/dx9/API3DResource_dx9c.h"

#include <memory>

namespace gpu {
class Buffer;
}

class API3DIndexBuffer_dx9c : public API3DIndexBuffer, public API3DResource_dx9c {
public:
    API3DIndexBuffer_dx9c(uint32_t dwFormat, uint32_t dwSize, uint32_t dwAccessClass, const void* pInitialData);
    // Defined out of line because deleting m_pBuffer needs the complete gpu::Buffer, which is only
    // declared here.
    ~API3DIndexBuffer_dx9c() override;

    bool Restore() override;
    void ReleaseDeviceObject() override;
    bool IsCreated() const override { return m_pBuffer != nullptr; }
    void Lock(uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags) override;
    void Unlock() override;
    API3DIndexBuffer_dx9c* AsIndexBufferDx9c() override { return this; }
    const API3DIndexBuffer_dx9c* AsIndexBufferDx9c() const override { return this; }

    uint32_t GetSize() const { return m_dwSize; }
    uint32_t GetIndexBits() const { return m_dwFormat == kFormatIndex16 ? 16 : 32; }
    gpu::Buffer* GetDeviceBuffer() { return m_pBuffer.get(); }

private:
    uint32_t m_dwFormat;
    uint32_t m_dwSize;
    std::unique_ptr<gpu::Buffer> m_pBuffer;
};
