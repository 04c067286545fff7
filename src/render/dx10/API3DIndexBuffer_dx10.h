#pragma once
// A Direct3D 10 index buffer. A lock whose mode has bit 0 set keeps the
// buffer mapped: later locks before the next Commit address the same
// mapping and their unlocks wait for Commit, which uploads once.

#include "render/API3DIndexBuffer.h"
#include "render/dx10/API3D10Buffer.h"

class API3DIndexBuffer_dx10 : public API3DIndexBuffer, public API3D10Buffer {
public:
    // Index format 57 holds 16-bit indices, anything else 32-bit ones.
    API3DIndexBuffer_dx10(uint32_t dwFormat, uint32_t dwSize, uint32_t dwAccessClass, const void* pInitialData);

    bool IsCreated() const override { return GetDeviceBuffer() != nullptr; }
    void Lock(uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags) override;
    void Unlock() override;
    void Commit() override;
    void* AsIndexBufferDx10() override { return this; }
    const void* AsIndexBufferDx10() const override { return this; }
    void* AsResourceDx10() override { return this; }
    const void* AsResourceDx10() const override { return this; }

    // The DXGI index format: R16_UINT or R32_UINT.
    uint32_t GetIndexFormat() const { return m_dwIndexFormat; }
    bool IsDeferred() const { return m_bDeferred; }

private:
    uint32_t m_dwIndexFormat;
    bool m_bDeferred = false;
    uint8_t* m_pDeferred = nullptr;
};
