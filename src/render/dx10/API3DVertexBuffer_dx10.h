/*
 * Joins the API3DVertexBuffer interface to the locking and device buffer of API3D10Buffer. A
 * failed creation shows in IsCreated, which tests for a device buffer.
 */
#pragma once
// A Direct3D 10 vertex buffer: every lock uploads at its unlock.

#include "render/API3DVertexBuffer.h"
#include "render/dx10/API3D10Buffer.h"

class API3DVertexBuffer_dx10 : public API3DVertexBuffer, public API3D10Buffer {
public:
    API3DVertexBuffer_dx10(uint32_t dwSize, uint32_t dwAccessClass, const void* pInitialData);

    bool IsCreated() const override { return GetDeviceBuffer() != nullptr; }
    void Lock(uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags) override;
    void Unlock() override;
    // Must be cast back to API3DVertexBuffer_dx10, not to one of its two bases, whose addresses
    // can differ.
    void* AsVertexBufferDx10() override { return this; }
    const void* AsVertexBufferDx10() const override { return this; }
    void* AsResourceDx10() override { return this; }
    const void* AsResourceDx10() const override { return this; }
};
