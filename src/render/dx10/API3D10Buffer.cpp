/*
 * Gives the CPU access to a device buffer, either by locking the device memory itself or through a
 * staging vector that is copied over on unlock. The constructor picks the route from the access
 * class; LockBytes records the range and whether it must be sent, and UnlockBytes acts on that
 * record. One lock can be held at a time, and each needs its unlock before the next can succeed.
 */
#include "render/dx10/API3D10Buffer.h"

#include "platform/gpu/Texture.h"

#include <cstring>

namespace {

uint32_t DeviceUsage(const dx10::AccessClassInfo& access)
{
    return access.usage == dx10::ResourceUsage::Dynamic ? uint32_t(gpu::USAGE_DYNAMIC) : 0u;
}

uint32_t DeviceLockFlags(dx10::MapType type)
{
    switch (type) {
    case dx10::MapType::Read: return gpu::LOCK_READONLY;
    case dx10::MapType::WriteDiscard: return gpu::LOCK_DISCARD;
    case dx10::MapType::WriteNoOverwrite: return gpu::LOCK_NOOVERWRITE;
    default: return 0;
    }
}

} // namespace

API3D10Buffer::API3D10Buffer(gpu::BufferKind kind, uint32_t byteSize, uint32_t accessClass,
                             const void* pInitialData, uint32_t indexBits)
    : m_Access(dx10::DescribeAccessClass(accessClass)), m_dwSize(byteSize)
{
    // Leaves no device buffer, so every later LockBytes fails.
    if (m_Access.usage == dx10::ResourceUsage::Invalid)
        return;
    m_pBuffer = gpu::Buffer::Create(kind, byteSize, DeviceUsage(m_Access), indexBits);
    if (!m_pBuffer)
        return;
    if (pInitialData) {
        if (void* p = m_pBuffer->Lock(0, 0, 0)) {
            std::memcpy(p, pInitialData, byteSize);
            m_pBuffer->Unlock();
        }
    }
    m_bPerLockStaging = m_Access.staging == dx10::BufferStaging::PerLock;
    if (m_Access.staging == dx10::BufferStaging::Permanent) {
        m_Staging.assign(byteSize, 0);
        m_bStaging = true;
    }
}

API3D10Buffer::~API3D10Buffer() = default;

void API3D10Buffer::ReadDevice(uint32_t offset, uint32_t size)
{
    if (const void* p = m_pBuffer->Lock(offset, size, gpu::LOCK_READONLY)) {
        // The bytes land at the start of the staging memory, whatever the device offset.
        std::memcpy(m_Staging.data(), p, size);
        m_pBuffer->Unlock();
        ++m_nReadBacks;
    }
}

void* API3D10Buffer::LockBytes(uint32_t offset, uint32_t size, uint32_t mode)
{
    const dx10::MapType type = dx10::MapTypeOfLockMode(mode);
    // A discard gives up the old contents, so the caller gets the start of the whole buffer
    // whatever range was asked.
    if (type == dx10::MapType::WriteDiscard)
        offset = 0, size = m_dwSize;
    // Subtracting avoids overflow in offset + size, and testing the offset first keeps the
    // subtraction from wrapping: in 100 bytes, offset 90 with size 20 fails as 20 > 10.
    if (size == 0 || !m_pBuffer || m_bMapped || type == dx10::MapType::Invalid || offset > m_dwSize ||
        size > m_dwSize - offset) {
        ClearStaged();
        return FailedLock();
    }
    const bool whole = dx10::StagesWholeBuffer(mode);
    if (m_bPerLockStaging) {
        m_Staging.assign(whole ? m_dwSize : size, 0);
        m_bStaging = true;
    }
    m_bPendingUpload = !dx10::IsReadOnlyMode(mode);
    if (!m_bStaging) {
        // The device buffer itself: the whole of it for a lock that stages
        // everything, so that later locks can address it from its start.
        void* p = whole ? m_pBuffer->Lock(0, 0, DeviceLockFlags(type)) : m_pBuffer->Lock(offset, size, DeviceLockFlags(type));
        if (!p)
            return FailedLock();
        m_bDeviceMapped = m_bMapped = true;
        // Rebased so that m_pMapped + offset is the asked byte either way: for a partial lock at
        // 64, p is byte 64 and m_pMapped is p - 64.
        m_pMapped = static_cast<uint8_t*>(p) - (whole ? 0 : offset);
        m_nStagedOffset = whole ? 0 : offset;
        m_nStagedSize = whole ? m_dwSize : size;
        return m_pMapped + offset;
    }
    const uint32_t from = whole ? 0 : offset, bytes = whole ? m_dwSize : size;
    if (dx10::IsReadingMode(mode))
        ReadDevice(from, bytes);
    m_bMapped = true;
    m_pMapped = m_Staging.data();
    m_nStagedOffset = from;
    m_nStagedSize = bytes;
    // Whole staging mirrors the device buffer, so byte 64 sits at 64; partial staging begins with
    // the first asked byte.
    return whole ? m_pMapped + offset : m_pMapped;
}

void API3D10Buffer::Upload()
{
    void* p = m_pBuffer->Lock(uint32_t(m_nStagedOffset), uint32_t(m_nStagedSize), 0);
    if (!p)
        return;
    std::memcpy(p, m_Staging.data(), size_t(m_nStagedSize));
    m_pBuffer->Unlock();
    m_LastUpload = Transfer{uint32_t(m_nStagedOffset), uint32_t(m_nStagedSize)};
    ++m_nUploads;
}

void API3D10Buffer::UnlockBytes()
{
    // An unlock without a lock does nothing.
    if (!m_bMapped || m_nStagedSize < 0)
        return;
    if (m_bDeviceMapped) {
        m_pBuffer->Unlock();
        if (m_bPendingUpload) {
            m_LastUpload = Transfer{uint32_t(m_nStagedOffset), uint32_t(m_nStagedSize)};
            ++m_nUploads;
        }
    } else if (m_bPendingUpload) {
        Upload();
    }
    m_bDeviceMapped = m_bMapped = false;
    m_pMapped = nullptr;
    m_bPendingUpload = false;
    ClearStaged();
    if (m_bPerLockStaging) {
        // Released: its memory stays reserved so that steady locking allocates nothing.
        m_Staging.clear();
        m_bStaging = false;
    }
}
