#pragma once
// The buffer part shared by the Direct3D 10 vertex and index buffers: a
// device buffer whose CPU access goes through staging memory as its access
// class asks (none, one kept for the buffer's life, or one per lock), so
// that an unlock uploads exactly the staged bytes.

#include "platform/gpu/Buffer.h"
#include "render/dx10/ResourceConversions_dx10.h"

#include <cstdint>
#include <memory>
#include <vector>

class API3D10Buffer {
public:
    // What a failed lock hands back: the address -1, never dereferenced by
    // the interface's callers (they are given null).
    static void* FailedLock() { return reinterpret_cast<void*>(~uintptr_t(0)); }

    API3D10Buffer(gpu::BufferKind kind, uint32_t byteSize, uint32_t accessClass, const void* pInitialData,
                  uint32_t indexBits = 16);
    ~API3D10Buffer();
    API3D10Buffer(const API3D10Buffer&) = delete;
    API3D10Buffer& operator=(const API3D10Buffer&) = delete;

    // The bytes at `offset`, or FailedLock() for size 0, a bad range, an
    // unknown mode or a missing device buffer. A discarding lock covers the
    // whole buffer.
    void* LockBytes(uint32_t offset, uint32_t size, uint32_t mode);
    void UnlockBytes();

    gpu::Buffer* GetDeviceBuffer() const { return m_pBuffer.get(); }
    uint32_t GetByteSize() const { return m_dwSize; }
    const dx10::AccessClassInfo& GetAccess() const { return m_Access; }
    bool HasStagingBuffer() const { return m_bStaging; }
    bool IsLocked() const { return m_bMapped; }

    // What the buffer sent to the device and read from it, for tests and logs.
    struct Transfer {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    const Transfer& GetLastUpload() const { return m_LastUpload; }
    uint32_t GetUploadCount() const { return m_nUploads; }
    uint32_t GetReadBackCount() const { return m_nReadBacks; }

protected:
    bool m_bMapped = false;
    uint8_t* m_pMapped = nullptr;

private:
    void ClearStaged() { m_nStagedOffset = m_nStagedSize = -1; }
    void ReadDevice(uint32_t offset, uint32_t size);
    void Upload();

    std::unique_ptr<gpu::Buffer> m_pBuffer;
    dx10::AccessClassInfo m_Access;
    std::vector<uint8_t> m_Staging;
    bool m_bStaging = false;       // a staging buffer exists now
    bool m_bPerLockStaging = false;
    bool m_bPendingUpload = false;
    bool m_bDeviceMapped = false;  // the device buffer itself is locked
    int64_t m_nStagedOffset = -1;
    int64_t m_nStagedSize = -1;
    uint32_t m_dwSize = 0;
    Transfer m_LastUpload;
    uint32_t m_nUploads = 0;
    uint32_t m_nReadBacks = 0;
};
