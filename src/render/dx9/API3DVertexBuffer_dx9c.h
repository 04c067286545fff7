#pragma once
// A Direct3D 9 vertex buffer over a device buffer.

#include "render/API3DVertexBuffer.h"
#include "render/dx9/API3DResource_dx9c.h"

#include <memory>

namespace gpu {
class Buffer;
}

class API3DVertexBuffer_dx9c : public API3DVertexBuffer, public API3DResource_dx9c {
public:
    // Initial data (byte size bytes) is copied in once the buffer exists.
    API3DVertexBuffer_dx9c(uint32_t dwSize, uint32_t dwAccessClass, const void* pInitialData);
    ~API3DVertexBuffer_dx9c() override;

    bool Restore() override;
    void ReleaseDeviceObject() override;
    bool IsCreated() const override { return m_pBuffer != nullptr; }
    void Lock(uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags) override;
    void Unlock() override;
    API3DVertexBuffer_dx9c* AsVertexBufferDx9c() override { return this; }
    const API3DVertexBuffer_dx9c* AsVertexBufferDx9c() const override { return this; }

    uint32_t GetSize() const { return m_dwSize; }
    gpu::Buffer* GetDeviceBuffer() { return m_pBuffer.get(); }

private:
    uint32_t m_dwSize;
    std::unique_ptr<gpu::Buffer> m_pBuffer;
};
