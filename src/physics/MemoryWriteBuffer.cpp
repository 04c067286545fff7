/*
 * Appends bytes to one block that is replaced by a larger copy when full.
 */
#include "physics/MemoryWriteBuffer.h"

#include <cstring>

rigid::Stream& MemoryWriteBuffer::storeBuffer(const void* buffer, uint32_t size)
{
    if (size == 0)
        return *this;
    const uint64_t needed = uint64_t(currentSize) + size;
    // The 64-bit sum cannot wrap, and counting the 4096 spare bytes here keeps the cast below from
    // truncating.
    if (needed + 4096 > UINT32_MAX)
        return *this;
    if (needed > maxSize) {
        maxSize = uint32_t(needed + 4096);
        auto pData = std::make_unique<uint8_t[]>(maxSize);
        if (currentSize)
            std::memcpy(pData.get(), m_pData.get(), currentSize);
        m_pData = std::move(pData);
    }
    std::memcpy(m_pData.get() + currentSize, buffer, size);
    currentSize += size;
    return *this;
}
