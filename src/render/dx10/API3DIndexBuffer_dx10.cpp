/*
 * Offers two kinds of lock. A plain one is closed by its Unlock, while one that stages the whole
 * buffer stays mapped until Commit; in between, further locks only compute pointers into that
 * mapping and Unlock does nothing.
 */
#include "render/dx10/API3DIndexBuffer_dx10.h"

#include "render/dx10/ResourceConversions_dx10.h"
#include "render/dx9/DeviceUse_dx9c.h"

API3DIndexBuffer_dx10::API3DIndexBuffer_dx10(uint32_t dwFormat, uint32_t dwSize, uint32_t dwAccessClass,
                                             const void* pInitialData)
    : API3D10Buffer(gpu::BufferKind::Index, dwSize, dwAccessClass, pInitialData, dwFormat == kFormatIndex16 ? 16 : 32),
      m_dwIndexFormat(dwFormat == kFormatIndex16 ? dx10::DXGI_R16_UINT : dx10::DXGI_R32_UINT)
{
}

void API3DIndexBuffer_dx10::Lock(uint32_t dwOffset, uint32_t dwSize, void** ppData, uint32_t dwFlags)
{
    dx9c::DeviceUse use;
    if (!ppData)
        return;
    *ppData = nullptr;
    // The size is compared with what is left after the offset, so no sum can wrap. In a 100-byte
    // buffer, offset 60 takes size 40, but size 41 leaves *ppData null.
    if (m_bDeferred) {
        // The mapping kept since the first deferred lock holds the whole buffer.
        if (dwSize != 0 && dwOffset <= GetByteSize() && dwSize <= GetByteSize() - dwOffset)
            *ppData = m_pDeferred + dwOffset;
        return;
    }
    void* p = LockBytes(dwOffset, dwSize, dwFlags);
    if (p == FailedLock())
        return;
    *ppData = p;
    // Keeps m_pMapped rather than p, because later locks add their own offset to it.
    if (dx10::StagesWholeBuffer(dwFlags)) {
        m_bDeferred = true;
        m_pDeferred = m_pMapped;
    }
}

void API3DIndexBuffer_dx10::Unlock()
{
    dx9c::DeviceUse use;
    if (!m_bDeferred)
        UnlockBytes();
}

void API3DIndexBuffer_dx10::Commit()
{
    if (!m_bDeferred)
        return;
    dx9c::DeviceUse use;
    m_bDeferred = false;
    m_pDeferred = nullptr;
    UnlockBytes();
}
